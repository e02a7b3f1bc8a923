/*
 * Keeps design and output boards together in one owning list and finds the current one by an index
 * per kind. Each index counts only boards of its own kind, so lookups first filter the list by
 * type and then pick a position. Which kind a call works on usually follows from the type of the
 * session passed in. Creating, switching and deleting boards must keep the design index and the
 * boards' isCurrent flags in step.
 */
#include "core/painting_board/art_board_center.h"

#include <typeinfo>

#include "core/application/application.h"
#include "core/application/user_interface_session.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "foundation/config/global_instance.h"

namespace {
// Compares the exact dynamic type, so a session class derived from CanvasOutputSession would count
// as a design session.
bool isOutput(const UserInterfaceSession& s) { return typeid(s) == typeid(CanvasOutputSession); }
}  // namespace

ArtBoardCenter::ArtBoardCenter(QWidget* context) : _context(context) { _init(); }

ArtBoardCenter::~ArtBoardCenter() = default;

void ArtBoardCenter::_init() {
    auto board = std::make_unique<DesignBoard>(_context);
    board->isCurrent = true;
    board->center = this;
    boards.push_back(std::move(board));
    const Preferences* prefs = GlobalInstance::instance().preferences();
    const std::optional<QString> stored =
        prefs ? prefs->getString(QStringLiteral("local_selected_sizeUnit_key")) : std::nullopt;
    // Without a stored name, or with one that matches no unit below, sizeUnit keeps the value it
    // had.
    if (!stored) return;
    for (SizeUnit unit : SizeUnitExt::kValues) {
        if (SizeUnitExt::name(unit) == *stored) {
            sizeUnit = unit;
            return;
        }
    }
}

void ArtBoardCenter::updateSizeUnit(SizeUnit unit) {
    // Set before the dispatch, so that a handler run by it already reads the new unit.
    sizeUnit = unit;
    EventDispatcher::dispatch(CanvasDirtyEvent());
}

// Keeps the order of boards, which gives the indices their meaning: with design, output, design in
// the list, design index 1 is the third entry. The pointers are borrowed and die with their
// boards.
std::vector<PaintingBoard*> ArtBoardCenter::kind(bool design) const {
    std::vector<PaintingBoard*> out;
    for (const auto& b : boards) {
        const bool isDesign = dynamic_cast<DesignBoard*>(b.get()) != nullptr;
        if (isDesign == design) out.push_back(b.get());
    }
    return out;
}

PaintingBoard* ArtBoardCenter::nth(bool design, int index) const {
    const auto list = kind(design);
    // An index past the end, or the -1 that updateIndex yields for an empty kind, gives nullptr.
    return index >= 0 && index < int(list.size()) ? list[size_t(index)] : nullptr;
}

PaintingBoard* ArtBoardCenter::getCurrentBoard(const UserInterfaceSession& session) const {
    return isOutput(session) ? nth(false, outputIndex) : nth(true, designIndex);
}

std::vector<PaintingBoard*> ArtBoardCenter::getCurrentBoards(const UserInterfaceSession& session) const {
    return kind(!isOutput(session));
}

OutputBoard* ArtBoardCenter::createOutputBoard(const QByteArray& fontBytes) {
    auto board = std::make_unique<OutputBoard>(_context, fontBytes);
    board->center = this;
    OutputBoard* raw = board.get();
    boards.push_back(std::move(board));
    updateIndex<OutputBoard>();
    return raw;
}

DesignBoard* ArtBoardCenter::createDesignBoard(const UserInterfaceSession& session) {
    if (int(kind(true).size()) >= kMaxDesignBoards) return nullptr;
    auto board = std::make_unique<DesignBoard>(_context);
    board->center = this;
    // Looked up before the new board is appended and updateIndex moves the design index to it.
    PaintingBoard* current = getCurrentBoard(session);
    if (current) current->isCurrent = false;
    // For example, going from scale 2 to a board at scale 1 gives factor 0.5.
    if (current && !current->clipBoardLayerDatas.empty()) {
        // The copies keep their size on the board of the new zoom.
        const double factor = board->getScale() / current->getScale();
        LayerList copies;
        for (const LayerPtr& layer : current->clipBoardLayerDatas) {
            LayerPtr copy = layer->copyWith();
            copy->transform(Matrix4::scaling(factor, factor));
            copies.push_back(copy);
        }
        board->clipBoardLayerDatas = std::move(copies);
        if (Application* app = Application::instance(); app && app->lastMousePosition)
            board->gestureProvider->mousePos = app->lastMousePosition;
    }
    DesignBoard* raw = board.get();
    boards.push_back(std::move(board));
    updateIndex<DesignBoard>();
    raw->isCurrent = true;
    return raw;
}

void ArtBoardCenter::changeBoardById(const QString& id, const UserInterfaceSession& session) {
    const auto list = getCurrentBoards(session);
    auto it = std::find_if(list.begin(), list.end(), [&](PaintingBoard* b) { return b->id == id; });
    // Returning before any flag is cleared leaves the current board as it was when the id is
    // unknown.
    if (it == list.end()) return;
    if (PaintingBoard* current = getCurrentBoard(session)) current->isCurrent = false;
    designIndex = int(it - list.begin());
    if (PaintingBoard* current = getCurrentBoard(session)) current->isCurrent = true;
}

void ArtBoardCenter::deleteBoardById(const QString& id, const UserInterfaceSession&) {
    auto it = std::find_if(boards.begin(), boards.end(), [&](const auto& b) { return b->id == id; });
    if (it == boards.end()) return;
    // Position among the design boards (the kind being deleted), so a design board deleted from
    // another session still moves the design index the right way.
    const bool wasDesign = dynamic_cast<DesignBoard*>(it->get()) != nullptr;
    const auto list = kind(true);
    const auto pos = std::find(list.begin(), list.end(), it->get());
    const int p = pos == list.end() ? -1 : int(pos - list.begin());
    // Holding the board here delays its destruction until the function returns, after the index is
    // repaired.
    std::unique_ptr<PaintingBoard> removed = std::move(*it);
    boards.erase(it);
    if (!wasDesign) return;
    const int c = designIndex;
    // With current index 2, deleting position 2 or 0 gives 1, while deleting position 3 changes
    // nothing.
    if (p == c && c > 0) {
        designIndex = c - 1;
    } else if (p == c && c == 0) {
        // Deleting the only design board puts a new one in its place, so index 0 stays valid.
        if (kind(true).empty()) {
            auto fresh = std::make_unique<DesignBoard>(_context);
            fresh->center = this;
            boards.push_back(std::move(fresh));
        }
        designIndex = 0;
    } else if (p < c) {
        designIndex = c - 1;
    }
    if (DesignBoard* current = getTypeBoard<DesignBoard>()) current->isCurrent = true;
}

void ArtBoardCenter::dispose() {
    for (const auto& b : boards) b->dispose();
    designIndex = 0;
    outputIndex = 0;
    // Must come before _init(), which appends the new board that index 0 then refers to.
    boards.clear();
    _init();
}

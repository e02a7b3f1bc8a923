/*
 * Serves the zoom control, hands the selection to an output board and loads the cached designs
 * once the page is ready. Dirty events from the bus become refreshes of named groups, while zoom
 * and session changes leave as events through EventDispatcher. MAKE copies the selected layers,
 * merges them into one folder, writes that as an SVG document and parses it back into a flat tree.
 * The tree reaches the new output board later, when parsing ends.
 */
#include "pages/canvas_design/design_shell/design_shell_controller.h"

#include <QFile>
#include <QPromise>
#include <cmath>
#include <typeinfo>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/user_interface_event.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "core/graphic/operation/layer_mutator_operation.h"
#include "core/painting_board/design_board.h"
#include "core/painting_board/output_board.h"
#include "core/provider/layer_provider.h"
#include "core/utils/event_utils.h"
#include "foundation/extensions/number_extensions.h"
#include "foundation/log/log.h"
#include "foundation/utils/file_utils.h"
#include "foundation/utils/number_text.h"
#include "localization/string_ext.h"
#include "platform/matrix4.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

// Gives the early exits of MAKE a future that is already complete, so a caller can wait on it as
// on a full run.
QFuture<void> finished() {
    QPromise<void> p;
    p.start();
    p.finish();
    return p.future();
}

// The current board's zoom (board-layer width / 10808); NaN without a usable board layer.
double currentZoomRatio() {
    const std::optional<QRectF> bounds = EventUtils::currentBoardLayerBounds();
    if (!bounds) return std::nan("");
    return bounds->width() / EventUtils::kBoardSide;
}

}  // namespace

void DesignShellController::onInit() {
    _subscription = eventBus().on<DirtyEvent>([this](const std::shared_ptr<const DirtyEvent>& e) { onDirtyEvent(*e); });
}

void DesignShellController::onReady() { loadCachedDesigns(); }

void DesignShellController::onClose() { _subscription.cancel(); }

void DesignShellController::onDirtyEvent(const DirtyEvent& event) {
    const std::type_info& type = typeid(event);
    if (type == typeid(CanvasDirtyEvent) || type == typeid(DesignEditDirtyEvent)) {
        update({kDesignView, kZoomValueView});
    } else if (type == typeid(DesignEditLayerOutputDirtyEvent)) {
        update({kOutputConfigView});
    }
}

QString DesignShellController::getBoardZoomRatio() const {
    const double ratio = currentZoomRatio();
    // NaN, the sign of a missing board layer, ends here as "100", while zoomActionEnable turns
    // both actions off for it.
    if (!std::isfinite(ratio)) return QStringLiteral("100");
    // A board layer 5404 wide against a side of 10808 gives 0.5 and reads "50".
    return NumberText::fixed(ratio * 100, 0);
}

bool DesignShellController::zoomActionEnable(ZoomAction action) const {
    const double raw = currentZoomRatio();
    if (!std::isfinite(raw)) return false;
    // Rounding keeps a tiny residue from counting as room to zoom: a ratio 0.0001 away from a
    // two-decimal limit is treated as being at it.
    const double ratio = DoubleExt::toFixed(raw, 2);
    return action == ZoomAction::zoomIn ? ratio > EventUtils::kMinZoom : ratio < EventUtils::kMaxZoom;
}

void DesignShellController::onZoomAction(ZoomAction action) { EventDispatcher::dispatch(EventUtils::zoomByAction(action)); }

void DesignShellController::onResetBoardZoomRatio() { EventDispatcher::dispatch(ResetLayoutCanvasEvent()); }

bool DesignShellController::isOutputSession() const {
    Application* app = Application::instance();
    return app && app->currentSessionType<CanvasOutputSession>();
}

// Searches depth first and stops at the first hit; null entries are skipped and an empty list
// gives false.
bool DesignShellController::hasShapeLayer(const LayerList& layers) {
    for (const LayerPtr& layer : layers) {
        if (!layer) continue;
        if (isShapeFamily(layer) || hasShapeLayer(layer->children)) return true;
    }
    return false;
}

QString DesignShellController::makeDocument(const LayerData& folder) {
    // A folder that yields no SVG text still gives a complete document, only with an empty root
    // element.
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
               "viewBox=\"0 0 864.00 864.00\">") +
           folder.toSvgString().value_or(QString()) + QStringLiteral("</svg>\n      ");
}

QFuture<void> DesignShellController::onLayerMakePressed() {
    Application* app = Application::instance();
    DesignBoard* design = app ? app->getTypeBoard<DesignBoard>() : nullptr;
    if (!design) return finished();
    const LayerList selected = design->selectProvider->selectedAllLayers();
    // Checked before anything is created, so a selection without shapes, an empty one included,
    // leaves no output board behind and does not change the session.
    if (!hasShapeLayer(selected)) {
        EasyLoading::showToast(StringExt::localString(kNoVectorOutlineKey));
        return finished();
    }
    LayerList copies;
    copies.reserve(selected.size());
    // The merge and the shift below are given these copies rather than the design board's own
    // layer objects.
    for (const LayerPtr& layer : selected) copies.push_back(layer->copyWith());

    QByteArray fontBytes;
    // If the font cannot be opened the bytes stay empty and MAKE goes on.
    if (QFile font(kMakeFontAsset); font.open(QIODevice::ReadOnly)) fontBytes = font.readAll();
    OutputBoard* output = app->createPaintingBoard<OutputBoard>(fontBytes);
    // Only the id is carried across the asynchronous parse. The board is looked up again by it
    // afterwards, so one removed meanwhile is not reached through a stale pointer.
    const QString outputId = output ? output->id : QString();

    const std::shared_ptr<FolderLayer> folder = LayerMutatorOperation().mergeLayerDataList(copies);
    // Measured from the board's corner at the current zoom, as the output page maps it.
    if (const std::optional<QRectF> board = design->boardLayerBounds()) {
        const QPointF corner = board->topLeft();
        // With the corner at (120, 80) the folder moves by (-120, -80), and a point at (150, 100)
        // lands at (30, 20).
        if (corner != QPointF(0, 0)) folder->transform(Matrix4::translation(-corner.x(), -corner.y()));
    }
    QString document;
    try {
        document = makeDocument(*folder);
    } catch (const std::exception& e) {
        // Goes on as a document the parser rejects: the output page opens without a design.
        Log::e(QStringLiteral("DesignShellController"), QStringLiteral("make: ") + QString::fromUtf8(e.what()));
    }
    // A parser set in parseDocument takes precedence over the built-in one.
    QFuture<SvgParseResponse> parsed =
        parseDocument ? parseDocument(document) : SvgParse().parseToFlatTree(document, false);

    // The controller is the context, so this runs in its thread and not after it is destroyed.
    // Taking the future instead of its value lets the step run after a failed parse too: result()
    // then rethrows inside the try below.
    return parsed.then(this, [this, outputId](QFuture<SvgParseResponse> f) {
        std::shared_ptr<FolderLayer> root;
        try {
            const SvgParseResponse response = f.result();
            // A code of -1 leaves root null, the same outcome as an exception.
            if (response.code != -1) root = response.root;
        } catch (const std::exception& e) {
            Log::e(QStringLiteral("DesignShellController"), QStringLiteral("make: ") + QString::fromUtf8(e.what()));
        }
        Application* app = Application::instance();
        if (!app) return;
        for (OutputBoard* board : app->getTypeBoards<OutputBoard>()) {
            // Without a root or a board of that id nothing is placed, yet the output session below
            // still opens.
            if (board->id != outputId || !root) continue;
            root->layerHelper.needsPlacement = true;
            board->outputFolder = root;
        }
        // Sent after the folder is set, so whatever answers the event finds the design already on
        // its board.
        EventDispatcher::dispatch(UserSessionEvent(std::make_shared<CanvasOutputSession>()));
        update({kOutputConfigView});
    });
}

void DesignShellController::loadCachedDesigns() {
    const QStringList texts = FileUtils::fetchLocalCacheFiles();
    Application* app = Application::instance();
    PaintingBoard* board = app ? app->paintingBoard() : nullptr;
    // Without a current board the texts are dropped and no refresh follows.
    if (!board) return;
    // Each text is parsed and added on its own; one that fails to parse leaves the others.
    for (const QString& text : texts) board->layerProvider->addLayerFromSvgString(text);
    update({kDesignView, kZoomValueView});
}

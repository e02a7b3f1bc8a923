/*
 * Ties the current UI session to what depends on it: the tool handler, the current board with its
 * providers, and the hover cursor. The tool handlers exist from construction, but the boards and
 * providers appear only in onInit, so until then the accessors return null or throw. A session
 * change goes through setSessionCategory, which stores the session and then calls the listeners;
 * they get no argument and read the new session back from here.
 */
#include "core/application/application.h"

#include <stdexcept>

#include "core/device/device_manager.h"
#include "core/provider/cut_task_provider.h"
#include "core/provider/font_provider.h"
#include "core/provider/output_provider.h"
#include "core/tool_handler/anchor_point_tool_handler.h"
#include "core/tool_handler/drag_tool_handler.h"
#include "core/tool_handler/pen_tool_handler.h"
#include "core/tool_handler/select_tool_handler.h"
#include "core/tool_handler/shape_tool_handler.h"
#include "core/tool_handler/text_tool_handler.h"
#include "foundation/config/global_instance.h"
#include "foundation/manager/user_info_manager.h"
#include "platform/hardware_keyboard.h"

namespace {
std::unique_ptr<Application>& registered() {
    // The holder itself is on the heap and is not deleted, so static destruction at exit does not
    // run the application's destructor.
    static auto* app = new std::unique_ptr<Application>();  // lives until the process ends
    return *app;
}
}  // namespace

Application::Application(QWidget* context, HardwareKeyboard* keyboard)
    : shapeToolHandler(std::make_unique<ShapeToolHandler>()),
      anchorPointToolHandler(std::make_unique<AnchorPointToolHandler>()),
      dragToolHandler(std::make_unique<DragToolHandler>()),
      penToolHandler(std::make_unique<PenToolHandler>()),
      textToolHandler(std::make_unique<TextToolHandler>()),
      selectToolHandler(std::make_unique<SelectToolHandler>()),
      _context(context),
      _keyboard(keyboard ? keyboard : &HardwareKeyboard::instance()),
      _session(std::make_shared<SelectToolSession>(SelectorTarget::folder)) {}

// Defined here because the header only forward-declares the handler and provider classes, and
// unique_ptr needs their full types to delete them.
Application::~Application() = default;

Application* Application::instance() { return registered().get(); }

// Registering a second application destroys the first one; instance() already returns the new one
// while that happens.
void Application::registerInstance(std::unique_ptr<Application> app) { registered() = std::move(app); }

void Application::onInit() {
    // The board registry doubles as the "already initialised" mark. onClose disposes it but keeps
    // the pointer, so onInit does not build a second set afterwards.
    if (_boardCenter) return;  // once
    _fontProvider = std::make_unique<FontProvider>();
    _boardCenter = std::make_unique<ArtBoardCenter>(_context);
    _outputProvider = std::make_unique<OutputProvider>();
    _cutTaskProvider = std::make_unique<CutTaskProvider>();
    _mouseCursorConfig = std::make_unique<MouseCursorConfig>();
    _mouseCursorConfig->_initMouseHoverTable();
}

// The null checks let this run before onInit. The objects are emptied but stay allocated, whereas
// the device manager is deleted and comes back empty at its next use.
void Application::onClose() {
    if (_fontProvider) _fontProvider->dispose();
    if (_boardCenter) _boardCenter->dispose();
    if (_outputProvider) _outputProvider->resetData();
    if (_cutTaskProvider) _cutTaskProvider->dispose();
    DeviceManager::dispose();
}

void Application::setSessionCategory(std::shared_ptr<UserInterfaceSession> session) {
    // Checked before the store, so a refused call leaves the old session in place and the
    // typeid(*_session) tests elsewhere have an object to look at.
    if (!session) throw std::invalid_argument("Application: the session must not be null");
    _session = std::move(session);
    // A listener that adds or removes listeners must not disturb this round: walk a copy of the
    // ids and skip those removed meanwhile.
    std::vector<SessionListenerId> ids;
    ids.reserve(_sessionListeners.size());
    for (const auto& [id, fn] : _sessionListeners) ids.push_back(id);
    // With listeners 1, 2 and 3, if 1 removes 2 and adds 4, this round calls 1 and 3; 4 waits for
    // the next change.
    for (SessionListenerId id : ids) {
        auto it = std::find_if(_sessionListeners.begin(), _sessionListeners.end(),
                               [id](const auto& p) { return p.first == id; });
        if (it == _sessionListeners.end()) continue;
        // Called through a copy: a listener that removes itself, or adds one and makes the vector
        // reallocate, would otherwise destroy the function while it runs.
        SessionListener fn = it->second;
        fn();
    }
}

Application::SessionListenerId Application::addSessionListener(SessionListener listener) {
    // Ids count up from 1 and are not reused, so a stale id cannot remove a later listener.
    const SessionListenerId id = _nextListenerId++;
    _sessionListeners.emplace_back(id, std::move(listener));
    return id;
}

void Application::removeSessionListener(SessionListenerId id) {
    auto it = std::find_if(_sessionListeners.begin(), _sessionListeners.end(),
                           [id](const auto& p) { return p.first == id; });
    if (it != _sessionListeners.end()) _sessionListeners.erase(it);
}

LayerHandler& Application::getLayerHandler() const {
    // Compares exact classes, not base classes: TextEditSession gets the text handler, but its
    // base TextToolSession falls through to the select handler, as do the page and dialog
    // sessions.
    const std::type_info& t = typeid(*_session);
    if (t == typeid(CanvasDragSession)) return *dragToolHandler;
    if (t == typeid(LayerAnchorPointSession)) return *anchorPointToolHandler;
    if (t == typeid(TextEditSession)) return *textToolHandler;
    if (t == typeid(PenToolSession)) return *penToolHandler;
    if (t == typeid(DrawShapeSession)) return *shapeToolHandler;
    return *selectToolHandler;
}

ArtBoardCenter& Application::boardCenter() const {
    if (!_boardCenter) throw std::logic_error("Application: onInit has not run");
    return *_boardCenter;
}

PaintingBoard* Application::paintingBoard() const {
    return _boardCenter ? _boardCenter->getCurrentBoard(*_session) : nullptr;
}

PaintingBoard* Application::currentBoard() {
    Application* app = instance();
    return app ? app->paintingBoard() : nullptr;
}

namespace {
// Turns the nullable board into a reference for the three provider getters below, so they throw
// instead of dereferencing null.
PaintingBoard& requireBoard(PaintingBoard* b) {
    if (!b) throw std::logic_error("Application: no current board for the current session");
    return *b;
}
}  // namespace

SelectProvider& Application::selector() const { return *requireBoard(paintingBoard()).selectProvider; }
LayerProvider& Application::layerProvider() const { return *requireBoard(paintingBoard()).layerProvider; }
GestureProvider& Application::gesture() const { return *requireBoard(paintingBoard()).gestureProvider; }

void Application::changeCanvasBoardById(const QString& id) { boardCenter().changeBoardById(id, *_session); }
void Application::deleteCanvasBoardById(const QString& id) { boardCenter().deleteBoardById(id, *_session); }

std::optional<SelectorAction> Application::getSelectorAction() const {
    return MouseCursorConfig::getSelectorAction(hoverMode);
}

std::optional<QCursor> Application::getMouseHoverCursor() const {
    // The cast gives access to the dragging flag; the typeid test then keeps out classes derived
    // from CanvasDragSession.
    if (auto drag = dynamic_cast<const CanvasDragSession*>(_session.get());
        drag && typeid(*_session) == typeid(CanvasDragSession)) {
        return QCursor(drag->dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    }
    if (!_mouseCursorConfig) return std::nullopt;
    return _mouseCursorConfig->cursorFor(hoverMode);
}

bool Application::isModifierCtrlCmdKey() const {
    _keyboard->settleModifiers();
    return _keyboard->isPressed(Qt::Key_Control);
}

bool Application::isModifierShiftKey() const {
    _keyboard->settleModifiers();
    return _keyboard->isPressed(Qt::Key_Shift);
}

void Application::clearBoardData() {
    if (_cutTaskProvider) _cutTaskProvider->resetData();
    if (_outputProvider) _outputProvider->resetData();
    DeviceManager::instance().clearAllDeviceData();
    if (typeid(*_session) == typeid(CanvasOutputSession)) {
        // Must come before the session switch below, because the board is looked up by the current
        // session.
        if (PaintingBoard* b = paintingBoard()) {
            b->selectProvider->resetAll();
            b->gestureProvider->dispose();
            b->layerProvider->dispose();
        }
    }
    if (_boardCenter) _boardCenter->dispose();
    // Last, so that the listeners it calls find the boards, providers and device data already
    // reset.
    setSessionCategory(std::make_shared<SelectToolSession>(SelectorTarget::folder));
}

void Application::clearDataOnLogout() {
    UserInfoManager::instance().clearCurrentUserInfo();
    UserInfoManager::instance().forgetPassword();  // also from the secret store
    Preferences& prefs = GlobalInstance::instance().ensurePreferences();
    // The profile copy goes too: nothing reads it, and it should not outlive the session on a
    // shared computer.
    for (const char* key : {"user_token", "user_userId", "login-password", "login-time", "user_userInfo"}) {
        prefs.remove(QString::fromLatin1(key));
    }
}

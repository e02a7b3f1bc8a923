#pragma once
// The one application-wide controller: every screen reaches the boards, the providers, the tool
// handlers and the current UI session through it. Created and registered by the application frame
// on its first build; lives until the process ends. Main thread only.
#include <QByteArray>
#include <QCursor>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

#include "core/application/user_interface_session.h"
#include "core/painting_board/art_board_center.h"
#include "core/utils/mouse_cursor_config.h"

class CutTaskProvider;
class OutputProvider;
class FontProvider;
class HardwareKeyboard;
class LayerHandler;
class ShapeToolHandler;
class AnchorPointToolHandler;
class DragToolHandler;
class PenToolHandler;
class TextToolHandler;
class SelectToolHandler;

class Application {
public:
    using SessionListener = std::function<void()>;
    using SessionListenerId = int;

    // `keyboard` is the pressed-key set the modifier queries read.
    explicit Application(QWidget* context, HardwareKeyboard* keyboard = nullptr);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The registered application, or nullptr before the frame has built it.
    static Application* instance();
    // Registers `app` process-wide (the frame does this once) and keeps it until the process ends
    // or another one is registered (tests).
    static void registerInstance(std::unique_ptr<Application> app);

    // Creates the font provider, the board registry, the output provider, the cut-task provider and
    // the cursor configuration, in this order. Runs once, right after registration.
    void onInit();
    // Releases the providers, the boards and the device manager.
    void onClose();

    // The current session (never null).
    UserInterfaceSession& sessionCategory() const { return *_session; }
    std::shared_ptr<UserInterfaceSession> sessionPtr() const { return _session; }
    // Stores the session, then calls every session listener in list order (also when it is the
    // session already current). It neither resets nor compares sessions.
    void setSessionCategory(std::shared_ptr<UserInterfaceSession> session);

    // Appends a listener; the id removes it again.
    SessionListenerId addSessionListener(SessionListener listener);
    void removeSessionListener(SessionListenerId id);
    int sessionListenerCount() const { return int(_sessionListeners.size()); }

    // True when the current session is a T or derives from T.
    template <class T>
    bool currentSessionType() const {
        return dynamic_cast<const T*>(_session.get()) != nullptr;
    }
    // True only when the current session is exactly a SelectToolSession.
    bool isSelectSession() const { return typeid(*_session) == typeid(SelectToolSession); }

    // The tool handler of the current session's exact class.
    LayerHandler& getLayerHandler() const;

    ArtBoardCenter& boardCenter() const;
    const ArtBoardCenter::Boards& getBoards() const { return boardCenter().boards; }
    // The current board for the current session, or nullptr.
    PaintingBoard* paintingBoard() const;
    // The registered application's current board; nullptr without an application or a board.
    static PaintingBoard* currentBoard();
    // The current board's providers; throw std::logic_error when there is no current board.
    SelectProvider& selector() const;
    LayerProvider& layerProvider() const;
    GestureProvider& gesture() const;

    template <class T>
    T* getTypeBoard() const {
        return boardCenter().getTypeBoard<T>();
    }
    template <class T>
    std::vector<T*> getTypeBoards() const {
        return boardCenter().getTypeBoards<T>();
    }
    template <class T>
    T* createPaintingBoard(const QByteArray& fontBytes = {}) {
        return boardCenter().createBoard<T>(*_session, fontBytes);
    }
    void changeCanvasBoardById(const QString& id);
    void deleteCanvasBoardById(const QString& id);

    std::optional<SelectorAction> getSelectorAction() const;
    std::optional<QCursor> getMouseHoverCursor() const;

    // The pressed-key set the shortcuts and the modifier queries read.
    HardwareKeyboard& keyboard() const { return *_keyboard; }
    // True while the left or right Ctrl key is held (no other modifier counts). Both settle the
    // modifiers against the keyboard's state first: a key let go while a dialog had it is not held.
    bool isModifierCtrlCmdKey() const;
    // True while the left or right Shift key is held.
    bool isModifierShiftKey() const;

    // After a sign-in with another account: resets the providers and the device data, disposes the
    // boards (one new empty design board) and returns to the select session.
    void clearBoardData();
    // Sign-out: forgets the profile and removes the stored token, user id, password and login time.
    void clearDataOnLogout();

    CutTaskProvider* cutTaskProvider() const { return _cutTaskProvider.get(); }
    OutputProvider* outputProvider() const { return _outputProvider.get(); }
    FontProvider* fontProvider() const { return _fontProvider.get(); }
    MouseCursorConfig* mouseCursorConfig() const { return _mouseCursorConfig.get(); }
    QWidget* context() const { return _context; }

    MouseHoverMode hoverMode = MouseHoverMode::none;
    // Where a paste on a new board lands (written by the copy command).
    std::optional<QPointF> lastMousePosition;

    // The six tool handlers, created in this order with the application.
    const std::unique_ptr<ShapeToolHandler> shapeToolHandler;
    const std::unique_ptr<AnchorPointToolHandler> anchorPointToolHandler;
    const std::unique_ptr<DragToolHandler> dragToolHandler;
    const std::unique_ptr<PenToolHandler> penToolHandler;
    const std::unique_ptr<TextToolHandler> textToolHandler;
    const std::unique_ptr<SelectToolHandler> selectToolHandler;

private:
    QPointer<QWidget> _context;
    HardwareKeyboard* _keyboard;
    std::unique_ptr<CutTaskProvider> _cutTaskProvider;
    std::unique_ptr<OutputProvider> _outputProvider;
    std::unique_ptr<FontProvider> _fontProvider;
    std::unique_ptr<MouseCursorConfig> _mouseCursorConfig;
    std::unique_ptr<ArtBoardCenter> _boardCenter;
    std::shared_ptr<UserInterfaceSession> _session;
    std::vector<std::pair<SessionListenerId, SessionListener>> _sessionListeners;
    SessionListenerId _nextListenerId = 1;
};

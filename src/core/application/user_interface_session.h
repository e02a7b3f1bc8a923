#pragma once
// The UI sessions: the application's current interaction mode (which canvas tool is active, or which
// page or modal dialog owns the keyboard). One class per mode; a session is switched by a
// UserSessionEvent, which calls reset() and then makes it Application's current session.
#include <QSet>
#include <memory>

#include "core/provider/select_provider.h"
#include "core/tool_handler/draw_tool_state.h"

class DrawShapeLayer;        // the pen's drawn and preview layers (layer model)
class NvContourOffsetLayer;  // the contour-offset preview layer (layer model)
enum class NVShape;          // the basic shapes (layer model)

class UserInterfaceSession {
public:
    virtual ~UserInterfaceSession() = default;
    // Called just before the session becomes current.
    virtual void reset() {}
    // Given the keys held down (Qt::Key values), whether the key event may become a shortcut.
    virtual bool validate(const QSet<int>& pressedKeys) const {
        (void)pressedKeys;
        return true;
    }
};

class SelectToolSession : public UserInterfaceSession {
public:
    explicit SelectToolSession(SelectorTarget target = SelectorTarget::folder) : target(target) {}
    void reset() override { target = SelectorTarget::folder; }
    SelectorTarget target;
};

class PenToolSession : public UserInterfaceSession {
public:
    void reset() override;
    // Lets a key event through only while every held key is V (or none is held): the pen keeps
    // every other shortcut away from its drawing.
    bool validate(const QSet<int>& pressedKeys) const override;

    DrawToolState penState;
    std::shared_ptr<DrawShapeLayer> pathLayer;
    std::shared_ptr<DrawShapeLayer> previewLayer;
};

class DrawShapeSession : public UserInterfaceSession {
public:
    explicit DrawShapeSession(NVShape shape) : shape(shape) {}
    NVShape shape;
    // A template insertion still under way, and a release that arrived before it completed.
    bool inserting = false;
    bool releasedEarly = false;
};

class CanvasDragSession : public UserInterfaceSession {
public:
    explicit CanvasDragSession(bool dragging = false) : dragging(dragging) {}
    void reset() override { dragging = false; }
    bool dragging;
};

class LayerAnchorPointSession : public UserInterfaceSession {};
class TextToolSession : public UserInterfaceSession {};
class TextEditSession : public TextToolSession {};
class UploadSession : public UserInterfaceSession {};
class CanvasOutputSession : public UserInterfaceSession {};

class ContourOffsetSession : public UserInterfaceSession {
public:
    explicit ContourOffsetSession(std::shared_ptr<NvContourOffsetLayer> contourLayer)
        : contourLayer(std::move(contourLayer)) {}
    std::shared_ptr<NvContourOffsetLayer> contourLayer;
};

class LayerChangeColorSession : public UserInterfaceSession {};
class TextFontSelectSession : public UserInterfaceSession {};
class AiDrawingSession : public UserInterfaceSession {};
class LayerSaveSession : public UserInterfaceSession {};
class FeedBackSession : public UserInterfaceSession {};
class EditUserInfoSession : public UserInterfaceSession {};
class MySpaceSession : public UserInterfaceSession {};
class MaterialLibraySession : public UserInterfaceSession {};

#pragma once
// The left tool bar's controller: which tool the user pressed last and which one the pointer
// hovers, the presses of the rows and of the shape popups' buttons, and the openers of the bitmap
// conversion and AI drawing dialogs. One instance, registered by type while the bar lives; the
// file import reaches it there for picked and dropped bitmaps.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "core/event/event_enums.h"
#include "platform/event_bus.h"
#include "platform/screen_controller.h"

class ModalRoute;
class QWidget;
class UserInterfaceEvent;
enum class NVShape;

class BasicToolBarController : public ScreenController {
    Q_OBJECT
public:
    // Every row rebuilds on this id; the bar itself on the second.
    static constexpr const char* kItemRefreshId = "basic_tool_item";
    static constexpr const char* kBarRefreshId = "basic_tool_bar";

    // Shows the bitmap conversion dialog for the bytes, modal and not closed by a press outside it;
    // answers its route (nullptr when nothing opened). The image conversion screen registers it.
    using RasterDialogOpener = std::function<ModalRoute*(QWidget* context, const QByteArray& bytes)>;
    // Shows the AI drawing dialog likewise. The AI drawing screen registers it.
    using AiDialogOpener = std::function<ModalRoute*(QWidget* context)>;
    static RasterDialogOpener& rasterDialogOpener();
    static AiDialogOpener& aiDialogOpener();

    explicit BasicToolBarController(QObject* parent = nullptr);

    // Subscribes to ToolBarItemDirtyEvent and becomes the import's bitmap handler.
    void onInit() override;
    void onClose() override;

    void onPressedWithAction(QWidget* context, LeftToolBarAction action);
    void onPressedFromShapeButtonWidget(QWidget* context, NVShape shape);
    void clearActionState();
    void setHoverAction(LeftToolBarAction action, bool hovering);
    bool isCurrentlySelectedAction(LeftToolBarAction action) const;
    // The row's 24 x 24 icon asset, the highlighted one when the row is lit.
    QString getLeftToolActionIcon(LeftToolBarAction action) const;

    void openRasterFileDialog(const QByteArray& bytes);
    void openAiDialog();

    std::optional<LeftToolBarAction> currentAction() const { return _current; }
    std::optional<LeftToolBarAction> hoverAction() const { return _hover; }
    void setContext(QWidget* context) { _context = context; }
    QWidget* context() const { return _context; }
    void refreshRows();

    // Seam: the commands go here instead of the dispatcher when set.
    std::function<void(const UserInterfaceEvent&, QWidget* context)> dispatchCommand;

private:
    void post(const UserInterfaceEvent& event, QWidget* context) const;
    // The conversion dialog has closed: an upload still under way ends in the select tool.
    static void onRasterDialogClosed();

    std::optional<LeftToolBarAction> _current;
    std::optional<LeftToolBarAction> _hover;
    EventSubscription _dirty;
    QPointer<QWidget> _context;
};

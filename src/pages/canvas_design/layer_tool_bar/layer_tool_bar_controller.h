#pragma once
// The top tool bar's controller. The canvas view finds it in the controller registry: before a
// press reaches the tool it commits what was typed into the position, size and angle inputs, and
// it paints the board with the bar's view style. It also holds the enable rules of the bar's
// actions, performs them, keeps the recent colours and the scroll marker of the row.
#include <QPointer>
#include <QScrollBar>
#include <QRgb>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/event/event_enums.h"
#include "core/graphic/layer/layer_data.h"
#include "foundation/extensions/text_editing_controller.h"
#include "platform/event_bus.h"
#include "platform/screen_controller.h"
#include "platform/user_interface_event.h"
#include "pages/canvas_design/layer_tool_bar/tool_row_scroll.h"
#include "widgets/tool_input_button/tool_input_button_entity.h"
#include "widgets/tool_input_button/tool_input_types.h"

class PaintingBoard;
class PathStyleHistory;

class QWidget;


// The last loaded or committed text of each input field.
struct ToolProperty {
    QString x = QStringLiteral("0.00");
    QString y = QStringLiteral("0.00");
    QString width = QStringLiteral("0.00");
    QString height = QStringLiteral("0.00");
    QString angle = QStringLiteral("0.00");
};

// The choice a sub-menu, the colour picker or the view-mode chooser hands to an action.
struct ToolActionArgs {
    std::optional<NVLayerAlignment> alignment;
    std::optional<NVLayerArrange> arrange;
    std::optional<NVLayerBoolean> boolean;
    std::optional<QRgb> color;
    std::optional<NVLayerMirror> mirror;
    bool needPop = true;
    std::optional<ToolInputButtonEntity> val;
};

// Every enable rule of the bar, worked out once per refresh.
struct ToolBarEnableState {
    bool pen = false;
    bool selection = false;  // something selected and no pen
    bool create = false, save = false, undo = false, redo = false;
    bool selectAll = false, selectMove = true, editPoint = false;
    bool viewMode = false, color = false, offset = false;
    bool mirror = false, align = false, arrange = false, boolean = false;
    bool size = false, rotate = false, location = false;
    bool make = false;
    bool selectMoveSelected = false, editPointSelected = false;

    bool enabled(LayerToolBarAction action) const;
};

class LayerToolBarController : public ScreenController {
    Q_OBJECT
public:
    static constexpr int kArrowScrollInset = 64;   // an arrow scrolls by the row width minus this
    static constexpr int kMaxRecentColors = 7;
    static constexpr QRgb kDefaultPickerColor = 0xFF443A49;
    static constexpr const char* kRecentColorsKey = "recent_colors";
    static constexpr const char* kColorSelectTag = "onColorSelect";
    static constexpr const char* kRefreshId = "Tool";

    explicit LayerToolBarController(QObject* parent = nullptr);
    ~LayerToolBarController() override;

    void onInit() override;
    void onReady() override;
    void onClose() override;

    // ---- actions ----
    void onToolAction(LayerToolBarAction action, const ToolActionArgs& args = {});
    bool hasConfig(LayerToolBarAction action) const;

    // ---- enable rules ----
    ToolBarEnableState enableState() const;
    bool isPenToolSession() const;
    bool toMakeEnable() const;
    bool selectAllEnable() const;
    bool editPointEnable() const;
    bool boolEnable() const;
    // Whether the top-level layer holding some selected layer passes `test`.
    static bool anySelectedTopLevel(const PaintingBoard& board, const std::function<bool(const LayerData&)>& test);
    bool colorEnable() const;
    bool isMultipleSelectMode() const;
    bool selectMoveActionSelect() const;
    bool editPointActionSelect() const;

    // ---- scrolling of the row ----
    // The row's horizontal scroll bar (the widget hands it over when it builds the row).
    void attachScrollController(QScrollBar* bar) { _rowScroll.attach(bar); }
    QScrollBar* scrollController() const { return _rowScroll.bar(); }
    ScrollPositionBar scrollPosition() const { return _rowScroll.position(); }
    void changeScrollPositionLeft(int distance) { _rowScroll.jumpLeft(distance); }
    void changeScrollPositionRight(int distance) { _rowScroll.jumpRight(distance); }
    void onWindowResize() { _rowScroll.recompute(); }
    bool showScrollThumb() const { return _rowScroll.thumbShown(); }
    void updateLeftBtn(bool flag) { _rowScroll.showThumb(flag); }

    // ---- position, size and angle inputs ----
    TextEditingController xController{QStringLiteral("0.00")};
    TextEditingController yController{QStringLiteral("0.00")};
    TextEditingController widthController{QStringLiteral("0.00")};
    TextEditingController heightController{QStringLiteral("0.00")};
    TextEditingController angleController{QStringLiteral("0.00")};
    const ToolProperty& toolProperty() const { return _toolProperty; }

    void onChangeXY(bool isX);
    void onChangeWH(bool isWidth);
    void onChangeAngle();
    // Commit what changed, or clear the fields when nothing is selected.
    void onLayerXYTapOutside();
    void onLayerWHTapOutside();
    void onLayerAngleTapOutside();
    void onLayerLock();
    // Enter in the field of that controller.
    void onSubmitted(TextEditingController* field);
    // The field of that controller lost the focus (Escape, Tab, a click elsewhere).
    void onLeft(TextEditingController* field);
    // Escape in the field of that controller: what was typed there is dropped.
    void onAbandoned(TextEditingController* field);
    // A step arrow of that field (nullptr: the angle).
    void onStep(ModifyType modify, TextEditingController* field);
    double returnSystemAddAndMinus(const QString& text, ModifyType modify, NVLayerProperty property,
                                   const std::function<void(double)>& callback, double defaultNum = 1.0);
    bool isModifierShiftKey() const;
    void resetProperty();
    void _getSelectorData();
    // The five field texts for the current selection; none when nothing is selected.
    std::optional<ToolProperty> selectionTexts() const;
    // The field (and its stored text) shows the selection's value again.
    void showValueInEffect(TextEditingController& field);
    QString _getCurrentConvertValue(double value) const;
    // Board units per display unit at the current zoom (1 without a board).
    double _getUnitSpan() const;

    // ---- colour ----
    std::optional<QRgb> getSelectLayerColor() const;
    // The picker's first colour: the selection's, else the default.
    QRgb pickerInitialColor() const;
    void onOpenColorWidget();
    void onCancelColorWidget();
    void _onColorSelect(QRgb color, bool needPop);
    void loadColors();
    void addRecentColor(QRgb color);
    void saveColors();
    const std::vector<QRgb>& recentColors() const { return _recentColors; }
    bool hasPendingColorHistory() const { return _pendingHistory != nullptr; }

    // ---- view mode ----
    const ToolInputButtonEntity& viewEntity() const { return _viewEntity; }
    // The style the canvas paints the design board with: none for the fill view.
    std::optional<LayerOutlineStyle> viewStyle() const { return _viewStyle; }
    static LayerOutlineStyle contourStyle();

    // ---- save ----
    // Opens the save dialog for the current design (the cloud save dialog unless a test says otherwise).
    using SaveDialogOpener = std::function<void(QWidget* context)>;
    static SaveDialogOpener& saveProductionOpener();

    // Where the bar's commands go: the dispatcher unless a test says otherwise.
    std::function<void(const UserInterfaceEvent&)> dispatchCommand;

    // The bar's widget: the context of the dialogs and popovers it opens.
    void setContext(QWidget* context) { _context = context; }

private:
    PaintingBoard* board() const;
    bool hasSelection() const;
    void save();
    void undo();
    void closeOpenPopover();
    // The path styles of the selection's shapes, by layer id; none without shapes.
    static std::shared_ptr<PathStyleHistory> colorSnapshot();
    void onBusEvent(const EventBus::Event& event);
    QString fieldText(NVLayerProperty property) const;
    void commitIfChanged(TextEditingController& field, const QString& stored, const std::function<void()>& commit);

    void post(const UserInterfaceEvent& event) const;

    std::vector<LayerToolBarAction> _actions;
    ToolRowScroll _rowScroll{[this] { update({QString::fromLatin1(kRefreshId)}); }};
    ToolProperty _toolProperty;
    ToolInputButtonEntity _viewEntity;
    std::optional<LayerOutlineStyle> _viewStyle;
    std::shared_ptr<PathStyleHistory> _pendingHistory;
    std::vector<QRgb> _recentColors;
    EventSubscription _subscription;
    QMetaObject::Connection _resizeConnection;
    int _sessionListener = 0;
    QPointer<QWidget> _context;
};

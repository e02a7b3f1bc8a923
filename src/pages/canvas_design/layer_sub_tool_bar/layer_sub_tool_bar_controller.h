#pragma once
// The text sub bar's controller: loads the selected text's size and spacings into three fields,
// commits them as property commands (with their clamps), aligns the text, and scrolls the bar's
// row. Made when the bar appears and released when it goes, so the fields start afresh each time.
// The canvas view commits the typed values through it before a press reaches the tool.
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "core/event/event_enums.h"
#include "core/graphic/layer/layer_data.h"
#include "foundation/extensions/text_editing_controller.h"
#include "pages/canvas_design/layer_tool_bar/tool_row_scroll.h"
#include "platform/event_bus.h"
#include "platform/screen_controller.h"
#include "widgets/tool_input_button/tool_input_types.h"

class TextLayer;
class UserInterfaceEvent;
class QWidget;

class LayerSubToolBarController : public ScreenController {
    Q_OBJECT
public:
    static constexpr const char* kRefreshId = "LayerToolBarController";
    static constexpr double kBoardExtent = 10808;
    static constexpr double kSpacingLimit = 50;
    static constexpr int kArrowScrollInset = 64;

    struct SubToolProperty {
        QString fontSize = QStringLiteral("64.0");
        QString wordSpace = QStringLiteral("0.0");
        QString lineSpace = QStringLiteral("1.0");
    };

    explicit LayerSubToolBarController(QObject* parent = nullptr);
    ~LayerSubToolBarController() override;

    TextEditingController fontSizeController{QStringLiteral("64.0")};
    TextEditingController wordSpaceController{QStringLiteral("0.0")};
    TextEditingController lineSpaceController{QStringLiteral("1.0")};
    const SubToolProperty& subToolProperty() const { return _property; }

    // Commands go here instead of the dispatcher when set (tests).
    std::function<void(const UserInterfaceEvent&)> dispatchCommand;
    void setContext(QWidget* context) { _context = context; }

    void onInit() override;
    void onClose() override;

    void getCurrentFontAttributes();
    void changeFontSizeAttributes();
    void changeFontWordSpaceAttributes();
    void changeFontLineSpaceAttributes();
    virtual void onTextFontSizeTap();
    virtual void onTextFontSpaceTap();
    virtual void onTextFontLineSpaceTap();

    // The value one step up or down from the text (10 with Shift, else 1 after flooring); nothing
    // when it already stands at the limit.
    std::optional<double> returnSystemAddAndMinus(const QString& text, ModifyType direction,
                                                  const std::function<void(double)>& onValue,
                                                  std::optional<double> minValue = std::nullopt,
                                                  std::optional<double> maxValue = std::nullopt) const;
    void stepFontSize(ModifyType direction);
    void stepWordSpace(ModifyType direction);
    void stepLineSpace(ModifyType direction);

    bool isModifierShiftKey() const;
    bool isTextEditSession() const;
    void onAlignPressed(TextLayerToolBarAction action);
    void changeTextAlign(TextLayerToolBarAction action);
    void onTextLayerToolPressed(TextLayerToolBarAction action);

    // ---- scrolling of the row ----
    void attachScrollController(QScrollBar* bar) { _rowScroll.attach(bar); }
    ScrollPositionBar scrollPosition() const { return _rowScroll.position(); }
    void changeScrollPositionLeft(int distance) { _rowScroll.jumpLeft(distance); }
    void changeScrollPositionRight(int distance) { _rowScroll.jumpRight(distance); }
    bool showScrollThumb() const { return _rowScroll.thumbShown(); }
    void updateLeftBtn(bool flag) { _rowScroll.showThumb(flag); }

private:
    std::shared_ptr<TextLayer> selectedText() const;
    bool anythingSelected() const;
    void post(const UserInterfaceEvent& event) const;
    void redrawFrame(const std::shared_ptr<TextLayer>& layer) const;
    void refresh() { update({QString::fromLatin1(kRefreshId)}); }
    void commitSpacing(TextEditingController& field, QString& stored, NVLayerProperty property, bool refreshFirst);
    void commitIfChanged(TextEditingController& field, const QString& stored, void (LayerSubToolBarController::*commit)());

    SubToolProperty _property;
    QPointer<QWidget> _context;
    EventSubscription _subscription;
    ToolRowScroll _rowScroll{[this] { refresh(); }};
};

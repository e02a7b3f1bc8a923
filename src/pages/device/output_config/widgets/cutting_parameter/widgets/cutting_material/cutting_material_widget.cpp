/*
 * Builds the cutting material panel and carries edits between it and the output hub. The state
 * turns the hub's cut arguments into texts and scales, and the widget builds its rows from the
 * state and the hub. A typed value, a step button or a slider changes a field's text first, then
 * the panel is rebuilt and the three texts are written to the hub together. The hub reports back
 * through two callbacks that `_init` registers: one reloads the values, the other closes an open
 * list. The rebuild hook must be set before `_init`, and the values loaded before the first
 * rebuild.
 */
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_material/cutting_material_widget.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

#include "core/application/application.h"
#include "core/provider/output_provider.h"
#include "foundation/extensions/number_extensions.h"
#include "foundation/network/http_api.h"
#include "foundation/tooltip/pel_tooltip.h"
#include "foundation/utils/number_text.h"
#include "foundation/utils/public_util.h"
#include "foundation/extensions/text_editing_controller.h"
#include "localization/string_ext.h"
#include "pages/device/output_config/output_config_controller.h"
#include "platform/screen_controller.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/slider/custom_slider.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

using MatField = _CuttingMaterialWidgetState::Field;

QString matLocal(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }
QString matLocalText(const std::optional<QString>& key) { return key ? StringExt::localString(*key) : QString(); }

QString oneDecimal(double v) { return QString::number(DoubleExt::toFixed(v, 1), 'f', 1); }
// Drops the fraction rather than rounding, so 7.9 would give "7"; callers round to a whole number
// beforehand. The cast needs a finite value, which `updateCutPressureSpeedTimes` checks on entry.
QString wholeNumber(double v) { return QString::number(static_cast<long long>(std::trunc(v))); }

// Reads a stored value to `digits` decimals; absent or not a number: none.
std::optional<double> matRead(const std::optional<QString>& text, int digits) {
    if (!text) return std::nullopt;
    try {
        return StringExt::toDoubleAsFixed(*text, digits);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

// The colour is written with its alpha, so a translucent text style keeps its transparency in the
// style sheet.
QLabel* matLabel(const QString& text, const TextStyle& s, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(s.toFont());
    l->setStyleSheet(QStringLiteral("color:%1; background:transparent;").arg(s.color.name(QColor::HexArgb)));
    return l;
}

// The on/off switch of the mirror row.
class _MirrorSwitch : public QAbstractButton {
public:
    // `live` decides whether a press has an effect, `faded` only lightens the on colour. The
    // callback hangs on `clicked`, which `setChecked` does not emit, so building the switch with
    // the hub's value writes nothing back.
    _MirrorSwitch(bool on, bool live, bool faded, std::function<void(bool)> onChanged, QWidget* parent)
        : QAbstractButton(parent), _live(live), _faded(faded) {
        setCheckable(true);
        setChecked(on);
        setFixedSize(40, 22);
        setCursor(live ? Qt::PointingHandCursor : Qt::ArrowCursor);
        connect(this, &QAbstractButton::clicked, this, [this, onChanged = std::move(onChanged)](bool v) {
            if (_live && onChanged) onChanged(v);
        });
    }

protected:
    // A dead switch keeps its state when pressed. The button still emits `clicked` in that case,
    // which is why the handler in the constructor tests `_live` again.
    void nextCheckState() override {
        if (_live) QAbstractButton::nextCheckState();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor on = kLightThemeData().primaryColor;
        if (_faded) on.setAlphaF(0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? on : QColor(0xE5, 0xE6, 0xEB));
        p.drawRoundedRect(rect(), 11, 11);
        p.setBrush(Qt::white);
        // The thumb is 18 wide with a gap of 2 at either end: at a width of 40 it starts at 20
        // when on, ending at 38, and at 2 when off.
        const double x = isChecked() ? width() - 20 : 2;
        p.drawEllipse(QRectF(x, 2, 18, 18));
    }

private:
    bool _live, _faded;
};

// The underlined help link.
class _HelpLink : public QLabel {
public:
    explicit _HelpLink(QWidget* parent) : QLabel(parent) {
        setObjectName(QStringLiteral("helpLink"));
        setText(matLocal("CHECK_HERE"));
        QFont f = _OutputCommonWidget::labelStyle().toFont();
        f.setUnderline(true);
        setFont(f);
        setStyleSheet(QStringLiteral("color:%1;").arg(kLightThemeData().primaryColor.name()));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) PublicUtil::launchURL(HttpApi::publicSiteAddress() + _CuttingMaterialWidgetState::kHelpPath);
    }
};

}  // namespace

// ---- state

_CuttingMaterialWidgetState::_CuttingMaterialWidgetState(QObject* parent)
    : QObject(parent),
      pressureController(new TextEditingController(QString(), this)),
      speedController(new TextEditingController(QString(), this)),
      timesController(new TextEditingController(QString(), this)) {}

// Null when there is no application object, so callers test the result before using it.
OutputProvider* _CuttingMaterialWidgetState::hub() {
    Application* app = Application::instance();
    return app ? app->outputProvider() : nullptr;
}

OutputConfigController* _CuttingMaterialWidgetState::page() {
    return ControllerRegistry::instance().find<OutputConfigController>();
}

// With no page registered this answers true, so the panel is laid out with its cutting rows;
// `active` is false in that case and they do not react.
bool _CuttingMaterialWidgetState::cutting() {
    OutputConfigController* c = page();
    return !c || c->isCutting();
}

// Loads the values first, so the first rebuild finds filled texts and scales. With no hub it stops
// there and no callback is registered.
void _CuttingMaterialWidgetState::_init() {
    _handleParameterValue();
    OutputProvider* h = hub();
    if (!h) return;
    // The hub keeps the callbacks and may call them after this state is gone, so they hold a
    // guarded pointer and test it.
    const QPointer<_CuttingMaterialWidgetState> self(this);
    // The earlier callback of this type is taken off before the new one is added, so a panel built
    // again does not add its callback beside the old one.
    h->removeUpdateCall(OutputType::cutParameter);
    h->addUpdateCallToCacheMap(
        [self] {
            if (!self) return;
            self->_handleParameterValue();
            self->update();
        },
        OutputType::cutParameter);
    h->removeUpdateCall(OutputType::popCutParameter);
    h->addUpdateCallToCacheMap(
        [self] {
            if (self) self->popOverCallback();
        },
        OutputType::popCutParameter);
}

// Turns the hub's stored strings into scales, slider divisions and field texts. A limit that is
// absent or unreadable keeps the value the state already had. The texts are set here without a
// rebuild; the caller asks for that.
void _CuttingMaterialWidgetState::_handleParameterValue() {
    OutputProvider* h = hub();
    if (!h || !h->cutArgs) return;
    const CutTaskListArgs& a = *h->cutArgs;
    // The shown pressure scale is set back to 1 to 11 on each load, so limits taken from another
    // brand do not remain after a change of brand.
    pressureScaleMin = 1;
    pressureScaleMax = 11;
    speedScaleMax = matRead(a.speedMax, 0).value_or(speedScaleMax);
    speedScaleMin = matRead(a.speedMin, 0).value_or(speedScaleMin);
    // For the other brand the scale is the stored range itself, so the shown pressure and the
    // stored one are the same number apart from rounding.
    if (h->isOtherBrand()) {
        pressureScaleMin = matRead(a.pressureMin, 0).value_or(pressureScaleMin);
        pressureScaleMax = matRead(a.pressureMax, 0).value_or(pressureScaleMax);
    }
    // One slider division is 0.1 of pressure or 1 of speed: the scale 1 to 11 gives 100 divisions,
    // and speeds from 10 to 90 give 80.
    cutPressureDivisions = int((pressureScaleMax - pressureScaleMin) / 0.1);
    cutSpeedDivisions = int((speedScaleMax - speedScaleMin) / 1);

    const std::optional<double> p = matRead(a.pressure, 1), pMin = matRead(a.pressureMin, 1),
                                pMax = matRead(a.pressureMax, 1);
    // True when a limit is missing or either range has no width. The loader, `storedPressure` and
    // the pressure slider all read this flag, so it must be set before the mapping below.
    pressureRangeEmpty = !pMin || !pMax || *pMax == *pMin || pressureScaleMax <= pressureScaleMin;
    if (p && !pressureRangeEmpty) {
        // Maps the stored pressure linearly onto the shown scale. With a stored range of 40 to 240
        // and a pressure of 140, it is 100 / 200 * 10 + 1 = 6.0 on the scale 1 to 11.
        // `storedPressure` does the reverse, so the two must change together.
        const double shown = (*p - *pMin) / (*pMax - *pMin) * (pressureScaleMax - pressureScaleMin) + pressureScaleMin;
        pressureController->setText(oneDecimal(shown));
    } else {
        // A one-point range maps nothing: the scale's bottom, never a division by zero.
        pressureController->setText(oneDecimal(pressureScaleMin));
    }
    // An absent or unreadable speed leaves the field's text as it was, and the same holds for the
    // repeat count below.
    if (const auto s = matRead(a.speed, 0)) speedController->setText(wholeNumber(*s));
    if (const auto r = matRead(a.repeat, 0)) timesController->setText(wholeNumber(*r));
}

// Serves both a typed value, where `type` is empty, and the step buttons. A step starts from the
// text now in the field, so a number typed but not yet submitted is the one that gets stepped.
// Pressure is rounded to one decimal, speed and times to whole numbers.
void _CuttingMaterialWidgetState::submitText(MatField field, std::optional<ModifyType> type) {
    TextEditingController* c = field == MatField::pressure ? pressureController
                               : field == MatField::speed  ? speedController
                                                        : timesController;
    try {
        updateCutPressureSpeedTimes(field, StringExt::toDoubleAsFixed(c->text(), field == MatField::pressure ? 1 : 0), type);
    } catch (const FormatError&) {
        // Not a number: nothing stored, the other fields keep their texts.
    }
}

// The common path for fields, step buttons and sliders: it limits the value, writes the field's
// text, then rebuilds and stores. `value` is on the shown scale, not the stored one.
void _CuttingMaterialWidgetState::updateCutPressureSpeedTimes(MatField field, double value, std::optional<ModifyType> type) {
    // A NaN would pass through the clamp, and neither it nor an infinity can be converted to a
    // whole number for the text.
    if (!std::isfinite(value)) return;
    // `std::clamp` is undefined when its lower bound exceeds the upper one, so the clamps below
    // raise the upper bound to the lower one if a range comes reversed.
    const double pMin = DoubleExt::toFixed(pressureScaleMin, 1), pMax = DoubleExt::toFixed(pressureScaleMax, 1);
    const double sMin = DoubleExt::toFixed(speedScaleMin, 0), sMax = DoubleExt::toFixed(speedScaleMax, 0);
    switch (field) {
    case MatField::pressure: {
        double v = value;
        // A step moves by 0.1 and stops at the end of the scale: 6.0 goes up to 6.1, while 11.0
        // stays at 11.0 on the scale 1 to 11.
        if (type == ModifyType::up) v = std::min(value + 0.1, pressureScaleMax);
        else if (type == ModifyType::down) v = std::max(value - 0.1, pressureScaleMin);
        else v = std::clamp(value, pMin, std::max(pMin, pMax));
        pressureController->setText(oneDecimal(v));
        break;
    }
    case MatField::speed: {
        double v = value;
        if (type == ModifyType::up) v = std::min(value + 1, speedScaleMax);
        else if (type == ModifyType::down) v = std::max(value - 1, speedScaleMin);
        else v = std::clamp(value, sMin, std::max(sMin, sMax));
        speedController->setText(wholeNumber(DoubleExt::toFixed(v, 0)));
        break;
    }
    case MatField::times: {
        double v = value;
        if (type == ModifyType::up) v = value + 1;
        else if (type == ModifyType::down) v = value - 1;
        // The count has a lower limit of 1 and no upper one here: stepping down from 1 gives 0,
        // which becomes 1 again.
        if (v < 1) v = 1;
        timesController->setText(wholeNumber(v));
        break;
    }
    }
    // The new text must already be in its controller at this point: the rebuild places the slider
    // thumb from it, and `storeValues` reads the controllers rather than `value`.
    update();
    storeValues();
}

// The reverse of the mapping in `_handleParameterValue`, rounded to a whole number. With a stored
// range of 40 to 240, a shown 6.1 on the scale 1 to 11 gives 200 / 10 * 5.1 + 40 = 142. Gives none
// when there are no cut arguments or a limit cannot be read.
std::optional<double> _CuttingMaterialWidgetState::storedPressure(double shown) const {
    OutputProvider* h = hub();
    if (!h || !h->cutArgs) return std::nullopt;
    const std::optional<double> lo = matRead(h->cutArgs->pressureMin, 0), hi = matRead(h->cutArgs->pressureMax, 0);
    if (!lo || !hi) return std::nullopt;
    // With no width to map over, the stored minimum is the result; this also keeps the division
    // below from having a zero divisor.
    if (pressureRangeEmpty || pressureScaleMax <= pressureScaleMin) return *lo;
    return DoubleExt::toFixed((*hi - *lo) / (pressureScaleMax - pressureScaleMin) * (shown - pressureScaleMin) + *lo, 0);
}

// The hub takes the three values in one call, so all three texts are read even when one field
// changed. One unreadable text therefore holds back the other two as well.
void _CuttingMaterialWidgetState::storeValues() {
    OutputProvider* h = hub();
    if (!h) return;
    try {
        const double shown = StringExt::toDoubleAsFixed(pressureController->text(), 1);
        const double speed = StringExt::toDoubleAsFixed(speedController->text(), 1);
        const double times = StringExt::toDoubleAsFixed(timesController->text(), 1);
        const std::optional<double> pressure = storedPressure(shown);
        // Without a usable pressure range the speed and the count are not stored either.
        if (!pressure) return;
        h->updateCutPressureSpeedTimes(*pressure, speed, times);
    } catch (const FormatError&) {
        // A field holding a typed text that is not a number: store nothing.
    }
}

bool _CuttingMaterialWidgetState::isPopOpen(_PopType t) const {
    switch (t) {
    case _PopType::brand: return brandPopOpen;
    case _PopType::materialSize: return sizePopOpen;
    case _PopType::materialType: return typePopOpen;
    }
    return false;
}

// Opening or closing the type list sets its width back to 316, because `measureTypeWidth` only
// widens it and would otherwise keep the width of names no longer listed. The rebuild passes the
// new open flag to the button.
void _CuttingMaterialWidgetState::openButtonPop(_PopType t) {
    if (t == _PopType::materialType) typePopWidth = 316;
    (t == _PopType::brand ? brandPopOpen : t == _PopType::materialSize ? sizePopOpen : typePopOpen) = true;
    update();
}

void _CuttingMaterialWidgetState::closeButtonPop(_PopType t) {
    if (t == _PopType::materialType) typePopWidth = 316;
    (t == _PopType::brand ? brandPopOpen : t == _PopType::materialSize ? sizePopOpen : typePopOpen) = false;
    update();
}

// Run by the hub to close a list that is open. It does nothing before the first full rebuild or
// when no list is marked open.
void _CuttingMaterialWidgetState::popOverCallback() {
    if (!built || !(brandPopOpen || sizePopOpen || typePopOpen)) return;
    _OutputCommonWidget::closeOpenPopup();
}

void _CuttingMaterialWidgetState::update() {
    if (rebuild) rebuild();
}

// The hub's own list wins when it has entries. Otherwise painting offers one built-in brand and
// the other modes three, so the list is not empty even without a hub.
std::vector<BrandPtr> _CuttingMaterialWidgetState::brandEntries() const {
    OutputProvider* h = hub();
    if (h && !h->cutBrandList.isEmpty()) return {h->cutBrandList.begin(), h->cutBrandList.end()};
    if (h && h->isPainting()) return {kCutBrand()};
    return {kCutBrand(), kHvnBrand(), kOtherBrand()};
}

std::vector<MaterialSizePtr> _CuttingMaterialWidgetState::sizeEntries() const {
    OutputProvider* h = hub();
    if (!h || h->cutMaterialSizeList.isEmpty()) return {kCutMaterialSize()};
    // The hub's order is reversed, so the last size in its list is shown at the top.
    return {h->cutMaterialSizeList.rbegin(), h->cutMaterialSizeList.rend()};
}

std::vector<MaterialInfoPtr> _CuttingMaterialWidgetState::typeEntries() const {
    OutputProvider* h = hub();
    if (h && !h->cutMaterialTypeList.isEmpty()) return {h->cutMaterialTypeList.begin(), h->cutMaterialTypeList.end()};
    return {_getDefaultMaterialInfoModel()};
}

// The single entry offered while the hub has no material types. Painting is tested first and
// ignores the brand; after that the brand and then the printable flag choose among four.
MaterialInfoPtr _CuttingMaterialWidgetState::_getDefaultMaterialInfoModel() {
    OutputProvider* h = hub();
    if (!h) return kNrvHvnCutMaterialType();
    if (h->isPainting()) return kPaintingMaterialType();
    if (!h->isOtherBrand()) return h->isPrintable() ? kNrvHvnPrintCutMaterialType() : kNrvHvnCutMaterialType();
    return h->isPrintable() ? kOtherPrintCutMaterialType() : kOtherCutMaterialType();
}

// Widens the type list to its longest name plus 40. A name of 300 exceeds 316 - 40 = 276, so the
// stored width becomes 340 and the result is 360. A second call finds 300 no larger than 340 - 40
// and returns 360 again, so repeated rebuilds do not make it grow.
double _CuttingMaterialWidgetState::measureTypeWidth(const QFont& font) {
    const QFontMetrics fm(font);
    for (const MaterialInfoPtr& m : typeEntries()) {
        const double w = fm.horizontalAdvance(matLocalText(m->materialName));
        if (w > typePopWidth - 40) typePopWidth = w + 40;
    }
    return typePopWidth > 316 ? typePopWidth + 20 : 316;
}

// ---- widget

_CuttingMaterialWidget::_CuttingMaterialWidget(bool enable, QWidget* parent)
    : QWidget(parent), _enable(enable), _state(new _CuttingMaterialWidgetState(this)) {
    setObjectName(QStringLiteral("cuttingMaterial"));
    // A `QWidget` subclass paints a style sheet background only with this attribute. The selector
    // by object name keeps the style off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#cuttingMaterial { background: white; }"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 10);
    _column->setSpacing(0);
    const QPointer<_CuttingMaterialWidget> self(this);
    _state->rebuild = [self] {
        if (self) self->rebuild();
    };
    _state->_init();
    rebuild();
}

// Needs a page, a selected layer and the flag given at construction. Without any one of them the
// rows are drawn faded and let mouse events through.
bool _CuttingMaterialWidget::active() const {
    OutputConfigController* c = _CuttingMaterialWidgetState::page();
    return c && c->hasSelectedLayer && _enable;
}

_PopButton* _CuttingMaterialWidget::popButton(_PopType t) const {
    return t == _PopType::brand ? _brand.data() : t == _PopType::materialSize ? _size.data() : _type.data();
}

// The box is as wide as 396 at most; less the two side margins of 12, that leaves the 372 given to
// its labels. With `empty` it holds no text or link.
QWidget* _CuttingMaterialWidget::tipContent(bool empty) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("materialTip"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#materialTip { background: white; border: 1px solid #E5E6EB; border-radius: 6px; }"));
    box->setMaximumWidth(396);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(4);
    if (empty) return box;
    const TextStyle s = _OutputCommonWidget::labelStyle();
    for (const char* key : {"WE_HAVE_RECOMMENDED_SETTINGS_FOR_HALVERN_AND_NORVEL_MATERIALS_YOU_CAN_ALSO_ADJUST_THEM_BASED_ON_YOUR_NEEDS",
                            "YOU_NEED_TO_MAKE_PROPER_SETTINGS_FOR_OTHER_BRANDS_MATERIALS_BY_REFERRING_TO_OUR_OFFICIAL_WEBSITE"}) {
        auto* l = matLabel(matLocal(key), s, box);
        l->setWordWrap(true);
        l->setMaximumWidth(372);
        col->addWidget(l);
    }
    col->addWidget(new _HelpLink(box), 0, Qt::AlignLeft);
    return box;
}

// Makes the rows and the tail anew from the state and the hub, and keeps the custom box when it
// can. With no hub it returns before `built` is set, so the panel stays as it was.
void _CuttingMaterialWidget::rebuild() {
    _CuttingMaterialWidgetState* st = _state;
    OutputProvider* h = _CuttingMaterialWidgetState::hub();
    if (!st || !h) return;
    st->built = true;
    // Made once; its text follows the language at each rebuild.
    if (auto* help = findChild<QLabel*>(QStringLiteral("helpLink"))) help->setText(matLocal("CHECK_HERE"));
    const bool live = active();
    const bool cut = _CuttingMaterialWidgetState::cutting();
    const bool hasType = h->cutMaterialType != nullptr;
    const TextStyle normal = _OutputCommonWidget::labelStyle(), faded = _OutputCommonWidget::labelStyle(true);
    const TextStyle& rowStyle = live ? normal : faded;
    const OutputConfigController* c = _CuttingMaterialWidgetState::page();
    const bool selected = c && c->hasSelectedLayer;

    // The custom box survives a rebuild whose liveness is unchanged, so a field keeps its focus.
    const bool custom = h->cutParameterType == CutParameterType::custom;
    // The fields need an active panel and, when cutting, a chosen material type; other modes have
    // no type row and do without one.
    const bool fieldsLive = live && selected && (hasType || !cut);
    // The box is dropped when the kind is no longer custom or its liveness changed, because its
    // handlers, read-only flags and text style are fixed when it is built.
    if (_customBox && (!custom || _customLive != fieldsLive)) {
        _customBox->hide();
        _column->removeWidget(_customBox);
        _customBox->deleteLater();
        _customBox = nullptr;
    }
    for (QPointer<QWidget>* part : {&_rows, &_tail}) {
        if (!*part) continue;
        // A control of the old rows may be in the middle of its own press.
        (*part)->hide();
        // Deletion waits for the event loop, so the old part leaves the layout now; otherwise it
        // would keep its place beside the new one.
        _column->removeWidget(*part);
        (*part)->deleteLater();
    }
    _rows = new QWidget(this);
    _rows->setObjectName(QStringLiteral("materialRows"));
    // Blocks the mouse for the whole group at once, whatever the single controls inside would
    // accept.
    _rows->setAttribute(Qt::WA_TransparentForMouseEvents, !live);
    auto* col = new QVBoxLayout(_rows);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _column->insertWidget(0, _rows);

    auto* title = matLabel(matLocal("CUTTING_MATERIAL_PARAMETER_CONFIGURATION"), rowStyle, _rows);
    title->setObjectName(QStringLiteral("materialTitle"));
    title->setContentsMargins(20, 14, 20, 4);
    col->addWidget(title);

    const QPointer<_CuttingMaterialWidgetState> ps(st);
    // The helper captures locals by reference and is used within this call only. The handlers it
    // makes outlive the call, so they copy the guarded state pointer and the list kind.
    auto popParams = [&](_PopType t, const QString& label) {
        _PopButton::Params p;
        p.label = label;
        p.isOpen = st->isPopOpen(t);
        p.onOpen = [ps, t] {
            if (ps) ps->openButtonPop(t);
        };
        p.onClose = [ps, t] {
            if (ps) ps->closeButtonPop(t);
        };
        p.textStyle = rowStyle;
        p.enabled = live;
        return p;
    };

    if (cut) {
        _PopButton::Params p = popParams(_PopType::brand, h->cutBrand ? h->cutBrand->brandName.value_or(QString()) : QString());
        for (const BrandPtr& b : st->brandEntries())
            p.items.push_back({b->brandName.value_or(QString()), [ps, b] {
                                   if (!ps) return;
                                   // Another brand can bring other type names, so the measured
                                   // width starts again from 316 before the hub is told.
                                   ps->typePopWidth = 316;
                                   if (OutputProvider* hh = _CuttingMaterialWidgetState::hub()) hh->updateCutBrand(b);
                               }, std::nullopt});
        _brand = new _PopButton(std::move(p));
        _brand->setObjectName(QStringLiteral("brandButton"));
        col->addWidget(_OutputCommonWidget::cutTitleAndPopBtnWidget(_rows, _brand, matLocal("BRAND"), std::nullopt, rowStyle));
    }
    {
        _PopButton::Params p =
            popParams(_PopType::materialSize, h->cutMaterialSize ? h->cutMaterialSize->scantlingName.value_or(QString()) : QString());
        for (const MaterialSizePtr& s : st->sizeEntries())
            p.items.push_back({s->scantlingName.value_or(QString()), [ps, s] {
                                   if (OutputProvider* hh = _CuttingMaterialWidgetState::hub()) hh->updateCutMaterialSize(s);
                                   if (ps) ps->update();
                               }, std::nullopt});
        _size = new _PopButton(std::move(p));
        _size->setObjectName(QStringLiteral("sizeButton"));
        col->addWidget(_OutputCommonWidget::cutTitleAndPopBtnWidget(_rows, _size, matLocal("SIZE"), std::nullopt, rowStyle));
    }
    // The old label goes away with the old rows, and a new one is made only when the chosen type
    // has a remark.
    _remark = nullptr;
    if (cut) {
        _PopButton::Params p = popParams(_PopType::materialType, h->cutMaterialType ? matLocalText(h->cutMaterialType->materialName) : QString());
        for (const MaterialInfoPtr& m : st->typeEntries())
            p.items.push_back({matLocalText(m->materialName), [m] {
                                   if (OutputProvider* hh = _CuttingMaterialWidgetState::hub()) hh->updateCutMaterialType(m);
                               }, rowStyle});
        p.width = st->measureTypeWidth(normal.toFont());
        _type = new _PopButton(std::move(p));
        _type->setObjectName(QStringLiteral("typeButton"));
        col->addWidget(_OutputCommonWidget::cutTitleAndPopBtnWidget(_rows, _type, matLocal("TYPE"), std::nullopt, rowStyle));
        if (hasType && h->cutMaterialType->remark && !h->cutMaterialType->remark->isEmpty()) {
            TextStyle red;
            red.color = ThemeDataExtension::primaryRed();
            red.fontSize = 12;
            _remark = matLabel(matLocalText(h->cutMaterialType->remark), red, _rows);
            _remark->setObjectName(QStringLiteral("materialRemark"));
            _remark->setWordWrap(true);
            _remark->setContentsMargins(0, 0, 20, 4);
            // The 20 is the right margin set above, which leaves 316 for the text, the same width
            // as the custom box.
            _remark->setFixedWidth(316 + 20);
            // Its wrapped lines at that width; the label's own size hint guesses a wider line.
            _remark->setFixedHeight(_remark->heightForWidth(_remark->width()));
            col->addWidget(_remark, 0, Qt::AlignRight);
        }
    }

    // The parameter kind.
    {
        auto* row = new QWidget(_rows);
        auto* lay = new QHBoxLayout(row);
        lay->setContentsMargins(38, 10, 20, 10);
        lay->setSpacing(6);
        lay->addWidget(matLabel(matLocal("CUTTING_FORCE"), rowStyle, row));
        auto* icon = matLabel(IconFont::glyph(IconFont::help), rowStyle, row);
        icon->setFont(IconFont::font(14));
        icon->setObjectName(QStringLiteral("materialInfoIcon"));
        PelTooltip::Options o;
        // When cutting with no type chosen, the tip is built without its texts and link.
        o.content = tipContent(cut && !hasType);
        o.verticalOffset = 15;
        o.horizontalOffset = 191;
        o.enableFeedback = false;
        o.keepOpenOnHover = true;
        auto* tip = new PelTooltip(icon, o, row);
        _info = icon;
        lay->addWidget(tip);
        lay->addStretch(1);
        // The items listed here belonged to the old rows, which are waiting to be deleted.
        _typeItems.clear();
        const bool kindLive = !cut || hasType;
        const bool markFaded = !selected || !hasType;
        for (CutParameterType t : {CutParameterType::normal, CutParameterType::custom}) {
            // The standard set cannot be picked for the other brand, whose parameters the user
            // enters. A dead item gets an empty handler and is drawn faded.
            const bool itemLive = kindLive && !(t == CutParameterType::normal && h->isOtherBrand());
            std::function<void()> press;
            if (itemLive) press = [t] {
                if (OutputProvider* hh = _CuttingMaterialWidgetState::hub()) hh->updateCutParameterType(t);
            };
            QWidget* item = _OutputCommonWidget::cutParameterTypeItem(
                row, matLocal(t == CutParameterType::normal ? "STANDARD_PARAMETERS" : "CUSTOMIZE"), h->cutParameterType == t,
                std::move(press), itemLive && live ? normal : faded, markFaded);
            item->setProperty("live", itemLive);
            _typeItems << item;
            lay->addWidget(item);
        }
        col->addWidget(row);
    }

    if (custom) {
        if (!_customBox) {
            _customBox = buildCustomBox(fieldsLive);
            _customLive = fieldsLive;
        }
        // Position 1 lies between the rows at 0 and the tail, which is appended below. A box kept
        // from the last rebuild is already in the layout and is not inserted twice.
        if (_column->indexOf(_customBox) < 0) _column->insertWidget(1, _customBox, 0, Qt::AlignRight);
        _customBox->show();
        // Runs for a kept box as well as a new one, since the limits or the texts may have changed
        // since the last rebuild.
        refreshCustomBox();
    }

    _tail = new QWidget(this);
    _tail->setAttribute(Qt::WA_TransparentForMouseEvents, !live);
    auto* tail = new QVBoxLayout(_tail);
    tail->setContentsMargins(0, 0, 0, 0);
    _column->addWidget(_tail);
    _mirror = nullptr;
    if (cut) {
        const bool mirrorLive = hasType;
        // The mirror switch needs a chosen material type to react; without a selected layer its on
        // colour is lightened.
        auto* sw = new _MirrorSwitch(h->cutLayerMirror, mirrorLive, !selected, [](bool v) {
            if (OutputProvider* hh = _CuttingMaterialWidgetState::hub()) hh->updateCutLayerMirror(v);
        }, nullptr);
        sw->setObjectName(QStringLiteral("mirrorSwitch"));
        _mirror = sw;
        tail->addWidget(_OutputCommonWidget::cutTitleAndPopBtnWidget(_tail, sw, matLocal("MIRROR_IMAGE"), std::nullopt,
                                                                    mirrorLive && live ? normal : faded));
    }
    // The panel may already be on screen, and a child made after that is not shown along with its
    // parent.
    _rows->show();
    _tail->show();
}

// Builds the three value fields, with a slider under pressure and speed; the count has no upper
// limit and so no slider. Ranges and thumb positions are not set here, `refreshCustomBox` does
// that.
QWidget* _CuttingMaterialWidget::buildCustomBox(bool fieldsLive) {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("customValues"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#customValues { border: 1px solid #E5E6EB; border-radius: 6px; background: white; }"));
    box->setFixedWidth(316);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(12, 8, 12, 8);
    col->setSpacing(4);
    const TextStyle s = _OutputCommonWidget::labelStyle(!fieldsLive);
    const QPointer<_CuttingMaterialWidgetState> ps(_state);
    auto fieldRow = [&](const char* key, MatField f, TextEditingController* ctl) {
        auto* row = new QWidget(box);
        auto* lay = new QHBoxLayout(row);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(matLabel(matLocal(key), s, row), 1);
        ToolInputButton::Params p;
        p.property = NVLayerProperty::offset;
        p.height = 20;
        p.enabled = fieldsLive;
        // The controllers belong to the state, so the typed texts outlive a box that is dropped
        // and built again.
        p.first = ctl;
        // Fields that are not live get no handlers and are made read-only below, so they show
        // their values but cannot store any.
        if (fieldsLive) {
            p.onSubmitted = [ps, f](TextEditingController*) {
                if (ps) ps->submitText(f);
            };
            p.onStep = [ps, f](ModifyType t, TextEditingController*) {
                if (ps) ps->submitText(f, t);
            };
        }
        auto* input = new ToolInputButton(p, row);
        input->setObjectName(QStringLiteral("field_%1").arg(int(f)));
        for (QLineEdit* e : input->fields()) e->setReadOnly(!fieldsLive);
        lay->addWidget(input);
        col->addWidget(row);
    };
    auto slider = [&](MatField f) {
        auto* sl = new CustomSlider(box);
        sl->setObjectName(f == MatField::pressure ? QStringLiteral("pressureSlider") : QStringLiteral("speedSlider"));
        // A pressure range without width offers nothing to choose, so its slider is off even when
        // the fields are live.
        sl->setEnabled(fieldsLive && !(f == MatField::pressure && _state->pressureRangeEmpty));
        // Turns a thumb position into a shown value by the same scale that `refreshCustomBox`
        // uses: position 51 of 100 on 1 to 11 gives 1 + 10 * 51 / 100 = 6.1. The limits are read
        // from the state at each move, so a changed scale needs no new connection.
        connect(sl, &QSlider::valueChanged, box, [ps, sl, f](int i) {
            if (!ps) return;
            const double lo = f == MatField::pressure ? ps->pressureScaleMin : ps->speedScaleMin;
            const double hi = f == MatField::pressure ? ps->pressureScaleMax : ps->speedScaleMax;
            const int n = sl->maximum();
            const double v = n > 0 ? lo + (hi - lo) * i / n : lo;
            ps->updateCutPressureSpeedTimes(f, DoubleExt::toFixed(v, f == MatField::pressure ? 1 : 0));
        });
        col->addWidget(sl);
        return sl;
    };
    fieldRow("PRESSURE", MatField::pressure, _state->pressureController);
    _pressureSlider = slider(MatField::pressure);
    fieldRow("SPEED", MatField::speed, _state->speedController);
    _speedSlider = slider(MatField::speed);
    fieldRow("CUTTING_FREQUENCY", MatField::times, _state->timesController);
    return box;
}

void _CuttingMaterialWidget::refreshCustomBox() {
    _CuttingMaterialWidgetState* st = _state;
    auto place = [](CustomSlider* sl, TextEditingController* ctl, double lo, double hi, int n, int digits) {
        if (!sl) return;
        // Without the blocker, setting the range or value would run the slider's handler, which
        // stores to the hub and rebuilds the panel, leading back into this method.
        const QSignalBlocker quiet(sl);
        // A reversed range gives a negative count, which becomes a slider with the single position
        // 0.
        sl->setRange(0, std::max(0, n));
        double v = lo;
        try {
            v = StringExt::toDoubleAsFixed(ctl->text(), digits);
        } catch (const FormatError&) {
            // A typed text that is not a number leaves the thumb where it was.
            return;
        }
        // The share of the scale, with the value held inside it first: 6.0 on 1 to 11 is 0.5, so
        // the thumb goes to 50 of 100. A scale without width puts it at 0.
        const double t = hi > lo ? (std::clamp(v, lo, hi) - lo) / (hi - lo) : 0;
        sl->setValue(int(std::lround(t * n)));
        // The label computes its number from the position with limits copied here, so it must be
        // set again whenever the scale changes. It shows one decimal for speed too.
        sl->setValueLabel([lo, hi, n](int i) {
            const double x = n > 0 ? lo + (hi - lo) * i / n : lo;
            return QString::number(DoubleExt::toFixed(x, 1), 'f', 1);
        });
        sl->update();
    };
    place(_pressureSlider, st->pressureController, st->pressureScaleMin, st->pressureScaleMax, st->cutPressureDivisions, 1);
    place(_speedSlider, st->speedController, st->speedScaleMin, st->speedScaleMax, st->cutSpeedDivisions, 0);
}

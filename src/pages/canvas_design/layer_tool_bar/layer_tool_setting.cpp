/*
 * Holds the page-setup choices (design area preset, border paper, border on or off) in observable
 * fields, and turns them into canvas sizes, board fields, stored preferences and dispatched
 * events. A pick in the popup sets the index first; layerBoardSettingSize or letterSize then reads
 * it back, records it on the current board and in the preferences, and returns the size that the
 * event carries. Both size functions therefore write as well as read. The popup loads the current
 * board's values into the shared controller when it is made, then follows the controller's change
 * signals.
 */
#include "pages/canvas_design/layer_tool_bar/layer_tool_setting.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_operation_event.h"
#include "core/graphic/common/size_unit.h"
#include "core/graphic/layer/feature/nv_cut_pad_material_layer.h"
#include "core/graphic/layer/feature/nv_print_pre_mark_layer.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "core/painting_board/output_board.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/layer_provider.h"
#include "core/utils/event_utils.h"
#include "foundation/config/global_instance.h"
#include "localization/string_ext.h"
#include "platform/preferences.h"
#include "theme/icon_font.h"
#include "widgets/button/pel_custom_tool_button.h"
#include "widgets/button/pressable.h"
#include "widgets/dropdown/custom_dropdown_menu.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/pel_dialog/pel_dialog_widget.h"

namespace {

// Board layer width in canvas units that moveZoomFor takes as zoom 1.
constexpr double kBoardExtent = 10808;

// Text that is not a whole number becomes 0, which is DEFAULT for presets and the first entry for
// papers. An entry without a locale reaches this as an empty string and so picks entry 0.
int keyAsInt(const QString& key) {
    bool ok = false;
    const int v = key.toInt(&ok);
    return ok ? v : 0;
}

Preferences* prefs() { return GlobalInstance::instance().preferences(); }

void postCommand(const UserInterfaceEvent& e, QWidget* context) { EventDispatcher::dispatch(e, context); }

}  // namespace

// Keys are positions in presetLabels written as text. There is no "0", because DEFAULT has no size
// and sizeIn answers it with an empty one. The mm sizes are the inch sizes times 25.4 (12 in gives
// 304.8 mm). Each entry needs an "in" size, since sizeIn falls back to it with at(), which throws
// on a missing key.
const LayerToolSettingController::SizeTable& LayerToolSettingController::presetTable() {
    static const SizeTable t = {
        {QStringLiteral("1"),
         {{QStringLiteral("in"), QSizeF(12, 12)},
          {QStringLiteral("mm"), QSizeF(304.79999999999995, 304.79999999999995)}}},
        {QStringLiteral("2"),
         {{QStringLiteral("in"), QSizeF(12, 24)},
          {QStringLiteral("mm"), QSizeF(304.79999999999995, 609.5999999999999)}}},
    };
    return t;
}

// Unlike the presets, position 0 is a real size here, so the keys start at "0". A new paper needs
// an entry in this table and a label at the same position in paperLabels.
const LayerToolSettingController::SizeTable& LayerToolSettingController::paperTable() {
    static const SizeTable t = {
        {QStringLiteral("0"),
         {{QStringLiteral("in"), QSizeF(8.26771653543307, 11.69291338582677)},
          {QStringLiteral("mm"), QSizeF(209.99999999999997, 296.99999999999994)}}},
        {QStringLiteral("1"),
         {{QStringLiteral("in"), QSizeF(8.5, 11)}, {QStringLiteral("mm"), QSizeF(215.89999999999998, 279.4)}}},
    };
    return t;
}

// The position of a label is its preset number: it becomes the entry's locale, the table key and
// the stored preference. Append new labels at the end, or numbers already stored will point at
// another size.
const QStringList& LayerToolSettingController::presetLabels() {
    static const QStringList l = {QStringLiteral("DEFAULT"), QStringLiteral("12*12in (304.80*304.80mm)"),
                                  QStringLiteral("12*24in (304.80*609.60mm)")};
    return l;
}

const QStringList& LayerToolSettingController::paperLabels() {
    static const QStringList l = {QStringLiteral("A4 (21x29.7cm)"), QStringLiteral("Letter(8.5x11inch)")};
    return l;
}

LayerToolSettingController::LayerToolSettingController(QObject* parent) : ScreenController(parent) {}

std::vector<SelectValue> LayerToolSettingController::presetItems() const {
    std::vector<SelectValue> out;
    for (int i = 0; i < presetLabels().size(); ++i) {
        SelectValue v;
        // Only entry 0 is a translation key; the size labels are shown as written.
        v.value = i == 0 ? StringExt::localString(presetLabels()[i]) : presetLabels()[i];
        // The locale field carries the index as text, not a language. The popup hands it back to
        // changeBoradLayer, which parses it with keyAsInt.
        v.locale = QString::number(i);
        out.push_back(std::move(v));
    }
    return out;
}

std::vector<SelectValue> LayerToolSettingController::paperItems() const {
    std::vector<SelectValue> out;
    for (int i = 0; i < paperLabels().size(); ++i) {
        SelectValue v;
        v.value = paperLabels()[i];
        v.locale = QString::number(i);
        out.push_back(std::move(v));
    }
    return out;
}

// The controller is a child of qApp, so it outlives each popup that uses it. The stored
// preferences are loaded only when it is created here; later calls return the same object with its
// present values.
LayerToolSettingController* LayerToolSettingController::ensureRegistered() {
    auto& registry = ControllerRegistry::instance();
    if (auto* c = registry.find<LayerToolSettingController>()) return c;
    auto* c = new LayerToolSettingController(qApp);
    registry.put<LayerToolSettingController>(c);
    c->updateLastModelInfo();
    return c;
}

// A preference that was never written reads as 0, meaning DEFAULT and the first paper. With no
// preference store the fields keep what they hold.
void LayerToolSettingController::updateLastModelInfo() {
    Preferences* p = prefs();
    if (!p) return;
    preset.set(int(p->getInt(QString::fromLatin1(kPresetKey)).value_or(0)));
    paperIndex.set(int(p->getInt(QString::fromLatin1(kPaperKey)).value_or(0)));
    // No separate border flag is stored: the presence of the paper key decides it here, whereas
    // setIndexValue looks at the board's layers.
    shown.set(p->containsKey(QString::fromLatin1(kPaperKey)));
}

// Replaces the choices with those of the current board, not the stored ones. With no board they
// become DEFAULT, the first paper and no border.
void LayerToolSettingController::setIndexValue() {
    PaintingBoard* board = Application::currentBoard();
    preset.set(board ? board->printSizeIndex.value_or(0) : 0);
    bool border = false;
    if (board) {
        // The border counts as shown when the board holds a pre-mark layer, so the check box
        // follows the layers themselves and not an earlier toggle.
        for (const LayerPtr& l : board->layerProvider->layers)
            if (dynamic_cast<const NVPrintPreMarkLayer*>(l.get())) border = true;
    }
    shown.set(border);
    paperIndex.set(board ? board->preprintSizeIndex.value_or(0) : 0);
}

// Canvas units per one unit of the board's size unit: a width on the canvas divided by the extent
// in that unit. For example, a width of 1200 with an extent of 12 gives 100, so a 12 x 24 size
// becomes 1200 x 2400. Without a board or bounds the span is 1 and table sizes pass through
// unscaled.
double LayerToolSettingController::_getUnitSpan() {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return 1;
    const double extent = SizeUnitExt::value(board->sizeUnit());
    if (auto* out = dynamic_cast<OutputBoard*>(board)) {
        // An output board is measured by the work area of its cut mat, other boards by their board
        // layer.
        const std::optional<QRectF> mat = out->cutPadWorkLayer ? out->cutPadWorkLayer->workAreaBounds() : std::nullopt;
        return mat ? mat->width() / extent : 1;
    }
    const std::optional<QRectF> b = board->boardLayerBounds();
    return b ? b->width() / extent : 1;
}

// A key that is not in the table, such as DEFAULT or an out-of-range stored index, gives a default
// QSizeF, for which isEmpty() is true.
QSizeF LayerToolSettingController::sizeIn(const SizeTable& table, int key) {
    auto it = table.find(QString::number(key));
    if (it == table.end()) return {};
    PaintingBoard* board = Application::currentBoard();
    const SizeUnit unit = board ? board->sizeUnit() : SizeUnit::inch;
    const double span = _getUnitSpan();
    const QString name = SizeUnitExt::name(unit);
    auto sized = it->second.find(name);
    if (sized != it->second.end()) return sized->second * span;
    // cm and px are not in the tables: the inch size in canvas units per inch.
    const double perInch = span * SizeUnitExt::value(unit) / SizeUnitExt::value(SizeUnit::inch);
    // The unit's own extent cancels out: span times value(unit) is the full canvas width again,
    // and dividing by the inch extent leaves canvas units per inch. With a width of 1200 and an
    // inch extent of 12 that is 100 in cm and px alike.
    return it->second.at(QStringLiteral("in")) * perInch;
}

// Not a plain getter: the preset is written to the current board and the preferences before the
// early returns, so choosing DEFAULT is remembered too. The answer nullopt means there is no
// standard design area.
std::optional<QSizeF> LayerToolSettingController::layerBoardSettingSize() {
    const int p = preset.value();
    if (PaintingBoard* board = Application::currentBoard()) board->printSizeIndex = p;
    if (Preferences* store = prefs()) store->setInt(QString::fromLatin1(kPresetKey), p);
    if (p == 0) return std::nullopt;
    const QSizeF s = sizeIn(presetTable(), p);
    if (s.isEmpty()) return std::nullopt;
    return s;
}

// Records the paper the same way, which also creates the key that updateLastModelInfo tests for.
// An unknown index gives an empty size here, not nullopt.
QSizeF LayerToolSettingController::letterSize() {
    const int i = paperIndex.value();
    if (PaintingBoard* board = Application::currentBoard()) board->preprintSizeIndex = i;
    if (Preferences* store = prefs()) store->setInt(QString::fromLatin1(kPaperKey), i);
    return sizeIn(paperTable(), i);
}

void LayerToolSettingController::moveZoomFor(int presetKey, QWidget* context) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    const std::optional<QRectF> b = board->boardLayerBounds();
    // The zoom is derived from the board layer's width: 5404 / 10808 gives 0.5. Only a board
    // without bounds is asked for its scale.
    const double z = b ? b->width() / kBoardExtent : board->getScale();
    // The wide preset moves by a fixed step; the others move by the distance between the present
    // zoom and the page-setup zoom.
    const double d = presetKey == LayerCommonOperation::kWidePreset ? LayerCommonOperation::kWidePresetZoomStep
                                                                    : std::abs(LayerCommonOperation::kPageSetupZoom - z);
    const ZoomAction action = z >= LayerCommonOperation::kPageSetupZoom ? ZoomAction::zoomIn : ZoomAction::zoomOut;
    postCommand(*EventUtils::zoomByAction(action, d), context);
}

// The hooks look the controller up when they are called, so installing them creates nothing and a
// new board gets the preset chosen last. Calling designArea also records that preset, as
// layerBoardSettingSize does.
void LayerToolSettingController::installBoardLayout() {
    auto& hooks = LayerCommonOperation::pageSetupHooks();
    hooks.preset = [] { return ensureRegistered()->preset.value(); };
    hooks.designArea = [] { return ensureRegistered()->layerBoardSettingSize(); };
}

// The order matters. The preset is set first because layerBoardSettingSize reads it back, and the
// zoom is dispatched before the size is computed because canvas sizes scale with the zoom.
void LayerToolSettingController::changeBoradLayer(const QString& key, QWidget* context) {
    const int p = keyAsInt(key);
    preset.set(p);
    moveZoomFor(p, context);
    postCommand(UpdateGridLayerEvent(layerBoardSettingSize()), context);
}

void LayerToolSettingController::changePaper(const QString& key, QWidget* context) {
    // Must come before letterSize(), which takes the paper from this field and not from an
    // argument.
    paperIndex.set(keyAsInt(key));
    postCommand(CreatePrePrintLayerEvent(letterSize(), shown.value()), context);
}

// The paper size goes along even when the border is switched off; the flag in the event tells the
// two cases apart.
void LayerToolSettingController::toggleBorder(QWidget* context) {
    shown.set(!shown.value());
    postCommand(CreatePrePrintLayerEvent(letterSize(), shown.value()), context);
}

// ---- the popup

namespace {

// The entry at `index`, or the nearest one where the index is out of range.
const SelectValue& entryAt(const std::vector<SelectValue>& items, int index) {
    // Needs at least one item, since std::clamp requires its upper bound not to be below the lower
    // one. With three entries, index 7 gives entry 2 and index -1 gives entry 0. The reference
    // points into the caller's vector.
    return items[size_t(std::clamp(index, 0, int(items.size()) - 1))];
}

QLabel* heading(const QString& key, int size = 14, int weight = 500) {
    auto* l = new QLabel(StringExt::localString(key));
    l->setFont(ButtonPaint::textFont(size, weight));
    return l;
}

// The "SHOW_PRINT_BORDER" row: the check glyph and its label, toggled by a press anywhere on it.
class CheckRow : public QWidget {
public:
    // The glyph and its colour are fixed here and do not change on a press; LayerSetting builds a
    // new row to show the new state.
    CheckRow(bool checked, std::function<void()> onTap) : _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("showPrintBorder"));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* box = new QLabel(IconFont::glyph(checked ? IconFont::checkedBox : IconFont::uncheckedBox));
        box->setObjectName(QStringLiteral("showPrintBorderBox"));
        box->setFont(IconFont::font(18));
        box->setStyleSheet(checked ? QStringLiteral("color:#1ECAD3;") : QStringLiteral("color:#E5E6EB;"));
        row->addWidget(box);
        auto* text = new QLabel(StringExt::localString(QStringLiteral("SHOW_PRINT_BORDER")));
        text->setFont(ButtonPaint::textFont(14));
        row->addWidget(text);
        row->addStretch();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acting on release lets the user cancel by moving the pointer off the row before letting
        // go.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap) _onTap();
    }

private:
    std::function<void()> _onTap;
};

}  // namespace

LayerSetting::LayerSetting(LayerToolSettingController* controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    setObjectName(QStringLiteral("layerSetting"));
    setFixedSize(kWidth, kHeight);
    // A plain QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#layerSetting{background:white;border-radius:8px;}"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // Must run before rebuild(), which takes the initial entries and the check state from the
    // controller's fields.
    if (_controller) _controller->setIndexValue();
    rebuild();
}

// Builds the whole content anew from the controller's present values. With no controller the popup
// stays an empty panel.
void LayerSetting::rebuild() {
    if (_body) {
        // Hidden at once so that the old and new content never show together; the deletion itself
        // waits for the event loop.
        _body->hide();
        _body->deleteLater();
    }
    _body = new QWidget;
    layout()->addWidget(_body);
    LayerToolSettingController* c = _controller;
    if (!c) return;
    // The callbacks hold the popup through a QPointer, which turns null when the popup is
    // destroyed, so a late call returns early instead of using a dead widget.
    QPointer<LayerSetting> self(this);
    auto* col = new QVBoxLayout(_body);
    col->setContentsMargins(20, 16, 20, 20);
    col->setSpacing(10);

    auto* title = new QHBoxLayout;
    title->addWidget(heading(QStringLiteral("PAGE_SETUP"), 16, 600));
    title->addStretch();
    auto* close = new QPushButton(IconFont::glyph(IconFont::close));
    close->setObjectName(QStringLiteral("pageSetupClose"));
    close->setFont(IconFont::font(16));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    QObject::connect(close, &QPushButton::clicked, this, [this] {
        ModalRoute::popOf(this);
    });
    title->addWidget(close);
    col->addLayout(title);

    col->addWidget(heading(QStringLiteral("DESIGN_AREA_SETUP")));
    CustomDropdownMenu<SelectValue>::Options o;
    o.buttonWidth = 340;
    o.buttonHeight = 36;
    const std::vector<SelectValue> presets = c->presetItems();
    auto* presetList = new CustomDropdownMenu<SelectValue>(
        entryAt(presets, c->preset.value()), presets,
        [self, c](const SelectValue& v) {
            if (!self) return;
            c->changeBoradLayer(v.locale.value_or(QString()), self);
        },
        o);
    presetList->setObjectName(QStringLiteral("designAreaList"));
    // The list keeps no value of its own: it shows the preset the controller holds.
    QObject::connect(&c->preset, &RxBase::changed, presetList, [presetList, presets, c] {
        presetList->setValue(entryAt(presets, c->preset.value()));
    });
    col->addWidget(presetList);

    col->addSpacing(6);
    col->addWidget(heading(QStringLiteral("PRINT_AND_CUT_JOB")));
    col->addWidget(new CheckRow(c->shown.value(), [self, c] {
        if (!self) return;
        c->toggleBorder(self);
        // Queued because this runs inside the row's own mouse handler: the row finishes its event
        // before the rebuild hides and replaces it. If the popup dies first, the call is dropped.
        QMetaObject::invokeMethod(self, [self] { if (self) self->rebuild(); }, Qt::QueuedConnection);
    }));
    auto* paperLabel = heading(QStringLiteral("PAGE_PAPER_SIZE"), 14, 400);
    paperLabel->setStyleSheet(c->shown.value() ? QStringLiteral("color:#1D2129;") : QStringLiteral("color:#C9CDD4;"));
    col->addWidget(paperLabel);
    CustomDropdownMenu<SelectValue>::Options po = o;
    // Read once when the list is built, which is why toggling the border needs a rebuild and not
    // just a changed value.
    po.disabled = !c->shown.value();
    const std::vector<SelectValue> papers = c->paperItems();
    auto* paperList = new CustomDropdownMenu<SelectValue>(
        entryAt(papers, c->paperIndex.value()), papers,
        [self, c](const SelectValue& v) {
            if (!self) return;
            c->changePaper(v.locale.value_or(QString()), self);
        },
        po);
    paperList->setObjectName(QStringLiteral("paperList"));
    QObject::connect(&c->paperIndex, &RxBase::changed, paperList, [paperList, papers, c] {
        paperList->setValue(entryAt(papers, c->paperIndex.value()));
    });
    col->addWidget(paperList);
    col->addStretch();

    auto* done = new QPushButton(StringExt::localString(QStringLiteral("DONE")));
    done->setObjectName(QStringLiteral("pageSetupDone"));
    done->setFixedHeight(36);
    done->setCursor(Qt::PointingHandCursor);
    done->setStyleSheet(QStringLiteral("QPushButton{background:#1ECAD3;color:white;border:none;border-radius:18px;"
                                       "font-size:14px;}"));
    QObject::connect(done, &QPushButton::clicked, this, [this] {
        ModalRoute::popOf(this);
    });
    col->addWidget(done);
}

LayerToolSetting::LayerToolSetting(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PAGE_SETUP"));
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    PelCustomToolButton::Params p;
    p.svgAssetPath = QStringLiteral(":/assets/svg/ic_tool_layer_setting.svg");
    p.hoverStyle = true;
    p.onPressed = [this] { open(); };
    auto* button = new PelCustomToolButton(std::move(p));
    button->followLabelKey(QStringLiteral("PAGE_SETUP"));
    lay->addWidget(button);
}

ModalRoute* LayerToolSetting::open() {
    LayerToolSettingController* c = LayerToolSettingController::ensureRegistered();
    // The position is taken at the moment of opening. The builder below captures only this point
    // and the controller, so it does not depend on the button.
    const QPointF at = PelDialogWidget::offsetBelow(this);
    return CustomPopupRoute::push(this, [c, at] {
        return new PelDialogWidget(nullptr, new LayerSetting(c), QSizeF(LayerSetting::kWidth, LayerSetting::kHeight),
                                   QMarginsF(80, 110, 20, 20), at, true);
    });
}

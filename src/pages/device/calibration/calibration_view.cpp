/*
 * Builds the calibration dialog one step at a time: rebuild() discards the current page, builds
 * the one for the controller's step and lays the tips bar over its top edge. Presses on a page go
 * to the controller, which asks for a refresh under an id. kRefreshId replaces the page, while the
 * ids given to a CvRebuildBox redraw just a part of one. The two pages where values are entered
 * create a controller of their own and keep it in the ControllerRegistry while they live. Old
 * pages are deleted later than new ones are built, so for a moment two may exist, and the
 * destructors allow for that.
 */
#include "pages/device/calibration/calibration_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSvgWidget>
#include <QVBoxLayout>

#include "foundation/extensions/text_input_formatter.h"
#include "foundation/utils/number_text.h"
#include "localization/string_ext.h"
#include "pages/device/calibration/calibration_controller.h"
#include "pages/device/calibration/calibration_set_controllers.h"
#include "pages/device/calibration/my_video.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/connect/device_search_controller.h"
#include "pages/device/connect/device_search_widget.h"
#include "pages/device/connect/device_status_panels.h"
#include "pages/device/connect/machine_choose_view.h"
#include "platform/mpv_video_player.h"
#include "theme/theme_data.h"
#include "widgets/button/round_border_button.h"
#include "widgets/dropdown/custom_dropdown_menu.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/num_set_button/num_set_button.h"
#include "widgets/slider/custom_slider.h"

using namespace ThemeDataExtension;

namespace {

// The key must be plain Latin-1, as the literals passed here are; the result is the text to show,
// so it must not be used as a key again.
QString cvKey(const char* k) { return StringExt::localString(QString::fromLatin1(k)); }

// Drops a layout's widgets: hidden at once, deleted once the event that caused the rebuild is over.
void cvClearLayout(QLayout* layout) {
    // takeAt hands over ownership of the item and returns null once the layout is empty, which
    // ends the loop.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Without this the old widgets would stay visible beside the new ones until the event
            // loop deletes them.
            w->hide();
            // CvClickArea runs its callback inside its own mouse event, so a direct delete could
            // destroy the widget whose handler is still running.
            w->deleteLater();
        }
        // Widgets in a nested row are children of the box, not of the row, so deleting the row
        // alone would leave them on screen. The pair of cards on the choice page is such a row.
        if (QLayout* inner = item->layout()) cvClearLayout(inner);
        // For a widget this frees just the layout's wrapper; for a nested layout the item is the
        // layout itself, emptied by the call above.
        delete item;
    }
}

// A part of a step that rebuilds itself when the controller asks under `id`.
class CvRebuildBox : public QWidget {
public:
    using Builder = std::function<void(QWidget* self, QVBoxLayout* layout)>;
    // The builder already runs in here, so what it reads must be ready before the box is made.
    // With a null controller or an empty id the box is built once and registers for no refresh.
    CvRebuildBox(ScreenController* c, const QString& id, Builder build, QWidget* parent)
        : QWidget(parent), _build(std::move(build)) {
        _layout = new QVBoxLayout(this);
        _layout->setContentsMargins(0, 0, 0, 0);
        _layout->setSpacing(0);
        if (c && !id.isEmpty()) c->registerRefresh(id, this, [this] { rebuild(); });
        rebuild();
    }
    // The layout object stays the same over the box's life; the builder receives it empty and
    // fills it again from the controller's present values.
    void rebuild() {
        cvClearLayout(_layout);
        _build(this, _layout);
    }

private:
    // Kept because it runs again at each refresh. Whatever it captures must outlive the box, which
    // is why the builders below capture the controller's pointer and take the parent widget as an
    // argument.
    Builder _build;
    QVBoxLayout* _layout;
};

// Calls `onClick` on a left click.
class CvClickArea : public QWidget {
public:
    CvClickArea(std::function<void()> onClick, QWidget* parent) : QWidget(parent), _onClick(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The release must also fall inside the area, so a press can be taken back by dragging
        // off: on a card 304 wide, letting go at x = 310 does nothing. An empty callback is
        // ignored.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onClick) _onClick();
    }

private:
    std::function<void()> _onClick;
};

// Text is centred and wraps unless the caller changes it afterwards, as the left-aligned captions
// and the one-line tips do. The colour goes into the palette, so no style sheet is involved.
QLabel* cvTextLabel(const QString& text, QWidget* parent, int pointSize = 14, QColor colour = QColor(0x3A, 0x40, 0x40),
                  bool bold = false) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

// The picture keeps its proportions inside the fixed size, so it may leave a margin on two sides.
// An image that cannot be loaded leaves an empty label of the same size, and the page keeps its
// layout.
QLabel* cvPicture(const QString& path, QSize size, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("picture"));
    l->setFixedSize(size);
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(QPixmap(path).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // A pixmap does not remember its file, so the path is kept as a property to tell which picture
    // is shown.
    l->setProperty("source", path);
    return l;
}

// StepBtnView posts the press to the event loop, so onPressed may change the step and thereby drop
// the page that holds the button. The disabled state is fixed here; changing it takes a rebuild.
QWidget* cvStepButton(const char* text, std::function<void()> onPressed, QWidget* parent, bool disabled = false) {
    auto* b = new StepBtnView(cvKey(text), std::move(onPressed), disabled, parent);
    b->setObjectName(QStringLiteral("stepButton"));
    return b;
}

void cvAddCentred(QVBoxLayout* l, QWidget* w) { l->addWidget(w, 0, Qt::AlignHCenter); }

// A null title gives an empty heading, and an empty onBack makes a press on the arrow do nothing.
QWidget* cvHeader(CalibrationController* c, std::function<void()> onBack, const char* title, QWidget* parent,
                bool hideBack = false) {
    auto* h = new StepHeadView(
        [c, onBack = std::move(onBack)] {
            if (c && onBack) onBack();
        },
        title ? cvKey(title) : QString(), hideBack, parent);
    h->setObjectName(QStringLiteral("stepHead"));
    return h;
}

// --- the steps -------------------------------------------------------------------------------------------

QWidget* chooseCard(CalibrationController* c, CalibrationType type, const char* caption, const char* image,
                    QWidget* parent) {
    // Read once while building: the card does not follow a later change by itself, the box around
    // it has to be rebuilt.
    const bool selected = c->calibrationType == type;
    // Made without a parent; the frame below takes it over when it adds it to its layout.
    auto* inner = new QWidget();
    auto* l = new QVBoxLayout(inner);
    l->setContentsMargins(12, 12, 12, 12);
    l->addWidget(cvPicture(QString::fromLatin1(image), QSize(276, 210), inner), 0, Qt::AlignHCenter);
    l->addWidget(cvTextLabel(cvKey(caption), inner, 13, selected ? QColor(0x3A, 0x40, 0x40) : QColor(0x9A, 0x9E, 0x9E)));
    auto* frame = new TypeChooseView(selected, inner);
    frame->setFixedSize(304, 282);
    // The click area is the outer widget and has the same size as the frame, so the whole card can
    // be clicked.
    auto* click = new CvClickArea([c, type] { c->calibrationTypeChange(type); }, parent);
    click->setObjectName(type == CalibrationType::print ? QStringLiteral("printCard") : QStringLiteral("pressureCard"));
    click->setFixedSize(304, 282);
    frame->setParent(click);
    frame->move(0, 0);
    // The frame covers the click area completely. Being transparent to the mouse, together with
    // its children, it lets the release reach the widget beneath; otherwise the card would not
    // react.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    return click;
}

// The first page after the machine is chosen. The choice made here decides which of the two paths,
// print or pressure, the later pages follow.
QWidget* calibrationChooseView(CalibrationController* c, QWidget* parent) {
    auto* v = new QWidget(parent);
    auto* l = new QVBoxLayout(v);
    l->addWidget(cvHeader(c, [c] { c->setStep(CalibrationStep::machineChoose); }, "SELECT_CALIBRATION_DIRECTION", v));
    l->addStretch();
    // Just the two cards sit in the box, so a new choice moves the highlight without building the
    // heading and the button again.
    l->addWidget(new CvRebuildBox(c, CalibrationController::kChooseId, [c](QWidget* self, QVBoxLayout* bl) {
        auto* row = new QHBoxLayout();
        row->setSpacing(40);
        row->addStretch();
        row->addWidget(chooseCard(c, CalibrationType::print, "PRINT_THEN_CUT_FUNCTION",
                                  ":/assets/images/device/calibration_type1.jpg", self));
        row->addWidget(chooseCard(c, CalibrationType::pressure, "CUTTING_PRESSURE_TEST_CALIBRATION",
                                  ":/assets/images/device/calibration_type2.jpg", self));
        row->addStretch();
        bl->addLayout(row);
    }, v));
    l->addStretch();
    cvAddCentred(l, cvStepButton("NEXT", [c] {
        c->setStep(CalibrationStep::machineConnect);
        // The pressure path shows the materials on its confirm page, so they are requested here, a
        // page ahead. That page keeps its NEXT disabled as long as materialLoading is set.
        if (c->calibrationType == CalibrationType::pressure) c->getMaterialInfo();
    }, v));
    l->addSpacing(20);
    return v;
}

// The search panel with a search controller of its own, closed when the step goes.
class MachineConnectView : public QWidget {
public:
    // The search controller is a child of this view and belongs to this one showing; coming back
    // to the page starts with a new one.
    MachineConnectView(CalibrationController* c, QWidget* parent) : QWidget(parent) {
        auto* l = new QVBoxLayout(this);
        l->addWidget(cvHeader(c, [c] { c->setStep(CalibrationStep::calibrationChoose); }, "CONNECT", this));
        _search = new DeviceSearchController(this);
        // Initialised before the panel is built on it.
        _search->onInit();
        // The tag tells the panel which of the two calibrations it is searching for. It is fixed
        // here, since the type is chosen on the page before.
        const QString tag = c->calibrationType == CalibrationType::print ? QStringLiteral("machine_calibration")
                                                                         : QStringLiteral("pressure_calibration");
        auto* panel = new CustomDeviceSearchWidget([c] { c->machineConnectSure(); }, cvKey("NEXT"), tag, _search, this);
        panel->setObjectName(QStringLiteral("searchPanel"));
        l->addWidget(panel, 1);
        // Posted rather than called, so that it runs once this constructor and the rebuild around
        // it are done. If the controller is destroyed first, Qt drops the call.
        QMetaObject::invokeMethod(_search, [s = _search] { if (s) s->onReady(); }, Qt::QueuedConnection);
    }
    ~MachineConnectView() override {
        // Qt deletes child objects after this body has run, so the controller is normally still
        // there to be closed; the QPointer covers the case that it went earlier.
        if (_search) _search->onClose();
    }

private:
    QPointer<DeviceSearchController> _search;
};

// The menu works with labels, not with machine records, and machineChange has to find the machine
// from the label. The entries and the current selection go through the same render function, so
// that the selection matches an entry.
QWidget* machineDropdown(CalibrationController* c, QWidget* parent) {
    std::vector<QString> labels;
    for (const DeviceConnectModel& row : c->machineList) labels.push_back(CalibrationController::machineNameRender(row));
    CustomDropdownMenu<QString>::Options o;
    o.buttonWidth = 440;
    auto* d = new CustomDropdownMenu<QString>(CalibrationController::machineNameRender(c->machineSelected), labels,
                                              [c](const QString& label) { c->machineChange(label); }, o, parent);
    d->setObjectName(QStringLiteral("machineDropdown"));
    return d;
}

// The print path's confirm page. Just the dropdown is in a rebuild box, since neither the heading
// nor the NEXT button depends on the machine list.
QWidget* machineSurePrintView(CalibrationController* c, QWidget* parent) {
    auto* v = new QWidget(parent);
    auto* l = new QVBoxLayout(v);
    l->addWidget(cvHeader(c, [c] { c->setStep(CalibrationStep::machineConnect); }, "CONFIRM_CALIBRATION", v));
    l->addStretch();
    cvAddCentred(l, new CvRebuildBox(c, CalibrationController::kSurePrintId, [c](QWidget* self, QVBoxLayout* bl) {
        bl->addWidget(machineDropdown(c, self), 0, Qt::AlignHCenter);
    }, v));
    l->addStretch();
    cvAddCentred(l, cvStepButton("NEXT", [c] { c->setStep(CalibrationStep::calibrationPrintFirst); }, v));
    l->addSpacing(20);
    return v;
}

// The pressure path's confirm page, which asks for a material as well as the machine.
QWidget* machineSurePressureView(CalibrationController* c, QWidget* parent) {
    auto* v = new QWidget(parent);
    auto* l = new QVBoxLayout(v);
    l->addWidget(cvHeader(c, [c] { c->setStep(CalibrationStep::machineConnect); }, "CONFIRM_THE_MACHINE", v));
    // Unlike on the print path, NEXT is inside the box too: its disabled state comes from
    // materialLoading and can change only by building the button again.
    l->addWidget(new CvRebuildBox(c, CalibrationController::kSurePressureId, [c](QWidget* self, QVBoxLayout* bl) {
        bl->addStretch();
        auto* box = new QWidget(self);
        box->setFixedWidth(440);
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        auto* deviceLabel = cvTextLabel(cvKey("CONFIRM_DEVICE") + QStringLiteral("："), box, 13);
        // cvTextLabel centres its text, so the captions over the dropdowns are moved to the left
        // edge here.
        deviceLabel->setAlignment(Qt::AlignLeft);
        col->addWidget(deviceLabel);
        col->addWidget(machineDropdown(c, box));
        col->addSpacing(20);
        auto* materialLabel = cvTextLabel(cvKey("MATERIAL"), box, 13);
        materialLabel->setAlignment(Qt::AlignLeft);
        col->addWidget(materialLabel);
        std::vector<QString> names;
        for (const MaterialInfoModel& m : c->materialTypeList) names.push_back(CalibrationController::materialName(m));
        CustomDropdownMenu<QString>::Options o;
        o.buttonWidth = 440;
        // As with the machines, materials are passed by name, and materialChange receives the name
        // picked.
        auto* materials = new CustomDropdownMenu<QString>(CalibrationController::materialName(c->materialItem), names,
                                                          [c](const QString& n) { c->materialChange(n); }, o, box);
        materials->setObjectName(QStringLiteral("materialDropdown"));
        col->addWidget(materials);
        bl->addWidget(box, 0, Qt::AlignHCenter);
        bl->addStretch();
        bl->addWidget(cvStepButton("NEXT", [c] { c->setStep(CalibrationStep::calibrationPressureFirst); }, self,
                                 c->materialLoading),
                      0, Qt::AlignHCenter);
    }, v), 1);
    l->addSpacing(20);
    return v;
}

// The print path's first page offers two separate ways on: PRINT asks the controller to print the
// chart, while NEXT moves on for someone who already has one.
QWidget* printFirstView(CalibrationController* c, QWidget* parent) {
    auto* v = new QWidget(parent);
    auto* l = new QVBoxLayout(v);
    l->addWidget(cvHeader(c, [c] { c->setStep(CalibrationStep::machineSurePrint); }, nullptr, v));
    auto* chart = new QSvgWidget(c->chartPath, v);
    chart->setObjectName(QStringLiteral("chart"));
    // QSvgWidget stretches its drawing to fill the widget, so the widget must have the right
    // shape: 352 * 595.3 / 841.9 is 248.9, rounded to a width of 249.
    chart->setFixedSize(qRound(352 * 595.3 / 841.9), 352);
    cvAddCentred(l, chart);
    l->addWidget(cvTextLabel(cvKey("ONE_PRINT_OUT_THE_CALIBRATION_CHART_IF_YOU_ALREADY_HAVE_ONE_CLICK_NEXT"), v));
    auto* row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(cvStepButton("PRINT", [c] { c->calibrationPrint(); }, v));
    row->addSpacing(20);
    auto* next = new RoundBorderButton([c] { c->setStep(CalibrationStep::calibrationPrintSecond); }, cvKey("NEXT"), 38, v);
    next->setObjectName(QStringLiteral("nextButton"));
    row->addWidget(next);
    row->addStretch();
    l->addLayout(row);
    l->addSpacing(12);
    return v;
}

// The print path's second page. The player factory and the clip path come from the dialog, because
// a new video widget is made whenever this page is built.
QWidget* printSecondView(CalibrationController* c, const VideoPlayerFactory& players, const QString& clip,
                         QWidget* parent) {
    auto* v = new QWidget(parent);
    auto* l = new QVBoxLayout(v);
    l->addWidget(cvHeader(c, [c] {
        // While a cut is running the arrow is ignored, so the page cannot be left under it. The
        // flag is read at the press, not when the page is built.
        if (!c->isCutting) c->setStep(CalibrationStep::calibrationPrintFirst);
    }, nullptr, v));
    auto* video = new MyVideo(players, clip, v);
    video->setFixedSize(618, 352);
    cvAddCentred(l, video);
    l->addWidget(cvTextLabel(cvKey("TWO_STICK_THE_CHART_TO_THE_CUTTING_MAT_AND_LOAD_IT_INTO_THE_MACHINE_CLICK_CUT_TO_CALIBRATE"), v));
    cvAddCentred(l, cvStepButton("CUT", [c] { c->calibrationPrintCutting(); }, v));
    l->addSpacing(12);
    return v;
}

// The pressure path's counterpart of the second print page, with a still picture instead of the
// video. Its back arrow returns to the pressure confirm page, because the paths have separate
// ones.
QWidget* pressureFirstView(CalibrationController* c, QWidget* parent) {
    auto* v = new QWidget(parent);
    auto* l = new QVBoxLayout(v);
    l->addWidget(cvHeader(c, [c] { c->setStep(CalibrationStep::machineSurePressure); }, nullptr, v));
    cvAddCentred(l, cvPicture(QStringLiteral(":/assets/images/device/calibration3.jpg"), QSize(618, 352), v));
    l->addWidget(cvTextLabel(cvKey("PLACING_MATERIALS"), v));
    cvAddCentred(l, cvStepButton("CUT", [c] { c->calibrationPressureCutting(); }, v));
    l->addSpacing(12);
    return v;
}

// Shared by both paths; what follows the cut is decided in calibrationCuttingFinished.
QWidget* cuttingView(CalibrationController* c, QWidget* parent) {
    auto* v = new QWidget(parent);
    auto* l = new QVBoxLayout(v);
    // Without an arrow there is no way back during the cut, so the callback is left empty.
    l->addWidget(cvHeader(c, {}, "CUTTING", v, true));
    // The bar takes its progress when it is made, so a refresh under this id builds it anew along
    // with the button below it.
    l->addWidget(new CvRebuildBox(c, CalibrationController::kCuttingId, [c](QWidget* self, QVBoxLayout* bl) {
        bl->addStretch();
        auto* bar = new DeviceCuttingView(c->progress, self);
        bar->setObjectName(QStringLiteral("progress"));
        bl->addWidget(bar, 0, Qt::AlignHCenter);
        bl->addStretch();
        // When the marks were not read, cutting again replaces going on. For the other error
        // states NEXT stays, held back by the progress.
        if (c->errorType == ErrorType::seekMark) {
            bl->addWidget(cvStepButton("RECUT", [c] { c->recut(); }, self), 0, Qt::AlignHCenter);
        } else {
            // Progress runs up to 1: at 0.99 the button is still disabled, at 1 it can be pressed.
            bl->addWidget(cvStepButton("NEXT", [c] { c->calibrationCuttingFinished(); }, self, c->progress < 1),
                          0, Qt::AlignHCenter);
        }
    }, v), 1);
    l->addSpacing(20);
    return v;
}

// The slider and number field of one value, kept in step by its owner's rebuild.
struct CvValueRow {
    // Both widgets belong to the parent passed to cvValueRow; the struct just points at them and
    // must not be used after that parent is gone.
    CustomSlider* slider = nullptr;
    NumSetButton* field = nullptr;
};

// Lays a slider and a field into the given row and sends the changes of both to the same
// onChanged. The slider reports whole numbers; the field works on the text controller, which
// belongs to the caller.
CvValueRow cvValueRow(QHBoxLayout* row, QWidget* parent, int min, int max, TextEditingController* text, double value,
                  std::function<void(double)> onChanged, TextInputFormatters formatters) {
    CvValueRow r;
    r.slider = new CustomSlider(parent);
    r.slider->setObjectName(QStringLiteral("slider"));
    // The range must come before the value: a QSlider starts with 0 to 99, so a value of -5 set
    // first would be pulled up to 0.
    r.slider->setRange(min, max);
    r.slider->setSingleStep(1);
    // A click beside the handle moves by one as well, instead of QSlider's usual ten.
    r.slider->setPageStep(1);
    r.slider->setValue(int(value));
    r.slider->setValueLabel([](int v) { return NumberText::shortest(v); });
    // Connected after setValue, so that the starting value is not reported as a change by the
    // user. The connection ends with the parent.
    QObject::connect(r.slider, &QSlider::valueChanged, parent, [onChanged](int v) { onChanged(v); });
    r.field = new NumSetButton(1, min, max, onChanged, text, std::move(formatters), parent);
    r.field->setObjectName(QStringLiteral("field"));
    row->addWidget(r.slider, 1);
    row->addSpacing(12);
    row->addWidget(r.field);
    return r;
}

// Page for the offsets of the print calibration, one row per item. Edits go to the controller, and
// its refresh comes back through sync(), which moves the sliders.
class PrintSetView : public QWidget {
public:
    PrintSetView(CalibrationController* c, QWidget* parent) : QWidget(parent) {
        _set = new CalibrationPrintSetController(this);
        ControllerRegistry::instance().put<CalibrationPrintSetController>(_set);
        // The rows below read the items, the limits and the starting values once, so the
        // controller has to be initialised first.
        _set->onInit();
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(60, 4, 60, 12);
        l->addWidget(cvTextLabel(cvKey("FILL_IN_YOUR_OFFSET_VALUES"), this, 15, QColor(0x3A, 0x40, 0x40), true));
        auto* box = new QFrame(this);
        box->setObjectName(QStringLiteral("offsetBox"));
        // The rule names the object on purpose: QLabel is a QFrame too, so a rule for QFrame would
        // draw the border around the labels inside the box as well.
        box->setStyleSheet(QStringLiteral("#offsetBox{border:1px solid #E5E6EB;border-radius:8px;}"));
        auto* bl = new QVBoxLayout(box);
        // The pattern admits minus, digits and the point one character at a time. It does not look
        // at their order, so it says nothing about whether the text is a complete number.
        const auto signedNumbers = TextInputFormatters{
            std::make_shared<const FilteringTextInputFormatter>(QStringLiteral("[-0-9.]"))};
        for (int i = 0; i < _set->items.size(); ++i) {
            auto* row = new QHBoxLayout();
            auto* name = cvTextLabel(_set->items[i].name, box, 14, QColor(0x3A, 0x40, 0x40), true);
            name->setFixedWidth(24);
            row->addWidget(name);
            CalibrationPrintSetController* set = _set;
            // The callback carries the row's index, which is how the controller learns which
            // offset has changed. Rows are added in the order of the items, and sync() relies on
            // the two lists having the same order.
            _rows.push_back(cvValueRow(row, box, _set->min, _set->max, _set->items[i].textController,
                                     _set->items[i].value, [set, i](double v) { set->onChanged(v, i); },
                                     signedNumbers));
            // The sliders share one object name, so the item's name is attached to tell them
            // apart.
            _rows.back().slider->setProperty("item", _set->items[i].name);
            bl->addLayout(row);
        }
        l->addWidget(box);
        l->addWidget(cvTextLabel(cvKey("HOW_TO_OBTAIN_THE_CORRECT_DEVIATION_VALUE"), this, 13, QColor(0x3A, 0x40, 0x40), true));
        for (const char* line : {"ONE_FIND_THE_OFFSET_VALUES_IN_WHICH_THE_CALIBRATION_LINES_AND_CUTTING_LINES_OVERLAP",
                                 "TWO_FILL_IN_THE_CORRESPONDING_OFFSET_VALUES", "THREE_CALIBRATE"}) {
            auto* t = cvTextLabel(cvKey(line), this, 12, QColor(0x6B, 0x70, 0x70));
            t->setAlignment(Qt::AlignLeft);
            l->addWidget(t);
        }
        l->addStretch();
        // The button holds a QPointer, so a press that arrives after the controller has gone has
        // no effect.
        cvAddCentred(l, cvStepButton("CALIBRATION", [set = QPointer(_set)] { if (set) set->set(); }, this));
        // Registered last, so that a refresh finds the rows already in place.
        _set->registerRefresh(CalibrationPrintSetController::kRefreshId, this, [this] { sync(); });
    }
    ~PrintSetView() override {
        // When this step is rebuilt, the new page registers its controller before the old page is
        // deleted. The comparison keeps the old page from removing the entry of the new one.
        if (ControllerRegistry::instance().find<CalibrationPrintSetController>() == _set)
            ControllerRegistry::instance().remove<CalibrationPrintSetController>();
    }
    CalibrationPrintSetController* setController() const { return _set; }

private:
    // Brings the sliders to the controller's values, for instance after a number was typed into a
    // field. The loop stops at the shorter list, so a differing item count cannot run past the
    // end.
    void sync() {
        for (int i = 0; i < int(_rows.size()) && i < _set->items.size(); ++i) {
            // Without the blocker setValue would emit valueChanged, and the rounded position would
            // go back as a new value: an offset of 1.5 would turn into 2.
            const QSignalBlocker block(_rows[i].slider);
            _rows[i].slider->setValue(qRound(_set->items[i].value));
        }
    }
    // A child of this view, so it is still alive while the destructor's body compares it.
    CalibrationPrintSetController* _set;
    std::vector<CvValueRow> _rows;
};

// Page for the single value of the pressure calibration. It works as the offset page does, with
// one row and its refresh handled in place.
class PressureSetView : public QWidget {
public:
    PressureSetView(CalibrationController*, QWidget* parent) : QWidget(parent) {
        _set = new CalibrationPressureSetController(this);
        ControllerRegistry::instance().put<CalibrationPressureSetController>(_set);
        _set->onInit();
        auto* l = new QVBoxLayout(this);
        auto* row = new QHBoxLayout();
        row->addStretch();
        row->addWidget(cvPicture(QStringLiteral(":/assets/images/device/calibration4.png"), QSize(258, 352), this));
        row->addSpacing(40);
        auto* column = new QWidget(this);
        column->setFixedWidth(340);
        auto* cl = new QVBoxLayout(column);
        cl->addStretch();
        auto* title = cvTextLabel(cvKey("GET_CUT_LINE_BOX"), column, 14, QColor(0x3A, 0x40, 0x40), true);
        title->setAlignment(Qt::AlignLeft);
        cl->addWidget(title);
        auto* value = cvTextLabel(cvKey("CALIBRATION_VALUE"), column, 13);
        value->setAlignment(Qt::AlignLeft);
        cl->addWidget(value);
        auto* valueLine = new QHBoxLayout();
        CalibrationPressureSetController* set = _set;
        // The field gets no character filter here, unlike the offsets, which need the minus sign
        // allowed.
        _row = cvValueRow(valueLine, column, _set->min, _set->max, _set->textController, _set->value,
                        [set](double v) { set->onChanged(v); }, {});
        cl->addLayout(valueLine);
        auto* note = cvTextLabel(cvKey("NOTE_EXIT_THE_CALIBRATION_PROCESS_IF_THE_VALUE_IS_0"), column, 12, QColor(0x6B, 0x70, 0x70));
        note->setObjectName(QStringLiteral("note"));
        // A label does not paint its Window colour by itself; without this the grey set below
        // would not show.
        note->setAutoFillBackground(true);
        QPalette p = note->palette();
        p.setColor(QPalette::Window, QColor(0xF2, 0xF3, 0xF5));
        note->setPalette(p);
        note->setMargin(10);
        cl->addWidget(note);
        cl->addStretch();
        row->addWidget(column);
        row->addStretch();
        l->addLayout(row, 1);
        cvAddCentred(l, cvStepButton("CALIBRATION", [set = QPointer(_set)] { if (set) set->set(); }, this));
        l->addSpacing(12);
        _set->registerRefresh(CalibrationPressureSetController::kRefreshId, this, [this] {
            // Blocked for the same reason as on the offset page: moving the slider here must not
            // report a rounded value back to the controller.
            const QSignalBlocker block(_row.slider);
            _row.slider->setValue(qRound(_set->value));
        });
    }
    ~PressureSetView() override {
        // The same check as on the offset page: by now the entry may belong to a newer page of
        // this type.
        if (ControllerRegistry::instance().find<CalibrationPressureSetController>() == _set)
            ControllerRegistry::instance().remove<CalibrationPressureSetController>();
    }

private:
    CalibrationPressureSetController* _set;
    CvValueRow _row;
};

// The last page has no heading and so no way back. CLOSE takes the same route as the frame's close
// button, through closeDialog.
QWidget* completeView(CalibrationController* c, QWidget* parent) {
    auto* v = new QWidget(parent);
    auto* l = new QVBoxLayout(v);
    l->addStretch();
    l->addWidget(cvTextLabel(cvKey("YOUR_CALIBRATION_HAS_BEEN_COMPLETED"), v, 16, QColor(0x3A, 0x40, 0x40), true));
    cvAddCentred(l, cvPicture(QStringLiteral(":/assets/images/device/firmware_update.png"), QSize(325, 231), v));
    l->addWidget(cvTextLabel(cvKey("RETURN_TO_CANVAS_PRODUCTION"), v, 13));
    l->addStretch();
    cvAddCentred(l, cvStepButton("CLOSE", [c] { c->closeDialog(); }, v));
    l->addSpacing(20);
    return v;
}

}  // namespace

// The frame gets its close callback before _controller is set, so the callback looks the
// controller up at the press and checks it. An empty factory or path is replaced by its default
// here, so later code can use both members as they are.
CalibrationView::CalibrationView(VideoPlayerFactory players, QString clipPath, QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("MACHINE_CALIBRATION")), 900, 580,
                                QStringLiteral("close"), [this] { if (_controller) _controller->closeDialog(); },
                                new QWidget(), false, Qt::AlignCenter, parent),
      _players(players ? std::move(players) : MpvVideoPlayer::factory()),
      _clipPath(clipPath.isEmpty() ? MyVideo::defaultClipPath() : std::move(clipPath)) {
    setObjectName(QStringLiteral("CalibrationView"));
    _controller = new CalibrationController(this);
    // Registered and initialised before the first page is built, since the pages read the
    // controller's state while they are being made.
    ControllerRegistry::instance().put<CalibrationController>(_controller);
    _controller->onInit();
    // The controller knows nothing of this widget; it closes the dialog by calling this function.
    _controller->closer = [this] { ModalRoute::popOf(this); };
    _controller->registerRefresh(CalibrationController::kRefreshId, this, [this] { rebuild(); });
    _body = content();
    // The body has no layout for the page and the bar. They are placed by hand, so each resize of
    // the body has to be caught.
    _body->installEventFilter(this);
    rebuild();
}

CalibrationController* CalibrationView::controller() const { return _controller; }

CalibrationView::~CalibrationView() {
    // If the registry holds another dialog's controller, or none, that entry is left alone and
    // this controller is closed directly. As a child of the dialog it still exists at this point.
    if (ControllerRegistry::instance().find<CalibrationController>() == _controller)
        ControllerRegistry::instance().remove<CalibrationController>();
    else if (_controller)
        _controller->onClose();
}

bool CalibrationView::eventFilter(QObject* watched, QEvent* e) {
    // The event is watched, not consumed: it still goes on to the base class, whose answer is
    // returned.
    if (watched == _body && e->type() == QEvent::Resize) {
        if (_stepView) _stepView->setGeometry(_body->rect());
        placeTips();
    }
    return DialogCommonContentWidget::eventFilter(watched, e);
}

// Replaces both the page and the bar, since a refresh may mean a new step, a new error state or
// both. Input held just in the old page's widgets is lost.
void CalibrationView::rebuild() {
    for (QWidget* old : {_stepView.data(), _tips.data()}) {
        if (!old) continue;
        old->hide();
        // The refresh may come from a handler inside the old page, so that page has to survive
        // until control is back in the event loop. The new page is therefore built while the old
        // one still exists.
        old->deleteLater();
    }
    _stepView = buildStep(_body);
    if (_stepView) {
        // The step's name serves as the object name, so the page on show can be identified from
        // outside.
        _stepView->setObjectName(calibrationStepName(_controller->step));
        _stepView->setGeometry(_body->rect());
        // A child added to a parent that is already visible stays hidden until it is shown, and
        // the same goes for the bar below.
        _stepView->show();
    }
    _tips = buildTips(_body);
    placeTips();
    _tips->show();
    // The bar overlaps the page's top edge and has to stay above it in the stacking order.
    _tips->raise();
}

// Centres the bar at the top, as wide as its content but no wider than the body: with a body of
// 900 and a hint of 300 it starts at x = 300. The height is the fixed one from buildTips.
void CalibrationView::placeTips() {
    if (!_tips) return;
    const QSize hint = _tips->sizeHint();
    // The bar without an error has no layout, so its hint is -1; the lower bound turns that into a
    // width of 1.
    const int w = std::min(_body->width(), std::max(hint.width(), 1));
    _tips->setGeometry((_body->width() - w) / 2, 0, w, _tips->height());
}

// Maps the step to its page. A value without a case gives null, which rebuild() accepts by showing
// no page.
QWidget* CalibrationView::buildStep(QWidget* parent) {
    CalibrationController* c = _controller;
    switch (c->step) {
    case CalibrationStep::machineChoose:
        // The number the view reports is not used; any choice leads on to the same page.
        return new MachineChooseView([c](int) { c->setStep(CalibrationStep::calibrationChoose); }, cvKey("SELECT_DEVICE_TWO"),
                                     parent);
    case CalibrationStep::calibrationChoose: return calibrationChooseView(c, parent);
    case CalibrationStep::machineConnect: return new MachineConnectView(c, parent);
    case CalibrationStep::machineSurePrint: return machineSurePrintView(c, parent);
    case CalibrationStep::machineSurePressure: return machineSurePressureView(c, parent);
    case CalibrationStep::calibrationPrintFirst: return printFirstView(c, parent);
    case CalibrationStep::calibrationPrintSecond: return printSecondView(c, _players, _clipPath, parent);
    case CalibrationStep::calibrationPressureFirst: return pressureFirstView(c, parent);
    case CalibrationStep::calibrationCutting: return cuttingView(c, parent);
    case CalibrationStep::calibrationPrintSet: return new PrintSetView(c, parent);
    case CalibrationStep::calibrationPressureSet: return new PressureSetView(c, parent);
    case CalibrationStep::calibrationComplete: return completeView(c, parent);
    }
    return nullptr;
}

// Returns a bar in every state, as rebuild() shows it without a null check. In the normal state it
// is an empty strip.
QWidget* CalibrationView::buildTips(QWidget* parent) {
    CalibrationController* c = _controller;
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("tipsBar"));
    if (c->errorType == ErrorType::normal) {
        bar->setFixedHeight(20);
        return bar;
    }
    bar->setFixedHeight(25);
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, QColor(0xFF, 0xEC, 0xEC));
    bar->setPalette(p);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(0);
    const QColor red(0xF5, 0x3F, 0x3F);
    // Two messages cover the error states: unread marks with a link to help, and otherwise a lost
    // connection with a link to reconnect.
    const bool marks = c->errorType == ErrorType::seekMark;
    auto* text = cvTextLabel(cvKey(marks ? "FAIL_TO_READ_REGISTRATION_MARKS" : "YOUR_DEVICE_HAS_BEEN_DISCONNECTED") +
                               QStringLiteral(", "),
                           bar, 12, red);
    text->setObjectName(QStringLiteral("tipsText"));
    // placeTips takes the width from the size hint. A wrapping label may ask for a narrower,
    // taller shape, which a bar 25 high could not show.
    text->setWordWrap(false);
    row->addWidget(text);
    // Two lambdas have different types, so both are turned into std::function for the conditional
    // to compile.
    auto* link = new CvClickArea(marks ? std::function<void()>([c] { c->openSeekMarkHelp(); })
                                     : std::function<void()>([c] { c->reconnect(); }),
                               bar);
    link->setObjectName(QStringLiteral("tipsLink"));
    auto* ll = new QHBoxLayout(link);
    ll->setContentsMargins(0, 0, 0, 0);
    auto* linkText = cvTextLabel(cvKey(marks ? "HOW_TO_SOLVE" : "PLEASE_CONNECT_AGAIN"), link, 12, red);
    linkText->setWordWrap(false);
    QFont f = linkText->font();
    f.setUnderline(true);
    linkText->setFont(f);
    // The text fills the link, so it must let the mouse through to the click area below it.
    linkText->setAttribute(Qt::WA_TransparentForMouseEvents);
    ll->addWidget(linkText);
    row->addWidget(link);
    // The exclamation mark ends the disconnect message and stays outside the underlined link.
    if (!marks) {
        auto* bang = cvTextLabel(QStringLiteral("!"), bar, 12, red);
        bang->setWordWrap(false);
        row->addWidget(bang);
    }
    return bar;
}

/*
 * Runs the dialog that resets a machine's calibration values, with one view each for the machine
 * model, the connection, the values to reset and the success message. The controller holds the
 * current step and the flags; the widgets here show them and send clicks back to it. When the
 * controller refreshes kRefreshId, rebuild() clears the layout and buildStep() creates the view
 * for the current step. Callbacks reach the controller through a QPointer, so a click that comes
 * after it is gone does nothing.
 */
#include "pages/device/reset/reset_parameters.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/connect/device_search_controller.h"
#include "pages/device/connect/device_search_widget.h"
#include "pages/device/connect/machine_choose_view.h"
#include "pages/device/firmware/maintenance_kit.h"
#include "pages/device/reset/reset_parameters_controller.h"
#include "theme/icon_font.h"
#include "widgets/dropdown/custom_dropdown_menu.h"
#include "widgets/modal_route/modal_route.h"

using namespace MaintenanceKit;

namespace {

// Empties a layout, nested ones included, so that it can be filled again. takeAt() hands over the
// item but not its widget, so each is disposed of separately. The widget goes through
// deleteLater(), because the rebuild may have been started by a click on that very widget.
void rpClearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop; hiding keeps the old widget from showing beside
            // its replacement until then.
            w->hide();
            w->deleteLater();
        }
        // A nested layout is its own item, so it must be emptied before the delete below destroys
        // it.
        if (QLayout* inner = item->layout()) rpClearLayout(inner);
        delete item;
    }
}

QLabel* rpLeft(const QString& t, QWidget* parent, int size = 14) {
    auto* l = MaintenanceKit::text(t, parent, size);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setWordWrap(false);
    return l;
}

// A tick glyph and its label; a click on either flips the tick.
QWidget* rpTickRow(bool ticked, const char* label, std::function<void()> flip, const char* name, QWidget* parent) {
    // The row does not change its own glyph: a flipped tick appears when rebuild() makes a new row
    // from the controller's flag.
    auto* row = new ClickArea(std::move(flip), parent);
    row->setObjectName(QString::fromLatin1(name));
    row->setProperty("ticked", ticked);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    auto* glyph = new QLabel(QString(QChar(ticked ? IconFont::checkedBox : IconFont::uncheckedBox)), row);
    glyph->setFont(IconFont::font(18));
    QPalette p = glyph->palette();
    p.setColor(QPalette::WindowText, ticked ? QColor::fromRgba(0xFF1ECAD3) : QColor::fromRgba(0xFFC9CDD4));
    glyph->setPalette(p);
    // Lets clicks on the glyph, and below on the text, pass through to the ClickArea, which
    // handles them for the whole row.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(glyph);
    auto* text = rpLeft(key(label), row, 13);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->addWidget(text);
    l->addStretch();
    return row;
}

}  // namespace

ResetParameters::ResetParameters(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("RESET_MACHINE_PARAMETERS")), 900, 584,
                                QStringLiteral("close"), [this] { ModalRoute::popOf(this); }, new QWidget(), false,
                                Qt::AlignCenter, parent) {
    setObjectName(QStringLiteral("ResetParameters"));
    _controller = new ResetParametersController(this);
    ControllerRegistry::instance().put<ResetParametersController>(_controller);
    _controller->closer = [this] { ModalRoute::popOf(this); };
    _controller->registerRefresh(ResetParametersController::kRefreshId, this, [this] { rebuild(); });
    // rebuild() writes into _layout, so the layout has to exist before onInit(), during which the
    // controller may already ask for a refresh.
    _layout = new QVBoxLayout(content());
    _layout->setContentsMargins(0, 0, 0, 16);
    _layout->setSpacing(0);
    _controller->onInit();
    // Draws the first step even if onInit() raised no refresh.
    rebuild();
}

// Removes the registry entry only while it is still this dialog's controller. Another dialog may
// have put its own there, and that entry must stay; in that case just this controller's onClose()
// runs.
ResetParameters::~ResetParameters() {
    if (ControllerRegistry::instance().find<ResetParametersController>() == _controller)
        ControllerRegistry::instance().remove<ResetParametersController>();
    else if (_controller)
        _controller->onClose();
}

void ResetParameters::rebuild() {
    ResetParametersController* c = _controller;
    if (!c) return;
    using Step = ResetParametersController::ConnectType;
    // The search panel keeps itself current from its own controller: device events do not
    // rebuild it (a rebuild would drop the rows it is connecting).
    if (c->step == Step::selectConnectType && _builtStep == int(c->step) && _stepView) return;
    // Recorded for the check above: a refresh during the search step returns early, while a move
    // from it to resetMachineParameters gets through and rebuilds.
    _builtStep = int(c->step);
    rpClearLayout(_layout);
    QWidget* body = content();
    QPointer<ResetParametersController> guard(c);
    // The two flags count on the reset step only. If both are set, the strip reports the failed
    // reset.
    if (c->step == Step::resetMachineParameters && (c->resetFailed || c->noDevice))
        _layout->addWidget(tipsStrip(TipKind::error, key(c->resetFailed ? "RESET_FAILED" : "DEVICE_CONNECTION_FAILURE"), body));
    else
        _layout->addSpacing(32);
    // The model choice and the success view get no head, and so no way back.
    if (c->step == Step::selectConnectType || c->step == Step::resetMachineParameters) {
        auto* head = new StepHeadView([guard] {
            if (guard) guard->onBackConnectType();
        }, c->step == Step::selectConnectType ? key("CONNECT") : QString(), false, body);
        head->setObjectName(QStringLiteral("stepHead"));
        _layout->addWidget(head);
    }
    _stepView = buildStep(body);
    if (_stepView) {
        _stepView->setObjectName(resetStepName(c->step));
        // The stretch of 1 gives the view the spare height and keeps the button at the bottom.
        _layout->addWidget(_stepView, 1);
    }
    // The search panel brings its own NEXT button and the model choice reports its click directly,
    // so just these two steps need a button here. Both end in bottomButtonOnPressed().
    if (c->step == Step::resetMachineParameters || c->step == Step::updateSuccess) {
        const bool reset = c->step == Step::resetMachineParameters;
        // The third argument is true only on the reset step while canRestore() is false; CLOSE
        // always gets false.
        auto* button = new StepBtnView(key(reset ? "RESTORE_DEFAULT" : "CLOSE"), [guard] {
            if (guard) guard->bottomButtonOnPressed();
        }, reset && !c->canRestore(), body);
        button->setObjectName(QStringLiteral("stepButton"));
        _layout->addSpacing(12);
        _layout->addWidget(button, 0, Qt::AlignHCenter);
    }
}

QWidget* ResetParameters::buildStep(QWidget* parent) {
    ResetParametersController* c = _controller;
    QPointer<ResetParametersController> guard(c);
    using Step = ResetParametersController::ConnectType;
    switch (c->step) {
    case Step::selectDeviceType:
        return new MachineChooseView([guard](int) {
            if (guard) guard->updateDeviceType();
        }, key("PLEASE_SELECT_THE_MACHINE_MODEL"), parent);
    case Step::selectConnectType: {
        auto* panel = new CustomDeviceSearchWidget([guard] {
            if (guard) guard->bottomButtonOnPressed();
        }, key("NEXT"), QStringLiteral("firmware"), c->searchController, parent);
        panel->setObjectName(QStringLiteral("searchPanel"));
        QPointer<DeviceSearchController> search(c->searchController);
        // Queued so that onReady() runs after rebuild() has placed the panel. With the panel as
        // context the call is dropped if the panel is deleted first, and `search` covers the
        // controller going away.
        QMetaObject::invokeMethod(panel, [search] { if (search) search->onReady(); }, Qt::QueuedConnection);
        return panel;
    }
    case Step::resetMachineParameters: {
        auto* v = new QWidget(parent);
        auto* outer = new QVBoxLayout(v);
        outer->setContentsMargins(0, 12, 0, 0);
        auto* column = new QWidget(v);
        // The dropdown's buttonWidth below is the same 440, so it fills the column.
        column->setFixedWidth(440);
        auto* l = new QVBoxLayout(column);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(12);
        l->addWidget(rpLeft(key("CONFIRM_DEVICE_RESET"), column, 15));
        // Also protects items.front() below, which needs at least one element.
        if (c->deviceItems.isEmpty()) {
            auto* none = rpLeft(key("DEVICE_NOT_CONNECTED"), column, 13);
            none->setObjectName(QStringLiteral("noDevice"));
            l->addWidget(none);
        } else {
            CustomDropdownMenu<SelectValue>::Options o;
            o.buttonWidth = 440;
            o.buttonHeight = 38;
            o.radius = 8;
            o.menuMaxHeight = 200;
            std::vector<SelectValue> items(c->deviceItems.begin(), c->deviceItems.end());
            // Machines are compared by deviceId alone, so the selection still matches its entry
            // when other fields differ. With no selection the first machine is shown.
            auto* d = new CustomDropdownMenu<SelectValue>(
                c->selectedDevice ? c->selectedDevice : std::optional<SelectValue>(items.front()), items,
                [guard](const SelectValue& item) {
                    if (guard) guard->changedDevice(item);
                },
                o, column, [](const SelectValue& a, const SelectValue& b) { return a.deviceId == b.deviceId; });
            d->setObjectName(QStringLiteral("machineDropdown"));
            l->addWidget(d);
        }
        l->addSpacing(8);
        l->addWidget(rpLeft(key("SET_THE_FOLLOWING_VALUES"), column, 15));
        l->addWidget(rpTickRow(c->resetMachineValues, "MACHINE_CALIBRATION_VALUES", [guard] {
            if (guard) guard->selectMachineCalibrationValue();
        }, "machineTick", column));
        l->addWidget(rpTickRow(c->resetPressureValue, "CUTTING_PRESSURE_CALIBRATION_VALUE", [guard] {
            if (guard) guard->selectCalibrationValueForCuttingPressure();
        }, "pressureTick", column));
        outer->addWidget(column, 0, Qt::AlignHCenter);
        outer->addStretch();
        return v;
    }
    case Step::updateSuccess: {
        auto* v = new QWidget(parent);
        auto* l = new QVBoxLayout(v);
        l->addStretch();
        l->addWidget(picture(QStringLiteral(":/assets/images/device/firmware_update_suc.jpg"), QSize(300, 300), v), 0,
                     Qt::AlignHCenter);
        l->addWidget(MaintenanceKit::text(key("RESET_PARAMETERS_SUCCESSFUL"), v, 16, QColor(0x3A, 0x40, 0x40), true));
        l->addStretch();
        return v;
    }
    }
    // Reached only for a step value without a case above; rebuild() then adds no view.
    return nullptr;
}

ResetParametersController* ResetParameters::controller() const { return _controller; }

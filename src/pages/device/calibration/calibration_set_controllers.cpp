/*
 * Holds the values typed or slid in for the two write steps until set() passes them on. An edit
 * goes through onChanged, which clamps it, stores it, rewrites the field's text and refreshes the
 * view. onInit derives the slider divisions from the bounds, and onClose deletes the text
 * controllers.
 */
#include "pages/device/calibration/calibration_set_controllers.h"

#include <algorithm>

#include "foundation/utils/number_text.h"
#include "pages/device/calibration/calibration_controller.h"

CalibrationPrintSetController::CalibrationPrintSetController(QObject* parent) : ScreenController(parent) {
    for (const char* name : {"A", "B", "C", "D"})
        items.append({QString::fromLatin1(name), 0.0, new TextEditingController(QStringLiteral("0.0"), this)});
}

CalibrationPrintSetController::~CalibrationPrintSetController() = default;

// With the default bounds, (10 - (-10)) / 1 gives 20 divisions.
void CalibrationPrintSetController::onInit() { divisions = (max - min) / stepSize; }

void CalibrationPrintSetController::onClose() {
    // The QPointer turns null after the delete, so a later onChanged skips the field and a second
    // onClose does nothing.
    for (PrintParameterItem& item : items) delete item.textController.data();
}

void CalibrationPrintSetController::onChanged(double value, int index) {
    if (index < 0 || index >= items.size()) return;
    // Clamped but not rounded to stepSize: 12.5 becomes 10, while 3.4 stays 3.4.
    const double v = std::clamp(value, double(min), double(max));
    items[index].value = v;
    if (items[index].textController) items[index].textController->setText(NumberText::shortest(v));
    update({kRefreshId});
}

void CalibrationPrintSetController::set() {
    QList<double> values;
    // The receiver gets bare numbers, so the order of items, A to D, is what identifies each
    // offset.
    for (const PrintParameterItem& item : items) values.append(item.value);
    if (auto* c = ControllerRegistry::instance().find<CalibrationController>()) c->calibrationPrintSet(values);
}

CalibrationPressureSetController::CalibrationPressureSetController(QObject* parent)
    : ScreenController(parent), textController(new TextEditingController(QString(), this)) {}

CalibrationPressureSetController::~CalibrationPressureSetController() = default;

void CalibrationPressureSetController::onInit() {
    divisions = (max - min) / stepSize;
    textController->setText(NumberText::shortest(value));
}

void CalibrationPressureSetController::onClose() { delete textController.data(); }

void CalibrationPressureSetController::onChanged(double v) {
    value = std::clamp(v, double(min), double(max));
    if (textController) textController->setText(NumberText::shortest(value));
    update({kRefreshId});
}

void CalibrationPressureSetController::set() {
    // Does nothing when no calibration controller is registered.
    if (auto* c = ControllerRegistry::instance().find<CalibrationController>()) c->calibrationPressureSet(value);
}

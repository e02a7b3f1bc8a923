#pragma once
// The input controllers of the two write steps: the four offsets A to D of the print calibration and
// the correction step of the pressure calibration. Each keeps its slider and number field in step
// and hands the values to the calibration controller, which it finds by type.
#include <QList>
#include <QPointer>
#include <QString>

#include "foundation/extensions/text_editing_controller.h"
#include "platform/screen_controller.h"

// One offset input: its name, its value and the text of its number field.
struct PrintParameterItem {
    QString name;
    double value = 0;
    QPointer<TextEditingController> textController;
};

class CalibrationPrintSetController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kRefreshId = QStringLiteral("CalibrationPrintSetView");
    explicit CalibrationPrintSetController(QObject* parent = nullptr);
    ~CalibrationPrintSetController() override;

    void onInit() override;
    void onClose() override;
    // The value of item `index` (A = 0 ... D = 3), held within the bounds; its field shows it.
    void onChanged(double value, int index);
    // Writes A, B, C, D through the calibration controller.
    void set();

    int min = -10;
    int max = 10;
    int stepSize = 1;
    int divisions = 0;
    QList<PrintParameterItem> items;
};

class CalibrationPressureSetController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kRefreshId = QStringLiteral("CalibrationPressureSetView");
    explicit CalibrationPressureSetController(QObject* parent = nullptr);
    ~CalibrationPressureSetController() override;

    void onInit() override;
    void onClose() override;
    void onChanged(double value);
    void set();

    double value = 0.0;
    int min = -5;
    int max = 5;
    int stepSize = 1;
    int divisions = 0;
    QPointer<TextEditingController> textController;
};

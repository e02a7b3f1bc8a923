#pragma once
// The material and parameter panel under the colour-group list: brand, size and type of the
// material, standard or custom cutting values (pressure on a 1-11 scale, or in machine units for
// other brands; speed; passes) and mirroring, for the selected colour groups. It keeps no copy of a
// setting: it reads OutputProvider at each build and writes through its update operations.
//
// The state does the value work (loading, clamping, steps, the pressure scale); the widget shows it.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/utils/contants.h"
#include "pages/device/output_config/widgets/common/output_common_widget.h"
#include "widgets/tool_input_button/tool_input_types.h"

class OutputConfigController;
class OutputProvider;
class TextEditingController;
#include <QLabel>

#include "widgets/slider/custom_slider.h"

class QVBoxLayout;

class _CuttingMaterialWidgetState : public QObject {
    Q_OBJECT
public:
    enum class Field { pressure, speed, times };
    static inline const QString kHelpPath = QStringLiteral("/app-help/detail?id=1680836644573306882");

    explicit _CuttingMaterialWidgetState(QObject* parent = nullptr);

    double pressureScaleMin = 1, pressureScaleMax = 11;
    int cutPressureDivisions = 0;
    double speedScaleMin = 1, speedScaleMax = 9;
    int cutSpeedDivisions = 0;
    TextEditingController* pressureController;
    TextEditingController* speedController;
    TextEditingController* timesController;
    bool brandPopOpen = false, sizePopOpen = false, typePopOpen = false;
    double typePopWidth = 316;
    // The stored range is one point: no mapping, the slider stays inactive.
    bool pressureRangeEmpty = false;
    // The owner's rebuild while it is on screen.
    std::function<void()> rebuild;
    bool built = false;

    // Registers the two hub callbacks (remove, then add) after loading the values.
    void _init();
    // Loads the scales and the three texts from the hub's cut arguments.
    void _handleParameterValue();
    // Clamps or steps one field, rebuilds, then stores all three values.
    void updateCutPressureSpeedTimes(Field field, double value, std::optional<ModifyType> type = std::nullopt);
    // The same for a field's typed text (nothing changes when it is not a number).
    void submitText(Field field, std::optional<ModifyType> type = std::nullopt);
    // The stored pressure for a shown one.
    std::optional<double> storedPressure(double shown) const;
    void storeValues();

    bool isPopOpen(_PopType t) const;
    void openButtonPop(_PopType t);
    void closeButtonPop(_PopType t);
    // Closes the open pop-up, if any (the hub asks for it when the machine goes).
    void popOverCallback();
    void update();

    // Pop-up entries (with the built-in fallbacks).
    std::vector<BrandPtr> brandEntries() const;
    std::vector<MaterialSizePtr> sizeEntries() const;
    std::vector<MaterialInfoPtr> typeEntries() const;
    static MaterialInfoPtr _getDefaultMaterialInfoModel();
    // Measures the type names and widens typePopWidth; answers the type button's width.
    double measureTypeWidth(const QFont& font);

    static OutputProvider* hub();
    static OutputConfigController* page();
    static bool cutting();

private:
    QWidget* _popAnchor = nullptr;
    friend class _CuttingMaterialWidget;
};

class _CuttingMaterialWidget : public QWidget {
    Q_OBJECT
public:
    explicit _CuttingMaterialWidget(bool enable, QWidget* parent = nullptr);

    _CuttingMaterialWidgetState* state() const { return _state; }
    bool enable() const { return _enable; }
    void setEnable(bool enable) { _enable = enable; }
    // The panel takes input (a group selected and the groups agree).
    bool active() const;
    void rebuild();

    // For tests and the page.
    _PopButton* popButton(_PopType t) const;
    CustomSlider* pressureSlider() const { return _pressureSlider; }
    CustomSlider* speedSlider() const { return _speedSlider; }
    QWidget* customBox() const { return _customBox; }
    QWidget* infoIcon() const { return _info; }
    QWidget* mirrorSwitch() const { return _mirror; }
    QList<QWidget*> parameterTypeItems() const { return _typeItems; }
    QLabel* remarkLabel() const { return _remark; }
    // The help tip's content (built for each hover).
    static QWidget* tipContent(bool empty);

private:
    QWidget* buildCustomBox(bool fieldsLive);
    void refreshCustomBox();

    bool _enable;
    QPointer<_CuttingMaterialWidgetState> _state;
    QVBoxLayout* _column = nullptr;
    QPointer<QWidget> _rows, _tail;
    QPointer<_PopButton> _brand, _size, _type;
    QPointer<QWidget> _customBox;
    bool _customLive = false;
    QPointer<CustomSlider> _pressureSlider, _speedSlider;
    QPointer<QWidget> _info;
    QPointer<QWidget> _mirror;
    QPointer<QLabel> _remark;
    QList<QWidget*> _typeItems;
};

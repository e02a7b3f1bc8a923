#pragma once
// The contour-offset button of the top tool bar and its panel. While the panel is open the session
// is a ContourOffsetSession whose preview shows the outline at the chosen distance outside or
// inside the selected shapes; APPLICATION adds it as a shape beneath the design.
//
// The distance is typed in millimetres of the design and converted to canvas units at the board's
// zoom. The selection is rendered on the main thread; the masks, the blur and the trace run as a
// worker job, and only the newest run posts its preview.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "foundation/extensions/text_editing_controller.h"
#include "pages/canvas_design/layer_tool_bar/layer_offset_pipeline.h"

class CustomSlider;
class CustomPopupMenuButton;
class NvContourOffsetLayer;
class PelCustomToolButton;
class QLabel;
class QPushButton;
class ToolInputButton;
class UserInterfaceEvent;
enum class ModifyType;

class _LayerOffsetChildWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 296;
    static constexpr int kHeight = 260;
    static constexpr int kOpenDelayMs = 10;
    static constexpr int kSliderScale = 1000;  // slider steps per millimetre
    static inline const QString kDebounceTag = QStringLiteral("layer_offset_slider");

    explicit _LayerOffsetChildWidget(QWidget* parent = nullptr);
    ~_LayerOffsetChildWidget() override;

    // The controls.
    void _updateOffsetType(OffsetType type);
    void _sliderValueChanged(double value);
    void _modifyInputValue(ModifyType direction);
    void _inputComplete(const QString& text);
    void _applyChanged();
    // Recomputes the preview.
    void setOffsetBusiness();

    OffsetType offsetType() const { return _type; }
    double distance() const { return _distance; }
    // The distance in canvas units at the current zoom.
    double distanceInCanvasUnits() const;
    TextEditingController& distanceController() { return _distanceController; }
    std::shared_ptr<NvContourOffsetLayer> contourLayer() const { return _contourLayer; }
    CustomSlider* slider() const { return _slider; }
    ToolInputButton* input() const { return _input; }
    QPushButton* applyButton() const { return _apply; }
    QWidget* tab(OffsetType type) const;
    // A run whose result has not come back yet.
    bool isRunPending() const { return _pendingRun != 0 && _pendingRun == _runSerial; }
    int postedPreviews() const { return _postedPreviews; }
    // How many computations have been started.
    int runCount() const { return int(_runSerial); }

    // Seams: the tracer the worker jobs use, and where the panel's commands go.
    static LayerOffset::Tracer& tracer();
    std::function<void(const UserInterfaceEvent&, QWidget* context)> dispatchCommand;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void post(const UserInterfaceEvent& event);
    // Masks, trace and preview of one rendered picture, on the worker.
    void svgspianyi(const QImage& picture, OffsetType type);
    void onRunDone(quint64 run, const QString& svg);
    void finishApply();
    void onClosed();
    void showDistance(double value);
    // The slider shows the distance however it was set.
    void showOnSlider();
    void refreshTabs();

    OffsetType _type = OffsetType::outOffset;
    CornersType _corner = CornersType::round;
    double _distance = 0;
    TextEditingController _distanceController{QStringLiteral("0")};
    std::shared_ptr<NvContourOffsetLayer> _contourLayer;
    QWidget* _outTab = nullptr;
    QWidget* _inTab = nullptr;
    ToolInputButton* _input = nullptr;
    CustomSlider* _slider = nullptr;
    QPushButton* _apply = nullptr;
    bool _started = false;
    bool _closed = false;
    bool _applyPending = false;
    quint64 _runSerial = 0;
    quint64 _pendingRun = 0;
    int _postedPreviews = 0;
};

// The offset button: glyph 58963 and "OFFSET"; when enabled a press opens the panel in a popup
// menu of at most 296 x 260.
class LayerOffsetWidget : public QWidget {
    Q_OBJECT
public:
    explicit LayerOffsetWidget(bool enabled, QWidget* parent = nullptr);

    void setOffsetEnabled(bool enabled);
    bool offsetEnabled() const { return _enabled; }
    CustomPopupMenuButton* menuButton() const { return _menu; }
    PelCustomToolButton* toolButton() const { return _button; }
    // The open panel, else nullptr.
    _LayerOffsetChildWidget* panel() const { return _panel; }

private:
    bool _enabled;
    PelCustomToolButton* _button = nullptr;
    CustomPopupMenuButton* _menu = nullptr;
    QPointer<_LayerOffsetChildWidget> _panel;
};

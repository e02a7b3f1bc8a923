#pragma once
// The output page's step panels: the cut mode (step ①), the mat with its size, and the parameters
// (the colour-group list and the material panel). Each reads OutputProvider when it builds, writes
// through its update operations and registers its "OutputType." callbacks (remove, then add).
#include <QPointer>
#include <QWidget>

#include "core/utils/contants.h"
#include "pages/device/output_config/widgets/common/output_common_widget.h"

class OutputProvider;
class OutputConfigController;
class QVBoxLayout;

namespace OutputPanels {
OutputProvider* hub();
OutputConfigController* page();
// The mat and parameter panels are shown (print then cut hides them until the sheet is printed).
bool showPadAndParameter();
// Step numbers of the mat and parameter panels (1-based).
int padStep();
int parameterStep();
// Replaces the children of `host` with a fresh column; answers it.
QVBoxLayout* freshColumn(QWidget* host, QPointer<QWidget>& body);
}  // namespace OutputPanels

class _CuttingModeWidget : public QWidget {
    Q_OBJECT
public:
    explicit _CuttingModeWidget(QWidget* parent = nullptr);

    bool isPopOpen = false;
    bool built = false;
    _PopButton* button() const { return _button; }
    // The entries the pop-up offers (the built-ins when the list is empty).
    static std::vector<PatternPtr> modeEntries();

    void _initSetting();
    void rebuild();
    void update();
    void updateCutMode(const PatternPtr& mode);
    void openButtonPop();
    void closeButtonPop();

private:
    QPointer<QWidget> _body;
    QPointer<_PopButton> _button;
};

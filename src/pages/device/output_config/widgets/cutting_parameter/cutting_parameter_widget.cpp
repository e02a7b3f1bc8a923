/*
 * Stacks a numbered header, the colour-group list and the material panel in one column. The column
 * and the two child panels are made once and only rebuilt in place, while the header is replaced
 * each time. The list reports into `enable`, and rebuild passes that value on to the material
 * panel.
 */
#include "pages/device/output_config/widgets/cutting_parameter/cutting_parameter_widget.h"

#include <QVBoxLayout>

#include "core/provider/output_provider.h"
#include "localization/string_ext.h"
#include "pages/device/output_config/output_config_controller.h"
#include "pages/device/output_config/widgets/cutting_mode/cutting_mode_widget.h"
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_layers/cutting_layers_widget.h"
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_material/cutting_material_widget.h"

_CuttingParameterWidget::_CuttingParameterWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cuttingParameter"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#cuttingParameter { background: white; border-radius: 8px; }"));
    // Kept for the panel's life, unlike the bodies of the mode and mat panels, because the list
    // holds its rows and selection.
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    if (OutputProvider* h = OutputPanels::hub()) {
        const QPointer<_CuttingParameterWidget> self(this);
        h->removeUpdateCall(OutputType::cutAllParameter);
        h->addUpdateCallToCacheMap(
            [self] {
                if (self) self->update();
            },
            OutputType::cutAllParameter);
    }
    const QPointer<_CuttingParameterWidget> self(this);
    // The report waits for the next rebuild, which the selection change brings.
    _layers = new _CuttingLayersWidget(
        [self](bool ok) {
            if (self) self->enable = ok;
        },
        this);
    _material = new _CuttingMaterialWidget(enable, this);
    _column->addWidget(_layers);
    _column->addWidget(_material);
    rebuild();
}

_CuttingParameterWidget::~_CuttingParameterWidget() {
    // The list goes first: its hub callbacks must not meet a half-gone panel.
    delete _layers.data();
}

void _CuttingParameterWidget::rebuild() {
    const OutputConfigController* c = OutputPanels::page();
    // Without a page the panel counts as cutting.
    const bool drawing = c && !c->isCutting();
    if (_head) {
        _head->hide();
        _head->deleteLater();
    }
    _head = _OutputCommonWidget::cutHeadWidget(
        this, _OutputCommonWidget::stepNumber(OutputPanels::parameterStep()),
        StringExt::localString(drawing ? QStringLiteral("PARAMETER_CONFIGURATION") : QStringLiteral("CUTTING_PARAMETERS")));
    // Index 0 puts the new header above the two panels, which are already in the column.
    _column->insertWidget(0, _head);
    _head->show();
    if (_layers) _layers->rebuild();
    if (_material) {
        // The flag goes in before the rebuild, so the material panel builds with the latest
        // report.
        _material->setEnable(enable);
        _material->rebuild();
    }
}

void _CuttingParameterWidget::update() { rebuild(); }

_CuttingLayersWidget* _CuttingParameterWidget::layers() const { return _layers.data(); }
_CuttingMaterialWidget* _CuttingParameterWidget::material() const { return _material.data(); }

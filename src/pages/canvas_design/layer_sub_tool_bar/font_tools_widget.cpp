/*
 * Shows the current font's name field and opens the font panel as a popup when the field calls
 * back. The enabled flag is kept both here and in the field, so a direct call to open() is refused
 * while disabled as well.
 */
#include "pages/canvas_design/layer_sub_tool_bar/font_tools_widget.h"

#include <QHBoxLayout>

#include "pages/canvas_design/font_display_widget/font_current_selected_widget.h"
#include "pages/canvas_design/font_display_widget/font_display_widget.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/pel_dialog/pel_dialog_widget.h"

FontToolsWidget::FontToolsWidget(bool enabled, QWidget* parent) : QWidget(parent), _enabled(enabled) {
    setObjectName(QStringLiteral("fontTools"));
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    _field = new FontCurrentSelectedNameWidget([this] { open(); }, enabled);
    lay->addWidget(_field);
}

void FontToolsWidget::setEntryEnabled(bool enabled) {
    _enabled = enabled;
    _field->setFieldEnabled(enabled);
}

std::optional<QRectF> FontToolsWidget::_getWidgetBoundingBox() const {
    if (!isVisible() || width() <= 0 || !window()) return std::nullopt;
    return QRectF(mapTo(window(), QPoint(0, 0)), QSizeF(size()));
}

ModalRoute* FontToolsWidget::open() {
    if (!_enabled) return nullptr;
    // The corner is read before the route is pushed and copied into the builder. An entry at (30,
    // 10) measuring 120 x 48 starts the panel at (30, 58); an entry that is not visible gives no
    // box, and the panel starts at (0, 0).
    const std::optional<QRectF> box = _getWidgetBoundingBox();
    const QPointF at = box ? box->bottomLeft() : QPointF(0, 0);
    return CustomPopupRoute::push(this, [at] {
        return new PelDialogWidget(nullptr, new FontDisplayWidget,
                                   QSizeF(FontDisplayWidget::kWidth, FontDisplayWidget::kHeight),
                                   QMarginsF(kInsetLeft, kInsetTop, kInsetRight, kInsetBottom), at, true);
    });
}

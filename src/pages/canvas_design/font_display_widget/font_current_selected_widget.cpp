/*
 * Shows the selected text's font name in a clickable box with a caption, and keeps it in step with
 * the font picker controller. A name refresh from the controller rebuilds the field outright,
 * while a layer property event first goes through followSelection, which compares names. Clicks on
 * the box arrive through an event filter and run the tap callback while the field is enabled.
 */
#include "pages/canvas_design/font_display_widget/font_current_selected_widget.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/event/dirty_event.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/font_display_widget/font_picker_controller.h"

FontCurrentSelectedNameWidget::FontCurrentSelectedNameWidget(std::function<void()> onTap, bool enabled, QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap)), _enabled(enabled) {
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    _box = new QWidget(this);
    _box->setObjectName(QStringLiteral("fontNameBox"));
    _box->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the border and background on the box and off the labels inside it.
    _box->setStyleSheet(QStringLiteral("#fontNameBox { border: 1px solid #D9DCE0; border-radius: 4px; background: white; }"));
    _box->setFixedHeight(24);
    _box->installEventFilter(this);
    auto* row = new QHBoxLayout(_box);
    row->setContentsMargins(6, 0, 4, 0);
    row->setSpacing(2);
    _name = new QLabel(_box);
    _arrow = new QLabel(_box);
    _arrow->setPixmap(QPixmap(QStringLiteral(":/assets/images/canvas/ic_arrow.png")));
    row->addWidget(_name, 1);
    row->addWidget(_arrow);
    column->addWidget(_box);
    _caption = new QLabel(StringExt::localString(QStringLiteral("FONT")), this);
    _caption->setAlignment(Qt::AlignCenter);
    _caption->setStyleSheet(QStringLiteral("font-size: 12px; color: #5C636A;"));
    column->addWidget(_caption);
    _controller = FontPickerController::untagged();
    // Without a controller the field still works as a widget: it shows an empty name and ignores
    // selection events.
    if (_controller)
        _controller->registerRefresh(QString::fromLatin1(FontPickerController::kNameUpdateId), this, [this] { rebuild(); });
    // Every change of the selection or of its properties ends in this notification.
    _selection = eventBus().on<LayerPropertyDirtyEvent>([this](const auto&) { followSelection(); });
    rebuild();
}

void FontCurrentSelectedNameWidget::followSelection() {
    // Property events also come for changes that leave the font alone, and those stop here. A
    // missing font name compares as an empty string.
    if (!_controller || _controller->getCurrentFontName().value_or(QString()) == shownName()) return;
    rebuild();
}

void FontCurrentSelectedNameWidget::setFieldEnabled(bool enabled) {
    _enabled = enabled;
    rebuild();
}

// The label's own text may be shortened, so the full name is read from the tooltip.
QString FontCurrentSelectedNameWidget::shownName() const { return _name->toolTip(); }

void FontCurrentSelectedNameWidget::rebuild() {
    ++_rebuilds;
    const QString name = _controller ? _controller->getCurrentFontName().value_or(QString()) : QString();
    // Must hold the unshortened name, because followSelection compares against it; a shortened one
    // would differ each time and force a rebuild.
    _name->setToolTip(name);
    // 80 less 28 leaves 52 px for the name. Margins of 6 and 4 and the spacing of 2 use 12 of the
    // 28; the other 16 are for the arrow and border.
    _name->setText(_name->fontMetrics().elidedText(name, Qt::ElideRight, kWidth - 28));
    _name->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(_enabled ? QStringLiteral("#33393F") : QStringLiteral("#B8BCC2")));
    auto* arrowEffect = qobject_cast<QGraphicsOpacityEffect*>(_arrow->graphicsEffect());
    // The effect is created on the first rebuild and belongs to the label; later rebuilds find it
    // and change only its opacity.
    if (!arrowEffect) _arrow->setGraphicsEffect(arrowEffect = new QGraphicsOpacityEffect(_arrow));
    arrowEffect->setOpacity(_enabled ? 1.0 : 0.4);
    auto* captionEffect = qobject_cast<QGraphicsOpacityEffect*>(_caption->graphicsEffect());
    if (!captionEffect) _caption->setGraphicsEffect(captionEffect = new QGraphicsOpacityEffect(_caption));
    captionEffect->setOpacity(_enabled ? 1.0 : 0.5);
    _box->setCursor(_enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool FontCurrentSelectedNameWidget::eventFilter(QObject* watched, QEvent* e) {
    if (watched == _box && e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (_enabled && _onTap) _onTap();
        // A left release on the box is consumed even while the field is disabled, so it goes no
        // further.
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

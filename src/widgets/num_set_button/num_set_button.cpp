#include "widgets/num_set_button/num_set_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/pointer_route.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/plain_glyph_button.h"
#include "widgets/text_field/line_edit_binding.h"

namespace {
constexpr QRgb kStepperBorder = 0xFFDDEBEC;
constexpr QRgb kStepperGlyph = 0xFF5BD0D8;
constexpr int kFieldWidth = 30;
constexpr int kFieldMargins = 6;

QWidget* stepperDivider(QWidget* parent) {
    auto* d = new QWidget(parent);
    d->setFixedSize(1, 20);
    d->setAutoFillBackground(true);
    QPalette pal = d->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(kStepperBorder));
    d->setPalette(pal);
    return d;
}
}  // namespace

NumSetButton::NumSetButton(double step, double min, double max, std::function<void(double)> onChanged,
                           TextEditingController* controller, TextInputFormatters formatters, QWidget* parent)
    : QFrame(parent), _step(step), _min(min), _max(max), _onChanged(std::move(onChanged)), _controller(controller) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    _minus = new PlainGlyphButton(IconFont::minimise, 18, QColor::fromRgba(kStepperGlyph), QSize(20, 20), this);
    _plus = new PlainGlyphButton(IconFont::plus, 18, QColor::fromRgba(kStepperGlyph), QSize(20, 20), this);
    _field = new QLineEdit(this);
    _field->setFrame(false);
    _field->setAlignment(Qt::AlignCenter);
    _field->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;padding:0;color:#3A4040;}"));
    QFont f = Styles::textDefaultStyle(kLightThemeData().bodyMedium(), QColor::fromRgba(0xFF3A4040)).toFont();
    _field->setFont(f);
    // 30 wide, or as wide as either limit written with a decimal (what may be typed), plus the
    // line edit's own margins and its cursor.
    const QFontMetrics fm(f);
    const int widest = std::max(fm.horizontalAdvance(QString::number(min, 'f', 1)),
                                fm.horizontalAdvance(QString::number(max, 'f', 1)));
    _field->setFixedSize(std::max(kFieldWidth, widest + kFieldMargins), 20);
    if (formatters.empty())
        formatters = {std::make_shared<const FilteringTextInputFormatter>(QStringLiteral("[0-9]"))};
    new LineEditBinding(_field, controller, std::move(formatters));
    _field->installEventFilter(this);
    row->addWidget(_minus);
    row->addWidget(stepperDivider(this));
    row->addWidget(_field);
    row->addWidget(stepperDivider(this));
    row->addWidget(_plus);
    setFixedSize(sizeHint());

    connect(_minus, &QAbstractButton::clicked, this, &NumSetButton::decrement);
    connect(_plus, &QAbstractButton::clicked, this, &NumSetButton::increment);
    connect(&PointerRoute::instance(), &PointerRoute::pressed, this, &NumSetButton::onPointerPressed);
}

NumSetButton::~NumSetButton() {
    // The field's own teardown takes its focus; that is no edit to report.
    _field->removeEventFilter(this);
}

double NumSetButton::currentValue() const {
    if (!_controller) return 0;
    bool ok = false;
    const double v = _controller->text().trimmed().toDouble(&ok);
    return ok ? v : 0;
}

double NumSetButton::clamp(double v) const { return std::min(std::max(v, _min), _max); }

void NumSetButton::decrement() {
    const double v = currentValue() - _step;
    if (_onChanged) _onChanged(v <= _min ? _min : v);
}

void NumSetButton::increment() {
    const double v = currentValue() + _step;
    if (_onChanged) _onChanged(v >= _max ? _max : v);
}

void NumSetButton::onPointerPressed(const PointerPress& press) {
    if (!_field->hasFocus()) return;
    const QRect fieldGlobal(_field->mapToGlobal(QPoint(0, 0)), _field->size());
    if (fieldGlobal.contains(press.globalPosition.toPoint())) return;
    // A press on a widget that takes no focus would leave the field focused: leave it here.
    _field->clearFocus();
}

bool NumSetButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                _field->clearFocus();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // Coming back from another window resumes the same edit.
            if (!_editing && _controller) _textBefore = _controller->text();
            _editing = true;
        } else if (event->type() == QEvent::FocusOut) {
            // A context menu of the field, or another window coming up, is no leaving: the edit
            // goes on when the user comes back.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason) {
                _editing = false;
                commit();
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

void NumSetButton::commit() {
    if (!_controller) return;
    const QString text = _controller->text().trimmed();
    bool ok = text.isEmpty();
    const double v = ok ? 0 : text.toDouble(&ok);
    // A half-typed number ("-", "-.") is no value: the field shows what it held before.
    if (!ok || !std::isfinite(v)) {
        _controller->setText(_textBefore);
        return;
    }
    if (_onChanged) _onChanged(clamp(v));
}

void NumSetButton::paintEvent(QPaintEvent*) {
    // A pill (radius 100, clamped to half the height) with a 1-unit border.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(kStepperBorder), 1));
    p.setBrush(Qt::white);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(100.0, r.height() / 2);
    p.drawRoundedRect(r, radius, radius);
}

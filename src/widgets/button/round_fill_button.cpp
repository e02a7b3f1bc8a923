#include "widgets/button/round_fill_button.h"

RoundFillButton::RoundFillButton(std::function<void()> onPressed, const QString& label, const QColor& textColor,
                                 int fontPx, int fontWeight, const QColor& fill, QSize minSize, QSize maxSize,
                                 QWidget* parent)
    : QPushButton(label, parent) {
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(minSize);
    setMaximumSize(maxSize);
    setStyleSheet(QStringLiteral("QPushButton{color:%1;background:%2;border:none;border-radius:%3px;"
                                 "font-size:%4px;font-weight:%5;padding:0 16px;}")
                      .arg(textColor.name(), fill.name())
                      .arg(maxSize.height() / 2)
                      .arg(fontPx)
                      .arg(fontWeight));
    connect(this, &QPushButton::clicked, this, [fn = std::move(onPressed)] {
        if (fn) fn();
    });
}

#pragma once
// A filled, rounded text button.
#include <QColor>
#include <QFont>
#include <QPushButton>
#include <functional>

class RoundFillButton : public QPushButton {
    Q_OBJECT
public:
    RoundFillButton(std::function<void()> onPressed, const QString& label, const QColor& textColor, int fontPx,
                    int fontWeight, const QColor& fill, QSize minSize, QSize maxSize, QWidget* parent = nullptr);
};

/*
 * Builds a coloured line one pixel thick that can stretch along its length.
 */
#pragma once
// The 1-px dividers between the design page's bars.
#include <QPalette>
#include <QWidget>

inline QWidget* designDivider(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("designDivider"));
    if (orientation == Qt::Horizontal) line->setFixedHeight(1);
    else line->setFixedWidth(1);
    // Without this a plain child widget leaves its background unpainted and the colour below would
    // not show.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, QColor(0xE5, 0xE6, 0xEB));
    line->setPalette(pal);
    return line;
}

#pragma once
// Reads a slider's thumb from its picture: the ring's inner and outer radius straight above the
// thumb's centre, so a test sees which thumb a screen's slider really draws.
#include <QImage>
#include <QWidget>
#include <cstdlib>

#include "widgets/slider/custom_slider.h"

struct SeenThumb {
    int inner = -1;  // first pixel row above the centre in the ring's colour
    int outer = -1;  // last such row of that run
};

inline bool nearColour(const QColor& a, const QColor& b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

inline SeenThumb seenThumb(CustomSlider& slider, const QColor& ring) {
    const QImage img = slider.grab().toImage();
    const QPoint c = slider.thumbCenter().toPoint();
    SeenThumb seen;
    for (int dy = 0; c.y() - dy >= 0; ++dy) {
        const bool inRing = nearColour(img.pixelColor(c.x(), c.y() - dy), ring);
        if (inRing && seen.inner < 0) seen.inner = dy;
        if (inRing) seen.outer = dy;
        if (!inRing && seen.inner >= 0) break;
    }
    return seen;
}

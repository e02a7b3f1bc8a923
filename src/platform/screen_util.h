#pragma once
// Screen scaling against a design size (1920 x 1080): horizontal lengths scale with the window
// width, vertical ones with the height, radii with the smaller factor, font sizes with the width.
#include <QSize>
#include <algorithm>

class ScreenUtil {
public:
    static ScreenUtil& instance();

    void setDesignSize(QSize s) { _design = s; }
    // The frame calls this whenever the window size changes.
    void setScreenSize(QSize s) { _screen = s; }

    double scaleWidth() const { return _design.width() > 0 ? double(_screen.width()) / _design.width() : 1.0; }
    double scaleHeight() const { return _design.height() > 0 ? double(_screen.height()) / _design.height() : 1.0; }

    double w(double v) const { return v * scaleWidth(); }
    double h(double v) const { return v * scaleHeight(); }
    double r(double v) const { return v * std::min(scaleWidth(), scaleHeight()); }
    double sp(double v) const { return v * scaleWidth(); }

private:
    QSize _design{1920, 1080};
    QSize _screen{1920, 1080};
};

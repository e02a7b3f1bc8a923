#pragma once
// Helpers of the tracer tests: pictures from text art, the path data of a traced document.
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

#include "foundation/utils/potrace_stages.h"

namespace tracertest {

// '#' is black, anything else white; rows of equal length.
inline QImage art(const QStringList& rows) {
    QImage img(int(rows.first().size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, rows[y][x] == u'#' ? 0xFF000000 : 0xFFFFFFFF);
    return img;
}

inline QString attribute(const QString& svg, const QString& name) {
    const QRegularExpression re(QStringLiteral(" %1=\"([^\"]*)\"").arg(name));
    const auto m = re.match(svg);
    return m.hasMatch() ? m.captured(1) : QString();
}

inline QString pathData(const QString& svg) { return attribute(svg, QStringLiteral("d")); }

inline int subpaths(const QString& svg) { return int(pathData(svg).count(u'M')); }

// The decomposition of an image: its kept paths, in order.
inline std::vector<PotraceStages::_Path> decompose(const QImage& img) {
    using namespace PotraceStages;
    const _Bitmap bm = _Bitmap::fromImg(img);
    return _BitmapToPathlist(bm, bm.copy()).run();
}

}  // namespace tracertest

/*
 * Paints pictures whose content follows from a size and a seed. Each picture function seeds its
 * own generator and draws from it as it paints, so a draw added or removed early on changes
 * everything after it. The scan page also depends on the font that bundledFontFamily() finds, and
 * so needs the GUI application object to exist first.
 */
#pragma once
// Pictures the tracer tests and benchmarks share: a scan-like page (text in a bundled font, line art,
// speckles), a photo-like picture (a subject on a noisy, nearly plain background) and small seeded
// random pictures.
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QString>

namespace tracerpictures {

inline QString bundledFontFamily() {
    // Registered once per process, on the first call. A font that cannot be loaded gives id -1 and
    // so the fallback name, and the page still gets its text.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/OpenSans-Regular.ttf"));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QStringLiteral("DejaVu Sans") : families.first();
    }();
    return family;
}

// Black text and drawings on white, antialiased like a scan, with speckle noise in both colours.
// The text is h / 70 pixels high unless given.
inline QImage scanPage(int w, int h, quint32 seed, int textPixels = 0) {
    QRandomGenerator rng(seed);
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    QFont font(bundledFontFamily());
    // A page 1400 high gets 20 pixel text and rows 30 apart; one 350 high would get 5 and is
    // raised to 8.
    font.setPixelSize(textPixels > 0 ? textPixels : std::max(8, h / 70));
    p.setFont(font);
    const QString words = QStringLiteral("Cutting plotter trace outline vinyl sticker mat blade pen curve");
    const int lineHeight = font.pixelSize() * 3 / 2;
    for (int y = h / 10; y < h * 6 / 10; y += lineHeight)
        p.drawText(QRectF(w * 0.08, y, w * 0.84, lineHeight), Qt::AlignLeft | Qt::TextWordWrap,
                   words.mid(int(rng.bounded(10))) + QStringLiteral(" ") + words);
    p.setPen(QPen(Qt::black, std::max(1.0, w / 400.0)));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 12; ++i) {
        // Drawings are anchored between 62 and 92 percent of the height, below the last row of
        // text, which starts above 60 percent. The twelve turns give four ellipses, four
        // rectangles and four curves.
        const double x = rng.bounded(w * 0.8), y = h * 0.62 + rng.bounded(h * 0.3);
        const double s = 10 + rng.bounded(w * 0.15);
        if (i % 3 == 0) p.drawEllipse(QRectF(x, y, s, s * 0.6));
        else if (i % 3 == 1) p.drawRect(QRectF(x, y, s, s * 0.5));
        else {
            QPainterPath path(QPointF(x, y));
            path.cubicTo(x + s, y - s / 2, x + s / 2, y + s, x + s * 1.5, y + s / 3);
            p.drawPath(path);
        }
    }
    // Painting ends here because the specks are written straight into the pixels.
    p.end();
    // One speck per 400 pixels: 1000 by 800 gives 2000, and a picture under 400 pixels gets none.
    // The product is an int, so w * h must fit in one.
    const int specks = w * h / 400;
    for (int i = 0; i < specks; ++i) {
        const int x = int(rng.bounded(w)), y = int(rng.bounded(h));
        const int s = 1 + int(rng.bounded(3));
        const QRgb c = rng.bounded(2) ? 0xFF000000 : 0xFFFFFFFF;
        // Squares of 1 to 3 pixels are cut at the right and bottom edges, as setPixel() needs
        // coordinates inside the image.
        for (int yy = y; yy < std::min(h, y + s); ++yy)
            for (int xx = x; xx < std::min(w, x + s); ++xx) img.setPixel(xx, yy, c);
    }
    return img;
}

// A coloured subject (overlapping shapes, one background-coloured hole inside) on a background
// within a few levels of (230, 236, 240).
inline QImage photo(int w, int h, quint32 seed) {
    QRandomGenerator rng(seed);
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // From -4 to 4, the same for all three channels, so the noise changes the brightness
            // and no channel leaves 0 to 255.
            const int n = int(rng.bounded(9)) - 4;
            line[x] = qRgb(230 + n, 236 + n, 240 + n);
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 60, 40));
    p.drawEllipse(QRectF(w * 0.2, h * 0.2, w * 0.6, h * 0.6));
    p.setBrush(QColor(40, 120, 200));
    p.drawRect(QRectF(w * 0.45, h * 0.1, w * 0.2, h * 0.4));
    p.setBrush(QColor(60, 170, 60));
    p.drawEllipse(QRectF(w * 0.25, h * 0.55, w * 0.3, h * 0.3));
    // Painted last so that it cuts through both the red ellipse and the blue rectangle. Its colour
    // is the middle of the background's range, without the noise.
    p.setBrush(QColor(230, 236, 240));
    p.drawEllipse(QRectF(w * 0.42, h * 0.42, w * 0.12, h * 0.12));
    p.end();
    return img;
}

// Noise, ellipses with holes, or rectangles, 1 to 40 pixels a side.
inline QImage randomPicture(quint32 seed) {
    QRandomGenerator rng(seed);
    const int w = 1 + int(rng.bounded(40)), h = 1 + int(rng.bounded(40));
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    // Consecutive seeds take the three kinds in turn: 6 gives noise, 7 ellipses, 8 rectangles.
    // Nothing here is antialiased, so the pixels are pure black or white.
    switch (seed % 3) {
    case 0:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rng.bounded(100) < 45) img.setPixel(x, y, 0xFF000000);
        break;
    case 1: {
        QPainter p(&img);
        for (int i = 0; i < 3; ++i) {
            const QRectF r(rng.bounded(w), rng.bounded(h), 2 + rng.bounded(w), 2 + rng.bounded(h));
            p.setBrush(Qt::black);
            p.setPen(Qt::NoPen);
            p.drawEllipse(r);
            p.setBrush(Qt::white);
            // A quarter off each side leaves a hole half as wide and high: an ellipse 20 wide gets
            // one of 10. A later hole can also cut into an earlier ellipse.
            p.drawEllipse(r.adjusted(r.width() / 4, r.height() / 4, -r.width() / 4, -r.height() / 4));
        }
        break;
    }
    default: {
        QPainter p(&img);
        // Black and white alternate, so the second and fourth rectangles cut into what lies below
        // them.
        for (int i = 0; i < 4; ++i)
            p.fillRect(QRect(int(rng.bounded(w)), int(rng.bounded(h)), 1 + int(rng.bounded(w)), 1 + int(rng.bounded(h))),
                       i % 2 ? Qt::white : Qt::black);
        break;
    }
    }
    return img;
}

}  // namespace tracerpictures

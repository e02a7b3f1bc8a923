// make_material_catalogue OUT_DIR: writes devcloud's material library: parametric SVG designs
// (stars, polygons, flowers, hearts, frames, lettering in outlines), a PNG cover of each rendered
// with Qt Svg, the banners drawn from those designs with their titles, catalogue.json (materials,
// filter options, themes and banners), and the demo account's saved designs with their covers. Run at build time; the output is the same on
// every run.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QSvgRenderer>
#include <QtMath>
#include <cstdio>
#include <vector>

namespace {

// The families take turns in steps of six, so 80 gives fourteen stars and polygons and thirteen of
// each other family. Themes and banners rely on early indexes, so lowering it far would leave them
// without their designs.
constexpr int kCount = 80;
constexpr double kView = 200;

QString num(double v) { return QString::number(std::round(v * 100) / 100, 'g', 8); }

// Writes the outline as absolute M, L and C commands. No Z is needed, because closeSubpath() has
// already added the line back to the start where one was missing, and SVG closes open subpaths
// when it fills them.
QString pathData(const QPainterPath& path) {
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement: d += QStringLiteral("M%1 %2").arg(num(e.x), num(e.y)); break;
        case QPainterPath::LineToElement: d += QStringLiteral("L%1 %2").arg(num(e.x), num(e.y)); break;
        case QPainterPath::CurveToElement: {
            // Qt stores a cubic curve as three elements: the first control point here, then the
            // second control point and the end point. The two that follow are read ahead and then
            // skipped, so the loop does not meet them as separate elements.
            const auto c2 = path.elementAt(i + 1), to = path.elementAt(i + 2);
            d += QStringLiteral("C%1 %2 %3 %4 %5 %6").arg(num(e.x), num(e.y), num(c2.x), num(c2.y), num(to.x), num(to.y));
            i += 2;
            break;
        }
        default: break;
        }
    }
    return d;
}

// Places twice as many vertices as there are points, switching between radius 90 and 90 * inner.
// Subtracting a quarter turn puts the first one at the top: five points give ten vertices 36
// degrees apart, starting at (100, 10), since y grows downwards.
QPainterPath star(int points, double inner) {
    QPainterPath p;
    for (int i = 0; i < points * 2; ++i) {
        const double r = (i % 2 ? inner : 1.0) * 90, a = M_PI * i / points - M_PI / 2;
        const QPointF pt(100 + r * std::cos(a), 100 + r * std::sin(a));
        i == 0 ? p.moveTo(pt) : p.lineTo(pt);
    }
    p.closeSubpath();
    return p;
}

QPainterPath polygon(int sides, bool hollow) {
    QPainterPath p;
    // The second ring of a hollow polygon runs in the same direction as the first. It becomes a
    // hole because a new QPainterPath fills by the odd-even rule; with the nonzero rule the shape
    // would be solid.
    const std::vector<double> radii = hollow ? std::vector<double>{90, 60} : std::vector<double>{90};
    for (double r : radii) {
        for (int i = 0; i < sides; ++i) {
            const double a = 2 * M_PI * i / sides - M_PI / 2;
            const QPointF pt(100 + r * std::cos(a), 100 + r * std::sin(a));
            i == 0 ? p.moveTo(pt) : p.lineTo(pt);
        }
        p.closeSubpath();
    }
    return p;
}

QPainterPath flower(int petals, double length) {
    QPainterPath p;
    // Winding has to be set before simplified() runs, so that the places where petals overlap each
    // other or the centre count as filled. simplified() then merges everything into outlines that
    // do not cross.
    p.setFillRule(Qt::WindingFill);
    for (int i = 0; i < petals; ++i) {
        QPainterPath petal;
        // Each petal is first drawn upwards, from the centre at y = 100 to 100 - 90 * length. Its
        // half-width shrinks as the count grows, from 28 with four petals to about 22.4 with nine.
        petal.addEllipse(QPointF(100, 100 - 45 * length), 18 + 40.0 / petals, 45 * length);
        QTransform t;
        // Transform calls apply to points in reverse order: the petal moves to the origin, turns
        // there and moves back, so it rotates about the flower's centre.
        t.translate(100, 100);
        t.rotate(360.0 * i / petals);
        t.translate(-100, -100);
        p.addPath(t.map(petal));
    }
    p.addEllipse(QPointF(100, 100), 18, 18);
    return p.simplified();
}

QPainterPath heart(double scale) {
    QPainterPath p;
    const double s = scale;
    p.moveTo(100, 170 * s + 100 * (1 - s));
    p.cubicTo(100 - 95 * s, 105 - 20 * s, 100 - 70 * s, 30 + 0 * s, 100, 70 - 0 * s);
    p.cubicTo(100 + 70 * s, 30, 100 + 95 * s, 105 - 20 * s, 100, 170 * s + 100 * (1 - s));
    p.closeSubpath();
    return p;
}

QPainterPath frame(int corners, double width) {
    QPainterPath p;
    p.setFillRule(Qt::OddEvenFill);
    p.addRoundedRect(QRectF(12, 12, 176, 176), corners * 4, corners * 4);
    p.addRoundedRect(QRectF(12 + width, 12 + width, 176 - 2 * width, 176 - 2 * width), corners * 2, corners * 2);
    // The low bit of i picks the column and the high bit the row. Under the odd-even rule a circle
    // over the band is a hole: with width 20 the band runs from 12 to 32 and the circle from 17 to
    // 31. With width 14 the band ends at 26, so the part of the circle beyond it is filled
    // instead.
    for (int i = 0; i < 4; ++i) p.addEllipse(QPointF(i % 2 ? 176 : 24, i / 2 ? 176 : 24), 7, 7);
    return p;
}

QPainterPath lettering(const QString& word) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(100);
    font.setBold(true);
    QPainterPath p;
    p.addText(0, 0, font, word);
    const QRectF b = p.boundingRect();
    // One factor for both directions keeps the letters in proportion, and the smaller one makes
    // the word fit. A word 300 wide and 75 high gets min(0.6, 2.4) = 0.6 and ends up 180 by 45,
    // centred on (100, 100) by the transform below.
    const double s = std::min(180 / b.width(), 180 / b.height());
    QTransform t;
    t.translate(100, 100);
    t.scale(s, s);
    t.translate(-b.center().x(), -b.center().y());
    return t.map(p);
}

// The family is more than a label: main() turns it into the material's "style-" attribute id and
// the banners select their designs by it. A new family therefore also needs an entry in main()'s
// style list.
struct Design {
    QString family;
    QString name;
    QPainterPath path;
};

// The remainder of i chooses the family and the quotient v its variant, so i = 7 gives v = 1 and a
// hollow "Polygon 4". The result depends on i alone; main() relies on this when it calls design()
// again for the banners.
Design design(int i) {
    const int v = i / 6;
    switch (i % 6) {
    case 0: return {"star", QStringLiteral("Star %1").arg(5 + v % 5), star(5 + v % 5, 0.38 + 0.04 * (v % 4))};
    case 1: return {"polygon", QStringLiteral("Polygon %1").arg(3 + v % 7), polygon(3 + v % 7, v % 2)};
    case 2: return {"flower", QStringLiteral("Flower %1").arg(4 + v % 6), flower(4 + v % 6, 0.8 + 0.05 * (v % 4))};
    case 3: return {"heart", QStringLiteral("Heart %1").arg(v + 1), heart(0.75 + 0.02 * (v % 10))};
    case 4: return {"frame", QStringLiteral("Frame %1").arg(v + 1), frame(1 + v % 5, 14 + 2 * (v % 4))};
    default: {
        static const char* words[] = {"HELLO", "LOVE", "JOY", "HOME", "YAY", "HI", "WOW", "MOM", "DAD", "BFF", "FUN", "ZEN", "SUN", "OK"};
        const QString w = QString::fromLatin1(words[v % 14]);
        return {"lettering", QStringLiteral("Lettering %1").arg(w), lettering(w)};
    }
    }
}

// Eight colours against six families means that a family meets the same colour again after 24
// indexes, by which time v has grown by four and the shape differs.
QString colour(int i) {
    static const char* palette[] = {"#1ECAD3", "#F53F3F", "#F7BA1E", "#00B42A", "#722ED1", "#165DFF", "#EB0AA4", "#FF7D00"};
    return QString::fromLatin1(palette[i % 8]);
}

QString svgOf(const Design& d, const QString& fill) {
    // The fill rule is written out because SVG assumes nonzero, while hollow polygons and frames
    // need evenodd to keep their openings.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\" viewBox=\"0 0 200 200\">"
                          "<path d=\"%1\" fill=\"%2\" fill-rule=\"%3\"/></svg>\n")
        .arg(pathData(d.path), fill, d.path.fillRule() == Qt::OddEvenFill ? QStringLiteral("evenodd") : QStringLiteral("nonzero"));
}

QImage coverOf(const QString& svg) {
    QImage image(218, 260, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF7, 0xF8, 0xFA));
    QSvgRenderer renderer(svg.toUtf8());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales the 200-unit drawing to 180 pixels and centres it: 19 + 180 + 19 is the width of 218,
    // and 40 + 180 + 40 the height of 260.
    renderer.render(&p, QRectF(19, 40, 180, 180));
    return image;
}

// The discover page shows a banner 0.83125 of a 1920-wide window across and 408 high; drawn at
// twice that so it stays sharp when scaled to the page.
constexpr int kBannerWidth = 1596 * 2, kBannerHeight = 408 * 2;

// Paints from back to front: the gradient, two large circles, the row of designs, then the texts
// and the pill. Positions are mostly fractions of the banner size, but font sizes and text gaps
// are in pixels, so changing the size constants means adjusting those too.
QImage bannerOf(const QString& title, const QString& tagline, const QStringList& svgs, const QColor& tint) {
    QImage image(kBannerWidth, kBannerHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Blends from white at 0 to the full tint at 1. A channel of 0 in the tint comes out as 0.94
    // with amount 0.06, so the ground stays pale whatever the tint is.
    auto mixed = [&tint](double amount) {
        return QColor::fromRgbF(1 - (1 - tint.redF()) * amount, 1 - (1 - tint.greenF()) * amount, 1 - (1 - tint.blueF()) * amount);
    };
    QLinearGradient ground(0, 0, kBannerWidth, kBannerHeight);
    ground.setColorAt(0, mixed(0.06));
    ground.setColorAt(1, mixed(0.22));
    p.fillRect(image.rect(), ground);
    p.setPen(Qt::NoPen);
    p.setBrush(mixed(0.12));
    p.drawEllipse(QPointF(kBannerWidth * 0.72, kBannerHeight * 0.5), kBannerHeight * 0.95, kBannerHeight * 0.95);
    p.setBrush(mixed(0.3));
    p.drawEllipse(QPointF(kBannerWidth * 0.06, kBannerHeight * 1.02), kBannerHeight * 0.3, kBannerHeight * 0.3);

    // The designs in a loose row on the right, big ones in the middle.
    static constexpr double kSizes[] = {0.5, 0.68, 0.84, 0.68, 0.5};
    static constexpr double kTurns[] = {-12, 8, 0, -8, 12};
    constexpr double kOverlap = 0.86, kFrom = 0.46, kTo = 0.94;  // of the width; the arrows sit beyond
    double row = 0;
    // Each design except the last advances by 0.86 of its side, so neighbours overlap. Five
    // designs need 816 * (2.7 * 0.86 + 0.5), about 2303 pixels, but 0.48 of the width is 1532, so
    // fit is about 0.67. The lower limit of 1 below avoids a division by zero when the list is
    // empty.
    for (int i = 0; i < svgs.size(); ++i) row += kBannerHeight * kSizes[i % 5] * (i + 1 < svgs.size() ? kOverlap : 1);
    const double fit = std::min(1.0, kBannerWidth * (kTo - kFrom) / std::max(1.0, row));
    double x = kBannerWidth * kTo - row * fit;
    for (int i = 0; i < svgs.size(); ++i) {
        const double side = kBannerHeight * kSizes[i % 5] * fit;
        QSvgRenderer renderer(svgs[i].toUtf8());
        p.save();
        // Moves the origin to the middle of this design so that the rotation turns it in place.
        // Odd ones sit a little lower and even ones a little higher. save() and restore() keep the
        // shifts from adding up.
        p.translate(x + side / 2, kBannerHeight / 2.0 + (i % 2 ? side * 0.08 : -side * 0.05));
        p.rotate(kTurns[i % 5]);
        renderer.render(&p, QRectF(-side / 2, -side / 2, side, side));
        p.restore();
        x += side * kOverlap;
    }

    QFont heading(QStringLiteral("Open Sans"));
    heading.setPixelSize(112);
    heading.setBold(true);
    QFont small(QStringLiteral("Open Sans"));
    small.setPixelSize(46);
    const double left = kBannerWidth * 0.085;
    p.setPen(QColor(0x13, 0x1A, 0x20));
    p.setFont(heading);
    p.drawText(QRectF(left, kBannerHeight * 0.24, kBannerWidth * 0.4, 300), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, title);
    // Measures the title with the same font, width and wrapping as it was drawn with, so that the
    // tagline and the pill move down when the title takes a second line. Change both calls
    // together.
    const double below = kBannerHeight * 0.24 + QFontMetricsF(heading).boundingRect(QRectF(0, 0, kBannerWidth * 0.4, 300),
                                                                                   Qt::AlignLeft | Qt::TextWordWrap, title).height();
    p.setFont(small);
    p.setPen(QColor(0x4E, 0x59, 0x69));
    p.drawText(QPointF(left, below + 80), tagline);
    // A button-like pill in the banner's colour.
    const QRectF pill(left, below + 140, 320, 96);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(pill, 48, 48);
    p.setPen(Qt::white);
    QFont button(QStringLiteral("Open Sans"));
    button.setPixelSize(40);
    button.setBold(true);
    p.setFont(button);
    p.drawText(pill, Qt::AlignCenter, QStringLiteral("Explore"));
    // The painter has to finish before the image is converted. The gradient has covered every
    // pixel, so dropping the alpha channel loses nothing.
    p.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

// --- the demo account's saved designs ---------------------------------------------------------

// One filled outline of a saved design.
struct Piece {
    // Coordinates may start anywhere, as savedDocument() shifts the whole design to the origin. In
    // a list of pieces the later ones cover the earlier ones.
    QPainterPath path;
    const char* fill;
};

QPainterPath ellipse(double cx, double cy, double rx, double ry) {
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), rx, ry);
    return p;
}

QPainterPath roundedBox(double x, double y, double w, double h, double r) {
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}

// Turns a line into an area, because the saved documents contain filled paths and no strokes.
QPainterPath strokeOf(const QPainterPath& line, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(line).simplified();
}

QPainterPath triangle(QPointF a, QPointF b, QPointF c) {
    QPainterPath p;
    p.moveTo(a);
    p.lineTo(b);
    p.lineTo(c);
    p.closeSubpath();
    return p;
}

// Scaling comes first and the shift after it, so dx and dy are in final units. A star centred on
// (100, 100) with scale 1.4 and shift (380, 260) ends up centred on (520, 400).
QPainterPath moved(const QPainterPath& path, double dx, double dy, double scale = 1) {
    QTransform t;
    t.translate(dx, dy);
    t.scale(scale, scale);
    return t.map(path);
}

std::vector<Piece> balloons() {
    std::vector<Piece> out;
    const struct {
        double x, y;
        const char* fill;
    } at[] = {{120, 150, "#E0457B"}, {300, 110, "#1ECAD3"}, {470, 170, "#F7BA1E"}};
    for (const auto& b : at) {
        QPainterPath string;
        string.moveTo(b.x, b.y + 150);
        // All three strings end at (300, 600), whatever balloon they hang from. Each string is
        // added before its own knot and body, which hide its upper end.
        string.cubicTo(b.x - 30, b.y + 230, b.x + 30, b.y + 300, 300, 600);
        out.push_back({strokeOf(string, 6), "#5C636A"});
        out.push_back({triangle({b.x - 14, b.y + 156}, {b.x + 14, b.y + 156}, {b.x, b.y + 134}), b.fill});
        QPainterPath body = ellipse(b.x, b.y, 92, 112);
        body.setFillRule(Qt::OddEvenFill);
        body.addEllipse(QPointF(b.x - 40, b.y - 50), 14, 26);  // the shine, cut out
        out.push_back({body, b.fill});
    }
    return out;
}

std::vector<Piece> cake() {
    std::vector<Piece> out;
    out.push_back({roundedBox(40, 560, 560, 40, 20), "#5C636A"});
    out.push_back({roundedBox(80, 380, 480, 190, 24), "#B57EDC"});
    QPainterPath icing = roundedBox(80, 380, 480, 50, 24);
    for (int i = 0; i < 6; ++i) icing.addEllipse(QPointF(120 + i * 80, 432), 26, 34);
    out.push_back({icing.simplified(), "#FFFFFF"});
    out.push_back({roundedBox(150, 250, 340, 140, 22), "#F7BA1E"});
    for (int i = 0; i < 3; ++i) {
        out.push_back({roundedBox(215 + i * 95, 150, 20, 100, 6), "#1ECAD3"});
        QPainterPath flame;
        // The middle of the candle: its left edge is 215 + i * 95 and it is 20 wide. The two
        // values have to change together or the flame slips off.
        const double cx = 225 + i * 95;
        flame.moveTo(cx, 80);
        flame.cubicTo(cx + 30, 110, cx + 22, 140, cx, 140);
        flame.cubicTo(cx - 22, 140, cx - 30, 110, cx, 80);
        out.push_back({flame, "#E0457B"});
    }
    return out;
}

std::vector<Piece> happyStars() {
    std::vector<Piece> out;
    out.push_back({moved(star(5, 0.45), 0, 0, 2.2), "#3183FF"});
    out.push_back({moved(star(5, 0.45), 380, 260, 1.4), "#00B42A"});
    out.push_back({moved(star(5, 0.45), 420, 0, 0.9), "#F7BA1E"});
    return out;
}

std::vector<Piece> catFace() {
    std::vector<Piece> out;
    // The ears are united with the head so that their overlap is filled and not cut out by the
    // odd-even rule. The eyes are subtracted after that and stay open to the background.
    QPainterPath head = ellipse(320, 360, 280, 240)
                            .united(triangle({70, 260}, {90, 40}, {260, 150}))
                            .united(triangle({570, 260}, {550, 40}, {380, 150}));
    head = head.subtracted(ellipse(220, 330, 42, 52)).subtracted(ellipse(420, 330, 42, 52));  // the eyes, cut out
    out.push_back({head, "#5C636A"});
    out.push_back({triangle({290, 420}, {350, 420}, {320, 455}), "#E0457B"});
    // side mirrors the whiskers about x = 320. They also fan out: the first rises from 450 to 420,
    // while the third falls from 494 to 500.
    for (int side : {-1, 1}) {
        for (int i = 0; i < 3; ++i) {
            QPainterPath whisker;
            whisker.moveTo(320 + side * 90, 450 + i * 22);
            whisker.lineTo(320 + side * 250, 420 + i * 40);
            out.push_back({strokeOf(whisker, 8), "#1ECAD3"});
        }
    }
    return out;
}

std::vector<Piece> leaves() {
    std::vector<Piece> out;
    // Draws the leaf upwards from its base at the origin, so that the turn pivots on the base
    // before the shift to (dx, 480). Under the odd-even rule the vein outline becomes a gap where
    // it lies over the leaf.
    auto leaf = [](double turn, double dx) {
        QPainterPath p;
        p.moveTo(0, 0);
        p.cubicTo(170, -60, 220, -280, 0, -440);
        p.cubicTo(-220, -280, -170, -60, 0, 0);
        p.closeSubpath();
        p.setFillRule(Qt::OddEvenFill);
        QPainterPath vein;
        vein.moveTo(0, -30);
        vein.lineTo(0, -380);
        for (int i = 0; i < 4; ++i) {
            vein.moveTo(0, -110 - i * 70);
            vein.lineTo((i % 2 ? 1 : -1) * 90, -170 - i * 70);
        }
        p.addPath(strokeOf(vein, 12));
        QTransform t;
        t.translate(dx, 480);
        t.rotate(turn);
        return t.map(p);
    };
    out.push_back({leaf(-24, 240), "#00B42A"});
    out.push_back({leaf(22, 420), "#7BC67E"});
    QPainterPath stem;
    stem.moveTo(330, 600);
    stem.cubicTo(320, 540, 300, 510, 260, 480);
    stem.moveTo(330, 600);
    stem.cubicTo(340, 540, 370, 510, 400, 480);
    out.push_back({strokeOf(stem, 14), "#2E7D32"});
    return out;
}

// The document as the app's save writes it: the design moved so that its bounds start at the
// origin, inside the mat's 864 view box.
QString savedDocument(const std::vector<Piece>& pieces, QRectF* bounds) {
    // The common bounds are found before anything is written, since all pieces must shift by the
    // same amount to keep their places. Nothing is scaled, so a design larger than 864 units would
    // run out of the view box. bounds must not be null; it receives the size with its origin at
    // zero.
    QRectF all;
    for (const Piece& piece : pieces) all = all.united(piece.path.boundingRect());
    QString body;
    for (const Piece& piece : pieces) {
        const QPainterPath at = moved(piece.path, -all.left(), -all.top());
        body += QStringLiteral("<path d=\"%1\" fill=\"%2\" fill-rule=\"%3\"/>")
                    .arg(pathData(at), QLatin1String(piece.fill),
                         piece.path.fillRule() == Qt::OddEvenFill ? QStringLiteral("evenodd") : QStringLiteral("nonzero"));
    }
    *bounds = QRectF(0, 0, all.width(), all.height());
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "x=\"0px\" y=\"0px\" viewBox=\"0 0 864.00 864.00\">%1</svg>\n      ")
        .arg(body);
}

// The cover as the save renders it (the document anti-aliased at one pixel per unit on a
// transparent picture of the design's size), with a margin so that a card never cuts it.
QImage savedCover(const QString& document, const QRectF& bounds) {
    // Eight percent of the longer side on each edge, rounded down. The cake measures 560 by 520,
    // so its margin is 44 and its picture 648 by 608.
    const int margin = int(std::max(bounds.width(), bounds.height()) * 0.08);
    QImage image(int(bounds.right()) + 2 * margin, int(bounds.bottom()) + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(document.toUtf8());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(margin, margin);
    // Drawing the 864-unit view box into 864 units keeps the scale at one to one. The target is
    // larger than the picture, and the empty rest is clipped away.
    renderer.render(&p, QRectF(0, 0, 864, 864));
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Stops at the first failure and leaves the files written so far in place. The names given here
// become the stems of a matching .png and .svg pair under space/.
bool writeSavedDesigns(const QDir& out) {
    if (!out.mkpath(QStringLiteral("space"))) return false;
    const std::pair<const char*, std::vector<Piece>> designs[] = {
        {"balloons", balloons()}, {"cake", cake()}, {"happy-stars", happyStars()}, {"cat-face", catFace()}, {"leaves", leaves()}};
    for (const auto& [stem, pieces] : designs) {
        QRectF bounds;
        const QString document = savedDocument(pieces, &bounds);
        const QString base = out.filePath(QStringLiteral("space/") + QLatin1String(stem));
        if (!savedCover(document, bounds).save(base + ".png", "PNG")) return false;
        QFile f(base + ".svg");
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(document.toUtf8()) < 0) return false;
    }
    return true;
}

QJsonObject option(const QString& key, const QString& value) { return {{"dictKey", key}, {"dictValue", value}}; }

// children has three forms. An array, even an empty one, sets hasChildren; null writes the key
// with a null value; Undefined leaves the key out. The groups in main() use the first two and the
// single options the third.
QJsonObject attr(const QString& id, const QString& parent, const QString& title, const QJsonValue& children) {
    QJsonObject a{{"id", id}, {"parentId", parent}, {"title", title}, {"key", id}, {"value", title}};
    a["hasChildren"] = children.isArray();
    if (!children.isUndefined()) a["children"] = children;
    return a;
}

// Replaces an existing file and reports a short write as a failure, not just a file that cannot be
// opened.
bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    // Has to exist before fonts are used, which happens in lettering() and bannerOf(). The exit
    // code is 2 for a missing argument, 1 when a file or folder cannot be written and 0 on
    // success.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_material_catalogue OUT_DIR\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("svg")) || !out.mkpath(QStringLiteral("covers")) || !writeSavedDesigns(out)) return 1;

    const QStringList occasions = {"birthday", "wedding", "holiday", "everyday"};
    // Runs parallel to designTypeNames, so "4" belongs to "Draw" and "3" to "Layered". Reordering
    // one list alone would change the names in both the materials and the filter options.
    const QStringList designTypes = {"1", "2", "4", "3"};
    const QStringList designTypeNames = {"Cut", "Print then cut", "Draw", "Layered"};
    const QStringList authors = {"Ada Lindqvist", "Tomas Brehm", "Mira Okafor"};
    const QString longText = QStringLiteral(
        "A design made for home cutting machines. Cut it from adhesive or heat transfer vinyl, cardstock or paper; "
        "weed the small pieces with a hook and lift it with transfer tape. It scales without losing detail, so it "
        "suits a greeting card as well as a tote bag or a wall. Try two colours layered for more depth, or draw it "
        "with a pen first and cut around it. Every outline is closed and free of overlaps, which keeps the blade "
        "on one smooth path and the pieces clean at the corners.");

    QJsonArray materials;
    for (int i = 0; i < kCount; ++i) {
        const Design d = design(i);
        // Numbers start at 1 and are padded to three digits, so index 0 is mat-001 and index 79 is
        // mat-080. The theme covers below refer to these ids.
        const QString id = QStringLiteral("mat-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        const QString svg = svgOf(d, colour(i));
        if (!write(out.filePath(QStringLiteral("svg/") + id + ".svg"), svg.toUtf8())) return 1;
        QImage cover = coverOf(svg);
        if (!cover.save(out.filePath(QStringLiteral("covers/") + id + ".png"), "PNG")) return 1;

        QJsonObject m;
        m["id"] = id;
        m["name"] = d.name;
        m["code"] = QStringLiteral("PW%1").arg(1000 + i);
        // Every fourth material costs money: index 4 has the price $5.99. The design type and the
        // occasion also follow i % 4, so the paid ones are all of type "Cut" and tagged for
        // birthdays.
        const bool free = i % 4 != 0;
        m["isFree"] = free ? 1 : 0;
        m["price"] = free ? QStringLiteral("0") : QStringLiteral("$%1.99").arg(1 + i % 5);
        m["designType"] = designTypes[i % 4].toInt();
        m["designTypeName"] = designTypeNames[i % 4];
        QJsonArray rows{(i % 3) + 1};
        // The second row is the next one round, so it differs from the first: index 5 gives rows 3
        // and 1.
        if (i % 5 == 0) rows.append(((i + 1) % 3) + 1);  // a few materials sit in two rows
        m["recommendTypes"] = rows;
        m["attrIds"] = QJsonArray{QStringLiteral("style-") + d.family, QStringLiteral("occasion-") + occasions[i % 4]};
        // Every material names its author; the maker's own carry an empty one.
        m["author"] = i % 3 == 1 ? QString() : authors[i % 3];
        // Covers three cases in turn: an empty description, no description key at all when the
        // remainder is 1, and the long text.
        if (i % 3 == 0) m["description"] = QString();
        else if (i % 3 == 2) m["description"] = longText;
        // Days stop at 28, so each combination is a real date in any month. Index 30 gives
        // 2024-07-03.
        m["createTime"] = QStringLiteral("2024-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        // 101 is prime and larger than the number of materials, so no two get the same count and
        // an order by likes has no ties. Index 3 gives 111 % 101 = 10.
        m["likes"] = (i * 37) % 101;
        materials.append(m);
    }

    QJsonArray styleChildren, occasionChildren;
    // These names must equal the family strings from design(), because the ids built here are the
    // ones the materials carry in attrIds.
    for (const char* f : {"star", "polygon", "flower", "heart", "frame", "lettering"}) {
        QString t = QString::fromLatin1(f);
        t[0] = t[0].toUpper();
        styleChildren.append(attr(QStringLiteral("style-") + f, "group-style", t, QJsonValue::Undefined));
    }
    for (const QString& o : occasions) {
        QString t = o;
        t[0] = t[0].toUpper();
        occasionChildren.append(attr(QStringLiteral("occasion-") + o, "group-occasion", t, QJsonValue::Undefined));
    }
    QJsonArray types;
    for (int i = 0; i < 4; ++i) types.append(option(designTypes[i], designTypeNames[i]));
    QJsonObject filters{
        {"designType", types},
        {"recommendType", QJsonArray{option("1", "Most liked"), option("2", "Latest launch"), option("3", "Popular")}},
        {"attr", QJsonArray{attr("group-style", "0", "Style", styleChildren), attr("group-occasion", "0", "Occasion", occasionChildren),
                            attr("group-new", "0", "New this month", QJsonValue::Null), attr("group-empty", "0", "Seasonal", QJsonArray())}}};

    // A theme's icon is a material's cover; its count is what the theme's first attribute lists.
    auto countOf = [&materials](const QString& attrId) {
        // Adds one for each material that lists the attribute, as true counts as 1. It reads the
        // finished array, so the themes have to be built after the material loop.
        int n = 0;
        for (const QJsonValue& m : materials) n += m.toObject().value("attrIds").toArray().contains(attrId);
        return n;
    };
    struct Theme {
        const char *id, *name, *cover, *description;
        QStringList attrIds;
    };
    // The covers are chosen by index: mat-003 is index 2, a flower, and mat-004 is index 3, a
    // heart. Changing the order in design() would put the wrong picture on a theme. "Holiday" has
    // two attributes but counts the first alone, which gives 20 of the 80 materials.
    const Theme themeList[] = {{"theme-geometric", "Geometric", "mat-002", "Stars and polygons", {"style-polygon"}},
                               {"theme-floral", "Floral", "mat-003", "Flowers in bloom", {"style-flower"}},
                               {"theme-lettering", "Lettering", "mat-006", "Words in outlines", {"style-lettering"}},
                               {"theme-holiday", "Holiday", "mat-004", "For the holidays", {"occasion-holiday", "style-heart"}}};
    QJsonArray themes;
    int sort = 0;
    for (const Theme& t : themeList)
        themes.append(QJsonObject{{"id", t.id}, {"name", t.name}, {"cover", t.cover}, {"description", t.description},
                                  {"mateCount", countOf(t.attrIds.first())}, {"sort", ++sort},
                                  {"attrIds", QJsonArray::fromStringList(t.attrIds)}});

    // Banners are drawn at the size the discover page shows them, from the designs they lead to.
    if (!out.mkpath(QStringLiteral("banners"))) return 1;
    // A banner leads either to a web page through link or to materials through attrId. A null
    // attrId leaves attrIds out of the JSON, while link is written even when it is empty.
    struct Banner {
        const char *id, *name, *tagline, *family, *link, *attrId;
        QColor tint;
    };
    const Banner bannerList[] = {
        {"banner-spring", "Spring collection", "Flowers to cut, layer and give away", "flower", "https://www.penwick.example/blog/spring",
         nullptr, QColor(0x00, 0xB4, 0x2A)},
        {"banner-hearts", "Hearts", "Cards, tags and stickers with love", "heart", "", "style-heart", QColor(0xF5, 0x3F, 0x3F)},
        {"banner-frames", "Frames", "Borders for photos, cards and signs", "frame", "", "style-frame", QColor(0x16, 0x5D, 0xFF)}};
    QJsonArray banners;
    for (const Banner& b : bannerList) {
        QStringList svgs;
        // Takes the first five designs of the family, for flowers the indexes 2, 8, 14, 20 and 26.
        // Each is drawn again with the same index and colour, so it matches the material's own SVG
        // file.
        for (int i = 0; i < kCount && svgs.size() < 5; ++i)
            if (design(i).family == QLatin1String(b.family)) svgs << svgOf(design(i), colour(i));
        const QString picture = QStringLiteral("banners/%1.png").arg(QLatin1String(b.id));
        if (!bannerOf(QString::fromUtf8(b.name), QString::fromUtf8(b.tagline), svgs, b.tint).save(out.filePath(picture), "PNG")) return 1;
        QJsonObject j{{"id", b.id}, {"name", b.name}, {"picture", picture}, {"link", b.link}};
        if (b.attrId) j["attrIds"] = QJsonArray{b.attrId};
        banners.append(j);
    }

    QJsonObject catalogue{{"materials", materials}, {"filters", filters}, {"themes", themes}, {"banners", banners}};
    // The catalogue is written last, so a run that failed earlier has not replaced it. QJsonObject
    // keeps its keys sorted, which helps to make the text identical from run to run.
    return write(out.filePath(QStringLiteral("catalogue.json")), QJsonDocument(catalogue).toJson(QJsonDocument::Indented)) ? 0 : 1;
}

// make_material_catalogue OUT_DIR: writes devcloud's material library: parametric SVG designs
// (stars, polygons, flowers, hearts, frames, lettering in outlines), a PNG cover of each rendered
// with Qt Svg, and catalogue.json (materials, filter options, themes and banners). Run at build
// time; the output is the same on every run.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QtMath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCount = 80;
constexpr double kView = 200;

QString num(double v) { return QString::number(std::round(v * 100) / 100, 'g', 8); }

QString pathData(const QPainterPath& path) {
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement: d += QStringLiteral("M%1 %2").arg(num(e.x), num(e.y)); break;
        case QPainterPath::LineToElement: d += QStringLiteral("L%1 %2").arg(num(e.x), num(e.y)); break;
        case QPainterPath::CurveToElement: {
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
    p.setFillRule(Qt::WindingFill);
    for (int i = 0; i < petals; ++i) {
        QPainterPath petal;
        petal.addEllipse(QPointF(100, 100 - 45 * length), 18 + 40.0 / petals, 45 * length);
        QTransform t;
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
    const double s = std::min(180 / b.width(), 180 / b.height());
    QTransform t;
    t.translate(100, 100);
    t.scale(s, s);
    t.translate(-b.center().x(), -b.center().y());
    return t.map(p);
}

struct Design {
    QString family;
    QString name;
    QPainterPath path;
};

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

QString colour(int i) {
    static const char* palette[] = {"#1ECAD3", "#F53F3F", "#F7BA1E", "#00B42A", "#722ED1", "#165DFF", "#EB0AA4", "#FF7D00"};
    return QString::fromLatin1(palette[i % 8]);
}

QString svgOf(const Design& d, const QString& fill) {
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
    renderer.render(&p, QRectF(19, 40, 180, 180));
    return image;
}

QJsonObject option(const QString& key, const QString& value) { return {{"dictKey", key}, {"dictValue", value}}; }

QJsonObject attr(const QString& id, const QString& parent, const QString& title, const QJsonValue& children) {
    QJsonObject a{{"id", id}, {"parentId", parent}, {"title", title}, {"key", id}, {"value", title}};
    a["hasChildren"] = children.isArray();
    if (!children.isUndefined()) a["children"] = children;
    return a;
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_material_catalogue OUT_DIR\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("svg")) || !out.mkpath(QStringLiteral("covers"))) return 1;

    const QStringList occasions = {"birthday", "wedding", "holiday", "everyday"};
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
        const QString id = QStringLiteral("mat-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        const QString svg = svgOf(d, colour(i));
        if (!write(out.filePath(QStringLiteral("svg/") + id + ".svg"), svg.toUtf8())) return 1;
        QImage cover = coverOf(svg);
        if (!cover.save(out.filePath(QStringLiteral("covers/") + id + ".png"), "PNG")) return 1;

        QJsonObject m;
        m["id"] = id;
        m["name"] = d.name;
        m["code"] = QStringLiteral("PW%1").arg(1000 + i);
        const bool free = i % 4 != 0;
        m["isFree"] = free ? 1 : 0;
        m["price"] = free ? QStringLiteral("0") : QStringLiteral("$%1.99").arg(1 + i % 5);
        m["designType"] = designTypes[i % 4].toInt();
        m["designTypeName"] = designTypeNames[i % 4];
        QJsonArray rows{(i % 3) + 1};
        if (i % 5 == 0) rows.append(((i + 1) % 3) + 1);  // a few materials sit in two rows
        m["recommendTypes"] = rows;
        m["attrIds"] = QJsonArray{QStringLiteral("style-") + d.family, QStringLiteral("occasion-") + occasions[i % 4]};
        if (i % 3 == 1) m["author"] = QString();
        else if (i % 3 == 2) m["author"] = authors[i % 3];
        if (i % 3 == 0) m["description"] = QString();
        else if (i % 3 == 2) m["description"] = longText;
        m["createTime"] = QStringLiteral("2024-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        m["likes"] = (i * 37) % 101;
        materials.append(m);
    }

    QJsonArray styleChildren, occasionChildren;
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

    // Themes and banners name their picture by a material's cover; devcloud makes the address.
    QJsonArray themes{
        QJsonObject{{"id", "theme-geometric"}, {"name", "Geometric"}, {"cover", "mat-002"}, {"description", "Stars and polygons"},
                    {"mateCount", 26}, {"sort", 1}, {"attrIds", QJsonArray{"style-polygon"}}},
        QJsonObject{{"id", "theme-floral"}, {"name", "Floral"}, {"cover", "mat-003"}, {"description", "Flowers in bloom"},
                    {"mateCount", 13}, {"sort", 2}, {"attrIds", QJsonArray{"style-flower"}}},
        QJsonObject{{"id", "theme-lettering"}, {"name", "Lettering"}, {"cover", "mat-006"}, {"description", "Words in outlines"},
                    {"sort", 3}, {"attrIds", QJsonArray{"style-lettering"}}},
        QJsonObject{{"id", "theme-holiday"}, {"name", "Holiday"}, {"cover", "mat-004"}, {"description", "For the holidays"},
                    {"mateCount", 20}, {"sort", 4}, {"attrIds", QJsonArray{"occasion-holiday", "style-heart"}}}};
    QJsonArray banners{
        QJsonObject{{"id", "banner-spring"}, {"name", "Spring collection"}, {"cover", "mat-009"},
                    {"link", "https://www.penwick.example/blog/spring"}},
        QJsonObject{{"id", "banner-hearts"}, {"name", "Hearts"}, {"cover", "mat-010"}, {"link", ""}, {"attrIds", QJsonArray{"style-heart"}}},
        QJsonObject{{"id", "banner-frames"}, {"name", "Frames"}, {"cover", "mat-005"}, {"link", ""}, {"attrIds", QJsonArray{"style-frame"}}}};

    QJsonObject catalogue{{"materials", materials}, {"filters", filters}, {"themes", themes}, {"banners", banners}};
    return write(out.filePath(QStringLiteral("catalogue.json")), QJsonDocument(catalogue).toJson(QJsonDocument::Indented)) ? 0 : 1;
}

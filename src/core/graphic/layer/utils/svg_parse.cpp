#include "core/graphic/layer/utils/svg_parse.h"

#include <QPromise>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "platform/path/path_svg.h"

namespace {

double num(const QXmlStreamAttributes& a, const char* name, double fallback = 0) {
    bool ok = false;
    const double v = a.value(QLatin1String(name)).toDouble(&ok);
    return ok ? v : fallback;
}

std::optional<QColor> paintColor(const QXmlStreamAttributes& a, const char* name, const char* fallback) {
    QString v = a.value(QLatin1String(name)).toString().trimmed();
    if (v.isEmpty()) {
        // A style attribute may carry it instead.
        const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1\\s*:\\s*([^;]+)").arg(QLatin1String(name)));
        const auto m = re.match(a.value(QLatin1String("style")).toString());
        v = m.hasMatch() ? m.captured(1).trimmed() : QString::fromLatin1(fallback);
    }
    if (v.isEmpty() || v == QLatin1String("none")) return std::nullopt;
    const QColor c(v);
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

std::vector<PathPoint> points(const QXmlStreamAttributes& a) {
    const QStringList parts =
        a.value(QLatin1String("points")).toString().split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    std::vector<PathPoint> out;
    for (int i = 0; i + 1 < parts.size(); i += 2) out.push_back({parts[i].toFloat(), parts[i + 1].toFloat()});
    return out;
}

// The shape of one drawn element, or none for other elements.
LayerPtr shapeOf(QStringView name, const QXmlStreamAttributes& a) {
    Path path;
    bool line = false;
    if (name == u"path") {
        path = PathSvg::fromPathData(a.value(QLatin1String("d")));
    } else if (name == u"rect") {
        path.addRect(QRectF(num(a, "x"), num(a, "y"), num(a, "width"), num(a, "height")));
    } else if (name == u"circle") {
        const double r = num(a, "r");
        path.addOval(QRectF(num(a, "cx") - r, num(a, "cy") - r, 2 * r, 2 * r));
    } else if (name == u"ellipse") {
        const double rx = num(a, "rx"), ry = num(a, "ry");
        path.addOval(QRectF(num(a, "cx") - rx, num(a, "cy") - ry, 2 * rx, 2 * ry));
    } else if (name == u"line") {
        path.moveTo(float(num(a, "x1")), float(num(a, "y1"))).lineTo(float(num(a, "x2")), float(num(a, "y2")));
        line = true;
    } else if (name == u"polyline" || name == u"polygon") {
        path.addPolyline(points(a), name == u"polygon");
    } else {
        return nullptr;
    }
    PathStyle style;
    if (auto fill = paintColor(a, "fill", line ? "none" : "black")) style.fill = FillStyle::fromColor(*fill);
    if (auto stroke = paintColor(a, "stroke", "")) style.stroke = StrokeStyle::fromColor(*stroke, num(a, "stroke-width", 1));
    if (line) return std::make_shared<LineShapeLayer>(path, style);
    return std::make_shared<ShapeLayer>(path, style);
}

}  // namespace

SvgParseResponse SvgParse::parseNow(const QString& svg) {
    QXmlStreamReader xml(svg);
    auto root = std::make_shared<FolderLayer>();
    std::vector<std::shared_ptr<FolderLayer>> stack;
    bool sawSvg = false;
    int skipDepth = 0;  // inside elements whose content is not drawn (defs, ...)
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (skipDepth > 0) {
                ++skipDepth;
                continue;
            }
            if (!sawSvg) {
                if (name != u"svg") return {};
                sawSvg = true;
                stack.push_back(root);
                continue;
            }
            if (name == u"g") {
                auto group = std::make_shared<GroupLayer>();
                stack.back()->addChild(group);
                stack.push_back(group);
            } else if (LayerPtr shape = shapeOf(name, xml.attributes())) {
                stack.back()->addChild(shape);
                skipDepth = 1;
            } else {
                skipDepth = 1;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (skipDepth > 0) {
                --skipDepth;
            } else if (!stack.empty()) {
                stack.pop_back();
            }
        }
    }
    if (xml.hasError() || !sawSvg) return {};
    return {0, root};
}

QFuture<SvgParseResponse> SvgParse::parseToTree(const QString& svg) {
    QPromise<SvgParseResponse> promise;
    QFuture<SvgParseResponse> future = promise.future();
    promise.start();
    promise.addResult(parseNow(svg));
    promise.finish();
    return future;
}

/*
 * Builds layers and layer trees in memory, with fixed default sizes and colours, so that a test
 * needs no file. The shape builders put absolute coordinates into the path itself and leave the
 * layer's matrix alone. Images are made as pixels first and then encoded, and the large design at
 * the end is put together from the smaller builders.
 */
#pragma once
// Small builders of layer trees for the layer tests.
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <memory>
#include <ostream>

#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/shape_layer.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace fx {

inline Path rectPath(double l, double t, double w, double h) {
    Path p;
    p.addRect(QRectF(l, t, w, h));
    return p;
}

// fromRgba keeps the alpha byte, which a QColor built straight from a QRgb would drop. The empty
// second half means no stroke.
inline PathStyle fillStyle(QRgb argb) { return PathStyle{FillStyle::fromColor(QColor::fromRgba(argb)), std::nullopt}; }
inline PathStyle strokeStyle(QRgb argb, double width) {
    return PathStyle{std::nullopt, StrokeStyle::fromColor(QColor::fromRgba(argb), width)};
}

inline std::shared_ptr<ShapeLayer> square(double l, double t, double side = 10, PathStyle style = fillStyle(0xFFFF0000)) {
    return std::make_shared<ShapeLayer>(rectPath(l, t, side, side), style);
}

inline std::shared_ptr<LineShapeLayer> line(QPointF a, QPointF b) {
    Path p;
    p.moveTo(float(a.x()), float(a.y()));
    p.lineTo(float(b.x()), float(b.y()));
    return std::make_shared<LineShapeLayer>(p, LayerMixin::blackStrokeStyle());
}

// C must be default-constructible and have addChild; the children are added in list order.
template <class C = FolderLayer>
std::shared_ptr<C> container(std::initializer_list<LayerPtr> kids) {
    auto c = std::make_shared<C>();
    for (const LayerPtr& k : kids) c->addChild(k);
    return c;
}

// The buffer writes straight into bytes and must be open before the save. A format Qt cannot write
// leaves the result empty.
inline QByteArray encode(const QImage& img, const char* format) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

inline QImage solidImage(int w, int h, QRgb argb) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor::fromRgba(argb));
    return img;
}

// The layer gets both the pixels and their encoded form, so a lossy format makes the two differ
// slightly.
inline std::shared_ptr<ImageLayer> imageLayer(int w, int h, QRgb argb = 0xFF00FF00, const char* format = "PNG") {
    QImage img = solidImage(w, h, argb);
    return std::make_shared<ImageLayer>(img, encode(img, format));
}

// 100 groups of 9 curved shapes (conics, written as cubics, are the costly part of the path data),
// 97 squares and an image: 1,098 layers below the returned root.
inline std::shared_ptr<FolderLayer> thousandLayerDesign() {
    auto root = container({});
    for (int g = 0; g < 100; ++g) {
        auto group = std::make_shared<GroupLayer>();
        for (int i = 0; i < 9; ++i) {
            // Every coordinate depends on g or i, so the shapes are not copies of one outline.
            Path p;
            p.moveTo(g * 8.5f, i * 3.25f);
            p.cubicTo(g + 1.5f, i + 2.25f, g + 7.125f, i + 0.5f, g + 10.0f, i + 10.0f);
            p.quadTo(g + 3.0f, i + 12.0f, g * 8.5f, i * 3.25f);
            p.close();
            p.addOval(QRectF(g * 3.0, i * 7.0, 20.5, 13.25));
            p.addRRect(QRectF(g * 2.0, i * 5.0, 30.0, 18.0), 4.5f, 4.5f);
            group->addChild(std::make_shared<ShapeLayer>(p, fillStyle(0xFF112233)));
        }
        root->addChild(group);
    }
    // Squares step by less than their side, so neighbours overlap: the second starts at 3.5 while
    // the first reaches 12.75.
    for (int i = 0; i < 97; ++i) root->addChild(square(i * 3.5, i * 1.25, 12.75));
    root->addChild(imageLayer(64, 64));
    return root;
}

}  // namespace fx

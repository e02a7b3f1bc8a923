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

template <class C = FolderLayer>
std::shared_ptr<C> container(std::initializer_list<LayerPtr> kids) {
    auto c = std::make_shared<C>();
    for (const LayerPtr& k : kids) c->addChild(k);
    return c;
}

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

inline std::shared_ptr<ImageLayer> imageLayer(int w, int h, QRgb argb = 0xFF00FF00, const char* format = "PNG") {
    QImage img = solidImage(w, h, argb);
    return std::make_shared<ImageLayer>(img, encode(img, format));
}

}  // namespace fx

/*
 * Turns loading, parsing and painting into one-call steps that hand tests plain values: asset text
 * goes into tree or flat, and a paint callback goes into render, which returns pixels to inspect.
 * The rest supports assertions, with readable failure output, child class names and tolerant
 * rectangle comparison.
 */
#pragma once
// Helpers of the import and feature-layer tests.
#include <QImage>
#include <QPainter>
#include <QString>
#include <functional>
#include <ostream>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "graphic_plugin_ffi/graphic_bindings.h"

// Stays in the global namespace beside QString, where GoogleTest finds it by argument-dependent
// lookup.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QRectF& r, std::ostream* os) {
    *os << "QRectF(" << r.left() << ", " << r.top() << ", " << r.width() << " x " << r.height() << ")";
}

namespace importtest {


inline QString asset(const QString& path) { return LayerMixin::loadAsset(path).result(); }

inline SvgParseResponse tree(const QString& svg, std::optional<QByteArray> font = std::nullopt) {
    return SvgParse(std::move(font)).parseToTree(svg).result();
}

inline SvgParseResponse flat(const QString& svg, bool needGroup = true, std::optional<QByteArray> font = std::nullopt) {
    return SvgParse(std::move(font)).parseToFlatTree(svg, needGroup).result();
}

// White image of the size with the painting done on it.
inline QImage render(int w, int h, const std::function<void(QPainter&)>& draw, QColor background = Qt::white) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(background);
    QPainter p(&img);
    draw(p);
    // Ends painting while img is still in place, since the painter refers to it as its device.
    p.end();
    return img;
}

// Class names of the children, e.g. "GroupLayer,ShapeLayer".
inline QString kinds(const LayerData& parent) {
    QStringList names;
    for (const LayerPtr& c : parent.children) {
        const LayerData& l = *c;
        // typeid matches the exact class, so a subclass of ShapeLayer falls through to the image
        // and text checks or "Other".
        if (typeid(l) == typeid(GroupLayer)) names << "GroupLayer";
        else if (typeid(l) == typeid(FolderLayer)) names << "FolderLayer";
        else if (typeid(l) == typeid(ShapeLayer)) names << "ShapeLayer";
        else if (l.isImageLayer()) names << "ImageLayer";
        else if (l.isTextLayer()) names << "TextLayer";
        else names << "Other";
    }
    return names.join(',');
}

inline bool near(const QRectF& a, const QRectF& b, double eps = 0.01) {
    return std::abs(a.left() - b.left()) < eps && std::abs(a.top() - b.top()) < eps &&
           std::abs(a.right() - b.right()) < eps && std::abs(a.bottom() - b.bottom()) < eps;
}

}  // namespace importtest

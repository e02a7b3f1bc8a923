#pragma once
// The least a layer offers to the geometry templates: bounds of a transformed rectangle, the
// drag fields, and a record of every matrix it was transformed by.
#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/matrix4.h"

struct FakeSnapshot {
    double angle = 0;
    std::optional<double> width, height, x, y;
};

struct FakeLayer {
    explicit FakeLayer(const QRectF& r = QRectF())
        : corners{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()} {}

    std::array<QPointF, 4> corners;
    bool visible = true;
    bool text = false;
    bool image = false;
    std::function<void()> onBounds;  // runs inside boundingBox (to change a list mid-fold)

    double angle = 0;
    std::optional<double> width, height, x, y;
    bool inverseX = false, inverseY = false;
    FakeSnapshot snapshot;
    std::vector<Matrix4> applied;

    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const {
        if (onBounds) onBounds();
        if (ignoreVisible && !visible) return std::nullopt;
        double l = corners[0].x(), t = corners[0].y(), r = l, b = t;
        for (const QPointF& c : corners) {
            l = std::min(l, c.x());
            t = std::min(t, c.y());
            r = std::max(r, c.x());
            b = std::max(b, c.y());
        }
        return QRectF(QPointF(l, t), QPointF(r, b));
    }
    void transform(const Matrix4& m) {
        applied.push_back(m);
        for (QPointF& c : corners) {
            double nx, ny;
            m.mapPoint(c.x(), c.y(), &nx, &ny);
            c = QPointF(nx, ny);
        }
    }
    bool isTextLayer() const { return text; }
    bool isImageLayer() const { return image; }
};

inline QRectF ltrb(double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); }

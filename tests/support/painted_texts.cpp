#include "painted_texts.h"

#include <QAbstractScrollArea>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QTextItem>
#include <algorithm>
#include <cmath>

namespace paintedtexts {
namespace {

constexpr int kLineEditMargin = 2;

// One text item as the painter handed it over, in device coordinates (the widget's own, as each
// widget is painted alone at the origin).
struct Run {
    QString text;
    QRectF box;
    QRectF clip;  // empty: no clip
    double baseline = 0;
};

// Keeps the text items and draws nothing else.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        if (item.text().isEmpty()) return;
        const QPainter* painter = this->painter();
        const QTransform t = painter->deviceTransform();
        Run r;
        r.text = item.text();
        r.box = t.mapRect(QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        r.baseline = t.map(p).y();
        if (painter->hasClipping()) r.clip = t.mapRect(painter->clipBoundingRect());
        runs.push_back(r);
    }

    QList<Run> runs;
};

class RecordingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &_engine; }
    QList<Run> runs() const { return _engine.runs; }

protected:
    int metric(PaintDeviceMetric m) const override {
        // The screen's resolution, so fonts given in points take the size they take on screen.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int dpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
        switch (m) {
        case PdmWidth:
        case PdmHeight: return 16384;
        case PdmWidthMM:
        case PdmHeightMM: return 16384 * 254 / (10 * dpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return dpi;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    mutable RecordingEngine _engine;
};

// An icon font's glyph (private use area) is a picture, not a text.
bool isText(const QString& s) {
    for (QChar c : s)
        if (!c.isSpace() && c.category() != QChar::Other_PrivateUse) return true;
    return false;
}

// The part of `w` its ancestors leave showing, in its own coordinates. A scroll area's viewport
// ends the climb: what it hides is scrolled away, not cut.
QRectF shownPart(const QWidget* w) {
    QRectF part(QPointF(0, 0), QSizeF(w->size()));
    QPoint offset(0, 0);
    for (const QWidget* c = w; !c->isWindow() && c->parentWidget(); c = c->parentWidget()) {
        const QWidget* p = c->parentWidget();
        if (qobject_cast<const QAbstractScrollArea*>(p->parentWidget()) &&
            static_cast<const QAbstractScrollArea*>(p->parentWidget())->viewport() == p)
            break;
        offset += c->pos();
        part = part.intersected(QRectF(QPointF(-offset), QSizeF(p->size())));
    }
    return part;
}

// Runs that continue each other on one baseline (a line the layout split by script or font) make
// one line.
QList<Line> linesOf(QWidget* w, const QList<Run>& runs) {
    QList<Line> out;
    QRectF own = shownPart(w);
    // A line edit keeps two pixels at each end for its cursor, and scrolls its text when it is wider.
    if (qobject_cast<const QLineEdit*>(w)) own.adjust(kLineEditMargin, 0, -kLineEditMargin, 0);
    double lastBaseline = NAN;
    for (const Run& r : runs) {
        const QRectF room = r.clip.isEmpty() ? own : own.intersected(r.clip);
        if (!out.isEmpty() && std::abs(r.baseline - lastBaseline) < 0.5 &&
            std::abs(r.box.left() - out.last().box.right()) < 2) {
            Line& l = out.last();
            l.text += r.text;
            l.box = l.box.united(r.box);
            l.room = l.room.intersected(room);
            continue;
        }
        out.push_back({w, r.text, r.box, room});
        lastBaseline = r.baseline;
    }
    out.erase(std::remove_if(out.begin(), out.end(), [](const Line& l) { return !isText(l.text); }), out.end());
    return out;
}

// A widget given its geometry while hidden gets the resize event only as it is next painted, and
// a resize handler may rebuild what it holds (a strip makes its cards anew, a grid its items).
// Rendering the root first delivers every such event of its tree, so the widgets listed after
// are the ones a paint shows, and none goes while the others are read.
void settle(QWidget* root) {
    RecordingDevice device;
    root->render(&device, QPoint(), QRegion(0, 0, 1, 1), QWidget::RenderFlags());
}

bool isOrphan(const Line& line, const QList<Line>& all) {
    const QString t = line.text.trimmed();
    if (t.size() != 1 || !t[0].isLetter()) return false;
    for (const Line& above : all) {
        if (&above == &line || above.widget != line.widget) continue;
        const double gap = line.box.top() - above.box.bottom();
        const bool overlaps = above.box.left() < line.box.right() && line.box.left() < above.box.right();
        if (overlaps && gap > -line.box.height() / 2 && gap < line.box.height() / 2) return true;
    }
    return false;
}

}  // namespace

QList<Line> paint(const QList<QWidget*>& roots) {
    QList<Line> out;
    for (QWidget* root : roots) {
        settle(root);
        QList<QPointer<QWidget>> widgets{root};
        for (QWidget* w : root->findChildren<QWidget*>()) widgets << w;
        for (const QPointer<QWidget>& w : widgets) {
            // A window opened over the root (a dialog, a popover) is painted as a root of its own.
            if (!w || w->window() != root->window() || !w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
            // An effect paints through a picture of its own, past the recording.
            QGraphicsEffect* effect = w->graphicsEffect();
            const bool effectOn = effect && effect->isEnabled();
            if (effectOn) effect->setEnabled(false);
            RecordingDevice device;
            w->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
            if (effectOn) effect->setEnabled(true);
            out += linesOf(w, device.runs());
        }
    }
    return out;
}

QStringList texts(const QList<Line>& lines) {
    QStringList out;
    for (const Line& l : lines) out << l.text.trimmed();
    std::sort(out.begin(), out.end());
    return out;
}

QString describe(const QWidget* w) {
    QStringList chain;
    for (const QWidget* p = w; p && chain.size() < 4; p = p->parentWidget()) {
        QString name = QString::fromLatin1(p->metaObject()->className());
        if (!p->objectName().isEmpty()) name += u'#' + p->objectName();
        chain << name;
    }
    return chain.join(QStringLiteral(" < "));
}

QStringList cutLines(const QList<Line>& lines, const std::function<bool(const QWidget*)>& mayElide) {
    QStringList out;
    for (const Line& l : lines) {
        if (!l.widget) continue;
        const double slack = l.box.height() / 4;  // ascent and descent reach past the glyphs
        QStringList faults;
        if (l.box.left() < l.room.left() - 1 || l.box.right() > l.room.right() + 1)
            faults << QStringLiteral("%1 px wide in %2").arg(l.box.width(), 0, 'f', 1).arg(l.room.width(), 0, 'f', 1);
        if (l.box.top() < l.room.top() - slack || l.box.bottom() > l.room.bottom() + slack)
            faults << QStringLiteral("%1 px high in %2").arg(l.box.height(), 0, 'f', 1).arg(l.room.height(), 0, 'f', 1);
        if (l.text.contains(QChar(0x2026)) && !(mayElide && mayElide(l.widget))) faults << QStringLiteral("elided");
        if (isOrphan(l, lines)) faults << QStringLiteral("a lone character on its own line");
        if (!faults.isEmpty())
            out << QStringLiteral("\"%1\" (%2) in %3").arg(l.text, faults.join(QStringLiteral(", ")), describe(l.widget));
    }
    return out;
}

}  // namespace paintedtexts

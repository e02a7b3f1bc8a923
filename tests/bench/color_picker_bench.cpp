// The colour picker during a drag, and the eyedropper's picture of a full-HD application.
// Run build/tests/bench/bench_color_picker by hand.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "widgets/color_picker/color_picker.h"
#include "widgets/color_picker/color_sucker.h"
#include "widgets/modal_route/modal_route.h"

namespace {

// Three Google Benchmark cases drive real widgets inside one QApplication. Synthetic mouse events
// go straight into the picker's area, while a window with a dialog over it supplies the capture
// case and the single image that the sampling case reads. Windows are built before the timed
// loops, so setup stays out of the figures.
void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    // sendEvent delivers synchronously and takes no ownership, so the event can live on the stack
    // and its handler has finished on return.
    QCoreApplication::sendEvent(w, &e);
}

// One 60-move drag across the area; each move repaints the area, slider, swatch and hex field.
void BM_PickerDrag60Moves(benchmark::State& state) {
    QWidget window;
    window.resize(400, 600);
    int reports = 0;
    auto* picker = new CustomColorPicker(0xFF1ECAD3, [&](QRgb) { ++reports; }, PaletteType::hsvWithHue, 5, &window);
    window.show();
    QCoreApplication::processEvents();
    ColorPickerArea* area = picker->area();
    QWidget* repainted[] = {area, picker->slider(), picker->indicator(), picker->hexField()};
    for (auto _ : state) {
        sendMouse(area, QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 60; ++i) {
            // Move i lands at i/60 of both sides: in an area 300 wide, move 30 is at x = 150 and
            // move 60 at x = 300.
            const QPointF at(area->width() * i / 60.0, area->height() * i / 60.0);
            sendMouse(area, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            // repaint() paints at once; update() would merge requests and leave the painting
            // outside the timed moves.
            for (QWidget* w : repainted) w->repaint();
        }
        sendMouse(area, QEvent::MouseButtonRelease, {0, 0}, Qt::LeftButton, Qt::NoButton);
    }
    // Time per iteration / 60 = time per move.
    state.SetItemsProcessed(state.iterations() * 60);
    benchmark::DoNotOptimize(reports);
}

// A busy 1920 × 1080 window: a painted canvas, rows of labels and fields.
class BusyCanvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor(0xFF1ECAD3));
        g.setColorAt(1, QColor(0xFF3A075F));
        p.fillRect(rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        // The modulo wraps circles back into view: at width 1920, i = 52 gives 1924, so x = 4.
        for (int i = 0; i < 400; ++i) p.drawEllipse(QPointF((i * 37) % width(), (i * 53) % height()), 20, 20);
    }
};

struct FullHdApplication {
    QWidget window;
    FullHdApplication() {
        window.resize(1920, 1080);
        auto* col = new QVBoxLayout(&window);
        col->addWidget(new BusyCanvas(&window), 1);
        for (int i = 0; i < 10; ++i) {
            auto* row = new QWidget(&window);
            auto* h = new QHBoxLayout(row);
            for (int j = 0; j < 8; ++j) {
                h->addWidget(new QLabel(QStringLiteral("Label %1.%2").arg(i).arg(j), row));
                h->addWidget(new QLineEdit(QStringLiteral("value"), row));
            }
            col->addWidget(row);
        }
        ModalRoute::setMainWindow(&window);
        window.show();
        // A dialog open above it.
        auto* body = new QWidget;
        auto* panel = new QWidget(body);
        // Centred in 1920 × 1080: (1920 - 600) / 2 = 660 and (1080 - 500) / 2 = 290.
        panel->setGeometry(660, 290, 600, 500);
        // A plain child widget paints no background of its own, so without this the window would
        // show through between the labels.
        panel->setAutoFillBackground(true);
        auto* pcol = new QVBoxLayout(panel);
        for (int i = 0; i < 12; ++i) pcol->addWidget(new QLabel(QStringLiteral("Dialog line %1").arg(i), panel));
        showKitDialog(&window, body);
        // Handles the pending show, layout and paint events now, so the first timed capture does
        // not pay for them.
        QCoreApplication::processEvents();
    }
    // This body runs before the window member is destroyed, so the routes are popped and the
    // main-window pointer is cleared while the window still exists.
    ~FullHdApplication() {
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        ModalRoute::setMainWindow(nullptr);
    }
};

void BM_CaptureFullHdWithDialog(benchmark::State& state) {
    FullHdApplication app;
    for (auto _ : state) {
        QImage img = ColorSucker::captureApplication(&app.window, nullptr);
        benchmark::DoNotOptimize(img.constBits());
    }
}

void BM_SampleAfterCapture(benchmark::State& state) {
    FullHdApplication app;
    const QImage img = ColorSucker::captureApplication(&app.window, nullptr);
    int i = 0;
    for (auto _ : state) {
        // The point changes on every pass but stays within 1920 × 1080: i = 300 gives (180, 660).
        benchmark::DoNotOptimize(ColorSucker::sampleAt(img, QPointF((i * 7) % 1920, (i * 13) % 1080)));
        ++i;
    }
}

}  // namespace

BENCHMARK(BM_PickerDrag60Moves)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureFullHdWithDialog)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SampleAfterCapture)->Unit(benchmark::kNanosecond);

int main(int argc, char** argv) {
    // Must come before QApplication, which loads the platform plugin in its constructor; a value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The property inputs, the zoom pill, the canvas right-click menu over a sample canvas and a
// painted output board. The page runs its own application object so the lock reads a real board.
#include <QFile>
#include <QMouseEvent>
#include <cmath>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <memory>

#include "core/application/application.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/painting_board/design_board.h"
#include "core/painting_board/output_board.h"
#include "foundation/utils/string_util.h"
#include "gallery.h"
#include "pages/canvas_design/widgets/mouse_click_menu/mouse_click_menu_widget.h"
#include "platform/hardware_keyboard.h"
#include "widgets/context_menu/context_menu_overlay.h"
#include "widgets/tool_input_button/tool_input_button.h"
#include "widgets/zoom_action_button.h"

namespace {

// A file that cannot be opened gives an empty array and no error, so the caller receives no font
// data in that case.
QByteArray asset(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The application the lock glyph and the output board read, made once for the gallery.
Application& galleryApp() {
    // Creates the application only if none is registered, so repeated calls return the same one.
    // It must not run before QApplication exists, because the context is a QWidget; that is why
    // this happens when the page is built and not when it is registered.
    if (!Application::instance()) {
        static QWidget context;
        static HardwareKeyboard keys;
        Application::registerInstance(std::make_unique<Application>(&context, &keys));
        Application::instance()->onInit();
    }
    return *Application::instance();
}

std::shared_ptr<ShapeLayer> shape(const Path& path, QRgb fill) {
    return std::make_shared<ShapeLayer>(path, PathStyle{FillStyle::fromColor(QColor::fromRgba(fill)), std::nullopt});
}

// An output board holding a few shapes and a text, painted at the widget's size.
class OutputBoardView : public QWidget {
public:
    // The board is handed this widget and the bytes of a font from the resources. The rest of the
    // constructor fills a folder with sample layers in design-board units and gives it to the
    // board at the end.
    OutputBoardView() : _board(std::make_unique<OutputBoard>(this, asset(QStringLiteral(":/assets/fonts/Abel-Regular.ttf")))) {
        setMinimumSize(460, 360);
        const double inch = 10808.0 / 150;  // design-board units per inch at zoom 1
        auto folder = std::make_shared<FolderLayer>();
        Path star;
        // A five-pointed star centred at 3, 3 inches: ten points 36 degrees apart, alternating
        // between radius 1.5 and 0.6 inches. Starting at minus 90 degrees puts the first point
        // straight up, at 3, 1.5 inches, because y grows downward.
        for (int i = 0; i < 10; ++i) {
            const double r = (i % 2 ? 0.6 : 1.5) * inch, a = M_PI / 5 * i - M_PI / 2;
            const QPointF p(3 * inch + r * std::cos(a), 3 * inch + r * std::sin(a));
            // The first point has to open the path; the others extend it, and close() adds the
            // last edge back to the start.
            if (i == 0) star.moveTo(float(p.x()), float(p.y()));
            else star.lineTo(float(p.x()), float(p.y()));
        }
        star.close();
        Path circle;
        circle.addOval(QRectF(6 * inch, 1.5 * inch, 3 * inch, 3 * inch));
        Path bar;
        bar.addRect(QRectF(1 * inch, 6 * inch, 8 * inch, 1 * inch));
        folder->addChild(shape(star, 0xFFFFB400));
        folder->addChild(shape(circle, 0xFF1ECAD3));
        folder->addChild(shape(bar, 0xFF3183FF));
        auto text = std::make_shared<NVTextLayer>(asset(QStringLiteral(":/assets/fonts/Aclonica.ttf")),
                                                  PathStyle{FillStyle::fromColor(QColor(0x13, 0x1A, 0x20)), std::nullopt},
                                                  QStringLiteral("Penwick"));
        // Scaling comes first, by about 12 (72.05 / 6), because the bounding box read next has to
        // be that of the enlarged text.
        text->transform(Matrix4::scaling(inch / 6, inch / 6));
        // Moves the text so that its box starts at 1, 8 inches, one inch below the bar, which ends
        // at 7. Subtracting left and top cancels whatever offset the glyphs have of their own.
        // Without a box the text stays where it is.
        if (const std::optional<QRectF> b = text->boundingBox())
            text->transform(Matrix4::translation(1 * inch - b->left(), 8 * inch - b->top()));
        folder->addChild(text);
        folder->layerHelper.needsPlacement = true;
        _board->outputFolder = folder;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0xF1, 0xF5, 0xF6));
        _board->paint(p, QSizeF(size()));
    }

private:
    std::unique_ptr<OutputBoard> _board;
};

// A sample canvas: a grid that opens the right-click menu on a secondary press.
class SampleCanvas : public QWidget {
public:
    SampleCanvas() { setMinimumSize(460, 300); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QColor(0xE5, 0xE6, 0xEB));
        for (int x = 0; x < width(); x += 20) p.drawLine(x, 0, x, height());
        for (int y = 0; y < height(); y += 20) p.drawLine(0, y, width(), y);
        p.setPen(QColor(0x92, 0x97, 0x9E));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Right-click anywhere"));
    }
    // Looks up the overlay from the canvas itself, so this widget has to sit inside a
    // ContextMenuOverlay, as it does on this page. Other mouse buttons do nothing.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::RightButton) ContextMenuOverlay::of(this)->show();
    }
};

// Holds the values the samples work on and reports every event in one label. The controls are
// given their parameters when made, so a change goes into the page's members first, and then the
// inputs are rebuilt or the zoom pill gets new parameters.
class InputsPage : public QWidget {
public:
    InputsPage() {
        // Has to come first: the lock callback uses the application without checking that there is
        // one, and the inputs and the output board read from it.
        galleryApp();
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(24, 16, 24, 16);
        // Created before the controls because their callbacks write to it through say(), though it
        // is placed at the bottom of the page.
        _last = new QLabel(QStringLiteral("Last report: none"));
        _last->setObjectName(QStringLiteral("inputsLastReport"));
        // This container stays in place for the life of the page; rebuildInputs only swaps the
        // rows inside it, so the section around it is left alone.
        _inputs = new QWidget;
        _inputsRow = new QVBoxLayout(_inputs);
        _inputsRow->setContentsMargins(0, 0, 0, 0);
        col->addWidget(KitGallery::section(QStringLiteral("ToolInputButton: W/H with lock, X/Y, angle, disabled W/H; font size, "
                                                          "spacing, line spacing, offset, view mode"),
                                           {_inputs}, this));
        rebuildInputs();
        _zoom = new ZoomActionButton(zoomParams());
        col->addWidget(KitGallery::section(QStringLiteral("ZoomActionButton: minus, value (tap resets), plus"), {_zoom}, this));
        auto* overlay = new ContextMenuOverlay(new SampleCanvas, [] { return new MouseClickMenuWidget; });
        overlay->setMinimumSize(460, 460);
        col->addWidget(KitGallery::section(QStringLiteral("ContextMenuOverlay over a sample canvas; OutputBoard"),
                                           {overlay, new OutputBoardView}, this));
        col->addWidget(_last);
        col->addStretch();
    }

private:
    void say(const QString& what) { _last->setText(QStringLiteral("Last report: ") + what); }

    // Makes one input for the given property. All inputs point to the same two text controllers,
    // so a value changed through one is changed for the others too. The controllers are members of
    // the page and keep their text when the inputs are rebuilt.
    ToolInputButton* input(NVLayerProperty property, const QString& title, bool enabled = true,
                           const QString& a = QString(), const QString& b = QString()) {
        ToolInputButton::Params p;
        p.property = property;
        p.title = title;
        p.firstLabel = a;
        p.secondLabel = b;
        p.enabled = enabled;
        p.height = 50;
        p.first = &_first;
        p.second = &_second;
        p.formatters = StringUtil::inputNumAndSettingDigit();
        p.value = _mode.label;
        p.viewMode = _mode;
        p.onSubmitted = [this](TextEditingController* c) { say(QStringLiteral("submit ") + c->text()); };
        p.onTapOutside = [this](const PointerPress&) { say(QStringLiteral("press outside")); };
        p.onStep = [this](ModifyType t, TextEditingController* c) {
            // Steps by one in either direction: "120.5" becomes "121.5" on a step up. Text that is
            // not a number counts as 0, so a step up from it gives "1". Without a controller the
            // step is only reported.
            if (c) c->setText(QString::number(c->text().toDouble() + (t == ModifyType::up ? 1 : -1)));
            say(t == ModifyType::up ? QStringLiteral("step up") : QStringLiteral("step down"));
        };
        p.onLock = [this] {
            PaintingBoard* board = Application::instance()->paintingBoard();
            // Flips the lock on the real board, which is where the state lives. With no board
            // nothing is flipped, but the press is still reported.
            if (board) board->ratioLocked = !board->ratioLocked;
            say(QStringLiteral("lock"));
            // The rebuilt inputs pick up the new lock state; the existing ones are not told about
            // it.
            rebuildInputs();
        };
        p.onViewModeChanged = [this](const ToolInputButtonEntity& e) {
            // Stored before the rebuild, because input() copies the mode and its label into each
            // new control.
            _mode = e;
            say(QStringLiteral("view mode ") + e.label);
            rebuildInputs();
        };
        return new ToolInputButton(std::move(p));
    }

    // Throws away the current rows and makes them again from the page's state. It runs once from
    // the constructor, when there is nothing to remove, and later from the callbacks of the inputs
    // themselves.
    void rebuildInputs() {
        while (QLayoutItem* item = _inputsRow->takeAt(0)) {
            // takeAt hands over the layout item but leaves its widget alive. The widget is deleted
            // later and not at once because this may be running inside a callback of a button in
            // that very row, which must survive until the call has returned.
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        auto row = [this](const QList<QWidget*>& inputs) {
            auto* w = new QWidget;
            auto* h = new QHBoxLayout(w);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(16);
            for (QWidget* i : inputs) h->addWidget(i);
            h->addStretch();
            _inputsRow->addWidget(w);
        };
        row({input(NVLayerProperty::width, QStringLiteral("Size"), true, QStringLiteral("W"), QStringLiteral("H")),
             input(NVLayerProperty::x, QStringLiteral("Position"), true, QStringLiteral("X"), QStringLiteral("Y")),
             input(NVLayerProperty::angle, QStringLiteral("Rotate")),
             input(NVLayerProperty::width, QStringLiteral("Disabled"), false, QStringLiteral("W"), QStringLiteral("H"))});
        row({input(NVLayerProperty::fontSize, QStringLiteral("Font size")),
             input(NVLayerProperty::fontSpace, QStringLiteral("Spacing")),
             input(NVLayerProperty::fontLineSpace, QStringLiteral("Line spacing")),
             input(NVLayerProperty::offset, QString()), input(NVLayerProperty::viewMode, QStringLiteral("View"))});
    }

    // Derives the pill's parameters from the current ratio, so they have to be made and set again
    // after each change; 0.75 shows as "75". In this code zoomOut raises the ratio and the other
    // action lowers it, so zoomInEnable guards the lower limit and zoomOutEnable the upper one.
    ZoomActionButton::Params zoomParams() {
        ZoomActionButton::Params p;
        p.value = QString::number(qRound(_zoomRatio * 100));
        p.zoomInEnable = _zoomRatio > 0.25;
        p.zoomOutEnable = _zoomRatio < 5;
        p.onPressed = [this](ZoomAction a) {
            // Moves by a quarter within 0.25 to 5. Quarters are exact in a double, so the ratio
            // hits the limits precisely and the comparisons above switch the buttons off there:
            // 4.75 goes to 5 and zoomOutEnable becomes false.
            _zoomRatio = std::clamp(_zoomRatio + (a == ZoomAction::zoomOut ? 0.25 : -0.25), 0.25, 5.0);
            _zoom->setParams(zoomParams());
        };
        p.onReset = [this] {
            // The same value as the member's initial one; change both together.
            _zoomRatio = 0.75;
            _zoom->setParams(zoomParams());
        };
        return p;
    }

    TextEditingController _first{QStringLiteral("120.5")};
    TextEditingController _second{QStringLiteral("80")};
    ToolInputButtonEntity _mode{ViewModeType::fill, QStringLiteral("Fill")};
    double _zoomRatio = 0.75;
    QLabel* _last = nullptr;
    QWidget* _inputs = nullptr;
    QVBoxLayout* _inputsRow = nullptr;
    ZoomActionButton* _zoom = nullptr;
};

// Order 70, the highest of the registered pages, lists this one last.
const bool registered = KitGallery::addPage(QStringLiteral("Inputs"), 70, [] { return new InputsPage; });

}  // namespace

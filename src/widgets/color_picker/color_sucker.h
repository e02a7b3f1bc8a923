#pragma once
// The eyedropper: a transparent layer over the whole application window that reads the colour
// 7 px left of and 35 px below the pointer from one picture of the application, taken at the
// first pointer move. Every move reports the colour found; a press of exactly the primary button
// reports the last one as the pick and closes. Escape closes without a pick.
#include <QCursor>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

class ModalRoute;

struct ColorSuckerState {
    QRgb sampledColor = 0xFFFFFFFF;
    std::optional<QImage> capturedImage;
    bool capturing = false;
    std::optional<QCursor> cursor;
};

class ColorSucker : public QWidget {
    Q_OBJECT
public:
    using ColorCallback = std::function<void(QRgb)>;

    ColorSucker(ColorCallback onHoverColor, ColorCallback onPickColor, QWidget* parent = nullptr);

    // Shows an eyedropper over the application window of `opener`, behind a transparent barrier.
    static ModalRoute* open(QWidget* opener, ColorCallback onHoverColor, ColorCallback onPickColor);

    // One picture of the application as the user sees it: `root` and every other visible top-level
    // window of the application but `exclude`, each at its place relative to `root`, one pixel per
    // logical pixel. A null image when `root` is absent or gives an empty grab.
    static QImage captureApplication(QWidget* root, const QWidget* exclude);

    // The colour at a pointer position in a picture (transparent black outside it).
    static QRgb sampleAt(const QImage& image, QPointF position);

    // The eyedropper cursor: glyph U+E68B at 32 px in black, padded 14 rows on top, hot spot (14, 0).
    static QCursor makeCursor();

    const ColorSuckerState& state() const { return _state; }
    int captureCount() const { return _captureCount; }
    // Later callbacks keep the picture and the sampled colour.
    void setCallbacks(ColorCallback onHoverColor, ColorCallback onPickColor);

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void hover(QPointF position);
    void captureScreen();
    void calculatePixel(QPointF position);

    ColorCallback _onHoverColor;
    ColorCallback _onPickColor;
    ColorSuckerState _state;
    int _captureCount = 0;
    // The first move waits for the picture; later ones report at once.
    std::optional<QPointF> _waitingMove;
};

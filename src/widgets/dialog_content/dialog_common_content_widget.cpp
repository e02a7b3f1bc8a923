/*
 * Builds a dialog frame once in the constructor and afterwards only repositions it. The box is a
 * column of title bar and content; its layout sizes both whenever the box changes. Each resize of
 * the frame goes through placeBox(), which derives the box from the requested size and the room
 * there is, and the box then cuts a new mask for its corners. The close button does nothing but
 * run the caller's callback.
 */
#include "widgets/dialog_content/dialog_common_content_widget.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/dialog_content/glyph_button.h"

namespace {

constexpr int kTitleBarHeight = 42;
constexpr int kTitlePadding = 10;
// Shared by the mask and the painted outline of the box, which have to agree or the corners would
// show a gap or a cut.
constexpr int kRadius = 8;

// The title bar: the theme's light primary under the background image (cover, centred, repeated
// down the bar).
class TitleBar : public QWidget {
public:
    explicit TitleBar(QWidget* parent) : QWidget(parent) {
        setFixedHeight(kTitleBarHeight);
        _image.load(QStringLiteral(":/assets/images/bg/nav_background.png"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ThemeDataExtension::primaryColor10());
        // Without the image the plain colour stays, and the divisions below never see an empty
        // size.
        if (_image.isNull()) return;
        const QSizeF img = _image.size();
        // The larger ratio makes the image cover the bar both ways. For a 600 × 42 bar and a 300 ×
        // 42 image the ratios are 2 and 1, so it is drawn at 600 × 84 from y = −21, and the one
        // copy reaches down to 63, past the bar's end.
        const double scale = std::max(width() / img.width(), height() / img.height());
        const QSizeF drawn = img * scale;
        const double x = (width() - drawn.width()) / 2;
        double y = (height() - drawn.height()) / 2;
        // Repeated vertically (only shows when the bar is taller than the cover size).
        while (y > 0) y -= drawn.height();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (; y < height(); y += drawn.height()) p.drawPixmap(QRectF(QPointF(x, y), drawn), _image, _image.rect());
    }

private:
    QPixmap _image;
};

// The white box, its children clipped to its rounded outline.
class RoundedBox : public QWidget {
public:
    explicit RoundedBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_StyledBackground, false); }

protected:
    void resizeEvent(QResizeEvent*) override {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
        // The mask is in the widget's own coordinates, so it has to be rebuilt for each size. It
        // clips the children as well, which the painted outline alone would not do, and presses
        // outside it do not reach the box.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }
    // Presses on the box stay in the dialog.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

}  // namespace

// The requested size is rounded to whole pixels and kept in _boxSize, so a box shrunk by a small
// window can grow back later. Everything created here hangs under the frame in Qt's parent tree
// and is deleted with it.
DialogCommonContentWidget::DialogCommonContentWidget(const QString& title, double width, double height,
                                                     const QString& iconKind, std::function<void()> closeCallback,
                                                     QWidget* content, bool scrollable, Qt::Alignment alignment,
                                                     QWidget* parent)
    : QWidget(parent), _boxSize(qRound(width), qRound(height)), _alignment(alignment), _content(content) {
    setObjectName(QStringLiteral("DialogCommonContentWidget"));
    _box = new RoundedBox(this);
    _box->setObjectName(QStringLiteral("dialogBox"));
    _box->resize(_boxSize);
    auto* col = new QVBoxLayout(_box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    _titleBar = new TitleBar(_box);
    _titleBar->setObjectName(QStringLiteral("dialogTitleBar"));
    auto* row = new QHBoxLayout(_titleBar);
    row->setContentsMargins(kTitlePadding, 0, kTitlePadding, 0);
    row->setSpacing(0);
    // Balances the 24 given to the close button on the other side, so the title centres on the bar
    // and not on the space left of the button.
    row->addSpacing(24);
    _title = new QLabel(title, _titleBar);
    _title->setObjectName(QStringLiteral("dialogTitle"));
    _title->setAlignment(Qt::AlignCenter);
    QFont tf = _title->font();
    tf.setPixelSize(14);
    tf.setWeight(QFont::Medium);
    _title->setFont(tf);
    QPalette tp = _title->palette();
    // A label draws its text in the WindowText role.
    tp.setColor(QPalette::WindowText, QColor(0xFF131A20));
    _title->setPalette(tp);
    row->addWidget(_title, 1);
    // The kind selects the glyph only; both glyphs run the same callback.
    const char16_t glyph = iconKind == QLatin1String("close") ? IconFont::close : IconFont::minimise;
    _closeButton = new GlyphButton(glyph, 24, Qt::black, _titleBar);
    _closeButton->setObjectName(QStringLiteral("dialogCloseButton"));
    // The callback is moved into the connection, which ends with the frame. An empty one leaves
    // the button without effect.
    connect(_closeButton, &QAbstractButton::clicked, this, [cb = std::move(closeCallback)] {
        if (cb) cb();
    });
    row->addWidget(_closeButton, 0, Qt::AlignVCenter);
    col->addWidget(_titleBar);

    if (_content) {
        if (scrollable) {
            _scroll = new QScrollArea(_box);
            _scroll->setObjectName(QStringLiteral("dialogContentScroll"));
            _scroll->setFrameShape(QFrame::NoFrame);
            // The content is resized with the viewport and scrolls once its minimum height exceeds
            // it. Without this it would keep its own size and not follow the box's width.
            _scroll->setWidgetResizable(true);
            _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            _scroll->viewport()->setAutoFillBackground(false);
            _scroll->setWidget(_content);
            col->addWidget(_scroll, 1);
        } else {
            _content->setParent(_box);
            // The stretch gives the content all the height left under the fixed title bar.
            col->addWidget(_content, 1);
        }
    } else {
        // With no content the stretch takes the spare height and keeps the title bar at the top.
        col->addStretch(1);
    }
}

// The box is in no layout of the frame, so nothing else would move it when the frame changes size.
void DialogCommonContentWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeBox();
}

void DialogCommonContentWidget::placeBox() {
    // Never larger than the dialog area: a narrow or low window shrinks the box, and the content
    // scrolls where it is scrollable.
    const QRect r = QStyle::alignedRect(layoutDirection(), _alignment, _boxSize.boundedTo(size()), rect());
    // A requested 800 × 600 box lands at (100, 50) in a 1000 × 700 frame and becomes 700 × 500 at
    // (0, 0) in a 700 × 500 one. Left and right alignments are mirrored in a right-to-left layout.
    _box->setGeometry(r);
}

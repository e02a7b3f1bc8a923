/*
 * Keeps one scroll area in step with two shared positions: a bar's movement goes into its position
 * through setOffset(), and layoutContent() writes the positions back to the bars after a change of
 * display or viewport size. The positions are borrowed and may be null, in which case that bar
 * works alone.
 */
#include "pages/image_conversion/edit_image_conversion/image_scroll_view.h"

#include <QScrollBar>
#include <cmath>

void ImageScrollPosition::setOffset(double offset) {
    // An equal value emits nothing, which stops the echo when a bar is set from its own position.
    if (offset == _offset) return;
    _offset = offset;
    emit changed(offset);
}

ImageScrollView::ImageScrollView(ImageScrollPosition* horizontal, ImageScrollPosition* vertical, QWidget* parent)
    : QScrollArea(parent), _h(horizontal), _v(vertical) {
    setObjectName(QStringLiteral("imageScrollView"));
    setFrameShape(QFrame::NoFrame);
    // The content's size is set in layoutContent() instead, so that it can exceed the viewport and
    // scroll.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    viewport()->setAutoFillBackground(false);
    _content = new QWidget();
    _content->setObjectName(QStringLiteral("imageScrollContent"));
    _content->setAutoFillBackground(false);
    setWidget(_content);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (_h) _h->setOffset(v);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (_v) _v->setOffset(v);
    });
}

void ImageScrollView::setPicture(QWidget* picture, QSizeF displaySize) {
    _picture = picture;
    picture->setParent(_content);
    setDisplaySize(displaySize);
    picture->show();
}

void ImageScrollView::setDisplaySize(QSizeF displaySize) {
    _display = displaySize;
    layoutContent();
}

// With content 360 wide and a picture 300 wide this gives 30; content exactly as wide as the
// picture gives 0.
double ImageScrollView::centringOffset() const {
    return std::max(0, (_content->width() - int(std::round(_display.width()))) / 2);
}

void ImageScrollView::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    layoutContent();
}

void ImageScrollView::layoutContent() {
    const QSize view = viewport()->size();
    const int w = int(std::round(_display.width())), h = int(std::round(_display.height()));
    _content->resize(std::max(w, view.width()), std::max(h, view.height()));
    if (_picture) _picture->setGeometry(int(centringOffset()), 0, w, h);
    // Back to the shared positions: a new content size may have clamped them.
    if (_h) horizontalScrollBar()->setValue(int(std::lround(_h->offset())));
    if (_v) verticalScrollBar()->setValue(int(std::lround(_v->offset())));
}

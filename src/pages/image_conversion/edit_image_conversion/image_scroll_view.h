#pragma once
// The scroll arrangement the crop and eraser pages share with the edit page: one scroll area with
// both bars always shown, over the scroll positions the edit page keeps, holding a content box at
// least as large as the viewport with the picture centred horizontally at its top.
#include <QObject>
#include <QScrollArea>
#include <QSizeF>

// One shared scroll position (offset in view units).
class ImageScrollPosition : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    double offset() const { return _offset; }
    void setOffset(double offset);

signals:
    void changed(double offset);

private:
    double _offset = 0;
};

class ImageScrollView : public QScrollArea {
    Q_OBJECT
public:
    ImageScrollView(ImageScrollPosition* horizontal, ImageScrollPosition* vertical, QWidget* parent = nullptr);
    // Puts `picture` (display size) into the content box; the view takes it.
    void setPicture(QWidget* picture, QSizeF displaySize);
    void setDisplaySize(QSizeF displaySize);
    // Where the picture's left edge sits in the content: more than 0 only for a picture narrower
    // than the viewport.
    double centringOffset() const;
    QWidget* content() const { return _content; }
    QWidget* picture() const { return _picture; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void layoutContent();

    ImageScrollPosition* _h;
    ImageScrollPosition* _v;
    QWidget* _content = nullptr;
    QWidget* _picture = nullptr;
    QSizeF _display;
};

#pragma once
// The standard frame of the large dialogs: a white box with corner radius 8, a 42-high title bar
// (title centred, a close or minimise glyph at the right) and the caller's content below it. The
// frame fills the dialog area and places its box by the alignment (centre by default), never larger
// than that area. It never closes itself: the close callback pops the dialog and does what else the
// caller needs.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;
class QScrollArea;

class DialogCommonContentWidget : public QWidget {
    Q_OBJECT
public:
    // `iconKind` "close" shows the close glyph, anything else the minimise glyph. The frame takes
    // ownership of `content`.
    DialogCommonContentWidget(const QString& title, double width, double height, const QString& iconKind,
                              std::function<void()> closeCallback, QWidget* content, bool scrollable = false,
                              Qt::Alignment alignment = Qt::AlignCenter, QWidget* parent = nullptr);

    QWidget* box() const { return _box; }
    QWidget* titleBar() const { return _titleBar; }
    QLabel* titleLabel() const { return _title; }
    QAbstractButton* closeButton() const { return _closeButton; }
    QWidget* content() const { return _content; }
    // The scroll view around the content, when scrollable.
    QScrollArea* scrollArea() const { return _scroll; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void placeBox();

    QSize _boxSize;
    Qt::Alignment _alignment;
    QWidget* _box = nullptr;
    QWidget* _titleBar = nullptr;
    QLabel* _title = nullptr;
    QAbstractButton* _closeButton = nullptr;
    QWidget* _content = nullptr;
    QScrollArea* _scroll = nullptr;
};

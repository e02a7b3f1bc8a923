#pragma once
// The system font tab: `FontList` registers a FontSystemController unless one is registered,
// rebuilds on "font_list_update" and removes the controller it registered when it goes.
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "core/metadata/fontlist_model.h"

#include "pages/canvas_design/font_display_widget/font_system_controller.h"
class LazyCellList;
class QLabel;
class QStackedLayout;
class QToolButton;

// One system font: the name at 24 px in its own family with the star, the name at 12 px below.
class FontSystemRow : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;
    FontSystemRow(int index, FontSystemController* controller, QWidget* parent = nullptr);
    void refresh();
    QToolButton* starButton() const { return _star; }
    bool highlighted() const { return _highlighted; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int _index;
    FontSystemController* _controller;
    QLabel* _name;
    QLabel* _small;
    QToolButton* _star;
    bool _highlighted = false;
};

class FontList : public QWidget {
    Q_OBJECT
public:
    explicit FontList(QWidget* parent = nullptr);
    ~FontList() override;
    FontSystemController* controller() const { return _controller; }
    LazyCellList* list() const { return _list; }
    QString state() const;  // "loading", "list" or "empty"

private:
    void rebuild();
    QPointer<FontSystemController> _controller;
    bool _registered = false;
    QStackedLayout* _stack;
    QLabel* _empty;
    LazyCellList* _list;
};

// The tab's content: the list filling the remaining space.
class FontSystemWidget : public QWidget {
    Q_OBJECT
public:
    explicit FontSystemWidget(QWidget* parent = nullptr);
    FontList* fontList() const { return _list; }

private:
    FontList* _list;
};

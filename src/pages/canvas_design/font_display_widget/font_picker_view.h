#pragma once
// The online font list (`FontPickerView`) and the favourites list (`FontCollectedWidget`). Each
// registers its FontPickerController under its tag unless one is registered, rebuilds on
// "font_list_update", and removes the controller it registered when it goes.
#include <QPointer>
#include <QWidget>
#include <vector>

#include "core/metadata/fontlist_model.h"

#include "pages/canvas_design/font_display_widget/font_picker_controller.h"
class LazyCellList;
class QLabel;
class QStackedLayout;

class FontListViewBase : public QWidget {
    Q_OBJECT
public:
    ~FontListViewBase() override;
    FontPickerController* controller() const { return _controller; }
    LazyCellList* list() const { return _list; }
    // "loading", "list" or "empty".
    QString state() const;

protected:
    FontListViewBase(const QString& tag, QWidget* parent);
    void start();
    virtual std::vector<FontListData> records() const = 0;
    virtual void tap(int index) = 0;
    virtual void star(int index) = 0;

private:
    void rebuild();
    QString _tag;
    QPointer<FontPickerController> _controller;
    bool _registered = false;
    std::vector<FontListData> _records;
    QStackedLayout* _stack = nullptr;
    QWidget* _loading = nullptr;
    QLabel* _empty = nullptr;
    LazyCellList* _list = nullptr;
};

class FontPickerView : public FontListViewBase {
    Q_OBJECT
public:
    explicit FontPickerView(QWidget* parent = nullptr);

protected:
    std::vector<FontListData> records() const override;
    void tap(int index) override;
    void star(int index) override;
};

class FontCollectedWidget : public FontListViewBase {
    Q_OBJECT
public:
    explicit FontCollectedWidget(QWidget* parent = nullptr);

protected:
    std::vector<FontListData> records() const override;
    void tap(int index) override;
    void star(int index) override;
};

// A small turning arc in the theme's primary colour, the lists' loading state.
class FontLoadingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit FontLoadingIndicator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    int _angle = 0;
};

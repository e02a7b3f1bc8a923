#pragma once
// The layer tree panel over the top-right corner of the canvas: open, a 308-px column with the
// "LAYERS" header, the rows and the GROUP / UNGROUP / NEW / DELETE bar; closed, a small tab at the
// right edge. Laid over a parent without a layout, it keeps itself at the parent's top-right
// corner; in a layout, its size policy says the same (fixed width, full height when open). It
// shows what LayerTreeController holds and rebuilds under its "LayerTreeView" id.
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "pages/canvas_design/layer_tree/layer_tree_controller.h"

class CustomReorderAbleListView;
class LayerTile;
class QStackedLayout;

// An icon over a one-line label; tinted by its enabled look.
class LayerFunctionButton : public QAbstractButton {
    Q_OBJECT
public:
    LayerFunctionButton(const QString& labelKey, const QString& iconPath, bool tinted, QWidget* parent = nullptr);
    void setLooksEnabled(bool on);
    bool looksEnabled() const { return _looksEnabled; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString _label;
    QImage _icon;
    bool _tinted;
    bool _looksEnabled = true;
};

class LayerTreeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 308;

    explicit LayerTreeView(QWidget* parent = nullptr);
    ~LayerTreeView() override;

    LayerTreeController* controller() const;
    CustomReorderAbleListView* list() const { return _list; }
    LayerTile* tile(int row) const;
    QWidget* openPanel() const { return _open; }
    QWidget* closedTab() const { return _closed; }
    QAbstractButton* closeButton() const { return _close; }
    LayerFunctionButton* groupButton() const { return _group; }
    LayerFunctionButton* ungroupButton() const { return _ungroup; }
    LayerFunctionButton* newButton() const { return _new; }
    LayerFunctionButton* deleteButton() const { return _delete; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    void rebuild();
    QWidget* buildOpenPanel();
    QWidget* buildClosedTab();
    // Over a parent whose layout does not hold it: at the parent's top-right, open as tall as it.
    void placeInParent();
    LayerTile* tileAt(const QPoint& contentPos, QPoint* local) const;

    QPointer<LayerTreeController> _controller;
    bool _ownsController = false;
    QStackedLayout* _stack = nullptr;
    QWidget* _open = nullptr;
    QWidget* _closed = nullptr;
    CustomReorderAbleListView* _list = nullptr;
    // The rows the list was last given.
    std::vector<LayerTreeEntry> _shown;
    QAbstractButton* _close = nullptr;
    LayerFunctionButton* _group = nullptr;
    LayerFunctionButton* _ungroup = nullptr;
    LayerFunctionButton* _new = nullptr;
    LayerFunctionButton* _delete = nullptr;
    // A press on the rows that may still become a tap (no drag, no double tap).
    bool _tapPending = false;
    bool _swallowRelease = false;
    QPoint _pressPos;
    // The text whose editor was open when the press came (the press closes it).
    QString _pressClosedEditorOf;
};

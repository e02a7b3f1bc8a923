#pragma once
// One row of the LAYERS panel, painted: indent, fold arrow (containers), type view (folder glyph,
// image or outline thumbnail), name or rename field, print-then-cut hint, eye. The row takes no
// press itself, so the reorderable list can start a drag from anywhere on it; the panel hands
// it taps and double taps that did not become drags.
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "pages/canvas_design/layer_tree/layer_tree_controller.h"

#include <QLineEdit>
class PelTooltip;

class LayerTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kTypeSize = 24;
    static constexpr int kGlyphSize = 16;

    LayerTile(LayerTreeController* controller, const LayerTreeEntry& entry, int index, QWidget* parent = nullptr);

    // Shows `entries[index]`; a kept row is bound again at each rebuild.
    void bind(const LayerTreeEntry& entry, int index);

    const LayerTreeEntry& entry() const { return _entry; }
    int index() const { return _index; }
    // What a row of this layer kind shows.
    bool isContainer() const;
    bool showsArrow() const { return isContainer(); }
    bool showsHint() const;
    // The name shown: the layer's own (also an empty one), else its kind's text.
    QString name() const;
    QLineEdit* renameField() const { return _rename; }
    QWidget* hintView() const;

    QRect arrowRect() const;
    QRect typeRect() const;
    QRect nameRect() const;
    QRect hintRect() const;
    QRect eyeRect() const;

    // A press and release that did not drag, at a point of the row.
    // `closedEditorOf`: the layer whose on-canvas editor the press closed, if any.
    void tap(const QPoint& pos, Qt::KeyboardModifiers modifiers, const QString& closedEditorOf = {});
    void doubleTap(const QPoint& pos);

    QSize sizeHint() const override { return QSize(308, kHeight); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void syncRename();
    void syncHint();
    void paintTypeView(QPainter& p, const QRect& r);

    LayerTreeController* _controller;
    LayerTreeEntry _entry;
    int _index = 0;
    QPointer<QLineEdit> _rename;
    QPointer<PelTooltip> _hint;
};

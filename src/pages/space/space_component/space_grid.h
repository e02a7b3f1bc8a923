#pragma once
// The cloud space's card grid: a vertical scrolling grid of equal cells (columns, gaps, a width
// to height ratio) that holds widgets only for the cells in view. Cells are keyed: a key that
// stays in view keeps its widget (and so its hover or open rename) across new lists, a position
// that comes to hold another key gets a new widget. Appending entries makes no shown widget anew.
#include <QAbstractScrollArea>
#include <QHash>
#include <QStringList>
#include <functional>

class SpaceGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kRowGap = 15;
    static constexpr int kColumnGap = 16;
    static constexpr double kRatio = 0.8359375;
    // Makes the widget of entry `index` (its key is keys()[index]) inside `parent`.
    using Maker = std::function<QWidget*(int index, QWidget* parent)>;

    explicit SpaceGrid(QWidget* parent = nullptr);

    void setColumns(int columns);
    int columns() const { return _columns; }
    void setRatio(double ratio);
    // Keys may repeat: a repeated key is told apart by its occurrence.
    void setEntries(const QStringList& keys, Maker make);
    const QStringList& keys() const { return _keys; }
    QSizeF cellSize() const;
    // The widgets in view, by entry index.
    QList<QWidget*> cards() const;
    QWidget* cardAt(int index) const;
    QWidget* cardFor(const QString& key) const { return _cards.value(key); }
    // How many widgets have been made so far.
    int madeCount() const { return _made; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateRange();
    void placeCards();

    int _columns = 7;
    double _ratio = kRatio;
    QStringList _keys;  // unique keys, in entry order
    Maker _make;
    QHash<QString, QWidget*> _cards;
    int _made = 0;
};

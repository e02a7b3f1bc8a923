#pragma once
// A segmented switch between typed choices: a rounded grey box with one equal-width segment per
// choice, the selected one white with its label in the primary colour at weight 600. A tap
// selects its entry and reports it, also when it was selected already. The selected entry is taken
// from the initial choice once; later rebuilds with another initial choice keep it.
//
// moc takes no templates: ToggleSwitchView is the widget, ToggleSwitchButton<T> its typed form.
#include <QColor>
#include <QWidget>
#include <functional>
#include <vector>

class ToggleSwitchView : public QWidget {
    Q_OBJECT
public:
    struct Geometry {
        int width = 0;
        int height = 0;
        double cornerRadius = 21;
        int padding = 2;
    };

    ToggleSwitchView(Geometry geometry, QWidget* parent = nullptr);

    // The segment rectangles, in widget coordinates.
    QList<QRectF> segmentRects() const;
    QSize sizeHint() const override { return {_geometry.width, _geometry.height}; }

signals:
    void segmentTapped(int index);

protected:
    virtual int segmentCount() const = 0;
    virtual QString segmentLabel(int index) const = 0;
    virtual bool segmentSelected(int index) const = 0;

    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    int segmentAt(QPointF p) const;
    QRectF boxRect() const;

    Geometry _geometry;
    int _pressed = -1;
};

template <class T>
struct ToggleSwitchEntry {
    T value;
    QString label;
    // Entries are the same choice when their values are equal.
    bool operator==(const ToggleSwitchEntry& o) const { return value == o.value; }
};

template <class T>
class ToggleSwitchButton : public ToggleSwitchView {
public:
    using Entry = ToggleSwitchEntry<T>;

    ToggleSwitchButton(std::vector<Entry> entries, Entry initial, std::function<void(const Entry&)> onChanged,
                       Geometry geometry, QWidget* parent = nullptr)
        : ToggleSwitchView(geometry, parent),
          _entries(std::move(entries)),
          _entry(std::move(initial)),
          _onChanged(std::move(onChanged)) {
        QObject::connect(this, &ToggleSwitchView::segmentTapped, this, [this](int i) {
            _entry = _entries[size_t(i)];
            update();
            if (_onChanged) _onChanged(_entry);
        });
    }

    // The owner's rebuild: new choices and callback; the selected entry stays.
    void rebuild(std::vector<Entry> entries, const Entry& /*initial*/, std::function<void(const Entry&)> onChanged) {
        _entries = std::move(entries);
        _onChanged = std::move(onChanged);
        update();
    }

    const Entry& selected() const { return _entry; }
    const std::vector<Entry>& entries() const { return _entries; }

protected:
    int segmentCount() const override { return int(_entries.size()); }
    QString segmentLabel(int i) const override { return _entries[size_t(i)].label; }
    bool segmentSelected(int i) const override { return _entries[size_t(i)].value == _entry.value; }

private:
    std::vector<Entry> _entries;
    Entry _entry;
    std::function<void(const Entry&)> _onChanged;
};

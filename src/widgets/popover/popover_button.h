#pragma once
// The controls that open a floating list under themselves: PopoverButton (menu titles),
// PopoverSelectedEffectButton (tool-bar buttons, grey while open), PopOverCustomButton (a pill
// value field) in the popover, and PelCustomPopupMenuButton/CustomPopupMenuButton in the menu
// facility. Entries are built by the caller each time the list opens; they close the popover
// themselves (closePopover) and act. Open flags clear on whatever closes the popover.
#include <QColor>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "widgets/popover/popover.h"

// Builds the entry views of one opening.
using PopoverEntries = std::function<QList<QWidget*>()>;

namespace PopoverButtons {
inline constexpr double kRowHeight = 36;
inline constexpr double kListExtra = 20;
// n x 36 + 20, 0 without entries.
double listHeight(int entries);
// A scrolling list of the entries with padding on every side.
QWidget* entryList(const QList<QWidget*>& entries, int padding);
}  // namespace PopoverButtons

// A press-and-release inside the widget is a tap; subclasses say when taps count.
class TapArea : public QWidget {
    Q_OBJECT
public:
    explicit TapArea(QWidget* parent = nullptr) : QWidget(parent) {}

signals:
    void tapped();

protected:
    virtual bool acceptsTaps() const { return true; }
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool hovered() const { return _hovered; }
    bool pressed() const { return _pressed; }

private:
    bool _pressed = false;
    bool _hovered = false;
};

class PopoverButton : public TapArea {
    Q_OBJECT
public:
    struct Options {
        std::optional<BoxConstraints> popoverConstraints;
        double buttonMinWidth = 0;
        double buttonHeight = 0;
        std::optional<double> popoverHeight;
        bool flatButton = true;
        int listPadding = 0;
        std::function<void()> callback;
        bool enabled = true;
    };
    PopoverButton(PopoverEntries entries, QWidget* anchor, Options options, QWidget* parent = nullptr);

    static constexpr double kArrowDxOffset = 0;
    static constexpr double kArrowDyOffset = 8;
    // The popover of the last opening (tests and owners that must watch it).
    const PopoverHandle& lastPopover() const { return _last; }
    void open();
    // New popover limits for the next opening (an entry builder may set them while it runs).
    void setPopoverLimits(std::optional<BoxConstraints> constraints, std::optional<double> height) {
        _o.popoverConstraints = constraints;
        _o.popoverHeight = height;
    }
    const Options& options() const { return _o; }

protected:
    bool acceptsTaps() const override;
    void paintEvent(QPaintEvent* e) override;

private:
    PopoverEntries _entries;
    Options _o;
    PopoverHandle _last;
};

class PopoverSelectedEffectButton : public TapArea {
    Q_OBJECT
public:
    PopoverSelectedEffectButton(PopoverEntries entries, QWidget* anchor, std::optional<BoxConstraints> constraints,
                                bool enabled = true, QWidget* parent = nullptr);

    static constexpr double kArrowDxOffset = -20;
    static constexpr double kArrowDyOffset = 14;
    static constexpr int kListPadding = 10;
    static QColor openColor() { return QColor(0xFFF4F4F4); }

    bool isOpen() const { return _open; }
    void setTappable(bool enabled) {
        _enabled = enabled;
        update();
    }
    const PopoverHandle& lastPopover() const { return _last; }
    void open();
    // Limits of the next opening (an entry builder may set them while it runs).
    void setConstraints(std::optional<BoxConstraints> constraints) { _constraints = constraints; }

protected:
    bool acceptsTaps() const override { return _enabled; }
    void paintEvent(QPaintEvent* e) override;

private:
    PopoverEntries _entries;
    std::optional<BoxConstraints> _constraints;
    bool _enabled;
    bool _open = false;
    PopoverHandle _last;
};

class PopOverCustomButton : public TapArea {
    Q_OBJECT
public:
    // `labelColor`: the label style's colour, when it has one.
    PopOverCustomButton(PopoverEntries choices, QWidget* label, std::optional<QColor> labelColor,
                        std::optional<int> visibleRows = std::nullopt, QWidget* parent = nullptr);

    static constexpr double kMaxWidth = 440;
    static constexpr double kHeight = 38;
    static constexpr double kRowHeight = 38;
    static constexpr int kListPadding = 10;

    bool isOpen() const { return _open; }
    const PopoverHandle& lastPopover() const { return _last; }
    QColor arrowColor() const { return _arrowColor; }
    void open();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    PopoverEntries _choices;
    std::optional<int> _visibleRows;
    QColor _arrowColor;
    bool _open = false;
    QWidget* _arrow = nullptr;
    PopoverHandle _last;
};

class CustomPopupMenuButton : public TapArea {
    Q_OBJECT
public:
    struct Options {
        QPointF offset;
        bool enabled = true;
        QColor color = Qt::white;
        std::optional<BoxConstraints> constraints;
        std::function<void()> onOpened;
        std::function<void()> onCancelled;
        QSizeF arrowSize{0, 10};
    };
    CustomPopupMenuButton(PopoverEntries entryBuilder, QWidget* content, Options options, QWidget* parent = nullptr);

    const PopoverHandle& lastPopover() const { return _last; }
    // Builds the entries; opens the menu unless there are none.
    void showButtonPopOverMenu();
    QSize minimumSizeHint() const override { return {44, 44}; }

protected:
    bool acceptsTaps() const override { return _o.enabled; }

private:
    PopoverEntries _entries;
    Options _o;
    PopoverHandle _last;
};

// The anchor in a centred column inside a CustomPopupMenuButton.
class PelCustomPopupMenuButton : public QWidget {
    Q_OBJECT
public:
    PelCustomPopupMenuButton(PopoverEntries entries, QWidget* anchor, CustomPopupMenuButton::Options options,
                             QWidget* parent = nullptr);
    CustomPopupMenuButton* button() const { return _button; }

private:
    CustomPopupMenuButton* _button;
};

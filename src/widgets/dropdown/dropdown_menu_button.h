#pragma once
// The styled dropdown of the kit on QComboBox: a white bordered button showing the current entry
// or a hint, and a popup at most 200 high, as wide as the button, white with radius 14, moved 3 up,
// whose thin scroll bar is always shown. Disabled, it greys its entries and never opens. It keeps
// no value: a pick is reported and the owner sets the current entry again. The typed dropdowns
// (custom_dropdown_menu.h) sit on it.
#include <QComboBox>
#include <QPointer>

class DropdownMenuButton : public QComboBox {
    Q_OBJECT
public:
    struct Style {
        int width = 200;
        int height = 38;
        double radius = 8;
        QString hint;
        bool disabled = false;
        int menuMaxHeight = 200;
    };

    explicit DropdownMenuButton(Style style, QWidget* parent = nullptr);

    // Entry texts and the current one (-1: none, the hint shows).
    void setEntries(const QStringList& texts, int current);
    int currentEntry() const { return _current; }
    const Style& style() const { return _style; }
    bool isMenuDisabled() const { return _style.disabled; }

    static constexpr int kItemHeight = 40;
    static constexpr QRgb kTextColor = 0xFF5C636A;
    static constexpr QRgb kDisabledTextColor = 0xE5E5E6EB;

    void showPopup() override;
    void hidePopup() override;
    // The popup window while open.
    QWidget* popupWindow() const;
    // The soft shadow around the open menu (its elevation), a window of its own.
    QWidget* popupShadow() const;
    static constexpr int kShadowReach = 10;

signals:
    // The user chose the entry at `index` (its place among the entries as they are now); reported
    // just after the choice, from the event loop, so the owner may delete the dropdown in its
    // handler. Not reported when the owner removed that entry in between.
    void picked(int index);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // Where the entry that was at `index` showing `text` is now; -1 when it is gone.
    int entryNow(int index, const QString& text) const;

    Style _style;
    int _current = -1;
    QPointer<QWidget> _shadow;
};

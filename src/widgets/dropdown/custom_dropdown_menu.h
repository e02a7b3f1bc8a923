#pragma once
// The typed dropdowns: thin templates over DropdownMenuButton that keep the entries and hand the
// chosen one to the owner.
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "widgets/dropdown/dropdown_menu_button.h"

struct SelectValue;

// The text an entry shows (a SelectValue its `value`).
QString dropdownText(const SelectValue& v);
inline QString dropdownText(const QString& v) { return v; }
template <class T>
    requires std::is_arithmetic_v<T>
QString dropdownText(T v) {
    return QString::number(v);
}

namespace dropdown_detail {
template <class T>
int indexOf(const std::vector<T>& entries, const std::optional<T>& value,
            const std::function<bool(const T&, const T&)>& same) {
    if (!value) return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (same(entries[i], *value)) return int(i);
    return -1;
}
}  // namespace dropdown_detail

// Entries with a hint and a disabled state (used with SelectValue).
template <class T>
class CustomDropdownMenu : public DropdownMenuButton {
public:
    struct Options {
        double buttonHeight = 38;
        double buttonWidth = 200;
        double radius = 8;
        QString hint;
        std::optional<bool> disabled;
        double menuMaxHeight = 200;
    };
    // `same` tells the current value among the entries (by default: the same shown text).
    CustomDropdownMenu(std::optional<T> value, std::vector<T> items, std::function<void(const T&)> onChanged,
                       Options options, QWidget* parent = nullptr,
                       std::function<bool(const T&, const T&)> same = {})
        : DropdownMenuButton(Style{int(options.buttonWidth), int(options.buttonHeight), options.radius, options.hint,
                                   options.disabled.value_or(false), int(options.menuMaxHeight)},
                             parent),
          _items(std::move(items)), _onChanged(std::move(onChanged)),
          _same(same ? std::move(same)
                      : std::function<bool(const T&, const T&)>(
                            [](const T& a, const T& b) { return dropdownText(a) == dropdownText(b); })) {
        setValue(std::move(value));
        QObject::connect(this, &DropdownMenuButton::picked, this, [this](int i) {
            if (i >= 0 && size_t(i) < _items.size() && _onChanged) _onChanged(_items[size_t(i)]);
        });
    }
    // The owner's rebuild.
    void setValue(std::optional<T> value) {
        QStringList texts;
        for (const T& it : _items) texts << dropdownText(it);
        setEntries(texts, dropdown_detail::indexOf(_items, value, _same));
    }
    // The owner's rebuild with other entries. A pick still on its way reports the entry clicked
    // among these, or nothing when it is no longer one of them.
    void setItems(std::vector<T> items, std::optional<T> value) {
        _items = std::move(items);
        setValue(std::move(value));
    }
    const std::vector<T>& items() const { return _items; }

private:
    std::vector<T> _items;
    std::function<void(const T&)> _onChanged;
    std::function<bool(const T&, const T&)> _same;
};

// Plain values shown by their text: 38 high, no hint, never disabled.
template <class T>
class GenericDropdownMenu : public DropdownMenuButton {
public:
    GenericDropdownMenu(std::optional<T> value, std::vector<T> items, std::function<void(const T&)> onChanged,
                        double buttonWidth, double radius, QWidget* parent = nullptr)
        : DropdownMenuButton(Style{int(buttonWidth), 38, radius, QString(), false, 200}, parent),
          _items(std::move(items)), _onChanged(std::move(onChanged)) {
        setValue(std::move(value));
        QObject::connect(this, &DropdownMenuButton::picked, this, [this](int i) {
            if (i >= 0 && size_t(i) < _items.size() && _onChanged) _onChanged(_items[size_t(i)]);
        });
    }
    void setValue(std::optional<T> value) {
        QStringList texts;
        int current = -1;
        for (size_t i = 0; i < _items.size(); ++i) {
            texts << dropdownText(_items[i]);
            if (value && current < 0 && _items[i] == *value) current = int(i);
        }
        setEntries(texts, current);
    }
    const std::vector<T>& items() const { return _items; }

private:
    std::vector<T> _items;
    std::function<void(const T&)> _onChanged;
};

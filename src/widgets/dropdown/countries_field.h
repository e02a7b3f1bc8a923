#pragma once
// The read-only country field: a click focuses it and opens the country list above it, in a window
// that never takes the focus, so presses and scrolling in the list keep the field focused; a pick reports the
// country and drops the focus, which closes the list. The owner writes the chosen name into the
// text controller.
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <functional>

#include "foundation/extensions/text_editing_controller.h"
#include "foundation/manager/user_info.h"

class QListWidget;

class CountriesField : public QLineEdit {
    Q_OBJECT
public:
    CountriesField(TextEditingController* controller, QList<CountryInfo> countries,
                   std::function<void(const CountryInfo&)> onSelected, int width = 384, QWidget* parent = nullptr);
    ~CountriesField() override;

    // Shows at the next opening.
    void setCountries(QList<CountryInfo> countries) { _countries = std::move(countries); }

    bool isOpen() const { return _open; }
    // The list window while open.
    QWidget* listWindow() const { return _overlayEntry; }
    QListWidget* listView() const { return _list; }

    static constexpr int kHeight = 42;
    static constexpr int kListHeight = 288;
    static constexpr int kRowHeight = 36;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void openList();
    void closeList();
    void placeList();

    QList<CountryInfo> _countries;
    std::function<void(const CountryInfo&)> _onSelected;
    int _width;
    bool _open = false;
    QPointer<QWidget> _overlayEntry;
    QListWidget* _list = nullptr;
};

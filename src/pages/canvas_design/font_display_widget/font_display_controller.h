#pragma once
// The font panel's controller: the search text, the language filter and the session while the
// panel is open. It hands the search to the controller of the tab shown.
#include <QPointer>
#include <optional>
#include <vector>

#include "foundation/manager/user_info.h"
#include "platform/rx.h"
#include "platform/screen_controller.h"

class QLineEdit;

class FontDisplayController : public ScreenController {
    Q_OBJECT
public:
    explicit FontDisplayController(QObject* parent = nullptr);

    void onInit() override;
    void onReady() override;

    // The panel's search field (the controller reads its text and follows its focus).
    void setSearchField(QLineEdit* field);
    QLineEdit* searchField() const { return _field; }
    QString searchText() const;

    void submitSearch(int tab);
    void search(const std::optional<QString>& language);
    void searchCollect();
    void searchSystem();
    void handleSelectedLanguage(const SelectValue& value);

    std::vector<SelectValue> languages;
    Rx<int> selectedLanguage{0};
    Rx<bool> searchFocused{false};

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPointer<QLineEdit> _field;
};

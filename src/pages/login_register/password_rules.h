#pragma once
// The new-password rules of registration and of the forced password update, the field helpers the
// sign-in page's panes share, and the rule list shown under a password that breaks a rule.
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "foundation/extensions/text_editing_controller.h"

class QLabel;
class QLineEdit;
class PlainGlyphButton;

// One live rule: its translated text and whether the password keeps it.
struct PasswordRule {
    bool success = false;
    QString text;
    bool operator==(const PasswordRule&) const = default;
};

namespace PasswordRules {

// The three rules with their texts, none kept yet: 6 to 20 characters, a letter, a digit.
QList<PasswordRule> initial();
// The password as the rules judge it: blanks next to a word boundary removed.
QString judged(const QString& password);
// Sets each rule's `success` for the password; answers whether all hold.
bool check(QList<PasswordRule>& rules, const QString& password);

}  // namespace PasswordRules

namespace LoginPane {

// Binds the field to the controller through the filters; `onChanged` runs after an edit of the user
// that changed the text (not after a change the program makes).
void bindField(QLineEdit* edit, TextEditingController* controller, std::function<void()> onChanged,
               bool passwordFilters = false);
// The eye glyph at the right end of a password field; its press runs `onPress`.
PlainGlyphButton* addEye(QLineEdit* edit, std::function<void()> onPress);
// Shows the field hidden or plain, with the matching eye glyph.
void showHidden(QLineEdit* edit, PlainGlyphButton* eye, bool hidden);

}  // namespace LoginPane

// The rule list: a tick in green for a rule that holds, a cross in red for one that does not.
class PasswordRuleList : public QWidget {
    Q_OBJECT
public:
    explicit PasswordRuleList(QWidget* parent = nullptr);
    void setRules(const QList<PasswordRule>& rules);
    const QList<PasswordRule>& rules() const { return _rules; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QList<PasswordRule> _rules;
};

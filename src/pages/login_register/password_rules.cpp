/*
 * Judges a new password against three rules, and gives the sign-in panes their shared field
 * helpers and the widget that draws the rules. A password first passes through judged, and check
 * then marks each entry of a rule list that the caller keeps. That list goes to PasswordRuleList,
 * which repaints only when it differs. The field helpers tie a QLineEdit to a controller and
 * report the user's edits, while the caller keeps the hidden state and passes it back in.
 */
#include "pages/login_register/password_rules.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <memory>

#include "foundation/extensions/custom_filtering_text_input_formatter.h"
#include "localization/string_ext.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/plain_glyph_button.h"
#include "widgets/login_dialog/login_form_parts.h"
#include "widgets/text_field/line_edit_binding.h"

namespace {
constexpr int kRuleRowHeight = 20;
constexpr int kEyeSize = 18;
}  // namespace

QList<PasswordRule> PasswordRules::initial() {
    QList<PasswordRule> rules;
    // The order of these keys is the order of the results in check, so a rule added or moved here
    // must change there too.
    for (const char* key : {"LENGTH_6_20_CHARACTERS", "MUST_CONTAIN_LETTERS_CASE_INSENSITIVE", "MUST_CONTAIN_NUMBERS_0_9_"})
        rules.append({false, StringExt::localString(QString::fromLatin1(key))});
    return rules;
}

QString PasswordRules::judged(const QString& password) {
    // A run of blanks before a word goes whole, but after a word only one blank goes: "ab  cd"
    // becomes "abcd", while "ab" with two trailing blanks keeps one. Blanks between two signs
    // stay.
    static const QRegularExpression blanks(QStringLiteral("\\s+\\b|\\b\\s"));
    QString p = password;
    return p.remove(blanks);
}

bool PasswordRules::check(QList<PasswordRule>& rules, const QString& password) {
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    const QString p = judged(password);
    // The length is that of the judged text: "abc 12" has six characters as typed but counts as
    // "abc12", five, and breaks the first rule.
    const bool kept[3] = {p.size() >= 6 && p.size() <= 20, p.contains(letter), p.contains(digit)};
    // A list of another size is built anew, so the loop can index three entries and each has its
    // text.
    if (rules.size() != 3) rules = initial();
    for (int i = 0; i < 3; ++i) rules[i].success = kept[i];
    return kept[0] && kept[1] && kept[2];
}

void LoginPane::bindField(QLineEdit* edit, TextEditingController* controller, std::function<void()> onChanged,
                          bool passwordFilters) {
    // The text before the edit is taken ahead of the binding, the comparison after it.
    auto before = std::make_shared<QString>();
    // Qt runs the slots of a signal in the order they were connected, so the three steps must stay
    // in this order. Both lambdas share the one string, which lives as long as their connections.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [before, controller] { *before = controller->text(); });
    new LineEditBinding(edit, controller,
                        passwordFilters ? CustomFilteringTextInputFormatter::passwordFormatters() : TextInputFormatters{});
    QObject::connect(edit, &QLineEdit::textEdited, edit, [before, controller, onChanged] {
        // An edit that leaves the controller's text as it was, such as one the filters undo, is
        // not reported.
        if (controller->text() != *before && onChanged) onChanged();
    });
}

PlainGlyphButton* LoginPane::addEye(QLineEdit* edit, std::function<void()> onPress) {
    auto* eye = new PlainGlyphButton(IconFont::passwordHidden, kEyeSize, ThemeDataExtension::primaryTextColor40(), {}, edit);
    eye->setCursor(Qt::PointingHandCursor);
    // The place is worked out once from the present size, so the field must have its final size by
    // now. A field 400 wide puts the eye at 400 - 20 - 18 = 362.
    eye->move(edit->width() - 20 - kEyeSize, (edit->height() - kEyeSize) / 2);
    QObject::connect(eye, &QAbstractButton::clicked, edit, [onPress] { onPress(); });
    return eye;
}

void LoginPane::showHidden(QLineEdit* edit, PlainGlyphButton* eye, bool hidden) {
    edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    eye->setGlyph(hidden ? IconFont::passwordHidden : IconFont::passwordShown, ThemeDataExtension::primaryTextColor40());
}

PasswordRuleList::PasswordRuleList(QWidget* parent) : QWidget(parent) {
    setFixedSize(LoginForm::kFieldWidth, 6 + 3 * kRuleRowHeight);
    setFont(LoginForm::font(12));
    // Hidden explicitly, so showing the parent does not bring the list up; the owner calls
    // setVisible.
    hide();
}

void PasswordRuleList::setRules(const QList<PasswordRule>& rules) {
    if (rules == _rules) return;
    _rules = rules;
    update();
}

void PasswordRuleList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < _rules.size(); ++i) {
        const PasswordRule& r = _rules[i];
        const QColor color = r.success ? ThemeDataExtension::primaryGreen() : QColor::fromRgba(LoginForm::kErrorText);
        // Row i starts at 6 + 20 * i and its mark sits 5 below that, so the second row's mark
        // begins at 31. The third row ends at 66, the fixed height.
        const QRectF mark(2, 6 + i * kRuleRowHeight + 5, 10, 10);
        QPainterPath path;
        if (r.success) {
            path.moveTo(mark.left(), mark.center().y());
            path.lineTo(mark.left() + 4, mark.bottom() - 1);
            path.lineTo(mark.right(), mark.top() + 1);
        } else {
            path.moveTo(mark.topLeft());
            path.lineTo(mark.bottomRight());
            path.moveTo(mark.topRight());
            path.lineTo(mark.bottomLeft());
        }
        p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
        p.drawText(QRectF(20, 6 + i * kRuleRowHeight, width() - 20, kRuleRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   r.text);
    }
}

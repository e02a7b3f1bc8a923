/*
 * Builds the styled labels, buttons, inputs and error lines of the account forms, with inputs
 * passing through one styling function both when created and when their error state changes.
 */
#include "pages/user/account_form_parts.h"

#include "localization/string_ext.h"
#include "theme/theme_data.h"
#include "widgets/button/round_fill_button.h"

namespace AccountForm {

// The name is built from the untranslated key, so finding the label by name works in whatever
// language is shown.
QLabel* label(const QString& key, QWidget* parent) {
    auto* l = new QLabel(StringExt::localString(key), parent);
    l->setObjectName(QStringLiteral("label_") + key);
    l->setStyleSheet(QStringLiteral("color:#131A20;font-size:14px;background:transparent;"));
    return l;
}

RoundFillButton* primaryButton(const QString& key, std::function<void()> onPressed, QSize minSize, QSize maxSize,
                               QWidget* parent) {
    auto* b = new RoundFillButton(std::move(onPressed), StringExt::localString(key), Qt::white, 14, 400,
                                  QColor::fromRgba(kAccentColor), minSize, maxSize, parent);
    b->setObjectName(QStringLiteral("button_") + key);
    return b;
}

QLineEdit* input(int width, double radius, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setFixedSize(width, 38);
    setInputError(e, false, radius);
    return e;
}

// Each call replaces the field's whole style sheet, so pass the same radius as at creation or the
// corners change.
void setInputError(QLineEdit* edit, bool error, double radius) {
    const QString border = error ? QColor::fromRgba(kErrorColor).name() : QStringLiteral("#E5E6EB");
    // In error the focus colour equals the border colour, so clicking into the field does not hide
    // the error.
    const QString focus = error ? border : QColor::fromRgba(kAccentColor).name();
    edit->setProperty("inError", error);
    // The first arg call fills %1 and %2 together, leaving %3 for the radius.
    edit->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid %1;border-radius:%3px;padding:0 12px;"
                                       "font-size:14px;color:#131A20;background:white;}"
                                       "QLineEdit:focus{border:1px solid %2;}")
                            .arg(border, focus)
                            .arg(radius));
}

// Unlike label(), the text is shown as given, not looked up as a key.
QLabel* errorLine(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("errorLine"));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color:%1;font-size:12px;background:transparent;").arg(QColor::fromRgba(kErrorColor).name()));
    return l;
}

QString bannerStyle(bool success) {
    return success ? QStringLiteral("color:#00B42A;background:#E8FFEA;font-size:12px;")
                   : QStringLiteral("color:#F53F3F;background:#FFECE8;font-size:12px;");
}

}  // namespace AccountForm

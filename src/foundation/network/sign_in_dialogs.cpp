/*
 * Shows the dialogs that bring an expired session back and returns the main window to the sign-in
 * page. The presenter opens modal dialogs that return at once and report through callbacks: the
 * expiry dialog stays until closeExpiryDialog() lets it go, and the sign-in dialog reports either
 * success or abandonment. An opener installed through setLoginDialogOpener() replaces the built-in
 * sign-in form entirely. Dialogs delete themselves on closing, so they are held through QPointer
 * wherever they may be used later.
 */
#include "foundation/network/sign_in_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QScreen>

#include "foundation/config/global_instance.h"
#include "foundation/config/page_routes.h"
#include "foundation/log/log.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/utils/aes_cipher.h"
#include "localization/string_ext.h"
#include "platform/page_navigator.h"

namespace {

// A dialog that Escape does not close; only its own paths do.
class StickyDialog : public QDialog {
public:
    using QDialog::QDialog;
    // Escape and the window's close button both arrive at reject() in QDialog, so while this is
    // false neither closes the dialog.
    bool allowReject = false;
    void reject() override {
        if (allowReject) QDialog::reject();
    }
};

QString buttonStyle(bool busy) {
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px; padding: 8px 24px; }")
        .arg(busy ? QStringLiteral("#BAF6F1") : QStringLiteral("#1ECAD3"));
}

std::optional<QString> pref(const char* key) {
    return GlobalInstance::instance().textPreference(QString::fromLatin1(key));
}

}  // namespace

void DefaultSignInDialogPresenter::showExpiryDialog(std::function<void()> logInAgain, std::function<void()> closed) {
    auto* dlg = new StickyDialog(QApplication::activeWindow());
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setModal(true);
    auto* layout = new QVBoxLayout(dlg);
    auto* glyph = new QLabel(QString(QChar(0x26A0)), dlg);
    glyph->setStyleSheet(QStringLiteral("color: #F53F3F; font-size: 36px;"));
    glyph->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(StringExt::localString(QStringLiteral("YOUR_LOGIN_HAS_EXPIRED")), dlg);
    text->setAlignment(Qt::AlignCenter);
    auto* button = new QPushButton(StringExt::localString(QStringLiteral("LOG_IN_AGAIN")), dlg);
    button->setObjectName(QStringLiteral("logInAgain"));
    button->setStyleSheet(buttonStyle(false));
    layout->addWidget(glyph);
    layout->addWidget(text);
    layout->addWidget(button, 0, Qt::AlignCenter);
    // The click leaves the dialog open, so the owner can show progress with setExpiryBusy() and
    // close it when done.
    QObject::connect(button, &QPushButton::clicked, dlg, [logInAgain] { logInAgain(); });
    // finished is emitted however the dialog ends, including the reject() in closeExpiryDialog(),
    // so closed also runs when the program closes it.
    QObject::connect(dlg, &QDialog::finished, dlg, [closed] { closed(); });
    _expiry = dlg;
    dlg->open();
}

void DefaultSignInDialogPresenter::closeExpiryDialog() {
    // The cast holds because showExpiryDialog() alone sets _expiry, to a StickyDialog. Once the
    // dialog is deleted the QPointer is null and nothing happens.
    if (auto* dlg = static_cast<StickyDialog*>(_expiry.data())) {
        // This has to come first, or reject() would be ignored.
        dlg->allowReject = true;
        dlg->reject();
    }
}

// Finds the button by the object name given in showExpiryDialog(), so the two names must stay
// equal. The change is in look and text; the button stays enabled and clicks still reach the
// callback.
void DefaultSignInDialogPresenter::setExpiryBusy(bool busy) {
    if (!_expiry) return;
    if (auto* b = _expiry->findChild<QPushButton*>(QStringLiteral("logInAgain"))) {
        b->setStyleSheet(buttonStyle(busy));
        const QString label = StringExt::localString(QStringLiteral("LOG_IN_AGAIN"));
        b->setText(busy ? QStringLiteral("\u25CC ") + label : label);
    }
}

namespace {
// A static inside a function is built on first use, so the opener can be set at any point of
// start-up. It is shared by all presenters, and an empty one selects the built-in form.
DefaultSignInDialogPresenter::LoginDialogOpener& loginDialogOpener() {
    static DefaultSignInDialogPresenter::LoginDialogOpener opener;
    return opener;
}
}  // namespace

void DefaultSignInDialogPresenter::setLoginDialogOpener(LoginDialogOpener opener) {
    loginDialogOpener() = std::move(opener);
}

void DefaultSignInDialogPresenter::showLoginDialog(bool fillPassword, std::function<void()> signedIn,
                                                   std::function<void()> abandoned) {
    if (const auto& opener = loginDialogOpener()) {
        opener(fillPassword, std::move(signedIn), std::move(abandoned));
        return;
    }
    auto* dlg = new StickyDialog(QApplication::activeWindow());
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setModal(true);
    dlg->allowReject = true;  // closing it abandons the sign-in
    auto* form = new QFormLayout(dlg);
    auto* email = new QLineEdit(pref("login-email").value_or(QString()), dlg);
    auto* password = new QLineEdit(dlg);
    password->setEchoMode(QLineEdit::Password);
    auto& account = UserInfoManager::instance();
    // A missing preference compares unequal to "1", so nothing is filled in then. If decryption
    // gives no value the field stays empty and the user types the password.
    if (fillPassword && pref("is-remember") == QStringLiteral("1")) {
        if (auto plain = AesCipher::decryptAES(account.storedPassword())) password->setText(*plain);
    }
    auto* remember = new QCheckBox(dlg);
    remember->setChecked(pref("is-remember") == QStringLiteral("1"));
    auto* message = new QLabel(dlg);
    message->setStyleSheet(QStringLiteral("color: #F53F3F;"));
    auto* button = new QPushButton(StringExt::localString(QStringLiteral("SIGN_IN")), dlg);
    button->setStyleSheet(buttonStyle(false));
    form->addRow(StringExt::localString(QStringLiteral("EMAIL")), email);
    form->addRow(StringExt::localString(QStringLiteral("PASSWORD")), password);
    form->addRow(StringExt::localString(QStringLiteral("REMEMBER_ME")), remember);
    form->addRow(message);
    form->addRow(button);
    // Shared by the login reply and the finished handler, which both outlive this function; it
    // tells them whether the dialog closed after a successful sign-in.
    auto done = std::make_shared<bool>(false);
    QPointer<QDialog> guard(dlg);
    QObject::connect(button, &QPushButton::clicked, dlg, [=, &account] {
        // The e-mail is trimmed, so spaces alone count as empty; the password is taken exactly as
        // typed, as spaces may belong to it.
        if (email->text().trimmed().isEmpty() || password->text().isEmpty()) return;  // nothing to send
        // Keeps a second click from starting another login while this one runs; the reply enables
        // the button again.
        button->setEnabled(false);
        account.userLogin(
            email->text().trimmed(),
            AesCipher::encodeURIComponent(AesCipher::encryptAES(password->text())),
            remember->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
            [=](bool ok, std::optional<QString> msg, std::optional<QString> tag) {
                // The user may have closed the dialog while the login ran. Its widgets are then
                // gone and abandoned has been reported, so the reply must neither touch them nor
                // call signedIn.
                if (!guard) return;
                button->setEnabled(true);
                // An ok reply tagged "1" does not count as signed in: the dialog stays open with
                // the message. A reply without a tag compares unequal and passes.
                if (ok && tag != QStringLiteral("1")) {
                    *done = true;
                    // accept() emits finished before it returns, so done must already be true
                    // here, or abandoned would run as well as signedIn.
                    guard->accept();
                    signedIn();
                } else {
                    message->setText(msg.value_or(QString()));
                }
            });
    });
    QObject::connect(dlg, &QDialog::finished, dlg, [done, abandoned] {
        if (!*done) abandoned();
    });
    dlg->open();
}

void setWindowSize(QWidget* window) {
    if (!window) return;
    // A larger minimum left from another page would stop the resize to 900 x 590.
    window->setMinimumSize(0, 0);
    // Changing a window flag hides a visible window, so the showing has to come afterwards;
    // showNormal() also ends a maximised state.
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    window->showNormal();
    window->resize(900, 590);
    if (QScreen* screen = window->screen()) {
        const QRect avail = screen->availableGeometry();
        // Half of 900 x 590 is taken from the centre. On an available area of 1920 x 1040 at the
        // origin, the centre is (959, 519) and the window goes to (509, 224).
        window->move(avail.center() - QPoint(450, 295));
    }
    window->setFixedSize(900, 590);
    window->show();
    window->activateWindow();
    window->setFocus();
}

void backToSignInPage() {
    PageNavigator* nav = PageNavigator::current();
    if (!nav) return;
    if (nav->routeNames().contains(PageRoutes::login)) {
        // The page is already open further down the stack and is not opened anew, so the window is
        // shaped here before the pop.
        setWindowSize(nav->view()->window());
        nav->untilNamed(PageRoutes::login);
    } else {
        nav->offAllNamed(PageRoutes::login);
    }
}

#pragma once
// The dialogs of the sign-in recovery, behind a seam: the screens of later work (and tests) put
// their own presenter in place. Dialogs never block: they report through the callbacks.
#include <QObject>
#include <QPointer>
#include <functional>

class QDialog;
class QWidget;

class SignInDialogPresenter {
public:
    virtual ~SignInDialogPresenter() = default;
    // The expiry dialog: `logInAgain` when its button is pressed (the dialog stays open),
    // `closed` when it closes by any path.
    virtual void showExpiryDialog(std::function<void()> logInAgain, std::function<void()> closed) = 0;
    // Closes the expiry dialog when it is open.
    virtual void closeExpiryDialog() = 0;
    // Shows the busy state of the expiry dialog's button.
    virtual void setExpiryBusy(bool busy) = 0;
    // The sign-in dialog, with the stored e-mail and, when `fillPassword` is set and the password is
    // remembered, the stored password. `signedIn` after its own sign-in succeeded (it has closed
    // itself); `abandoned` when the user closed it without signing in.
    virtual void showLoginDialog(bool fillPassword, std::function<void()> signedIn,
                                 std::function<void()> abandoned) = 0;
};

// A minimal presenter with plain Qt dialogs over the active window. Start-up puts the kit's sign-in
// dialog in place of the plain sign-in form (the kit lives above this layer).
class DefaultSignInDialogPresenter : public SignInDialogPresenter {
public:
    using LoginDialogOpener =
        std::function<void(bool fillPassword, std::function<void()> signedIn, std::function<void()> abandoned)>;
    static void setLoginDialogOpener(LoginDialogOpener opener);

    void showExpiryDialog(std::function<void()> logInAgain, std::function<void()> closed) override;
    void closeExpiryDialog() override;
    void setExpiryBusy(bool busy) override;
    void showLoginDialog(bool fillPassword, std::function<void()> signedIn,
                         std::function<void()> abandoned) override;

private:
    QPointer<QDialog> _expiry;
};

// Gives the window the sign-in shape: no minimum size, 900 x 590 centred, no title bar, shown,
// focused, not resizable, not maximised.
void setWindowSize(QWidget* window);

// The way back to the sign-in page after a sign-out (the sign-in dialog's close glyph and the user
// menu): pops back to it in the sign-in window shape while it is still on the route stack below,
// else makes it the only route (it shapes the window itself when it opens).
void backToSignInPage();

/*
 * Builds the profile form once, then keeps it in step with its controller. Clicks and edits go to
 * the controller, which holds the names, country, picture, error and message; refresh() copies
 * that state into the widgets, both at the end of construction and through the callback registered
 * under kUserEditView. Closing takes the same route: the close action calls the controller, and
 * the controller comes back through closeRoute to pop the dialog. Loading starts only from the
 * event loop, after the constructor has finished.
 */
#include "pages/user/user_info_edit/user_info_edit_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "pages/user/account_form_parts.h"
#include "pages/user/user_info_edit/user_info_edit_controller.h"
#include "widgets/avatar/user_avatar.h"
#include "widgets/button/round_fill_button.h"
#include "widgets/dropdown/countries_field.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/text_field/line_edit_binding.h"

// The close callback is handed to the base before _controller is set. That works because it reads
// the member when it is called, not when it is created.
UserInfoEditView::UserInfoEditView(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("ACCOUNT")), kWidth, kHeight, QStringLiteral("close"),
                                [this] { _controller->closeDialog(); }, new QWidget(), true, Qt::AlignCenter, parent),
      _controller(new UserInfoEditController(this)) {
    setObjectName(QStringLiteral("UserInfoEditView"));
    auto& registry = ControllerRegistry::instance();
    // A controller already registered keeps its place; this dialog then works with its own
    // unregistered one, and the destructor tells the two cases apart.
    if (!registry.isRegistered<UserInfoEditController>()) registry.put<UserInfoEditController>(_controller);
    QPointer<UserInfoEditView> self(this);
    // The controller may call this late, so the guarded pointer turns a call after the dialog has
    // gone into a no-op.
    _controller->closeRoute = [self] {
        if (self) ModalRoute::popOf(self);
    };
    UserInfoEditController* c = _controller;

    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(100, 30, 100, 20);
    column->setSpacing(8);
    _avatar = userAvatar(QString(), {}, 48, content());
    _avatar->setObjectName(QStringLiteral("profileAvatar"));
    column->addWidget(_avatar, 0, Qt::AlignHCenter);
    auto* change = new QPushButton(StringExt::localString(QStringLiteral("CHANGE_AVATAR")), content());
    change->setObjectName(QStringLiteral("changeAvatar"));
    change->setFlat(true);
    change->setCursor(Qt::PointingHandCursor);
    change->setStyleSheet(QStringLiteral("QPushButton{color:#165DFF;font-size:12px;border:none;background:transparent;}"));
    connect(change, &QPushButton::clicked, this, [this] { _controller->getImage(); });
    _change = change;
    column->addWidget(change, 0, Qt::AlignHCenter);

    // Shared by both name fields: the length limit and the binding to the controller's text are
    // set here, so the two cannot drift apart. The object name is the only other difference
    // between them.
    const auto nameInput = [this, c](TextEditingController* text, const char* name) {
        QLineEdit* e = AccountForm::input(kInputWidth, 8, content());
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(kMaxNameLength);
        new LineEditBinding(e, text);
        Q_UNUSED(c);
        return e;
    };
    column->addWidget(AccountForm::label(QStringLiteral("FIRST_NAME"), content()));
    _first = nameInput(&c->firstNameController, "firstName");
    // The first name's edits clear whichever error shows; the last name's do not.
    connect(_first, &QLineEdit::textEdited, this, [this] { _controller->changeErrorStatus(); });
    column->addWidget(_first);
    _firstError = AccountForm::errorLine(QString(), content());
    column->addWidget(_firstError);
    column->addWidget(AccountForm::label(QStringLiteral("LAST_NAME"), content()));
    _last = nameInput(&c->lastNameController, "lastName");
    column->addWidget(_last);
    _lastError = AccountForm::errorLine(QString(), content());
    column->addWidget(_lastError);
    column->addWidget(AccountForm::label(QStringLiteral("COUNTRY"), content()));
    // Built with whatever countries the controller holds now; refresh() passes the list again once
    // it has been loaded.
    _country = new CountriesField(&c->countryController, c->countryList,
                                  [this](const CountryInfo& ci) { _controller->changeCountryList(ci); }, kInputWidth, content());
    _country->setObjectName(QStringLiteral("countryField"));
    column->addWidget(_country);
    column->addSpacing(54);
    _save = AccountForm::primaryButton(QStringLiteral("SAVE"), [this] { _controller->onSavePressed(); }, QSize(108, 32),
                                       QSize(108, 32), content());
    column->addWidget(_save, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Across the top of the body, over the scroll view.
    _banner = new QLabel(box());
    _banner->setObjectName(QStringLiteral("profileBanner"));
    _banner->setAlignment(Qt::AlignCenter);
    _banner->setMinimumHeight(24);
    _banner->hide();

    // Registered before the queued onReady can run, so the first loaded data already finds a
    // callback to show it.
    c->registerRefresh(UserInfoEditController::kUserEditView, this, [this] { refresh(); });
    QTimer::singleShot(0, c, [c] { c->onReady(); });
    refresh();
}

// The controller is a child of this widget, so it still exists while this body runs. If it is the
// registered one, it leaves the registry; otherwise the registry has no part in its end and
// onClose() is called directly.
UserInfoEditView::~UserInfoEditView() {
    if (ControllerRegistry::instance().find<UserInfoEditController>() == _controller)
        ControllerRegistry::instance().remove<UserInfoEditController>();
    else _controller->onClose();
}

// The banner is in no layout, so it must be placed by hand whenever the size changes: directly
// under the title bar, as wide as the box and at least 24 px high.
void UserInfoEditView::resizeEvent(QResizeEvent* e) {
    DialogCommonContentWidget::resizeEvent(e);
    if (titleBar()) _banner->setGeometry(0, titleBar()->height(), box()->width(), std::max(24, _banner->sizeHint().height()));
}

// Safe to call repeatedly, since it only copies controller state to widgets. The picture is the
// exception to plain copying: it is set again only when its key, the source followed by the byte
// count, changes. Source "a.png" with 2048 picked bytes gives "a.png2048"; with none picked it
// gives "a.png0".
void UserInfoEditView::refresh() {
    UserInfoEditController* c = _controller;
    const QByteArray bytes = c->imageBytes.value_or(QByteArray());
    const QString shown = c->avatarSource + QString::number(bytes.size());
    if (_avatar->property("shownSource").toString() != shown || !_avatar->property("shownSource").isValid()) {
        _avatar->setProperty("shownSource", shown);
        _avatar->setAvatar(c->avatarSource, bytes);
    }
    const bool firstError = c->errorStatus == UserErrorStatus::firstNameError;
    const bool lastError = c->errorStatus == UserErrorStatus::lastNameError;
    AccountForm::setInputError(_first, firstError, 8);
    AccountForm::setInputError(_last, lastError, 8);
    // Both lines get the same text, but errorStatus holds one value, so at most one of them is
    // visible.
    _firstError->setText(c->errorText);
    _firstError->setVisible(firstError);
    _lastError->setText(c->errorText);
    _lastError->setVisible(lastError);
    _country->setCountries(c->countryList);
    _banner->setText(c->message);
    _banner->setStyleSheet(AccountForm::bannerStyle(c->isMessageSuccess));
    // Comes after the text and style are set, because the size hint depends on both.
    _banner->setGeometry(0, titleBar()->height(), box()->width(), std::max(24, _banner->sizeHint().height()));
    _banner->setVisible(c->isMessageVisible);
    _banner->raise();
}

/*
 * Builds the feedback form and keeps it in step with its controller. Edits go from the widgets to
 * the controller, whose update() comes back through the registered refresh(), which sets the error
 * marks and the dropdowns from the controller's state. The description box trims and counts its
 * text by itself before the view passes it on. The constructor creates the widgets first, then
 * registers refresh(), then calls onInit, because refresh() uses them without null checks; onReady
 * follows from the event loop.
 */
#include "pages/user/feedback/feedback_view.h"

#include <QHBoxLayout>
#include <QTextCursor>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "pages/user/account_form_parts.h"
#include "pages/user/feedback/feedback_controller.h"
#include "widgets/button/round_fill_button.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/text_field/line_edit_binding.h"

// ---- FeedbackContentEdit

FeedbackContentEdit::FeedbackContentEdit(int maxLength, QWidget* parent) : QPlainTextEdit(parent), _maxLength(maxLength) {
    setObjectName(QStringLiteral("feedbackContent"));
    _counter = new QLabel(this);
    _counter->setObjectName(QStringLiteral("feedbackCounter"));
    // Clicks on the counter go through to the editor beneath it.
    _counter->setAttribute(Qt::WA_TransparentForMouseEvents);
    _counter->setStyleSheet(QStringLiteral("background:transparent;font-size:12px;"));
    // Trimming comes first, so the final count is within the limit. This connection is made before
    // the one in FeedbackView, and slots run in connection order, so the controller receives text
    // that is already trimmed.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        enforceLength();
        refreshCounter();
    });
    setError(false);
    refreshCounter();
}

// In error, the focus border is red as well, so clicking into the box doesn't hide the mark. The
// larger bottom padding keeps text away from the counter.
void FeedbackContentEdit::setError(bool error) {
    setStyleSheet(QStringLiteral("QPlainTextEdit{border:1px solid %1;border-radius:8px;padding:6px 8px 18px 8px;"
                                 "font-size:14px;color:#131A20;background:white;}"
                                 "QPlainTextEdit:focus{border:1px solid %2;}")
                      .arg(error ? QColor::fromRgba(AccountForm::kErrorColor).name() : QStringLiteral("#E5E6EB"),
                           error ? QColor::fromRgba(AccountForm::kErrorColor).name()
                                 : QColor::fromRgba(AccountForm::kAccentColor).name()));
    setProperty("inError", error);
}

void FeedbackContentEdit::enforceLength() {
    // setPlainText below emits textChanged again, and this makes the nested call return at once.
    if (_enforcing) return;
    const QString text = toPlainText();
    if (text.size() <= _maxLength) return;
    // Whatever was typed or pasted past the limit is dropped.
    _enforcing = true;
    QTextCursor c = textCursor();
    // The cut is made at the end of the text, wherever the insertion was. With a limit of 1000 and
    // the caret at 10 of 990 characters, pasting 30 gives 1020: the last 20 go and the caret stays
    // at 40. A caret past the limit is brought back to 1000.
    const int pos = std::min<int>(c.position(), _maxLength);
    setPlainText(text.left(_maxLength));
    // setPlainText puts the caret at the start, so a fresh cursor is taken and moved to the saved
    // position.
    c = textCursor();
    c.setPosition(pos);
    setTextCursor(c);
    _enforcing = false;
}

void FeedbackContentEdit::refreshCounter() {
    _counter->setText(QStringLiteral("<span style=\"color:#131A20\">%1</span><span style=\"color:#92979E\">/%2</span>")
                          .arg(toPlainText().size())
                          .arg(_maxLength));
    // The label is resized before it is placed, because its position is measured from the right
    // and bottom edges and its width grows with the digits. In a 440 px wide editor a 50 px label
    // goes to x = 440 - 50 - 10 = 380.
    _counter->adjustSize();
    _counter->move(width() - _counter->width() - 10, height() - _counter->height() - 6);
}

void FeedbackContentEdit::resizeEvent(QResizeEvent* e) {
    QPlainTextEdit::resizeEvent(e);
    // No layout manages the counter, so it has to be placed again whenever the editor changes
    // size.
    refreshCounter();
}

// ---- FeedbackView

FeedbackView::FeedbackView(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("FEEDBACK")), kWidth, kHeight, QStringLiteral("close"),
                                [this] { _controller->closeDialog(); }, new QWidget(), false, Qt::AlignCenter, parent),
      _controller(new FeedbackController(this)) {
    // The close action given to the base class reads _controller, which is initialised after the
    // base, so it must not run during the base's construction.
    setObjectName(QStringLiteral("FeedbackView"));
    auto& registry = ControllerRegistry::instance();
    // Only the first open dialog takes the registry slot. A second one works with its own
    // unregistered controller, and the destructor tells the two cases apart.
    if (!registry.isRegistered<FeedbackController>()) registry.put<FeedbackController>(_controller);
    QPointer<FeedbackView> self(this);
    // The guarded pointer makes this do nothing once the view is gone.
    _controller->closeRoute = [self] {
        if (self) ModalRoute::popOf(self);
    };

    auto* outer = new QHBoxLayout(content());
    outer->setContentsMargins(0, 30, 0, 30);
    auto* body = new QWidget(content());
    body->setFixedWidth(kBodyWidth);
    outer->addStretch();
    outer->addWidget(body);
    outer->addStretch();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* intro = new QLabel(StringExt::localString(QStringLiteral("PLEASE_DESCRIBE_YOUR_QUESTIONS_AND_SUGGESTIONS_BELOW")), body);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color:#5C636A;font-size:14px;"));
    column->addWidget(intro);

    auto* pair = new QHBoxLayout();
    pair->setSpacing(0);
    auto* left = new QVBoxLayout();
    left->setSpacing(8);
    left->addWidget(AccountForm::label(QStringLiteral("EMAIL"), body));
    _email = AccountForm::input(216, 19, body);
    _email->setObjectName(QStringLiteral("feedbackEmail"));
    new LineEditBinding(_email, &_controller->emailController);
    connect(&_controller->emailController, &TextEditingController::changed, this, [this] {
        // Typing with no error showing skips the refresh. An edit here also clears an error on the
        // description.
        if (_controller->errorStatus != FeedbackErrorStatus::normal) _controller->changeErrorStatus();
    });
    left->addWidget(_email);
    _emailError = AccountForm::errorLine(StringExt::localString(QStringLiteral("EMAIL_FORMAT_ERROR")), body);
    left->addWidget(_emailError);
    left->addStretch();
    pair->addLayout(left);
    pair->addStretch();
    auto* right = new QVBoxLayout();
    right->setSpacing(8);
    right->addWidget(AccountForm::label(QStringLiteral("FEEDBACK_DEVICE"), body));
    _deviceHolder = new QWidget(body);
    // The holder has a fixed size, so the form doesn't shift while refresh() replaces the dropdown
    // inside it.
    _deviceHolder->setFixedSize(216, 38);
    new QHBoxLayout(_deviceHolder);
    _deviceHolder->layout()->setContentsMargins(0, 0, 0, 0);
    right->addWidget(_deviceHolder);
    right->addStretch();
    pair->addLayout(right);
    column->addLayout(pair);

    column->addWidget(AccountForm::label(QStringLiteral("FUNCTION"), body));
    _functionHolder = new QWidget(body);
    _functionHolder->setFixedSize(kBodyWidth, 38);
    new QHBoxLayout(_functionHolder);
    _functionHolder->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_functionHolder);

    column->addWidget(AccountForm::label(QStringLiteral("PROBLEM_OPINION_DESCRIPTION"), body));
    _content = new FeedbackContentEdit(FeedbackController::kMaxContentLength, body);
    _content->setFixedWidth(kBodyWidth);
    // Room for five lines plus 30 px: a line spacing of 17 gives 17 * 5 + 30 = 115.
    _content->setFixedHeight(QFontMetrics(_content->font()).lineSpacing() * 5 + 30);
    // The controller's text is set only when it differs. The error status is cleared on every
    // edit, an e-mail error included.
    connect(_content, &QPlainTextEdit::textChanged, this, [this] {
        if (_controller->contentController.text() != _content->toPlainText())
            _controller->contentController.setText(_content->toPlainText());
        _controller->changeErrorStatus();
    });
    column->addWidget(_content);
    _contentError = AccountForm::errorLine(StringExt::localString(QStringLiteral("PLEASE_DESCRIBE_YOUR_QUESTIONS_AND_SUGGESTIONS")), body);
    column->addWidget(_contentError);
    column->addStretch(1);
    _submit = AccountForm::primaryButton(QStringLiteral("SUBMIT"), [this] { _controller->onSavePressed(); }, QSize(108, 32),
                                         QSize(kBodyWidth, 32), body);
    column->addWidget(_submit, 0, Qt::AlignHCenter);

    // Registered before onInit, so updates from the list requests started there reach the view.
    // onInit also sets the current choices that the first refresh() below displays.
    _controller->registerRefresh(FeedbackController::kFeedbackView, this, [this] { refresh(); });
    _controller->onInit();
    // onReady runs from the event loop after the constructor has returned. With the controller as
    // context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, _controller, [c = _controller] { c->onReady(); });
    refresh();
}

FeedbackView::~FeedbackView() {
    // Only the controller that holds the slot is removed from the registry; any other gets onClose
    // directly, so the registered one stays in place. The controller is a child of this view and
    // still exists here.
    if (ControllerRegistry::instance().find<FeedbackController>() == _controller)
        ControllerRegistry::instance().remove<FeedbackController>();
    else _controller->onClose();
}

QString FeedbackView::counterText() const {
    // The label holds rich text, so its markup is stripped to leave the digits and the slash.
    return QTextDocumentFragment::fromHtml(_content->counter()->text()).toPlainText();
}

void FeedbackView::refresh() {
    FeedbackController* c = _controller;
    const bool emailError = c->errorStatus == FeedbackErrorStatus::emailError;
    AccountForm::setInputError(_email, emailError, 19);
    _emailError->setVisible(emailError);
    const bool contentError = c->errorStatus == FeedbackErrorStatus::feedbackContentError;
    _content->setError(contentError);
    _contentError->setVisible(contentError);

    // The dropdowns are made again when their lists changed, else only show the chosen entry.
    const auto names = [](const QList<FeedbackInfo>& list) {
        // A missing name becomes an empty string, just as in the controller's lookups, so a picked
        // item finds its entry.
        std::vector<QString> out;
        for (const FeedbackInfo& f : list) out.push_back(f.name.value_or(QString()));
        return out;
    };
    const auto retire = [](QWidget* w) {
        if (!w) return;
        // The old menu stays in the layout until it is deleted; hidden, it takes no space, and the
        // new one fills the holder.
        w->hide();
        w->deleteLater();  // it may be the one reporting the pick
    };
    const QString firstDevice = c->deviceList.isEmpty() ? QString() : c->deviceList.first().name.value_or(QString());
    const QString deviceName = c->currentDevice.name.value_or(firstDevice);
    // True on the first call and again when the loaded names replace the placeholder. A pick alone
    // leaves the names equal, so the existing menu only gets the new value.
    if (!_device || _device->items() != names(c->deviceList)) {
        retire(_device);
        _device = new GenericDropdownMenu<QString>(deviceName, names(c->deviceList),
                                                   [this](const QString& n) { _controller->updateSelectDevice(n); }, 216,
                                                   19, _deviceHolder);
        _device->setObjectName(QStringLiteral("feedbackDeviceMenu"));
        _deviceHolder->layout()->addWidget(_device);
    } else {
        _device->setValue(deviceName);
    }
    const QString functionName = c->currentFunction.name.value_or(QString());
    // The same rule for the functions, but an entry without a name shows as empty text, with no
    // fall back to the first one.
    if (!_function || _function->items() != names(c->functionList)) {
        retire(_function);
        _function = new GenericDropdownMenu<QString>(functionName, names(c->functionList),
                                                     [this](const QString& n) { _controller->updateSelectFunction(n); },
                                                     kBodyWidth, 8, _functionHolder);
        _function->setObjectName(QStringLiteral("feedbackFunctionMenu"));
        _functionHolder->layout()->addWidget(_function);
    } else {
        _function->setValue(functionName);
    }
}

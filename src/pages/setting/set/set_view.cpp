/*
 * Builds the settings dialog over its own controller. Each picker makes its rows from the
 * controller's lists when its builder is called; a tapped row closes the popover and passes its
 * value to the controller, whose update runs refresh and rewrites both picker texts. DONE hands
 * over to saveSet, and the controller closes the dialog through the closeDialog callback set here.
 * The constructor's order matters: the stored settings are loaded before anything shows them.
 */
#include "pages/setting/set/set_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "pages/setting/set/set_controller.h"
#include "pages/user/account_form_parts.h"
#include "widgets/button/round_fill_button.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/popover/popover.h"
#include "widgets/popover/popover_button.h"

namespace {

// One 38-high choice row of a picker's popover; closes the popover, then picks.
class SetChoiceRow : public TapArea {
public:
    SetChoiceRow(const QString& text, std::function<void()> pick) : _pick(std::move(pick)) {
        setObjectName(QStringLiteral("setChoice"));
        setFixedHeight(int(PopOverCustomButton::kRowHeight));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        _label = new QLabel(text, this);
        _label->setStyleSheet(QStringLiteral("color:#131A20;font-size:14px;background:transparent;"));
        row->addWidget(_label);
        connect(this, &TapArea::tapped, this, [this] {
            // Copied to the stack first, because closing the popover may destroy this row and its
            // _pick member with it.
            auto pick = _pick;
            closePopover(this);
            if (pick) pick();
        });
    }
    QString text() const { return _label->text(); }

protected:
    void paintEvent(QPaintEvent*) override {
        // Without the pointer over it the row paints nothing and the popover's background shows
        // through.
        if (!hovered()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFFF1F5F6));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
    }

private:
    std::function<void()> _pick;
    QLabel* _label;
};

// Gives an empty label; the view keeps the pointer so that refresh can change the text inside the
// picker.
QLabel* setPickerText(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setStyleSheet(QStringLiteral("color:#131A20;font-size:14px;background:transparent;"));
    return l;
}

}  // namespace

SetView::SetView(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("SET_UP")), kWidth, kHeight, QStringLiteral("close"),
                                [this] { ModalRoute::popOf(this); }, new QWidget(), false, Qt::AlignCenter, parent),
      _controller(new SetController(this)) {
    setObjectName(QStringLiteral("SetView"));
    auto& registry = ControllerRegistry::instance();
    if (!registry.isRegistered<SetController>()) registry.put<SetController>(_controller);
    QPointer<SetView> self(this);
    // The controller may call this a second after the answer, so the view is held through a
    // QPointer and a vanished one is skipped.
    _controller->closeDialog = [self] {
        if (self) ModalRoute::popOf(self);
    };
    // Called by hand before the pickers are built, since refresh at the end reads the picked
    // language and unit that this loads.
    _controller->onInit();

    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(100, 30, 100, 30);
    column->setSpacing(10);
    column->addWidget(AccountForm::label(QStringLiteral("LANGUAGE"), content()));
    _languageText = setPickerText(nullptr);
    _languagePicker = new PopOverCustomButton(
        [this]() {
            QList<QWidget*> rows;
            for (const Locale& l : _controller->localeList) {
                // The locale is captured by value, so the row does not depend on the list staying
                // unchanged, and the guarded controller pointer makes a late tap harmless.
                rows << new SetChoiceRow(LocaleExt::languageName(l), [c = QPointer<SetController>(_controller), l] {
                    if (c) c->changedLanguage(l);
                });
            }
            return rows;
        },
        _languageText, std::nullopt, kVisibleLanguageRows, content());
    _languagePicker->setObjectName(QStringLiteral("languagePicker"));
    column->addWidget(_languagePicker);
    column->addSpacing(10);
    column->addWidget(AccountForm::label(QStringLiteral("UNIT"), content()));
    _unitText = setPickerText(nullptr);
    // Offers inch and mm by default. A stored "cm" or "px" is still shown as the picker's text,
    // though it has no row here. With so few rows no limit on visible rows is passed.
    _unitPicker = new PopOverCustomButton(
        [this]() {
            QList<QWidget*> rows;
            for (SizeUnit u : _controller->unitList) {
                rows << new SetChoiceRow(SizeUnitExt::unitName(u), [c = QPointer<SetController>(_controller), u] {
                    if (c) c->changedUnit(u);
                });
            }
            return rows;
        },
        _unitText, std::nullopt, std::nullopt, content());
    _unitPicker->setObjectName(QStringLiteral("unitPicker"));
    column->addWidget(_unitPicker);
    column->addStretch(1);
    // Passes no done callback; the dialog closes through closeDialog, at once when nothing was
    // changed.
    _done = AccountForm::primaryButton(QStringLiteral("DONE"), [this] { _controller->saveSet(); }, QSize(108, 32),
                                       QSize(108, 32), content());
    column->addWidget(_done, 0, Qt::AlignHCenter);

    _controller->registerRefresh(SetController::kSetViewPage, this, [this] { refresh(); });
    // The two labels were created empty, so this first call gives them their text.
    refresh();
}

SetView::~SetView() {
    // The registry is touched only when it holds this very controller, which spares that of
    // another open dialog. An unregistered one gets onClose directly, so its pending close timer
    // is stopped.
    if (ControllerRegistry::instance().find<SetController>() == _controller) ControllerRegistry::instance().remove<SetController>();
    else _controller->onClose();
}

void SetView::refresh() {
    // Shows the picked values and not the current ones, so a choice is visible before it is saved.
    _languageText->setText(LocaleExt::languageName(_controller->newLocale));
    _unitText->setText(SizeUnitExt::unitName(_controller->selectedUnit));
}

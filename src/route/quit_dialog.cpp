/*
 * Builds the exit question as a frameless modal card and hands the user's choice to a callback.
 * The constructor lays out the icon, the text and two buttons; both buttons end in finish(), which
 * closes the dialog and then calls the stored answer. The empty reject() override shuts off Qt's
 * own ways of dismissing a dialog, which is why finish() has to go round it.
 */
#include "route/quit_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "foundation/utils/widget_util.h"
#include "localization/string_ext.h"
#include "theme/icon_font.h"
#include "widgets/button/round_fill_button.h"

namespace {
const QColor kPrimaryBlue(0xFF3183FF);
const QColor kPrimaryTextColor40(0xFF5C636A);
const QColor kPrimaryFillColor20(0xFFF1F5F6);
const QColor kExitFill(0xFF1ECAD3);
}  // namespace

QuitDialog::QuitDialog(std::function<void(bool)> answer, QWidget* parent) : QDialog(parent), _answer(std::move(answer)) {
    setObjectName(QStringLiteral("QuitDialog"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    // 480 x 220 box plus room for its shadow.
    setFixedSize(480 + 24, 220 + 28);

    // The margins are the room left for the shadow: 12 + 480 + 12 = 504 wide and 10 + 220 + 18 =
    // 248 high, exactly the fixed size set above. Changing one means changing the other.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 18);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("QuitDialogBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#QuitDialogBox{background:white;border-radius:8px;}"));
    box->setFixedSize(480, 220);
    WidgetUtil::applyCardShadow(box);
    outer->addWidget(box);

    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(24, 28, 24, 28);
    col->setSpacing(12);
    auto* icon = new QLabel(IconFont::glyph(IconFont::quitQuestion), box);
    icon->setObjectName(QStringLiteral("quitIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFont(IconFont::font(34));
    icon->setStyleSheet(QStringLiteral("color:%1;").arg(kPrimaryBlue.name()));
    col->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = new QLabel(StringExt::localString(QStringLiteral("ARE_YOU_SURE_YOU_WANT_TO_EXIT")) + QStringLiteral("?"), box);
    text->setObjectName(QStringLiteral("quitText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color:#131313;font-size:14px;"));
    col->addWidget(text);
    col->addStretch();

    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    row->addStretch();
    auto* cancel = new RoundFillButton([this] { finish(false); }, StringExt::localString(QStringLiteral("CANCEL")),
                                       kPrimaryTextColor40, 14, 500, kPrimaryFillColor20, QSize(108, 0),
                                       QSize(QWIDGETSIZE_MAX, 32), box);
    cancel->setObjectName(QStringLiteral("quitCancel"));
    cancel->setFixedHeight(32);
    auto* exit = new RoundFillButton([this] { finish(true); }, StringExt::localString(QStringLiteral("EXIT")),
                                     Qt::white, 14, 500, kExitFill, QSize(108, 0), QSize(QWIDGETSIZE_MAX, 32), box);
    exit->setObjectName(QStringLiteral("quitExit"));
    exit->setFixedHeight(32);
    row->addWidget(cancel);
    row->addWidget(exit);
    row->addStretch();
    col->addLayout(row);
}

// The callback is moved out and the member cleared first, so a second click finds it empty and
// sends no second answer. QDialog::reject() is named in full because the override below does
// nothing. The answer runs last, from a local, so no member is touched once the caller's code has
// run.
void QuitDialog::finish(bool exit) {
    auto answer = std::move(_answer);
    _answer = nullptr;
    if (exit) accept();
    else QDialog::reject();
    if (answer) answer(exit);
}

// QDialog sends both Escape and a window close request here, so doing nothing keeps the question
// open until a button is pressed.
void QuitDialog::reject() {}

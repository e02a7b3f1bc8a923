// Dialog frames and the floating panel.
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gallery.h"
#include "localization/string_ext.h"
#include "widgets/dialog_content/dialog_common_content_widget.h"
#include "widgets/dialog_content/dialog_public_widget.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/pel_dialog/pel_dialog_widget.h"

namespace {

// Makes a button that opens one sample. The text doubles as the object name, so renaming a button
// also changes the name it is looked up by. The handler gets the button itself, which the open
// functions below use as the widget to open from.
QPushButton* opener(const QString& text, QWidget* page, std::function<void(QPushButton*)> onClick) {
    auto* b = new QPushButton(text, page);
    b->setObjectName(text);
    // Both captures are copies, because onClick is a parameter that is gone by the time of the
    // first click.
    QObject::connect(b, &QPushButton::clicked, b, [b, onClick] { onClick(b); });
    return b;
}

// Shows the common dialog frame around generated text, either short and fixed or long and
// scrolling.
void openFrame(QWidget* from, const QString& iconKind, bool scrollable) {
    auto* content = new QLabel;
    content->setWordWrap(true);
    content->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    content->setContentsMargins(24, 16, 24, 16);
    QString text;
    // Forty lines in a frame 380 px high would leave 9.5 px for each, so the text is sure to
    // overflow and give the scrolling something to do; three lines fit easily.
    for (int i = 1; i <= (scrollable ? 40 : 3); ++i) text += QStringLiteral("Task %1: cut 12 shapes on the standard mat.\n").arg(i);
    content->setText(text);
    // The holder is made before the frame because the frame's close callback needs a widget inside
    // the route to pass to popOf. It is also what gets shown, with the frame as its only content.
    auto* holder = new QWidget;
    auto* frame = new DialogCommonContentWidget(
        iconKind == QLatin1String("close") ? QStringLiteral("About") : QStringLiteral("Task list"), 640, 380, iconKind,
        [holder] { ModalRoute::popOf(holder); }, content, scrollable);
    auto* lay = new QVBoxLayout(holder);
    // Without zero margins the layout would add the style's default gap around the frame.
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(frame);
    showKitDialog(from, holder);
}

// Opens the confirmation dialog with the given button set. The dialog does not keep the state of
// its check mark alone: it reports a change, and the callback passes the value back through
// setAgreed.
void openConfirmation(QWidget* from, DialogBottonType type) {
    // The owner keeps the agreed flag and hands each change back to the dialog.
    auto agreed = std::make_shared<bool>(false);
    // The callback has to refer to the dialog, but it is itself a constructor argument, so the
    // dialog does not exist yet. This shared slot is captured empty and filled right after
    // construction.
    auto dialog = std::make_shared<QPointer<DialogPublicWidget>>();
    auto* d = new DialogPublicWidget(
        StringExt::localString(QStringLiteral("PROMPTS")),
        QStringLiteral("The design workspace can list the fonts installed on this computer. Allow it to read the "
                       "system fonts?"),
        StringExt::localString(QStringLiteral("CANCEL")), StringExt::localString(QStringLiteral("CONFIRM_ONE")), [] {},
        [] {}, type,
        [agreed, dialog](bool v) {
            *agreed = v;
            // The QPointer is null before the slot is filled and becomes null again once the
            // dialog is destroyed, so a report at either time is ignored.
            if (*dialog) (*dialog)->setAgreed(v);
        },
        false);
    *dialog = d;
    // Starts from the kit's usual options so that only the two differences are spelled out here.
    ModalRouteOptions o = kitDialogOptions();
    o.barrierColor = Qt::transparent;  // the dialog tints the window itself
    o.barrierDismissible = false;
    showKitDialog(from, d, o);
}

// Pushes a small panel as a popup route, placed relative to the button that opened it. The
// captures are copies, so the builder does not depend on this function still running when it is
// called.
void openFloatingPanel(QWidget* from, bool draggable) {
    CustomPopupRoute::push(from, [from, draggable] {
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("samplePanel"));
        panel->setAttribute(Qt::WA_StyledBackground);
        // The id selector limits the border and rounding to the panel; a rule without it would
        // also draw them around the labels and the button inside.
        panel->setStyleSheet(QStringLiteral("#samplePanel{background:white;border:1px solid #E5E6EB;border-radius:8px;}"));
        auto* col = new QVBoxLayout(panel);
        auto* title = new QLabel(StringExt::localString(QStringLiteral("PAGE_SETUP")), panel);
        title->setStyleSheet(QStringLiteral("font-size:14px;font-weight:500;color:#131A20;"));
        col->addWidget(title);
        // The draggable text quotes the margins passed to PelDialogWidget below, so the two have
        // to be changed together.
        col->addWidget(new QLabel(draggable ? QStringLiteral("Drag me; I keep 80, 110, 20, 20 from the edges.")
                                            : QStringLiteral("I stay where I opened."),
                                  panel));
        col->addStretch();
        auto* close = new QPushButton(QStringLiteral("OK"), panel);
        // Any widget inside the route will do for popOf, so the button passes itself and the panel
        // need not be captured.
        QObject::connect(close, &QPushButton::clicked, close, [close] { ModalRoute::popOf(close); });
        col->addWidget(close, 0, Qt::AlignRight);
        // The panel opens at the offset computed from the button. The same size and margins are
        // used for both variants, so only the draggable flag differs between them.
        return new PelDialogWidget(new QWidget, panel, QSizeF(380, 354), QMarginsF(80, 110, 20, 20),
                                   PelDialogWidget::offsetBelow(from), draggable);
    });
}

// Each section is a row of opener buttons; nothing is opened or built until one is clicked, and
// each click builds a new dialog.
QWidget* buildPage() {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 24, 24, 24);
    col->addWidget(KitGallery::section(
        QStringLiteral("DialogCommonContentWidget (640 x 380)"),
        {opener(QStringLiteral("Frame with close"), page, [](QPushButton* b) { openFrame(b, QStringLiteral("close"), false); }),
         opener(QStringLiteral("Frame \"jian\", scrolling"), page,
                [](QPushButton* b) { openFrame(b, QStringLiteral("jian"), true); })},
        page));
    // The three buttons run the same function and differ only in the button set they ask for.
    col->addWidget(KitGallery::section(
        QStringLiteral("DialogPublicWidget"),
        {opener(QStringLiteral("Double button"), page,
                [](QPushButton* b) { openConfirmation(b, DialogBottonType::doubleButton); }),
         opener(QStringLiteral("Single cancel"), page,
                [](QPushButton* b) { openConfirmation(b, DialogBottonType::singleCancelButton); }),
         opener(QStringLiteral("Single confirm"), page,
                [](QPushButton* b) { openConfirmation(b, DialogBottonType::singleConfirmButton); })},
        page));
    col->addWidget(KitGallery::section(
        QStringLiteral("CustomPopupRoute + PelDialogWidget (380 x 354)"),
        {opener(QStringLiteral("Page setup (draggable)"), page, [](QPushButton* b) { openFloatingPanel(b, true); }),
         opener(QStringLiteral("Menu (fixed)"), page, [](QPushButton* b) { openFloatingPanel(b, false); })},
        page));
    col->addStretch();
    return page;
}

// Order 10 puts this page after Icon font (0) and before Forms (30).
const bool registered = KitGallery::addPage(QStringLiteral("Dialogs"), 10, buildPage);

}  // namespace

// Tooltips: plain message, waiting message, rich content kept open on hover.
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/tooltip/pel_tooltip.h"
#include "gallery.h"
#include "theme/icon_font.h"

namespace {

// Wraps one widget per case in a PelTooltip with its own Options. Fields left unset keep their
// defaults, so the cases differ only in what is assigned here.
QWidget* buildPage() {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 24, 24, 24);

    PelTooltip::Options plain;
    plain.message = QStringLiteral("Cloud space: 1.2 GB of 5 GB used");
    // The label's text is already cut by hand and ends in an ellipsis; the full sentence is in the
    // tooltip's message.
    auto* label = new QLabel(QStringLiteral("Cloud space: 1.2 GB of 5…"));
    label->setFixedWidth(160);

    PelTooltip::Options waiting;
    waiting.message = QStringLiteral("Generate four images from the prompt");
    waiting.waitDurationMs = 500;

    PelTooltip::Options rich;
    rich.message = QStringLiteral("Cutting pressure");
    auto* box = new QLabel(QStringLiteral("<b>Cutting pressure</b><br>Higher values cut thicker material.<br>"
                                          "Start low and raise it step by step."));
    box->setStyleSheet(QStringLiteral("background:white;border:1px solid #E5E6EB;border-radius:8px;padding:10px;"
                                      "color:#131A20;"));
    // The box is a single widget and can have only one parent, so these options suit one tooltip;
    // another rich tooltip needs a box of its own.
    rich.content = box;
    rich.verticalOffset = 15;
    rich.enableFeedback = false;
    rich.keepOpenOnHover = true;
    auto* info = new QLabel(IconFont::glyph(IconFont::help));
    info->setFont(IconFont::font(18));

    col->addWidget(KitGallery::section(
        QStringLiteral("PelTooltip (truncated label; button with 500 ms wait; info icon kept open on hover)"),
        {new PelTooltip(label, plain), new PelTooltip(new QPushButton(QStringLiteral("Generate")), waiting),
         new PelTooltip(info, rich)},
        page));
    // Spare height goes below the section, which keeps it at the top.
    col->addStretch();
    return page;
}

const bool registered = KitGallery::addPage(QStringLiteral("Tooltips"), 30, buildPage);

}  // namespace

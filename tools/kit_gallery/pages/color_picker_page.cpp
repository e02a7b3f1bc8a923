// The colour picker with its palette, hex field, swatches and eyedropper, and the eyedropper alone.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gallery.h"
#include "widgets/color_picker/color_picker.h"
#include "widgets/color_picker/color_sucker.h"
#include "widgets/color_picker/root_key.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/popover/popover.h"

namespace {

// The label shows "none yet" until the first callback arrives. The object name lets it be looked
// up from outside, and the minimum width leaves room for the text that showColour writes.
QLabel* colourReadout(const QString& name, QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("none yet"), parent);
    l->setObjectName(name);
    l->setMinimumWidth(220);
    return l;
}

// Writes the colour as text and paints it as a swatch. For 0xFF1ECAD3 the text ends in "(alpha
// 255)". fromRgba is used because constructing a QColor directly from a QRgb would drop the alpha.
void showColour(QLabel* l, const QString& what, QRgb c) {
    const QColor q = QColor::fromRgba(c);
    l->setText(QStringLiteral("%1 #%2 (alpha %3)").arg(what, hexDigitsOf(c)).arg(qAlpha(c)));
    // The 24 px left border is the swatch. HexArgb gives "#ff1ecad3" with alpha first, the order
    // in which Qt reads eight-digit colours.
    l->setStyleSheet(QStringLiteral("padding:4px;border-left:24px solid %1;").arg(q.name(QColor::HexArgb)));
}

QWidget* buildPage() {
    // The gallery window stands for the application frame.
    RootKey::set(ModalRoute::mainWindow());
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 16, 24, 16);

    auto* reported = colourReadout(QStringLiteral("pickerReported"), page);
    // The callback captures only the readout, which belongs to the same page, so both go away
    // together.
    auto* picker = new CustomColorPicker(
        0xFF1ECAD3, [reported](QRgb c) { showColour(reported, QStringLiteral("Reported"), c); },
        PaletteType::hsvWithHue, 5, page);
    // The object name in the selector keeps the white background off the picker's child widgets,
    // which a bare rule would also reach.
    picker->setStyleSheet(QStringLiteral("#customColorPicker{background:white;}"));
    // Qt does not generally paint a style sheet background for a custom QWidget subclass unless
    // this attribute is set.
    picker->setAttribute(Qt::WA_StyledBackground);
    col->addWidget(KitGallery::section(QStringLiteral("CustomColorPicker (296 px, opened on 0xFF1ECAD3)"),
                                       {picker, reported}, page));

    // As the top tool bar shows it: inside a popover, whose barrier must not take the area's drags.
    auto* inPopover = new QPushButton(QStringLiteral("Colour popover"), page);
    inPopover->setObjectName(QStringLiteral("openPickerPopover"));
    auto* popoverReported = colourReadout(QStringLiteral("popoverReported"), page);
    // The button is also the connection's context object, so the handler is disconnected when the
    // button is destroyed. The readout lives on the page and not in the popover, so the last
    // reported colour stays visible after the popover has closed.
    QObject::connect(inPopover, &QPushButton::clicked, inPopover, [inPopover, popoverReported] {
        PopoverRequest req;
        req.context = inPopover;
        req.width = CustomColorPicker::kWidth;
        // The body is made by a builder, so each click gets a new picker that starts from
        // 0xFF3474C7 again and not from the colour chosen last time.
        req.bodyBuilder = [popoverReported] {
            return new CustomColorPicker(
                0xFF3474C7, [popoverReported](QRgb c) { showColour(popoverReported, QStringLiteral("Reported"), c); });
        };
        // Builds a temporary picker only to ask for its preferred height; it has no callback, is
        // never shown and is destroyed at the end of the statement. The height thus follows the
        // picker's layout instead of a fixed number.
        req.height = CustomColorPicker(0, nullptr).sizeHint().height();
        showPopover(req);
    });
    col->addWidget(KitGallery::section(QStringLiteral("In a popover"), {inPopover, popoverReported}, page));

    auto* hovered = colourReadout(QStringLiteral("suckerHovered"), page);
    auto* picked = colourReadout(QStringLiteral("suckerPicked"), page);
    auto* open = new QPushButton(QStringLiteral("Take a colour"), page);
    open->setObjectName(QStringLiteral("openEyedropper"));
    // Two separate callbacks feed two readouts: one follows the colour under the pointer, the
    // other changes only on a pick. Closing with Escape therefore leaves the picked readout as it
    // was.
    QObject::connect(open, &QPushButton::clicked, open, [open, hovered, picked] {
        ColorSucker::open(
            open, [hovered](QRgb c) { showColour(hovered, QStringLiteral("Hovered"), c); },
            [picked](QRgb c) { showColour(picked, QStringLiteral("Picked"), c); });
    });
    col->addWidget(KitGallery::section(QStringLiteral("ColorSucker (Escape closes without a pick)"),
                                       {open, hovered, picked}, page));
    col->addStretch();
    return page;
}

// Order 60 lists this page after Forms (30) and just before Buttons (61).
const bool registered = KitGallery::addPage(QStringLiteral("Colour picker"), 60, buildPage);

}  // namespace

// The shared buttons: tool-bar items, filled and outlined round buttons, the segmented switch and
// the tour buttons.
#include <QLabel>
#include <QVBoxLayout>

#include "gallery.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/pel_custom_tool_button.h"
#include "widgets/button/round_border_button.h"
#include "widgets/button/round_fill_button.h"
#include "widgets/button/toggle_switch_button.h"
#include "widgets/button/tour_buttons.h"

namespace {

enum class Mode { cut, draw };

// Builds the page around one label that every sample's callback writes to, so a press can be
// checked by reading the text at the bottom.
QWidget* buildPage() {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 16, 24, 16);
    auto* last = new QLabel(QStringLiteral("Last action: none"), page);
    last->setObjectName(QStringLiteral("buttonsLastAction"));
    // Returns a callback instead of writing at once: say("Add") changes nothing until the button
    // runs it, then the label reads "Last action: Add". The label pointer is captured by value
    // because the callbacks run long after this function has returned.
    auto say = [last](const QString& what) { return [last, what] { last->setText(QStringLiteral("Last action: ") + what); }; };

    // The top tool bar's items: hover style on a transparent box, the selected mode on the fill
    // colour, a disabled one without action, a plain one with its own background, an SVG asset.
    auto tool = [](char16_t icon, const QString& label, std::function<void()> action, QColor background,
                   bool hoverStyle, bool selected = false, const QString& svg = QString()) {
        PelCustomToolButton::Params p;
        p.icon = icon;
        p.label = label;
        // An empty action means a disabled button. This has to be read before the action is moved
        // out below, since a moved-from std::function has no dependable content.
        p.enabled = bool(action);
        p.selected = selected;
        p.onPressed = std::move(action);
        p.backgroundColor = background;
        p.hoverStyle = hoverStyle;
        p.svgAssetPath = svg;
        return new PelCustomToolButton(p);
    };
    const QColor fill20 = ThemeDataExtension::primaryFillColor20();
    // Delete passes nullptr, which becomes an empty function and so a disabled button, while its
    // last argument also marks it selected; it shows both states at once. Shapes passes a glyph as
    // well as an SVG path.
    col->addWidget(KitGallery::section(
        QStringLiteral("PelCustomToolButton: hover style; selected; disabled; plain with background; SVG asset"),
        {tool(IconFont::plus, QStringLiteral("Add"), say("Add"), Qt::transparent, true),
         tool(IconFont::lockOn, QStringLiteral("Lock"), say("Lock"), fill20, true, true),
         tool(IconFont::close, QStringLiteral("Delete"), nullptr, Qt::transparent, true, true),
         tool(IconFont::help, QStringLiteral("A long label cut short"), say("Help"), fill20, false),
         tool(IconFont::plus, QStringLiteral("Shapes"), say("Shapes"), Qt::transparent, true, false,
              QStringLiteral(":/assets/svg/hexagon.svg"))},
        page));

    // Uses only the two required arguments, so it shows what the widget looks like with its own
    // defaults next to the styled one.
    auto* defaults = new RoundFillButton(say("RoundFillButton"), QStringLiteral("Cancel"));
    auto* styled = new RoundFillButton(say("Add to task"), QStringLiteral("Add to task"),
                                       TextStyle{std::nullopt, Qt::white, 500, 14, std::nullopt},
                                       kLightThemeData().primaryColor, QSize(160, 36));
    styled->setMinimumWidth(120);
    col->addWidget(KitGallery::section(QStringLiteral("RoundFillButton: defaults; primary fill"), {defaults, styled}, page));
    col->addWidget(KitGallery::section(QStringLiteral("RoundBorderButton"),
                                       {new RoundBorderButton(say("Connect"), QStringLiteral("Connect"))}, page));

    using Switch = ToggleSwitchButton<Mode>;
    // The callback receives the whole entry, not just the mode, so choosing Draw can log its label
    // directly: "Last action: switch Draw".
    auto* sw = new Switch({{Mode::cut, QStringLiteral("Cut")}, {Mode::draw, QStringLiteral("Draw")}},
                          {Mode::cut, QStringLiteral("Cut")},
                          [last](const Switch::Entry& e) { last->setText(QStringLiteral("Last action: switch ") + e.label); },
                          {240, 42, 21, 2});
    col->addWidget(KitGallery::section(QStringLiteral("ToggleSwitchButton"), {sw}, page));

    // Mind the argument order: NextBtnView takes the label first and the callback second,
    // PreviousBtnView the other way round. The long labels are there to show how each button copes
    // with text that does not fit.
    col->addWidget(KitGallery::section(
        QStringLiteral("NextBtnView / PreviousBtnView: short, 120-px-ish and over-long labels"),
        {new NextBtnView(QStringLiteral("Next"), say("Next")), new PreviousBtnView(say("Back"), QStringLiteral("Back")),
         new NextBtnView(QStringLiteral("Continue to the next step"), say("Next long")),
         new PreviousBtnView(say("Back long"), QStringLiteral("Go back to the previous step of the tour, please"))},
        page));
    // Created first because the callbacks capture it, but laid out last so that it sits under the
    // samples.
    col->addWidget(last);
    col->addStretch();
    return page;
}

// The constant exists only so that its initialiser runs before main and registers the page. Order
// 61 puts it right after the colour picker page, which has 60.
const bool registered = KitGallery::addPage(QStringLiteral("Buttons"), 61, buildPage);

}  // namespace

// Popovers and the buttons that open them.
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gallery.h"
#include "localization/string_ext.h"
#include "theme/icon_font.h"
#include "widgets/popover/popover_button.h"

namespace {

// Menu rows that close their popover with their text.
PopoverEntries menuRows(QStringList texts, int height = 36) {
    // The texts and height are captured by copy because the function runs after menuRows() has
    // returned. Each call makes a fresh set of buttons without a parent, so rows are never shared
    // between two calls.
    return [texts, height] {
        QList<QWidget*> rows;
        for (const QString& t : texts) {
            auto* row = new QPushButton(t);
            row->setFlat(true);
            row->setFixedHeight(height);
            row->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding-left:12px;border:none;color:#131A20;}"
                                              "QPushButton:hover{background:#F1F5F6;border-radius:4px;}"));
            // The text is copied into the slot, since the loop's reference is gone by the time of
            // a click. Using the row as context ends the connection with the row.
            QObject::connect(row, &QPushButton::clicked, row, [row, t] { closePopover(row, t); });
            rows << row;
        }
        return rows;
    };
}

// Takes a localization key, not display text: "FILE" is looked up before it is shown.
QLabel* title(const QString& key) {
    auto* l = new QLabel(StringExt::localString(key));
    l->setStyleSheet(QStringLiteral("color:#131A20;font-size:14px;padding:0 8px;"));
    return l;
}

QWidget* buildPage() {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 24, 24, 24);

    const QStringList fileRows = {QStringLiteral("New"), QStringLiteral("Open"), QStringLiteral("Save"),
                                  QStringLiteral("Save as"), QStringLiteral("Exit")};
    // One set of options serves the four buttons of this section and the one at the bottom of the
    // page, so a change here affects all five.
    PopoverButton::Options menu;
    menu.buttonMinWidth = 60;
    menu.buttonHeight = 32;
    menu.listPadding = 10;
    // Width is held between 160 and 220 while height has no upper limit, so the five file rows, 5
    // × 36 = 180 high, need no scrolling on account of this limit.
    menu.popoverConstraints = BoxConstraints{160, 220, 0, BoxConstraints::kInfinity};
    // The last button gets empty entries, which covers a menu button that has no rows to offer.
    col->addWidget(KitGallery::section(
        QStringLiteral("PopoverButton (File, Machine, Help)"),
        {new PopoverButton(menuRows(fileRows), title(QStringLiteral("FILE")), menu),
         new PopoverButton(menuRows({QStringLiteral("Connect"), QStringLiteral("Calibrate")}),
                           title(QStringLiteral("EQUIPMENT")), menu),
         new PopoverButton(menuRows({QStringLiteral("Tutorials"), QStringLiteral("Shortcuts"), QStringLiteral("About")}),
                           title(QStringLiteral("HELP")), menu),
         new PopoverButton({}, title(QStringLiteral("NEW")), menu)},
        page));

    // The glyph is centred in a fixed 40 × 40 box, so buttons keep one size whatever the width of
    // the character.
    auto glyph = [](char16_t cp) {
        auto* l = new QLabel(IconFont::glyph(cp));
        l->setFont(IconFont::font(24));
        l->setFixedSize(40, 40);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    // Unlike the menus above, there is no minimum width; only the maximum of 180 applies.
    const BoxConstraints tools{0, 180, 0, BoxConstraints::kInfinity};
    col->addWidget(KitGallery::section(
        QStringLiteral("PopoverSelectedEffectButton (grey while open; the second is disabled)"),
        {new PopoverSelectedEffectButton(menuRows({QStringLiteral("Align left"), QStringLiteral("Align centre"),
                                                   QStringLiteral("Align right")}),
                                         glyph(IconFont::dropArrowClosed), tools),
         new PopoverSelectedEffectButton(menuRows({QStringLiteral("Mirror")}), glyph(IconFont::lockOn), tools, false)},
        page));

    QStringList languages = {QStringLiteral("Deutsch"),    QStringLiteral("English"),  QStringLiteral("Español"),
                             QStringLiteral("Français"),   QStringLiteral("Italiano"), QStringLiteral("日本語"),
                             QStringLiteral("한국어"),     QStringLiteral("中文"),     QStringLiteral("Português"),
                             QStringLiteral("Nederlands"), QStringLiteral("Türkçe"),   QStringLiteral("Русский")};
    // Twelve rows of 38 come to 456, while the limit of 5 rows shows 190, so this case exercises a
    // list longer than its popover. No colour is passed here, in contrast to the unit button.
    auto* language = new PopOverCustomButton(menuRows(languages, 38), new QLabel(QStringLiteral("English")),
                                             std::nullopt, 5);
    language->setFixedWidth(300);
    // This QColor constructor ignores the alpha byte, so 0xFF3183FF gives opaque #3183FF.
    auto* unit = new PopOverCustomButton(menuRows({QStringLiteral("mm"), QStringLiteral("in")}, 38),
                                         new QLabel(QStringLiteral("mm")), QColor(0xFF3183FF));
    unit->setFixedWidth(200);
    col->addWidget(KitGallery::section(QStringLiteral("PopOverCustomButton (language: 5 of 12 rows; unit)"),
                                       {language, unit}, page));

    CustomPopupMenuButton::Options colour;
    colour.constraints = BoxConstraints{0, 296, 0, 440};
    colour.onOpened = [] {};
    // Each call makes a new label, as a widget can sit in only one button. A radius of 10 on a
    // side of 20 makes it round.
    auto swatch = [] {
        auto* s = new QLabel;
        s->setFixedSize(20, 20);
        s->setStyleSheet(QStringLiteral("background:#1ECAD3;border-radius:10px;border:1px solid #E5E6EB;"));
        return s;
    };
    // The single entry is 296 wide, exactly the maximum width set above, and its height of 200
    // stays below the limit of 440.
    auto colourEntry = [] {
        auto* box = new QLabel(QStringLiteral("Colour picker area"));
        box->setAlignment(Qt::AlignCenter);
        box->setFixedSize(296, 200);
        return QList<QWidget*>{box};
    };
    // Works on a copy, so switching it off leaves the options of the first button enabled.
    CustomPopupMenuButton::Options disabled = colour;
    disabled.enabled = false;
    col->addWidget(KitGallery::section(
        QStringLiteral("PelCustomPopupMenuButton (colour; shape button disabled and empty)"),
        {new PelCustomPopupMenuButton(colourEntry, swatch(), colour),
         new PelCustomPopupMenuButton({}, glyph(IconFont::plus), disabled)},
        page));

    // The stretch takes up the spare height and so pushes the section after it to the bottom of
    // the page.
    col->addStretch();
    // Near the window's bottom edge: the popover opens above.
    auto* bottomMenu = new PopoverButton(menuRows(fileRows), title(QStringLiteral("FILE")), menu);
    bottomMenu->setObjectName(QStringLiteral("bottomMenu"));
    col->addWidget(KitGallery::section(QStringLiteral("Near the bottom edge"), {bottomMenu}, page));
    return page;
}

// Initialising this constant is what adds the page to the gallery; buildPage is handed over as the
// factory and is not run here.
const bool registered = KitGallery::addPage(QStringLiteral("Popovers"), 20, buildPage);

}  // namespace

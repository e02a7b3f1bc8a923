// The glyphs of the icon font with their code points.
#include <QGridLayout>
#include <QLabel>

#include "gallery.h"
#include "theme/icon_font.h"

namespace {
// Lays out six glyphs to a line, each line taking two grid rows: the glyph and, under it, its
// code. Glyph 8 lands in row 2, column 2, with its code in row 3.
QWidget* buildPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setHorizontalSpacing(24);
    int i = 0;
    for (char16_t cp : IconFont::codePoints()) {
        auto* glyph = new QLabel(IconFont::glyph(cp), page);
        glyph->setFont(IconFont::font(32));
        glyph->setAlignment(Qt::AlignCenter);
        // toUpper is meant for the hex digits but also turns the prefix into "0X", which the
        // replace puts right: 0xe60a reads "0xE60A (58890)".
        auto* code = new QLabel(QStringLiteral("0x%1 (%2)").arg(int(cp), 0, 16).arg(int(cp)).toUpper().replace(QStringLiteral("0X"), QStringLiteral("0x")), page);
        code->setAlignment(Qt::AlignCenter);
        grid->addWidget(glyph, (i / 6) * 2, i % 6);
        grid->addWidget(code, (i / 6) * 2 + 1, i % 6);
        ++i;
    }
    // An empty row and a seventh column take up the spare space, so the cells stay packed at the
    // top left.
    grid->setRowStretch(grid->rowCount(), 1);
    grid->setColumnStretch(6, 1);
    return page;
}
const bool registered = KitGallery::addPage(QStringLiteral("Icon font"), 0, buildPage);
}  // namespace

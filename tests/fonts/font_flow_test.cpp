// A new user's road through the panel: a text selected, the panel opened, "Lobster" downloaded
// from the catalogue, then tapped: the text is laid out in it and the name field follows.
// With FONTS_LOOK_DIR set, the panel's three tabs are saved there as pictures.
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/painting_board/painting_board.h"
#include "font_fixture.h"
#include "pages/canvas_design/font_display_widget/font_current_selected_widget.h"
#include "pages/canvas_design/font_display_widget/font_display_widget.h"
#include "pages/canvas_design/font_display_widget/font_list_cell_widget.h"
#include "pages/canvas_design/font_display_widget/font_picker_controller.h"
#include "pages/canvas_design/font_display_widget/font_picker_view.h"
#include "pages/canvas_design/font_display_widget/font_system_controller.h"
#include "pages/canvas_design/font_display_widget/font_system_widget.h"
#include "pages/canvas_design/font_display_widget/lazy_cell_list.h"
#include "support/board_test.h"
#include "widgets/dialog_content/dialog_public_widget.h"
#include "widgets/modal_route/modal_route.h"

class FontFlowTest : public FontFixture {
public:
    static QImage paintBoard(PaintingBoard& b) {
        // Commands the board sends while painting are dropped by this empty handler, which is
        // taken off again afterwards.
        b.dispatchCommand = [](const UserInterfaceEvent&) {};
        QImage image(QSize(600, 400), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so without the fill two paintings could not be
        // compared.
        image.fill(Qt::white);
        QPainter painter(&image);
        b.paint(painter, QSizeF(600, 400));
        // The painter must let go of the image before it is returned.
        painter.end();
        b.dispatchCommand = nullptr;
        return image;
    }
    void look(QWidget* w, const char* name) {
        // Without the variable nothing is written, so an ordinary run leaves no pictures behind.
        const QString dirName = qEnvironmentVariable("FONTS_LOOK_DIR");
        if (dirName.isEmpty()) return;
        QDir().mkpath(dirName);
        w->grab().save(dirName + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
};

// Follows one text layer through the panel. The order matters: the text must be selected before
// the font is tapped, since the tap applies to the selection, and the download must be finished,
// since a font not yet downloaded cannot be applied.
TEST_F(FontFlowTest, ANewUserDownloadsLobsterAndSetsTheSelectedTextInIt) {
    PaintingBoard* board = app->paintingBoard();
    ASSERT_TRUE(board);
    paintBoard(*board);
    LayerTextOperation op;
    auto text = op.drawText(op.textDefaultData(nullptr, QPointF(40, 40)));
    ASSERT_TRUE(text);
    board->selectProvider->replaceAllLayers({text});
    board->redrawOverLayer(board->selectProvider->selected);
    // Kept as the reference for the pixel comparison after the font has changed.
    const QImage before = paintBoard(*board);

    QWidget window;
    window.resize(900, 700);
    ModalRoute::setMainWindow(&window);
    FontCurrentSelectedNameWidget field([] {}, true, &window);
    field.move(20, 20);
    // The window is the parent, but the panel is deleted by hand at the end, while the window and
    // the name field still exist.
    auto* panel = new FontDisplayWidget(&window);
    panel->setGeometry(20, 70, FontDisplayWidget::kWidth, FontDisplayWidget::kHeight);
    window.show();
    EXPECT_EQ(field.shownName(), "Aclonica");

    auto* online = qobject_cast<FontPickerView*>(panel->currentFontWidget());
    ASSERT_TRUE(online);
    // The catalogue arrives asynchronously; searching before the list state would filter nothing.
    ASSERT_TRUE(testutil::waitUntil([&] { return online->state() == "list"; }));
    look(panel, "tab-online-before");
    panel->searchField()->setText(QStringLiteral("Lob"));
    // Exactly one match makes row 0 the Lobster cell, which the clicks below rely on.
    ASSERT_EQ(online->controller()->shown().size(), 1u);
    auto* cell = static_cast<FontListCellWidget*>(online->list()->cellAt(0));
    ASSERT_TRUE(cell);
    QTest::mouseClick(cell->downloadButton(), Qt::LeftButton);
    // The cell is looked up anew on each check, because the list may replace its cells while the
    // download runs. A null cell just means waiting on.
    ASSERT_TRUE(testutil::waitUntil([&] {
        cell = static_cast<FontListCellWidget*>(online->list()->cellAt(0));
        return cell && cell->statusKind() == "downloaded";
    }));
    EXPECT_EQ(text->fontName, "Aclonica");  // a download applies nothing
    // The click now lands on the cell itself, not on its download button, and that is what applies
    // the font.
    QTest::mouseClick(cell, Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return text->fontName == "Lobster"; }));
    EXPECT_EQ(text->fontBytes, fonts().currentFontBytes);
    // Some colour channel must differ by more than 100 of 255, so the glyphs really were drawn
    // anew and not merely blurred at an edge.
    EXPECT_GT(testutil::maxChannelDifference(before, paintBoard(*board)), 100);
    // The field follows with a delay, so its name is waited for and not read at once.
    ASSERT_TRUE(testutil::waitUntil([&] { return field.shownName() == "Lobster"; }));
    panel->searchField()->clear();
    testutil::drainEvents();
    look(panel, "tab-online");

    // The favourites and, after consent, the system fonts.
    QTest::mouseClick(panel->tabButton(2), Qt::LeftButton);
    // The result of this wait is left unchecked, as just the picture below depends on it.
    testutil::waitUntil([&] { return qobject_cast<FontCollectedWidget*>(panel->currentFontWidget())->state() != "loading"; });
    look(panel, "tab-favourites");
    QTest::mouseClick(panel->tabButton(1), Qt::LeftButton);
    // No consent is stored in the fresh preferences, so the first tap on this tab brings the
    // dialog instead of the fonts.
    ASSERT_TRUE(testutil::waitUntil([&] { return panel->state()->consentDialog() != nullptr; }));
    look(&window, "consent");
    // The row has to be ticked first; without the tick the confirm button leaves the dialog open.
    QTest::mouseClick(panel->state()->consentDialog()->agreeRow(), Qt::LeftButton);
    QTest::mouseClick(panel->state()->consentDialog()->confirmButton(), Qt::LeftButton);
    auto* system = qobject_cast<FontSystemWidget*>(panel->currentFontWidget());
    ASSERT_TRUE(system);
    // Two minutes are allowed here, as the time taken depends on the fonts installed on the
    // machine.
    ASSERT_TRUE(testutil::waitUntil([&] { return system->fontList()->state() != "loading"; }, 120000));
    look(panel, "tab-system");
    // The panel goes while ModalRoute still knows the window; the pointer is cleared next, before
    // the window on the stack dies.
    delete panel;
    ModalRoute::setMainWindow(nullptr);
}

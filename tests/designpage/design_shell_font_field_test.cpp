// The text sub bar's font field on the design page reads the font of the text selected now,
// whichever road changed the selection or its font: another text picked, a text added or pasted, a
// font applied from the font panel, undo and redo, another board. Three texts in three fonts.
#include <QKeyEvent>

#include "core/event/event_translate.h"
#include "core/provider/font_provider.h"
#include "design_shell_text_fixture.h"
#include "pages/canvas_design/font_display_widget/font_current_selected_widget.h"
#include "pages/canvas_design/font_display_widget/font_picker_controller.h"
#include "pages/canvas_design/font_display_widget/font_system_controller.h"
#include "pages/canvas_design/layer_sub_tool_bar/font_tools_widget.h"
#include "pages/canvas_design/main_canvas/canvas_navigation_bar_widget.h"

namespace fontfield {

enum class Road { pickOther, pickDefault, addText, paste, applyFont, redoPaste, otherBoard };

struct FieldCase {
    const char* name;
    Road road;
    // The font the field reads afterwards: "Open Sans", or none for the default font.
    const char* shows;
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class FontFieldTest : public DesignShellTextTest, public ::testing::WithParamInterface<FieldCase> {
protected:
    void SetUp() override {
        DesignShellTextTest::SetUp();
        // The system font tab's rows, as its scan lists them.
        rows.systemFonts.emplace();
        for (const auto& [name, file] : {std::pair{"Abel", "Abel-Regular.ttf"}, {"Open Sans", "OpenSans-Regular.ttf"}}) {
            FontListData row;
            row.fontName = row.family = QString::fromLatin1(name);
            row.fontLoalPath = QStringLiteral(":/assets/fonts/") + QLatin1String(file);
            rows.systemFonts->push_back(row);
        }
        names = FontPickerController::untagged();
        ASSERT_TRUE(names);
        names->registerRefresh(QString::fromLatin1(FontPickerController::kNameUpdateId), &probe,
                               [this] { ++nameUpdates; });
        abel = typeNewText(QStringLiteral("Abel"));
        openSans = typeNewText(QStringLiteral("Open"));
        plain = typeNewText(QStringLiteral("Plain"));
        pressOnNothing();
        pick(abel);
        applyFont(0);
        pick(openSans);
        applyFont(1);
        ASSERT_EQ(plain->fontName, fonts().defaultFontName);
        ASSERT_NE(fonts().defaultFontName, QStringLiteral("Abel"));
        ASSERT_NE(fonts().defaultFontName, QStringLiteral("Open Sans"));
        pick(abel);
        ASSERT_EQ(shown(), QStringLiteral("Abel"));
    }

    FontProvider& fonts() { return *app->fontProvider(); }
    QString shown() {
        EXPECT_TRUE(testutil::waitUntil([&] { return subBar() != nullptr; }));
        return subBar() ? subBar()->fontTools()->field()->shownName() : QString();
    }
    // A row of the system font tab tapped: its font goes to the selected texts. Once the panel's
    // late name update has come too, only the road under test can change the field.
    void applyFont(int row) {
        const int before = nameUpdates;
        rows.tapRow(row);
        settle();
        const QString name = rows.systemFonts->at(size_t(row)).fontName.value_or(QString());
        EXPECT_EQ(selector().selectedTextLayer()->fontName, name);
        ASSERT_TRUE(testutil::waitUntil([&] { return nameUpdates > before; }));
        settle();
    }
    // Keys down in order, then up in reverse, as the main window hands them to the translator.
    void shortcut(std::initializer_list<int> keys) {
        for (int key : keys) {
            QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
            EventTranslate::translate(&e);
        }
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) {
            QKeyEvent e(QEvent::KeyRelease, *it, Qt::NoModifier);
            EventTranslate::translate(&e);
        }
        settle();
    }

    FontSystemController rows;
    FontPickerController* names = nullptr;
    QObject probe;
    int nameUpdates = 0;
    std::shared_ptr<TextLayer> abel, openSans, plain;
};

TEST_P(FontFieldTest, TheFieldReadsTheFontOfTheTextSelectedNow) {
    const FieldCase& c = GetParam();
    switch (c.road) {
    case Road::pickOther: pick(openSans); break;
    case Road::pickDefault: pick(plain); break;
    case Road::addText: shortcut({Qt::Key_T}); break;
    case Road::paste:
        pick(openSans);
        shortcut({Qt::Key_Control, Qt::Key_C});
        pick(abel);
        ASSERT_EQ(shown(), QStringLiteral("Abel"));
        shortcut({Qt::Key_Control, Qt::Key_V});
        ASSERT_NE(selector().selectedTextLayer(), openSans) << "the copy is selected";
        break;
    case Road::applyFont: {
        // Before the panel's late name update: the field follows at once.
        rows.tapRow(1);
        settle();
        break;
    }
    case Road::redoPaste: {
        // Undo and redo leave nothing selected: the copy brought back is picked.
        pick(openSans);
        shortcut({Qt::Key_Control, Qt::Key_C});
        shortcut({Qt::Key_Control, Qt::Key_V});
        const std::shared_ptr<TextLayer> copy = selector().selectedTextLayer();
        ASSERT_TRUE(copy && copy != openSans);
        pick(abel);
        ASSERT_EQ(shown(), QStringLiteral("Abel"));
        undo();
        redo();
        pick(copy);
        ASSERT_EQ(selector().selectedTextLayer(), copy);
        break;
    }
    case Road::otherBoard: {
        CanvasNavigationBarWidget* tabs = page->board()->canvas()->navigationBar();
        QTest::mouseClick(tabs->addButton(), Qt::LeftButton);
        settle();
        surface()->repaint();
        settle();
        const std::shared_ptr<TextLayer> other = typeNewText(QStringLiteral("Other"));
        pressOnNothing();
        pick(other);
        QTest::mouseClick(tabs->tabs().at(0).labelButton, Qt::LeftButton);
        settle();
        ASSERT_EQ(selector().selectedTextLayer(), abel);
        break;
    }
    }
    const QString expected = c.shows ? QString::fromLatin1(c.shows) : fonts().defaultFontName;
    PaintingBoard* now = Application::currentBoard();
    ASSERT_TRUE(now->selectProvider->selectedTextLayer());
    EXPECT_EQ(now->selectProvider->selectedTextLayer()->fontName, expected);
    EXPECT_EQ(shown(), expected);
}

INSTANTIATE_TEST_SUITE_P(Roads, FontFieldTest,
                         ::testing::Values(FieldCase{"PickATextInAnotherFont", Road::pickOther, "Open Sans"},
                                           FieldCase{"PickATextInTheDefaultFont", Road::pickDefault, nullptr},
                                           FieldCase{"AddAText", Road::addText, nullptr},
                                           FieldCase{"PasteATextInAnotherFont", Road::paste, "Open Sans"},
                                           FieldCase{"ApplyAFont", Road::applyFont, "Open Sans"},
                                           FieldCase{"PickACopyBroughtBackByRedo", Road::redoPaste, "Open Sans"},
                                           FieldCase{"BackFromAnotherBoard", Road::otherBoard, "Abel"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace fontfield

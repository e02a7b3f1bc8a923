// The text sub bar's size, letter spacing and line spacing fields on the design page show the
// values of the text selected now, whichever road brought it: another text picked, another board
// made current or the current one closed (the bar stays, as both boards have a text selected).
// Undo and redo of a size typed let go of the selection: the bar goes with it, so no field is left
// showing a size the text no longer has. Each text has its own three values.
#include "design_shell_text_fixture.h"
#include "pages/canvas_design/main_canvas/canvas_navigation_bar_widget.h"

namespace subbarvalues {

enum class Road { pickOther, otherBoard, backToBoard, closeBoard, undoSize, redoSize };

struct ValuesCase {
    const char* name;
    Road road;
};
void PrintTo(const ValuesCase& c, std::ostream* os) { *os << c.name; }

struct Values {
    QString size, wordSpace, lineSpace;
};
const Values kFirst{QStringLiteral("40.0"), QStringLiteral("5.0"), QStringLiteral("1.5")};
const Values kSecond{QStringLiteral("90.0"), QStringLiteral("-3.0"), QStringLiteral("2.5")};
const Values kFirstResized{QStringLiteral("70.0"), kFirst.wordSpace, kFirst.lineSpace};

class SubBarValuesTest : public DesignShellTextTest, public ::testing::WithParamInterface<ValuesCase> {
protected:
    CanvasNavigationBarWidget* tabs() const { return page->board()->canvas()->navigationBar(); }

    // A new text, picked, its three values typed into the bar.
    std::shared_ptr<TextLayer> textWith(const QString& typed, const Values& v) {
        std::shared_ptr<TextLayer> text = typeNewText(typed);
        pressOnNothing();
        pick(text);
        EXPECT_TRUE(testutil::waitUntil([&] { return subBar() != nullptr; }));
        typeIntoField(subBar()->fontSizeInput(), v.size);
        typeIntoField(subBar()->wordSpaceInput(), v.wordSpace);
        typeIntoField(subBar()->lineSpaceInput(), v.lineSpace);
        EXPECT_EQ(shown().size, v.size);
        return text;
    }

    Values shown() {
        EXPECT_TRUE(testutil::waitUntil([&] { return subBar() != nullptr; }));
        if (!subBar()) return {};
        LayerSubToolBarController* c = subBar()->controller();
        return {c->fontSizeController.text(), c->wordSpaceController.text(), c->lineSpaceController.text()};
    }

    void clickTab(int index) {
        QTest::mouseClick(tabs()->tabs().at(index).labelButton, Qt::LeftButton);
        settle();
    }

    // A second board with its own text in other values, picked.
    void secondBoard() {
        QTest::mouseClick(tabs()->addButton(), Qt::LeftButton);
        settle();
        second = textWith(QStringLiteral("Second"), kSecond);
    }

    std::shared_ptr<TextLayer> first, second;
};

TEST_P(SubBarValuesTest, TheFieldsShowTheValuesOfTheTextSelectedNow) {
    const ValuesCase& c = GetParam();
    first = textWith(QStringLiteral("First"), kFirst);
    Values expected = kFirst;
    std::shared_ptr<TextLayer> selected = first;
    switch (c.road) {
    case Road::pickOther:
        second = textWith(QStringLiteral("Second"), kSecond);
        pick(first);
        break;
    case Road::otherBoard:
        secondBoard();
        clickTab(0);
        break;
    case Road::backToBoard:
        secondBoard();
        clickTab(0);
        ASSERT_EQ(shown().size, kFirst.size);
        clickTab(1);
        expected = kSecond;
        selected = second;
        break;
    case Road::closeBoard:
        secondBoard();
        QTest::mouseClick(tabs()->tabs().at(1).closeButton, Qt::LeftButton);
        settle();
        ASSERT_EQ(tabs()->tabs().size(), 1);
        break;
    case Road::undoSize:
    case Road::redoSize:
        second = textWith(QStringLiteral("Second"), kSecond);
        pick(first);
        typeIntoField(subBar()->fontSizeInput(), kFirstResized.size);
        undo();
        if (c.road == Road::redoSize) {
            redo();
            expected = kFirstResized;
        }
        selected = nullptr;
        break;
    }
    ASSERT_EQ(Application::currentBoard()->selectProvider->selectedTextLayer(), selected);
    if (!selected) {
        EXPECT_FALSE(selector().isSelected());
        EXPECT_EQ(subBar(), nullptr) << "no bar is left with the fields of before";
        // What the fields show once the text is picked again.
        EXPECT_EQ(QString::number(first->fontSize(board->getScale()), 'f', 1), expected.size);
        return;
    }
    const Values now = shown();
    EXPECT_EQ(now.size, expected.size);
    EXPECT_EQ(now.wordSpace, expected.wordSpace);
    EXPECT_EQ(now.lineSpace, expected.lineSpace);
}

INSTANTIATE_TEST_SUITE_P(Roads, SubBarValuesTest,
                         ::testing::Values(ValuesCase{"PickAnotherText", Road::pickOther},
                                           ValuesCase{"BackFromAnotherBoard", Road::otherBoard},
                                           ValuesCase{"ToTheOtherBoardAgain", Road::backToBoard},
                                           ValuesCase{"CloseTheOtherBoard", Road::closeBoard},
                                           ValuesCase{"UndoASizeTyped", Road::undoSize},
                                           ValuesCase{"RedoASizeTyped", Road::redoSize}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace subbarvalues

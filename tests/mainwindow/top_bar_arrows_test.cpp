// The top tool bar's scroll arrows in the real main window: they show wherever the bar's groups run
// past its end (German at 1920 px), never where they all fit, and take the user to the last group.
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "localization/i18n_event.h"
#include "localization/locale_manager.h"
#include "main_window_fixture.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/main_window/main_window_widget.h"
#include "support/test_util.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

struct ArrowRow {
    const char* name;
    const char* language;
    int windowWidth;
    bool overflows;
};

class TopBarArrowsTest : public MainWindowTest, public ::testing::WithParamInterface<ArrowRow> {
protected:
    LayerToolBarWidget* bar() const { return view->designPage()->findChild<DesignShellWidget*>()->topToolBar(); }
    // The POSITION group lies wholly within the bar's visible row.
    bool positionShows() const {
        QWidget* position = bar()->input(NVLayerProperty::x);
        QWidget* viewport = bar()->rowArea()->viewport();
        const QRect at(position->mapTo(viewport, QPoint(0, 0)), position->size());
        return viewport->rect().contains(at);
    }
};

TEST_P(TopBarArrowsTest, ArrowsShowExactlyWhenTheGroupsRunPastTheBarsEnd) {
    const ArrowRow& row = GetParam();
    testutil::EnglishAfterwards restore;
    const Locale locale = LanguageUtils::getLanguage(QString::fromLatin1(row.language));
    LocaleManager::instance().updateLocale(locale, {}, false);
    eventBus().fireNew<LocaleChangeEvent>(locale);
    buildView(QSize(row.windowWidth, 1080));
    QScrollBar* scroll = bar()->rowArea()->horizontalScrollBar();
    ASSERT_TRUE(testutil::waitUntil([&] {
        return bar()->input(NVLayerProperty::x) && bar()->input(NVLayerProperty::x)->isVisible() &&
               (scroll->maximum() > 0) == row.overflows;
    })) << "the row overflows by " << scroll->maximum() << " px";
    EXPECT_FALSE(bar()->leftArrow()->isVisible());
    EXPECT_EQ(bar()->rightArrow()->isVisible(), row.overflows);
    EXPECT_EQ(positionShows(), !row.overflows);
    if (!row.overflows) return;

    // The right arrow leads to the last group; there the left arrow takes over.
    for (int i = 0; i < 5 && bar()->rightArrow()->isVisible(); ++i) {
        QTest::mouseClick(bar()->rightArrow(), Qt::LeftButton);
        testutil::drainEvents();
    }
    EXPECT_EQ(scroll->value(), scroll->maximum());
    EXPECT_FALSE(bar()->rightArrow()->isVisible());
    EXPECT_TRUE(bar()->leftArrow()->isVisible());
    EXPECT_TRUE(positionShows());
}

INSTANTIATE_TEST_SUITE_P(Widths, TopBarArrowsTest,
                         ::testing::Values(ArrowRow{"GermanAt1920", "de", 1920, true},
                                           ArrowRow{"EnglishAt1920", "en", 1920, false},
                                           ArrowRow{"EnglishAt1280", "en", 1280, true},
                                           ArrowRow{"GermanAt2560", "de", 2560, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The design page's top tool bar and the save dialog as a user meets them in English, German and
// Chinese, in a full-HD window and a 1366 px one: the row's arrows never lie over a control (the
// H field's step arrows among them) wherever the arrows take the row, the save dialog has no
// sideways scroll bar, a size field shows a five-digit width whole, and Return in an emptied size
// field shows the width in effect again.
#include <QAbstractButton>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "foundation/utils/language_utils.h"
#include "localization/locale_manager.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_controller.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/save/save_production_widget.h"
#include "road_fixture.h"
#include "support/test_util.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

const int kWidths[] = {1920, 1366};


class ToolBarRoad : public RoadTest {
protected:
    LayerToolBarWidget* top() const { return designPage()->topToolBar(); }

    // Started, signed in, a rectangle and an ellipse drawn, the rectangle selected (so every group
    // of the bar is enabled).
    void prepare() {
        ASSERT_NO_FATAL_FAILURE(startApp());
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_NO_FATAL_FAILURE(drawRectangleAndEllipse());
        ASSERT_NO_FATAL_FAILURE(selectOnCanvas({rectangle}));
        ASSERT_TRUE(testutil::waitUntil([&] {
            ToolInputButton* size = top()->input(NVLayerProperty::width);
            return size && size->params().enabled;
        }));
    }

    void chooseLanguage(const char* code) {
        const Locale locale = LanguageUtils::getLanguage(QString::fromLatin1(code));
        if (LocaleManager::instance().newLocale() == locale) return;
        ASSERT_NO_FATAL_FAILURE(chooseInSettings(true, LocaleExt::languageName(locale),
                                                 QStringLiteral("language-") + QString::fromLatin1(code)));
        ASSERT_TRUE(testutil::waitUntil([&] { return LocaleManager::instance().newLocale() == locale; }));
        testutil::drainEvents();
    }

    // The window made `width` wide (a restored window, as a user drags it).
    void windowWidth(int width) {
        QWidget* window = run->window();
        window->showNormal();
        window->setGeometry(0, 0, width, width > 1400 ? 1040 : 728);
        ASSERT_TRUE(testutil::waitUntil([&] { return window->width() == width; })) << window->width();
        testutil::drainEvents();
    }

    // What the user can press in the row: its groups and, inside the groups, every field, step
    // arrow and lock.
    QList<QWidget*> controls() const {
        QList<QWidget*> out;
        QWidget* row = top()->rowArea()->widget();
        for (QWidget* w : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && w->width() > 1) out << w;  // the 1-px dividers are no controls
        for (QWidget* w : row->findChildren<QWidget*>())
            if (w->isVisible() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w))) out << w;
        return out;
    }
    // A widget's rect in the bar, and the part of it the row's viewport shows.
    QRect inBar(const QWidget* w) const { return QRect(w->mapTo(top(), QPoint(0, 0)), w->size()); }
    QRect shownPart(const QWidget* w) const { return inBar(w) & inBar(top()->rowArea()->viewport()); }
    // The step arrows of the H field.
    QWidget* heightArrows() const {
        const QList<QWidget*> arrows = top()->input(NVLayerProperty::width)->findChildren<QWidget*>(QStringLiteral("arrows"));
        return arrows.size() == 2 ? arrows[1] : nullptr;
    }

    // No shown arrow lies over what shows of a control. True when the H field's step arrows show
    // whole.
    bool checkStop(const QString& where) {
        for (QWidget* arrow : {top()->leftArrow(), top()->rightArrow()}) {
            if (!arrow->isVisible()) continue;
            for (QWidget* control : controls()) {
                EXPECT_FALSE(shownPart(control).intersects(inBar(arrow)))
                    << where.toStdString() << ": the " << arrow->objectName().toStdString() << " covers "
                    << control->metaObject()->className() << " '" << control->objectName().toStdString() << "'";
            }
        }
        QWidget* h = heightArrows();
        return h && shownPart(h) == inBar(h);
    }

    // From the start of the row to its end by the right arrow, and back by the left one.
    void walkTheRow(const QString& where) {
        QScrollBar* scroll = top()->rowArea()->horizontalScrollBar();
        ASSERT_TRUE(testutil::waitUntil([&] { return top()->rowArea()->widget()->width() > 0; }));
        for (int i = 0; i < 10 && top()->leftArrow()->isVisible(); ++i) click(top()->leftArrow());
        ASSERT_EQ(scroll->value(), scroll->minimum());
        bool heightShown = checkStop(where + QStringLiteral(" at the start"));
        shot(where + QStringLiteral("-start"));
        for (int i = 0; i < 10 && top()->rightArrow()->isVisible(); ++i) {
            click(top()->rightArrow());
            testutil::drainEvents();
            heightShown |= checkStop(where + QStringLiteral(" after %1 right").arg(i + 1));
            shot(where + QStringLiteral("-right-%1").arg(i + 1));
        }
        EXPECT_EQ(scroll->value(), scroll->maximum());
        for (int i = 0; i < 10 && top()->leftArrow()->isVisible(); ++i) {
            click(top()->leftArrow());
            testutil::drainEvents();
            heightShown |= checkStop(where + QStringLiteral(" after %1 left").arg(i + 1));
        }
        EXPECT_EQ(scroll->value(), scroll->minimum());
        EXPECT_TRUE(heightShown) << where.toStdString() << ": the H field's step arrows never showed whole";
    }

    // SAVE on the bar: the dialog shows everything without a sideways scroll bar.
    void saveDialogFits(const QString& where) {
        click(top()->toolButton(LayerToolBarAction::save));
        SaveProductionWidget* save = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] { return (save = openPage<SaveProductionWidget>()) != nullptr; }));
        ASSERT_TRUE(testutil::waitUntil([&] { return !save->controller()->folders.isEmpty(); }));
        testutil::drainEvents();
        QScrollBar* across = save->dialogScroll()->horizontalScrollBar();
        EXPECT_EQ(across->maximum(), 0) << where.toStdString();
        EXPECT_FALSE(across->isVisible()) << where.toStdString();
        shot(where + QStringLiteral("-save"));
        QPointer<SaveProductionWidget> guard(save);
        click(save->closeButton());
        ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
    }

    QLineEdit* widthField() const { return top()->input(NVLayerProperty::width)->fields().value(0); }
    // The right arrow pressed until the W field shows whole.
    void bringWidthIntoView() {
        for (int i = 0; i < 10 && shownPart(widthField()) != inBar(widthField()) && top()->rightArrow()->isVisible(); ++i)
            click(top()->rightArrow());
        ASSERT_EQ(shownPart(widthField()), inBar(widthField()));
    }
    // The field shows all of its text: the text fits between the field's margins, and what it
    // paints (dark pixels) keeps off its edges, where a scrolled text is cut.
    void showsWhole(QLineEdit* field) {
        const QString text = field->text();
        const QFontMetrics fm(field->font());
        // A line edit keeps 2 px at each side and a pixel for the cursor.
        EXPECT_LE(fm.horizontalAdvance(text) + 1, field->contentsRect().width() - 4)
            << text.toStdString() << " at " << field->font().pixelSize() << " px";
        const auto [first, last] = testutil::inkColumns(field->grab().toImage());
        EXPECT_GT(first, 0) << text.toStdString();
        EXPECT_LT(last, field->width() - 1) << text.toStdString();
    }
    // Return in the emptied W field (after `typed`, which the field refuses).
    void returnInEmptyWidth(const QString& typed, const QString& inEffect) {
        QLineEdit* field = widthField();
        click(field);
        QTest::keyClick(field, Qt::Key_End);
        for (int i = field->text().size(); i > 0; --i) QTest::keyClick(field, Qt::Key_Backspace);
        ASSERT_TRUE(field->text().isEmpty());
        testutil::typeText(field, typed);
        ASSERT_TRUE(field->text().isEmpty()) << field->text().toStdString();
        QTest::keyClick(field, Qt::Key_Return);
        testutil::drainEvents();
        EXPECT_EQ(widthField()->text().toStdString(), inEffect.toStdString()) << "after '" << typed.toStdString() << "'";
    }
};

}  // namespace

TEST_F(ToolBarRoad, theArrowsNeverCoverAControlAndTheSaveDialogNeedsNoSidewaysScrolling) {
    ASSERT_NO_FATAL_FAILURE(prepare());
    for (const char* language : {"en", "de", "zh"}) {
        ASSERT_NO_FATAL_FAILURE(chooseLanguage(language));
        for (int width : kWidths) {
            const QString where = QStringLiteral("%1-%2").arg(QString::fromLatin1(language)).arg(width);
            SCOPED_TRACE(where.toStdString());
            ASSERT_NO_FATAL_FAILURE(windowWidth(width));
            ASSERT_NO_FATAL_FAILURE(walkTheRow(where));
            ASSERT_NO_FATAL_FAILURE(saveDialogFits(where));
        }
    }
}

TEST_F(ToolBarRoad, aSizeFieldShowsAFiveDigitWidthWholeAndReturnInAnEmptyOneShowsTheWidthInEffect) {
    ASSERT_NO_FATAL_FAILURE(prepare());
    ASSERT_NO_FATAL_FAILURE(chooseLanguage("de"));
    ASSERT_NO_FATAL_FAILURE(windowWidth(1920));
    ASSERT_NO_FATAL_FAILURE(bringWidthIntoView());
    const QString drawnWidth = widthField()->text();
    ASSERT_FALSE(drawnWidth.isEmpty());
    ASSERT_NO_FATAL_FAILURE(returnInEmptyWidth(QString(), drawnWidth));
    ASSERT_NO_FATAL_FAILURE(returnInEmptyWidth(QStringLiteral("abcабв中文가나"), drawnWidth));
    shot(QStringLiteral("empty-width-returned"));

    // 99999 typed: the rectangle takes that width and the field shows all of it.
    QLineEdit* field = widthField();
    click(field);
    QTest::keyClick(field, Qt::Key_End);
    for (int i = field->text().size(); i > 0; --i) QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("99999"));
    ASSERT_NO_FATAL_FAILURE(showsWhole(field));
    QTest::keyClick(field, Qt::Key_Return);
    LayerToolBarController* c = top()->controller();
    ASSERT_TRUE(testutil::waitUntil([&] {
        return c->toolProperty().width != QStringLiteral("99999") && std::abs(c->toolProperty().width.toDouble() - 99999) < 0.02;
    })) << c->toolProperty().width.toStdString();
    const QString wide = c->toolProperty().width;
    for (int width : kWidths) {
        SCOPED_TRACE(width);
        ASSERT_NO_FATAL_FAILURE(windowWidth(width));
        ASSERT_NO_FATAL_FAILURE(bringWidthIntoView());
        EXPECT_EQ(widthField()->text().toStdString(), wide.toStdString());
        ASSERT_NO_FATAL_FAILURE(showsWhole(widthField()));
        ASSERT_NO_FATAL_FAILURE(returnInEmptyWidth(QString(), wide));
        ASSERT_NO_FATAL_FAILURE(showsWhole(widthField()));
        shot(QStringLiteral("wide-width-%1").arg(width));
    }
}

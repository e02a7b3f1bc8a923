// The real AI drawing dialog driven with QTest: its frame, the number inputs and sliders, the
// checks before sending, the fields as sent, the reference picture and the mode switch.
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "ai/ai_fixture.h"
#include "core/application/application.h"
#include "core/application/user_interface_session.h"
#include "localization/string_ext.h"
#include "pages/ai/ai_drawing_view.h"
#include "support/slider_probe.h"
#include "widgets/button/toggle_switch_button.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/slider/custom_slider.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

using SliderType = AiDrawingController::SliderType;
using aifx::Json;

// Each test opens the real dialog in SetUp, finds its parts by object name and sends them mouse
// and key events, as a user would. Events are then drained so the controller and widgets settle
// before anything is compared. A result is checked in up to three places: the widget, the
// controller behind it, and the requests the test server received. Because a request travels
// asynchronously, tests that expect one wait for it first, and tests that expect none check that
// the server's list is empty. Two parameterised suites repeat the same steps over tables of
// numbers and picture sizes.
QString key(const char* k) { return StringExt::localString(QString::fromLatin1(k)); }

class AiPageTest : public aifx::AiTest {
protected:
    // The base SetUp must run first, since openDialog comes from it. A failed assertion here makes
    // GoogleTest skip the test body, so the tests can use view without checking it again.
    void SetUp() override {
        aifx::AiTest::SetUp();
        view = openDialog();
        ASSERT_NE(view, nullptr);
        c = view->controller();
    }
    // Searches the whole widget tree below the dialog for both name and type, and gives null when
    // nothing matches. The QWidget default finds tiles whose class the test needn't know.
    template <class W = QWidget>
    W* part(const QString& name) {
        return view->findChild<W*>(name);
    }
    // Returns the first line edit of the named box, or null if the box is absent or has no fields.
    QLineEdit* field(const char* input) {
        auto* b = part<ToolInputButton>(QString::fromLatin1(input));
        return b && !b->fields().isEmpty() ? b->fields().first() : nullptr;
    }
    // Selecting everything and deleting it first makes the new text replace the old instead of
    // being added to it. The keys go one by one through the widget's own key handling.
    void type(QPlainTextEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void typePrompt(const QString& text) { type(part<QPlainTextEdit>(QStringLiteral("promptField")), text); }
    // Returns once pending events are handled, which can be before the request has reached the
    // server. Callers that need the request follow with waitRequests.
    void generate() {
        QTest::mouseClick(view->generateButton(), Qt::LeftButton);
        testutil::drainEvents();
    }
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on without
    // the click. The press lands 10 pixels in from the tile's top left corner.
    void clickTile(const QString& name) {
        QWidget* w = part(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, 10));
        testutil::drainEvents();
    }
    // Clicks the centre of the segment's rectangle, in the switch's own coordinates. Segment 0 is
    // the text mode the dialog opens in, and segment 1 is the mode that needs a reference picture.
    void switchMode(int segment) {
        auto* sw = part<ToggleSwitchView>(QStringLiteral("modeSwitch"));
        QTest::mouseClick(sw, Qt::LeftButton, {}, sw->segmentRects()[segment].center().toPoint());
        testutil::drainEvents();
    }
    AiDrawingView* view = nullptr;
    AiDrawingController* c = nullptr;
};

TEST_F(AiPageTest, TheDialogIsTheKitFrameOf1050By830ThatAPressOutsideKeeps) {
    EXPECT_EQ(view->box()->size(), QSize(1050, 830));
    EXPECT_EQ(view->titleLabel()->text(), key("AI_GRAPHIC_ASSISTANT"));
    ASSERT_NE(view->scrollArea(), nullptr);
    ModalRoute* route = ModalRoute::of(view);
    // This point is near the route's corner and outside the box, so the route receives the press
    // and must stay open.
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
    testutil::drainEvents();
    EXPECT_FALSE(route->isPopped());
    EXPECT_EQ(view->form()->size(), QSize(395, 628));
    EXPECT_EQ(c->styleList.size(), 6);
    // The flag is optional, and a style without one counts as not recommended. The badge counts
    // below must agree: one on the first tile, none on the third.
    EXPECT_TRUE(c->styleList[0].recommended.value_or(false));
    EXPECT_TRUE(c->styleList[1].recommended.value_or(false));
    EXPECT_FALSE(c->styleList[2].recommended.value_or(false));
    EXPECT_EQ(part(QStringLiteral("styleTile0"))->size(), QSize(88, 110));
    EXPECT_EQ(part(QStringLiteral("styleTile0"))->findChildren<QWidget*>(QStringLiteral("recommendBadge")).size(), 1);
    EXPECT_EQ(part(QStringLiteral("styleTile2"))->findChildren<QWidget*>(QStringLiteral("recommendBadge")).size(), 0);
}

// One row of the input table. ups and downs count only when typed is null; an empty string is not
// null and means the field is cleared and Enter pressed.
struct NumberCase {
    const char* name;
    const char* input;
    bool advanced;
    const char* typed;  // typed then Enter; nullptr: the arrows instead
    int ups, downs;
    const char* expected;
    double value;
};

class AiNumberTest : public AiPageTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(AiNumberTest, TheInputsKeepTheirRangeAndAWholeNumber) {
    const NumberCase& p = GetParam();
    // The steps and strength rows open the advanced part before their field is looked up; the
    // count rows work on the form as it opens.
    if (p.advanced) clickTile(QStringLiteral("advancedToggle"));
    QLineEdit* f = field(p.input);
    ASSERT_NE(f, nullptr);
    // Tests the pointer, not the text, so the rows with an empty string take this branch too.
    if (p.typed) {
        f->setFocus();
        f->selectAll();
        // Backspace removes the selected text. With an empty typed string the field is therefore
        // still empty when Return is pressed, which is how the cleared cases arise.
        QTest::keyClick(f, Qt::Key_Backspace);
        QTest::keyClicks(f, QString::fromLatin1(p.typed));
        QTest::keyClick(f, Qt::Key_Return);
    } else {
        auto* box = part<ToolInputButton>(QString::fromLatin1(p.input));
        // The presses deliberately overshoot. An untouched form sends 30 steps, so 25 presses of
        // one each would reach 55, yet the field must stop at 50.
        for (int i = 0; i < p.ups; ++i) QTest::mouseClick(box->findChild<QWidget*>(QStringLiteral("arrowUp")), Qt::LeftButton);
        for (int i = 0; i < p.downs; ++i) QTest::mouseClick(box->findChild<QWidget*>(QStringLiteral("arrowDown")), Qt::LeftButton);
    }
    testutil::drainEvents();
    // The field is looked up again instead of using f, so the check reads what the dialog holds
    // after the events have run.
    EXPECT_EQ(field(p.input)->text(), QString::fromLatin1(p.expected));
    // The input's name picks the slider type by prefix: countInput gives size, stepsInput gives
    // step. Everything else falls through to effect, so an input with a new prefix would need its
    // own case here.
    const SliderType t = QByteArray(p.input).startsWith("count") ? SliderType::size
                         : QByteArray(p.input).startsWith("steps") ? SliderType::step : SliderType::effect;
    // The controller's number and its text must match the visible field, so a limit applied in
    // only one of the three places fails.
    EXPECT_EQ(c->valueOf(t), p.value);
    EXPECT_EQ(c->inputOf(t)->text(), QString::fromLatin1(p.expected));
}

// A value above the range goes to the upper end, as count 9 becomes 4. A cleared field goes to the
// lower end: 1 for count and strength, 10 for steps. The first member of each row becomes the
// test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Inputs, AiNumberTest,
    ::testing::Values(NumberCase{"CountNineBecomesFour", "countInput", false, "9", 0, 0, "4", 4},
                      NumberCase{"CountClearedBecomesOne", "countInput", false, "", 0, 0, "1", 1},
                      NumberCase{"StepsClearedBecomesTen", "stepsInput", true, "", 0, 0, "10", 10},
                      NumberCase{"StrengthClearedBecomesOne", "strengthInput", true, "", 0, 0, "1", 1},
                      NumberCase{"StepsTypedInRangeKept", "stepsInput", true, "44", 0, 0, "44", 44},
                      NumberCase{"CountArrowsStopAtFour", "countInput", false, nullptr, 5, 0, "4", 4},
                      NumberCase{"CountArrowsStopAtOne", "countInput", false, nullptr, 0, 5, "1", 1},
                      NumberCase{"StepsArrowsStopAtFifty", "stepsInput", true, nullptr, 25, 0, "50", 50},
                      NumberCase{"StrengthArrowsStopAtOne", "strengthInput", true, nullptr, 0, 9, "1", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AiPageTest, TheSettingSlidersDrawTheEightWideRingThumb) {
    clickTile(QStringLiteral("advancedToggle"));
    for (const char* name : {"countSlider", "stepsSlider", "strengthSlider"}) {
        auto* slider = part<CustomSlider>(QString::fromLatin1(name));
        ASSERT_NE(slider, nullptr) << name;
        // The theme is dereferenced on the next line, so a missing one has to stop the test here.
        ASSERT_TRUE(slider->shapedTheme()) << name;
        EXPECT_EQ(slider->shapedTheme()->thumbShape.preferredSize(), QSizeF(8, 8)) << name;
    }
    // Besides the configured size, the thumb as drawn is measured. The colour is written as alpha,
    // red, green, blue, so this one is fully opaque.
    const SeenThumb seen = seenThumb(*part<CustomSlider>(QStringLiteral("countSlider")), QColor::fromRgba(0xFF1ECAD3));
    // The tolerance of one accepts an outer size from 7 to 9 and an inner size from 4 to 6.
    EXPECT_NEAR(seen.outer, 8, 1);
    EXPECT_NEAR(seen.inner, 5, 1);
}

TEST_F(AiPageTest, TheStepsSliderAt37WritesItsInputAndIsSentAsText) {
    clickTile(QStringLiteral("advancedToggle"));
    auto* slider = part<CustomSlider>(QStringLiteral("stepsSlider"));
    ASSERT_NE(slider, nullptr);
    // Only the distance between the ends is compared: 40 fits steps from 10 to 50, and the 3 for
    // count fits 1 to 4.
    EXPECT_EQ(slider->maximum() - slider->minimum(), 40);
    EXPECT_EQ(part<CustomSlider>(QStringLiteral("countSlider"))->maximum() - part<CustomSlider>(QStringLiteral("countSlider"))->minimum(), 3);
    EXPECT_EQ(part<CustomSlider>(QStringLiteral("strengthSlider"))->maximum() - part<CustomSlider>(QStringLiteral("strengthSlider"))->minimum(), 34);
    slider->setValue(37);
    testutil::drainEvents();
    EXPECT_EQ(field("stepsInput")->text(), QStringLiteral("37"));
    typePrompt(QStringLiteral("a fox"));
    generate();
    ASSERT_TRUE(waitRequests("/text-to-image", 1));
    // The body carries the number as text, so a numeric 37 would not match.
    EXPECT_EQ(to("/text-to-image")[0].json()["steps"], "37");
}

TEST_F(AiPageTest, NothingIsSentWithoutAPromptOrWithoutAReferencePicture) {
    generate();
    // Comparing the whole list also proves that the refusal gave exactly one toast.
    EXPECT_EQ(toasts, QStringList{key("PLEASE_ENTER_KEYWORDS")});
    // The second attempt has a prompt but no picture, so only the missing picture can stop it.
    switchMode(1);
    typePrompt(QStringLiteral("a fox"));
    generate();
    EXPECT_EQ(toasts.last(), key("UPLOAD_IMAGES"));
    // The state was never left in waiting, and the form is still usable after both refusals.
    EXPECT_EQ(c->resultMode, AiResultMode::normal);
    EXPECT_FALSE(c->blocked);
    testutil::drainEvents();
    EXPECT_TRUE(to("/text-to-image").empty());
    EXPECT_TRUE(to("/image-to-image").empty());
}

TEST_F(AiPageTest, APromptOfBlanksIsSentAndTheFieldsAreTheFormsTexts) {
    // Blanks count as a prompt: the check refuses an empty field but not this one, and the three
    // spaces arrive untrimmed.
    typePrompt(QStringLiteral("   "));
    clickTile(QStringLiteral("advancedToggle"));
    type(part<QPlainTextEdit>(QStringLiteral("negativePromptField")), QStringLiteral("blurry"));
    clickTile(QStringLiteral("scenarioTile1"));
    clickTile(QStringLiteral("scenarioChip2"));
    clickTile(QStringLiteral("styleTile2"));
    generate();
    // The blocker has to be up as soon as the click is handled, before the server's answer is
    // waited for.
    EXPECT_TRUE(view->blocker()->isVisible());
    EXPECT_EQ(c->resultMode, AiResultMode::wait);
    ASSERT_TRUE(waitRequests("/text-to-image", 1));
    // The whole body is compared, so a missing or extra field fails as well as a wrong one. nums,
    // scale and steps were not touched and show the form's starting values, sent as text.
    const Json expected{{"email", devcloud::Server::kDemoEmail}, {"imagesType", "url"}, {"negativePrompt", "blurry"},
                        {"nums", "2"}, {"prompt", "   "}, {"scale", "7"}, {"scenePrompt", "colorful,simple picture"},
                        {"steps", "30"}, {"styleId", "style-sticker"}};
    EXPECT_EQ(to("/text-to-image")[0].json(), expected);
}

TEST_F(AiPageTest, WithoutStylesTheStartIsRefusedAndNothingSent) {
    // The styles are removed after the dialog has opened. With a prompt given, their absence is
    // the only reason left to refuse.
    c->styleList.clear();
    typePrompt(QStringLiteral("a fox"));
    generate();
    EXPECT_EQ(toasts, QStringList{key("NETWORK_ERROR_PLEASE_TRY_IT_LATER")});
    EXPECT_FALSE(c->blocked);
    EXPECT_TRUE(to("/text-to-image").empty());
}

// The picture's size as chosen and the size expected at the server. When sentW is -1, sentH is not
// looked at.
struct ReferenceCase {
    const char* name;
    int w, h;
    int sentW, sentH;  // -1: the file as chosen
};

class AiReferenceTest : public AiPageTest, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(AiReferenceTest, AReferenceWithBothSidesOver512IsReducedToAJpegWith512OnItsShorterSide) {
    const ReferenceCase& p = GetParam();
    const QString path = pictureFile(p.w, p.h);
    switchMode(1);
    c->loadReferencePicture(path);
    EXPECT_TRUE(c->pictureLoaded);
    typePrompt(QStringLiteral("a fox"));
    generate();
    ASSERT_TRUE(waitRequests("/image-to-image", 1));
    const auto file = to("/image-to-image")[0].parts.at("file");
    const auto uploads = aiStore()["uploads"];
    ASSERT_EQ(uploads.size(), 1u);
    // The chosen file's name is kept in both cases, even when the content was encoded anew.
    EXPECT_EQ(file.filename, QFileInfo(path).fileName().toStdString());
    if (p.sentW < 0) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Equal bytes prove that the picture was not encoded again.
        EXPECT_EQ(QByteArray::fromStdString(file.content), f.readAll());
        EXPECT_EQ(file.contentType, "application/octet-stream");
        EXPECT_EQ(uploads[0]["width"], p.w);
    } else {
        EXPECT_EQ(file.content.substr(0, 2), "\xFF\xD8");  // JPEG, though named as the file's type
        EXPECT_EQ(file.contentType, "image/png");
        EXPECT_EQ(uploads[0]["width"], p.sentW);
        EXPECT_EQ(uploads[0]["height"], p.sentH);
    }
    // The id is logged once the server's answer has been taken in, so the test waits for the whole
    // exchange and not just the upload.
    EXPECT_TRUE(testutil::waitUntil([&] { return logHas(QStringLiteral("imageToImage() id:gen-1")); }));
}

INSTANTIATE_TEST_SUITE_P(References, AiReferenceTest,
                         ::testing::Values(ReferenceCase{"Wide", 1200, 800, 768, 512}, ReferenceCase{"Tall", 800, 1200, 512, 768},
                                           ReferenceCase{"NarrowWide", 2000, 400, -1, -1},
                                           ReferenceCase{"NarrowTall", 400, 2000, -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AiPageTest, AReferenceOf5MiBIsTakenAndOneByteMoreIsRefused) {
    switchMode(1);
    const QString big = dir.filePath(QStringLiteral("big.png"));
    {
        // The inner block closes the file, which writes out its bytes before the controller reads
        // it.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The limit is 5 times 1024 times 1024, or 5242880 bytes, and this is one more. The
        // content is no picture at all, so loading decides by size alone.
        f.write(QByteArray(5242881, 'x'));
    }
    c->loadReferencePicture(big);
    EXPECT_FALSE(c->pictureLoaded);
    EXPECT_EQ(toasts, QStringList{key("THE_FILE_CANNOT_BE_LARGER_THAN_5_MB")});
    // Cutting one byte off the same file leaves the size as the only difference between refusal
    // and acceptance.
    QFile::resize(big, 5242880);
    c->loadReferencePicture(big);
    EXPECT_TRUE(c->pictureLoaded);
    EXPECT_EQ(c->pictureBytes->size(), 5242880);
    testutil::drainEvents();
    EXPECT_NE(part(QStringLiteral("referenceDelete")), nullptr);
    QTest::mouseClick(part<QPushButton>(QStringLiteral("referenceDelete")), Qt::LeftButton);
    testutil::drainEvents();
    EXPECT_FALSE(c->pictureLoaded);
}

TEST_F(AiPageTest, AReferenceUnreadableAtSendingEndsTheGenerationUnblocked) {
    const QString path = pictureFile(300, 300);
    switchMode(1);
    c->loadReferencePicture(path);
    // Neither source is usable at sending: the bytes in memory can't be decoded, and the file is
    // removed on the next line.
    c->pictureBytes = QByteArray("not a picture");
    QFile::remove(path);
    typePrompt(QStringLiteral("a fox"));
    generate();
    ASSERT_TRUE(testutil::waitUntil([&] { return c->resultMode == AiResultMode::normal; }));
    EXPECT_FALSE(c->blocked);
    testutil::drainEvents();
    EXPECT_TRUE(to("/image-to-image").empty());
}

TEST_F(AiPageTest, TheModeSwitchKeepsTheFormAndAnotherScenarioStartsAtItsFirstItem) {
    typePrompt(QStringLiteral("a fox"));
    clickTile(QStringLiteral("scenarioTile2"));
    clickTile(QStringLiteral("scenarioChip1"));
    clickTile(QStringLiteral("styleTile3"));
    // Sets the count through the controller, so the later check of countInput also shows that the
    // field follows it.
    c->sliderValueChanged(3, SliderType::size);
    switchMode(1);
    c->loadReferencePicture(pictureFile(100, 80));
    // Going back and forth once more means the checks below see a form that has been through both
    // modes with a picture loaded.
    switchMode(0);
    switchMode(1);
    EXPECT_EQ(c->mode, AiWorkkMode::graphType);
    EXPECT_EQ(part<QPlainTextEdit>(QStringLiteral("promptField"))->toPlainText(), QStringLiteral("a fox"));
    EXPECT_EQ(c->labelType, TextLabelType::draw);
    EXPECT_EQ(c->scenarioItemIndex, 1);
    EXPECT_EQ(c->styleIndex, 3);
    EXPECT_EQ(field("countInput")->text(), QStringLiteral("3"));
    EXPECT_TRUE(c->pictureLoaded);
    EXPECT_NE(part(QStringLiteral("referenceDelete")), nullptr);
    // The chosen item survived the mode switches as 1, but another scenario puts it back to 0.
    clickTile(QStringLiteral("scenarioTile1"));
    EXPECT_EQ(c->labelType, TextLabelType::print);
    EXPECT_EQ(c->scenarioItemIndex, 0);
}

TEST_F(AiPageTest, TheSessionIsAiDrawingWhileOpenAndSelectAfterTheCloseButton) {
    ASSERT_TRUE(testutil::waitUntil([&] { return app->currentSessionType<AiDrawingSession>(); }));
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    testutil::drainEvents();
    EXPECT_TRUE(app->currentSessionType<SelectToolSession>());
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty());
}

TEST_F(AiPageTest, WhileBlockedTheContentTakesNoPressButTheCloseButtonWorks) {
    typePrompt(QStringLiteral("a fox"));
    // The generation never finishes, so the blocker stays up for the rest of the test.
    script(Json{{"outcome", "never"}});
    generate();
    ASSERT_TRUE(view->blocker()->isVisible());
    // Translates a point on the tile into the content's coordinates, to ask which widget lies on
    // top there.
    const QPoint chip = part(QStringLiteral("scenarioTile1"))->mapTo(view->content(), QPoint(10, 10));
    // QTest delivers a click straight to the widget it is given, whatever covers it. Clicking the
    // tile itself would bypass the blocker, so the click goes to the topmost child at that point.
    QTest::mouseClick(view->content()->childAt(chip), Qt::LeftButton, {}, QPoint(2, 2));
    testutil::drainEvents();
    EXPECT_EQ(c->scenarioIndex, 0);
    EXPECT_EQ(view->content()->childAt(chip), view->blocker());
    // Closing must work during a running generation, or the user would be held until it ends.
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    testutil::drainEvents();
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty());
}

}  // namespace

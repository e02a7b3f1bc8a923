// The edit page's controller: fitting, zoom, number controls, history with its bound, crop and the
// eraser merge.
#include <gtest/gtest.h>

#include "imaging_fixture.h"
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_controller.h"
#include "platform/image_codec.h"

using namespace imagingtest;

namespace {

// The expected scale is the smallest of 1, 376 / width and 452 / height. For 800 x 1000 that is
// 0.452, not 0.47, giving 361.6 x 452. The sizes one pixel over each limit show where shrinking
// begins, and 10 x 10 stays as it is.
TEST(EditFitting, PicturesFitTheViewWithoutEverGrowing) {
    const struct {
        int w, h;
        double scale, dw, dh;
    } cases[] = {
        {376, 452, 1, 376, 452},          {377, 100, 376.0 / 377, 376, 99.73},  {100, 453, 452.0 / 453, 99.78, 452},
        {800, 900, 0.47, 376, 423},       {800, 1000, 0.452, 361.6, 452},       {1000, 1000, 0.376, 376, 376},
        {10, 10, 1, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const EditImageInfo e = EditImageConversionController::getImageAttribute(pngOf(twoHalves(c.w, c.h)));
        // The table holds scales as exact quotients but sizes rounded to two decimals, such as
        // 99.73 for 100 x 376 / 377, hence the wider tolerance for the sizes.
        EXPECT_NEAR(e.scale, c.scale, 1e-9);
        EXPECT_NEAR(e.displayWidth, c.dw, 0.005);
        EXPECT_NEAR(e.displayHeight, c.dh, 0.005);
    }
    // Undecodable bytes give an empty size with scale 1 and do not throw, so callers can use the
    // result without dividing by zero.
    const EditImageInfo bad = EditImageConversionController::getImageAttribute(QByteArray("junk"));
    EXPECT_EQ(bad.displayWidth, 0);
    EXPECT_EQ(bad.displayHeight, 0);
    EXPECT_EQ(bad.scale, 1);
    // A scale passed in replaces the fitting and may enlarge: 100 x 50 at 2.0 is shown as 200 x
    // 100.
    const EditImageInfo scaled = EditImageConversionController::getImageAttribute(pngOf(twoHalves(100, 50)), 2.0);
    EXPECT_EQ(scaled.displayWidth, 200);
    EXPECT_EQ(scaled.displayHeight, 100);
}

// A controller with its first entry made at once (no worker).
std::unique_ptr<EditImageConversionController> editWith(const QImage& picture, double scale) {
    auto c = std::make_unique<EditImageConversionController>(pngOf(picture), ConversionType::depict, nullptr);
    // Replaces the hooks with empty ones, so loading states and errors need no window.
    c->showLoading = [](bool) {};
    c->showError = [](const QString&) {};
    // The entry and currentScale get the same scale, because the controller's zoom and the size of
    // the entry on show have to agree.
    EditImageInfo first = EditImageConversionController::fitPixels(picture.size(), scale);
    first.bytes = c->imageBytes;
    c->history = {first};
    c->currentScale = scale;
    return c;
}

TEST(EditZoom, StepsOfTwentyStopAt380AndAt20Percent) {
    // Fourteen steps of 0.2 lead from 1.0 to 3.8, and four lead down to 0.2. The third case may
    // still step from 0.376 to 0.176, shown as 18%, because it starts above the lower limit. It
    // then stops there.
    const struct {
        const char* name;
        double start;
        bool in;
        int steps;
        const char* label;
    } cases[] = {
        {"fourteen in", 1.0, true, 14, "380%"},
        {"four out", 1.0, false, 4, "20%"},
        {"out from a fit", 0.376, false, 1, "18%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto edit = editWith(twoHalves(40, 30), c.start);
        for (int i = 0; i < c.steps; ++i) c.in ? edit->amplifyScale() : edit->reduceScale();
        EXPECT_EQ(edit->scaleLabel(), QString::fromLatin1(c.label));
        const double reached = edit->currentScale;
        c.in ? edit->amplifyScale() : edit->reduceScale();  // one more does nothing
        EXPECT_EQ(edit->currentScale, reached);
        EXPECT_EQ(edit->scaleLabel(), QString::fromLatin1(c.label));
        // Zooming also resizes the entry in the history: at 3.8 the 40-pixel picture is shown 152
        // wide.
        EXPECT_NEAR(edit->history[0].displayWidth, 40 * reached, 1e-9);
    }
}

TEST(EditNumbers, TypedArrowAndSliderValuesStayWithinTheirBounds) {
    auto edit = editWith(twoHalves(), 1);
    // The cases run in order on one controller and build on each other: typing 3 leaves 10, down
    // stays at 10, and up then gives 11.
    const struct {
        const char* name;
        std::function<void(EditImageConversionController&)> act;
        SliderType type;
        double stored;
        const char* shown;
    } cases[] = {
        {"typed 300", [](auto& c) { c.inputComplete(QStringLiteral("300"), SliderType::color); }, SliderType::color, 255, "255"},
        {"typed 3", [](auto& c) { c.inputComplete(QStringLiteral("3"), SliderType::color); }, SliderType::color, 10, "10"},
        {"down at 10", [](auto& c) { c.modifyInputValue(ModifyType::down, SliderType::color); }, SliderType::color, 10, "10"},
        {"up", [](auto& c) { c.modifyInputValue(ModifyType::up, SliderType::color); }, SliderType::color, 11, "11"},
        {"slider 35.7", [](auto& c) { c.sliderValueChanged(35.7, SliderType::color); }, SliderType::color, 35.7, "36"},
        {"eraser typed 0", [](auto& c) { c.inputComplete(QStringLiteral("0"), SliderType::size); }, SliderType::size, 5, "5"},
        {"eraser typed 151", [](auto& c) { c.inputComplete(QStringLiteral("151"), SliderType::size); }, SliderType::size, 150, "150"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(*edit);
        // The value is compared unrounded and the field as text. The slider therefore stores 35.7
        // while the field reads 36.
        EXPECT_EQ(c.type == SliderType::color ? edit->colorTolerance : edit->eraserSize, c.stored);
        EXPECT_EQ((c.type == SliderType::color ? edit->colorValueController : edit->eraserSizeController).text(),
                  QString::fromLatin1(c.shown));
    }
    // Text that is no number keeps the value and the field's text.
    edit->colorValueController.setText(QString());
    edit->inputComplete(QString(), SliderType::color);
    // 35.7 is what the slider case left behind. The empty field is not refilled with the old
    // number either.
    EXPECT_EQ(edit->colorTolerance, 35.7);
    EXPECT_EQ(edit->colorValueController.text(), QString());
}

TEST(EditHistory, UndoRedoAndANewEditDropsTheUndoneTail) {
    auto edit = editWith(twoHalves(40, 30), 1);
    const QByteArray picture = edit->imageBytes;
    // The crops are 39, 38 and 37 wide. Each call has added its entry by the time it returns, so
    // no waiting is needed.
    for (int i = 1; i <= 3; ++i) edit->clipImageBytes(picture, QPointF(0, 0), QPointF(40 - i, 30), 40);
    ASSERT_EQ(edit->history.size(), 4);
    EXPECT_EQ(edit->currentIndex, 3);
    edit->backList();
    edit->backList();
    EXPECT_EQ(edit->currentIndex, 1);
    // At index 1, entries 2 and 3 are the undone tail. The new crop takes their place as entry 2,
    // leaving three entries and nothing to redo.
    edit->clipImageBytes(picture, QPointF(0, 0), QPointF(10, 10), 40);
    EXPECT_EQ(edit->history.size(), 3);
    EXPECT_EQ(edit->currentIndex, 2);
    edit->nextList();
    EXPECT_EQ(edit->currentIndex, 2);
    // Five steps back from index 2 are more than there are. The index stops at 0 and the entries
    // stay available for redo.
    for (int i = 0; i < 5; ++i) edit->backList();
    EXPECT_EQ(edit->currentIndex, 0);
    EXPECT_EQ(edit->history.size(), 3);
    // Switching tools keeps the history and the zoom.
    edit->amplifyScale();
    const double zoom = edit->currentScale;
    // Switches to another tool and back, with a zoom different from the starting one so that a
    // reset would show.
    edit->changeButton(2);
    edit->changeButton(0);
    EXPECT_EQ(edit->history.size(), 3);
    EXPECT_EQ(edit->currentScale, zoom);
}

TEST(EditHistory, TheByteBoundDropsTheOldestUndoStepsButKeepsTheFirstAndCurrentEntries) {
    auto edit = editWith(twoHalves(40, 30), 1);
    const QByteArray picture = edit->imageBytes;
    // Each crop of 40 x 30 is a BMP of about 4.9 kB: room for the first entry and two more.
    edit->historyByteBudget = picture.size() + 2 * (40 * 30 * 4 + 200);
    // Five crops would need about 25 kB against a budget of the first picture plus 10 kB. The
    // three oldest are dropped, and currentIndex moves down with them to 2.
    for (int i = 0; i < 5; ++i) edit->clipImageBytes(picture, QPointF(0, 0), QPointF(40, 30), 40);
    EXPECT_LE(edit->historyBytes(), edit->historyByteBudget);
    EXPECT_EQ(edit->history.size(), 3);
    EXPECT_EQ(edit->history[0].bytes, picture);
    EXPECT_EQ(edit->currentIndex, 2);
    // A budget below two entries still keeps the first and the current one.
    edit->historyByteBudget = 1;
    // The fourth entry is added first, then those between the first and the new one go. The total
    // stays above the budget of 1, so the two kept entries take priority over the bound.
    edit->clipImageBytes(picture, QPointF(0, 0), QPointF(40, 30), 40);
    EXPECT_EQ(edit->history.size(), 2);
    EXPECT_EQ(edit->currentIndex, 1);
}

TEST(EditCrop, BeyondThePictureIsTransparentBlackAndTheCropIsShownFitted) {
    auto edit = editWith(twoHalves(40, 30), 1.4);
    // Shown 20 wide: one display unit is two pixels.
    edit->clipImageBytes(edit->imageBytes, QPointF(15, 10), QPointF(25, 20), 20);
    ASSERT_EQ(edit->history.size(), 2);
    const QImage out = ImageCodec::decode(edit->history[1].bytes)->convertToFormat(QImage::Format_ARGB32);
    // The crop from (15, 10) to (25, 20) doubles to source x 30 to 50 and y 20 to 40. The picture
    // ends at 40 and 30, so the upper left 10 x 10 pixels alone hold picture.
    ASSERT_EQ(out.size(), QSize(20, 20));
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 200));       // source (30, 20)
    EXPECT_EQ(out.pixel(9, 9), qRgb(0, 0, 200));       // source (39, 29)
    EXPECT_EQ(out.pixel(10, 0), qRgba(0, 0, 0, 0));    // source x 40: outside
    EXPECT_EQ(out.pixel(0, 10), qRgba(0, 0, 0, 0));    // source y 30: outside
    EXPECT_EQ(edit->history[1].scale, 1);  // fitted anew
    // The view and its label follow the fitted entry, so the eraser's strokes land at the size the
    // picture is shown at and its result keeps that size.
    EXPECT_EQ(edit->currentScale, 1);
    EXPECT_EQ(edit->scaleLabel(), QStringLiteral("100%"));
    QImage mask(20, 20, QImage::Format_ARGB32);
    // An opaque mask erases nothing, which leaves the displayed size as the thing under test.
    mask.fill(qRgba(9, 9, 9, 255));
    edit->updateImageBytes(pngOf(mask), edit->history[1].bytes, edit->currentScale);
    ASSERT_EQ(edit->history.size(), 3);
    EXPECT_EQ(edit->history[2].displayWidth, edit->history[1].displayWidth);
    // Undo back to the first entry shows it at its zoom again.
    edit->backList();
    edit->backList();
    EXPECT_EQ(edit->scaleLabel(), QStringLiteral("140%"));
}

TEST(EditEraser, ASmallerMaskIsSampledProportionally) {
    auto edit = editWith(twoHalves(40, 30), 1);
    // Half the picture's size in both directions, so one mask pixel stands for 2 x 2 picture
    // pixels. The five erased columns cover picture columns 0 to 9.
    QImage mask(20, 15, QImage::Format_ARGB32);
    mask.fill(qRgba(9, 9, 9, 255));
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 5; ++x) mask.setPixel(x, y, qRgba(0, 0, 0, 0));  // the left quarter erased
    QImage translucent = twoHalves(40, 30);
    // A pixel that is partly transparent and outside the erased part, to show what the merge does
    // with existing alpha.
    translucent.setPixel(30, 5, qRgba(0, 0, 200, 90));
    edit->updateImageBytes(pngOf(mask), pngOf(translucent), 1);
    ASSERT_EQ(edit->history.size(), 2);
    const QImage out = ImageCodec::decode(edit->history[1].bytes)->convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(out.size(), QSize(40, 30));
    // Column 9 is the last erased one and becomes white with alpha 0, while column 10 keeps its
    // red. The mask's own colour (9, 9, 9) does not reach the result.
    EXPECT_EQ(out.pixel(9, 29), qRgba(255, 255, 255, 0));
    EXPECT_EQ(out.pixel(10, 0), qRgb(200, 0, 0));
    EXPECT_EQ(qAlpha(out.pixel(30, 5)), 255);  // the rest opaque
    // Undecodable input adds nothing.
    edit->updateImageBytes(QByteArray("junk"), edit->imageBytes, 1);
    // Junk is tried as the mask and as the picture to crop. Both calls return normally and leave
    // the history at two entries.
    edit->clipImageBytes(QByteArray("junk"), QPointF(0, 0), QPointF(5, 5), 10);
    EXPECT_EQ(edit->history.size(), 2);
}

}  // namespace

/*
 * Pins down the exact SVG attribute text and the colour handling of FillStyle, StrokeStyle and
 * PathStyle, plus the default styles handed out by LayerMixin. Most tests build a style from
 * literals, turn it into a string or a QColor and compare the whole result, so a changed blank or
 * digit fails. The rest check which fields survive setColor and copyWith, and that a changed copy
 * does not reach its source. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/style/path_style.h"

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

TEST(PathStyleTest, FillAttributeText) {
    struct Case {
        FillStyle fill;
        const char* svg;
    };
    // The opacity is the alpha byte divided by 255 at full double precision: 128 / 255 gives
    // 0.5019607843137255. A NonZero fill writes no rule but keeps the blank that would follow it,
    // hence the two leading blanks.
    const Case cases[] = {
        {FillStyle{255, 0, 10, 255, PathFillType::EvenOdd}, R"( fill-rule="evenodd" fill="#ff000a" fill-opacity="1.0")"},
        {FillStyle{255, 0, 10, 255, PathFillType::NonZero}, R"(  fill="#ff000a" fill-opacity="1.0")"},
        {FillStyle{0, 0, 0, 128, PathFillType::EvenOdd}, R"( fill-rule="evenodd" fill="#000000" fill-opacity="0.5019607843137255")"},
        {FillStyle{15, 16, 255, 1, PathFillType::EvenOdd}, R"( fill-rule="evenodd" fill="#0f10ff" fill-opacity="0.00392156862745098")"},
        {FillStyle{1, 2, 3, 0, PathFillType::EvenOdd}, R"( fill-rule="evenodd" fill="#010203" fill-opacity="0.0")"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fill.toSvgString(), q(c.svg)) << c.svg;
}

TEST(PathStyleTest, StrokeAttributeText) {
    struct Case {
        StrokeStyle stroke;
        const char* svg;
    };
    // Whole numbers keep a decimal, as in 1.0, while a very small width switches to exponent form,
    // 1e-7 without a padded exponent.
    const Case cases[] = {
        {StrokeStyle{91, 208, 216, 255, 1.0, std::nullopt}, R"( stroke="#5bd0d8" stroke-opacity="1.0" stroke-width="1.0")"},
        {StrokeStyle{0, 0, 0, 128, 2.5, std::nullopt}, R"( stroke="#000000" stroke-opacity="0.5019607843137255" stroke-width="2.5")"},
        // The join is never written.
        {StrokeStyle{255, 0, 0, 255, 0.1, Qt::RoundJoin}, R"( stroke="#ff0000" stroke-opacity="1.0" stroke-width="0.1")"},
        {StrokeStyle{255, 0, 0, 255, 1e-7, std::nullopt}, R"( stroke="#ff0000" stroke-opacity="1.0" stroke-width="1e-7")"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.stroke.toSvgString(), q(c.svg)) << c.svg;
}

TEST(PathStyleTest, WholeStyleAttributeText) {
    const FillStyle fill{255, 255, 255, 255, PathFillType::EvenOdd};
    const StrokeStyle stroke{0, 0, 0, 255, 1.0, std::nullopt};
    // Neither: fill="none" all the same, so a reader does not paint the shape black.
    EXPECT_EQ((PathStyle{}.toSvgStyleString()), q(R"( fill="none" )"));
    // With a fill there is no trailing blank, unlike the fill="none" text, which ends in one.
    EXPECT_EQ((PathStyle{fill, std::nullopt}.toSvgStyleString()), q(R"( fill-rule="evenodd" fill="#ffffff" fill-opacity="1.0")"));
    // Stroke only: fill none, then two blanks before the stroke.
    EXPECT_EQ((PathStyle{std::nullopt, stroke}.toSvgStyleString()),
              q(R"( fill="none"  stroke="#000000" stroke-opacity="1.0" stroke-width="1.0")"));
    // Each part brings its own leading blank, so the two strings join with a single blank between
    // them.
    EXPECT_EQ((PathStyle{fill, stroke}.toSvgStyleString()),
              q(R"( fill-rule="evenodd" fill="#ffffff" fill-opacity="1.0" stroke="#000000" stroke-opacity="1.0" stroke-width="1.0")"));
}

TEST(PathStyleTest, ColorStringIsLowerCaseAndPadded) {
    struct Case {
        int r, g, b;
        const char* text;
    };
    // 15 becomes 0f, which needs the padding, and 171, 205, 239 become ab, cd, ef, which show the
    // case of the digits.
    const Case cases[] = {{0, 0, 0, "#000000"}, {15, 16, 255, "#0f10ff"}, {255, 0, 10, "#ff000a"}, {171, 205, 239, "#abcdef"}};
    for (const Case& c : cases) {
        EXPECT_EQ((FillStyle{c.r, c.g, c.b, 255}.toColorString()), q(c.text));
        EXPECT_EQ((StrokeStyle{c.r, c.g, c.b, 255, 1.0, std::nullopt}.toColorString()), q(c.text));
    }
}

TEST(PathStyleTest, FromColorTakesTheColorBytes) {
    // The literal reads alpha, red, green, blue: 0x80 is alpha 128, then 255, 0 and 10.
    const QColor c = QColor::fromRgba(0x80FF000A);
    const FillStyle f = FillStyle::fromColor(c);
    // A QColor carries no fill rule or join, so the fill comes out even-odd and the stroke without
    // a join.
    EXPECT_EQ(f, (FillStyle{255, 0, 10, 128, PathFillType::EvenOdd}));
    const StrokeStyle s = StrokeStyle::fromColor(QColor::fromRgba(0xFF131313), 3.5);
    EXPECT_EQ(s, (StrokeStyle{0x13, 0x13, 0x13, 255, 3.5, std::nullopt}));
    EXPECT_EQ(f.toUiColor().rgba(), 0x80FF000Au);
    EXPECT_EQ(s.toUiColor().rgba(), 0xFF131313u);
}

TEST(PathStyleTest, UiColorTakesEachChannelModulo256) {
    // 257 wraps to 1, 514 to 2 and the alpha 511 to 255; clamping would give 255 for the first
    // two.
    const FillStyle f{256 + 1, 512 + 2, 3, 255 + 256};
    EXPECT_EQ(f.toUiColor().rgba(), 0xFF010203u);
}

TEST(PathStyleTest, SetColorKeepsRuleWidthAndJoin) {
    FillStyle f{1, 2, 3, 255, PathFillType::NonZero};
    // The alpha is replaced along with the colour: 255 drops to 0 here.
    f.setColor(QColor::fromRgba(0x00FFFFFF));
    EXPECT_EQ(f, (FillStyle{255, 255, 255, 0, PathFillType::NonZero}));
    StrokeStyle s{1, 2, 3, 255, 4.0, Qt::BevelJoin};
    s.setColor(QColor::fromRgba(0x00000000));
    EXPECT_EQ(s, (StrokeStyle{0, 0, 0, 0, 4.0, Qt::BevelJoin}));
}

TEST(PathStyleTest, CopiesAreEvenOddAndIndependent) {
    const FillStyle nonZero{10, 20, 30, 40, PathFillType::NonZero};
    // copyWith() without arguments is not an exact copy of a fill: the rule turns from NonZero to
    // EvenOdd, and the channels stay.
    EXPECT_EQ(nonZero.copyWith(), (FillStyle{10, 20, 30, 40, PathFillType::EvenOdd}));

    const StrokeStyle round{1, 2, 3, 4, 2.0, Qt::RoundJoin};
    // A stroke, by contrast, is copied whole, join included.
    EXPECT_EQ(round.copyWith(), round);

    const PathStyle fillOnly{nonZero, std::nullopt};
    const PathStyle copy = fillOnly.copyWith();
    EXPECT_FALSE(copy.stroke.has_value());
    ASSERT_TRUE(copy.fill.has_value());
    EXPECT_EQ(copy.fill->fillType, PathFillType::EvenOdd);
    EXPECT_FALSE(PathStyle{}.copyWith().fill.has_value());

    PathStyle both{nonZero, round};
    PathStyle other = both.copyWith();
    // Both parts of the copy are changed, then the source is read back; shared parts would show
    // red 255 and width 9 there.
    other.fill->setColor(Qt::red);
    other.stroke->width = 9;
    EXPECT_EQ(both.fill->r, 10);
    EXPECT_EQ(both.stroke->width, 2.0);
}

TEST(PathStyleTest, DefaultStyles) {
    struct Case {
        PathStyle style;
        const char* svg;
    };
    const Case cases[] = {
        {LayerMixin::accentStrokeStyle(), R"( fill="none"  stroke="#5bd0d8" stroke-opacity="1.0" stroke-width="1.0")"},
        {LayerMixin::blackStrokeStyle(), R"( fill="none"  stroke="#000000" stroke-opacity="1.0" stroke-width="1.0")"},
        {LayerMixin::accentFillStyle(), R"( fill-rule="evenodd" fill="#5bd0d8" fill-opacity="1.0")"},
        {LayerMixin::handleStyle(),
         R"( fill-rule="evenodd" fill="#ffffff" fill-opacity="1.0" stroke="#5bd0d8" stroke-opacity="1.0" stroke-width="1.0")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.style.toSvgStyleString(), q(c.svg)) << c.svg;
        // The join never reaches the SVG text, so the string comparison above cannot notice one
        // and it is checked on the field.
        if (c.style.stroke) {
            EXPECT_FALSE(c.style.stroke->join.has_value());
        }
    }
}

TEST(PathStyleTest, EachLayerGetsItsOwnDefaultStyle) {
    // Recolouring the style of one layer must not recolour another layer made from the same default.
    PathStyle first = LayerMixin::accentStrokeStyle();
    const PathStyle second = LayerMixin::accentStrokeStyle();
    first.stroke->setColor(Qt::black);
    // 91 is 0x5b, the red byte of #5bd0d8.
    EXPECT_EQ(second.stroke->r, 91);
    EXPECT_EQ(LayerMixin::accentStrokeStyle().stroke->toColorString(), "#5bd0d8");
}

}  // namespace

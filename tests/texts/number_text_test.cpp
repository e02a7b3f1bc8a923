/*
 * Pins down, case by case, how doubles become text, how they are rounded and which texts count as
 * numbers. Formatting and parsing are tied together: what shortest() writes for a finite value,
 * parseDouble() must read back as the same value. Rounding to a number of digits starts from the
 * binary value actually stored, so results can differ from rounding the decimal on paper. The
 * StringExt and DoubleExt helpers are held to the same rounding, and bad input to a FormatError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/extensions/number_extensions.h"
#include "foundation/utils/number_text.h"

// Whole numbers keep a ".0" in plain notation. Plain notation runs from 0.000001 up to just below
// 1e21; outside that an exponent is used, so 1e20 is written out in full but 1e21 becomes "1e+21"
// and 1e-7 stays "1e-7".
TEST(NumberText, ShortestRoundTripWithSvgRules) {
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {1.0, "1.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {255.0, "255.0"},
        {100.0, "100.0"},
        {864.0, "864.0"},
        {595.3, "595.3"},
        {863.9999999999882, "863.9999999999882"},
        {-12.5, "-12.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {128.0 / 255.0, "0.5019607843137255"},
        {1.0 / 255.0, "0.00392156862745098"},
        {0.37, "0.37"},
        {0.000001, "0.000001"},
        {0.0000012345, "0.0000012345"},
        {1e-7, "1e-7"},
        {-1e-7, "-1e-7"},
        {1.5e-10, "1.5e-10"},
        {5e-324, "5e-324"},
        {1e20, "100000000000000000000.0"},
        {123456789012345680000.0, "123456789012345680000.0"},
        {1e21, "1e+21"},
        {2.5e25, "2.5e+25"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::nan(""), "NaN"},
        {HUGE_VAL, "Infinity"},
        {-HUGE_VAL, "-Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberText::shortest(c.v).toStdString(), c.text);
        // NaN equals nothing, itself included, so only finite values are read back. Since -0.0 ==
        // 0.0, the sign of zero is checked by the text comparison alone.
        if (std::isfinite(c.v)) {
            EXPECT_EQ(NumberText::parseDouble(c.text), c.v);  // reads back exactly
        }
    }
}

// Only values that binary can hold exactly, such as 0.125, are true ties and go away from zero. A
// carry may add a digit (999.9995 gives "1000.000"), a negative value rounded to nothing keeps its
// sign ("-0.00"), and 1e21 ignores the digit count.
TEST(NumberText, FixedDecimalsFromTheExactValueWithTiesAwayFromZero) {
    const struct {
        double v;
        int digits;
        const char* text;
    } cases[] = {
        {2.675, 2, "2.67"},     // stored just below 2.675
        {1.005, 2, "1.00"},     // stored just below
        {9.995, 2, "9.99"},
        {1.45, 1, "1.4"},
        {0.0005, 3, "0.001"},   // stored just above
        {0.125, 2, "0.13"},     // exact tie: away from zero
        {-0.125, 2, "-0.13"},
        {0.5, 0, "1"},
        {1.5, 0, "2"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {-0.5, 0, "-1"},
        {99.5, 0, "100"},
        {9.95, 1, "9.9"},       // stored below 9.95
        {0.995, 2, "0.99"},
        {999.9995, 3, "1000.000"},
        {12.5, 3, "12.500"},
        {3.0, 3, "3.000"},
        {-0.25, 3, "-0.250"},
        {42.5, 2, "42.50"},
        {0.425 * 100, 2, "42.50"},
        {0.75 * 100, 0, "75"},
        {12.5, 2, "12.50"},
        {3.9, 1, "3.9"},
        {5.0, 1, "5.0"},
        {-0.0001, 2, "-0.00"},
        {123456789.0, 0, "123456789"},
        {1e21, 2, "1e+21"},
        {std::nan(""), 0, "NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(NumberText::fixed(c.v, c.digits).toStdString(), c.text);
    }
}

TEST(NumberText, RoundingHelpers) {
    EXPECT_EQ(NumberText::roundHalfAwayFromZero(2.5), 3.0);
    // Tells this rounding from floor(x + 0.5), which would give -2 here.
    EXPECT_EQ(NumberText::roundHalfAwayFromZero(-2.5), -3.0);
    EXPECT_EQ(NumberText::roundHalfAwayFromZero(2.4999), 2.0);
    EXPECT_EQ(DoubleExt::toFixed(2.675, 2), 2.67);
    EXPECT_EQ(DoubleExt::toFixed(0.125, 2), 0.13);
    EXPECT_EQ(StringExt::toDoubleAsFixed("12.345", 2), 12.35);  // 12.345 is stored above the tie
    EXPECT_EQ(StringExt::toDoubleAsFixed(" 7 ", 0), 7.0);
    EXPECT_THROW(StringExt::toDoubleAsFixed("", 2), FormatError);
    EXPECT_THROW(StringExt::toDoubleAsFixed("1,5", 2), FormatError);
}

// Outer blanks are ignored, inner ones are not. Digits may be missing on one side of the point but
// not on both, and an exponent needs digits of its own.
TEST(NumberText, Parsing) {
    const struct {
        const char* text;
        std::optional<double> v;
    } cases[] = {
        {"1", 1.0},        {" 2.5 ", 2.5},   {"-3", -3.0},  {"+4", 4.0},     {"1.", 1.0},
        {".5", 0.5},       {"1e3", 1000.0},  {"1E-2", 0.01}, {"00.5", 0.5},  {"0.", 0.0},
        {"", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt}, {"1..2", std::nullopt},
        {"1e", std::nullopt}, {"0x10", std::nullopt}, {"inf", std::nullopt}, {"abc", std::nullopt},
        {"1 2", std::nullopt}, {"-.", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberText::tryParseDouble(c.text), c.v);
    }
    // Outside the table because NaN would not compare equal to an expected NaN.
    EXPECT_TRUE(std::isnan(*NumberText::tryParseDouble("NaN")));
    EXPECT_EQ(NumberText::tryParseDouble("-Infinity"), -HUGE_VAL);
    EXPECT_EQ(NumberText::parseInt("007"), 7);
    EXPECT_THROW(NumberText::parseInt("0x"), FormatError);
}

// Anything but exactly two parts around "*" gives 12 by 12, the empty text included. With two
// parts, each is rounded to two decimals, and one that is no number throws.
TEST(StringExt, CutSize) {
    const struct {
        const char* text;
        QSizeF size;
    } cases[] = {
        {"12.5*30", {12.5, 30}}, {"12.345*1", {12.35, 1}}, {"1*2*3", {12, 12}}, {"12", {12, 12}}, {"", {12, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringExt::cutSize(c.text), c.size);
    }
    EXPECT_THROW(StringExt::cutSize("a*3"), FormatError);
}

// Coordinates of the traced document: three decimals from the exact value, ties away from zero, and
// the buffer form the writer uses agreeing with NumberText::fixed.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cmath>

#include "foundation/utils/number_text.h"

namespace {

TEST(NumberRule, ThreeDecimalsFromTheExactValueWithTiesAwayFromZero) {
    // 0.0625 is stored exactly, so it is a true tie and goes away from zero to 0.063. 1.0005 is
    // stored slightly too small and gives 1.000, while 2.0005 is slightly too large and gives
    // 2.001. The other rows cover a carry into a new digit, 999.9995, and a negative value that
    // rounds to zero and keeps its sign.
    const struct {
        double v;
        const char* text;
    } rows[] = {
        {0.0625, "0.063"}, {-1.0625, "-1.063"}, {-0.25, "-0.250"}, {12.5, "12.500"}, {3, "3.000"},
        {2.0005, "2.001"}, {0.0005, "0.001"}, {1.0005, "1.000"}, {-0.0004, "-0.000"}, {999.9995, "1000.000"},
        {-999.9995, "-1000.000"}, {0.1235, "0.123"}, {2.675, "2.675"}, {1e13 + 0.5, "10000000000000.500"},
    };
    for (const auto& r : rows) {
        char buf[NumberText::kFixedMaxChars];
        const char* end = NumberText::fixedTo(buf, r.v, 3);
        // The text's length comes from the returned end pointer, so the check does not rely on a
        // terminating zero.
        EXPECT_EQ(std::string(static_cast<const char*>(buf), end), r.text) << r.v;
        EXPECT_EQ(NumberText::fixed(r.v, 3).toStdString(), r.text) << r.v;
    }
}

TEST(NumberRule, TheBufferFormAgreesWithFixedOnRandomValues) {
    QRandomGenerator rng(42);
    for (int i = 0; i < 200000; ++i) {
        // Zero to five decimals.
        const int digits = int(rng.bounded(6));
        double v;
        switch (i % 4) {
        case 0: v = (rng.generateDouble() - 0.5) * 4000; break;
        // Sixteenths are exact in binary. Their remainders 0.5, 0.25, 0.125 and 0.0625 are ties at
        // zero, one, two and three decimals.
        case 1: v = double(int(rng.bounded(200000)) - 100000) / 16;  break;  // many exact ties
        // The exponent runs from -10 to 19, which covers values that round to zero as well as very
        // long ones.
        case 2: v = (rng.generateDouble() - 0.5) * std::pow(10.0, double(rng.bounded(30)) - 10); break;
        // Thousandths plus half a thousandth: near ties at three decimals, where the stored value
        // decides the direction.
        default: v = double(int(rng.bounded(2000000)) - 1000000) / 1000 + 0.0005; break;
        }
        char buf[NumberText::kFixedMaxChars];
        const char* end = NumberText::fixedTo(buf, v, digits);
        // Stops at the first mismatch instead of reporting up to 200000 of them.
        ASSERT_EQ(std::string(static_cast<const char*>(buf), end), NumberText::fixed(v, digits).toStdString()) << v << " " << digits;
    }
}

}  // namespace

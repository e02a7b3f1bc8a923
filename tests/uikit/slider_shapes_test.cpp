// The thumb and track shapes that screens set on their own sliders, checked by their pixels.
#include <gtest/gtest.h>

#include <QPainter>

#include "support/slider_probe.h"
#include "theme/theme_data.h"
#include "widgets/slider/custom_slider.h"

namespace {

const QColor kDefaultThumb = QColor::fromRgba(0xFF1ECAD3);

QImage whiteCanvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

struct ThumbRow {
    const char* name;
    double size;
    std::optional<QColor> themeColour;
    QColor seen;
};
void PrintTo(const ThumbRow& row, std::ostream* os) { *os << row.name; }

class ThumbShapeTest : public ::testing::TestWithParam<ThumbRow> {};

}  // namespace

// A disc whose radius is the size's width in the thumb colour, with a white disc of width - 4
// inside it: a ring 4 wide.
TEST_P(ThumbShapeTest, ARingFourWideWhoseOuterRadiusIsTheWidth) {
    const ThumbRow& row = GetParam();
    const CustomSliderThumbShape shape{QSizeF(row.size, row.size)};
    EXPECT_EQ(shape.preferredSize(), QSizeF(row.size, row.size));
    QImage img = whiteCanvas(60, 60);
    {
        QPainter p(&img);
        shape.paint(p, QPointF(30, 30), row.themeColour);
    }
    const int r = int(row.size);
    // Pixel (30 + d, 30) spans the distances d to d + 1 from the centre; (30 - d, 30) spans d - 1 to d.
    auto at = [&](int dx, int dy) { return img.pixelColor(30 + dx, 30 + dy); };
    for (const auto& [dx, dy, what] : {std::tuple{0, -(r - 1), "top of the ring"}, std::tuple{0, r - 2, "bottom of the ring"},
                                       std::tuple{-(r - 1), 0, "left of the ring"}, std::tuple{r - 2, 0, "right of the ring"},
                                       std::tuple{0, -(r - 3), "inner edge of the ring"}}) {
        EXPECT_TRUE(nearColour(at(dx, dy), row.seen, 8)) << what << ": " << at(dx, dy).name().toStdString();
    }
    for (const auto& [dx, dy, what] : {std::tuple{0, 0, "centre"}, std::tuple{0, -(r - 5), "inside the white disc"},
                                       std::tuple{0, -(r + 1), "above the thumb"}, std::tuple{r + 1, 0, "right of it"}}) {
        EXPECT_TRUE(nearColour(at(dx, dy), Qt::white, 8)) << what << ": " << at(dx, dy).name().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ThumbShapeTest,
                         ::testing::Values(ThumbRow{"OffsetPanelTen", 10, std::nullopt, kDefaultThumb},
                                           ThumbRow{"ImageAndAiEight", 8, std::nullopt, kDefaultThumb},
                                           ThumbRow{"ThemeColour", 8, QColor(0x16, 0x5D, 0xFF), QColor(0x16, 0x5D, 0xFF)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PelCustomTrackShapeTest, PreferredRectSpansTheSliderCentredAtTheTrackHeight) {
    struct Row {
        const char* name;
        QRectF slider;
        double offset;
        std::optional<double> height;
        QRectF want;
    };
    const Row rows[] = {
        {"no track height gives 1", QRectF(0, 0, 200, 40), 0, std::nullopt, QRectF(0, 19.5, 200, 1)},
        {"offset and height", QRectF(10, 5, 200, 40), 6, 4, QRectF(16, 23, 200, 4)},
    };
    for (const Row& row : rows) EXPECT_EQ(PelCustomTrackShape::preferredRect(row.slider, row.offset, row.height), row.want) << row.name;
}

TEST(PelCustomTrackShapeTest, ActiveUpToTheThumbInactiveAfterRoundEndsAndNoExtraHeight) {
    QImage img = whiteCanvas(220, 40);
    const QColor active(Qt::red), inactive(Qt::blue);
    {
        QPainter p(&img);
        PelCustomTrackShape::paint(p, QRectF(10, 16, 200, 8), 110, active, inactive);
    }
    EXPECT_TRUE(nearColour(img.pixelColor(50, 20), active, 4));
    EXPECT_TRUE(nearColour(img.pixelColor(170, 20), inactive, 4));
    // The active part is no higher than the track.
    for (int x : {50, 170}) {
        EXPECT_TRUE(nearColour(img.pixelColor(x, 15), Qt::white, 4)) << x;
        EXPECT_TRUE(nearColour(img.pixelColor(x, 24), Qt::white, 4)) << x;
    }
    // Rounded ends: the corner pixels stay (mostly) clear, the middles of the ends are filled.
    EXPECT_GT(img.pixelColor(10, 16).lightness(), 200);
    EXPECT_GT(img.pixelColor(209, 23).lightness(), 200);
    EXPECT_TRUE(nearColour(img.pixelColor(11, 20), active, 40));
    EXPECT_TRUE(nearColour(img.pixelColor(208, 20), inactive, 40));
}

// A slider with a shaped theme draws that thumb on the rounded track, not the application's round
// thumb; disabled, at half opacity.
TEST(CustomSliderTest, AShapedThemeDrawsItsThumbOnTheRoundedTrack) {
    auto picture = [](std::optional<double> thumb, bool enabled) {
        auto s = std::make_unique<CustomSlider>();
        s->setRange(0, 100);
        s->setValue(50);
        s->resize(200, 48);
        s->setEnabled(enabled);
        s->setAutoFillBackground(true);
        QPalette pal = s->palette();
        pal.setColor(QPalette::Window, Qt::white);
        s->setPalette(pal);
        if (thumb) s->setShapedTheme(ShapedSliderTheme::withThumb(*thumb));
        return s;
    };
    const QColor primary = kLightThemeData().primaryColor;
    for (double size : {10.0, 8.0}) {
        auto s = picture(size, true);
        EXPECT_EQ(s->trackRect().height(), 2) << size;
        const SeenThumb seen = seenThumb(*s, kDefaultThumb);
        EXPECT_EQ(seen.inner, int(size) - 3) << size;
        EXPECT_EQ(seen.outer, int(size)) << size;
        const QImage img = s->grab().toImage();
        const QRectF t = s->trackRect();
        const int y = int(t.top());
        EXPECT_TRUE(nearColour(img.pixelColor(int(t.left()) + 30, y), primary, 12)) << size;
        EXPECT_TRUE(nearColour(img.pixelColor(int(t.right()) - 30, y), QColor::fromRgba(CustomSlider::kInactiveTrack), 12)) << size;
    }
    // The application's own thumb: a ring of radius 6 and width 2.
    auto plain = picture(std::nullopt, true);
    const SeenThumb round = seenThumb(*plain, primary);
    EXPECT_EQ(round.outer, 7);
    EXPECT_EQ(round.inner, 6);
    // Disabled: the ring at half strength on white.
    auto off = picture(10.0, false);
    const QColor half((kDefaultThumb.red() + 255) / 2, (kDefaultThumb.green() + 255) / 2, (kDefaultThumb.blue() + 255) / 2);
    EXPECT_EQ(seenThumb(*off, half).outer, 10);
    EXPECT_EQ(seenThumb(*off, kDefaultThumb).inner, -1);
}

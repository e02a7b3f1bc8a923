// The shared buttons: tool-bar item colours and backgrounds, the filled button's defaults and the
// quit dialog's look, the segmented switch, and the tour buttons' width rule.
#include <gtest/gtest.h>

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "route/quit_dialog.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/pel_custom_tool_button.h"
#include "widgets/button/round_border_button.h"
#include "widgets/button/round_fill_button.h"
#include "widgets/button/toggle_switch_button.h"
#include "widgets/button/tour_buttons.h"

namespace {

// Only exact matches count, alpha included, so colours are given as 0xFFRRGGBB and anti-aliased
// edge pixels blended with the background are left out. That is why callers compare with a minimum
// such as 10 and not with an exact area. Both loops include the end values because QRect::right()
// and bottom() name the last column and row inside the rectangle. The area must lie inside the
// image.
int countPixels(const QImage& img, QRect area, QRgb colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += img.pixel(x, y) == colour;
    return n;
}

class KitButtonsTest : public ::testing::Test {
protected:
    // The red window colour is a marker: a red pixel in a grab of the host means that the button
    // on top painted nothing there.
    void SetUp() override {
        host.setAutoFillBackground(true);
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, Qt::red);
        host.setPalette(pal);
        host.resize(400, 200);
    }
    // An enabled "Add" item with the plus glyph on white, pressable.
    static PelCustomToolButton::Params item() {
        // Enabled, selected and hoverStyle keep their defaults here, and each test changes just
        // the flags it is about.
        PelCustomToolButton::Params p;
        p.icon = IconFont::plus;
        p.label = "Add";
        p.onPressed = [] {};
        p.backgroundColor = Qt::white;
        return p;
    }
    // The host is the parent, so a button that a test doesn't delete goes away with the fixture.
    // Every button gets the same place, so tests that build several in a loop delete each one
    // before the next; otherwise a grab of the host would show them stacked.
    PelCustomToolButton* toolButton(PelCustomToolButton::Params p) {
        auto* b = new PelCustomToolButton(std::move(p), &host);
        b->setGeometry(10, 10, 60, 52);
        return b;
    }
    QWidget host;
};

}  // namespace

TEST_F(KitButtonsTest, ToolButtonForegroundFollowsEnabledAndSelected) {
    struct Row {
        bool enabled, selected;
        QRgb fg;
    };
    // Disabled wins over selected: the first two rows expect the same grey whatever the selected
    // flag says. Only an enabled button tells selected from unselected.
    const Row rows[] = {{false, true, 0xFFC9CDD4}, {false, false, 0xFFC9CDD4}, {true, true, 0xFF131A20}, {true, false, 0xFF5C636A}};
    for (const Row& r : rows) {
        auto p = item();
        p.enabled = r.enabled;
        p.selected = r.selected;
        auto* b = toolButton(p);
        const QImage img = b->grab().toImage();
        EXPECT_GT(countPixels(img, img.rect(), r.fg), 10) << r.enabled << r.selected;
        // None of the other two foregrounds may appear, not even in a single pixel, which catches
        // a glyph and a label that are drawn in different state colours.
        for (QRgb other : {0xFFC9CDD4u, 0xFF131A20u, 0xFF5C636Au}) {
            if (other == r.fg) continue;
            EXPECT_EQ(countPixels(img, img.rect(), other), 0) << r.enabled << r.selected;
        }
        delete b;
    }
}

TEST_F(KitButtonsTest, HoverStyleShowsNoBackgroundUnlessSelected) {
    for (bool selected : {false, true}) {
        auto p = item();
        p.selected = selected;
        p.hoverStyle = true;
        auto* b = toolButton(p);
        // The button covers x 10 to 69 and y 10 to 61 of the host, so (13, 60) is its own pixel
        // (3, 50), near the bottom left corner and away from the icon and the label. The host is
        // grabbed, not the button, so that an unpainted background shows up as red.
        EXPECT_EQ(host.grab().toImage().pixel(13, 60), selected ? 0xFFFFFFFFu : 0xFFFF0000u) << selected;
        delete b;
    }
    // Without hover style the background is always there.
    auto* plain = toolButton(item());
    EXPECT_EQ(host.grab().toImage().pixel(13, 60), 0xFFFFFFFFu);
    delete plain;
}

TEST_F(KitButtonsTest, ToolButtonIconIsTheSvgOnlyWhenAPathIsGiven) {
    QTemporaryDir dir;
    const QString svg = dir.filePath("icon.svg");
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><rect width="20" height="20" fill="#00ff00"/></svg>)");
    // Closing flushes the buffered bytes to disk; the button made below has to find the complete
    // file.
    f.close();
    const QRect iconArea(20, 6, 20, 20);  // 60 wide: icon centred, 6 from the top of the column
    for (const QString& path : {QString(), svg}) {
        auto p = item();
        p.svgAssetPath = path;
        auto* b = toolButton(p);
        const QImage img = b->grab().toImage();
        // The glyph is drawn in the enabled, unselected foreground and the SVG in a green that the
        // button doesn't use itself, so the two counts tell which icon was drawn.
        const int glyph = countPixels(img, iconArea, 0xFF5C636A);
        const int green = countPixels(img, iconArea, 0xFF00FF00);
        if (path.isEmpty()) {
            EXPECT_GT(glyph, 10);
            EXPECT_EQ(green, 0);
        } else {
            EXPECT_EQ(glyph, 0);
            // The square fills 20 x 20 = 400 pixels when drawn at full size; asking for more than
            // 300 leaves room for soft edges but fails for a clearly smaller icon.
            EXPECT_GT(green, 300);
        }
        delete b;
    }
}

TEST_F(KitButtonsTest, ToolButtonWithoutActionIsInert) {
    int taps = 0;
    auto p = item();
    p.onPressed = [&] { ++taps; };
    auto* live = toolButton(p);
    QTest::mouseClick(live, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // The callback stays set and only the enabled flag changes, so a count that remains at 1 shows
    // that the flag alone stops the click.
    p.enabled = false;
    auto* disabled = toolButton(p);
    QTest::mouseClick(disabled, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST_F(KitButtonsTest, RoundFillButtonDefaults) {
    int taps = 0;
    // The three empty optionals make the button fall back to its default colours and text size,
    // which the next checks pin down.
    auto* b = new RoundFillButton([&] { ++taps; }, "Cancel", std::nullopt, std::nullopt, std::nullopt, &host);
    EXPECT_EQ(b->textColor(), QColor(0xFF4E5969));
    EXPECT_EQ(b->labelFont().pixelSize(), 14);
    EXPECT_EQ(b->fillColor(), QColor(0xFFF2F3F5));
    EXPECT_EQ(b->maximumHeight(), 40);
    // The host is 200 high, so the layout has far more height to give than 40; the button stays
    // low only through its maximum height. Showing the host and processing events makes the layout
    // run before the size is read.
    auto* row = new QHBoxLayout(&host);
    row->addWidget(b);
    host.show();
    QCoreApplication::processEvents();
    EXPECT_LE(b->height(), 40);
    EXPECT_GE(b->width(), 44);
    // Row 3 at half the width lies inside the fill, clear of the rounded corners and above the
    // label.
    EXPECT_EQ(b->grab().toImage().pixel(b->width() / 2, 3), 0xFFF2F3F5u);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST(QuitDialogLookTest, ButtonsKeepTheirSizeColoursAndText) {
    QuitDialog dialog([](bool) {});
    dialog.show();
    QCoreApplication::processEvents();
    struct Row {
        const char* name;
        QRgb fill, text;
    };
    // The buttons are looked up by object name, so renaming them in the dialog breaks this test.
    // Sizes are read after show() and processEvents(), when the layout has placed them.
    for (const Row& r : {Row{"quitCancel", 0xFFF1F5F6, 0xFF5C636A}, Row{"quitExit", 0xFF1ECAD3, 0xFFFFFFFF}}) {
        auto* b = dialog.findChild<RoundFillButton*>(r.name);
        ASSERT_NE(b, nullptr) << r.name;
        EXPECT_EQ(b->height(), 32) << r.name;
        EXPECT_GE(b->width(), 108) << r.name;
        EXPECT_EQ(b->labelFont().pixelSize(), 14);
        EXPECT_EQ(b->labelFont().weight(), QFont::Medium);
        const QImage img = b->grab().toImage();
        EXPECT_EQ(img.pixel(b->width() / 2, 2), r.fill) << r.name;
        EXPECT_EQ(b->textColor(), QColor(r.text)) << r.name;
    }
    // The question glyph of the icon font, in the primary blue.
    auto* icon = dialog.findChild<QLabel*>(QStringLiteral("quitIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->text(), IconFont::glyph(IconFont::quitQuestion));
    EXPECT_EQ(icon->font().family(), QStringLiteral("iconfont"));
    EXPECT_EQ(icon->font().pixelSize(), 34);
    const QImage look = icon->grab().toImage();
    int blue = 0;
    for (int y = 0; y < look.height(); ++y)
        for (int x = 0; x < look.width(); ++x) blue += look.pixel(x, y) == 0xFF3183FFu;
    EXPECT_GT(blue, 100);
}

TEST_F(KitButtonsTest, RoundBorderButtonIsAsWideAsItsLabel) {
    auto* b = new RoundBorderButton([] {}, "Connect", 38, &host);
    // The text is measured with the button's own font, so the expected width follows the font in
    // use: a label 50 wide would give 50 + 44 = 94.
    const int textW = QFontMetrics(b->font()).horizontalAdvance("Connect");
    EXPECT_EQ(b->sizeHint().width(), textW + 44);
    EXPECT_EQ(b->font().pixelSize(), 12);
    b->resize(b->sizeHint());
    const QImage img = b->grab().toImage();
    // The box needn't start at the widget's top edge, so the sample row comes from boxRect(), read
    // after the resize. The middle column avoids the rounded corners.
    EXPECT_EQ(img.pixel(b->width() / 2, int(b->boxRect().top())), 0xFF1ECAD3u) << "the primary border";
}

TEST_F(KitButtonsTest, ToggleSwitchReportsReTapsAndDrawsEqualValuesSelected) {
    using Switch = ToggleSwitchButton<int>;
    std::vector<int> changes;
    // Two entries share the value 1 under different labels, which shows that selection goes by
    // value and not by label or position.
    auto* sw = new Switch({{1, "Cut"}, {1, "Also cut"}, {2, "Draw"}}, {1, "Cut"},
                          [&](const Switch::Entry& e) { changes.push_back(e.value); }, {300, 42, 21, 2}, &host);
    sw->setGeometry(0, 0, 300, 42);
    const QList<QRectF> segs = sw->segmentRects();
    // The checks and clicks below index up to segs[2], so a wrong count has to end the test here.
    ASSERT_EQ(segs.size(), 3);
    EXPECT_DOUBLE_EQ(segs[0].width(), segs[2].width());
    // Each call grabs the switch anew and so sees the state after the latest click. The sample is
    // 3 pixels below the segment's top, above the label.
    auto fillAt = [&](int i) { return sw->grab().toImage().pixel(int(segs[i].center().x()), int(segs[i].top()) + 3); };
    EXPECT_EQ(fillAt(0), 0xFFFFFFFFu);
    EXPECT_EQ(fillAt(1), 0xFFFFFFFFu) << "equal values are both selected";
    EXPECT_NE(fillAt(2), 0xFFFFFFFFu);

    QTest::mouseClick(sw, Qt::LeftButton, {}, segs[0].center().toPoint());
    EXPECT_EQ(changes, std::vector<int>{1}) << "a re-tap reports again";
    QTest::mouseClick(sw, Qt::LeftButton, {}, segs[2].center().toPoint());
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
    EXPECT_EQ(fillAt(2), 0xFFFFFFFFu);
    EXPECT_NE(fillAt(0), 0xFFFFFFFFu);

    // A rebuild with another initial choice keeps the tapped one.
    sw->rebuild({{1, "Cut"}, {2, "Draw"}}, {1, "Cut"}, [&](const Switch::Entry& e) { changes.push_back(e.value); });
    EXPECT_EQ(sw->selected().value, 2);
}

TEST(TourButtonsTest, PaddingKeepsThePillWithin160) {
    // The rows fit half the space left up to 160, held between 0 and 35: 120 gives (160 - 120) / 2
    // = 20, 90 gives exactly 35, and 80 would give 40 but stops at 35. A label wider than 160 gets
    // no padding, and the pill is then as wide as the label.
    const std::pair<double, double> rows[] = {{80, 35}, {90, 35}, {120, 20}, {150, 5}, {160, 0}, {200, 0}};
    for (auto [w, pad] : rows) {
        EXPECT_DOUBLE_EQ(tourButtonPadding(w), pad) << w;
    }
    EXPECT_EQ(80 + 2 * tourButtonPadding(80), 150);
    EXPECT_EQ(120 + 2 * tourButtonPadding(120), 160);
}

TEST(TourButtonsTest, ButtonsSizeToTheirLabel) {
    NextBtnView next("Next", [] {});
    const double w = QFontMetricsF(next.font()).horizontalAdvance("Next");
    // The 70 is twice the largest padding of 35, which holds as long as the label is at most 90
    // wide. Rounding up keeps a fractional text width from being cut.
    EXPECT_EQ(next.sizeHint(), QSize(int(std::ceil(w + 70)), 32));
    PreviousBtnView previous([] {}, "Back");
    EXPECT_EQ(previous.sizeHint().height(), 44) << "the pressable area is at least 44 high";
    previous.resize(previous.sizeHint());
    // The pill stays 32 high inside the 44 high widget; the other 12 belong to the pressable area
    // only.
    EXPECT_DOUBLE_EQ(previous.pillRect().height(), 32);
    int taps = 0;
    NextBtnView tapped("Go", [&] { ++taps; });
    tapped.resize(tapped.sizeHint());
    QTest::mouseClick(&tapped, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

// The colour picker: hex field, presets, recent colours from the preferences, the current swatch
// and the eyedropper round trip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/config/global_instance.h"
#include "foundation/extensions/text_editing_controller.h"
#include "foundation/log/logger_manager.h"
#include "kit_window.h"
#include "support/test_util.h"
#include "widgets/color_picker/color_picker.h"
#include "widgets/color_picker/color_sucker.h"
#include "widgets/color_picker/root_key.h"

namespace {

// The event is delivered before the call returns, so a synchronous report can be checked on the
// next line. No button in either argument makes a hover; LeftButton among the held ones makes a
// drag.
void pickerMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Points the process-wide preferences and log at a temporary directory for each test, so that
// recent colours and log lines of one test don't reach the next. Pickers made by open() append
// their colours to reports.
class PickerTest : public KitWindowTest {
protected:
    void SetUp() override {
        KitWindowTest::SetUp();
        auto& g = GlobalInstance::instance();
        g.setPreferences(std::make_unique<Preferences>(dir.filePath("prefs.json")));
        auto& log = LoggerManager::instance();
        log.setConsoleEnabled(false);
        log.setCacheDir(dir.path());
    }
    void TearDown() override {
        KitWindowTest::TearDown();
        // The directory is a member and is removed only after TearDown, so both globals let go of
        // it while it still exists.
        GlobalInstance::instance().setPreferences(nullptr);
        LoggerManager::instance().setCacheDir(QString());
    }
    // The picker is a child of the window and its callback captures the fixture. Tests that open
    // several in a loop delete each one before the next.
    CustomColorPicker* open(QRgb initial) {
        auto* p = new CustomColorPicker(initial, [this](QRgb c) { reports.push_back(c); }, PaletteType::hsvWithHue, 5,
                                        &window);
        p->move(20, 20);
        p->show();
        return p;
    }
    void setRecent(const QString& v) { GlobalInstance::instance().preferences()->setString("recent_colors", v); }
    // Log lines written by the picker since the test began.
    QStringList pickerLog() {
        // Lines still waiting in the logger must reach the disk before the files are read.
        LoggerManager::instance().flush();
        QStringList out;
        for (const QString& f : QDir(dir.filePath("log")).entryList({"*.log"})) {
            for (const QString& line : testutil::linesOf(dir.filePath("log/" + f))) {
                // Lines from other sources share the files, so only those naming the picker count.
                if (line.contains("CustomColorPicker")) out << line;
            }
        }
        return out;
    }
    // A widget has focus only while its window is active, hence the wait first. A failed ASSERT
    // leaves this helper, not the calling test.
    void focusField(CustomColorPicker* p) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        p->hexField()->setFocus();
        ASSERT_TRUE(p->hexField()->hasFocus());
    }
    // A negative x stands for the centre of the widget.
    static void tap(QWidget* w, QPoint at = {-1, -1}) {
        QTest::mouseClick(w, Qt::LeftButton, {}, at.x() < 0 ? w->rect().center() : at);
    }

    QTemporaryDir dir;
    std::vector<QRgb> reports;
};

}  // namespace

TEST_F(PickerTest, ShowsTheDigitsOfTheInitialColour) {
    // The field shows no alpha, so fully transparent black reads 000000, and leading zeros are
    // kept.
    const std::pair<QRgb, QString> rows[] = {{0xFF443A49, "443A49"}, {0x00000000, "000000"}, {0xFF0A0B0C, "0A0B0C"}};
    for (const auto& [argb, text] : rows) {
        auto* p = open(argb);
        EXPECT_EQ(p->hexField()->text(), text);
        EXPECT_EQ(p->width(), 296);
        delete p;
    }
}

TEST_F(PickerTest, TransparentColourStaysTransparentUntilAPresetReplacesIt) {
    auto* p = open(0x00000000);
    pickerMouse(p->area(), QEvent::MouseButtonPress, {200, 20}, Qt::LeftButton, Qt::LeftButton);
    pickerMouse(p->area(), QEvent::MouseMove, {100, 50}, Qt::NoButton, Qt::LeftButton);
    pickerMouse(p->area(), QEvent::MouseButtonRelease, {100, 50}, Qt::LeftButton, Qt::NoButton);
    pickerMouse(p->slider(), QEvent::MouseButtonPress, {100, 9}, Qt::LeftButton, Qt::LeftButton);
    pickerMouse(p->slider(), QEvent::MouseButtonRelease, {100, 9}, Qt::LeftButton, Qt::NoButton);
    // The area's press and move and the slider's press make three; the two releases add none.
    ASSERT_EQ(reports.size(), 3u);
    for (QRgb c : reports) EXPECT_EQ(qAlpha(c), 0) << std::hex << c;
    EXPECT_NE(reports[0] & 0xFFFFFF, 0u) << "the area still changes the colour";

    tap(p->presetCells()[3]);
    EXPECT_EQ(reports.back(), 0xFFF5993Du);
    pickerMouse(p->area(), QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton, Qt::LeftButton);
    // The preset brought alpha 255 with it, and the area now carries that over just as it carried
    // the 0 before.
    EXPECT_EQ(qAlpha(reports.back()), 255);
}

TEST_F(PickerTest, HexEntryAppliesOnlySixHexDigits) {
    enum Action { enter, outsidePress };
    struct Row {
        QString typed;
        Action action;
        std::vector<QRgb> reported;
        QString textAfter;
        bool focusAfter;
    };
    // Return with six digits reports an opaque colour and shows it in capitals; with fewer it
    // changes nothing. A press outside never reports: it restores 443A49 and drops the focus after
    // an incomplete entry, but leaves text and focus alone after a complete one.
    const Row rows[] = {
        {"1ecad3", enter, {0xFF1ECAD3}, "1ECAD3", true},
        {"GGGGGG", enter, {}, "GGGGGG", true},
        {"12ab", enter, {}, "12ab", true},
        {"12AB", outsidePress, {}, "443A49", false},
        {"123456", outsidePress, {}, "123456", true},
        {"#1e!ca-d3", enter, {0xFF1ECAD3}, "1ECAD3", true},  // refused characters are dropped
        {"1234567", enter, {0xFF123456}, "123456", true},    // the seventh is refused
    };
    for (const Row& r : rows) {
        reports.clear();
        auto* p = open(0xFF443A49);
        focusField(p);
        // The field already holds six digits, so without the selection the typed ones would be
        // refused.
        p->hexField()->selectAll();
        QTest::keyClicks(p->hexField(), r.typed);
        if (r.action == enter) QTest::keyClick(p->hexField(), Qt::Key_Return);
        else tap(p, QPoint(5, 5));
        EXPECT_EQ(reports, r.reported) << r.typed.toStdString();
        EXPECT_EQ(p->hexField()->text(), r.textAfter) << r.typed.toStdString();
        // The text held in the state must agree with what the widget shows.
        EXPECT_EQ(p->state().hexText->text(), r.textAfter) << r.typed.toStdString();
        EXPECT_EQ(p->hexField()->hasFocus(), r.focusAfter) << r.typed.toStdString();
        delete p;
    }
}

TEST_F(PickerTest, OwnersRebuildResetsTheColourButKeepsTheText) {
    auto* p = open(0xFF443A49);
    focusField(p);
    p->hexField()->selectAll();
    QTest::keyClicks(p->hexField(), "12");
    // Stands for a rebuild by the owner in the middle of typing: colour and swatch follow the new
    // value, the half-typed "12" survives.
    p->setInitialColor(0xFF0000FF);
    EXPECT_EQ(p->state().currentColor, HSVColor::fromColor(0xFF0000FF));
    EXPECT_EQ(p->indicator()->color(), HSVColor::fromColor(0xFF0000FF));
    EXPECT_EQ(p->hexField()->text(), "12");
}

TEST_F(PickerTest, RecentColoursComeFromThePreference) {
    struct Row {
        // Keeps an absent key apart from a stored empty string: the first is silent, the second
        // logs an error.
        std::optional<QString> stored;
        std::vector<QRgb> cells;
        int errorLines;
    };
    // Entries are read as hex numbers of any length up to six here, so "1" becomes 0xFF000001, and
    // only the first seven of eight are shown. One empty entry discards the whole list: "a,,b"
    // shows nothing, although "a" alone is valid hex.
    const Row rows[] = {
        {QString("ff0000,00ff00"), {0xFFFF0000, 0xFF00FF00}, 0},
        {QString(""), {}, 1},
        {QString("a,,b"), {}, 1},
        {std::nullopt, {}, 0},
        {QString("1,2,3,4,5,6,7,8"), {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006, 0xFF000007}, 0},
    };
    for (const Row& r : rows) {
        auto& prefs = *GlobalInstance::instance().preferences();
        // Without this the row with no stored value would still see the list of the row before.
        prefs.remove("recent_colors");
        if (r.stored) setRecent(*r.stored);
        // The log grows over the whole loop, so each row is judged by the difference.
        const int before = int(pickerLog().size());
        auto* p = open(0xFF443A49);
        std::vector<QRgb> shown;
        for (ColorSwatchCell* c : p->recentCells()) shown.push_back(c->color());
        const QString label = r.stored.value_or("absent");
        EXPECT_EQ(shown, r.cells) << label.toStdString();
        EXPECT_EQ(p->recentSection()->isVisible(), !r.cells.empty()) << label.toStdString();
        EXPECT_EQ(int(pickerLog().size()) - before, r.errorLines) << label.toStdString();
        delete p;
    }
    // Without a store there are none either.
    GlobalInstance::instance().setPreferences(nullptr);
    auto* p = open(0xFF443A49);
    EXPECT_TRUE(p->recentCells().isEmpty());
}

TEST_F(PickerTest, TappingRecentPresetAndCurrentSwatchReportsOnceEach) {
    setRecent("00ff00");
    auto* p = open(0xFF443A49);
    tap(p->recentCells()[0]);
    EXPECT_EQ(reports, std::vector<QRgb>{0xFF00FF00});
    tap(p->presetCells()[0]);
    EXPECT_EQ(reports, (std::vector<QRgb>{0xFF00FF00, 0xFFFFFFFF}));
    EXPECT_EQ(p->hexField()->text(), "FFFFFF");
    // The swatch reports the colour in force again even though nothing changed, which is why white
    // appears twice.
    tap(p->indicator());
    EXPECT_EQ(reports, (std::vector<QRgb>{0xFF00FF00, 0xFFFFFFFF, 0xFFFFFFFF}));
}

TEST_F(PickerTest, WhitePresetHasAGreyBorderAndAWhiteRecentSwatchAWhiteOne) {
    setRecent("ffffff");
    auto* p = open(0xFF443A49);
    // At row 14, column 0 samples the left border away from the corners, and column 14 samples the
    // fill.
    const QImage preset = p->presetCells()[0]->grab().toImage();
    const QImage recent = p->recentCells()[0]->grab().toImage();
    EXPECT_EQ(preset.pixel(0, 14), 0xFFE5E6EBu);
    EXPECT_EQ(preset.pixel(14, 14), 0xFFFFFFFFu);
    EXPECT_EQ(recent.pixel(0, 14), 0xFFFFFFFFu);
    // Every other preset is edged in its own colour.
    EXPECT_EQ(p->presetCells()[1]->grab().toImage().pixel(0, 14), 0xFFBB2322u);
}

TEST_F(PickerTest, EyedropperAppliesHoveredColoursAndPicksTheCurrentOne) {
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(0xFF2040C0));
    window.setPalette(pal);
    // Names the widget the eyedropper captures. The key is global, so the test clears it at the
    // end while the window still exists.
    RootKey::set(&window);
    auto* p = open(0xFF443A49);
    tap(p->eyedropperButton());
    // Checked first because last() on an empty list is invalid.
    ASSERT_FALSE(ModalRoute::openRoutes().isEmpty());
    auto* sucker = qobject_cast<ColorSucker*>(ModalRoute::openRoutes().last()->page());
    ASSERT_NE(sucker, nullptr);

    // Far right of the window: the window's own colour, away from the picker.
    pickerMouse(sucker, QEvent::MouseMove, {900, 600}, Qt::NoButton, Qt::NoButton);
    // The first move only starts the capture; its colour arrives later through the event loop.
    ASSERT_TRUE(testutil::waitUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, std::vector<QRgb>{0xFF2040C0});
    EXPECT_EQ(p->hexField()->text(), "2040C0");
    pickerMouse(sucker, QEvent::MouseMove, {901, 600}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(reports.size(), 1u) << "the same colour is not applied twice";
    EXPECT_EQ(pickerLog().filter("selectColorCallback selectColorCallback").size(), 1);

    pickerMouse(sucker, QEvent::MouseButtonPress, {901, 600}, Qt::LeftButton, Qt::LeftButton);
    // Hovering skips a repeated colour, but the pick reports it again, and it also closes the
    // route.
    EXPECT_EQ(reports, (std::vector<QRgb>{0xFF2040C0, 0xFF2040C0}));
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty());
    RootKey::set(nullptr);
}

TEST_F(PickerTest, EyedropperErrorsAreLoggedAndThePickerGoesOn) {
    RootKey::set(&window);
    window.setAutoFillBackground(true);
    // Built by hand instead of through open() because its callback must throw.
    auto* p = new CustomColorPicker(
        0xFF443A49, [](QRgb) { throw std::runtime_error("boom"); }, PaletteType::hsvWithHue, 5, &window);
    p->show();
    tap(p->eyedropperButton());
    auto* sucker = qobject_cast<ColorSucker*>(ModalRoute::openRoutes().last()->page());
    ASSERT_NE(sucker, nullptr);
    pickerMouse(sucker, QEvent::MouseMove, {900, 600}, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return !pickerLog().filter("ColorSucker color error: boom").isEmpty(); }));
    // The exception ends in the log and must not close the eyedropper.
    EXPECT_FALSE(ModalRoute::openRoutes().isEmpty());
    RootKey::set(nullptr);
}

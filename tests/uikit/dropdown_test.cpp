// The dropdowns, the country field and the slider look.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "foundation/manager/user_info.h"
#include "theme/theme_data.h"
#include "widgets/dropdown/countries_field.h"
#include "widgets/dropdown/custom_dropdown_menu.h"
#include "support/test_util.h"
#include "widgets/slider/custom_slider.h"

namespace {

// Sends mouse, key and wheel events to dropdowns, the country field and the slider, then reads
// back entries, geometry and pixels. The lists float in windows of their own, so their places are
// compared in global coordinates. A dropdown's pick reaches its callback through the event loop
// and has to be waited for, while the country field reports within the click itself. The entries
// made here are numbered from zero, so "Entry 1" is the second.
std::vector<SelectValue> selectValues(int n) {
    std::vector<SelectValue> out;
    for (int i = 0; i < n; ++i) {
        SelectValue v;
        v.value = QStringLiteral("Entry %1").arg(i);
        out.push_back(v);
    }
    return out;
}

// The darkest pixel of a widget's picture (its text on white).
QColor darkestInk(QWidget* w, QRect area = {}) {
    const QImage img = w->grab().toImage();
    // An empty area stands for the whole picture; any other must lie inside it.
    if (area.isEmpty()) area = img.rect();
    QColor best(Qt::white);
    // QRect's bottom() and right() are the last row and column inside the area, hence the
    // inclusive ends.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixelColor(x, y).lightness() < best.lightness()) best = img.pixelColor(x, y);
    return best;
}

class DropdownTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(600, 500);
        window.show();
    }
    void TearDown() override {
        // A popup is a top-level window that takes the mouse while it is open, so one left by a
        // test would catch the next test's clicks.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &window && w->windowType() == Qt::Popup) w->hide();
    }
    // Parent of the dropdowns, which are therefore deleted with it when a test does not delete
    // them itself.
    QWidget window;
};

}  // namespace

TEST_F(DropdownTest, HintShowsWithoutValueAndEntryWithOne) {
    CustomDropdownMenu<SelectValue>::Options o;
    o.hint = QStringLiteral("Choose");
    auto* menu = new CustomDropdownMenu<SelectValue>(std::nullopt, selectValues(3), {}, o, &window);
    menu->show();
    EXPECT_EQ(menu->currentEntry(), -1);
    const QColor hintInk = darkestInk(menu, QRect(14, 0, 120, menu->height()));
    EXPECT_LT(hintInk.lightness(), 200);  // the hint is drawn
    // The value comes from a freshly built list, so it is found among the entries by comparison
    // and not by being the same object.
    menu->setValue(selectValues(3)[1]);
    EXPECT_EQ(menu->currentEntry(), 1);
    EXPECT_EQ(menu->currentText(), QStringLiteral("Entry 1"));
}

TEST_F(DropdownTest, DisabledGreysItsEntryAndNeverOpens) {
    CustomDropdownMenu<SelectValue>::Options o;
    auto* on = new CustomDropdownMenu<SelectValue>(selectValues(3)[0], selectValues(3), {}, o, &window);
    // Set only after the first dropdown is built, so the two differ in this flag alone.
    o.disabled = true;
    auto* off = new CustomDropdownMenu<SelectValue>(selectValues(3)[0], selectValues(3), {}, o, &window);
    off->move(0, 60);
    on->show();
    off->show();
    const QRect text(14, 0, 80, 38);
    // The grey entry, blended over white, comes to about 232 to 237 a channel, so the limits of
    // 140 and 200 keep the two looks well apart.
    EXPECT_LT(darkestInk(on, text).lightness(), 140);
    EXPECT_GT(darkestInk(off, text).lightness(), 200);  // 0xE5E5E6EB on white
    QTest::mouseClick(off, Qt::LeftButton);
    // Asked for directly as well, so the refusal must also hold in showPopup() and not just in the
    // mouse handling.
    off->showPopup();
    EXPECT_EQ(off->popupWindow(), nullptr);
}

TEST_F(DropdownTest, ManyEntriesOpenA200HighPopupWithItsBarAndAPickIsReported) {
    std::vector<QString> picked;
    std::vector<QString> items;
    for (int i = 0; i < 30; ++i) items.push_back(QStringLiteral("Material %1").arg(i));
    auto* menu = new GenericDropdownMenu<QString>(items[0], items, [&](const QString& v) { picked.push_back(v); }, 220,
                                                  8, &window);
    menu->move(40, 40);
    menu->show();
    QTest::mouseClick(menu, Qt::LeftButton);
    ASSERT_NE(menu->popupWindow(), nullptr);
    QWidget* popup = menu->popupWindow();
    EXPECT_EQ(popup->height(), 200);
    EXPECT_EQ(popup->width(), menu->width());
    // The popup overlaps the button by three pixels: with the button's lower edge at 100, the list
    // starts at 97.
    EXPECT_EQ(popup->geometry().top(), menu->mapToGlobal(QPoint(0, menu->height())).y() - 3);
    QScrollBar* bar = menu->view()->verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), 6);
    // Pick the fourth entry with the keyboard (a click straight after opening is taken as the
    // opening click's release).
    // The menu's elevation: a soft shadow around and below the list, nothing over it.
    QWidget* shadow = menu->popupShadow();
    ASSERT_NE(shadow, nullptr);
    const int reach = DropdownMenuButton::kShadowReach;
    // Grown by the reach on all four sides, so the shadow's picture has the popup's area in its
    // middle, starting at (reach, reach).
    EXPECT_EQ(shadow->geometry(), popup->geometry().adjusted(-reach, -reach, reach, reach));
    const QImage ring = shadow->grab().toImage();
    const int midX = ring.width() / 2;
    EXPECT_EQ(qAlpha(ring.pixel(midX, ring.height() / 2)), 0);
    // Row height - reach is the first one under the popup, so this reads just below it; reach - 2
    // further down is just above its top. A stronger alpha below than above shows that the shadow
    // falls downwards.
    const int below = qAlpha(ring.pixel(midX, ring.height() - reach + 2));
    EXPECT_GT(below, 10);
    EXPECT_GT(below, qAlpha(ring.pixel(midX, reach - 2)));
    // The shadow has faded to nothing at its corner, so its window shows no hard edge.
    EXPECT_EQ(qAlpha(ring.pixel(0, 0)), 0);
    // The current entry is items[0], so three steps down reach items[3].
    for (int i = 0; i < 3; ++i) QTest::keyClick(menu->view(), Qt::Key_Down);
    QTest::keyClick(menu->view(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picked.empty(); }));
    EXPECT_EQ(picked, std::vector<QString>{items[3]});
    EXPECT_EQ(menu->popupShadow(), nullptr);
}

TEST_F(DropdownTest, AnOwnerMayDeleteTheDropdownWhenItReportsAPick) {
    // As a view that rebuilds its selector on every choice: the pick, by mouse and by keyboard,
    // deletes the dropdown that reported it.
    for (const bool byMouse : {true, false}) {
        SCOPED_TRACE(byMouse ? "mouse" : "keyboard");
        // A QPointer, so that the loop and the waits below can see that the callback has deleted
        // the dropdown.
        QPointer<GenericDropdownMenu<QString>> menu;
        std::vector<QString> picked;
        const std::vector<QString> items{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")};
        menu = new GenericDropdownMenu<QString>(items[0], items, [&](const QString& v) {
            picked.push_back(v);
            // Deletes the sender in the middle of its own report, so the dropdown must not touch
            // its members once the callback has been called.
            delete menu.data();
        }, 220, 8, &window);
        menu->move(40, 40);
        menu->show();
        QTest::mouseClick(menu, Qt::LeftButton);
        ASSERT_NE(menu->popupWindow(), nullptr);
        QAbstractItemView* view = menu->view();
        if (byMouse) {
            // Item rectangles are in the viewport's coordinates, and the viewport is what receives
            // an item view's mouse events.
            const QPoint cell = view->visualRect(view->model()->index(2, 0)).center();
            // A release just after opening is taken as the opening click's: click until it closes.
            for (int i = 0; i < 20 && menu && menu->popupWindow(); ++i) {
                // Each try waits up to 300 ms, so twenty end after about six seconds. The pointer
                // is tested before popupWindow() because a click that lands may already have
                // deleted the dropdown.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
                (void)QTest::qWaitFor([&] { return !menu || !menu->popupWindow(); }, 300);
            }
        } else {
            // Two steps from items[0] give items[2], the same entry that the mouse branch clicks.
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Return);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isNull(); }));
        // Exactly one report, however many clicks the loop above needed.
        EXPECT_EQ(picked, std::vector<QString>{items[2]});
        // Lets events still queued run before the next pass, while a use of the deleted dropdown
        // would still show up under this row's trace.
        QTest::qWait(0);
    }
}

TEST_F(DropdownTest, APickReportsTheEntryClickedEvenWhenTheEntriesChangeBeforeTheReport) {
    // The owner replaces the entries between the click and the report, as the task list does when
    // a machine comes or goes.
    const auto values = [](std::initializer_list<const char*> names) {
        std::vector<SelectValue> out;
        for (const char* n : names) {
            SelectValue v;
            v.value = QString::fromLatin1(n);
            // Made from the name, so an entry keeps its identity wherever it stands in the list.
            v.deviceId = QStringLiteral("id-") + v.value;
            out.push_back(v);
        }
        return out;
    };
    struct Row {
        const char* name;
        std::vector<SelectValue> after;
        // Empty when no report at all is expected.
        std::optional<QString> reported;
    };
    const Row rows[] = {
        {"another machine came before it", values({"Alpha", "Gamma", "Beta"}), QStringLiteral("id-Beta")},
        {"the same entries", values({"Alpha", "Beta", "Gamma"}), QStringLiteral("id-Beta")},
        {"the machine clicked went", values({"Alpha", "Gamma"}), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<QString> picked;
        // The last argument compares entries by deviceId alone, which is how the clicked entry can
        // be found again in a rebuilt list.
        auto* menu = new CustomDropdownMenu<SelectValue>(
            values({"Alpha", "Beta", "Gamma"})[0], values({"Alpha", "Beta", "Gamma"}),
            [&](const SelectValue& v) { picked.push_back(v.deviceId.value_or(QString())); }, {}, &window,
            [](const SelectValue& a, const SelectValue& b) { return a.deviceId == b.deviceId; });
        menu->move(40, 40);
        menu->show();
        QTest::mouseClick(menu, Qt::LeftButton);
        ASSERT_NE(menu->popupWindow(), nullptr);
        QTest::keyClick(menu->view(), Qt::Key_Down);  // Beta
        QTest::keyClick(menu->view(), Qt::Key_Return);
        // Runs straight after Return, before the event loop delivers the report. In the first row
        // index 1 now holds Gamma, so a report by position would give id-Gamma instead of id-Beta.
        // In the last row Beta is gone, and neither Gamma, now in its place, nor anything else may
        // be reported.
        menu->setItems(row.after, row.after[0]);
        testutil::drainEvents();
        if (row.reported) {
            EXPECT_EQ(picked, std::vector<QString>{*row.reported});
        } else {
            // The message is evaluated only when the check fails, and then picked is not empty, so
            // front() has an element to return.
            EXPECT_TRUE(picked.empty()) << picked.front().toStdString();
        }
        // Removed here so that it does not lie under the next row's dropdown at the same place.
        delete menu;
    }
}

namespace {

class CountriesFieldTest : public ::testing::Test {
protected:
    // Has to run before focusField(), which clicks the field made here. Codes count from zero, so
    // the third country is C2.
    CountriesField* make(int count) {
        QList<CountryInfo> list;
        for (int i = 0; i < count; ++i) {
            CountryInfo c;
            c.code = QStringLiteral("C%1").arg(i);
            c.name = QStringLiteral("Country %1").arg(i);
            list << c;
        }
        // Leaves room above the field: its top lands at 100 + 400 = 500 on the screen, and a list
        // of 288 ending 8 above it spans 204 to 492.
        window.setGeometry(100, 100, 600, 600);
        field = new CountriesField(&text, list, [this](const CountryInfo& c) { picked << c.code; }, 384, &window);
        field->move(50, 400);
        // A second place for the focus, needed to show that the list closes when the field loses
        // it.
        other = new QLineEdit(&window);
        other->move(50, 500);
        window.show();
        window.activateWindow();
        // The field can only get the keyboard focus in an active window. This is EXPECT because
        // ASSERT needs a function that returns void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return field;
    }
    void focusField() {
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    }

    QWidget window;
    TextEditingController text;
    CountriesField* field = nullptr;
    QLineEdit* other = nullptr;
    QStringList picked;
};

}  // namespace

TEST_F(CountriesFieldTest, EmptyListShowsNothing) {
    make(0);
    focusField();
    EXPECT_FALSE(field->isOpen());
    EXPECT_EQ(field->listWindow(), nullptr);
}

TEST_F(CountriesFieldTest, ListFloatsEightAboveTheFieldAndKeepsTheFocusWhileScrolled) {
    make(30);
    focusField();
    ASSERT_TRUE(field->isOpen());
    QWidget* list = field->listWindow();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    // The list's box (inside its shadow margin) ends 8 above the field, as wide as the field.
    QWidget* box = list->findChild<QWidget*>(QStringLiteral("countriesBox"));
    ASSERT_NE(box, nullptr);
    const QRect boxGlobal(box->mapToGlobal(QPoint(0, 0)), box->size());
    const QPoint fieldTop = field->mapToGlobal(QPoint(0, 0));
    // bottom() is the last row inside the box, so one is added to get its edge: with the field at
    // 500, 491 + 1 = 492.
    EXPECT_EQ(boxGlobal.bottom() + 1, fieldTop.y() - 8);
    EXPECT_EQ(boxGlobal.left(), fieldTop.x());
    // Exactly eight rows of 36, so thirty countries have to scroll.
    EXPECT_EQ(boxGlobal.size(), QSize(384, 288));
    EXPECT_EQ(field->listView()->visualItemRect(field->listView()->item(0)).height(), 36);

    QScrollBar* bar = field->listView()->verticalScrollBar();
    QPoint at = field->listView()->viewport()->rect().center();
    // An angle of -120 is one notch of a usual wheel, turned towards the user, which scrolls down.
    QWheelEvent wheel(at, field->listView()->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(field->listView()->viewport(), &wheel);
    // Pressing the bar is the riskier way to scroll, since a click can move the focus, and losing
    // the focus closes the list.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 4));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 4));
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(field->isOpen());
}

TEST_F(CountriesFieldTest, PickReportsTheCountryAndClosesTheList) {
    make(5);
    focusField();
    ASSERT_TRUE(field->isOpen());
    QListWidget* view = field->listView();
    const QRect r = view->visualItemRect(view->item(2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    // Read without waiting: the report, the loss of focus and the closing all happen within the
    // click.
    EXPECT_EQ(picked, QStringList{QStringLiteral("C2")});
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(field->isOpen());
    EXPECT_EQ(field->listWindow(), nullptr);
    // Focus elsewhere also closes it.
    focusField();
    ASSERT_TRUE(field->isOpen());
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
    EXPECT_FALSE(field->isOpen());
}

TEST(CustomSliderTest, DisabledDrawsTrackAndRingAtHalfOpacity) {
    auto ringAndTrack = [](bool enabled) {
        CustomSlider s;
        s.setRange(0, 100);
        s.setValue(50);
        s.resize(200, 48);
        s.setEnabled(enabled);
        // Filled with white so that half opacity has a known colour behind it to blend with.
        s.setAutoFillBackground(true);
        QPalette pal = s.palette();
        pal.setColor(QPalette::Window, Qt::white);
        s.setPalette(pal);
        const QImage img = s.grab().toImage();
        const QPointF c = s.thumbCenter();
        const QRectF t = s.trackRect();
        // The ring's middle on the left of the thumb, and the active track half-way to it.
        return std::pair{img.pixelColor(int(c.x() - 5.5), int(c.y())),
                         img.pixelColor(int((t.left() + c.x() - 6) / 2), int(t.center().y()))};
    };
    const auto [ringOn, trackOn] = ringAndTrack(true);
    const auto [ringOff, trackOff] = ringAndTrack(false);
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
               std::abs(a.blue() - b.blue()) <= 12;
    };
    // Half opacity over white is the mean with 255: a channel of 30 becomes 142.
    auto halfOnWhite = [](const QColor& c) {
        return QColor((c.red() + 255) / 2, (c.green() + 255) / 2, (c.blue() + 255) / 2);
    };
    const QColor primary = kLightThemeData().primaryColor;
    const QColor secondary = ThemeDataExtension::primaryTextColor40();
    EXPECT_TRUE(near(ringOn, primary)) << ringOn.name().toStdString();
    EXPECT_TRUE(near(ringOff, halfOnWhite(primary))) << ringOff.name().toStdString();
    EXPECT_TRUE(near(trackOn, secondary)) << trackOn.name().toStdString();
    EXPECT_TRUE(near(trackOff, halfOnWhite(secondary))) << trackOff.name().toStdString();
}

// The wheel over a slider is left to its panel (Qt passes an unaccepted wheel event on to the
// parent): scrolling a panel past a slider leaves the value.
TEST(CustomSliderTest, WheelOverTheSliderIsLeftToItsPanel) {
    CustomSlider slider;
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.resize(200, 48);
    slider.show();
    const QPoint at = slider.rect().center();
    // Both directions, from the middle of the range, so neither end could hide a change of value.
    for (const int dy : {-120, 120}) {
        QWheelEvent wheel(at, slider.mapToGlobal(at), {}, QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&slider, &wheel);
        // A new event starts out accepted, so false means that the slider refused it.
        EXPECT_FALSE(wheel.isAccepted()) << dy;
        EXPECT_EQ(slider.value(), 50) << dy;
    }
}

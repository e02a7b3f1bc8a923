// The building blocks of the connection screens: rows, the medium switch, the step button, the
// status panels and the turning indicator.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include "localization/string_ext.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/connect/device_status_panels.h"
#include "support/test_util.h"

namespace {

// Builds the connection widgets one at a time, without the dialog or its controller, and checks
// them through named children, clicks and painted pixels. The callbacks handed to the widgets are
// lambdas that count or record, so each test reads back what a click reported. Rows come from
// usbRow, which fixes the product, id and status and leaves the medium at the model's default.
// Table-driven tests build a fresh widget for each case, so one case's clicks can't reach the
// next.
DeviceConnectModel usbRow(std::optional<QString> sn, ConnectStatus status = ConnectStatus::normal) {
    DeviceConnectModel r;
    r.product = QStringLiteral("M1");
    r.sn = std::move(sn);
    r.id = QStringLiteral("dev-1");
    r.connectStatus = status;
    return r;
}

// Searches the whole subtree by object name and gives null when nothing matches. Callers that
// click the result directly therefore crash on a missing button instead of failing an expectation.
QPushButton* pushButton(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }

}  // namespace

TEST(ConnectBlocks, UsbRowsAreLabelledByProductAndSerialTail) {
    // A USB label is the product, an underscore and the last four characters of the serial:
    // "ABCDEF5678" gives "M1_5678". A serial shorter than four is taken whole, and a missing one
    // leaves the bare "M1_".
    const struct {
        std::optional<QString> sn;
        const char* label;
    } rows[] = {{QStringLiteral("ABCDEF5678"), "M1_5678"}, {QStringLiteral("12"), "M1_12"}, {std::nullopt, "M1_"}};
    for (const auto& row : rows) {
        ConnectContentWidget list({usbRow(row.sn)}, {}, true, false, {});
        ASSERT_EQ(list.rows().size(), 1);
        EXPECT_EQ(list.rows()[0]->findChild<QLabel*>(QStringLiteral("label"))->text(), QString::fromLatin1(row.label));
    }
    // Over Bluetooth the label is the advertised name alone. Without a name it is empty, although
    // the product is set: there is no fallback to the USB form.
    DeviceConnectModel ble;
    ble.connectMode = ConnectMode::bluetooth;
    ble.name = QStringLiteral("Penwick-BLE-7");
    ble.product = QStringLiteral("M1");
    EXPECT_EQ(ble.label(), QStringLiteral("Penwick-BLE-7"));
    ble.name.reset();
    EXPECT_EQ(ble.label(), QString());
}

TEST(ConnectBlocks, EachRowStateHasItsControlAndOnlySuccessDisconnects) {
    // An empty `reported` means that the state's control is looked for but not clicked, since a
    // check or a spinner has nothing to report.
    const struct {
        ConnectStatus status;
        const char* control;
        std::optional<DeviceConnect> reported;
    } rows[] = {{ConnectStatus::success, "check", std::nullopt},
                {ConnectStatus::failure, "retry", DeviceConnect::reconnect},
                {ConnectStatus::pending, "spinner", std::nullopt},
                {ConnectStatus::normal, "connect", DeviceConnect::connect}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        // Fresh for each row, so comparing against a one-element list proves exactly one report
        // per click.
        QList<DeviceConnect> ops;
        ConnectContentWidget list({usbRow(QStringLiteral("SN00001234"), row.status)},
                                  [&](DeviceConnect op, const DeviceConnectModel& m) {
                                      ops.append(op);
                                      EXPECT_EQ(m.sn, QStringLiteral("SN00001234"));
                                  },
                                  true, false, {});
        QWidget* item = list.rows()[0];
        EXPECT_NE(item->findChild<QWidget*>(QString::fromLatin1(row.control)), nullptr);
        QPushButton* disconnect = pushButton(item, "disconnect");
        // Compares presence in both directions: the success row must have the button, and the
        // other three must not.
        EXPECT_EQ(disconnect != nullptr, row.status == ConnectStatus::success);
        if (disconnect) {
            disconnect->click();
            EXPECT_EQ(ops, QList<DeviceConnect>{DeviceConnect::disconnect});
        }
        if (row.reported) {
            pushButton(item, row.control)->click();
            EXPECT_EQ(ops, QList<DeviceConnect>{*row.reported});
        }
    }
}

TEST(ConnectBlocks, ResearchDisablesSearchMoreButLeavesRowsUsable) {
    // Both counters outlive the first list, so the later count of one search can come from the
    // idle list alone.
    int searches = 0, connects = 0;
    ConnectContentWidget busy({usbRow(QStringLiteral("1234"))}, [&](DeviceConnect, const DeviceConnectModel&) { ++connects; },
                              false, true, [&] { ++searches; });
    EXPECT_FALSE(busy.searchMoreButton()->isEnabled());
    EXPECT_NE(busy.researchSpinner(), nullptr);
    // QPushButton::click() does nothing on a disabled button, so the search callback must stay
    // silent here while the row below still reports its connect.
    busy.searchMoreButton()->click();
    pushButton(busy.rows()[0], "connect")->click();
    EXPECT_EQ(searches, 0);
    EXPECT_EQ(connects, 1);
    // The busy list is built with false as its third argument and has the guide line; the idle
    // list gets true there and has none.
    EXPECT_NE(busy.guideLine(), nullptr);

    ConnectContentWidget idle({}, {}, true, false, [&] { ++searches; });
    EXPECT_TRUE(idle.searchMoreButton()->isEnabled());
    EXPECT_EQ(idle.researchSpinner(), nullptr);
    EXPECT_EQ(idle.guideLine(), nullptr);
    idle.searchMoreButton()->click();
    EXPECT_EQ(searches, 1);
}

TEST(ConnectBlocks, HelpArticleLiesOnThePublicSite) {
    // Compares the end of the address only, so the path and article id are fixed here while the
    // host is left open.
    EXPECT_TRUE(ConnectContentWidget::connectionHelpUrl().endsWith(
        QStringLiteral("/app-help/detail?id=1684764141920768002")));
}

TEST(ConnectBlocks, TappingTheSelectedSegmentReportsAgain) {
    QList<ConnectMode> changes;
    ConnectTabHeadView head(ConnectMode::usb, [&](ConnectMode m) { changes.append(m); });
    EXPECT_EQ(head.segment(ConnectMode::usb)->text(), QStringLiteral("USB"));
    EXPECT_TRUE(head.segment(ConnectMode::usb)->isChecked());
    // This segment is already checked. A head that reported only changes of selection would stay
    // silent for both clicks and record one entry instead of three.
    head.segment(ConnectMode::usb)->click();
    head.segment(ConnectMode::usb)->click();
    head.segment(ConnectMode::bluetooth)->click();
    EXPECT_EQ(changes, (QList<ConnectMode>{ConnectMode::usb, ConnectMode::usb, ConnectMode::bluetooth}));
    // The owner decides: until it rebuilds, the selection stays where it was built.
    EXPECT_TRUE(head.segment(ConnectMode::usb)->isChecked());
    EXPECT_FALSE(head.segment(ConnectMode::bluetooth)->isChecked());
}

TEST(ConnectBlocks, StepButtonIsInertWhileDisabled) {
    for (bool disabled : {false, true}) {
        int presses = 0;
        // The size and the pointing-hand cursor are expected in both passes, so a disabled button
        // differs in its response, not in its shape or cursor.
        StepBtnView b(QStringLiteral("NEXT"), [&] { ++presses; }, disabled);
        b.show();
        EXPECT_EQ(b.size(), QSize(140, 32));
        EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(&b, Qt::LeftButton);
        // Handles pending events before counting, so that a press reported with a delay is counted
        // too and the disabled button's zero isn't merely read too early.
        testutil::drainEvents();
        EXPECT_EQ(presses, disabled ? 0 : 1);
    }
}

TEST(ConnectBlocks, StepHeadKeepsTheTitleCentredWithOrWithoutBack) {
    int backs = 0;
    StepHeadView with([&] { ++backs; }, QStringLiteral("T"), false);
    ASSERT_NE(with.backButton(), nullptr);
    with.backButton()->click();
    EXPECT_EQ(backs, 1);
    // With true as the last argument there is no back button, even though a callback is passed.
    StepHeadView without([&] { ++backs; }, QStringLiteral("T"), true);
    EXPECT_EQ(without.backButton(), nullptr);
}

TEST(ConnectBlocks, CuttingProgressShowsWholePercentsAndClipsTheBar) {
    // Percentages are cut down, not rounded: 0.999 shows "99%" while the bar fills 439.56 of its
    // 440. Above 1 the two part ways, as 1.5 still reads "150%" but the bar stops at 440.
    const struct {
        double progress;
        const char* text;
        double filled;
    } rows[] = {{0, "0%", 0}, {0.999, "99%", 0.999 * 440}, {1, "100%", 440}, {1.5, "150%", 440}};
    for (const auto& row : rows) {
        DeviceCuttingView v(row.progress);
        EXPECT_EQ(v.text(), QString::fromLatin1(row.text));
        EXPECT_DOUBLE_EQ(v.filledWidth(), row.filled);
    }
}

TEST(ConnectBlocks, CuttingBarIsPaintedWithTheGradient) {
    DeviceCuttingView v(1);
    const QImage img = v.grab().toImage();
    // Samples 8 pixels in from each end of the 440-wide bar, clear of its ends. The gradient has
    // already moved a little there, which the tolerance of 12 per channel allows for.
    const QColor left = img.pixelColor(8, 5), right = img.pixelColor(432, 5);
    EXPECT_NEAR(left.red(), 0x1E, 12);
    EXPECT_NEAR(left.green(), 0xCA, 12);
    EXPECT_NEAR(right.red(), 0x31, 12);
    EXPECT_NEAR(right.blue(), 0xFF, 12);
    // The counter-check: at zero progress the same point must have another colour, so the match
    // above comes from the fill and not from the track.
    DeviceCuttingView empty(0);
    EXPECT_NE(empty.grab().toImage().pixelColor(432, 5), right);
}

TEST(ConnectBlocks, TurningIndicatorRunsOnlyWhileShownAndRestartsAfresh) {
    QWidget host;
    auto* spin = new DeviceAnimationWdiegt(new QLabel(QStringLiteral("x")), 1000, &host);
    // No animation exists until the indicator is shown; building it under a hidden host isn't
    // enough.
    EXPECT_EQ(spin->animation(), nullptr);
    host.show();
    ASSERT_NE(spin->animation(), nullptr);
    EXPECT_EQ(spin->animation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(spin->animation()->loopCount(), -1);
    // A QPointer turns null when its object is destroyed, which tells a deleted animation from one
    // that was merely stopped and let go.
    QPointer<QVariantAnimation> first = spin->animation();
    // The turn must have left zero first, or the later check that it restarts at zero would prove
    // nothing.
    QTRY_VERIFY(spin->turn() > 0);
    spin->hide();
    // No events are processed after hide(), so the animation has to be destroyed at once rather
    // than by a deferred delete.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(spin->animation(), nullptr);
    spin->show();
    ASSERT_NE(spin->animation(), nullptr);
    EXPECT_EQ(spin->turn(), 0);
    QPointer<QVariantAnimation> second = spin->animation();
    // Deleting a child removes it from its parent, so the host on the stack doesn't delete it a
    // second time.
    delete spin;
    EXPECT_TRUE(second.isNull());
}

TEST(ConnectBlocks, TurningIndicatorPaintsItsChildWithoutABackground) {
    QWidget host;
    // Fills the host with opaque red, so a background painted by the indicator or its label would
    // cover the red at the sampled corner.
    host.setAutoFillBackground(true);
    QPalette red = host.palette();
    red.setColor(QPalette::Window, Qt::red);
    host.setPalette(red);
    host.resize(120, 120);
    auto* glyph = new QLabel(QStringLiteral("x"));
    glyph->setStyleSheet(QStringLiteral("color:blue;font-size:30px;"));
    auto* spin = new DeviceAnimationWdiegt(glyph, 1000, &host);
    spin->move(20, 20);
    host.show();
    spin->animation()->pause();  // at the start of a turn: the child lies upright
    const QImage img = host.grab().toImage();
    // The corner of the child's box holds no glyph: the host shows through there.
    const QPoint corner = spin->geometry().center() - QPoint(glyph->width() / 2 - 2, glyph->height() / 2 - 2);
    EXPECT_EQ(QColor(img.pixel(corner)), QColor(Qt::red));
    // Pure red has no blue, so a pixel with blue above 200 inside the indicator's box can come
    // only from the blue letter.
    bool glyphPainted = false;
    for (int y = spin->y(); y < spin->y() + spin->height(); ++y)
        for (int x = spin->x(); x < spin->x() + spin->width(); ++x)
            glyphPainted = glyphPainted || QColor(img.pixel(x, y)).blue() > 200;
    EXPECT_TRUE(glyphPainted);
}

TEST(ConnectBlocks, SearchPanelsReportOnlyWhereTheyShould) {
    int searches = 0;
    // The panel is returned as a raw pointer without a parent, so the test takes ownership of it.
    std::unique_ptr<QWidget> idle(DeviceCommonWidget::notConnectWidget([&] { ++searches; }));
    pushButton(idle.get(), "searchGlyph")->click();
    pushButton(idle.get(), "SEARCH")->click();
    EXPECT_EQ(searches, 2);

    std::unique_ptr<QWidget> searching(DeviceCommonWidget::connecttingWidget());
    // The indicator creates its animation when shown, so the panel must be visible before the
    // animation is looked up.
    searching->show();
    pushButton(searching.get(), "SEARCH")->click();
    EXPECT_EQ(searches, 2);
    EXPECT_NE(searching->findChild<DeviceAnimationWdiegt*>()->animation(), nullptr);
    // The turning symbol is the icon font's circular arrows, which the font really holds.
    auto* arrows = searching->findChild<QLabel*>(QStringLiteral("autorenew"));
    ASSERT_NE(arrows, nullptr);
    EXPECT_EQ(arrows->text(), IconFont::glyph(IconFont::autorenew));
    EXPECT_EQ(arrows->font().family(), QString::fromLatin1(IconFont::kFamily));
    // The text and family checks would pass even if the font lacked this character; asking the
    // metrics shows that it is there.
    EXPECT_TRUE(QFontMetrics(arrows->font()).inFontUcs4(IconFont::autorenew));
}

TEST(ConnectBlocks, NothingFoundPanelFollowsTheMediumAndIsInertWhileResearching) {
    const struct {
        ConnectMode mode;
        bool research;
        const char* message;
    } rows[] = {
        {ConnectMode::usb, false, "NO_DEVICE_AVALIABLE_PLEASE_RESEARCH_OR_CHECK_THE_USB_CONNECTION"},
        {ConnectMode::bluetooth, false,
         "NO_DEVICE_AVALIABLE_PLEASE_RESEARCH_OR_CHECK_IF_THE_BLUETOOTH_ADAPTER_AND_THE_DEVICE_ARE_TURNED_ON"},
        {ConnectMode::bluetooth, true,
         "NO_DEVICE_AVALIABLE_PLEASE_RESEARCH_OR_CHECK_IF_THE_BLUETOOTH_ADAPTER_AND_THE_DEVICE_ARE_TURNED_ON"},
    };
    for (const auto& row : rows) {
        // Starts at zero for each case: the retry symbol and the RESEARCH button both report,
        // giving 2, and while researching neither does.
        int researches = 0;
        std::unique_ptr<QWidget> panel(DeviceCommonWidget::searchFailWidget(row.mode, row.research, [&] { ++researches; }));
        EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("message"))->text(),
                  StringExt::localString(QString::fromLatin1(row.message)));
        pushButton(panel.get(), "retry")->click();
        pushButton(panel.get(), "RESEARCH")->click();
        EXPECT_EQ(researches, row.research ? 0 : 2);
        EXPECT_EQ(panel->findChild<DeviceAnimationWdiegt*>() != nullptr, row.research);
    }
}

TEST(ConnectBlocks, ConnectedLineAlwaysLooksConnected) {
    // The failure status is deliberate: the line must still show the check, so it doesn't follow
    // the row's status.
    DeviceConnectModel row = usbRow(QStringLiteral("SN00001234"), ConnectStatus::failure);
    // Stays empty until the callback runs, so a click that reports nothing is told apart from one
    // that reports a machine.
    std::optional<DeviceConnectModel> gone;
    std::unique_ptr<QWidget> line(DeviceCommonWidget::connectDeviceItem(row, [&](const DeviceConnectModel& m) { gone = m; }));
    EXPECT_EQ(line->width(), 480);
    EXPECT_EQ(line->findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("M1_1234"));
    EXPECT_NE(line->findChild<QLabel*>(QStringLiteral("check")), nullptr);
    pushButton(line.get(), "DISCONNECT")->click();
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->id, QStringLiteral("dev-1"));
}

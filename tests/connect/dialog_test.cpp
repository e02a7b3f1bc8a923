// The connect dialog's steps, its event handlers and its tutorial carousel.
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>

#include "connect_fixture.h"
#include "foundation/utils/language_utils.h"
#include "localization/locale_manager.h"
#include "localization/string_ext.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/connect/device_connect_controller.h"
#include "pages/device/connect/device_connect_widget.h"
#include "pages/device/connect/machine_choose_view.h"
#include "support/manual_ticker.h"
#include "theme/theme_data.h"
#include "widgets/button/pressable.h"
#include "widgets/network_image/network_image_view.h"

namespace {

// Runs the connect dialog together with its controller, a local server and injected driver
// messages. A test moves the controller by clicks or direct calls, reads the outgoing commands
// from `sent`, then injects the reply that takes `connectType` to its next step. The dialog shows
// another set of widgets for each step, so a pointer such as the carousel has to be fetched again
// after a step change. The connected machines and known types live in the DeviceManager singleton;
// a test that needs them at the start must put them there before open().
class DialogTest : public ConnectFixture {
protected:
    // Drains events after showing, so the starting step is in place when the caller looks. The
    // caller owns the dialog, and resetting the pointer closes it and takes the controller out of
    // the registry.
    std::unique_ptr<DeviceConnectWidget> open() {
        auto w = std::make_unique<DeviceConnectWidget>();
        w->resize(1000, 700);
        w->show();
        testutil::drainEvents();
        return w;
    }
    // Call this before open(): the dialog then has its types from the start and fetches the
    // tutorial of the first one. Index and id differ by one, so updateDeviceType(2) picks the type
    // with id "3".
    void knowTypes() {
        for (const char* id : {"1", "2", "3"}) {
            DeviceTypeInfoModel t;
            t.id = QString::fromLatin1(id);
            t.deviceName = QStringLiteral("Type ") + QString::fromLatin1(id);
            DeviceManager::instance().deviceTypes.append(t);
        }
    }
    size_t tutorialRequests() { return server.requestsTo("/software_v2/help-center/device/tutorials").size(); }
    // Gives an empty string when the step has no header, so comparing with QString() covers both a
    // missing header and an empty title.
    static QString title(DeviceConnectWidget& w) {
        return w.stepHead() ? w.stepHead()->findChild<QLabel*>(QStringLiteral("title"))->text() : QString();
    }
    // The cast is unchecked. A step without a bottom button gives null, so test for that before
    // using the result.
    static StepBtnView* bottom(DeviceConnectWidget& w) { return static_cast<StepBtnView*>(w.bottomButton()); }
    // Where the white title lies on a pill button in the primary colour (one pixel in from its edge).
    static QRect whiteInk(QWidget* w) {
        const QImage img = w->grab().toImage();
        const double r = img.height() / 2.0;
        const auto onPill = [&](int x, int y) {
            // Moves cx to the nearest point of the pill's centre line, so one distance test covers
            // the straight middle and both round ends. For 140 by 32, r is 16 and the limit 14.5:
            // pixel (0,0) is about 21.9 away and falls outside, while (70,1) is exactly 14.5 away
            // and counts.
            const double cx = std::clamp(x + 0.5, r, img.width() - r);
            return std::hypot(x + 0.5 - cx, y + 0.5 - r) <= r - 1.5;
        };
        // Grows to enclose each pixel whose red is more than 60 above the primary colour's.
        // Leaving out what lies beyond the pill matters, because a light background in the corners
        // would count as text. With no such pixel the rectangle stays empty.
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (onPill(x, y) && qRed(img.pixel(x, y)) > qRed(kLightThemeData().primaryColor.rgb()) + 60)
                    ink = ink.united(QRect(x, y, 1, 1));
        return ink;
    }
    // The header line of the machine rows, while they show.
    static QString rowsHeader(DeviceConnectWidget& w) {
        // Steps without machine rows have no such label, and the result is then an empty string
        // rather than a crash.
        auto* l = w.stepContent() ? w.stepContent()->findChild<QLabel*>(QStringLiteral("header")) : nullptr;
        return l ? l->text() : QString();
    }
    // From the picker to the search step over the medium.
    void toReady(DeviceConnectWidget& w, ConnectMode mode) {
        auto* c = w.controller();
        c->updateDeviceType(0);
        c->selectConnectMode(mode);
        c->bottomButtonOnPressed();
        ASSERT_EQ(c->connectType, ConnectType::ready);
    }
    // Two machines per medium, with distinct ids, serials and names. Bluetooth scans answer with
    // names and USB discovery with whole records, so the names given to scanReply must match these
    // for a row to be recognised as this machine.
    const Json bleA = machine("dev-a", "SNA0001111", "Cut-A", true);
    const Json bleB = machine("dev-b", "SNB0002222", "Cut-B", true);
    const Json usbC = machine("dev-c", "SNC0003333", "", false);
    const Json usbD = machine("dev-d", "SND0004444", "", false);
};

}  // namespace

TEST_F(DialogTest, OpenedWithAMachineConnectedShowsTheConnectedList) {
    listMachine(usbC);
    auto w = open();
    // The controller can be found in the registry for as long as the dialog lives; the end of the
    // test checks that it is gone again.
    EXPECT_EQ(ControllerRegistry::instance().find<DeviceConnectController>(), w->controller());
    EXPECT_EQ(w->controller()->connectType, ConnectType::alreadyConnectDevice);
    EXPECT_EQ(title(*w), StringExt::localString(QStringLiteral("YOUR_DEVICE_ONE")));
    EXPECT_FALSE(static_cast<StepHeadView*>(w->stepHead())->backButton());
    ASSERT_NE(w->doneButton(), nullptr);
    EXPECT_EQ(w->stepContent()->findChildren<QWidget*>(QStringLiteral("connectedLine")).size(), 1);
    EXPECT_EQ(w->stepContent()->findChild<QLabel*>(QStringLiteral("medium"))->text(), QString(QChar(0xE648)));
    // DISCONNECT sends the machine's disconnect; the service's report removes it.
    sent.clear();
    w->stepContent()->findChild<QPushButton*>(QStringLiteral("DISCONNECT"))->click();
    testutil::drainEvents();
    EXPECT_EQ(subjects(), std::vector<std::string>{"Disp.Dev.Disconn"});
    disconnected(usbC);
    // The click sent a command but it is the injected report that empties the list, and the dialog
    // then replaces the line with its "noMachine" label.
    EXPECT_TRUE(DeviceManager::instance().devices.isEmpty());
    EXPECT_EQ(title(*w), QString());
    EXPECT_NE(w->stepContent()->findChild<QLabel*>(QStringLiteral("noMachine")), nullptr);
    w.reset();
    EXPECT_EQ(ControllerRegistry::instance().find<DeviceConnectController>(), nullptr);
}

TEST_F(DialogTest, ConnectMoreShowsItsWholeTitleInEveryLanguage) {
    listMachine(usbC);
    testutil::EnglishAfterwards restore;
    for (const auto& [code, locale] : LanguageUtils::languageCodeToLocaleMap()) {
        SCOPED_TRACE(locale.tag().toStdString());
        LocaleManager::instance().updateLocale(locale, {}, false);
        // Opens a new dialog for each locale, so its texts and button widths are worked out in
        // that language from the beginning.
        auto w = open();
        ASSERT_EQ(w->controller()->connectType, ConnectType::alreadyConnectDevice);
        StepBtnView* more = bottom(*w);
        ASSERT_NE(more, nullptr);
        const QString title = StringExt::localString(QStringLiteral("CONNECT_MORE"));
        EXPECT_EQ(more->title(), title);
        // The white text on the pill is as wide as the title set at 14 (a step smaller would be 7 %
        // narrower) and lies inside the pill.
        const QRect ink = whiteInk(more);
        const int textInk = QFontMetrics(ButtonPaint::textFont(14, 500)).tightBoundingRect(title).width();
        // The 4 % of slack covers soft glyph edges but not a smaller font: for a title 100 pixels
        // wide at size 14 at least 96 are needed, and size 13 would give about 93.
        EXPECT_GE(ink.width(), 0.96 * textInk) << title.toStdString() << " is drawn smaller than its size";
        EXPECT_GT(ink.left(), 0) << title.toStdString();
        EXPECT_LT(ink.right(), more->width() - 1) << title.toStdString();
        EXPECT_EQ(more->height(), 32);
        // 140 is the least width; a longer title may widen the button, while the height stays at
        // 32.
        EXPECT_GE(more->width(), 140);
        // Beside DONE, inside the dialog's box.
        const QRect inBox(more->mapTo(w->box(), QPoint(0, 0)), more->size());
        EXPECT_TRUE(w->box()->rect().contains(inBox));
        ASSERT_NE(w->doneButton(), nullptr);
        EXPECT_TRUE(w->box()->rect().contains(QRect(w->doneButton()->mapTo(w->box(), QPoint(0, 0)), w->doneButton()->size())));
        EXPECT_FALSE(inBox.intersects(QRect(w->doneButton()->mapTo(w->box(), QPoint(0, 0)), w->doneButton()->size())));
    }
}

TEST_F(DialogTest, OpenedWithNothingConnectedStartsAtThePicker) {
    auto w = open();
    EXPECT_EQ(w->controller()->connectType, ConnectType::selectDeviceType);
    // The picker step has neither the shared header nor the bottom button; it brings its own NEXT
    // button.
    EXPECT_EQ(w->stepHead(), nullptr);
    EXPECT_EQ(w->bottomButton(), nullptr);
    shot(w.get(), QStringLiteral("d-search-failed-panel"));
    EXPECT_NE(qobject_cast<MachineChooseView*>(w->stepContent()), nullptr);
}

TEST_F(DialogTest, WithoutTypesAtReadyNoTutorialIsFetchedAndTheStepsGoOn) {
    // The picker's types arrive only after the dialog became ready.
    server.addFault({"GET", "/software_v2/device/info", 0, "", 2000});
    auto w = open();
    // Confirms the premise: had the types been there already, the test would pass through the
    // ordinary path and prove nothing about late ones.
    ASSERT_TRUE(w->controller()->deviceTypeList.isEmpty());
    auto* c = w->controller();
    // This pointer stays good while the types arrive, because the picker fills in its tiles
    // without being replaced.
    auto* picker = qobject_cast<MachineChooseView*>(w->stepContent());
    ASSERT_TRUE(testutil::waitUntil([&] { return picker->tiles().size() == 3; }));
    QTest::mouseClick(static_cast<StepBtnView*>(picker->nextButton()), Qt::LeftButton);
    // The step after a mouse click is waited for rather than read at once, unlike the direct
    // controller calls below.
    ASSERT_TRUE(testutil::waitUntil([&] { return c->connectType == ConnectType::selectConnectType; }));
    c->bottomButtonOnPressed();
    EXPECT_EQ(c->connectType, ConnectType::ready);
    ASSERT_NE(w->carousel(), nullptr);
    EXPECT_EQ(w->carousel()->pageCount(), 0);
    // Late types don't set off a fetch for the type chosen by default, so the carousel is empty
    // and yet the next press still starts the search.
    EXPECT_EQ(tutorialRequests(), 0u);
    c->bottomButtonOnPressed();
    EXPECT_EQ(c->connectType, ConnectType::scanDevice);
}

TEST_F(DialogTest, TutorialPagesFollowTypeAndMediumAndTheArrowsFollowThePage) {
    knowTypes();
    auto w = open();
    auto* c = w->controller();
    // The tutorial arrives over HTTP, so its two entries must be there before the step that shows
    // them is built.
    ASSERT_TRUE(testutil::waitUntil([&] { return c->tutorialList.size() == 2; }));
    ASSERT_EQ(server.requestsTo("/software_v2/help-center/device/tutorials").at(0).query.at("deviceId"), "1");
    toReady(*w, ConnectMode::usb);
    EXPECT_EQ(tutorialRequests(), 1u);  // the first type's tutorial is already there
    ASSERT_EQ(w->carousel()->pageCount(), 2);
    EXPECT_TRUE(w->carousel()->loops());
    EXPECT_TRUE(w->leftArrow()->isHidden());
    EXPECT_FALSE(w->rightArrow()->isHidden());
    w->rightArrow()->click();
    // Index and page give the target at once, while the 300 ms slide is still running, so no wait
    // is needed here.
    EXPECT_EQ(c->currentIndex(), 1);
    EXPECT_EQ(w->carousel()->page(), 1);
    EXPECT_EQ(w->carousel()->animation()->duration(), 300);
    EXPECT_FALSE(w->leftArrow()->isHidden());
    EXPECT_TRUE(w->rightArrow()->isHidden());
    // The carousel reports that it loops, but that applies to dragging; moves through the
    // controller stop at the last page.
    c->swipeRight();  // at the last page: no turn
    EXPECT_EQ(c->currentIndex(), 1);

    // Back to the medium, Bluetooth, NEXT: the carousel starts again at page 0 with one page.
    c->onBackConnectType();
    ASSERT_EQ(c->connectType, ConnectType::selectConnectType);
    QTest::mouseClick(w->mediumTiles()[1], Qt::LeftButton);
    // Choosing a tile rebuilds nothing the test can rely on at once, so it waits for the
    // controller's medium and then asks for the tiles again.
    ASSERT_TRUE(testutil::waitUntil([&] { return c->connectMode == ConnectMode::bluetooth; }));
    EXPECT_TRUE(w->mediumTiles()[1]->property("selected").toBool());
    c->bottomButtonOnPressed();
    // The index was 1 before going back. Left there, it would point past the single Bluetooth
    // page.
    EXPECT_EQ(c->currentIndex(), 0);
    ASSERT_EQ(w->carousel()->pageCount(), 1);
    EXPECT_FALSE(w->carousel()->loops());
    EXPECT_TRUE(w->leftArrow()->isHidden());
    EXPECT_TRUE(w->rightArrow()->isHidden());

    // Another type fetches its own tutorial once; a type without entries has an empty carousel.
    c->connectType = ConnectType::selectDeviceType;
    c->updateDeviceType(2);
    // The first request was for id "1"; index 2 must add exactly one more, for id "3".
    ASSERT_TRUE(testutil::waitUntil([&] { return tutorialRequests() == 2u; }));
    EXPECT_EQ(server.requestsTo("/software_v2/help-center/device/tutorials").at(1).query.at("deviceId"), "3");
    c->bottomButtonOnPressed();
    EXPECT_EQ(w->carousel()->pageCount(), 0);
}

TEST_F(DialogTest, SearchingSendsOnceAndContinueWaitsForAConnection) {
    auto w = open();
    auto* c = w->controller();
    toReady(*w, ConnectMode::usb);
    QTest::mouseClick(bottom(*w), Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return c->connectType == ConnectType::scanDevice; }));
    EXPECT_NE(w->bottomButton()->findChild<QWidget*>(QStringLiteral("spinner")), nullptr);
    // The second click lands while the search is running. The single Discover below shows that the
    // button ignores it.
    QTest::mouseClick(bottom(*w), Qt::LeftButton);
    testutil::drainEvents();
    EXPECT_EQ(subjects(), std::vector<std::string>{"Disp.Dev.Discover"});
    discoverReply(Json::array({usbC, usbD}));
    ASSERT_EQ(c->connectType, ConnectType::scanSuccess);
    EXPECT_EQ(title(*w), StringExt::localString(QStringLiteral("CONNECTING")) + QStringLiteral("(USB)"));
    // Machines were found but none is connected, so the button can't yet lead on.
    EXPECT_TRUE(bottom(*w)->isInert());

    sent.clear();
    c->deviceOperation(DeviceConnect::connect, c->deviceList[1]);
    EXPECT_EQ(subjects(), std::vector<std::string>{"Disp.Dev.Conn"});  // a USB connect disconnects nothing
    // The row turns pending as soon as the command is sent; success has to wait for the service's
    // event, which names the machine by its id.
    EXPECT_EQ(c->deviceList[1].connectStatus, ConnectStatus::pending);
    connected(usbD);
    EXPECT_EQ(c->deviceList[1].connectStatus, ConnectStatus::success);
    EXPECT_FALSE(bottom(*w)->isInert());
    // A new connection posts one initialisation record. It travels over HTTP, so its arrival is
    // waited for.
    ASSERT_TRUE(testutil::waitUntil([&] { return server.requestsTo("/software_v2/device/initial/init").size() == 1; }));
    QTest::mouseClick(bottom(*w), Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return c->connectType == ConnectType::alreadyConnectDevice; }));
}

TEST_F(DialogTest, TheTextsSayWhatIsTrueWithAndWithoutAConnectedMachine) {
    auto w = open();
    auto* c = w->controller();
    toReady(*w, ConnectMode::usb);
    c->bottomButtonOnPressed();
    discoverReply(Json::array({usbC, usbD}));
    ASSERT_EQ(c->connectType, ConnectType::scanSuccess);
    // The rows are the machines the search found, connected or not.
    const QString found = StringExt::localString(QStringLiteral("FOUND_DEVICES")) + QStringLiteral(":");
    EXPECT_EQ(rowsHeader(*w), found);
    c->deviceOperation(DeviceConnect::connect, c->deviceList[0]);
    connected(usbC);
    testutil::drainEvents();
    EXPECT_EQ(rowsHeader(*w), found);
    QTest::mouseClick(bottom(*w), Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return c->connectType == ConnectType::alreadyConnectDevice; }));
    EXPECT_EQ(title(*w), StringExt::localString(QStringLiteral("YOUR_DEVICE_ONE")));
    EXPECT_EQ(bottom(*w)->title(), StringExt::localString(QStringLiteral("CONNECT_MORE")));
    // With the last machine gone there is no other one to connect, only one.
    disconnected(usbC);
    testutil::drainEvents();
    ASSERT_TRUE(DeviceManager::instance().devices.isEmpty());
    EXPECT_EQ(title(*w), QString());
    EXPECT_EQ(bottom(*w)->title(), StringExt::localString(QStringLiteral("CONNECTING_DEVICES")));
}

TEST_F(DialogTest, AMachineConnectedBeforeOpeningEnablesContinue) {
    listMachine(bleA);
    auto w = open();
    auto* c = w->controller();
    // With a machine already listed the dialog opens at the connected list, so the step is set
    // back before toReady runs.
    c->connectType = ConnectType::selectDeviceType;
    toReady(*w, ConnectMode::bluetooth);
    c->bottomButtonOnPressed();
    scanReply({"Cut-A", "Cut-B"});
    ASSERT_EQ(c->connectType, ConnectType::scanSuccess);
    // The scan reply holds names only. Row 0 is shown as connected because "Cut-A" is the name of
    // the machine listed before opening.
    EXPECT_EQ(c->deviceList[0].connectStatus, ConnectStatus::success);
    EXPECT_FALSE(bottom(*w)->isInert());
    // A second Bluetooth machine: the first one's disconnect goes before the connect.
    sent.clear();
    c->deviceOperation(DeviceConnect::connect, c->deviceList[1]);
    // The order is compared as well as the content: the old link is released before the new one is
    // asked for. A USB connect, by contrast, sends no disconnect.
    EXPECT_EQ(subjects(), (std::vector<std::string>{"Disp.Dev.Disconn", "Disp.Dev.ConnectBleDevice"}));
    // The old row falls back at once, before any disconnect report has been injected.
    EXPECT_EQ(c->deviceList[0].connectStatus, ConnectStatus::normal);
}

TEST_F(DialogTest, RefusedConnectsFailBothRowsAndTheBannerGoesAfterThreeSeconds) {
    // Declared before the dialog opens, so the banner's timer runs on this clock and the three
    // seconds can be stepped by hand.
    ManualTickerScope clock;
    auto w = open();
    auto* c = w->controller();
    toReady(*w, ConnectMode::bluetooth);
    c->bottomButtonOnPressed();
    scanReply({"Cut-A", "Cut-B"});
    c->deviceOperation(DeviceConnect::connect, c->deviceList[0]);
    // Neither machine is connected yet, so asking for the second leaves the first pending and two
    // rows wait at the same time.
    c->deviceOperation(DeviceConnect::reconnect, c->deviceList[1]);
    ASSERT_EQ(c->deviceList[0].connectStatus, ConnectStatus::pending);
    ASSERT_EQ(c->deviceList[1].connectStatus, ConnectStatus::pending);
    // The refusal carries an error code and no machine, so it can't be matched to one row; both
    // pending rows fail.
    inject({{"mid", "f"}, {"reply_mid", "q"}, {"reply_subject", "Dev.ConnectBleDevice"},
            {"content", {{"code", 1}, {"data", Json::object()}}}});
    EXPECT_EQ(c->deviceList[0].connectStatus, ConnectStatus::failure);
    EXPECT_EQ(c->deviceList[1].connectStatus, ConnectStatus::failure);
    ASSERT_NE(w->banner(), nullptr);
    EXPECT_EQ(static_cast<QLabel*>(w->banner())->text(), StringExt::localString(QStringLiteral("DEVICE_CONNECTION_FAILURE")));
    shot(w.get(), QStringLiteral("d-banner"));
    // One millisecond short of the limit the message must still be up; the single further one
    // reaches 3000 and takes it away.
    clock.ticker->advance(2999);
    testutil::drainEvents();
    EXPECT_TRUE(c->isShowMessage);
    clock.ticker->advance(1);
    testutil::drainEvents();
    EXPECT_FALSE(c->isShowMessage);
    EXPECT_EQ(w->banner(), nullptr);
    // The failed row's retry reconnects.
    sent.clear();
    w->stepContent()->findChildren<QPushButton*>(QStringLiteral("retry")).at(0)->click();
    EXPECT_EQ(subjects(), std::vector<std::string>{"Disp.Dev.ConnectBleDevice"});
}

TEST_F(DialogTest, ClosingWithTheBannerPendingTakesItsTimerAlong) {
    ManualTickerScope clock;
    auto w = open();
    w->controller()->openMessage(QStringLiteral("x"));
    // The timer is found as a child of the controller, which is what ties its life to the
    // dialog's. The QPointer then shows whether it was really destroyed.
    QPointer<TickerTimer> banner = w->controller()->findChild<TickerTimer*>();
    ASSERT_TRUE(banner);
    ASSERT_TRUE(banner->isActive());
    w.reset();
    testutil::drainEvents();
    EXPECT_FALSE(banner) << "the banner's timer goes with the dialog";
    EXPECT_EQ(ControllerRegistry::instance().find<DeviceConnectController>(), nullptr);
    // A ticker still running here would mean that something stayed subscribed to frames after its
    // owner was gone.
    EXPECT_FALSE(clock.ticker->running()) << "nothing is left waiting for frames";
}

TEST_F(DialogTest, AResearchFindingNothingShowsTheFailedPanelAndResearchRecovers) {
    auto w = open();
    auto* c = w->controller();
    toReady(*w, ConnectMode::usb);
    c->bottomButtonOnPressed();
    discoverReply(Json::array());
    // An empty answer to the first search leads to scanFail, where the bottom button remains and
    // searches again.
    ASSERT_EQ(c->connectType, ConnectType::scanFail);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("notice"))->text(), StringExt::localString(QStringLiteral("NO_DEVICE_FOUND")));
    shot(w.get(), QStringLiteral("d-scan-failed-usb"));
    c->bottomButtonOnPressed();
    discoverReply(Json::array({usbC}));
    ASSERT_EQ(c->connectType, ConnectType::scanSuccess);
    w->stepContent()->findChild<QPushButton*>(QStringLiteral("searchMore"))->click();
    // This flag marks a search started from a list that already has rows. It decides where an
    // empty answer leads: scanSuccessFailed here, rather than scanFail as above.
    EXPECT_TRUE(c->isResearch);
    discoverReply(Json::array());
    ASSERT_EQ(c->connectType, ConnectType::scanSuccessFailed);
    EXPECT_FALSE(c->isResearch);
    // This panel replaces the header and bottom button too, so its own RESEARCH button is the way
    // on.
    EXPECT_EQ(w->stepHead(), nullptr);
    EXPECT_EQ(w->bottomButton(), nullptr);
    shot(w.get(), QStringLiteral("d-search-failed-panel"));
    sent.clear();
    w->stepContent()->findChild<QPushButton*>(QStringLiteral("RESEARCH"))->click();
    EXPECT_EQ(subjects(), std::vector<std::string>{"Disp.Dev.Discover"});
    discoverReply(Json::array({usbC}));
    EXPECT_EQ(c->connectType, ConnectType::scanSuccess);
}

namespace {
// Drags across the widget under the carousel's point (300, 100), as a finger or mouse would: the
// press lands on the page's picture and the carousel takes the drag from there.
void dragCarousel(TutorialCarousel* carousel, int dx) {
    // childAt gives the deepest visible child at that point, so the press goes to the picture as
    // real input would. If nothing is there the ASSERT ends this helper, not the calling test.
    QWidget* under = carousel->childAt(300, 100);
    ASSERT_NE(under, nullptr);
    // The picture moves with the drag: each event's point is where the pointer is, seen from it.
    const QPoint start = carousel->mapToGlobal(QPoint(300, 100));
    QTest::mousePress(under, Qt::LeftButton, {}, under->mapFromGlobal(start));
    QTest::mouseMove(under, under->mapFromGlobal(start + QPoint(dx / 2, 3)));
    QTest::mouseMove(under, under->mapFromGlobal(start + QPoint(dx, 5)));
    QTest::mouseRelease(under, Qt::LeftButton, {}, under->mapFromGlobal(start + QPoint(dx, 5)));
    // After the release the strip slides on or springs back; reading the page in view before it
    // rests could find the wrong one.
    ASSERT_TRUE(testutil::waitUntil([&] { return carousel->animation()->state() == QAbstractAnimation::Stopped; }));
}
// The caption of the page in view.
QString pageInView(TutorialCarousel* carousel) {
    // Starts from the deepest child at the same point that the drags use and climbs to its page,
    // so the caption is that of the page really in view, not of the one the index claims.
    QWidget* w = carousel->childAt(300, 100);
    while (w && w->objectName() != QLatin1String("tutorialPage")) w = w->parentWidget();
    if (!w) return {};
    return w->findChild<QLabel*>(QStringLiteral("describe"))->text();
}
}  // namespace

TEST_F(DialogTest, DraggingTurnsTheTutorialAndWrapsAroundOnlyWithMoreThanOnePage) {
    knowTypes();
    auto w = open();
    auto* c = w->controller();
    ASSERT_TRUE(testutil::waitUntil([&] { return c->tutorialList.size() == 2; }));
    toReady(*w, ConnectMode::usb);
    TutorialCarousel* carousel = w->carousel();
    ASSERT_EQ(carousel->pageCount(), 2);
    // The reference for the loop below, which tells the two pages apart by their captions.
    const QString first = pageInView(carousel);
    ASSERT_FALSE(first.isEmpty());

    struct Drag {
        const char* what;
        int dx;
        int page;
    };
    // The drags build on one another, so their order matters: the pages run 0, 1, 0, 1, 0. The
    // first stays 20 pixels under the turning distance.
    const Drag drags[] = {
        {"a short drag springs back", -(TutorialCarousel::kTurnDistance - 20), 0},
        {"leftwards turns to the next page", -200, 1},
        {"leftwards past the last page wraps to the first", -200, 0},
        {"rightwards past the first page wraps to the last", 200, 1},
        {"rightwards turns back", 200, 0},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        dragCarousel(carousel, d.dx);
        EXPECT_EQ(carousel->page(), d.page);
        EXPECT_EQ(c->currentIndex(), d.page);
        // The arrows show the ends of the list even though a drag wraps there: page 0 hides the
        // left one and page 1 the right one.
        EXPECT_EQ(w->leftArrow()->isHidden(), d.page == 0);
        EXPECT_EQ(w->rightArrow()->isHidden(), d.page == 1);
        // An equality of two conditions: page 0 must show the first caption, and page 1 must show
        // a different one.
        EXPECT_EQ(pageInView(carousel) == first, d.page == 0);
        EXPECT_EQ(carousel->findChild<QWidget*>(QStringLiteral("strip"))->y(), 0);  // only ever horizontal
    }
    // The carousel never turns by itself.
    for (int i = 0; i < 5; ++i) testutil::drainEvents();
    EXPECT_EQ(carousel->page(), 0);

    // One page: no arrows, and a drag neither turns nor wraps.
    c->onBackConnectType();
    c->selectConnectMode(ConnectMode::bluetooth);
    c->bottomButtonOnPressed();
    // Going back and on again brings a new carousel, so the earlier pointer must not be used any
    // further.
    carousel = w->carousel();
    ASSERT_EQ(carousel->pageCount(), 1);
    const QString only = pageInView(carousel);
    // Tries both directions, because wrapping with a single page would land on the same index and
    // go unnoticed in the page number; the caption must stay as well.
    for (int dx : {-200, 200}) {
        dragCarousel(carousel, dx);
        EXPECT_EQ(carousel->page(), 0);
        EXPECT_EQ(c->currentIndex(), 0);
        EXPECT_EQ(pageInView(carousel), only);
    }
}

TEST_F(DialogTest, TutorialPicturesAreFittedToThePageTopCentred) {
    knowTypes();
    auto w = open();
    auto* c = w->controller();
    ASSERT_TRUE(testutil::waitUntil([&] { return c->tutorialList.size() == 2; }));
    toReady(*w, ConnectMode::usb);
    const auto pictures = w->carousel()->findChildren<NetworkImageView*>(QStringLiteral("picture"));
    ASSERT_FALSE(pictures.isEmpty());
    // Waits for each picture to finish loading, since measuring earlier would find nothing
    // painted.
    ASSERT_TRUE(testutil::waitUntil([&] {
        return std::none_of(pictures.begin(), pictures.end(), [](NetworkImageView* p) { return p->isLoading(); });
    }));
    NetworkImageView* picture = pictures.first();
    // A fallback would be painted too, and its bounds would say nothing about how a loaded picture
    // is fitted.
    ASSERT_FALSE(picture->showsFallback());
    EXPECT_EQ(picture->size(), QSize(618, 352));
    // Where the fitted picture lands in the page: find its painted bounds.
    QImage img(picture->size(), QImage::Format_ARGB32_Premultiplied);
    // Starting from transparent and drawing children without the window background means that a
    // pixel with any alpha belongs to the picture.
    img.fill(Qt::transparent);
    picture->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);  // the picture alone, no background
    QRect painted;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0) painted |= QRect(x, y, 1, 1);
    // The largest size with the picture's proportions that fits in 618 by 352: a picture of 1236
    // by 352 would be halved to 618 by 176.
    const QSizeF fitted = QSizeF(picture->image().size()).scaled(QSizeF(618, 352), Qt::KeepAspectRatio);
    ASSERT_FALSE(painted.isEmpty());
    // Top, not centre: a picture 176 high would begin at row 88 if it were centred vertically.
    EXPECT_EQ(painted.top(), 0);
    EXPECT_NEAR(painted.height(), fitted.height(), 1.5);
    // 309 is half of 618. The tolerance of 1.5 covers rounding to whole pixels and soft edges.
    EXPECT_NEAR(painted.center().x(), 309, 1.5);
    EXPECT_NEAR(painted.width(), fitted.width(), 1.5);
}

// File and favourite cards on the cloud space page against devcloud: state kept across rebuilds,
// the busy flag, the add control, rename, delete, and the favourites' event and usage record.
#include <QEnterEvent>
#include <QLineEdit>

#include "cloudspace/space_page_fixture.h"
#include "core/event/user_space_event.h"
#include "foundation/network/http_client.h"
#include "localization/string_ext.h"
#include "pages/material/material_scroll_item.h"
#include "pages/space/space_component/space_collect_scroll_view.h"
#include "pages/space/space_component/space_work_library_item.h"
#include "pages/space/space_component/space_work_library_view.h"
#include "platform/event_bus.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

using sfx::Json;
using sfx::SpacePageTest;

// Several tests compare card pointers: the same pointer after a change shows that the card was
// kept and not rebuilt.
class SpaceCardsTest : public SpacePageTest {
protected:
    // A works folder with `n` files, the page open on it.
    void openWithFiles(int n) {
        // The newest file comes first in the list: with n = 2, card 0 is "File 1" and card 1 is
        // "File 0".
        const std::string folder = server->addSpaceFolder(email(), 0, "Works");
        for (int i = 0; i < n; ++i) server->addSpaceFile(email(), folder, 0, "File " + std::to_string(i), "<svg/>", "");
        openPage();
        ASSERT_EQ(c->files.value().size(), n);
    }
    QList<SpaceWorkLibraryItem*> cards() const { return page->workView()->items(); }
    // Sends the enter event directly, so the result does not depend on where the real pointer is,
    // and the event has been delivered when this returns.
    static void hover(QWidget* w) {
        const QPointF at(w->width() / 2.0, 20);
        QEnterEvent e(at, w->mapTo(w->window(), at), w->mapToGlobal(at));
        QCoreApplication::sendEvent(w, &e);
    }
    // Searches by substring because the path ends in the file's id; calls() compares whole paths
    // and would need each id.
    std::vector<devcloud::Request> downloads() const {
        std::vector<devcloud::Request> out;
        for (const auto& r : server->requests())
            if (r.path.find("/userspace/files/download") != std::string::npos) out.push_back(r);
        return out;
    }
    // Waits for the menu to close, then activates the page again: a name field can hold the
    // keyboard focus only in an active window.
    static void openCardMenuEntry(SpaceWorkLibraryItem* card, const QString& key) {
        rightClick(card, QPoint(card->width() / 2, 40));
        ASSERT_NE(menuEntry(key), nullptr);
        QTest::mouseClick(menuEntry(key), Qt::LeftButton);
        ASSERT_TRUE(testutil::waitUntil([] { return openMenus() == 0; }));
        activatePage(card);
    }
};

TEST_F(SpaceCardsTest, HoverAndAnOpenRenameSurviveABusyFlagChange) {
    openWithFiles(3);
    SpaceWorkLibraryItem* first = cards().value(0);
    ASSERT_NE(first, nullptr);
    hover(first);
    SpaceWorkLibraryItem* second = cards().value(1);
    openCardMenuEntry(second, QStringLiteral("RENAME"));
    ASSERT_TRUE(second->isEdit());
    // The count must stay the same through two flag changes and a list refresh. Together with the
    // equal pointers it shows that the cards were reused, not made again with their hover and edit
    // state copied.
    const int made = page->workView()->grid()->madeCount();
    c->isOpening.set(true);
    c->isOpening.set(false);
    c->files.refresh();
    EXPECT_EQ(page->workView()->grid()->madeCount(), made);
    EXPECT_EQ(cards().value(0), first);
    EXPECT_TRUE(first->isHover());
    EXPECT_EQ(cards().value(1), second);
    EXPECT_TRUE(second->isEdit());
}

TEST_F(SpaceCardsTest, APositionTakenByAnotherFileGetsAFreshCard) {
    openWithFiles(2);
    // A guarded pointer, since this card is expected to be deleted during the set below.
    QPointer<SpaceWorkLibraryItem> first = cards().value(0);
    SpaceWorkLibraryItem* second = cards().value(1);
    hover(first);
    QList<UserSpaceFileSourceModel> swapped = c->files.value();
    // Only the id changes while the name and the rest stay, so a fresh card here shows that a card
    // belongs to an id and not to a position.
    swapped[0].id = QStringLiteral("someone-else");
    c->files.set(swapped);
    EXPECT_TRUE(first.isNull()) << "the card of a file gone from the list goes";
    EXPECT_FALSE(cards().value(0)->isHover());
    EXPECT_EQ(cards().value(0)->id(), QStringLiteral("someone-else"));
    EXPECT_EQ(cards().value(1), second) << "the file that stayed keeps its card";
}

TEST_F(SpaceCardsTest, EveryCardSpinsWhileAFileOpensAndAClickStillStartsAnotherFetch) {
    openWithFiles(3);
    // The download address answers slowly, so the busy flag stays on.
    devcloud::Fault slow;
    slow.delayMs = 400;
    slow.times = -1;
    // The address ends in the id of the first file, so the second file's download is not delayed.
    slow.path = sw("/userspace/files/download/") + c->files.value()[0].id->toStdString();
    server->addFault(slow);
    SpaceWorkLibraryItem* first = cards().value(0);
    hover(first);
    QTest::mouseClick(first, Qt::LeftButton, {}, first->addRect().center().toPoint());
    ASSERT_TRUE(c->isOpening.value());
    for (SpaceWorkLibraryItem* card : cards()) EXPECT_TRUE(card->isLoading());
    SpaceWorkLibraryItem* second = cards().value(1);
    hover(second);
    // The busy flag is still on from the first click; it must not swallow this one, so two
    // downloads are awaited.
    QTest::mouseClick(second, Qt::LeftButton, {}, second->addRect().center().toPoint());
    ASSERT_TRUE(testutil::waitUntil([&] { return downloads().size() == 2; }));
    // Timers are fired by hand here, so the end of the busy state has to be triggered; this runs
    // every pending timer of that length.
    timers.fireAll(SpaceNewController::kOpeningEndMs);
    ASSERT_TRUE(testutil::waitUntil([&] { return !c->isOpening.value(); }));
    for (SpaceWorkLibraryItem* card : cards()) EXPECT_FALSE(card->isLoading());
}

TEST_F(SpaceCardsTest, TheAddControlIsAPillOrACircleByTheLabelsWidth) {
    openWithFiles(1);
    SpaceWorkLibraryItem* card = cards().value(0);
    hover(card);
    const QRectF add = card->addRect();
    if (SpaceWorkLibraryItem::addIsRound()) {
        EXPECT_EQ(add.size(), QSizeF(28, 28));
    } else {
        EXPECT_EQ(add.height(), 30);
    }
    EXPECT_EQ(add.top(), 7);
    // QRectF::right() is left plus width, without the minus one of QRect::right(), so this
    // difference is the exact gap of 8.
    EXPECT_EQ(card->width() - add.right(), 8);
    // The English label is short: the pill.
    EXPECT_FALSE(SpaceWorkLibraryItem::addIsRound());
}

TEST_F(SpaceCardsTest, RenamingToTheSameOrAnEmptyNameSendsNothing) {
    openWithFiles(1);
    for (const QString& typed : {QStringLiteral("File 0"), QString()}) {
        SpaceWorkLibraryItem* card = cards().value(0);
        openCardMenuEntry(card, QStringLiteral("RENAME"));
        ASSERT_TRUE(testutil::waitUntil([&] { return card->nameField()->hasFocus(); }));
        server->clearRequests();
        card->nameField()->selectAll();
        // Deleting first matters for the empty round: typing an empty string would leave the
        // selected "File 0" in the field, and the round would test the unchanged name again.
        QTest::keyClick(card->nameField(), Qt::Key_Delete);
        QTest::keyClicks(card->nameField(), typed);
        QTest::keyClick(card->nameField(), Qt::Key_Return);
        EXPECT_FALSE(card->isEdit());
        // An unwanted request might go out only once events run; without this the check below
        // could pass too early.
        testutil::drainEvents();
        EXPECT_TRUE(calls("PUT", "/userspace/files").empty()) << typed.toStdString();
    }
}

TEST_F(SpaceCardsTest, ARefusedRenameRestoresTheNameAndToasts) {
    openWithFiles(1);
    devcloud::Fault refuse;
    refuse.method = "PUT";
    refuse.path = sw("/userspace/files");
    refuse.body = R"({"code":"500","success":false,"msg":"Name taken"})";
    server->addFault(refuse);
    SpaceWorkLibraryItem* card = cards().value(0);
    openCardMenuEntry(card, QStringLiteral("RENAME"));
    card->nameField()->setFocus();
    card->nameField()->selectAll();
    QTest::keyClicks(card->nameField(), QStringLiteral("Other"));
    // A press outside the field commits.
    QTest::mouseClick(page->titleLabel(), Qt::LeftButton);
    EXPECT_FALSE(card->isEdit());
    ASSERT_TRUE(waitToast(QStringLiteral("Name taken")));
    // The card is kept through the refusal; only its field goes back to the old name.
    EXPECT_EQ(cards().value(0), card);
    EXPECT_EQ(card->nameField()->text(), QStringLiteral("File 0"));
}

TEST_F(SpaceCardsTest, DeleteRemovesTheCardOnlyAfterTheAnswer) {
    openWithFiles(2);
    devcloud::Fault slow;
    slow.method = "DELETE";
    slow.path = sw("/userspace/files");
    // The delay keeps the answer away while the first check counts the cards, so 2 there means
    // that nothing is removed ahead of it.
    slow.delayMs = 300;
    server->addFault(slow);
    server->clearRequests();
    openCardMenuEntry(cards().value(0), QStringLiteral("DELETE"));
    EXPECT_EQ(cards().size(), 2);
    ASSERT_TRUE(waitCalls("DELETE", "/userspace/files", 1));
    ASSERT_TRUE(testutil::waitUntil([&] { return cards().size() == 1; }));
    EXPECT_EQ(cards()[0]->spaceName(), QStringLiteral("File 0"));
}

TEST_F(SpaceCardsTest, RemovingAFavouriteAnnouncesItBeforeTheAnswerAlsoWhenRefused) {
    openPage();
    for (bool refused : {false, true}) {
        MaterialListRecords m;
        // An id outside the catalogue is refused; mat-001 is one, made a favourite first.
        m.id = refused ? QStringLiteral("not-a-favourite") : QStringLiteral("mat-001");
        if (!refused) {
            bool ok = false;
            // The accepted round needs a real favourite on the server to remove. The wait also
            // keeps ok alive until the callback, which holds it by reference, has run.
            HttpClient::instance().post(QString::fromStdString(server->baseUrl() + materialPath("/collect/add-collect/mat-001")),
                                        Json::object(), nullptr, [&](HttpResult r) { ok = r.ok; });
            ASSERT_TRUE(testutil::waitUntil([&] { return ok; }));
        }
        // 1 marks the entry as a favourite already, so the click on the star removes it and does
        // not add it.
        m.isCollection = Json(1);
        c->selectedType.set(SpaceSelectedType::collect);
        c->collectList.set({m});
        c->canRequest = true;
        QStringList heard;
        auto sub = eventBus().on<UserSpaceDeletedColltectEvent>(
            [&](const std::shared_ptr<const UserSpaceDeletedColltectEvent>& e) { heard << e->id; });
        devcloud::Fault slow;
        slow.method = "DELETE";
        slow.path = std::string(devcloud::kMaterial) + "/material/collect/remove-collect/" + m.id->toStdString();
        // With the answer half a second away, an event seen before any recorded request cannot be
        // a reaction to the answer.
        slow.delayMs = 500;
        if (refused) slow.body = R"({"code":"500","success":false,"msg":"No"})";
        server->addFault(slow);
        // Drops the add-collect call of the accepted round, which would otherwise break the check
        // that no request has been recorded.
        server->clearRequests();
        MaterialScrollItem* card = page->collectView()->items().value(0);
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->starRect().center().toPoint());
        ASSERT_TRUE(testutil::waitUntil([&] { return heard.size() == 1; }));
        EXPECT_TRUE(server->requests().empty()) << "the event came before the answer";
        EXPECT_EQ(heard[0], *m.id);
        if (refused) {
            ASSERT_TRUE(waitToast(QStringLiteral("No")));
            // The event has already gone out, yet after a refusal the entry stays in the list.
            EXPECT_EQ(c->collectList.value().size(), 1);
        } else {
            ASSERT_TRUE(testutil::waitUntil([&] { return c->collectList.value().isEmpty(); }));
        }
    }
}

TEST_F(SpaceCardsTest, AddingAFavouriteSendsTheUsageRecord) {
    openPage();
    MaterialListRecords m;
    m.id = QString::fromLatin1(devcloud::kFixtureRefused);
    c->selectedType.set(SpaceSelectedType::collect);
    c->collectList.set({m});
    server->clearRequests();
    MaterialScrollItem* card = page->collectView()->items().value(0);
    ASSERT_NE(card, nullptr);
    QEnterEvent e(QPointF(20, 20), QPointF(20, 20), card->mapToGlobal(QPointF(20, 20)));
    QCoreApplication::sendEvent(card, &e);
    QTest::mouseMove(card, QPoint(20, 20));
    ASSERT_TRUE(card->isHovered());
    QTest::mouseClick(card, Qt::LeftButton, {}, card->addRect().center().toPoint());
    ASSERT_TRUE(waitCalls("POST", "/record/device/recording", 1));
    const Json record = calls("POST", "/record/device/recording")[0].json();
    EXPECT_EQ(record["behaviorCode"], "MATERIAL_DESIGN");
    EXPECT_EQ(record["behaviorType"], 1);
    EXPECT_EQ(record["status"], 0);
    // The record must carry the id of the card that was clicked, which ties the usage to that
    // material.
    EXPECT_EQ(record["mateId"], devcloud::kFixtureRefused);
}

}  // namespace

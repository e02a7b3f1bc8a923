/*
 * Brings the cloud space page up on real widgets for a test and takes it down again. openPage
 * builds the controller, then the page over it, and enters it. The menu helpers look through the
 * open modal routes, so they see a menu as soon as its route is listed.
 */
#include "cloudspace/space_page_fixture.h"

#include <QApplication>

namespace sfx {

void SpacePageTest::SetUp() {
    SpaceControllerTest::SetUp();
    server->clearSpace(email());
}

void SpacePageTest::TearDown() {
    closeRoutes();
    ModalRoute::setMainWindow(nullptr);
    // The page was built on the controller's raw pointer, so it goes first.
    page.reset();
    c.reset();
    testutil::drainEvents();
    SpaceControllerTest::TearDown();
}

void SpacePageTest::openPage(int width) {
    c = makeSpace(false);
    page = std::make_unique<SpaceNewWidget>(c.get());
    ModalRoute::setMainWindow(page.get());
    page->resize(width, 900);
    page->show();
    activatePage(page.get());
    // Cleared before onInit so that the wait below counts the page's own first request.
    server->clearRequests();
    c->onInit();
    ASSERT_TRUE(waitCalls("GET", "/userspace/files", 1));
    ASSERT_TRUE(waitSettled(*c));
    timers.fireAll(SpaceNewController::kSkeletonMs);
    testutil::drainEvents();
}

void SpacePageTest::activatePage(QWidget* w) {
    QApplication::setActiveWindow(w->window());
    testutil::drainEvents();
}

QWidget* SpacePageTest::menuPanel() {
    for (ModalRoute* r : ModalRoute::openRoutes())
        if (QWidget* p = r->findChild<QWidget*>(QStringLiteral("spaceMenu"))) return p;
    return nullptr;
}

QPushButton* SpacePageTest::menuEntry(const QString& key) {
    QWidget* panel = menuPanel();
    return panel ? panel->findChild<QPushButton*>(QStringLiteral("spaceMenuEntry_") + key) : nullptr;
}

void SpacePageTest::closeRoutes() {
    for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
    testutil::waitUntil([] { return ModalRoute::openRoutes().isEmpty(); });
    testutil::drainEvents();
}

void SpacePageTest::rightClick(QWidget* w, QPoint at) {
    // QPoint(0, 0) counts as null too, so the top-left corner also turns into the centre.
    if (at.isNull()) at = w->rect().center();
    QTest::mousePress(w, Qt::RightButton, {}, at);
    QTest::mouseRelease(w, Qt::RightButton, {}, at);
    testutil::drainEvents();
}

}  // namespace sfx

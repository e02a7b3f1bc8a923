#pragma once
// The cloud space page on real widgets over the controller fixture: the page made as the main
// window makes it, shown, entered, its skeleton timer fired; helpers to click and find the menu.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "cloudspace/space_controller_fixture.h"
#include "localization/string_ext.h"
#include "pages/space/space_new_widget.h"
#include "widgets/modal_route/modal_route.h"

namespace sfx {

class SpacePageTest : public SpaceControllerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Made, shown at `width` x 900 and entered (folders, capacity and the first page answered).
    void openPage(int width = 1600);
    // The open menu route's entries, by translation key; null when no menu is open.
    static QPushButton* menuEntry(const QString& key);
    static QWidget* menuPanel();
    static int openMenus() { return int(ModalRoute::openRoutes().size()); }
    static void closeRoutes();
    // Right click (press and release) at the centre of `w`.
    static void rightClick(QWidget* w, QPoint at = QPoint());
    // The window of `w` active again (a closed menu leaves no active window offscreen).
    static void activatePage(QWidget* w);
    static QPoint globalCentre(QWidget* w) { return w->mapToGlobal(w->rect().center()); }

    std::unique_ptr<SpaceNewController> c;
    std::unique_ptr<SpaceNewWidget> page;
};

}  // namespace sfx

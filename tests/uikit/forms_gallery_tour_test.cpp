// A new user's tour of the gallery's forms page: step the stepper, pick a country, pick a size,
// drag a row, open the sign-in dialog and type in it. With PENWICK_SCREENSHOT_DIR set, the screen
// is saved at each step (run under Xvfb with QT_QPA_PLATFORM=xcb to see the floating windows too).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/config/global_instance.h"
#include "gallery.h"
#include "support/manual_ticker.h"
#include "widgets/button/plain_glyph_button.h"
#include "widgets/dropdown/countries_field.h"
#include "widgets/dropdown/dropdown_menu_button.h"
#include "widgets/login_dialog/login_dialog_widget.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/num_set_button/num_set_button.h"
#include "widgets/reorderable_list/custom_reorderable_list_view.h"

namespace {

void tourShot(const char* name) {
    const QString dir = qEnvironmentVariable("PENWICK_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QCoreApplication::processEvents();
    QScreen* screen = QGuiApplication::primaryScreen();
    screen->grabWindow(0).save(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

}  // namespace

TEST(FormsGalleryTourTest, ANewUserGoesThroughTheFormsPage) {
    std::function<QWidget*()> build;
    for (const KitGallery::Page& p : KitGallery::pages())
        if (p.name == QStringLiteral("Forms")) build = p.build;
    ASSERT_TRUE(build);
    QTemporaryDir dir;
    GlobalInstance::instance().setPreferences(std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.json"))));
    QWidget window;
    window.setGeometry(0, 0, 1100, 1000);
    ModalRoute::setMainWindow(&window);
    QWidget* page = build();
    page->setParent(&window);
    page->setGeometry(window.rect());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    tourShot("forms-1-page");

    // The stepper: plus twice, minus once.
    auto* stepper = page->findChild<NumSetButton*>(QStringLiteral("formsStepper"));
    ASSERT_NE(stepper, nullptr);
    for (QWidget* b : {static_cast<QWidget*>(stepper->plusButton()), static_cast<QWidget*>(stepper->plusButton()),
                       static_cast<QWidget*>(stepper->minusButton())})
        QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(stepper->field()->text(), QStringLiteral("1"));

    // The country field: open, pick the third country.
    auto* countries = page->findChild<CountriesField*>(QStringLiteral("formsCountries"));
    ASSERT_NE(countries, nullptr);
    QTest::mouseClick(countries, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return countries->isOpen(); }));
    tourShot("forms-2-countries-open");
    QListWidget* list = countries->listView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(countries->text(), QStringLiteral("France"));
    EXPECT_FALSE(countries->isOpen());

    // The size dropdown: open and pick with the keyboard.
    auto* sizes = page->findChild<DropdownMenuButton*>(QStringLiteral("formsDropdown"));
    ASSERT_NE(sizes, nullptr);
    QTest::mouseClick(sizes, Qt::LeftButton);
    ASSERT_NE(sizes->popupWindow(), nullptr);
    tourShot("forms-3-dropdown-open");
    QTest::keyClick(sizes->view(), Qt::Key_Down);
    QTest::keyClick(sizes->view(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sizes->currentEntry() >= 0; }));  // the owner set the picked size

    // The list: drag the first row below the third.
    ManualTickerScope clock;
    auto* rows = page->findChild<CustomReorderAbleListView*>(QStringLiteral("formsList"));
    ASSERT_NE(rows, nullptr);
    const QString firstKey = rows->rowKey(0);
    QWidget* content = rows->content();
    QTest::mousePress(rows->rowWidget(0), Qt::LeftButton, {}, QPoint(30, 18));
    for (int y = 18; y <= 18 + 3 * 36; y += 12) {
        QMouseEvent move(QEvent::MouseMove, QPointF(30, y), QPointF(content->mapToGlobal(QPoint(30, y))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(content, &move);
        clock.ticker->advance(16);
    }
    tourShot("forms-4-row-lifted");
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(30, 18 + 3 * 36), QPointF(content->mapToGlobal(QPoint(30, 126))),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(content, &release);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->rowKey(0) != firstKey; }));
    EXPECT_EQ(rows->rowKey(3), firstKey);

    // The sign-in dialog: open, type a password with a space and an emoji, ask to sign in.
    auto* open = page->findChild<QPushButton*>(QStringLiteral("formsSignIn"));
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_FALSE(ModalRoute::openRoutes().isEmpty());
    auto* dialog = qobject_cast<LoginDialogWidget*>(ModalRoute::openRoutes().last()->page());
    ASSERT_NE(dialog, nullptr);
    clock.ticker->advance(400);
    for (const QString& part : {QStringLiteral("ab"), QStringLiteral(" "), QStringLiteral("\U0001F600"), QStringLiteral("c")}) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, part);
        QApplication::sendEvent(dialog->passwordField(), &key);
    }
    EXPECT_EQ(dialog->passwordField()->text(), QStringLiteral("abc"));
    QTest::mouseClick(dialog->signInButton(), Qt::LeftButton);  // no stored e-mail
    EXPECT_EQ(dialog->errorStatus(), LoginErrorStatus::emailError);
    tourShot("forms-5-sign-in");
    QTest::mouseClick(dialog->eyeButton(), Qt::LeftButton);
    tourShot("forms-6-sign-in-shown");
    for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
    clock.ticker->advance(400);
    ModalRoute::setMainWindow(nullptr);
    GlobalInstance::instance().setPreferences(nullptr);
}

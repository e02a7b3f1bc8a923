/*
 * Opens the material detail dialog over a real window and checks what it shows for full, sparse,
 * refused and coverless records, and how its design button closes it. The fixture's open() starts
 * the dialog as a modal route, waits for the details or for the refused request, and returns the
 * view; row() and value() then find its lines by label. Canned answers must be added before
 * open(), because opening sends the request. A test may leave its dialog open, since TearDown pops
 * whatever remains.
 */
#include <QLabel>
#include <QTest>

#include "localization/string_ext.h"
#include "materials_fixture.h"
#include "pages/material/material_detail_view.h"
#include "widgets/button/round_fill_button.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/network_image/network_image_view.h"

using mfx::MaterialsTest;

namespace {

// The largest difference in a single channel, not a sum: (10, 20, 30) and (15, 20, 0) are 30
// apart. Alpha is ignored.
int colourDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The smallest distance of any pixel of the widget's picture to `colour`.
int nearestPixel(QWidget* w, QRgb colour) {
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // 255 is the largest distance possible, so it also is the result for a picture without pixels.
    int best = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) best = std::min(best, colourDistance(image.pixel(x, y), colour));
    return best;
}

class DetailViewTest : public MaterialsTest {
protected:
    // The window must be known to ModalRoute before a test opens a dialog, as open() passes no
    // parent of its own.
    void SetUp() override {
        MaterialsTest::SetUp();
        window.resize(1200, 800);
        window.show();
        ModalRoute::setMainWindow(&window);
    }
    // The routes are popped and the events drained while the window is still registered, so
    // closing can finish before the pointer to it is cleared.
    void TearDown() override {
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        testutil::drainEvents();
        ModalRoute::setMainWindow(nullptr);
        MaterialsTest::TearDown();
    }
    // Opens the dialog of `id` and waits for its details (or for the refused request).
    MaterialDetailView* open(const QString& id, MaterialDetailView::GoDesign go = {}, bool waitForInfo = true) {
        // An empty callback is replaced by one that does nothing, so pressing the design button is
        // harmless in tests that don't supply their own.
        ModalRoute* route = MaterialDetailView::open(nullptr, id, go ? go : [](bool, std::function<void()>) {});
        auto* view = qobject_cast<MaterialDetailView*>(route->page());
        EXPECT_TRUE(view);
        // The id is filled in when the details arrive. A refused answer never fills it, so that
        // case waits for the logged request instead. The helper returns a value, which rules out
        // ASSERT macros, hence the EXPECT ones.
        if (waitForInfo) EXPECT_TRUE(testutil::waitUntil([&] { return view->controller()->info.id.has_value(); }));
        else EXPECT_TRUE(testutil::waitUntil([&] { return !requestsUnder(materialPath("/detail/" + id.toStdString())).empty(); }));
        testutil::drainEvents();
        return view;
    }
    // Gives null when the dialog has no line for the label, which the tests use to tell a missing
    // line from an empty one.
    static QWidget* row(MaterialDetailView* v, const char* label) {
        return v->details()->findChild<QWidget*>(QStringLiteral("detailRow_") + QLatin1String(label));
    }
    static MaterialElidedText* value(MaterialDetailView* v, const char* label) {
        QWidget* r = row(v, label);
        return r ? r->findChild<MaterialElidedText*>(QStringLiteral("detailValue")) : nullptr;
    }

    QWidget window;
};

// One record and what the dialog must show for it. describe is compared only when describeRow is
// set.
struct RowCase {
    const char* name;
    const char* id;
    const char* author;       // the AUTHOR value shown
    bool describeRow;         // the DESCRIBE row is there
    const char* describe;     // its value, when there
    bool free;
    const char* reply = nullptr;  // the cloud's answer instead of the catalogue's record
};

class DetailRowsTest : public DetailViewTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(DetailRowsTest, RowsFollowTheRecord) {
    const RowCase& c = GetParam();
    if (c.reply) server->addFault({"GET", materialPath(std::string("/detail/") + c.id), 200, c.reply});
    MaterialDetailView* v = open(QString::fromLatin1(c.id));
    ASSERT_TRUE(value(v, "AUTHOR"));
    EXPECT_EQ(value(v, "AUTHOR")->text(), QString::fromUtf8(c.author));
    ASSERT_EQ(row(v, "DESCRIBE") != nullptr, c.describeRow);
    // Only the first 20 characters count, here "A design made for ho", so the table needs just the
    // start of a long description.
    if (c.describeRow) { EXPECT_EQ(value(v, "DESCRIBE")->text().left(20), QString::fromUtf8(c.describe).left(20)); }
    MaterialElidedText* price = value(v, "PRICE");
    ASSERT_TRUE(price);
    if (c.free) EXPECT_EQ(price->text(), StringExt::localString(QStringLiteral("FREE")));
    else EXPECT_TRUE(price->text().startsWith(QLatin1Char('$'))) << price->text().toStdString();
    const QRgb expected = c.free ? MaterialDetailView::kFreeColor : MaterialDetailView::kPriceColor;
    const QRgb other = c.free ? MaterialDetailView::kPriceColor : MaterialDetailView::kFreeColor;
    // Smoothed text edges blend with the background, so an exact match is not asked for: one pixel
    // within 40 of the right colour is enough. No pixel may come within 60 of the other colour, so
    // a mix of both fails as well.
    EXPECT_LE(nearestPixel(price, expected), 40);
    EXPECT_GT(nearestPixel(price, other), 60);
    // These two must be filled in for each case, so a canned reply has to carry designType and
    // createTime.
    for (const char* label : {"DESIGN_TYPE", "PUBLISH_DATE"}) EXPECT_FALSE(value(v, label)->text().isEmpty()) << label;
}

// The reply for mat-007 has neither an author nor a description: AUTHOR is then empty and the
// DESCRIBE line stays, with no text. For mat-001 the line must be gone altogether, so absent and
// empty are not the same.
INSTANTIATE_TEST_SUITE_P(
    Materials, DetailRowsTest,
    ::testing::Values(RowCase{"AuthorEmptyDescriptionPriced", "mat-001", "Ada Lindqvist", false, "", false},
                      RowCase{"UnsetAuthorShowsNothing", "mat-007", "", true, "", false,
                              R"({"code":"200","msg":"success","data":{"id":"mat-007","name":"N","price":"$3.99",)"
                              R"("isFree":0,"createTime":"2024-01-01","designType":"Cut"}})"},
                      RowCase{"EmptyAuthorNoDescriptionFree", "mat-002", "Norvel", true, "", true},
                      RowCase{"AuthorAndLongDescription", "mat-003", "Mira Okafor", true, "A design made for home", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DetailViewTest, TheBoxIs640By446WithAnEmptyTitle) {
    MaterialDetailView* v = open(QStringLiteral("mat-004"));
    EXPECT_EQ(v->box()->size(), QSize(640, 446));
    EXPECT_TRUE(v->titleLabel()->text().isEmpty());
    EXPECT_GE(v->goDesignButton()->width(), 122);
    EXPECT_EQ(v->coverBox()->size(), QSize(220, 282));
    // The registry must hand out the very controller that this view uses, not a second one.
    EXPECT_EQ(ControllerRegistry::instance().find<MaterialDetailController>(), v->controller());
}

TEST_F(DetailViewTest, ARefusedDetailKeepsEmptyValuesAndGoDesignStillPlacesAndCloses) {
    server->addFault({"GET", materialPath("/detail/mat-005"), 200, R"({"code":"500","msg":"no","data":null})"});
    MaterialNewController home;
    // The home controller is local to the test; a timer that drops its callbacks keeps a late one
    // from reaching it after the test.
    home.timer = [](int, QObject*, std::function<void()>) {};
    int closed = 0;
    MaterialDetailView* v = open(QStringLiteral("mat-005"),
                                 [&](bool goToCanvas, std::function<void()> onDone) {
                                     EXPECT_TRUE(goToCanvas);
                                     // The dialog's own callback is wrapped so the test can count
                                     // the completion before the dialog closes. onDone is captured
                                     // by value because it is called after this function has
                                     // returned, while the counter outlives the wait.
                                     home.joinDraw(QStringLiteral("mat-005"), [&, onDone] { ++closed; onDone(); }, goToCanvas);
                                 },
                                 false);
    for (const char* label : {"DESIGN_TYPE", "AUTHOR", "PRICE", "PUBLISH_DATE", "DESCRIBE"}) {
        ASSERT_TRUE(value(v, label)) << label;
        EXPECT_TRUE(value(v, label)->text().isEmpty()) << label;
    }
    ModalRoute* route = ModalRoute::of(v);
    ASSERT_TRUE(route);
    const size_t before = provider().getLayers().size();
    QTest::mouseClick(v->goDesignButton(), Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return closed == 1; }));
    EXPECT_TRUE(route->isPopped());
    // The layer is waited for separately, since the dialog may close before it has been added. It
    // is placed by its id although the details were refused.
    EXPECT_TRUE(testutil::waitUntil([&] { return provider().getLayers().size() == before + 1; }));
}

TEST_F(DetailViewTest, AFailedAddToastsAndCloses) {
    MaterialNewController home;
    MaterialDetailView* v = open(QStringLiteral("mat-006"), [&](bool goToCanvas, std::function<void()> onDone) {
        home.joinDraw(QString::fromLatin1(devcloud::kFixtureRefused), std::move(onDone), goToCanvas);
    });
    // The route may be deleted while the wait is running. QPointer turns null then, and null
    // counts as closed.
    QPointer<ModalRoute> route = ModalRoute::of(v);
    QTest::mouseClick(v->goDesignButton(), Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return !route || route->isPopped(); }));
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QStringLiteral("FAIL_TO_ADD_PLEASE_TRY_AGAIN_LATER")));
}

TEST_F(DetailViewTest, EachOpeningShowsItsOwnMaterial) {
    MaterialDetailView* first = open(QStringLiteral("mat-007"));
    // The name is copied before the first dialog is popped, as its controller may be gone when the
    // names are compared.
    const QString firstName = first->controller()->info.name.value_or(QString());
    ModalRoute::of(first)->pop();
    testutil::drainEvents();
    MaterialDetailView* second = open(QStringLiteral("mat-008"));
    EXPECT_EQ(second->controller()->info.id, QStringLiteral("mat-008"));
    EXPECT_NE(second->controller()->info.name.value_or(QString()), firstName);
    auto* name = second->details()->findChild<QLabel*>(QStringLiteral("materialDetailName"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), second->controller()->info.name.value_or(QString()));
}

// Tells three outcomes apart: a cover that can't be loaded shows a substitute picture, a record
// without a cover path creates no cover widget at all, and an ordinary record shows its own
// picture.
TEST_F(DetailViewTest, ACoverThatFailsShowsTheFailurePictureAndAnAbsentOneNothing) {
    const std::string missing = server->baseUrl() + "/files/materials/covers/none.png";
    server->addFault({"GET", materialPath("/detail/mat-009"), 200,
                      R"({"code":"200","data":{"id":"mat-009","name":"x","coverPicPath":")" + missing + R"("}})"});
    MaterialDetailView* failing = open(QStringLiteral("mat-009"));
    ASSERT_TRUE(failing->cover());
    // Visibility marks the end of loading, for failure as well as success, so showsFallback() is
    // asked only after it.
    ASSERT_TRUE(testutil::waitUntil([&] { return failing->cover() && failing->cover()->isVisible(); }));
    EXPECT_TRUE(failing->cover()->showsFallback());
    EXPECT_FALSE(failing->cover()->image().isNull());
    ModalRoute::of(failing)->pop();

    server->addFault({"GET", materialPath("/detail/mat-010"), 200, R"({"code":"200","data":{"id":"mat-010","name":"y"}})"});
    MaterialDetailView* absent = open(QStringLiteral("mat-010"));
    EXPECT_FALSE(absent->cover());
    EXPECT_TRUE(absent->coverBox()->findChildren<QWidget*>().isEmpty());

    MaterialDetailView* real = open(QStringLiteral("mat-011"));
    ASSERT_TRUE(testutil::waitUntil([&] { return real->cover() && real->cover()->isVisible(); }));
    EXPECT_FALSE(real->cover()->showsFallback());
}

}  // namespace

// The profile dialog: loading, the picture limits, the save with its allowance check, the banner.
#include "account_fixture.h"

#include <QAbstractButton>

#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QPromise>

#include "pages/user/account_form_parts.h"
#include "pages/user/user_info_controller.h"
#include "pages/user/user_info_edit/user_info_edit_controller.h"
#include "pages/user/user_info_edit/user_info_edit_view.h"
#include "pages/user/user_info_view.h"
#include "support/manual_ticker.h"
#include "widgets/button/round_fill_button.h"

namespace account {
namespace {

class ProfileTest : public AccountTest {
protected:
    // Opens the dialog with a scripted file picker and returns once the countries have arrived.
    // Tests that need a fault or a changed profile must set it up first, because the loading
    // starts here.
    UserInfoEditView* openProfile() {
        auto* view = new UserInfoEditView();
        ModalRouteOptions o = kitDialogOptions();
        o.barrierDismissible = false;
        route = showKitDialog(window, view, o);
        // Picks come from `picks`, in order.
        view->controller()->filePicker = [this](const QStringList&) {
            // With nothing queued the picker answers an empty optional, meaning that no file was
            // chosen.
            const QString path = picks.isEmpty() ? QString() : picks.takeFirst();
            // The future is already finished, so no file dialog appears and the test need not
            // answer one.
            return QtFuture::makeReadyFuture(path.isEmpty() ? std::optional<QString>() : std::optional<QString>(path));
        };
        EXPECT_TRUE(testutil::waitUntil([&] { return !view->controller()->countryList.isEmpty(); }));
        return view;
    }
    // The callback also comes for a refused picture, so callers check the banner or imageBytes to
    // learn the outcome.
    void pick(UserInfoEditController* c, const QString& path) {
        picks << path;
        bool done = false;
        c->getImage([&] { done = true; });
        ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    }
    // Returns when the attempt is over, whether it was saved, refused by the service or stopped
    // before sending.
    void save(UserInfoEditController* c) {
        bool done = false;
        c->onSavePressed([&] { done = true; });
        ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    }
    // A file of exactly `bytes` bytes, starting like a PNG.
    QString pictureFile(const QString& name, qint64 bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray data("\x89PNG\r\n\x1a\n", 8);
        // Fills up after the 8 signature bytes: for 100 bytes, 92 are added. `bytes` must be at
        // least 8 for the size to be exact.
        data.append(QByteArray(bytes - data.size(), 'x'));
        // The file is flushed and closed when `f` goes out of scope, so the caller finds the full
        // size on disk.
        f.write(data);
        return path;
    }
    // Loading the profile uses the same path with another method, so the saves are picked out by
    // PUT.
    std::vector<devcloud::Request> puts() const {
        std::vector<devcloud::Request> out;
        for (auto& r : server->requestsTo(kUserInfoPath))
            if (r.method == "PUT") out.push_back(r);
        return out;
    }
    // The style sheet is compared too, since it is what tells a success banner from an error
    // banner.
    bool bannerShows(UserInfoEditView* v, const QString& text, bool success) const {
        return v->banner()->isVisible() && v->banner()->text() == text &&
               v->banner()->styleSheet() == AccountForm::bannerStyle(success);
    }
    QStringList picks;
    QPointer<ModalRoute> route;
};

TEST_F(ProfileTest, OpensWithTheProfileAndItsCountryInTheEditSession) {
    UserInfoEditView* view = openProfile();
    UserInfoEditController* c = view->controller();
    EXPECT_EQ(c->firstNameController.text(), QStringLiteral("Demo"));
    EXPECT_EQ(c->lastNameController.text(), QStringLiteral("User"));
    ASSERT_TRUE(c->selectedCountry);
    EXPECT_EQ(c->selectedCountry->code, QStringLiteral("US"));
    EXPECT_EQ(c->countryController.text(), QStringLiteral("United States"));
    EXPECT_TRUE(app->currentSessionType<EditUserInfoSession>());
    clickOn(view->closeButton());
    EXPECT_TRUE(route->isPopped());
    EXPECT_TRUE(app->isSelectSession());
}

TEST_F(ProfileTest, ABlankFirstNameIsMarkedAndNothingIsSent) {
    UserInfoEditView* view = openProfile();
    UserInfoEditController* c = view->controller();
    // Blanks alone count as no name.
    c->firstNameController.setText(QStringLiteral("   "));
    save(c);
    EXPECT_EQ(c->errorStatus, UserErrorStatus::firstNameError);
    EXPECT_TRUE(view->firstNameField()->property("inError").toBool());
    EXPECT_TRUE(view->firstNameError()->isVisible());
    EXPECT_EQ(view->firstNameError()->text(), tr("PLEASE_ENTER_YOUR_FIRST_NAME"));
    EXPECT_TRUE(puts().empty());
    // Typing in the first name clears it.
    view->firstNameField()->setFocus();
    // A real key press, because the mark must go through the field's own editing path.
    QTest::keyClicks(view->firstNameField(), QStringLiteral("A"));
    EXPECT_EQ(c->errorStatus, UserErrorStatus::normal);
    EXPECT_FALSE(view->firstNameField()->property("inError").toBool());
}

TEST_F(ProfileTest, PicturesAreCheckedByExtensionAndSizeAndAnAcceptedOneSurvivesARefusal) {
    UserInfoEditView* view = openProfile();
    UserInfoEditController* c = view->controller();
    // The extension check is case-sensitive: ".PNG" is refused although the size is small and the
    // content starts like a PNG.
    pick(c, pictureFile(QStringLiteral("upper.PNG"), 100));
    EXPECT_TRUE(bannerShows(view, tr("pc.tips.Onlysupportsjpegpngjpgwebfiles"), false));
    EXPECT_FALSE(c->imageBytes);
    // Exactly 500 * 1024 bytes, the largest size accepted.
    const QString exact = pictureFile(QStringLiteral("exact.png"), 512000);
    pick(c, exact);
    ASSERT_TRUE(c->imageBytes);
    EXPECT_EQ(c->imageBytes->size(), 512000);
    // The accepted picture also removes the banner left by the refusal before it.
    EXPECT_FALSE(view->banner()->isVisible());
    // One byte over the limit, with an allowed extension, so that only the size can be the reason.
    pick(c, pictureFile(QStringLiteral("over.jpg"), 512001));
    EXPECT_TRUE(bannerShows(view, tr("PLEASE_UPLOAD_FILES_LESS_THAN_500KB"), false));
    // The refused pick leaves the earlier choice in place, and the save below sends that one.
    EXPECT_EQ(c->imagePath, exact);
    save(c);
    // A new picture makes the save ask for the allowance once before its single PUT.
    EXPECT_EQ(sent(kAvatarPath), 1u);
    auto sentPuts = puts();
    ASSERT_EQ(sentPuts.size(), 1u);
    const auto& parts = sentPuts[0].parts;
    ASSERT_TRUE(parts.count("multipartFile"));
    EXPECT_EQ(parts.at("multipartFile").filename, "exact.png");
    EXPECT_EQ(parts.at("multipartFile").content.size(), 512000u);
    // rfind with position 0 tests for a prefix; the boundary that follows differs and is not
    // compared.
    EXPECT_EQ(sentPuts[0].header("content-type").rfind("multipart/form-data", 0), 0u);
}

TEST_F(ProfileTest, WithoutANewPictureNoAllowanceIsAskedAndNoFileSent) {
    UserInfoEditView* view = openProfile();
    save(view->controller());
    EXPECT_EQ(sent(kAvatarPath), 0u);
    auto sentPuts = puts();
    ASSERT_EQ(sentPuts.size(), 1u);
    std::vector<std::string> names;
    for (const auto& [name, part] : sentPuts[0].parts) names.push_back(name);
    // The complete list is compared, so an unexpected file part would fail here as well.
    EXPECT_EQ(names, (std::vector<std::string>{"country", "name", "surname"}));
    EXPECT_EQ(sentPuts[0].parts.at("name").content, "Demo");
    EXPECT_EQ(sentPuts[0].parts.at("country").content, "US");
}

// One answer to the allowance request. The name becomes part of the test's name, where GoogleTest
// permits only letters, digits and underscores.
struct AllowanceCase {
    const char* name;
    int status;
    const char* body;
};

class ProfileAllowanceTest : public ProfileTest, public ::testing::WithParamInterface<AllowanceCase> {};

// None of the four answers may count as free: true with code 200, false with a refusing code, a
// failed request, and the text "false" in place of a boolean. In doubt the save stops, and the
// error is the same each time.
TEST_P(ProfileAllowanceTest, AnAllowanceOtherThanFreeStopsTheSave) {
    server->addFault({"GET", kAvatarPath, GetParam().status, GetParam().body});
    UserInfoEditView* view = openProfile();
    pick(view->controller(), pictureFile(QStringLiteral("me.png"), 2000));
    save(view->controller());
    EXPECT_TRUE(
        bannerShows(view, tr("THE_AVATAR_UPLOAD_LIMIT_WAS_REACHED_FOR_TODAY_PLEASE_RETRY_IN_24_HOURS"), false));
    EXPECT_TRUE(puts().empty());
    // The picked picture is kept, so the user need not choose it again for a later try.
    EXPECT_TRUE(view->controller()->imageBytes);
}

INSTANTIATE_TEST_SUITE_P(Answers, ProfileAllowanceTest,
                         ::testing::Values(AllowanceCase{"limit_reached", 200, R"({"code":"200","data":true})"},
                                           AllowanceCase{"refused", 200, R"({"code":"500","data":false})"},
                                           AllowanceCase{"failed", 500, ""},
                                           AllowanceCase{"not_boolean", 200, R"({"code":"200","data":"false"})"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, TheCloudAnswersTheLimitOnceTheDaysUploadsAreUsed) {
    // The store's key holds the UTC day; a local date could name another day around midnight and
    // the count would not be found.
    const std::string today = QDateTime::currentDateTimeUtc().date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    server->withStore("avatarUploads", [&](devcloud::Json& s) {
        // Puts today's count at the limit, so the devcloud itself gives the refusal and no fault
        // is needed.
        s[kDemo.toStdString() + "/" + today] = devcloud::Server::kAvatarUploadsPerDay;
    });
    UserInfoEditView* view = openProfile();
    pick(view->controller(), pictureFile(QStringLiteral("late.png"), 2000));
    save(view->controller());
    EXPECT_TRUE(
        bannerShows(view, tr("THE_AVATAR_UPLOAD_LIMIT_WAS_REACHED_FOR_TODAY_PLEASE_RETRY_IN_24_HOURS"), false));
    EXPECT_TRUE(puts().empty());
}

TEST_F(ProfileTest, ACountryOutsideTheListKeepsItsNameAndSendsNoCode) {
    // "ZZ" is not in the country list, so no entry can be selected and the field shows the
    // profile's own country name.
    setProfile("country", "ZZ");
    setProfile("countryName", "Atlantis");
    UserInfoEditView* view = openProfile();
    UserInfoEditController* c = view->controller();
    EXPECT_EQ(c->countryController.text(), QStringLiteral("Atlantis"));
    EXPECT_FALSE(c->selectedCountry);
    save(c);
    auto sentPuts = puts();
    ASSERT_EQ(sentPuts.size(), 1u);
    // The part is left out altogether, not sent empty.
    EXPECT_FALSE(sentPuts[0].parts.count("country"));
}

// Both separators end a folder whatever the platform. In "D:\\a/b\\c.png" the last one of either
// kind stands before "c.png", and a bare name stays as it is.
TEST(ProfileUploadName, TheFileNameNeverCarriesFolders) {
    const std::pair<const char*, const char*> cases[] = {{"C:\\Users\\ann\\Pictures\\me.png", "me.png"},
                                                         {"/home/ann/pictures/me.jpeg", "me.jpeg"},
                                                         {"me.webp", "me.webp"},
                                                         {"D:\\a/b\\c.png", "c.png"}};
    for (const auto& [path, name] : cases)
        EXPECT_EQ(UserInfoEditController::uploadFileName(QString::fromLatin1(path)), QString::fromLatin1(name)) << path;
}

TEST_F(ProfileTest, ARefusalShowsTheServiceTextOrSubmissionFailed) {
    const std::pair<const char*, QString> cases[] = {{R"({"code":"1009","msg":"Name not allowed"})", QStringLiteral("Name not allowed")},
                                                     {R"({"code":"1009"})", tr("SUBMISSION_FAILED")}};
    UserInfoEditView* view = openProfile();
    for (const auto& [body, text] : cases) {
        // Queued in each round for that round's save; the dialog stays the same, so the second
        // round also shows that saving works again after a refusal.
        server->addFault({"PUT", kUserInfoPath, 200, body});
        save(view->controller());
        EXPECT_TRUE(bannerShows(view, text, false)) << view->banner()->text().toStdString();
        EXPECT_EQ(view->controller()->submitStatus, SubmitStatus::normal);
        EXPECT_FALSE(route->isPopped());
    }
}

TEST_F(ProfileTest, ASavedProfileShowsTheBannerClosesThreeSecondsLaterAndReachesTheMenu) {
    // A second view with its own controller, loaded before the edit, so that the new name can only
    // reach it through the save.
    auto* button = new UserInfoView(window);
    ASSERT_TRUE(testutil::waitUntil([&] { return button->controller()->userInfo != nullptr; }));
    // Set up before the dialog opens, so that its closing delay is counted on this clock.
    ManualTickerScope clock;
    UserInfoEditView* view = openProfile();
    UserInfoEditController* c = view->controller();
    c->firstNameController.setText(QStringLiteral(" Kim "));
    c->lastNameController.setText(QStringLiteral("Park"));
    save(c);
    EXPECT_TRUE(bannerShows(view, tr("SAVED_SUCCESSFULLY"), true));
    // Saving is switched off while the dialog waits to close.
    EXPECT_FALSE(c->canSave);
    // The blanks around " Kim " are trimmed before sending.
    EXPECT_EQ(profile()["name"], "Kim");
    // The menu is updated some time after the save, hence the wait. The full name joins both parts
    // without a space: "Kim" and "Park" give "KimPark".
    ASSERT_TRUE(testutil::waitUntil([&] { return button->controller()->fullName == QStringLiteral("KimPark"); }));
    // The dialog is still open at 2999 and closes at 3000.
    clock.ticker->advance(2999);
    EXPECT_FALSE(route->isPopped());
    clock.ticker->advance(1);
    EXPECT_TRUE(route->isPopped());
    EXPECT_TRUE(app->isSelectSession());
}

TEST_F(ProfileTest, ASecondPressWhileTheSaveIsInFlightSendsNothingMore) {
    server->addFault({"PUT", kUserInfoPath, 0, "", 300});
    UserInfoEditView* view = openProfile();
    clickOn(view->saveButton());
    // Follows at once, before the wait below gives the first save time to finish.
    clickOn(view->saveButton());
    // Relies on the first click having already moved the status away from normal; otherwise this
    // wait would end immediately.
    ASSERT_TRUE(testutil::waitUntil([&] { return view->controller()->submitStatus == SubmitStatus::normal; }));
    EXPECT_EQ(puts().size(), 1u);
}

TEST_F(ProfileTest, AUploadedPictureIsServedAtTheProfilesNewAddress) {
    UserInfoEditView* view = openProfile();
    const QString path = pictureFile(QStringLiteral("face.png"), 3000);
    pick(view->controller(), path);
    save(view->controller());
    // Read from the server's profile after the save, so it is the address the upload produced. It
    // must start with the server's own base address and contain the file's name.
    const std::string url = profile()["avatarUrl"].get<std::string>();
    ASSERT_EQ(url.rfind(server->baseUrl(), 0), 0u);
    EXPECT_NE(url.find("face.png"), std::string::npos);
    bool done = false;
    HttpResult got;
    HttpClient::instance().download(QString::fromStdString(url), dir.filePath(QStringLiteral("back.png")), window, {},
                                    [&](HttpResult r) {
                                        // The callback writes to locals of this test, so the test
                                        // has to wait for it before going on.
                                        got = r;
                                        done = true;
                                    });
    ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    EXPECT_TRUE(got.ok);
    // The same 3000 bytes that were uploaded; the size stands in for the content.
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("back.png"))).size(), 3000);
}

}  // namespace
}  // namespace account

/*
 * Checks that HttpApi builds its addresses from the server roots in the preferences, falls back to
 * defaults when none is stored, and keeps the results until HttpApi::reload(). The preferences
 * hang off GlobalInstance, which the whole process shares, so the fixture swaps a store in before
 * each test and out again after it. A test that changes a root has to store it first and reload
 * second.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/config/global_instance.h"
#include "foundation/network/http_api.h"

namespace {

// A fresh preferences store for the test, with the given server roots.
class HttpApiTest : public ::testing::Test {
protected:
    // The store goes in before the reload, so that addresses kept from an earlier test are dropped
    // and the next ones come from this empty store.
    void SetUp() override {
        GlobalInstance::instance().setPreferences(std::make_unique<Preferences>(dir.filePath("prefs.json")));
        HttpApi::reload();
    }
    // Runs before `dir` is destroyed, so the store is let go while its folder still exists. The
    // reload then drops addresses built from this test's roots, and has to work with no store set.
    void TearDown() override {
        GlobalInstance::instance().setPreferences(nullptr);
        HttpApi::reload();
    }
    // Valid only between SetUp() and TearDown(); outside them there is no store to dereference.
    Preferences& prefs() { return *GlobalInstance::instance().preferences(); }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(HttpApiTest, DefaultsWhenNothingIsStored) {
    EXPECT_EQ(HttpApi::baseUrl(), QString(HttpApi::kDefaultApiRoot));
    EXPECT_EQ(HttpApi::login_url(), QString(HttpApi::kDefaultApiRoot) + "/software_v2/user/login");
    EXPECT_EQ(HttpApi::getMaterialList(), QString(HttpApi::kDefaultApiRoot) + "/material_v2/material/list");
    EXPECT_EQ(HttpApi::locale_download_url(), QString(HttpApi::kDefaultLocaleRoot) + "/i18n");
}

TEST_F(HttpApiTest, EntriesFollowTheConfiguredRoots) {
    // This root alone ends in a slash, and the expected addresses have no doubled one: a trailing
    // slash must be dropped. The four ports differ, so each address shows which root it was built
    // from.
    prefs().setString(HttpApi::kApiRootKey, "http://127.0.0.1:5000/");
    prefs().setString(HttpApi::kLocaleRootKey, "http://127.0.0.1:5001");
    prefs().setString(HttpApi::kAccountRootKey, "http://127.0.0.1:5002");
    prefs().setString(HttpApi::kPublicSiteRootKey, "http://127.0.0.1:5003");
    HttpApi::reload();
    const struct {
        QString actual, expected;
    } cases[] = {
        {HttpApi::baseUrl(), "http://127.0.0.1:5000"},
        {HttpApi::address(), "http://127.0.0.1:5000/software_v2"},
        {HttpApi::addressMaterial(), "http://127.0.0.1:5000/material_v2"},
        {HttpApi::login_url(), "http://127.0.0.1:5000/software_v2/user/login"},
        {HttpApi::getCurrent_country_url(), "http://127.0.0.1:5000/software_v2/user/country/ip"},
        {HttpApi::set_user_config(), "http://127.0.0.1:5000/software_v2/user/userConfig/saveOrUpd"},
        {HttpApi::userspace_trash_empty(), "http://127.0.0.1:5000/software_v2/userspace/recycle-bin/empty"},
        {HttpApi::firmware_down_url(), "http://127.0.0.1:5000/software_v2/device/firmware/download-res"},
        {HttpApi::get_material_relationship(), "http://127.0.0.1:5000/software_v2/materials/device/relationship"},
        {HttpApi::ai_residue_count(), "http://127.0.0.1:5000/software_v2/paint/residue"},
        {HttpApi::getMaterialBannerList(), "http://127.0.0.1:5000/material_v2/material/theme/banner-list"},
        {HttpApi::userspace_collect_source_file(), "http://127.0.0.1:5000/material_v2/material/collect/list"},
        {HttpApi::locale_download_url(), "http://127.0.0.1:5001/i18n"},
        {HttpApi::resetPassword_address_url(), "http://127.0.0.1:5002/SysUserAcc/reset_password"},
        {HttpApi::appUpdateCheck(), "http://127.0.0.1:5003/api/software/app/getLatestVersionByType"},
    };
    // EXPECT rather than ASSERT, so that one wrong address does not hide the rest.
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST_F(HttpApiTest, SameAddressPairs) {
    EXPECT_EQ(HttpApi::userQuery_url(), HttpApi::user_modification_url());
    EXPECT_EQ(HttpApi::add_folders(), HttpApi::userspace_folders());
    EXPECT_EQ(HttpApi::folder_file_list(), HttpApi::userspace_folders_source_file());
    // No other two entries share an address.
    QSet<QString> seen;
    // A set keeps equal addresses once, so each of the three pairs above takes one off the count:
    // 58 names leave 55 addresses. A new entry that shares an address on purpose changes the 3.
    for (const QString& n : HttpApi::entryNames()) seen.insert(HttpApi::entry(n));
    EXPECT_EQ(seen.size(), HttpApi::entryNames().size() - 3);
}

TEST_F(HttpApiTest, ChangingTheApiRootMovesEveryEntryButThreeAddresses) {
    std::map<QString, QString> before;
    // Copied before the root changes, as the reload below replaces the addresses that entry()
    // answers with.
    for (const QString& n : HttpApi::entryNames()) before[n] = HttpApi::entry(n);
    const QString updateBefore = HttpApi::appUpdateCheck();

    prefs().setString(HttpApi::kApiRootKey, "http://127.0.0.1:6123");
    HttpApi::reload();

    // Two of the three addresses that stay; the third, appUpdateCheck(), is compared by itself
    // after the loop.
    const QSet<QString> fixed = {"locale_download_url", "resetPassword_address_url"};
    // A new entry needs this number raised, and its address must follow the API root or its name
    // be added to `fixed`.
    ASSERT_EQ(HttpApi::entryNames().size(), 58);
    for (const QString& n : HttpApi::entryNames()) {
        SCOPED_TRACE(n.toStdString());
        if (fixed.contains(n)) {
            EXPECT_EQ(HttpApi::entry(n), before[n]);
        } else {
            EXPECT_NE(HttpApi::entry(n), before[n]);
            // The slash after the port shows that the root ends there. Cutting the 21 characters
            // of the new root, and the default root's own length from the old address, leaves
            // paths to compare, such as /software_v2/user/login.
            EXPECT_TRUE(HttpApi::entry(n).startsWith("http://127.0.0.1:6123/"));
            // Only the root changed; the path stays.
            EXPECT_EQ(HttpApi::entry(n).mid(QString("http://127.0.0.1:6123").size()),
                      before[n].mid(QString(HttpApi::kDefaultApiRoot).size()));
        }
    }
    EXPECT_EQ(HttpApi::appUpdateCheck(), updateBefore);
    // An unknown name gives an empty string instead of failing.
    EXPECT_EQ(HttpApi::entry("no_such_entry"), QString());
}

TEST_F(HttpApiTest, EntriesAreComputedOnceUntilReload) {
    // This first call makes HttpApi compute the address; without it the check below would not show
    // that a kept one survives a changed root.
    const QString first = HttpApi::login_url();
    prefs().setString(HttpApi::kApiRootKey, "http://127.0.0.1:7000");
    // Storing a root is not enough: the old address stays in use until reload().
    EXPECT_EQ(HttpApi::login_url(), first);
    HttpApi::reload();
    EXPECT_EQ(HttpApi::login_url(), "http://127.0.0.1:7000/software_v2/user/login");
}

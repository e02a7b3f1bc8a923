/*
 * Builds the table of server addresses from the configured roots and serves it through one getter
 * per entry. A single macro list generates the table's fields, their values, the getters and the
 * lookup by name, so these cannot drift apart. The first access builds the table and keeps it;
 * later changes to the preferences show up after reload(). Getters return copies, so a text
 * obtained earlier keeps its old address after a reload.
 */
#include "foundation/network/http_api.h"

#include <memory>

#include "foundation/config/global_instance.h"

// X(entry, base, path)
#define PENWICK_HTTP_API_ENTRIES(X) \
    X(login_url, address, "/user/login") \
    X(register_url, address, "/user/register") \
    X(get_user_captcha, address, "/user/captcha") \
    X(countryCode_url, address, "/user/country") \
    X(getCurrent_country_url, address, "/user/country/ip") \
    X(userQuery_url, address, "/user/userinfo") \
    X(user_modification_url, address, "/user/userinfo") \
    X(avatar_upload_url, address, "/user/avatar") \
    X(user_logout_url, address, "/user/logout") \
    X(oldUser_reset_password, address, "/user/pwd/oldUser") \
    X(set_user_config, address, "/user/userConfig/saveOrUpd") \
    X(userspace_files_sync, address, "/userspace/files/sync") \
    X(add_folders, address, "/userspace/folders") \
    X(userspace_folders, address, "/userspace/folders") \
    X(folder_file_list, address, "/userspace/files") \
    X(userspace_folders_source_file, address, "/userspace/files") \
    X(save_production_file, address, "/userspace/files/upload") \
    X(save_AI_Img, address, "/userspace/files/aiImage") \
    X(getSoftwareFileResources_url, address, "/userspace/files/download") \
    X(userspace_capacity, address, "/userspace/capacity") \
    X(userspace_trash_source_file, address, "/userspace/recycle-bin/list") \
    X(userspace_deleted_trash_source_file, address, "/userspace/recycle-bin/file") \
    X(userspace_deleted_trash_source_folder, address, "/userspace/recycle-bin/folder") \
    X(userspace_trash_empty, address, "/userspace/recycle-bin/empty") \
    X(feedback_function_list, address, "/feedback/software/functions") \
    X(feedback_device_list, address, "/feedback/device/functions") \
    X(feedback_submit, address, "/feedback/submit") \
    X(user_recording, address, "/record/sys/recording") \
    X(device_recording, address, "/record/device/recording") \
    X(device_connect_init, address, "/device/initial/init") \
    X(get_device_info, address, "/device/info") \
    X(getFontList_url, address, "/device/fonts") \
    X(get_font_collect, address, "/device/font/collection") \
    X(firmware_url, address, "/device/firmware") \
    X(latest_firmware_url, address, "/device/firmware/latest") \
    X(firmware_down_url, address, "/device/firmware/download-res") \
    X(get_material_size, address, "/materials/size") \
    X(get_material_brands, address, "/materials/brands") \
    X(get_material_pattern, address, "/materials/pattern") \
    X(get_material_relationship, address, "/materials/device/relationship") \
    X(get_beginner_guide, address, "/help-center/beginner/guide") \
    X(get_device_tutorial, address, "/help-center/device/tutorials") \
    X(ai_image_request, address, "/paint/request") \
    X(ai_image_to_image, address, "/paint/image-to-image") \
    X(ai_text_to_image, address, "/paint/text-to-image") \
    X(ai_list_style, address, "/paint/list-style") \
    X(ai_residue_count, address, "/paint/residue") \
    X(getMaterialList, addressMaterial, "/material/list") \
    X(getMaterialFilters, addressMaterial, "/material/filter/list") \
    X(getMaterialHotSubjectList, addressMaterial, "/material/theme/list") \
    X(getMaterialBannerList, addressMaterial, "/material/theme/banner-list") \
    X(getMaterialDetail, addressMaterial, "/material/detail") \
    X(getFileResources_url, addressMaterial, "/material/download") \
    X(collectMaterial, addressMaterial, "/material/collect/add-collect") \
    X(collectCancelMaterial, addressMaterial, "/material/collect/remove-collect") \
    X(userspace_collect_source_file, addressMaterial, "/material/collect/list") \
    X(locale_download_url, localeAddress, "") \
    X(resetPassword_address_url, resetPasswordAddress, "")

namespace {

// The base addresses must be members here under the names used in the macro list, because the
// list's second column is pasted in as a member name. A new entry needs a row in the list and a
// matching declaration in the header.
struct Table {
    QString address, addressMaterial, baseUrl, localeAddress, resetPasswordAddress, appUpdateCheck, publicSite, contentRoot;
#define X(name, base, path) QString name;
    PENWICK_HTTP_API_ENTRIES(X)
#undef X
};

// Gives one server root without surrounding blanks or trailing slashes, so that a path starting
// with "/" can be appended: " R// " becomes "R". The fallback is used when there is no preference
// store yet, or when the key is missing, blank or of another kind.
QString root(const char* key, const char* fallback) {
    QString v;
    if (Preferences* p = GlobalInstance::instance().preferences()) {
        try {
            v = p->getString(QString::fromLatin1(key)).value_or(QString()).trimmed();
        } catch (const PreferenceKindError&) {
            // A value stored under this key with a non-text kind is treated as not set instead of
            // stopping the build.
            v.clear();
        }
    }
    if (v.isEmpty()) v = QString::fromLatin1(fallback);
    while (v.endsWith(u'/')) v.chop(1);
    return v;
}

// Assembles a complete table without touching the current one. With an API root of "R", address
// becomes "R/software_v2" and login_url becomes "R/software_v2/user/login".
std::unique_ptr<Table> build() {
    auto t = std::make_unique<Table>();
    const QString api = root(HttpApi::kApiRootKey, HttpApi::kDefaultApiRoot);
    t->baseUrl = api;
    t->address = api + QStringLiteral("/software_v2");
    t->addressMaterial = api + QStringLiteral("/material_v2");
    t->localeAddress = root(HttpApi::kLocaleRootKey, HttpApi::kDefaultLocaleRoot) + QStringLiteral("/i18n");
    t->resetPasswordAddress =
        root(HttpApi::kAccountRootKey, HttpApi::kDefaultAccountRoot) + QStringLiteral("/SysUserAcc/reset_password");
    t->publicSite = root(HttpApi::kPublicSiteRootKey, HttpApi::kDefaultPublicSiteRoot);
    t->contentRoot = root(HttpApi::kContentRootKey, HttpApi::kDefaultContentRoot);
    // Reads publicSite from the table, so it has to come after that assignment.
    t->appUpdateCheck = t->publicSite + QStringLiteral("/api/software/app/getLatestVersionByType");
// Runs last because each row reads its base from the table; a base filled in later would leave its
// entries with the bare path. Rows with an empty path, such as locale_download_url, equal their
// base.
#define X(name, base, path) t->name = t->base + QStringLiteral(path);
    PENWICK_HTTP_API_ENTRIES(X)
#undef X
    return t;
}

std::unique_ptr<Table>& slot() {
    // Created on the first call, so it can be used from other static initialisers whatever their
    // order.
    static std::unique_ptr<Table> t;
    return t;
}

// The reference holds until the next reload(), which destroys the table behind it, so callers here
// copy the text out at once. If the first use comes before the preferences exist, the defaults
// stay in place until reload().
const Table& table() {
    auto& t = slot();
    if (!t) t = build();
    return *t;
}

}  // namespace

QString HttpApi::address() { return table().address; }
QString HttpApi::addressMaterial() { return table().addressMaterial; }
QString HttpApi::baseUrl() { return table().baseUrl; }
QString HttpApi::localeAddress() { return table().localeAddress; }
QString HttpApi::resetPasswordAddress() { return table().resetPasswordAddress; }
QString HttpApi::appUpdateCheck() { return table().appUpdateCheck; }
QString HttpApi::publicSiteAddress() { return table().publicSite; }
QString HttpApi::contentStorageRoot() { return table().contentRoot; }

// Defines one getter per row; a row whose name the header does not declare fails to compile.
#define X(name, base, path) \
    QString HttpApi::name() { return table().name; }
PENWICK_HTTP_API_ENTRIES(X)
#undef X

QStringList HttpApi::entryNames() {
    return {
#define X(name, base, path) QStringLiteral(#name),
        PENWICK_HTTP_API_ENTRIES(X)
#undef X
    };
}

// Compares the name with each row in turn, case-sensitively. Base addresses such as "baseUrl" are
// not rows, so they give the null text too.
QString HttpApi::entry(const QString& name) {
#define X(n, base, path) \
    if (name == QLatin1String(#n)) return table().n;
    PENWICK_HTTP_API_ENTRIES(X)
#undef X
    return QString();
}

// The new table is finished before it replaces the old one, so an exception while building leaves
// the previous addresses in use.
void HttpApi::reload() { slot() = build(); }

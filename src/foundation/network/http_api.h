#pragma once
// The one table of cloud addresses. Every entry is a base address followed by a fixed path; callers
// append "/" and an identifier where an entry needs one, and add their own query or body.
//
// The server roots are preferences (config.ini seeds them), read when the table is first used;
// `reload()` reads them again (start-up after config.ini, tests that point at a local server).
#include <QString>
#include <QStringList>

class HttpApi {
public:
    // Preference keys of the server roots, and their values when the store holds none.
    static constexpr const char* kApiRootKey = "server_api_root";
    static constexpr const char* kLocaleRootKey = "server_locale_root";
    static constexpr const char* kAccountRootKey = "server_account_root";
    static constexpr const char* kPublicSiteRootKey = "server_public_site_root";
    static constexpr const char* kDefaultApiRoot = "https://api.penwick.example";
    static constexpr const char* kDefaultLocaleRoot = "http://storage.penwick.example";
    static constexpr const char* kDefaultAccountRoot = "https://account.penwick.example";
    static constexpr const char* kDefaultPublicSiteRoot = "https://www.penwick.example";
    // The content storage that serves the films (the intro video).
    static constexpr const char* kContentRootKey = "server_content_root";
    static constexpr const char* kDefaultContentRoot = "https://content.penwick.example";

    // Base addresses.
    static QString address();               // API root + "/software_v2"
    static QString addressMaterial();       // API root + "/material_v2"
    static QString baseUrl();               // API root
    static QString localeAddress();         // translation storage root + "/i18n"
    static QString resetPasswordAddress();  // account site + "/SysUserAcc/reset_password"
    static QString appUpdateCheck();        // public site + "/api/software/app/getLatestVersionByType"
    static QString publicSiteAddress();     // the public site (terms and privacy pages live there)
    static QString contentStorageRoot();    // the content storage root

    // Entries.
    static QString login_url();
    static QString register_url();
    static QString get_user_captcha();
    static QString countryCode_url();
    static QString getCurrent_country_url();
    static QString userQuery_url();
    static QString user_modification_url();
    static QString avatar_upload_url();
    static QString user_logout_url();
    static QString oldUser_reset_password();
    static QString set_user_config();
    static QString userspace_files_sync();
    static QString add_folders();
    static QString userspace_folders();
    static QString folder_file_list();
    static QString userspace_folders_source_file();
    static QString save_production_file();
    static QString save_AI_Img();
    static QString getSoftwareFileResources_url();
    static QString userspace_capacity();
    static QString userspace_trash_source_file();
    static QString userspace_deleted_trash_source_file();
    static QString userspace_deleted_trash_source_folder();
    static QString userspace_trash_empty();
    static QString feedback_function_list();
    static QString feedback_device_list();
    static QString feedback_submit();
    static QString user_recording();
    static QString device_recording();
    static QString device_connect_init();
    static QString get_device_info();
    static QString getFontList_url();
    static QString get_font_collect();
    static QString firmware_url();
    static QString latest_firmware_url();
    static QString firmware_down_url();
    static QString get_material_size();
    static QString get_material_brands();
    static QString get_material_pattern();
    static QString get_material_relationship();
    static QString get_beginner_guide();
    static QString get_device_tutorial();
    static QString ai_image_request();
    static QString ai_image_to_image();
    static QString ai_text_to_image();
    static QString ai_list_style();
    static QString ai_residue_count();
    static QString getMaterialList();
    static QString getMaterialFilters();
    static QString getMaterialHotSubjectList();
    static QString getMaterialBannerList();
    static QString getMaterialDetail();
    static QString getFileResources_url();
    static QString collectMaterial();
    static QString collectCancelMaterial();
    static QString userspace_collect_source_file();
    static QString locale_download_url();
    static QString resetPassword_address_url();

    // Names of every entry, in table order (for listing and tests).
    static QStringList entryNames();
    // The entry of that name, or a null text when there is none.
    static QString entry(const QString& name);

    // Reads the server roots from the preferences again and recomputes every address.
    static void reload();
};

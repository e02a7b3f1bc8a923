#pragma once
// The version query's answer. Decoding throws on a body of the wrong shape (for instance a "code"
// that is not an integer), which the caller treats as a failed query.
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

struct VersionModel {
    std::optional<QString> softwareType, downloadUrl, incPkgDownloadUrl;
    std::optional<QStringList> versionList;
    std::optional<QString> versionDesc, englishVersionDesc, createTime, downloadName, incPkgDownloadName;
    std::optional<QString> incPkgSha256;  // hex SHA-256 of the package

    static VersionModel fromJson(const nlohmann::ordered_json& j);
    nlohmann::ordered_json toJson() const;
};

struct ReleaseApiModel {
    std::optional<long long> code;
    std::optional<bool> success;
    std::optional<VersionModel> data;
    std::optional<QString> msg;

    static ReleaseApiModel fromJson(const nlohmann::ordered_json& j);
    nlohmann::ordered_json toJson() const;
    QString toJsonText() const;
};

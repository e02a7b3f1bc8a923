#pragma once
// The generated AI images of the AI drawing page. For now only the record the save dialog takes.
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// One generated image: its address and its size in bytes.
struct ImageFileInfo {
    std::optional<QString> filePath;
    std::optional<qint64> fileSize;

    // "filePath" and "fileSize", in that order; null for an absent value.
    nlohmann::ordered_json toJson() const {
        nlohmann::ordered_json j;
        j["filePath"] = filePath ? nlohmann::ordered_json(filePath->toStdString()) : nlohmann::ordered_json();
        j["fileSize"] = fileSize ? nlohmann::ordered_json(*fileSize) : nlohmann::ordered_json();
        return j;
    }
};

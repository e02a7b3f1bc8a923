#pragma once
// The client of the cloud AI image service: the drawing styles (kept once loaded), the two ways to
// start a generation and the query of a generation's state, with the records of their replies.
// Replies are read strictly: a present value of another JSON type than a field's fails the reply.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "foundation/network/http_types.h"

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

namespace AiJson {
using Json = nlohmann::ordered_json;
// The envelope's "code" as text: a string as it is, any other value in its JSON form; "" absent.
QString codeText(const Json& reply);
// Strict readers: absent or null gives none; another JSON type throws (the reply does not decode).
std::optional<QString> text(const Json& j, const char* key);
std::optional<qint64> integer(const Json& j, const char* key);
}  // namespace AiJson

// One drawing style.
struct AIStyleInfo {
    std::optional<QString> id;
    std::optional<QString> styleName;
    std::optional<QString> icon;
    // Set by the page for the styles shown with the recommendation badge; never read from JSON.
    std::optional<bool> recommended;

    static AIStyleInfo fromJson(const AiJson::Json& j);
};

// The reply of the style list.
struct AIStyleResponseData {
    QString code;
    std::optional<QString> msg;
    QList<AIStyleInfo> data;  // the objects of the "data" array, others skipped

    static AIStyleResponseData fromJson(const AiJson::Json& j);
};

// One generated image.
struct AIImageInfo {
    std::optional<QString> id;
    std::optional<qint64> seed;
    std::optional<QString> prompt;
    std::optional<QString> negativePrompt;
    std::optional<qint64> height;
    std::optional<qint64> width;
    std::optional<qint64> steps;
    std::optional<qint64> scale;
    std::optional<QString> picPath;
    std::optional<qint64> fileSize;

    static AIImageInfo fromJson(const AiJson::Json& j);
    ImageFileInfo toFileInfo() const { return {picPath, fileSize}; }
};

// The state of one generation: status 2 failed, 3 done, anything else still running.
struct AIImageResultInfo {
    static constexpr int kFailed = 2;
    static constexpr int kDone = 3;
    std::optional<QString> id;
    std::optional<qint64> status;
    std::optional<QString> message;
    QList<AIImageInfo> images;  // empty when "images" is absent or not an array

    static AIImageResultInfo fromJson(const AiJson::Json& j);
};

// The reply of the result query; "data" absent or null leaves an empty result.
struct AIImageResponseData {
    QString code;
    std::optional<QString> msg;
    AIImageResultInfo data;

    static AIImageResponseData fromJson(const AiJson::Json& j);
};

class AIInfoManager : public QObject {
    Q_OBJECT
public:
    static AIInfoManager& instance();

    using Json = nlohmann::ordered_json;

    // The cached styles; when none are cached, asks the service first (once for overlapping calls)
    // and then answers the cache, which may still be empty. `done` is dropped when `context` goes.
    void getStyleList(const QObject* context, std::function<void(const QList<AIStyleInfo>&)> done);
    // Starts a generation from text; `callback(success, id)`, id "" on failure.
    void getTextToImageList(const Json& body, const QObject* context, std::function<void(bool, const QString&)> callback);
    // Starts a generation from a picture: the fields as text parts, then `file`. Answers the id, ""
    // on any failure (nothing shown of its own).
    void getImageToImageList(const Json& body, const HttpFormPart& file, const QObject* context,
                             std::function<void(const QString&)> callback);
    // The state of generation `id`; none on any failure.
    void getImageListById(const QString& id, const QObject* context,
                          std::function<void(const std::optional<AIImageResultInfo>&)> callback);

    const QList<AIStyleInfo>& styles() const { return _styles; }
    // Tests: forget the cached styles.
    void resetStyles() { _styles.clear(); }

    // Shows an error toast; start-up installs the overlay's (nothing when unset).
    std::function<void(const QString& text)> toastError;

private:
    using QObject::QObject;
    QList<AIStyleInfo> _styles;
    bool _loadingStyles = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void(const QList<AIStyleInfo>&)>>> _styleWaiters;
};

/*
 * Talks to the image service and turns its JSON replies into records. Each reply is an envelope
 * whose "code" must read "200" before its "data" is used; the fromJson methods throw on a wrong
 * type, and the style and state queries run them inside decode, whose result decides whether the
 * record is used. Requests answer later through a callback, which is skipped when its context
 * object has gone. Only the style list is cached, and callers that arrive while it loads share one
 * request through a list of waiters.
 */
#include "foundation/manager/ai_info_manager.h"

#include <QUrl>
#include <stdexcept>

#include "foundation/log/log.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "localization/string_ext.h"

namespace AiJson {

namespace {
// Treats a null value and a non-object `j` like a missing key. The pointer leads into `j`, so it
// must not outlive it.
const Json* member(const Json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return nullptr;
    return &*it;
}

[[noreturn]] void wrongType(const char* key, const Json& v) {
    throw std::runtime_error(std::string("\"") + key + "\" is " + v.type_name());
}
}  // namespace

QString codeText(const Json& reply) {
    const Json* c = member(reply, "code");
    if (!c) return {};
    if (c->is_string()) return QString::fromStdString(c->get<std::string>());
    // A numeric 200 is dumped as "200" and matches kOk just as the string does; 200.0 would give
    // "200.0" and not match.
    return QString::fromStdString(c->dump());
}

std::optional<QString> text(const Json& j, const char* key) {
    const Json* v = member(j, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) wrongType(key, *v);
    return QString::fromStdString(v->get<std::string>());
}

std::optional<qint64> integer(const Json& j, const char* key) {
    const Json* v = member(j, key);
    if (!v) return std::nullopt;
    // 3 is accepted, while 3.0 and "3" throw: JSON floats and strings are not converted.
    if (!v->is_number_integer()) wrongType(key, *v);
    return v->get<qint64>();
}

}  // namespace AiJson

using AiJson::Json;

namespace {
const QString kTag = QStringLiteral("AIInfoManager");
const QLatin1String kOk("200");

// The objects of an array member; absent or null gives none, another type throws when `strict`.
QList<Json> objectsOf(const Json& j, const char* key, bool strict) {
    QList<Json> out;
    if (!j.is_object()) return out;
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return out;
    if (!it->is_array()) {
        if (strict) throw std::runtime_error(std::string("\"") + key + "\" is " + it->type_name());
        return out;
    }
    // Elements that are not objects are skipped even when `strict` is set: [{"id":"a"}, 5, null]
    // gives one object.
    for (const auto& e : *it)
        if (e.is_object()) out.push_back(e);
    return out;
}

// "data" present and not empty (null, {}, [] and "" count as empty).
bool hasData(const Json& reply) {
    if (!reply.is_object()) return false;
    auto it = reply.find("data");
    if (it == reply.end() || it->is_null()) return false;
    // empty() is false for every JSON string, even "", hence the separate test of the text.
    if (it->is_object() || it->is_array() || it->is_string()) return !it->empty() && !(it->is_string() && it->get<std::string>().empty());
    // Numbers and booleans count as data, 0 and false included.
    return true;
}

// The text form of "data"."id": a string as it is, a number in its decimal form.
QString dataId(const Json& reply) {
    // at() throws when "data" is missing, so callers test hasData first.
    const Json& data = reply.at("data");
    if (!data.is_object()) return {};
    auto it = data.find("id");
    if (it == data.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// Strings come without the quotes dump() would add; other values keep their JSON form, so 512
// gives "512" and true gives "true".
QString dumpText(const Json& v) {
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
}
}  // namespace

AIStyleInfo AIStyleInfo::fromJson(const Json& j) {
    AIStyleInfo s;
    s.id = AiJson::text(j, "id");
    s.styleName = AiJson::text(j, "styleName");
    s.icon = AiJson::text(j, "icon");
    return s;
}

AIStyleResponseData AIStyleResponseData::fromJson(const Json& j) {
    AIStyleResponseData r;
    r.code = AiJson::codeText(j);
    r.msg = AiJson::text(j, "msg");
    // Strict, so "data" of another type fails the whole reply instead of looking like an empty
    // style list.
    for (const Json& e : objectsOf(j, "data", true)) r.data.push_back(AIStyleInfo::fromJson(e));
    return r;
}

AIImageInfo AIImageInfo::fromJson(const Json& j) {
    AIImageInfo i;
    i.id = AiJson::text(j, "id");
    i.seed = AiJson::integer(j, "seed");
    i.prompt = AiJson::text(j, "prompt");
    i.negativePrompt = AiJson::text(j, "negativePrompt");
    i.height = AiJson::integer(j, "height");
    i.width = AiJson::integer(j, "width");
    i.steps = AiJson::integer(j, "steps");
    i.scale = AiJson::integer(j, "scale");
    i.picPath = AiJson::text(j, "picPath");
    i.fileSize = AiJson::integer(j, "fileSize");
    return i;
}

AIImageResultInfo AIImageResultInfo::fromJson(const Json& j) {
    AIImageResultInfo r;
    r.id = AiJson::text(j, "id");
    r.status = AiJson::integer(j, "status");
    r.message = AiJson::text(j, "message");
    // Lenient, unlike the style list: a malformed "images" must not hide the status and message
    // read above.
    for (const Json& e : objectsOf(j, "images", false)) r.images.push_back(AIImageInfo::fromJson(e));
    return r;
}

AIImageResponseData AIImageResponseData::fromJson(const Json& j) {
    AIImageResponseData r;
    r.code = AiJson::codeText(j);
    r.msg = AiJson::text(j, "msg");
    if (j.is_object()) {
        auto it = j.find("data");
        if (it != j.end() && !it->is_null()) {
            if (!it->is_object()) throw std::runtime_error(std::string("\"data\" is ") + it->type_name());
            r.data = AIImageResultInfo::fromJson(*it);
        }
    }
    return r;
}

AIInfoManager& AIInfoManager::instance() {
    static AIInfoManager* manager = new AIInfoManager();
    return *manager;
}

void AIInfoManager::getStyleList(const QObject* context, std::function<void(const QList<AIStyleInfo>&)> done) {
    // With a filled cache `done` runs before this call returns; otherwise it runs when the request
    // ends. Callers must cope with both.
    if (!_styles.isEmpty()) {
        if (done) done(_styles);
        return;
    }
    // Queued before the loading test, so that a call made during a running request is answered by
    // it too. QPointer needs a non-const object, hence the cast.
    _styleWaiters.emplace_back(QPointer<QObject>(const_cast<QObject*>(context)), std::move(done));
    if (_loadingStyles) return;
    _loadingStyles = true;
    HttpClient::instance().get(HttpApi::ai_list_style(), this, [this](HttpResult r) {
        // Decoded into a local record, so a failed reply leaves the cache alone. An empty list is
        // not stored, which makes the next call ask the service again.
        AIStyleResponseData reply;
        if (r.decode([&](const Json& j) { reply = AIStyleResponseData::fromJson(j); }) && reply.code == kOk &&
            !reply.data.isEmpty())
            _styles = reply.data;
        // The flag is reset and the waiters are moved out before any callback runs: a callback may
        // call getStyleList again, which can start a new request and add to _styleWaiters without
        // disturbing the loop below.
        _loadingStyles = false;
        auto waiters = std::move(_styleWaiters);
        _styleWaiters.clear();
        for (auto& [ctx, fn] : waiters)
            if (ctx && fn) fn(_styles);
    });
}

void AIInfoManager::getTextToImageList(const Json& body, const QObject* context,
                                       std::function<void(bool, const QString&)> callback) {
    QPointer<QObject> ctx(const_cast<QObject*>(context));
    // Three outcomes: a failed request is only logged, a reply with code 200 and data succeeds,
    // and any other reply shows a toast. The callback hears of each one while its context lives.
    HttpClient::instance().post(HttpApi::ai_text_to_image(), body, this, [this, ctx, callback](HttpResult r) {
        bool ok = false;
        QString id;
        if (!r.ok) {
            Log::e(kTag, QStringLiteral("getTextToImageList() ") + r.message);
        } else if (AiJson::codeText(r.data) == kOk && hasData(r.data)) {
            ok = true;
            id = dataId(r.data);
        } else {
            // A refusal without a message of its own still tells the user something went wrong.
            QString msg;
            if (r.data.is_object() && r.data.contains("msg") && !r.data["msg"].is_null()) msg = dumpText(r.data["msg"]);
            if (msg.isEmpty()) msg = StringExt::localString(QStringLiteral("SERVER_EXCEPTION"));
            // Not tied to `ctx`: the user sees the refusal even when the page that asked has
            // closed.
            if (toastError) toastError(msg);
        }
        if (ctx && callback) callback(ok, id);
    });
}

void AIInfoManager::getImageToImageList(const Json& body, const HttpFormPart& file, const QObject* context,
                                        std::function<void(const QString&)> callback) {
    QList<HttpFormPart> form;
    if (body.is_object()) {
        // The JSON type keeps insertion order, so the form fields go out in the order the caller
        // added them.
        for (auto it = body.begin(); it != body.end(); ++it) {
            HttpFormPart p;
            p.name = QString::fromStdString(it.key());
            // A missing e-mail goes as an empty field: a form has no null.
            p.data = it->is_null() ? QByteArray() : dumpText(*it).toUtf8();
            form.push_back(std::move(p));
        }
    }
    HttpFormPart f = file;
    // The part is always named "file", whatever name the caller gave it; the copy leaves the
    // caller's part unchanged.
    f.name = QStringLiteral("file");
    form.push_back(std::move(f));
    HttpRequestOptions o;
    o.method = QStringLiteral("POST");
    o.url = HttpApi::ai_image_to_image();
    o.form = std::move(form);
    QPointer<QObject> ctx(const_cast<QObject*>(context));
    HttpClient::instance().request(std::move(o), this, [ctx, callback](HttpResult r) {
        QString id;
        // Failed request, refusal and missing data all end as "", without a log entry or a toast
        // here.
        if (r.ok && AiJson::codeText(r.data) == kOk && hasData(r.data)) id = dataId(r.data);
        if (ctx && callback) callback(id);
    });
}

void AIInfoManager::getImageListById(const QString& id, const QObject* context,
                                     std::function<void(const std::optional<AIImageResultInfo>&)> callback) {
    // The identifier comes from the server: one path segment, whatever it holds.
    const QString url = HttpApi::ai_image_request() + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(id));
    QPointer<QObject> ctx(const_cast<QObject*>(context));
    HttpClient::instance().get(url, this, [ctx, callback](HttpResult r) {
        AIImageResponseData reply;
        std::optional<AIImageResultInfo> result;
        // A reply with code 200 but no "data" still gives a result, with an empty status and no
        // images; callers must not take a present result for a finished generation.
        if (r.decode([&](const Json& j) { reply = AIImageResponseData::fromJson(j); }) && reply.code == kOk)
            result = reply.data;
        if (ctx && callback) callback(result);
    });
}

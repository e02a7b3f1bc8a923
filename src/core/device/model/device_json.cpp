/*
 * Reads typed values out of JSON objects for the device records. The readers share field(), which
 * treats absent and null alike, and then check the type, so a missing value comes back empty and a
 * mistyped one throws. Only anyText() accepts every type.
 */
#include "core/device/model/device_json.h"

#include <nlohmann/json.hpp>

namespace device_json {

namespace {
// Being noreturn lets integer() end with this call and no return statement.
[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw DeviceRecordError(std::string("\"") + key + "\" is not " + expected);
}
}  // namespace

void requireObject(const Json& j, const char* what) {
    if (!j.is_object()) throw DeviceRecordError(std::string(what) + " is not an object");
}

const Json* field(const Json& obj, const char* key) {
    requireObject(obj, "record");
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    // Points into the caller's JSON, as do the results of object() and array(), so that JSON must
    // outlive the pointer and stay unchanged.
    return &*it;
}

std::optional<QString> string(const Json& obj, const char* key) {
    const Json* v = field(obj, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) wrongType(key, "a string");
    return QString::fromStdString(v->get_ref<const std::string&>());
}

std::optional<qint64> integer(const Json& obj, const char* key) {
    const Json* v = field(obj, key);
    if (!v) return std::nullopt;
    if (v->is_number_integer()) {
        // Unsigned values count as integers too. Without this check 9223372036854775808, one above
        // the signed maximum, would turn negative in the conversion.
        if (v->is_number_unsigned() && v->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            wrongType(key, "a 64-bit integer");
        return v->get<qint64>();
    }
    wrongType(key, "an integer");
}

std::optional<double> real(const Json& obj, const char* key) {
    const Json* v = field(obj, key);
    if (!v) return std::nullopt;
    // 5.0 is accepted but 5 throws, since the library stores it as an integer.
    if (!v->is_number_float()) wrongType(key, "a real written with a fraction");
    return v->get<double>();
}

std::optional<bool> boolean(const Json& obj, const char* key) {
    const Json* v = field(obj, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) wrongType(key, "a boolean");
    return v->get<bool>();
}

const Json* object(const Json& obj, const char* key) {
    const Json* v = field(obj, key);
    if (v && !v->is_object()) wrongType(key, "an object");
    return v;
}

const Json* array(const Json& obj, const char* key) {
    const Json* v = field(obj, key);
    if (v && !v->is_array()) wrongType(key, "an array");
    return v;
}

// The number 3 and the string "3" both give "3". An absent value and the string "null" also give
// the same text.
QString anyText(const Json& obj, const char* key) {
    const Json* v = field(obj, key);
    if (!v) return QStringLiteral("null");
    if (v->is_string()) return QString::fromStdString(v->get_ref<const std::string&>());
    return QString::fromStdString(v->dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace device_json

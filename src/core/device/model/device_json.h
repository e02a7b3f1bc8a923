#pragma once
// Strict typed reading of the device service's JSON: a value of another JSON type than the record
// expects fails the reading of the whole message with DeviceRecordError.
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>

class DeviceRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace device_json {

using Json = nlohmann::ordered_json;

// Throws unless `j` is an object.
void requireObject(const Json& j, const char* what);
// The value of `key`, or nullptr when it is absent or null.
const Json* field(const Json& obj, const char* key);

std::optional<QString> string(const Json& obj, const char* key);
// Only a JSON number without fraction or exponent.
std::optional<qint64> integer(const Json& obj, const char* key);
// Only a JSON number written with a fraction or exponent.
std::optional<double> real(const Json& obj, const char* key);
std::optional<bool> boolean(const Json& obj, const char* key);
const Json* object(const Json& obj, const char* key);
const Json* array(const Json& obj, const char* key);
// Any value as text: a string as it is, other values in their JSON form, absent or null as "null".
QString anyText(const Json& obj, const char* key);

}  // namespace device_json

/*
 * Builds the list of machine types from the cloud's JSON reply, one record per element of "data",
 * in the array's order.
 */
#include "core/device/model/device_type_response_model.h"

#include <nlohmann/json.hpp>

#include "core/device/model/device_json.h"

using namespace device_json;

DeviceTypeInfoModel DeviceTypeInfoModel::fromJson(const Json& map) {
    // Must precede requireObject, as null is not an object; a null element keeps its place in the
    // list.
    if (map.is_null()) return {};
    requireObject(map, "device type");
    return {string(map, "id"), string(map, "deviceName"), string(map, "logo"), string(map, "type"),
            string(map, "remark")};
}

DeviceTypeResponseModel DeviceTypeResponseModel::fromJson(const Json& map) const {
    requireObject(map, "response");
    DeviceTypeResponseModel r;
    r.code = anyText(map, "code");
    string(map, "message");
    if (const Json* list = array(map, "data")) {
        // Set before the loop, so an empty array gives an empty list, not an unset one.
        r.data.emplace();
        for (const Json& e : *list) r.data->append(DeviceTypeInfoModel::fromJson(e));
    }
    return r;
}

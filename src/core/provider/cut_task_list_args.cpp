/*
 * Writes the cut parameters as a JSON object with a fixed key order, in which absent values still
 * appear as null.
 */
#include "core/provider/cut_task_list_args.h"

#include <nlohmann/json.hpp>

#include "core/metadata/material_models.h"

using Json = nlohmann::ordered_json;

using MaterialJson::orNull;

Json CutTaskListArgs::toJson() const {
    Json j = Json::object();
    j["device_id"] = orNull(deviceId);
    // A null text becomes JSON null, while an empty but non-null text becomes an empty string, so
    // a reader can tell a missing document from an empty one.
    j["svg"] = svg.isNull() ? Json() : Json(svg.toStdString());
    j["scale"] = nullptr;
    j["dx"] = nullptr;
    j["dy"] = nullptr;
    Json dims = Json::array();
    for (double d : dimensions) dims.push_back(d);
    j["dimensions"] = std::move(dims);
    j["channel"] = orNull(channel);
    j["speed"] = orNull(speed);
    j["speedMax"] = orNull(speedMax);
    j["speedMin"] = orNull(speedMin);
    j["pressure"] = orNull(pressure);
    j["pressureMin"] = orNull(pressureMin);
    j["pressureMax"] = orNull(pressureMax);
    j["repeat"] = orNull(repeat);
    j["flipX"] = flipX;
    j["flipY"] = false;
    j["workWidth"] = nullptr;
    j["workHeight"] = nullptr;
    j["scaleLocked"] = scaleLocked ? Json(*scaleLocked) : Json();
    return j;
}

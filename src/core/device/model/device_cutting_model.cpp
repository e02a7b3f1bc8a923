/*
 * Writes a cut task as an ordered JSON message: the outer toJson() sets id and subject and nests
 * the content's toJson() under them. Values are not checked, so whatever the fields hold at the
 * call is sent.
 */
#include "core/device/model/device_cutting_model.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

Json DeviceCuttingModel::Content::toJson() const {
    Json j = Json::object();
    j["device_id"] = deviceId.toStdString();
    j["jobname"] = jobname.toStdString();
    j["svg"] = svg.toStdString();
    j["pressure"] = pressure.toStdString();
    j["speed"] = speed.toStdString();
    j["channel"] = channel.toStdString();
    j["jobid"] = jobid.toStdString();
    j["job_model"] = jobModel.toStdString();
    // Sizes and offsets go out as arrays of JSON numbers, unlike pressure and speed, which stay
    // texts such as "600".
    j["dimensions"] = Json::array({dimensions[0], dimensions[1]});
    j["origin_offset"] = Json::array({originOffset[0], originOffset[1], originOffset[2], originOffset[3], originOffset[4]});
    j["repeat"] = repeat.toStdString();
    j["tolerance"] = tolerance.toStdString();
    j["close_comps"] = closeComps.toStdString();
    j["tip_comps"] = tipComps.toStdString();
    j["mode"] = mode.toStdString();
    j["flip_x"] = flipX;
    j["flip_y"] = flipY;
    return j;
}

Json DeviceCuttingModel::toJson() const {
    Json j = Json::object();
    j["mid"] = mid.toStdString();
    j["subject"] = subject.toStdString();
    j["content"] = content.toJson();
    return j;
}

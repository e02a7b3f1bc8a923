#pragma once
// The result of one boolean path operation as it is accumulated: the combined path so far, the
// style the result layer takes, and (filled by the boolean operations) the source layers.
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/graphic/style/path_style.h"
#include "platform/path/path.h"

class LayerData;

struct BoolOperationModel {
    std::optional<Path> path;
    std::optional<PathStyle> pathStyle;
    std::optional<std::vector<QString>> ids;
    std::optional<std::vector<std::shared_ptr<LayerData>>> layers;
};

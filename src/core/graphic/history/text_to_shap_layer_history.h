#pragma once
// Record of one text turned into an outline shape: {"path": [the text, the new shape]}. At the top
// level undo takes the shape away and puts the text back on top; redo the other way round. A text
// that lay inside a container is swapped with its shape in that container's child list: undo puts
// the text back at its place, redo appends the shape again.
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "core/graphic/history/layer_history.h"

class TextToShapLayerHistory : public LayerHistory {
public:
    using LayerVector = std::vector<std::shared_ptr<LayerData>>;

    explicit TextToShapLayerHistory(QHash<QString, LayerVector> layers, std::shared_ptr<LayerData> container = nullptr,
                                    int index = -1)
        : layers(std::move(layers)), container(std::move(container)), index(index) {}

    void undo(LayerProvider& provider) override;
    void redo(LayerProvider& provider) override;

    const QHash<QString, LayerVector> layers;
    // The container whose child list held the text, and the text's place in it; none at the top level.
    const std::shared_ptr<LayerData> container;
    const int index;

protected:
    void mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) override;

private:
    // Takes `out` out of the container's child list and puts `in` at `at` (clamped to the end).
    void swapInContainer(const std::shared_ptr<LayerData>& out, const std::shared_ptr<LayerData>& in, int at) const;
};

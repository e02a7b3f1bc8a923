#pragma once
// The output page's geometry: the shapes of the output board's design folder sorted into colour
// groups, and one colour's shapes turned into a queue entry with its device SVG document (the
// shapes moved into the mat's work area, or its material area in print then cut, scaled to the
// page in points, y flipped by the group transform).
#include <QList>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/graphic/common/layer_mixin.h"
#include "core/provider/cut_task_tree_entity.h"

class FolderLayer;
class GroupLayer;
class LayerData;

class OutputLayerHandler : public LayerMixin {
public:
    // The colour a shape is cut under: its fill (whatever its alpha), else its stroke, else opaque
    // black. Only meaningful for the shape family.
    static QRgb layerColor(const LayerData& shape);

    // One group entry per colour, in order of first appearance, each holding its layer entries in
    // board order. Only direct children of the shape family count; every other child is skipped
    // with a log line. No folder gives an empty list.
    static QList<CutTaskPtr> groupByLayerColor(const std::shared_ptr<FolderLayer>& folder);

    // The queue entry for one colour: `group` holds the colour's shapes (left unchanged), `cutArgs`
    // becomes the task's parameter set (its svg, flipX and, in print then cut, dimensions are
    // written). Reads the print-then-cut choice and the mat from the application. Nothing (and a
    // log line) when the mat has no usable reference rectangle or the group nothing to cut.
    static CutTaskPtr getLayerCutTaskModel(const std::shared_ptr<GroupLayer>& group, CutTaskListArgs& cutArgs,
                                           bool mirror);
    // The same with the mode and reference rectangle given. `ownsShapes`: the group's shapes are
    // the caller's own throw-away copies, moved in place instead of being copied once more.
    static CutTaskPtr getLayerCutTaskModel(const std::shared_ptr<GroupLayer>& group, CutTaskListArgs& cutArgs,
                                           bool mirror, bool printable, const std::optional<QRectF>& reference,
                                           bool ownsShapes = false);
    // Whether a visible, undeleted shape of the layer (itself or below it) has a line or curve to
    // follow: a segment with finite points that leaves its start point.
    static bool hasCutPath(const LayerData& layer);
    // The mode and reference rectangle the application's output state and mat give.
    static bool currentPrintable();
    static std::optional<QRectF> currentReference(bool printable);

    // The device document around C for a page of W x H points.
    static QString deviceSvg(double w, double h, const QString& content);
    // The preview document around C.
    static QString previewSvg(const QString& content);

private:
    // The pieces of C (a visible group's "<g>", its children's SVG, "</g>") and their total length,
    // so that the large documents are written once into buffers of the right size.
    static QStringList contentPieces(const LayerData& group, qsizetype& length);
};

/*
 * Turns the output board's shapes into cut tasks. Shapes are first sorted by colour into group
 * entries; one colour's shapes, gathered in a group, then go through getLayerCutTaskModel, which
 * checks the page and the mat rectangle, moves a copy of the shapes into page coordinates, refuses
 * it if nothing is left to cut, and writes two SVG texts: one for the device and one for showing
 * the task. The printable flag picks the page size, the reference rectangle and the kind of task,
 * so the three have to come from the same reading of it.
 */
#include "pages/device/output_config/output_layer_handler.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "core/application/application.h"
#include "core/graphic/layer/feature/nv_cut_pad_material_layer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/painting_board/output_board.h"
#include "core/provider/output_provider.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "foundation/utils/number_text.h"

namespace {

const QString kHandlerTag = QStringLiteral("OutputLayerHandler:: ");

}  // namespace

QRgb OutputLayerHandler::layerColor(const LayerData& layer) {
    const auto* shape = dynamic_cast<const ShapeLayer*>(&layer);
    // A member of the shape family that isn't a ShapeLayer lands here too, so it shares a group
    // with the opaque black shapes.
    if (!shape) return 0xFF000000;
    if (shape->pathStyle.fill) return shape->pathStyle.fill->toUiColor().rgba();
    if (shape->pathStyle.stroke) return shape->pathStyle.stroke->toUiColor().rgba();
    return 0xFF000000;
}

QList<CutTaskPtr> OutputLayerHandler::groupByLayerColor(const std::shared_ptr<FolderLayer>& folder) {
    QList<CutTaskPtr> groups;
    if (!folder) return groups;
    // Maps a colour to its position in groups. The key includes alpha, so the same red at two
    // opacities makes two groups.
    QHash<QRgb, qsizetype> indexOf;
    for (const LayerPtr& child : folder->children) {
        if (!isShapeFamily(child)) {
            Log::d(kHandlerTag, QStringLiteral("非路径图层!"));
            continue;
        }
        const QRgb color = layerColor(*child);
        CutTaskListSvgModel::Args entryArgs;
        entryArgs.fillColor = color;
        entryArgs.layerData = child;
        auto entry = std::make_shared<CutTaskListSvgModel>(entryArgs);
        auto found = indexOf.constFind(color);
        if (found == indexOf.constEnd()) {
            CutTaskListSvgModel::Args groupArgs;
            groupArgs.fillColor = color;
            // The list must be set, even though empty, because the append below dereferences
            // tasks.
            groupArgs.tasks = QList<CutTaskPtr>();
            // The size is read before the append, so it is the new group's own position: red,
            // blue, red gives positions 0, 1 and 0.
            found = indexOf.insert(color, groups.size());
            groups.append(std::make_shared<CutTaskListSvgModel>(groupArgs));
        }
        groups[*found]->tasks->append(entry);
    }
    return groups;
}

bool OutputLayerHandler::hasCutPath(const LayerData& layer) {
    // A hidden or deleted parent ends the search here, whatever its children hold.
    if (!layer.isVisible() || layer.isDeleted()) return false;
    if (const auto* shape = dynamic_cast<const ShapeLayer*>(&layer)) {
        if (!shape->path.isFinite()) return false;
        for (const PathSegment& s : shape->path.iter()) {
            if (s.verb == PathVerb::Move || s.verb == PathVerb::Close) continue;
            // Points are compared with the segment's start, so a zero-length line doesn't count,
            // while a curve that returns to its start counts if a control point lies elsewhere.
            for (int i = 1; i < s.pointCount(); ++i)
                if (s.points[i] != s.points[0]) return true;
        }
        return false;
    }
    return std::any_of(layer.children.begin(), layer.children.end(),
                       [](const LayerPtr& c) { return hasCutPath(*c); });
}

bool OutputLayerHandler::currentPrintable() {
    Application* app = Application::instance();
    OutputProvider* hub = app ? app->outputProvider() : nullptr;
    return hub && hub->isPrintable();
}

std::optional<QRectF> OutputLayerHandler::currentReference(bool printable) {
    Application* app = Application::instance();
    OutputBoard* board = app ? app->getTypeBoard<OutputBoard>() : nullptr;
    if (!board || !board->cutPadWorkLayer) return std::nullopt;
    return printable ? board->cutPadWorkLayer->materialAreaBounds() : board->cutPadWorkLayer->workAreaBounds();
}

CutTaskPtr OutputLayerHandler::getLayerCutTaskModel(const std::shared_ptr<GroupLayer>& group, CutTaskListArgs& cutArgs,
                                                    bool mirror) {
    // The mode is read once and used for both arguments, so the page and the rectangle can't
    // disagree.
    const bool printable = currentPrintable();
    return getLayerCutTaskModel(group, cutArgs, mirror, printable, currentReference(printable));
}

QStringList OutputLayerHandler::contentPieces(const LayerData& group, qsizetype& length) {
    QStringList pieces;
    // Reset before the early return, so a hidden group reports 0. A visible group without usable
    // children gives 7, the two tags alone.
    length = 0;
    if (!group.isVisible() || group.isDeleted()) return pieces;
    pieces.reserve(qsizetype(group.children.size()) + 2);
    pieces.append(QStringLiteral("<g>"));
    for (const LayerPtr& child : group.children) {
        if (std::optional<QString> s = child->toSvgString()) pieces.append(std::move(*s));
    }
    pieces.append(QStringLiteral("</g>"));
    for (const QString& p : pieces) length += p.size();
    return pieces;
}

CutTaskPtr OutputLayerHandler::getLayerCutTaskModel(const std::shared_ptr<GroupLayer>& group, CutTaskListArgs& cutArgs,
                                                    bool mirror, bool printable,
                                                    const std::optional<QRectF>& reference, bool ownsShapes) {
    // Set before the check below, so a print job passes without dimensions from the caller. The
    // change stays in cutArgs even if no task results.
    if (printable) cutArgs.dimensions = {595.3, 841.9};
    if (!group || cutArgs.dimensions.isEmpty()) {
        Log::e(kHandlerTag, QStringLiteral("no group or page size: no task"));
        return nullptr;
    }
    const double w = cutArgs.dimensions.first();
    const double h = cutArgs.dimensions.last();
    // A mat without its area (or a collapsed one) has no scale: a task would carry inf or nan.
    if (!reference || !(reference->width() > 0) || !std::isfinite(w / reference->width()) || !std::isfinite(h)) {
        Log::e(kHandlerTag, QStringLiteral("the mat has no usable work or material area: no task"));
        return nullptr;
    }
    // The width alone sets the scale, for both axes; the height only enters the view box and the
    // flip.
    const double s = w / reference->width();
    // With ownsShapes the caller's group itself is moved, so it can't serve for a second task.
    const LayerPtr copy = ownsShapes ? LayerPtr(group) : group->copyWith();
    // The move to the origin applies first, then the scale. With w 600 and a rectangle 300 wide
    // starting at 10, s is 2 and x 60 becomes 100.
    const Matrix4 toPage = Matrix4::scaling(s, s) * Matrix4::translation(-reference->left(), -reference->top());
    // A job of bare moves (or of shapes left where they were) would run and report done with
    // nothing cut.
    const bool placed = copy->acceptsTransform(toPage);
    if (placed) copy->applyTransform(toPage);
    // Tested after the move, so coordinates that became infinite on the way are caught too.
    if (!placed || !hasCutPath(*copy)) {
        Log::e(kHandlerTag, QStringLiteral("the group has nothing to cut: no task"));
        return nullptr;
    }
    qsizetype length = 0;
    const QStringList pieces = contentPieces(*copy, length);

    QString preview;
    preview.reserve(length + 50);
    preview += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\">");
    for (const QString& p : pieces) preview += p;
    preview += QStringLiteral("</svg>");

    const QString hText = NumberText::shortest(h);
    QString device;
    device.reserve(length + 200);
    device += QStringLiteral("<svg xmlns=\"");
    device += QStringLiteral("http://www.w3.org/2000/svg");
    device += QStringLiteral("\" viewBox=\"0 0 ");
    device += NumberText::shortest(w);
    device += QLatin1Char(' ');
    device += hText;
    device += QStringLiteral("\"> <g transform=\"");
    // This matrix maps y to h - y: on a page 800 high, y 100 becomes 700. The preview gets neither
    // the flip nor a view box.
    device += QStringLiteral("matrix(1,0,0,");
    device += QStringLiteral("-1");
    device += QStringLiteral(",0.00,");
    device += hText;
    device += QLatin1Char(')');
    device += QStringLiteral(" rotate(0)\">");
    for (const QString& p : pieces) device += p;
    device += QStringLiteral("</g></svg>\n        ");

    cutArgs.svg = device;
    // Mirroring travels only as this flag; the SVG text is the same either way.
    cutArgs.flipX = mirror;
    const QString taskId = GlobalInstance::instance().uuid.v4();
    if (printable) {
        CutTaskSeekMarkSvgModel::Args a;
        a.deviceId = cutArgs.deviceId;
        a.showTaskSvgString = preview;
        return std::make_shared<CutTaskSeekMarkSvgModel>(cutArgs, taskId, a);
    }
    CutTaskListSvgModel::Args a;
    a.cutArgs = cutArgs;
    a.taskId = taskId;
    a.deviceId = cutArgs.deviceId;
    a.showTaskSvgString = preview;
    return std::make_shared<CutTaskListSvgModel>(a);
}

// Builds the same wrapper that getLayerCutTaskModel writes piece by piece, so a change to the
// format has to be made in both.
QString OutputLayerHandler::deviceSvg(double w, double h, const QString& content) {
    const QString hText = NumberText::shortest(h);
    QString out;
    out.reserve(content.size() + 160);
    out += QStringLiteral("<svg xmlns=\"");
    out += QStringLiteral("http://www.w3.org/2000/svg");
    out += QStringLiteral("\" viewBox=\"0 0 ");
    out += NumberText::shortest(w);
    out += QLatin1Char(' ');
    out += hText;
    out += QStringLiteral("\"> <g transform=\"");
    out += QStringLiteral("matrix(1,0,0,");
    out += QStringLiteral("-1");
    out += QStringLiteral(",0.00,");
    out += hText;
    out += QLatin1Char(')');
    out += QStringLiteral(" rotate(0)\">");
    out += content;
    out += QStringLiteral("</g></svg>\n        ");
    return out;
}

QString OutputLayerHandler::previewSvg(const QString& content) {
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\">") + content + QStringLiteral("</svg>");
}

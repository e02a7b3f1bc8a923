/*
 * Carries out layer commands on the current board: copy and paste, file import, text to shape
 * conversion, and the grid and print preview layers. An import is a chain of futures: a path is
 * picked, the file is checked and read, then SVG text goes to the layer provider and raster bytes
 * to the installed handler. Its failures are logged and end as `none`. A flag shared by all
 * objects stops a second pick while one is pending. Commands look up the board when they run, also
 * after an asynchronous wait, and do nothing to layers without one.
 */
#include "core/graphic/operation/layer_common_operation.h"

#include <QFile>
#include <QFileDialog>
#include <QPromise>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/dirty_event.h"
#include "core/graphic/history/text_to_shap_layer_history.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/feature/nv_painting_grid_show_layer.h"
#include "core/graphic/layer/feature/nv_painting_grid_style_layer.h"
#include "core/graphic/layer/feature/nv_print_pre_mark_layer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "foundation/log/log.h"
#include "core/utils/event_utils.h"
#include "core/utils/user_notice.h"
#include "localization/string_ext.h"

namespace {
// Set from the start of importLocalFile until its result is known. It lives outside the class
// because the commands run on short-lived objects; dropped files do not touch it.
bool s_picking = false;

// Built on first use. While it holds no function, pickFile opens the system dialog.
LayerCommonOperation::FilePicker& filePicker() {
    static LayerCommonOperation::FilePicker picker;
    return picker;
}

LayerCommonOperation::RasterFileHandler& rasterHandler() {
    static LayerCommonOperation::RasterFileHandler handler;
    return handler;
}

// Context of the import continuations; lives as long as the process.
QObject* importContext() {
    // Never deleted on purpose: a continuation whose context object is destroyed does not run, and
    // its chain would be cancelled.
    static QObject* context = new QObject();
    return context;
}

// The system dialog, opened without blocking the event loop.
QFuture<std::optional<QString>> systemFilePicker(const QStringList& extensions) {
    // The promise has to outlive this function. The `finished` handler shares it, so the returned
    // future stays pending until the dialog closes.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QWidget* parent = Application::instance() ? Application::instance()->context() : nullptr;
    auto* dialog = new QFileDialog(parent);
    // The dialog deletes itself on closing, which matters when there is no parent widget to own
    // it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    QStringList patterns;
    for (const QString& e : extensions) patterns << QStringLiteral("*.") + e;
    // The extensions svg and png give the filter "(*.svg *.png)".
    dialog->setNameFilter(QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' '))));
    // Cancelling is an answer, not a failure: it delivers an empty optional, so the import chain
    // goes on and ends as `none`.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, promise](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty()) promise->addResult(std::optional<QString>(files.front()));
        else promise->addResult(std::optional<QString>());
        promise->finish();
    });
    dialog->open();
    return promise->future();
}

// The two import errors are tested first because they have a better text for the log than the
// general what().
QString describe(const QException& e) {
    if (auto local = dynamic_cast<const LocalFileError*>(&e)) return local->message;
    if (dynamic_cast<const SvgImportError*>(&e)) return QStringLiteral("the SVG file could not be parsed or held nothing readable");
    return QString::fromUtf8(e.what());
}

// Told to the user; the reason goes to the log.
QFuture<LocalFileType> couldNotOpen(const QString& reason) {
    UserNotice::showError(StringExt::localString(QStringLiteral("THE_FILE_COULD_NOT_BE_OPENED")));
    // The reason is not logged here. It travels in the failed future until loggingFailures writes
    // it.
    return QtFuture::makeExceptionalFuture<LocalFileType>(LocalFileError(reason));
}

// The failures of an import end in the error log and `none`.
QFuture<LocalFileType> loggingFailures(QFuture<LocalFileType> future) {
    // QException derives from std::exception, so it is handled first to get its text from
    // describe. A handled failure becomes the value `none`, and the second handler is then passed
    // over.
    return future
        .onFailed(importContext(),
                  [](const QException& e) {
                      Log::e(LayerCommonOperation::kLogTag, describe(e));
                      return LocalFileType::none;
                  })
        .onFailed(importContext(), [](const std::exception& e) {
            Log::e(LayerCommonOperation::kLogTag, QString::fromUtf8(e.what()));
            return LocalFileType::none;
        });
}

// Where a new layer goes so that an overlay on top of the list stays on top; none: at the end.
std::optional<int> belowTopOverlay(const LayerProvider& provider) {
    // With five layers, a top index of 4 means that an overlay holds the last place, and the new
    // layer goes in at 4. A top index of 5 gives none, and the layer is appended.
    const int top = provider.topIndex();
    return top < int(provider.layers.size()) ? std::optional<int>(top) : std::nullopt;
}


// The layer whose child list directly holds the id (depth first through every container).
LayerPtr findContainerOf(const LayerList& list, const QString& id) {
    // Returns the direct parent, not the outermost container. An id that stands in the given list
    // itself gives null, since only child lists are compared.
    for (const LayerPtr& l : list) {
        for (const LayerPtr& c : l->children) {
            if (c->id == id) return l;
        }
        if (LayerPtr found = findContainerOf(l->children, id)) return found;
    }
    return nullptr;
}
}  // namespace

// Setting an empty function brings the system dialog back.
void LayerCommonOperation::setFilePicker(FilePicker picker) { filePicker() = std::move(picker); }

void LayerCommonOperation::setRasterFileHandler(RasterFileHandler handler) { rasterHandler() = std::move(handler); }

bool LayerCommonOperation::isPicking() { return s_picking; }

QFuture<std::optional<QString>> LayerCommonOperation::pickFile(const QStringList& extensions) {
    const FilePicker& picker = filePicker();
    return picker ? picker(extensions) : systemFilePicker(extensions);
}

void LayerCommonOperation::createLayer(const LayerPtr& layer) {
    PaintingBoard* board = Application::currentBoard();
    if (!board || !layer) return;
    board->layerProvider->addLayer(layer, true);
}

void LayerCommonOperation::layerUndo() {
    if (PaintingBoard* board = Application::currentBoard()) board->layerProvider->undo();
}

void LayerCommonOperation::layerRedo() {
    if (PaintingBoard* board = Application::currentBoard()) board->layerProvider->redo();
}

// The copies are returned without being added to the board; doPasteLayer can place them. The
// selected flag moves from each source to its copy, but the board's select provider is not told.
LayerList LayerCommonOperation::doCopyLayer(const LayerList& layers) {
    LayerList copies;
    copies.reserve(layers.size());
    for (const LayerPtr& source : layers) {
        source->setSelected(false);
        LayerPtr copy = source->copyWith();
        // The copy becomes the root of its own tree: its ancestor id is its own new place, not the
        // source's container.
        copy->updateLayerAncestorId(copy->id);
        copy->setSelected(true);
        copy->fakePaint = false;
        copies.push_back(copy);
    }
    return copies;
}

void LayerCommonOperation::doPasteLayer(const LayerList& layers) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    LayerProvider& provider = *board->layerProvider;
    // Measured under a temporary group without stamping their ancestor ids.
    GroupLayer measure;
    measure.children = layers;
    const std::optional<QRectF> r = measure.boundingBox();
    // The layers are only borrowed for the measurement and leave the temporary group before they
    // are moved and added.
    measure.children.clear();

    const std::optional<int> index = belowTopOverlay(provider);

    if (!r) {
        Log::d(kLogTag, QStringLiteral("layer boundingBox is empty"));
    } else {
        const std::optional<QPointF> m = board->gestureProvider->mousePos;
        // Puts the top left corner of the whole set at the mouse: a corner at (100, 50) and a
        // mouse at (130, 90) give a move of (30, 40). All layers take the same move, so their
        // distances stay. With no mouse position the set shifts by a fixed step.
        const QPointF d = m ? *m - r->topLeft() : QPointF(kPasteShift, kPasteShift);
        const Matrix4 move = Matrix4::translation(d.x(), d.y());
        for (const LayerPtr& l : layers) l->transform(move);
    }
    // Below an overlay each layer goes one place further up, so the copies keep their paint order.
    int k = 0;
    for (const LayerPtr& l : layers) {
        l->updateLayerAncestorId(l->id);
        l->setSelected(true);
        // With index 4, three layers go in at 4, 5 and 6 and the overlay ends at 7. A fixed index
        // would reverse their order.
        provider.addLayer(l, true, index ? std::optional<int>(*index + k) : std::nullopt);
        ++k;
    }
    SelectProvider& selector = *board->selectProvider;
    // The mode is switched before the selection is replaced, so several pasted layers are selected
    // in multiple mode. One layer leaves the mode unchanged.
    if (layers.size() > 1) selector.mode = SelectorMode::multiple;
    selector.replaceAllLayers(layers);
    board->redrawOverLayer(selector.selected);
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}

// Unlike doPasteLayer, this makes the copies itself and applies no move to them. It returns them
// so that the caller can go on working with them.
LayerList LayerCommonOperation::doCopyAndPasteLayer(const LayerList& layers) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return {};
    LayerProvider& provider = *board->layerProvider;
    LayerList copies;
    for (const LayerPtr& source : layers) {
        source->setSelected(false);
        LayerPtr copy = source->copyWith();
        copy->updateLayerAncestorId(copy->id);
        // Looked up again for every copy: each insertion pushes the overlay one place up, so the
        // next copy lands above the one before.
        const std::optional<int> index = belowTopOverlay(provider);
        copy->layerHelper.needsPlacement = false;
        copy->setSelected(true);
        provider.addLayer(copy, true, index);
        // No drag is under way: a copy left drawing its picture would take the nudges that follow
        // into the picture alone, and lose them at the next press.
        copy->fakePaint = false;
        copies.push_back(copy);
    }
    board->selectProvider->replaceAllLayers(copies);
    return copies;
}

// The checks run from existence to size to format, and the content is read only after all of them.
// A wrong size or format tells the user and gives a finished `none`; a file that cannot be opened
// gives a failed future.
QFuture<LocalFileType> LayerCommonOperation::localFileHandle(const QString& path) {
    QFile file(path);
    // A stale drop, or a file removed after it was picked, is one that cannot be opened.
    if (!file.exists()) return couldNotOpen(QStringLiteral("cannot open file, no such file: '%1'").arg(path));
    // A file of exactly the limit is still accepted.
    if (file.size() > kMaxImportBytes) {
        UserNotice::showError(StringExt::localString(QStringLiteral("THE_FILE_CANNOT_BE_LARGER_THAN_5_MB")));
        return QtFuture::makeReadyFuture(LocalFileType::none);
    }
    const bool svg = path.endsWith(QStringLiteral(".svg"));
    const bool raster = !svg && (path.endsWith(QStringLiteral(".png")) || path.endsWith(QStringLiteral(".jpg")) ||
                                 path.endsWith(QStringLiteral(".jpeg")) || path.endsWith(QStringLiteral(".webp")));
    if (!svg && !raster) {
        UserNotice::showError(StringExt::localString(QStringLiteral("THE_FILE_FORMAT_IS_INCORRECT")));
        return QtFuture::makeReadyFuture(LocalFileType::none);
    }
    if (!file.open(QIODevice::ReadOnly))
        return couldNotOpen(QStringLiteral("cannot open file '%1': %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (raster) {
        // The raster path ends here: the bytes go to the handler and no layer is added by this
        // method. The result is `raster` even when no handler is installed.
        if (const RasterFileHandler& handler = rasterHandler()) handler(bytes);
        else Log::d(kLogTag, QStringLiteral("no image conversion dialog to open"));
        return QtFuture::makeReadyFuture(LocalFileType::raster);
    }
    PaintingBoard* board = Application::currentBoard();
    if (!board) return QtFuture::makeReadyFuture(LocalFileType::none);
    // The continuation takes the future itself, not its value, so it also runs when adding the
    // layers failed.
    return board->layerProvider->addLayerFromSvgString(QString::fromUtf8(bytes))
        .then(importContext(), [](QFuture<void> added) {
            try {
                // Rethrows the stored failure, which is what brings the catch blocks below into
                // play.
                added.waitForFinished();
            } catch (const SvgImportError& e) {
                UserNotice::showError(StringExt::localString(
                    e.overLimit ? QStringLiteral("THE_FILE_IS_TOO_LARGE_OR_TOO_COMPLEX")
                                : QStringLiteral("NOTHING_IN_THE_FILE_COULD_BE_READ")));
                // The user has been told; throwing again keeps the failure in the future, so that
                // the callers' loggingFailures can log it and answer `none`.
                throw;
            } catch (...) {
                // The file did not parse or held nothing readable: nothing was added.
                UserNotice::showError(StringExt::localString(QStringLiteral("NOTHING_IN_THE_FILE_COULD_BE_READ")));
                throw;
            }
            return LocalFileType::svg;
        });
}

QFuture<LocalFileType> LayerCommonOperation::importLocalFile(int delayMs) {
    // A second request while one is pending is answered at once and opens no dialog.
    if (s_picking) return QtFuture::makeReadyFuture(LocalFileType::none);
    s_picking = true;
    const QStringList extensions{QStringLiteral("svg"), QStringLiteral("png"), QStringLiteral("jpg"),
                                 QStringLiteral("jpeg"), QStringLiteral("webp")};
    QFuture<std::optional<QString>> picked;
    if (delayMs <= 0) {
        picked = pickFile(extensions);
    } else {
        auto wait = std::make_shared<QPromise<void>>();
        wait->start();
        // The timer only finishes an empty promise, so the event loop keeps running during the
        // delay and the picker opens in the continuation.
        QTimer::singleShot(delayMs, importContext(), [wait] { wait->finish(); });
        picked = wait->future().then(importContext(), [extensions] { return pickFile(extensions); }).unwrap();
    }
    // The handler returns a future of its own; unwrap makes the chain wait for that inner result
    // instead of ending when the file is merely picked.
    QFuture<LocalFileType> handled = picked
                                         .then(importContext(),
                                               [](const std::optional<QString>& path) {
                                                   if (!path || path->isEmpty())
                                                       return QtFuture::makeReadyFuture(LocalFileType::none);
                                                   return LayerCommonOperation().localFileHandle(*path);
                                               })
                                         .unwrap();
    // The flag is cleared after loggingFailures has turned failures into values. Placed before it,
    // this step would be skipped on a failed import, and every later import would be answered with
    // `none`.
    return loggingFailures(handled).then(importContext(), [](LocalFileType type) {
        s_picking = false;
        return type;
    });
}

QFuture<LocalFileType> LayerCommonOperation::deskDropLocalFile(const QString& path) {
    // Shares the checks and logging of a picked file but not the picking flag, so a drop also
    // works while the dialog is open.
    return loggingFailures(localFileHandle(path));
}

void LayerCommonOperation::pathToShapeLayer() {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    LayerProvider& provider = *board->layerProvider;
    SelectProvider& selector = *board->selectProvider;
    LayerList shapes;
    for (const std::shared_ptr<TextLayer>& text : selector.selectedLayers<TextLayer>()) {
        // Classes derived from TextLayer also match the selection query; they are not converted.
        if (!isExactly<TextLayer>(text)) continue;
        // The list that directly holds the text, either the board's own or a container's. The
        // shape is added to this same list, so the nesting level stays.
        LayerList* holder = LayerProvider::_findLayerById(provider.layers, text->id);
        if (!holder) continue;
        // The style is copied, so later edits of the shape do not reach the style of the text kept
        // for undo.
        auto shape = std::make_shared<ShapeLayer>(Paths::from(text->path), text->pathStyle.copyWith());
        shape->path.setFillType(text->path.fillType());
        shape->setSelected(true);
        shape->layerHelper.selectedStroke.reset();
        shape->fakePaint = false;
        shape->updateProperties(Matrix4::identity());
        // Inside a container the shape takes the text's place in the tree (ancestor id included).
        LayerPtr container = isTopLevel(*text) ? nullptr : findContainerOf(provider.layers, text->id);
        // A null container with index -1 marks a text at the top level in the history record.
        int index = -1;
        if (container) {
            shape->updateLayerAncestorId(text->ancestorId);
            const auto it = std::find(holder->begin(), holder->end(), LayerPtr(text));
            // Must be read before the text is erased below, while it still has a position in the
            // list.
            index = int(it - holder->begin());
        }
        holder->push_back(shape);
        if (const auto& listener = LayerProvider::newLayerDataListener()) listener(shape, std::nullopt);
        provider.registerLayer(shape);
        const QString textId = text->id;
        // This drops only the list's reference. The history record below holds both the text and
        // the shape, so either can be put back.
        std::erase_if(*holder, [&](const LayerPtr& l) { return l->id == textId; });
        QHash<QString, TextToShapLayerHistory::LayerVector> record;
        record.insert(QStringLiteral("path"), {text, shape});
        provider.pushHistory(std::make_shared<TextToShapLayerHistory>(record, container, index));
        shapes.push_back(shape);
    }
    // The new selection is exactly the converted shapes, as the texts they replace are no longer
    // in the tree.
    selector.replaceAllLayers(shapes);
    board->redrawOverLayer(selector.selected);
    eventBus().fireNew<CanvasDirtyEvent>();
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}

void LayerCommonOperation::updateGridLayer(const std::optional<QSizeF>& size) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    LayerProvider& provider = *board->layerProvider;
    const auto isGridShow = [](const LayerPtr& l) { return dynamic_cast<const NvPaintingGridShowLayer*>(l.get()); };
    const int styleIndex =
        provider.indexWhere([](const LayerPtr& l) { return dynamic_cast<const NvPaintingGridStyleLayer*>(l.get()); });
    auto* style = styleIndex < 0 ? nullptr
                                 : static_cast<NvPaintingGridStyleLayer*>(provider.layers[size_t(styleIndex)].get());
    // No size means no grid: the style layer stays but loses its size, and the grid layer is
    // removed.
    if (!size) {
        if (style) style->gridSize.reset();
        if (provider.indexWhere(isGridShow) >= 0) provider.removeWhere(isGridShow);
        return;
    }
    // The old grid goes first, so a change of size replaces it instead of stacking a second one.
    provider.removeWhere(isGridShow);
    if (!style) return;
    // While a grid layer is shown the style layer holds a zero size, which differs from the absent
    // size of the branch above.
    style->gridSize = QSizeF(0, 0);
    const std::shared_ptr<GestureData>& gesture = board->gestureProvider->gestureData;
    auto grid = std::make_shared<NvPaintingGridShowLayer>(gesture, *size);
    // The grid starts at the ruler's origin, not at the canvas origin.
    grid->transform(Matrix4::translation(gesture->rulerOrigin.x(), gesture->rulerOrigin.y()));
    // The index found at the start still fits after the removal, because the grid is inserted
    // directly after the style layer and so does not shift it.
    provider.addPreLayer(grid, styleIndex + 1);
}

// Returned by reference so that the owner of the page setup can fill in the hooks. Unset hooks
// count as preset 0 and no design area.
LayerCommonOperation::PageSetupHooks& LayerCommonOperation::pageSetupHooks() {
    static PageSetupHooks hooks;
    return hooks;
}

void LayerCommonOperation::createLayerUpdateGridLayer() {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    const PageSetupHooks& hooks = pageSetupHooks();
    const int preset = hooks.preset ? hooks.preset() : 0;
    const double z = board->getScale();
    // The wide preset steps one quarter down from the usual zoom, the others go to it.
    const double delta = preset == kWidePreset ? kWidePresetZoomStep : std::abs(kPageSetupZoom - z);
    const ZoomAction action = z >= kPageSetupZoom ? ZoomAction::zoomIn : ZoomAction::zoomOut;
    board->post(*EventUtils::zoomByAction(action, delta));
    // Without a design area this call removes the grid instead of drawing one.
    updateGridLayer(hooks.designArea ? hooks.designArea() : std::nullopt);
}

QFuture<void> LayerCommonOperation::createPrePrintLayer(const std::optional<QSizeF>& size, bool shown) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return QtFuture::makeReadyFuture();
    const auto isPreMark = [](const LayerPtr& l) { return dynamic_cast<const NVPrintPreMarkLayer*>(l.get()); };
    // Runs before `shown` is tested, so hiding the preview and replacing it take the same path.
    board->layerProvider->removeWhere(isPreMark, true);
    if (!shown) return QtFuture::makeReadyFuture();
    // Built now and captured by value: the continuation runs after this call, when the reference
    // to the size may no longer be valid.
    const std::optional<QRectF> page = size ? std::optional<QRectF>(QRectF(QPointF(0, 0), *size)) : std::nullopt;
    // The board may change while the asset loads: the preview goes to the board current then.
    return loadAsset(QStringLiteral("assets/svg/pre_patrol_print.svg"))
        .then(importContext(), [](const QString& svg) { return SvgParse().parseToTree(svg); })
        .unwrap()
        .then(importContext(), [page](const SvgParseResponse& response) {
            PaintingBoard* board = Application::currentBoard();
            // A pattern that failed to parse has no root; the preview is then left out without an
            // error.
            if (!board || !response.root) return;
            const double z = board->getScale();
            // Scales the pattern's first child by the zoom at this moment, not by the zoom when
            // the command was given.
            if (!response.root->children.empty()) response.root->children.front()->transform(Matrix4::scaling(z, z));
            auto preview = std::make_shared<NVPrintPreMarkLayer>(QColor(Qt::white), response.root, page);
            const QPointF origin = board->gestureProvider->gestureData->rulerOrigin;
            preview->transform(Matrix4::translation(origin.x(), origin.y()));
            LayerProvider& provider = *board->layerProvider;
            const int index = provider.gridLayerIndex();
            // The preview goes directly above the grid layer; on a board without one it is
            // dropped.
            if (index >= 0) provider.addPreLayer(preview, index + 1);
        });
}

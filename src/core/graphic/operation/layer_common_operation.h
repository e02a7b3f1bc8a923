#pragma once
// The general edit commands of the design canvas: adding a layer, undo and redo, copy, paste and
// duplicate, importing a local SVG or bitmap file, and turning texts into outlines. Stateless: one
// object per command; every operation acts on the current board.
#include <QByteArray>
#include <QFuture>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/layer/layer_data.h"

class PaintingBoard;

// What an import did: nothing, an SVG added to the board, a bitmap handed to the conversion dialog.
enum class LocalFileType { none, svg, raster };

// A local file that could not be read (missing, no access).
class LocalFileError : public QException {
public:
    explicit LocalFileError(QString message) : message(std::move(message)) {}
    void raise() const override { throw *this; }
    LocalFileError* clone() const override { return new LocalFileError(*this); }
    QString message;
};

class LayerCommonOperation : public LayerMixin {
public:
    static constexpr double kPasteShift = 30;
    static constexpr qint64 kMaxImportBytes = 5242880;
    static constexpr double kPageSetupZoom = 0.75;
    static constexpr int kWidePreset = 2;
    static constexpr double kWidePresetZoomStep = 0.25;
    static inline const QString kLogTag = QStringLiteral("layer_common");

    // The system open-file dialog for one file of these extensions: the picked path, or none when
    // the user cancels.
    using FilePicker = std::function<QFuture<std::optional<QString>>(const QStringList& extensions)>;
    // Opens the image conversion dialog for picked or dropped bitmap bytes (the basic tool bar).
    using RasterFileHandler = std::function<void(const QByteArray& bytes)>;

    // Seams; an empty function restores the default (the system dialog; no raster handler).
    static void setFilePicker(FilePicker picker);
    static void setRasterFileHandler(RasterFileHandler handler);
    // True from an ask for a file until the picker has closed.
    static bool isPicking();
    // Asks the file picker (the seam, else the system dialog) for one file of these extensions.
    static QFuture<std::optional<QString>> pickFile(const QStringList& extensions);

    LayerCommonOperation() = default;

    // Adds the layer on top with one creation record.
    void createLayer(const LayerPtr& layer);
    void layerUndo();
    void layerRedo();

    // Fresh top-level copies (new ids), selected; the sources are deselected. Nothing is added.
    LayerList doCopyLayer(const LayerList& layers);
    // Places copied layers on the current board: their top-left on the last mouse position, or
    // 30 units right and down; one creation record per layer; they become the selection.
    void doPasteLayer(const LayerList& layers);
    // Copies lying on their sources, just below the selection frame; one record per copy.
    LayerList doCopyAndPasteLayer(const LayerList& layers);

    // Import through the file picker, opened after `delayMs`; the picking counts from the call. A
    // second call meanwhile answers none.
    QFuture<LocalFileType> importLocalFile(int delayMs = 0);
    // Import of one path: files over 5 MiB and unknown suffixes are refused with an error toast.
    // The future fails when the file cannot be read or the SVG does not parse.
    QFuture<LocalFileType> localFileHandle(const QString& path);
    // A dropped file: as localFileHandle, failures logged and answered with none.
    QFuture<LocalFileType> deskDropLocalFile(const QString& path);

    // Replaces every selected text by an outline shape, one record per text.
    void pathToShapeLayer();

    // Page setup: shows the design-area grid of that size, or hides it.
    void updateGridLayer(const std::optional<QSizeF>& size);
    // Page-setup start: the chosen design area's zoom move and grid on a newly painted board.
    void createLayerUpdateGridLayer();
    // What the page setup gives a new board (core cannot name the page's controller): its preset
    // (registering the page setup when needed), then the design area's size after the zoom move.
    struct PageSetupHooks {
        std::function<int()> preset;
        std::function<std::optional<QSizeF>()> designArea;
    };
    static PageSetupHooks& pageSetupHooks();
    // Shows or removes the registration-mark preview on the page.
    QFuture<void> createPrePrintLayer(const std::optional<QSizeF>& size, bool shown);
};

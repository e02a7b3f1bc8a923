#pragma once
// The picture of a board's design layers, kept between frames while nothing they paint changes.
// Repaints of an unchanged design (hover, rubber band, frame, cursor) then cost one image blit
// instead of thousands of path fills. Whether anything changed is decided every frame from what
// the layers paint (kind, flags, paths, styles, matrices, images), not from notifications, so a
// change that nobody announced still shows. A frame in which every layer only moved by one whole
// pixel translation (a pan) moves the picture and paints just the uncovered strips; any other move
// of the same layers (a zoom step, a fractional pan), a drag of shapes, and a new picture (after
// an edit) paint the shapes in bands on several threads, while this thread hands out the paint
// numbers and snapshots in paint order as a single-threaded paint would.
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <vector>
#include <QSizeF>
#include <QTransform>
#include <cstdint>
#include <optional>

#include "core/graphic/layer/layer_data.h"

class ShapeLayer;


class BoardPaintCache {
public:
    // Runs with fewer leaves are painted directly: cheap enough, and exact to the pixel.
    static constexpr int kMinLeaves = 512;

    // Paints layers[first, last) (design layers, in paint order) onto the canvas, from the kept
    // picture when it still shows them, else directly or through a new picture.
    void paintRun(QPainter& canvas, const QSizeF& size, const LayerList& layers, std::size_t first, std::size_t last,
                  const std::optional<LayerOutlineStyle>& style);
    // Paints a board's whole list: feature layers themselves, the first run of design layers
    // between them through `paintRun` (the usual single run of a design), later runs directly.
    void paintList(QPainter& canvas, const QSizeF& size, const LayerList& list,
                   const std::optional<LayerOutlineStyle>& style);
    // Forgets the picture (the next frame paints the layers again).
    void invalidate() { _valid = false; }
    bool lastFrameFromCache() const { return _lastHit; }
    // The last frame moved the kept picture and painted only the strips the move uncovered.
    bool lastFrameShifted() const { return _lastShifted; }
    // The last frame painted the whole run in bands on several threads: a zoom step or fractional
    // pan (same layers as the kept picture, moved otherwise than by whole pixels), a drag of shapes,
    // or a new picture of a design of shapes, folders and groups.
    bool lastFrameThreaded() const { return _lastThreaded; }
    // The last frame drew a dragged folder, all the run paints, from the image of its children that
    // an earlier frame of the drag painted (moved by whole pixels since).
    bool lastFrameFromFolderImage() const { return _lastFromFolderImage; }

private:
    bool _shiftAndPaintExposed(const QSizeF& size, double dpr, const LayerList& layers, std::size_t first,
                               std::size_t last, const std::optional<LayerOutlineStyle>& style,
                               const std::vector<double>& pts, const std::vector<QRectF>& reach, std::int64_t start);
public:
    // A shape the bands paint: how far its paint reaches, and for a child of a dragged folder the
    // folder's placement (an index into the frame's placements) and the style its picture keeps.
    struct Leaf {
        const ShapeLayer* shape = nullptr;
        QRectF reach;
        int placement = -1;
        const std::optional<LayerOutlineStyle>* style = nullptr;
    };

private:
    // Paints the leaves into `target`, whose top-left pixel is the view's pixel `origin`.
    void _paintOnThreads(const QSizeF& size, QPainter::RenderHints hints, const LayerList& layers, std::size_t first,
                         std::size_t last, const std::optional<LayerOutlineStyle>& style,
                         const std::vector<Leaf>& leaves, const std::vector<QTransform>& placements, QImage& target,
                         QPoint origin = QPoint());
    // A drag frame of one folder that is all the run paints: drawn from the image of its children
    // while the drag only moves it, that image painted on the drag's first frame. False when the
    // frame is not such a frame (then painted in the bands as any drag).
    bool _paintLoneDraggedFolder(QPainter& canvas, const QSizeF& size, const LayerList& layers, std::size_t first,
                                 std::size_t last, const std::optional<LayerOutlineStyle>& style,
                                 const std::vector<Leaf>& leaves, const std::vector<QTransform>& placements,
                                 const std::vector<std::uint64_t>& content);
    void _forgetDraggedFolder();

    QImage _image;
    std::uint64_t _key = 0;
    // Hash of all but the positions, and the positions, of what the picture shows.
    std::uint64_t _structure = 0;
    std::vector<double> _pts;
    // Paint numbers taken before each layer of the run, counted from the run's first.
    std::vector<std::int64_t> _starts;
    QPainter::RenderHints _hints;
    bool _lastShifted = false;
    bool _lastThreaded = false;
    bool _valid = false;
    bool _lastHit = false;
    // Paint numbers the run took when it was painted, handed out again on a cached frame.
    std::int64_t _consumed = 0;
    // The dragged folder's image: its top-left in view pixels at the placement it was painted at,
    // what its children painted then, and the placement of the frame before.
    QImage _folderImage;
    QPoint _folderOrigin;
    QTransform _folderPlacement;
    std::uint64_t _folderKey = 0;
    bool _folderValid = false;
    std::optional<QTransform> _lastPlacement;
    bool _lastFromFolderImage = false;
};

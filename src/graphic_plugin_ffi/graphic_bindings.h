#pragma once
// The native SVG and text outline library, loaded by name at run time (never linked).
// Each C function is looked up by its symbol name on its first call and kept.
#include <QString>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

class QLibrary;

// Opaque handles of the library.
struct ResvgOptions;
struct ResvgRenderTree;
struct ResvgRenderNode;
struct ResvgNodeKind;
struct ResvgRenderGroup;
struct ResvgRenderPath;
struct ResvgRenderImage;
struct ResvgRenderText;

// The library could not be loaded, or lacks a function.
class GraphicLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GraphicBindings {
public:
    using TreeCallback = void (*)(ResvgRenderTree*);
    using ErrorCallback = void (*)(const char*);
    using NodeCallback = void (*)(ResvgRenderNode*);
    using GroupCallback = void (*)(ResvgRenderGroup*);
    using PathCallback = void (*)(ResvgRenderPath*);
    using ImageCallback = void (*)(ResvgRenderImage*);
    using TextCallback = void (*)(ResvgRenderText*);
    using PointCallback = void (*)(double, double);
    using QuadCallback = void (*)(double, double, double, double);
    using CubicCallback = void (*)(double, double, double, double, double, double);
    using CloseCallback = void (*)();
    using TransformCallback = void (*)(double, double, double, double, double, double);
    using FillCallback = void (*)(int, int, int, int, int);
    using StrokeCallback = void (*)(int, int, int, int, double);
    using RasterCallback = void (*)(const unsigned char*, int);
    using TextPropertyCallback = void (*)(const char*, double, double, double, int, double, const char*, double,
                                          double);

    // The shared instance; the library is opened on the first call of any function.
    static GraphicBindings& instance();

    // The file the library is loaded from: a path or a bare name. By default the library beside
    // the executable, else "graphic" through the system's search. Setting it drops what was
    // resolved, so the next call loads from the new place.
    static void setLibraryPath(const QString& path);
    static QString libraryPath();

    ResvgOptions* resvg_options_create();
    // Releases an options object; nothing when the library has no such function.
    void graphic_options_destroy(ResvgOptions* options);
    // Lowers the node limit of parses with these options; nothing when the library has no such function.
    void graphic_options_set_max_nodes(ResvgOptions* options, int maxNodes);
    // The user units an inch is made of in parses with these options.
    void graphic_options_set_units_per_inch(ResvgOptions* options, double unitsPerInch);
    int resvg_parse_tree_from_data(const char* svg, int byteLength, ResvgOptions* options, TreeCallback onSuccess,
                                   ErrorCallback onError);
    // Whether the last parse was refused at one of the library's limits; false when the library
    // has no such function.
    bool graphic_last_parse_over_limit();
    void graphic_tree_destroy(ResvgRenderTree* tree);
    ResvgRenderNode* get_tree_root(ResvgRenderTree* tree);
    ResvgNodeKind* get_node_kind(ResvgRenderNode* node);
    int get_node_kind_kind(ResvgNodeKind* kind);
    void get_node_children(ResvgRenderNode* node, NodeCallback onChild);
    ResvgRenderPath* get_path_from_node_kind(ResvgNodeKind* kind);
    ResvgRenderImage* get_image_from_node_kind(ResvgNodeKind* kind);
    ResvgRenderText* get_text_from_node_kind(ResvgNodeKind* kind);
    void iter_tree_node(ResvgRenderTree* tree, GroupCallback onGroup, PathCallback onPath, ImageCallback onImage,
                        TextCallback onText);
    void iter_path_segments(ResvgRenderPath* path, PointCallback move, PointCallback line, CubicCallback cubic,
                            CloseCallback close);
    void path_transform(ResvgRenderPath* path, TransformCallback onTransform);
    void path_style(ResvgRenderPath* path, FillCallback onFill, StrokeCallback onStroke);
    void image_property(ResvgRenderImage* image, TransformCallback onTransform, RasterCallback onRaster);
    void text_property(ResvgRenderText* text, TransformCallback onTransform, TextPropertyCallback onProperty,
                       FillCallback onFill, StrokeCallback onStroke);
    // `letterSpace` goes between every two letters, `wordSpace` after every blank.
    int text_layout(const unsigned char* font, int fontLength, const char* text, double fontSize,
                    double letterSpace, double wordSpace, double lineSpace, int align, int alwaysZero,
                    PointCallback move, PointCallback line, QuadCallback quad, CubicCallback cubic,
                    CloseCallback close);
    void resvg_path_destroy(ResvgRenderPath* path);
    void resvg_group_destroy(ResvgRenderGroup* group);
    void resvg_image_destroy(ResvgRenderImage* image);
    void resvg_text_destroy(ResvgRenderText* text);
    void resvg_render_node_destroy(ResvgRenderNode* node);
    void resvg_node_kind_destroy(ResvgNodeKind* kind);

private:
    GraphicBindings();
    ~GraphicBindings();
    void* lookup(const char* name, bool required);
    template <typename F>
    F function(F& slot, const char* name);

    struct Functions;
    std::unique_ptr<Functions> _functions;
    QLibrary* _library = nullptr;
    // Every library loaded, by the path it was loaded from, kept for the life of the process.
    std::vector<std::pair<QString, std::unique_ptr<QLibrary>>> _loaded;
    QString _loadedFrom;
};

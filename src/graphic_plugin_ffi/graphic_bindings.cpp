/*
 * Loads the native graphic library on first use and forwards each call to the function of that
 * name in it. Every wrapper keeps the address it found in a slot, so the name is resolved once and
 * later calls go straight through. Most functions are required and throw GraphicLibraryError when
 * absent; a few are optional, and their wrappers then do nothing or answer false. Changing the
 * library path empties the slots, so the next call resolves against the new library while the old
 * one stays loaded.
 */
#include "graphic_plugin_ffi/graphic_bindings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

QString g_libraryPath;  // empty: the default places

// Prefers a library lying beside the executable. That place can be asked for only once a
// QCoreApplication exists; before that, or when no file is there, the bare name is returned, and
// QLibrary adds the platform's prefix and suffix and uses the system's search.
QString defaultLibraryPath() {
    if (QCoreApplication::instance()) {
        const QDir dir(QCoreApplication::applicationDirPath());
#if defined(Q_OS_WIN)
        const QString beside = dir.filePath(QStringLiteral("graphic.dll"));
#else
        const QString beside = dir.filePath(QStringLiteral("libgraphic.so"));
#endif
        if (QFileInfo::exists(beside))
            return beside;
    }
    return QStringLiteral("graphic");
}

}  // namespace

// One slot per native function, null until first used. The addresses are cast from void*, so the
// compiler cannot check these signatures: each must match the library's function exactly in
// parameter order and types.
struct GraphicBindings::Functions {
    ResvgOptions* (*optionsCreate)() = nullptr;
    void (*optionsDestroy)(ResvgOptions*) = nullptr;
    // The optional functions need this flag beside the slot: a null slot alone cannot tell "not
    // looked up yet" from "looked up and absent", and the lookup would be repeated on every call.
    bool optionsDestroyLooked = false;
    void (*optionsSetMaxNodes)(ResvgOptions*, int) = nullptr;
    bool optionsSetMaxNodesLooked = false;
    void (*optionsSetUnitsPerInch)(ResvgOptions*, double) = nullptr;
    int (*parse)(const char*, int, ResvgOptions*, TreeCallback, ErrorCallback) = nullptr;
    int (*lastParseOverLimit)() = nullptr;
    bool lastParseOverLimitLooked = false;
    void (*treeDestroy)(ResvgRenderTree*) = nullptr;
    ResvgRenderNode* (*treeRoot)(ResvgRenderTree*) = nullptr;
    ResvgNodeKind* (*nodeKind)(ResvgRenderNode*) = nullptr;
    int (*nodeKindKind)(ResvgNodeKind*) = nullptr;
    void (*nodeChildren)(ResvgRenderNode*, NodeCallback) = nullptr;
    ResvgRenderPath* (*pathFromKind)(ResvgNodeKind*) = nullptr;
    ResvgRenderImage* (*imageFromKind)(ResvgNodeKind*) = nullptr;
    ResvgRenderText* (*textFromKind)(ResvgNodeKind*) = nullptr;
    void (*iterTree)(ResvgRenderTree*, GroupCallback, PathCallback, ImageCallback, TextCallback) = nullptr;
    void (*pathSegments)(ResvgRenderPath*, PointCallback, PointCallback, CubicCallback, CloseCallback) = nullptr;
    void (*pathTransform)(ResvgRenderPath*, TransformCallback) = nullptr;
    void (*pathStyle)(ResvgRenderPath*, FillCallback, StrokeCallback) = nullptr;
    void (*imageProperty)(ResvgRenderImage*, TransformCallback, RasterCallback) = nullptr;
    void (*textProperty)(ResvgRenderText*, TransformCallback, TextPropertyCallback, FillCallback,
                         StrokeCallback) = nullptr;
    int (*textLayout)(const unsigned char*, int, const char*, double, double, double, double, int, int,
                      PointCallback, PointCallback, QuadCallback, CubicCallback, CloseCallback) = nullptr;
    void (*pathDestroy)(ResvgRenderPath*) = nullptr;
    void (*groupDestroy)(ResvgRenderGroup*) = nullptr;
    void (*imageDestroy)(ResvgRenderImage*) = nullptr;
    void (*textDestroy)(ResvgRenderText*) = nullptr;
    void (*renderNodeDestroy)(ResvgRenderNode*) = nullptr;
    void (*nodeKindDestroy)(ResvgNodeKind*) = nullptr;
};

// Constructor and destructor are defined here because the unique_ptr needs the complete Functions
// type to create and delete it.
GraphicBindings::GraphicBindings() : _functions(std::make_unique<Functions>()) {}

GraphicBindings::~GraphicBindings() = default;

GraphicBindings& GraphicBindings::instance() {
    static GraphicBindings bindings;
    return bindings;
}

// Takes effect at the next lookup. An empty path returns to the default places.
void GraphicBindings::setLibraryPath(const QString& path) {
    g_libraryPath = path;
    GraphicBindings& b = instance();
    // Handles from the old library may still be alive: it stays loaded, only our lookups go.
    *b._functions = Functions{};
    // An empty origin matches no path, so the next lookup chooses the library afresh even though
    // _library still points at the old one.
    b._loadedFrom.clear();
}

QString GraphicBindings::libraryPath() {
    return g_libraryPath.isEmpty() ? defaultLibraryPath() : g_libraryPath;
}

// Finds a symbol, loading or switching the library first when the wanted path is not the one in
// use. Returns null only for an optional symbol that is absent; a library that cannot be loaded
// throws even for an optional one.
void* GraphicBindings::lookup(const char* name, bool required) {
    const QString path = libraryPath();
    if (!_library || _loadedFrom != path) {
        // A library once loaded stays loaded for the life of the process: handles from it may live on.
        QLibrary* library = nullptr;
        // Going back to an earlier path finds the library already held instead of loading it
        // twice. An entry is added only when none matches, so at most one fits.
        for (const auto& [from, loaded] : _loaded)
            if (from == path) library = loaded.get();
        if (!library) {
            auto fresh = std::make_unique<QLibrary>(path);
            // On failure nothing has been recorded yet, so a later call tries to load again.
            if (!fresh->load()) {
                const std::string why = fresh->errorString().toStdString();
                throw GraphicLibraryError("cannot load the graphic library " + path.toStdString() + ": " + why);
            }
            library = fresh.get();
            // Moving the unique_ptr into the list does not move the QLibrary itself, so `library`
            // stays valid, also when the list grows later.
            _loaded.emplace_back(path, std::move(fresh));
        }
        _library = library;
        _loadedFrom = path;
    }
    void* symbol = reinterpret_cast<void*>(_library->resolve(name));
    if (!symbol && required)
        throw GraphicLibraryError(std::string("the graphic library has no function ") + name);
    return symbol;
}

// Fills the slot on first use and returns it; the slot's own type supplies the type of the cast.
// When the lookup throws, the slot stays null and the next call tries again.
template <typename F>
F GraphicBindings::function(F& slot, const char* name) {
    if (!slot)
        slot = reinterpret_cast<F>(lookup(name, true));
    return slot;
}

ResvgOptions* GraphicBindings::resvg_options_create() {
    return function(_functions->optionsCreate, "resvg_options_create")();
}

void GraphicBindings::graphic_options_destroy(ResvgOptions* options) {
    // The flag is set after the lookup, so if loading the library throws, the function does not
    // count as looked up.
    if (!_functions->optionsDestroyLooked) {
        _functions->optionsDestroy =
            reinterpret_cast<void (*)(ResvgOptions*)>(lookup("graphic_options_destroy", false));
        _functions->optionsDestroyLooked = true;
    }
    if (_functions->optionsDestroy)
        _functions->optionsDestroy(options);
}

// Optional: a library without this function parses with no limit from here, and the caller is not
// told.
void GraphicBindings::graphic_options_set_max_nodes(ResvgOptions* options, int maxNodes) {
    if (!_functions->optionsSetMaxNodesLooked) {
        _functions->optionsSetMaxNodes =
            reinterpret_cast<void (*)(ResvgOptions*, int)>(lookup("graphic_options_set_max_nodes", false));
        _functions->optionsSetMaxNodesLooked = true;
    }
    if (_functions->optionsSetMaxNodes)
        _functions->optionsSetMaxNodes(options, maxNodes);
}

// Required, unlike the node limit: a library lacking it makes the call throw instead of leaving
// lengths at another scale unnoticed.
void GraphicBindings::graphic_options_set_units_per_inch(ResvgOptions* options, double unitsPerInch) {
    function(_functions->optionsSetUnitsPerInch, "graphic_options_set_units_per_inch")(options, unitsPerInch);
}

// `byteLength` counts bytes of `svg`, which the caller keeps alive during the call. The tree
// arrives through `onSuccess`; the return value is only the status code.
int GraphicBindings::resvg_parse_tree_from_data(const char* svg, int byteLength, ResvgOptions* options,
                                                TreeCallback onSuccess, ErrorCallback onError) {
    return function(_functions->parse, "resvg_parse_tree_from_data")(svg, byteLength, options, onSuccess, onError);
}

// Answers false when the library has no such function, so false can also mean "unknown".
bool GraphicBindings::graphic_last_parse_over_limit() {
    if (!_functions->lastParseOverLimitLooked) {
        _functions->lastParseOverLimit = reinterpret_cast<int (*)()>(lookup("graphic_last_parse_over_limit", false));
        _functions->lastParseOverLimitLooked = true;
    }
    return _functions->lastParseOverLimit && _functions->lastParseOverLimit() != 0;
}

void GraphicBindings::graphic_tree_destroy(ResvgRenderTree* tree) {
    function(_functions->treeDestroy, "graphic_tree_destroy")(tree);
}

ResvgRenderNode* GraphicBindings::get_tree_root(ResvgRenderTree* tree) {
    return function(_functions->treeRoot, "get_tree_root")(tree);
}

ResvgNodeKind* GraphicBindings::get_node_kind(ResvgRenderNode* node) {
    return function(_functions->nodeKind, "get_node_kind")(node);
}

int GraphicBindings::get_node_kind_kind(ResvgNodeKind* kind) {
    return function(_functions->nodeKindKind, "get_node_kind_kind")(kind);
}

// The callbacks carry no user pointer, so the receiver has to store what it gets in static state.
void GraphicBindings::get_node_children(ResvgRenderNode* node, NodeCallback onChild) {
    function(_functions->nodeChildren, "get_node_children")(node, onChild);
}

ResvgRenderPath* GraphicBindings::get_path_from_node_kind(ResvgNodeKind* kind) {
    return function(_functions->pathFromKind, "get_path_from_node_kind")(kind);
}

ResvgRenderImage* GraphicBindings::get_image_from_node_kind(ResvgNodeKind* kind) {
    return function(_functions->imageFromKind, "get_image_from_node_kind")(kind);
}

ResvgRenderText* GraphicBindings::get_text_from_node_kind(ResvgNodeKind* kind) {
    return function(_functions->textFromKind, "get_text_from_node_kind")(kind);
}

// The kind of a node is told by which callback runs; the four must be passed in the order group,
// path, image, text.
void GraphicBindings::iter_tree_node(ResvgRenderTree* tree, GroupCallback onGroup, PathCallback onPath,
                                     ImageCallback onImage, TextCallback onText) {
    function(_functions->iterTree, "iter_tree_node")(tree, onGroup, onPath, onImage, onText);
}

// `move` and `line` have the same type, so swapping them would compile and draw a wrong path.
void GraphicBindings::iter_path_segments(ResvgRenderPath* path, PointCallback move, PointCallback line,
                                         CubicCallback cubic, CloseCallback close) {
    function(_functions->pathSegments, "iter_path_segments")(path, move, line, cubic, close);
}

void GraphicBindings::path_transform(ResvgRenderPath* path, TransformCallback onTransform) {
    function(_functions->pathTransform, "path_transform")(path, onTransform);
}

// Fill and stroke are reported through separate callbacks, so a caller can tell a missing one by
// the call that did not come.
void GraphicBindings::path_style(ResvgRenderPath* path, FillCallback onFill, StrokeCallback onStroke) {
    function(_functions->pathStyle, "path_style")(path, onFill, onStroke);
}

void GraphicBindings::image_property(ResvgRenderImage* image, TransformCallback onTransform,
                                     RasterCallback onRaster) {
    function(_functions->imageProperty, "image_property")(image, onTransform, onRaster);
}

void GraphicBindings::text_property(ResvgRenderText* text, TransformCallback onTransform,
                                    TextPropertyCallback onProperty, FillCallback onFill, StrokeCallback onStroke) {
    function(_functions->textProperty, "text_property")(text, onTransform, onProperty, onFill, onStroke);
}

// Letter spacing comes before word spacing here. Both are doubles, so the compiler does not notice
// an exchange. The result is negative when nothing was laid out, otherwise the number of letters
// for which no font was found.
int GraphicBindings::text_layout(const unsigned char* font, int fontLength, const char* text, double fontSize,
                                 double letterSpace, double wordSpace, double lineSpace, int align, int alwaysZero,
                                 PointCallback move, PointCallback line, QuadCallback quad, CubicCallback cubic,
                                 CloseCallback close) {
    return function(_functions->textLayout, "text_layout")(font, fontLength, text, fontSize, letterSpace, wordSpace,
                                                            lineSpace, align, alwaysZero, move, line, quad, cubic,
                                                            close);
}

// The release functions from here on are required, so a library without one throws instead of
// silently keeping the memory. Each takes the handle type of its own name.
void GraphicBindings::resvg_path_destroy(ResvgRenderPath* path) {
    function(_functions->pathDestroy, "resvg_path_destroy")(path);
}

void GraphicBindings::resvg_group_destroy(ResvgRenderGroup* group) {
    function(_functions->groupDestroy, "resvg_group_destroy")(group);
}

void GraphicBindings::resvg_image_destroy(ResvgRenderImage* image) {
    function(_functions->imageDestroy, "resvg_image_destroy")(image);
}

void GraphicBindings::resvg_text_destroy(ResvgRenderText* text) {
    function(_functions->textDestroy, "resvg_text_destroy")(text);
}

void GraphicBindings::resvg_render_node_destroy(ResvgRenderNode* node) {
    function(_functions->renderNodeDestroy, "resvg_render_node_destroy")(node);
}

// Releases the handle that get_node_kind returned, not the node it was asked about, which has its
// own release function.
void GraphicBindings::resvg_node_kind_destroy(ResvgNodeKind* kind) {
    function(_functions->nodeKindDestroy, "resvg_node_kind_destroy")(kind);
}

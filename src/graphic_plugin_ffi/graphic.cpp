/*
 * Turns the native library's callback-style interface into calls that return values. Each reading
 * call prepares the static slots it needs, passes plain functions that fill them, and collects the
 * result once the library returns, so the callbacks must have run by then. Path segments go
 * through one redirectable pointer, which lets SVG paths and text outlines share the same
 * callbacks. Handles stay raw pointers throughout, and releasing them is a separate, explicit
 * step.
 */
#include "graphic_plugin_ffi/graphic.h"

#include <algorithm>

namespace {

// Result slots written by the callbacks (main thread only).
Path _uiPath;
// Where the segment callbacks draw: _uiPath, except while parseFontPath runs, which aims it at its
// own local path.
Path* _workingPath = &_uiPath;
Matrix4 _matrix4;
std::vector<ResvgRenderNode*> _nodes;
std::vector<std::shared_ptr<NodeKind>> _nodeKinds;
ResvgRenderTree* _tree = nullptr;
std::optional<QString> _error;
std::optional<GraphicFill> _fill;
std::optional<GraphicStroke> _stroke;
std::optional<QByteArray> _raster;
TextProperties _textProperties;

GraphicBindings& bindings() {
    return GraphicBindings::instance();
}

void _onSuccessFunc(ResvgRenderTree* tree) {
    _tree = tree;
}

// A null message still sets the slot, to an empty string, so "the library reported an error" stays
// distinct from "no error was reported". The text is copied and need not outlive the callback.
void _onErrorFunc(const char* message) {
    _error = QString::fromUtf8(message ? message : "");
}

void _iterNodeChildren(ResvgRenderNode* node) {
    _nodes.push_back(node);
}

void _kindGroupFunc(ResvgRenderGroup* handle) {
    _nodeKinds.push_back(std::make_shared<GroupNode>(handle));
}

void _kindPathFunc(ResvgRenderPath* handle) {
    _nodeKinds.push_back(std::make_shared<PathNode>(handle));
}

void _kindImageFunc(ResvgRenderImage* handle) {
    _nodeKinds.push_back(std::make_shared<ImageNode>(handle));
}

void _kindTextFunc(ResvgRenderText* handle) {
    _nodeKinds.push_back(std::make_shared<TextNode>(handle));
}

// The library works in double; a coordinate beyond the range of float reaches the path as an
// infinite one, which the importer and the text rebuild refuse.
void _moveToFunc(double x, double y) {
    _workingPath->moveTo(toPathFloat(x), toPathFloat(y));
}

void _lineToFunc(double x, double y) {
    _workingPath->lineTo(toPathFloat(x), toPathFloat(y));
}

// Handed over only by the text layout; the walk over an SVG path takes no quadratic callback.
void _quadToFunc(double x1, double y1, double x, double y) {
    _workingPath->quadTo(toPathFloat(x1), toPathFloat(y1), toPathFloat(x), toPathFloat(y));
}

void _curveToFunc(double x1, double y1, double x2, double y2, double x, double y) {
    _workingPath->cubicTo(toPathFloat(x1), toPathFloat(y1), toPathFloat(x2), toPathFloat(y2), toPathFloat(x),
                          toPathFloat(y));
}

void _closePathFunc() {
    _workingPath->close();
}

// x' = a x + c y + e, y' = b x + d y + f as a column-major 4x4 matrix.
void _transformFunc(double a, double b, double c, double d, double e, double f) {
    // The translation lands in elements 12 and 13. With (1, 0, 0, 1, 10, 20) the point (2, 3) goes
    // to (12, 23).
    _matrix4 = Matrix4({a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, e, f, 0, 1});
}

void _fillStyleFunc(int r, int g, int b, int a, int evenOdd) {
    GraphicFill fill;
    fill.r = r;
    fill.g = g;
    fill.b = b;
    fill.a = a;
    fill.fillType = evenOdd != 0 ? PathFillType::EvenOdd : PathFillType::NonZero;
    _fill = fill;
}

void _strokeStyleFunc(int r, int g, int b, int a, double width) {
    GraphicStroke stroke;
    stroke.r = r;
    stroke.g = g;
    stroke.b = b;
    stroke.a = a;
    stroke.width = width;
    _stroke = stroke;
}

// Copies the bytes, so the library's buffer is needed only during the callback. A null pointer or
// a length of zero or less gives an empty array, which differs from the unset slot left when the
// callback never runs.
void _imageRasterRawFunc(const unsigned char* bytes, int length) {
    _raster = QByteArray(reinterpret_cast<const char*>(bytes), bytes && length > 0 ? length : 0);
}

void _textPropertyFunc(const char* text, double fontSize, double wordSpace, double lineSpace, int unused,
                       double extra, const char* fontName, double x, double y) {
    _textProperties.text = QString::fromUtf8(text ? text : "");
    _textProperties.fontSize = fontSize;
    _textProperties.wordSpace = wordSpace;
    _textProperties.lineSpace = lineSpace;
    _textProperties.unused = unused;
    // Zero or a negative number leaves the default of 200 that getTextProperties put in place.
    if (extra > 0)
        _textProperties.extra = extra;
    _textProperties.fontName = QString::fromUtf8(fontName ? fontName : "");
    _textProperties.x = x;
    _textProperties.y = y;
}

}  // namespace

// The slots are cleared beforehand, so a parse that calls nothing back yields no tree and no
// message, and again afterwards, so they do not hold on to a tree that now belongs to the result.
SvgParseResult Graphic::parseSvgFromString(const QString& svg, int maxNodes, double unitsPerInch) {
    _tree = nullptr;
    _error.reset();
    // Kept in a variable so the buffer outlives the native call. The length passed is in UTF-8
    // bytes, not in QString units: "é" is one unit but two bytes.
    const QByteArray text = svg.toUtf8();
    ResvgOptions* options = bindings().resvg_options_create();
    // Both settings must be made before the parse reads the options; zero or less leaves the
    // library's own value.
    if (maxNodes > 0) bindings().graphic_options_set_max_nodes(options, maxNodes);
    if (unitsPerInch > 0) bindings().graphic_options_set_units_per_inch(options, unitsPerInch);
    SvgParseResult result;
    result.code = bindings().resvg_parse_tree_from_data(text.constData(), int(text.size()), options,
                                                        &_onSuccessFunc, &_onErrorFunc);
    bindings().graphic_options_destroy(options);
    result.tree = _tree;
    result.error = _error;
    // The library is asked about its last parse, so the question must come before another parse
    // starts. It is skipped unless the code is -1.
    result.overLimit = result.code == -1 && bindings().graphic_last_parse_over_limit();
    _tree = nullptr;
    _error.reset();
    return result;
}

ResvgRenderNode* Graphic::getTreeRoot(ResvgRenderTree* tree) {
    return bindings().get_tree_root(tree);
}

ResvgNodeKind* Graphic::getNodeKind(ResvgRenderNode* node) {
    return bindings().get_node_kind(node);
}

int Graphic::getNodeKindKind(ResvgNodeKind* kind) {
    return bindings().get_node_kind_kind(kind);
}

// Returns a copy, so a recursive walk may call this again while still looping over an earlier
// list.
std::vector<ResvgRenderNode*> Graphic::iterNodeChildren(ResvgRenderNode* node) {
    _nodes.clear();
    bindings().get_node_children(node, &_iterNodeChildren);
    return _nodes;
}

ResvgRenderPath* Graphic::getPathByNodeKind(ResvgNodeKind* kind) {
    return bindings().get_path_from_node_kind(kind);
}

ResvgRenderImage* Graphic::getImageByNodeKind(ResvgNodeKind* kind) {
    return bindings().get_image_from_node_kind(kind);
}

ResvgRenderText* Graphic::getTextByNodeKind(ResvgNodeKind* kind) {
    return bindings().get_text_from_node_kind(kind);
}

std::vector<std::shared_ptr<NodeKind>> Graphic::iterSvgTreeNode(ResvgRenderTree* tree) {
    _nodeKinds.clear();
    bindings().iter_tree_node(tree, &_kindGroupFunc, &_kindPathFunc, &_kindImageFunc, &_kindTextFunc);
    // The copy shares the node objects; clearing the slot then leaves the caller as their only
    // holder.
    std::vector<std::shared_ptr<NodeKind>> result = _nodeKinds;
    _nodeKinds.clear();
    return result;
}

// The path is emptied first because the callbacks only append; without that, segments of the
// previous path would remain in front.
const Path& Graphic::iterSvgTreeNodePathSegment(ResvgRenderPath* path) {
    _uiPath.reset();
    _workingPath = &_uiPath;
    bindings().iter_path_segments(path, &_moveToFunc, &_lineToFunc, &_curveToFunc, &_closePathFunc);
    return _uiPath;
}

Matrix4 Graphic::getPathProperties(ResvgRenderPath* path) {
    bindings().path_transform(path, &_transformFunc);
    return _matrix4;
}

// Both slots are reset first: a callback that is not made then means "no fill" or "no stroke"
// instead of repeating the style of the path read before.
GraphicPathStyle Graphic::getPathStyle(ResvgRenderPath* path) {
    _fill.reset();
    _stroke.reset();
    bindings().path_style(path, &_fillStyleFunc, &_strokeStyleFunc);
    GraphicPathStyle style;
    if (_fill) {
        style.fill = *_fill;
        style.fill->fillType = PathFillType::EvenOdd;  // every fill taken from a document is even-odd
    }
    style.stroke = _stroke;
    return style;
}

ImageProperties Graphic::getImageProperties(ResvgRenderImage* image) {
    // Identity is what the caller gets when the library reports no transform.
    _matrix4 = Matrix4::identity();
    _raster.reset();
    bindings().image_property(image, &_transformFunc, &_imageRasterRawFunc);
    ImageProperties result{std::move(_raster), _matrix4};
    // Moving from an optional leaves it engaged with an emptied value; the reset makes it truly
    // unset.
    _raster.reset();
    return result;
}

TextProperties Graphic::getTextProperties(ResvgRenderText* text) {
    _matrix4 = Matrix4::identity();
    // A full reset matters for `extra`, which the callback does not always write.
    _textProperties = TextProperties{};
    _fill.reset();
    _stroke.reset();
    // The fill callback is passed, but what it stores is not used: the fill of the result is set
    // below.
    bindings().text_property(text, &_transformFunc, &_textPropertyFunc, &_fillStyleFunc, &_strokeStyleFunc);
    TextProperties result = _textProperties;
    result.matrix = _matrix4;
    // Text fills are opaque black and even-odd, whatever the document says.
    result.pathStyle.fill = GraphicFill{0, 0, 0, 255, PathFillType::EvenOdd};
    result.pathStyle.stroke = _stroke;
    return result;
}

Path Graphic::parseFontPath(const QByteArray& fontBytes, const QString& text, double fontSize, double blankSpace,
                            double letterSpace, double lineSpace, TextLayoutAlign align, TextLayoutReport* report) {
    const QByteArray font = fontBytes;  // the library must not keep it; ours lives past the call
    const QByteArray utf8 = text.toUtf8();
    Path path;
    _workingPath = &path;
    // Restores the pointer on every way out, also when a binding throws GraphicLibraryError.
    // Declared after `path`, it is destroyed before it, so the pointer never outlives the path it
    // names.
    struct Restore {
        ~Restore() { _workingPath = &_uiPath; }
    } restore;
    // The library takes the letter spacing before the space at blanks, unlike this operation.
    const int result = bindings().text_layout(reinterpret_cast<const unsigned char*>(font.constData()),
                                              int(font.size()), utf8.constData(), fontSize, letterSpace, blankSpace,
                                              lineSpace, static_cast<int>(align), 0, &_moveToFunc, &_lineToFunc,
                                              &_quadToFunc, &_curveToFunc, &_closePathFunc);
    // One number carries both answers: -1 gives refused with 0 letters, 3 gives not refused with 3
    // letters lacking a font.
    if (report) *report = TextLayoutReport{result < 0, std::max(result, 0)};
    return path;
}

// Destroying a PathNode leaves its handle alone; releasing that handle takes this call.
void Graphic::freePathNodePtr(ResvgRenderPath* path) {
    bindings().resvg_path_destroy(path);
}

void Graphic::freeImageNodePtr(ResvgRenderImage* image) {
    bindings().resvg_image_destroy(image);
}

void Graphic::freeNodeKindPtr(ResvgNodeKind* kind) {
    bindings().resvg_node_kind_destroy(kind);
}

void Graphic::freeRenderNodePtr(ResvgRenderNode* node) {
    bindings().resvg_render_node_destroy(node);
}

void Graphic::freeTreePtr(ResvgRenderTree* tree) {
    bindings().graphic_tree_destroy(tree);
}

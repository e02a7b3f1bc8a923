#pragma once
// The SVG tree and text outlines of the native graphic library as application values.
//
// The library reports through callbacks without a user pointer, so results go through static
// slots: main thread only, one native call at a time, no call back into Graphic from a callback.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "graphic_plugin_ffi/graphic_bindings.h"
#include "platform/matrix4.h"
#include "platform/path/path.h"

// Styles as the library reports them, in plain values; core turns them into its own styles.
struct GraphicFill {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
    PathFillType fillType = PathFillType::EvenOdd;
};

struct GraphicStroke {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;
    double width = 1.0;
};

struct GraphicPathStyle {
    std::optional<GraphicFill> fill;
    std::optional<GraphicStroke> stroke;
};

// Alignment of the lines of a laid-out text; the order is the number handed to the library.
enum class TextLayoutAlign { Left, Center, Right };

// What the library said of a layout.
struct TextLayoutReport {
    // The library laid nothing out: the font cannot be read, or a size or spacing is beyond float.
    bool refused = false;
    // Letters that neither the font nor any font on the machine has; they draw nothing.
    int lettersWithoutFont = 0;
};

// A node of the flat walk; its exact class tells the kind.
class NodeKind {
public:
    virtual ~NodeKind() = default;
};

class GroupNode : public NodeKind {
public:
    explicit GroupNode(ResvgRenderGroup* handle) : handle(handle) {}
    ResvgRenderGroup* handle;
};

class PathNode : public NodeKind {
public:
    explicit PathNode(ResvgRenderPath* handle) : handle(handle) {}
    ResvgRenderPath* handle;
};

class ImageNode : public NodeKind {
public:
    explicit ImageNode(ResvgRenderImage* handle) : handle(handle) {}
    ResvgRenderImage* handle;
};

class TextNode : public NodeKind {
public:
    explicit TextNode(ResvgRenderText* handle) : handle(handle) {}
    ResvgRenderText* handle;
};

struct SvgParseResult {
    int code = -1;                     // -1: parsing failed
    ResvgRenderTree* tree = nullptr;   // only when the library delivered one
    std::optional<QString> error;      // only when the library sent a message
    bool overLimit = false;            // refused at one of the library's size or complexity limits
};

struct ImageProperties {
    std::optional<QByteArray> bytes;   // the encoded image file, when embedded
    Matrix4 matrix;
};

struct TextProperties {
    Matrix4 matrix;
    QString text;
    QString fontName;
    double fontSize = 0;
    double wordSpace = 0;              // the file's word-spacing: the space after each blank
    double lineSpace = 0;
    int unused = 0;
    double extra = 200;
    GraphicPathStyle pathStyle;        // fill always opaque black, even-odd; the delivered stroke
    double x = 0;
    double y = 0;
};

class Graphic {
public:
    // With `maxNodes` > 0 the library stops (code -1) rather than make more nodes than that. With
    // `unitsPerInch` > 0 lengths in in, cm, mm, pt and pc become that many user units an inch
    // (else the library's own count); px and plain numbers are one user unit either way.
    static SvgParseResult parseSvgFromString(const QString& svg, int maxNodes = 0, double unitsPerInch = 0);
    static ResvgRenderNode* getTreeRoot(ResvgRenderTree* tree);
    static ResvgNodeKind* getNodeKind(ResvgRenderNode* node);
    static int getNodeKindKind(ResvgNodeKind* kind);
    static std::vector<ResvgRenderNode*> iterNodeChildren(ResvgRenderNode* node);
    static ResvgRenderPath* getPathByNodeKind(ResvgNodeKind* kind);
    static ResvgRenderImage* getImageByNodeKind(ResvgNodeKind* kind);
    static ResvgRenderText* getTextByNodeKind(ResvgNodeKind* kind);
    static std::vector<std::shared_ptr<NodeKind>> iterSvgTreeNode(ResvgRenderTree* tree);

    // The shared working path, emptied and refilled on every call: copy it before the next call.
    static const Path& iterSvgTreeNodePathSegment(ResvgRenderPath* path);
    // The path's absolute transform.
    static Matrix4 getPathProperties(ResvgRenderPath* path);
    // Fill (always even-odd) and stroke when the library reports them.
    static GraphicPathStyle getPathStyle(ResvgRenderPath* path);
    static ImageProperties getImageProperties(ResvgRenderImage* image);
    static TextProperties getTextProperties(ResvgRenderText* text);

    // Outline of `text` in the font, y down, first baseline at (0, 0). A new path on every call.
    // `blankSpace` is added after every blank (a file's word-spacing), `letterSpace` between every
    // two letters (the text field's letter spacing); both in layout units. Letters the font lacks
    // come from a font on the machine that has them; `report`, when given, says what could not be.
    static Path parseFontPath(const QByteArray& fontBytes, const QString& text, double fontSize, double blankSpace,
                              double letterSpace, double lineSpace, TextLayoutAlign align,
                              TextLayoutReport* report = nullptr);

    static void freePathNodePtr(ResvgRenderPath* path);
    static void freeImageNodePtr(ResvgRenderImage* image);
    static void freeNodeKindPtr(ResvgNodeKind* kind);
    static void freeRenderNodePtr(ResvgRenderNode* node);
    // Releases a parsed tree through the library (it owns the tree's memory).
    static void freeTreePtr(ResvgRenderTree* tree);
};

#include "core/graphic/layer/utils/svg_parse.h"

#include <QBuffer>
#include <QImageReader>
#include <QPromise>
#include <algorithm>
#include <exception>
#include <vector>

#include "core/application/application.h"
#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/common/size_unit.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/provider/font_provider.h"
#include "graphic_plugin_ffi/graphic.h"

namespace {

// Releases a native handle when the scope ends, also when the walk fails.
template <class F>
struct Release {
    F f;
    ~Release() { f(); }
};
template <class F>
Release(F) -> Release<F>;

// The font an imported text is drawn with, and the name its font field shows: the given bytes
// keep the file's own name, the application's current font its name.
struct DrawingFont {
    QByteArray bytes;
    QString name;
};

DrawingFont currentFont(const std::optional<QByteArray>& given, const QString& named) {
    if (given && !given->isEmpty()) return {*given, named};
    if (Application* app = Application::instance()) {
        if (FontProvider* fonts = app->fontProvider(); fonts && !fonts->currentFontBytes.isEmpty()) {
            const std::optional<QString> name = fonts->currentFont ? fonts->currentFont->data.fontName : std::nullopt;
            return {fonts->currentFontBytes, name.value_or(fonts->defaultFontName)};
        }
    }
    throw SvgTextFontError();
}

// The first frame of the encoded image; ImageDecodeError when the codec cannot read it.
QImage decodeFirstFrame(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull()) throw ImageDecodeError();
    return image;
}

// What one import left out: elements whose geometry is not finite in float after their transform,
// and texts the library gives no outline, never enter a layer.
struct Unreadable {
    int count = 0;
    // Letters of the texts that no font on the machine has: the texts come in without them.
    int lettersWithoutFont = 0;
    // True when the layer takes the matrix; otherwise the element is counted and left out.
    bool admit(const LayerData& layer, const Matrix4& m) {
        if (layer.acceptsTransform(m)) return true;
        ++count;
        return false;
    }
};

// The shape of the path node; none when its geometry does not fit.
std::shared_ptr<ShapeLayer> makeShape(ResvgRenderPath* handle, const QString& ancestorId, Unreadable& unreadable) {
    Path path = Graphic::iterSvgTreeNodePathSegment(handle);  // a copy of the shared working path
    const PathStyle style = PathStyle::fromGraphic(Graphic::getPathStyle(handle));
    auto shape = std::make_shared<ShapeLayer>(std::move(path), style);
    shape->ancestorId = ancestorId;
    const Matrix4 m = Graphic::getPathProperties(handle);
    if (!unreadable.admit(*shape, m)) return nullptr;
    shape->applyTransform(m);
    return shape;
}

// Appends the image layer when the node delivers bytes and its place fits.
void addImage(ResvgRenderImage* handle, FolderLayer& parent, Unreadable& unreadable) {
    const ImageProperties props = Graphic::getImageProperties(handle);
    if (!props.bytes) return;
    auto image = std::make_shared<ImageLayer>(decodeFirstFrame(*props.bytes), *props.bytes);
    if (!unreadable.admit(*image, props.matrix)) return;
    parent.addChild(image);
    image->applyTransform(props.matrix);
}

void addText(ResvgRenderText* handle, FolderLayer& parent, const std::optional<QByteArray>& fonts,
             Unreadable& unreadable) {
    const TextProperties t = Graphic::getTextProperties(handle);
    const DrawingFont font = currentFont(fonts, t.fontName);
    // The file's word-spacing goes after each blank; the letter-spacing field starts at none.
    TextLayoutReport report;
    Path outline = Graphic::parseFontPath(font.bytes, t.text, t.fontSize, t.wordSpace, 0, t.lineSpace,
                                          TextLayoutAlign::Left, &report);
    // A layout the library refuses (sizes or spacings beyond float), and a text that draws nothing
    // (blanks, zero-width characters, letters in no font), would be an invisible layer that only the
    // layer list reaches. Letters in no font are told too: another font may have them.
    unreadable.lettersWithoutFont += report.lettersWithoutFont;
    if (report.refused || outline.isEmpty()) {
        ++unreadable.count;
        return;
    }
    TextLayer::Options options;
    // Rebuilds lay out at size 64 and scale by the matrix: the spacing is kept at that size.
    if (t.wordSpace != 0) options.blankSpace = t.wordSpace * TextLayer::kLayoutFontSize / t.fontSize;
    // The layout draws a line spacing of none as single: the field shows what is drawn.
    options.lineSpace = t.lineSpace > 0 ? t.lineSpace : 1;
    auto text = std::make_shared<TextLayer>(std::move(outline), PathStyle::fromGraphic(t.pathStyle), font.bytes,
                                            font.name, t.fontSize, t.text, options);
    text->lettersWithoutFont = report.lettersWithoutFont;
    // The size's own scale counts too: every later rebuild applies it.
    const Matrix4 m = Matrix4::translation(t.x, t.y) * t.matrix;
    if (!unreadable.admit(*text, m)) return;
    text->applyTransform(m);
    parent.addChild(text);
}

// More nodes than an import builds layers for.
struct TooManyLayers {};

// What one walk of the tree shares: the font and the layers it may still build. The library has
// stopped at the limit already; the count bounds a library that does not know it.
struct WalkState {
    const std::optional<QByteArray>& fonts;
    int layersLeft = SvgParse::kMaxLayers;

    void count() {
        if (--layersLeft < 0) throw TooManyLayers();
    }
};

void releaseText(ResvgRenderText* handle) {
    // The binding has no wrapper for this release; the library's own destroy is the one to call.
    GraphicBindings::instance().resvg_text_destroy(handle);
}

void walk(ResvgRenderNode* node, FolderLayer& parent, WalkState& state, Unreadable& unreadable) {
    ResvgNodeKind* kind = Graphic::getNodeKind(node);
    Release releaseNode{[&] {
        Graphic::freeNodeKindPtr(kind);
        Graphic::freeRenderNodePtr(node);
    }};
    state.count();
    switch (Graphic::getNodeKindKind(kind)) {
        case 0: {
            auto group = std::make_shared<GroupLayer>();
            group->ancestorId = parent.ancestorId;
            parent.addChild(group);
            std::vector<ResvgRenderNode*> children = Graphic::iterNodeChildren(node);
            std::size_t next = 0;
            // Children not walked (the walk failed) are still released.
            Release releaseRest{[&] {
                for (std::size_t i = next; i < children.size(); ++i) Graphic::freeRenderNodePtr(children[i]);
            }};
            const int before = unreadable.count;
            while (next < children.size()) walk(children[next++], *group, state, unreadable);
            // A group that held only what could not be read does not stay behind empty.
            if (group->children.empty() && unreadable.count > before) std::erase(parent.children, group);
            break;
        }
        case 1: {
            ResvgRenderPath* path = Graphic::getPathByNodeKind(kind);
            Release releasePath{[&] { Graphic::freePathNodePtr(path); }};
            if (auto shape = makeShape(path, parent.ancestorId, unreadable)) parent.addChild(shape);
            break;
        }
        case 2: {
            ResvgRenderImage* image = Graphic::getImageByNodeKind(kind);
            Release releaseImage{[&] { Graphic::freeImageNodePtr(image); }};
            addImage(image, parent, unreadable);
            break;
        }
        case 3: {
            ResvgRenderText* text = Graphic::getTextByNodeKind(kind);
            Release releaseText_{[&] { releaseText(text); }};
            addText(text, parent, state.fonts, unreadable);
            break;
        }
        default: break;  // other kinds are skipped; their handles are still released
    }
}

template <class Walk>
QFuture<SvgParseResponse> run(const QString& svg, Walk&& body) {
    QPromise<SvgParseResponse> promise;
    QFuture<SvgParseResponse> future = promise.future();
    promise.start();
    try {
        // The library stops at the limit, before the layers (and their memory) exist. One user unit
        // is one board unit at zoom 1, so a length in mm or in keeps its size on the board.
        const SvgParseResult parsed =
            Graphic::parseSvgFromString(svg, SvgParse::kMaxLayers, SvgParse::userUnitsPerInch());
        if (parsed.code == -1 || !parsed.tree) {
            promise.addResult(SvgParseResponse{.code = -1, .root = nullptr, .overLimit = parsed.overLimit});
        } else {
            ResvgRenderTree* tree = parsed.tree;
            Release releaseTree{[&] { Graphic::freeTreePtr(tree); }};
            Unreadable unreadable;
            std::shared_ptr<FolderLayer> root = body(tree, unreadable);
            promise.addResult(SvgParseResponse{.code = parsed.code,
                                               .root = std::move(root),
                                               .unreadable = unreadable.count,
                                               .lettersWithoutFont = unreadable.lettersWithoutFont});
        }
    } catch (const TooManyLayers&) {
        promise.addResult(SvgParseResponse{.code = -1, .root = nullptr, .overLimit = true});
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
    return future;
}

// Something below the layer is more than an empty container; an import without it would add a
// folder of no size, which nothing can select, measure or save.
bool holdsContent(const LayerData& layer) {
    return std::ranges::any_of(layer.children, [](const LayerPtr& c) {
        return !dynamic_cast<const FolderLayer*>(c.get()) || holdsContent(*c);
    });
}

}  // namespace

bool SvgParseResponse::readable() const { return code != -1 && root && holdsContent(*root); }

double SvgParse::userUnitsPerInch() { return LayerMixin::kBoardUnits / SizeUnitExt::value(SizeUnit::inch); }

QFuture<SvgParseResponse> SvgParse::parseToTree(const QString& svg) {
    return run(svg, [&](ResvgRenderTree* tree, Unreadable& unreadable) {
        auto root = std::make_shared<FolderLayer>();
        root->ancestorId = root->id;
        WalkState state{_fontBytes};
        walk(Graphic::getTreeRoot(tree), *root, state, unreadable);
        // The outermost group is lifted: its children become the folder's.
        if (!root->children.empty() && isExactly<GroupLayer>(root->children.front())) {
            const LayerList lifted = root->children.front()->children;
            root->children.clear();
            for (const LayerPtr& child : lifted) root->addChild(child);
        }
        return root;
    });
}

QFuture<SvgParseResponse> SvgParse::parseToFlatTree(const QString& svg, bool needGroup) {
    return run(svg, [&](ResvgRenderTree* tree, Unreadable& unreadable) {
        std::vector<std::shared_ptr<NodeKind>> nodes = Graphic::iterSvgTreeNode(tree);
        auto root = std::make_shared<FolderLayer>();
        std::size_t next = 0;
        // Nodes not reached (the walk failed) are still released.
        Release releaseRest{[&] {
            for (std::size_t i = next; i < nodes.size(); ++i) {
                NodeKind* n = nodes[i].get();
                if (auto* g = dynamic_cast<GroupNode*>(n)) GraphicBindings::instance().resvg_group_destroy(g->handle);
                else if (auto* p = dynamic_cast<PathNode*>(n)) Graphic::freePathNodePtr(p->handle);
                else if (auto* im = dynamic_cast<ImageNode*>(n)) Graphic::freeImageNodePtr(im->handle);
                else if (auto* t = dynamic_cast<TextNode*>(n)) releaseText(t->handle);
            }
        }};
        if (nodes.size() > std::size_t(SvgParse::kMaxLayers)) throw TooManyLayers();
        while (next < nodes.size()) {
            NodeKind* n = nodes[next++].get();
            if (auto* g = dynamic_cast<GroupNode*>(n)) {
                Release release{[&] { GraphicBindings::instance().resvg_group_destroy(g->handle); }};
                if (needGroup) root->addChild(std::make_shared<GroupLayer>());
            } else if (auto* p = dynamic_cast<PathNode*>(n)) {
                Release release{[&] { Graphic::freePathNodePtr(p->handle); }};
                if (auto shape = makeShape(p->handle, root->ancestorId, unreadable)) root->addChild(shape);
            } else if (auto* im = dynamic_cast<ImageNode*>(n)) {
                Release release{[&] { Graphic::freeImageNodePtr(im->handle); }};
                addImage(im->handle, *root, unreadable);
            } else if (auto* t = dynamic_cast<TextNode*>(n)) {
                Release release{[&] { releaseText(t->handle); }};
                addText(t->handle, *root, _fontBytes, unreadable);
            }
        }
        // The marker of the SVG's root group.
        if (!root->children.empty() && dynamic_cast<GroupLayer*>(root->children.front().get()))
            root->children.erase(root->children.begin());
        return root;
    });
}

/*
 * Binds a C graphics library at run time and turns what it reports through callbacks into plain
 * values that tests can compare. Parsing stores a tree handle, walks it recursively into nested
 * nodes, then iterates it a second time into a flat list of kinds. Text layout sends its outline
 * through the same segment callbacks, either kept in full or folded into a digest. The callbacks
 * have no user pointer, so they write through file-level slots that must be aimed before each
 * library call. That shared state means calls must not overlap or run on several threads.
 */
#include "native_graphic.h"

#include <QFile>
#include <QLibrary>
#include <QPainterPath>
#include <algorithm>
#include <bit>
#include <initializer_list>
#include <stdexcept>

#include "support/test_util.h"
#include "support/build_paths.h"

namespace graphictest {

namespace {

// F is deduced from the field, whose type comes from the header's declaration. Only the name is
// checked at run time, so a library built with a different signature would still resolve.
template <typename F>
void resolve(QLibrary& lib, F& fn, const char* name) {
  fn = reinterpret_cast<F>(lib.resolve(name));
  if (!fn) throw std::runtime_error(std::string("missing symbol ") + name);
}

// Callback slots: the C interface carries no user pointer.
TNode* g_node = nullptr;
std::vector<Seg>* g_segs = nullptr;
// Scratch list for one nodeChildren call; each group walked clears and refills it.
std::vector<ResvgRenderNode*> g_children;
std::vector<int> g_flat;
std::optional<std::string> g_error;
ResvgRenderTree* g_tree = nullptr;

void onTree(ResvgRenderTree* t) { g_tree = t; }
void onError(const char* m) { g_error = m; }
// Only collects the handle; walk() releases it when it visits the child.
void onChild(ResvgRenderNode* n) { g_children.push_back(n); }
void onMove(double x, double y) { g_segs->push_back({'M', {x, y}}); }
void onLine(double x, double y) { g_segs->push_back({'L', {x, y}}); }
void onQuad(double a, double b, double x, double y) { g_segs->push_back({'Q', {a, b, x, y}}); }
void onCubic(double a, double b, double c, double d, double x, double y) {
  g_segs->push_back({'C', {a, b, c, d, x, y}});
}
void onClose() { g_segs->push_back({'Z', {}}); }
void onTransform(double a, double b, double c, double d, double e, double f) {
  g_node->transform = {a, b, c, d, e, f};
  // The value is overwritten on each call, so the counter is what reveals a callback delivered
  // twice or not at all.
  g_node->transformCalls++;
}
void onFill(int r, int g, int b, int a, int eo) {
  g_node->fill = Fill{r, g, b, a, eo};
  g_node->fillCalls++;
}
void onStroke(int r, int g, int b, int a, double w) {
  g_node->stroke = Stroke{r, g, b, a, w};
  g_node->strokeCalls++;
}
void onRaster(const unsigned char* bytes, int len) {
  // This constructor copies the bytes, so the raster does not depend on the library's buffer after
  // the callback returns.
  g_node->raster = QByteArray(reinterpret_cast<const char*>(bytes), len);
}
void onTextProp(const char* text, double size, double word, double line, int, double extra, const char* font,
                double x, double y) {
  g_node->text = text;
  g_node->fontSize = size;
  g_node->wordSpace = word;
  g_node->lineSpace = line;
  g_node->extra = extra;
  g_node->fontName = font;
  g_node->x = x;
  g_node->y = y;
  g_node->textPropCalls++;
}

// The four flat-walk callbacks record the same kind codes that walk() branches on, 0 to 3, and
// each releases the handle it was given.
void onGroup(ResvgRenderGroup* g) {
  g_flat.push_back(0);
  NativeGraphic::get().groupDestroy(g);
}
void onPath(ResvgRenderPath* p) {
  g_flat.push_back(1);
  NativeGraphic::get().pathDestroy(p);
}
void onImage(ResvgRenderImage* i) {
  g_flat.push_back(2);
  NativeGraphic::get().imageDestroy(i);
}
void onText(ResvgRenderText* t) {
  g_flat.push_back(3);
  NativeGraphic::get().textDestroy(t);
}

// Takes ownership of rn and destroys it before returning. The kind code selects the branch: 0
// recurses into children, while 1, 2 and 3 fetch a typed handle from the kind, read it through
// callbacks and destroy it.
TNode walk(ResvgRenderNode* rn) {
  const NativeGraphic& ng = NativeGraphic::get();
  TNode node;
  ResvgNodeKind* kind = ng.nodeKind(rn);
  node.kind = ng.nodeKindKind(kind);
  // Aims the property callbacks at this local. Recursion re-aims the slot at a child and it is not
  // restored, so a group must not read properties of its own after its children.
  g_node = &node;
  if (node.kind == 0) {
    g_children.clear();
    ng.nodeChildren(rn, &onChild);
    // Copied because walk(c) clears and refills g_children for a nested group, which would
    // invalidate a loop over the global list.
    std::vector<ResvgRenderNode*> children = g_children;
    for (ResvgRenderNode* c : children) node.children.push_back(walk(c));
  } else if (node.kind == 1) {
    ResvgRenderPath* p = ng.pathFromKind(kind);
    g_segs = &node.segs;
    // No quadratic callback is passed here, so 'Q' segments come only from text layout.
    ng.pathSegments(p, &onMove, &onLine, &onCubic, &onClose);
    ng.pathTransform(p, &onTransform);
    ng.pathStyle(p, &onFill, &onStroke);
    ng.pathDestroy(p);
  } else if (node.kind == 2) {
    ResvgRenderImage* i = ng.imageFromKind(kind);
    ng.imageProperty(i, &onTransform, &onRaster);
    ng.imageDestroy(i);
  } else if (node.kind == 3) {
    ResvgRenderText* t = ng.textFromKind(kind);
    ng.textProperty(t, &onTransform, &onTextProp, &onFill, &onStroke);
    ng.textDestroy(t);
  }
  ng.nodeKindDestroy(kind);
  ng.renderNodeDestroy(rn);
  return node;
}

}  // namespace

const NativeGraphic& NativeGraphic::get() {
  // A static local is initialised once, on first use. If loading or a lookup throws, it stays
  // uninitialised and the next call tries again.
  static const NativeGraphic instance = [] {
    static QLibrary lib(build_paths::graphicLibrary());
    if (!lib.load()) throw std::runtime_error(lib.errorString().toStdString());
    NativeGraphic g{};
    resolve(lib, g.optionsCreate, "resvg_options_create");
    resolve(lib, g.optionsDestroy, "graphic_options_destroy");
    resolve(lib, g.optionsSetMaxNodes, "graphic_options_set_max_nodes");
    resolve(lib, g.optionsSetUnitsPerInch, "graphic_options_set_units_per_inch");
    resolve(lib, g.parse, "resvg_parse_tree_from_data");
    resolve(lib, g.treeDestroy, "graphic_tree_destroy");
    resolve(lib, g.lastParseWork, "graphic_last_parse_work");
    resolve(lib, g.lastParseUnits, "graphic_last_parse_units");
    resolve(lib, g.lastParseOverLimit, "graphic_last_parse_over_limit");
    resolve(lib, g.treeRoot, "get_tree_root");
    resolve(lib, g.nodeKind, "get_node_kind");
    resolve(lib, g.nodeKindKind, "get_node_kind_kind");
    resolve(lib, g.nodeChildren, "get_node_children");
    resolve(lib, g.pathFromKind, "get_path_from_node_kind");
    resolve(lib, g.imageFromKind, "get_image_from_node_kind");
    resolve(lib, g.textFromKind, "get_text_from_node_kind");
    resolve(lib, g.iterTree, "iter_tree_node");
    resolve(lib, g.pathSegments, "iter_path_segments");
    resolve(lib, g.pathTransform, "path_transform");
    resolve(lib, g.pathStyle, "path_style");
    resolve(lib, g.imageProperty, "image_property");
    resolve(lib, g.textProperty, "text_property");
    resolve(lib, g.textLayout, "text_layout");
    resolve(lib, g.fontChoicesKept, "graphic_text_font_choices_kept");
    resolve(lib, g.fontChoiceBytes, "graphic_text_font_choices_bytes");
    resolve(lib, g.pathDestroy, "resvg_path_destroy");
    resolve(lib, g.groupDestroy, "resvg_group_destroy");
    resolve(lib, g.imageDestroy, "resvg_image_destroy");
    resolve(lib, g.textDestroy, "resvg_text_destroy");
    resolve(lib, g.renderNodeDestroy, "resvg_render_node_destroy");
    resolve(lib, g.nodeKindDestroy, "resvg_node_kind_destroy");
    return g;
  }();
  return instance;
}

// Appends without clearing out. The pointers refer into this tree, so it must outlive them and its
// child lists must not change. A root with children A and C, where A holds B, gives root, A, B, C.
void TNode::flatten(std::vector<const TNode*>& out) const {
  out.push_back(this);
  for (const TNode& c : children) c.flatten(out);
}

Parsed parseSvg(const QByteArray& svg, int maxNodes, double unitsPerInch) {
  const NativeGraphic& ng = NativeGraphic::get();
  Parsed result;
  // Cleared so that a parse which calls neither callback cannot pick up the tree or message of the
  // one before.
  g_tree = nullptr;
  g_error.reset();
  ResvgOptions* options = ng.optionsCreate();
  if (maxNodes != 0) ng.optionsSetMaxNodes(options, maxNodes);
  if (unitsPerInch != 0) ng.optionsSetUnitsPerInch(options, unitsPerInch);
  result.code = ng.parse(svg.constData(), static_cast<int>(svg.size()), options, &onTree, &onError);
  ng.optionsDestroy(options);
  // The counters describe the last parse, so they are read before another can start, and for
  // failures too.
  ng.lastParseWork(&result.work.bytesRead, &result.work.elementsVisited, &result.work.ruleChecks,
                   &result.work.nodesMade);
  result.work.units = ng.lastParseUnits();
  result.overLimit = ng.lastParseOverLimit() != 0;
  result.error = g_error;
  // Without a delivered tree, root stays empty and flatKinds has no entries, while code, error and
  // work are still filled.
  if (ResvgRenderTree* tree = g_tree) {
    result.root = walk(ng.treeRoot(tree));
    g_flat.clear();
    ng.iterTree(tree, &onGroup, &onPath, &onImage, &onText);
    result.flatKinds = g_flat;
    ng.treeDestroy(tree);
  }
  return result;
}

QByteArray readFixture(const char* name) {
  QFile f(testutil::fixturePath(QStringLiteral("graphic/") + QString::fromUtf8(name)));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("missing fixture ") + name);
  return f.readAll();
}

Layout layout(const QByteArray& font, const char* text, double size, double letterSpace, double lineSpace,
              int align, double wordSpace) {
  Layout out;
  g_segs = &out.segs;
  // The library takes word spacing before line spacing, the reverse of this function's parameters;
  // both are doubles, so a swap would compile silently.
  out.result = NativeGraphic::get().textLayout(reinterpret_cast<const unsigned char*>(font.constData()),
                                               static_cast<int>(font.size()), text, size, letterSpace, wordSpace, lineSpace,
                                               align, 0, &onMove, &onLine, &onQuad, &onCubic, &onClose);
  QPainterPath& path = out.path;
  // Replays the segments into a Qt path. Control points come first and the end point last, so a
  // 'C' uses p[4], p[5] as its end; 'Z' has no points and must not index p.
  for (const Seg& s : out.segs) {
    const auto& p = s.pts;
    switch (s.verb) {
      case 'M': path.moveTo(p[0], p[1]); break;
      case 'L': path.lineTo(p[0], p[1]); break;
      case 'Q': path.quadTo(p[0], p[1], p[2], p[3]); break;
      case 'C': path.cubicTo(p[0], p[1], p[2], p[3], p[4], p[5]); break;
      case 'Z': path.closeSubpath(); break;
    }
  }
  out.bounds = path.boundingRect();
  return out;
}

namespace {

OutlineDigest* g_digest = nullptr;

// The verb goes in first, so a move and a line to the same point differ. Doubles are mixed by bit
// pattern, so comparison is exact: 0.0 and -0.0 give different hashes. A 'Q' takes five mixing
// steps, a 'Z' one, and each counts as one segment.
void fold(char verb, std::initializer_list<double> values) {
  const auto mix = [](uint64_t hash, uint64_t v) { return (hash ^ v) * 0x100000001B3ull; };
  g_digest->hash = mix(g_digest->hash, uint64_t(verb));
  for (const double v : values) g_digest->hash = mix(g_digest->hash, std::bit_cast<uint64_t>(v));
  ++g_digest->segments;
}

}  // namespace

// GoogleTest finds this by name to print a mismatch. std::hex persists on a stream, hence the
// return to std::dec.
void PrintTo(const OutlineDigest& d, std::ostream* os) {
  *os << "result " << d.result << ", " << d.segments << " segments, digest " << std::hex << d.hash << std::dec;
}

OutlineDigest outlineDigest(const QByteArray& font, const char* text, double size) {
  OutlineDigest out;
  out.hash = 0xCBF29CE484222325ull;
  g_digest = &out;
  out.result = NativeGraphic::get().textLayout(
      reinterpret_cast<const unsigned char*>(font.constData()), static_cast<int>(font.size()), text, size, 0, 0, 0, 0,
      0, [](double x, double y) { fold('M', {x, y}); }, [](double x, double y) { fold('L', {x, y}); },
      [](double a, double b, double x, double y) { fold('Q', {a, b, x, y}); },
      [](double a, double b, double c, double d, double x, double y) { fold('C', {a, b, c, d, x, y}); },
      [] { fold('Z', {}); });
  g_digest = nullptr;
  return out;
}

namespace {

QByteArray readFont(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("missing font " + path.toStdString());
  return f.readAll();
}

}  // namespace

QByteArray defaultFont() { return bundledFont("Aclonica.ttf"); }

QByteArray bundledFont(const char* file) {
  return readFont(build_paths::sourceDir() + QStringLiteral("/assets/fonts/") + QString::fromUtf8(file));
}

// An absolute system path, so a machine without this font gets the "missing font" exception.
QByteArray dejaVuSans() { return readFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")); }

QByteArray repeat(const QByteArray& s, int n) {
    QByteArray out;
    // Reserving the full size up front avoids regrowing: 10,000,000 copies of a 5-byte string need
    // 50 MB in one allocation.
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace graphictest

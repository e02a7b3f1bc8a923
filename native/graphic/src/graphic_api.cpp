// The exported C functions: small handles that share the parsed tree.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "graphic.h"
#include "tree.h"

namespace graphic {
// A handle is a share of the whole tree plus a node number, so it keeps the tree alive even after
// the tree handle it came from is destroyed. node() does not check its index, which must be a
// position in tree->nodes.
struct Handle {
  std::shared_ptr<const Tree> tree;
  uint32_t index = 0;
  const Node& node() const { return tree->nodes[index]; }
};
}  // namespace graphic

// The defaults are the limits themselves; a parse that is given no options uses a default-made
// one.
struct ResvgOptions {
  size_t maxNodes = GRAPHIC_MAX_NODES;
  double unitsPerInch = GRAPHIC_UNITS_PER_INCH;
};
// The handle types add no data and exist so that the C functions cannot be given the wrong kind.
// Handle has no virtual destructor, so each must be deleted as its own type, as the destroy
// functions at the end do.
struct ResvgRenderTree : graphic::Handle {};
struct ResvgRenderNode : graphic::Handle {};
struct ResvgNodeKind : graphic::Handle {};
struct ResvgRenderGroup : graphic::Handle {};
struct ResvgRenderPath : graphic::Handle {};
struct ResvgRenderImage : graphic::Handle {};
struct ResvgRenderText : graphic::Handle {};

namespace {

using graphic::Handle;
using graphic::Node;

// Makes a handle to another node of the same tree. The caller owns it; a failed allocation becomes
// null, so no exception crosses the C boundary.
template <typename T>
T* make(const Handle& from, uint32_t index) {
  try {
    auto* h = new T;
    h->tree = from.tree;
    h->index = index;
    return h;
  } catch (...) {
    return nullptr;
  }
}

void deliverTransform(const graphic::Transform& t, graphic_transform_cb cb) {
  if (cb) cb(t.a, t.b, t.c, t.d, t.e, t.f);
}

// A missing fill or stroke is told by not calling its callback; there is no "none" value to look
// for.
void deliverStyle(const Node& n, graphic_fill_cb onFill, graphic_stroke_cb onStroke) {
  if (n.fill && onFill) onFill(n.fill->r, n.fill->g, n.fill->b, n.fill->a, n.fill->evenOdd ? 1 : 0);
  if (n.stroke && onStroke) onStroke(n.stroke->r, n.stroke->g, n.stroke->b, n.stroke->a, n.stroke->width);
}

// Turns a kind handle into a handle for one node type, or null when the node is of another type.
// The result is a separate handle to the same node, so both have to be destroyed.
template <typename T>
T* typed(ResvgNodeKind* kind, graphic::NodeKind wanted) {
  if (!kind || kind->node().kind != wanted) return nullptr;
  return make<T>(*kind, kind->index);
}

// The figures of the last parse on this thread. resvg_parse_tree_from_data sets them and the
// graphic_last_parse functions read them, so the caller must ask on the thread that parsed.
thread_local graphic::ParseWork lastParseWork;
thread_local bool lastParseOverLimit = false;

// Passes the outline on from text layout to the C callbacks. A null callback drops its kind of
// segment and the rest still arrive.
struct CallbackSink : graphic::TextLayoutSink {
  graphic_xy_cb m, l;
  graphic_quad_cb q;
  graphic_cubic_cb c;
  graphic_close_cb z;
  CallbackSink(graphic_xy_cb m, graphic_xy_cb l, graphic_quad_cb q, graphic_cubic_cb c, graphic_close_cb z)
      : m(m), l(l), q(q), c(c), z(z) {}
  void move(double x, double y) override {
    if (m) m(x, y);
  }
  void line(double x, double y) override {
    if (l) l(x, y);
  }
  void quad(double x1, double y1, double x, double y) override {
    if (q) q(x1, y1, x, y);
  }
  void cubic(double x1, double y1, double x2, double y2, double x, double y) override {
    if (c) c(x1, y1, x2, y2, x, y);
  }
  void close() override {
    if (z) z();
  }
};

}  // namespace

extern "C" {

ResvgOptions* resvg_options_create(void) {
  try {
    return new ResvgOptions;
  } catch (...) {
    return nullptr;
  }
}

void graphic_options_destroy(ResvgOptions* options) { delete options; }

// The caller can lower the node limit but not raise it: 0 and -5 both give GRAPHIC_MAX_NODES, and
// a larger number is cut down to it.
void graphic_options_set_max_nodes(ResvgOptions* options, int max_nodes) {
  if (!options) return;
  options->maxNodes = max_nodes > 0 ? std::min<size_t>(size_t(max_nodes), GRAPHIC_MAX_NODES) : GRAPHIC_MAX_NODES;
}

// NaN, infinity, zero and negative values put the default back, so the parser gets a finite
// positive number.
void graphic_options_set_units_per_inch(ResvgOptions* options, double units_per_inch) {
  if (!options) return;
  options->unitsPerInch =
      std::isfinite(units_per_inch) && units_per_inch > 0 ? units_per_inch : GRAPHIC_UNITS_PER_INCH;
}

// Returns 0 once a tree was made, or -1 after passing a message to on_error. on_success takes
// ownership of the tree handle and must see that graphic_tree_destroy is called for it.
int resvg_parse_tree_from_data(const char* svg, int byte_len, ResvgOptions* options, graphic_tree_cb on_success,
                               graphic_error_cb on_error) {
  std::string error;
  // Cleared before any check, so that a rejected call does not show the figures of the parse
  // before it.
  lastParseWork = {};
  lastParseOverLimit = false;
  try {
    if (!svg || byte_len <= 0) {
      error = "empty document";
    } else {
      const ResvgOptions defaults;
      const ResvgOptions& o = options ? *options : defaults;
      graphic::ParseResult r =
          graphic::parseSvg(std::string_view(svg, static_cast<size_t>(byte_len)), o.maxNodes, o.unitsPerInch);
      // Copied before the tree is looked at, so that a failed parse reports its work and its limit
      // too.
      lastParseWork = r.work;
      lastParseOverLimit = r.overLimit;
      if (r.tree) {
        auto* tree = new ResvgRenderTree;
        tree->tree = std::move(r.tree);
        tree->index = 0;
        // Without a callback nobody could free the handle, so it is deleted here; the return of 0
        // still says that the document could be read.
        if (on_success) on_success(tree);
        else delete tree;
        return 0;
      }
      error = r.error;
    }
  } catch (...) {
    error = "internal error";
  }
  // The message lives in the local string, so the pointer is good only until the callback returns.
  if (on_error) on_error(error.c_str());
  return -1;
}

// Frees only this handle. Node handles taken from it stay usable, since each holds its own share
// of the tree.
void graphic_tree_destroy(ResvgRenderTree* tree) { delete tree; }

// A null pointer skips its figure.
void graphic_last_parse_work(long long* bytes_read, long long* elements_visited, long long* rule_checks,
                             long long* nodes_made) {
  if (bytes_read) *bytes_read = static_cast<long long>(lastParseWork.bytesRead);
  if (elements_visited) *elements_visited = static_cast<long long>(lastParseWork.elementsVisited);
  if (rule_checks) *rule_checks = static_cast<long long>(lastParseWork.ruleChecks);
  if (nodes_made) *nodes_made = static_cast<long long>(lastParseWork.nodesMade);
}

long long graphic_last_parse_units(void) { return static_cast<long long>(lastParseWork.units); }

int graphic_last_parse_over_limit(void) { return lastParseOverLimit ? 1 : 0; }

// The parser makes the root group before any other node, which is why the root is number 0.
ResvgRenderNode* get_tree_root(ResvgRenderTree* tree) {
  return tree ? make<ResvgRenderNode>(*tree, 0) : nullptr;
}

ResvgNodeKind* get_node_kind(ResvgRenderNode* node) {
  return node ? make<ResvgNodeKind>(*node, node->index) : nullptr;
}

int get_node_kind_kind(ResvgNodeKind* kind) { return kind ? static_cast<int>(kind->node().kind) : -1; }

// Each child comes as a new handle that the callback must destroy. A child whose handle cannot be
// allocated is skipped.
void get_node_children(ResvgRenderNode* node, graphic_node_cb on_child) {
  if (!node || !on_child) return;
  for (uint32_t child : node->node().children)
    if (auto* h = make<ResvgRenderNode>(*node, child)) on_child(h);
}

ResvgRenderPath* get_path_from_node_kind(ResvgNodeKind* kind) {
  return typed<ResvgRenderPath>(kind, graphic::KindPath);
}

ResvgRenderImage* get_image_from_node_kind(ResvgNodeKind* kind) {
  return typed<ResvgRenderImage>(kind, graphic::KindImage);
}

ResvgRenderText* get_text_from_node_kind(ResvgNodeKind* kind) {
  return typed<ResvgRenderText>(kind, graphic::KindText);
}

// Goes through the node array from the front instead of following children. The parser appends a
// group before what is inside it, so parents come before their children and the order is that of
// drawing. Every handle belongs to its callback.
void iter_tree_node(ResvgRenderTree* tree, graphic_group_cb on_group, graphic_path_cb on_path,
                    graphic_image_cb on_image, graphic_text_cb on_text) {
  if (!tree) return;
  const auto count = static_cast<uint32_t>(tree->tree->nodes.size());
  for (uint32_t i = 0; i < count; ++i) {
    switch (tree->tree->nodes[i].kind) {
      case graphic::KindGroup:
        if (on_group) on_group(make<ResvgRenderGroup>(*tree, i));
        break;
      case graphic::KindPath:
        if (on_path) on_path(make<ResvgRenderPath>(*tree, i));
        break;
      case graphic::KindImage:
        if (on_image) on_image(make<ResvgRenderImage>(*tree, i));
        break;
      case graphic::KindText:
        if (on_text) on_text(make<ResvgRenderText>(*tree, i));
        break;
    }
  }
}

// Points are given as they were written in the shape's own coordinates; the caller has to apply
// the matrix from path_transform. Move and Line use two of the six numbers, Cubic uses all six and
// Close none.
void iter_path_segments(ResvgRenderPath* path, graphic_xy_cb move, graphic_xy_cb line, graphic_cubic_cb cubic,
                        graphic_close_cb close) {
  if (!path || !path->node().segments) return;
  for (const graphic::Segment& s : *path->node().segments) {
    switch (s.kind) {
      case graphic::Segment::Move:
        if (move) move(s.p[0], s.p[1]);
        break;
      case graphic::Segment::Line:
        if (line) line(s.p[0], s.p[1]);
        break;
      case graphic::Segment::Cubic:
        if (cubic) cubic(s.p[0], s.p[1], s.p[2], s.p[3], s.p[4], s.p[5]);
        break;
      case graphic::Segment::Close:
        if (close) close();
        break;
    }
  }
}

void path_transform(ResvgRenderPath* path, graphic_transform_cb on_transform) {
  if (path) deliverTransform(path->node().transform, on_transform);
}

void path_style(ResvgRenderPath* path, graphic_fill_cb on_fill, graphic_stroke_cb on_stroke) {
  if (path) deliverStyle(path->node(), on_fill, on_stroke);
}

// Hands out the encoded bytes, not pixels. They belong to the tree and last as long as some handle
// holds it. An image without bytes gives only its transform.
void image_property(ResvgRenderImage* image, graphic_transform_cb on_transform, graphic_raster_cb on_raster) {
  if (!image) return;
  const Node& n = image->node();
  deliverTransform(n.transform, on_transform);
  if (n.data && on_raster)
    on_raster(reinterpret_cast<const unsigned char*>(n.data->data()), static_cast<int>(n.data->size()));
}

// A missing text or font name is passed as an empty string, not null. The strings belong to the
// tree.
void text_property(ResvgRenderText* text, graphic_transform_cb on_transform, graphic_text_prop_cb on_property,
                   graphic_fill_cb on_fill, graphic_stroke_cb on_stroke) {
  if (!text) return;
  const Node& n = text->node();
  deliverTransform(n.transform, on_transform);
  if (on_property && n.textInfo) {
    const graphic::TextInfo& t = *n.textInfo;
    on_property(n.data ? n.data->c_str() : "", t.fontSize, t.wordSpace, t.lineSpace, 0, 0.0,
                t.fontName ? t.fontName->c_str() : "", t.x, t.y);
  }
  deliverStyle(n, on_fill, on_stroke);
}

// Returns -1 for a missing font, an unusable size or an exception, otherwise what layoutText
// returns. A null text is laid out as an empty one.
int text_layout(const unsigned char* font, int font_len, const char* text, double font_size, double letter_space,
                double word_space, double line_space, int align, int /*always_zero*/, graphic_xy_cb move,
                graphic_xy_cb line, graphic_quad_cb quad, graphic_cubic_cb cubic, graphic_close_cb close) {
  try {
    if (!font || font_len <= 0) return -1;
    // Sizes that would give no usable outline (the library never emits NaN or infinite points).
    if (!std::isfinite(font_size) || font_size <= 0 || !std::isfinite(letter_space) || !std::isfinite(word_space) ||
        !std::isfinite(line_space))
      return -1;
    CallbackSink sink(move, line, quad, cubic, close);
    return graphic::layoutText(font, static_cast<size_t>(font_len), text ? std::string_view(text) : "", font_size,
                               letter_space, word_space, line_space, align, sink);
  } catch (...) {
    return -1;
  }
}

long long graphic_text_font_choices_kept(void) {
  try {
    return graphic::keptFontChoices();
  } catch (...) {
    return -1;
  }
}

long long graphic_text_font_choices_bytes(void) {
  try {
    return graphic::keptFontChoiceBytes();
  } catch (...) {
    return -1;
  }
}

// Destroying null does nothing, and destroying one handle leaves the others to the same node
// intact.
void resvg_path_destroy(ResvgRenderPath* path) { delete path; }
void resvg_group_destroy(ResvgRenderGroup* group) { delete group; }
void resvg_image_destroy(ResvgRenderImage* image) { delete image; }
void resvg_text_destroy(ResvgRenderText* text) { delete text; }
void resvg_render_node_destroy(ResvgRenderNode* node) { delete node; }
void resvg_node_kind_destroy(ResvgNodeKind* kind) { delete kind; }

}  // extern "C"

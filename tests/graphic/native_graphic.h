#pragma once
// The stand-in library loaded by path, and a walk of a parsed tree into plain values.
#include <QByteArray>
#include <QPainterPath>
#include <QRectF>
#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "graphic.h"

namespace graphictest {

struct NativeGraphic {
  decltype(&resvg_options_create) optionsCreate;
  decltype(&graphic_options_destroy) optionsDestroy;
  decltype(&graphic_options_set_max_nodes) optionsSetMaxNodes;
  decltype(&graphic_options_set_units_per_inch) optionsSetUnitsPerInch;
  decltype(&resvg_parse_tree_from_data) parse;
  decltype(&graphic_tree_destroy) treeDestroy;
  decltype(&graphic_last_parse_work) lastParseWork;
  decltype(&graphic_last_parse_units) lastParseUnits;
  decltype(&graphic_last_parse_over_limit) lastParseOverLimit;
  decltype(&get_tree_root) treeRoot;
  decltype(&get_node_kind) nodeKind;
  decltype(&get_node_kind_kind) nodeKindKind;
  decltype(&get_node_children) nodeChildren;
  decltype(&get_path_from_node_kind) pathFromKind;
  decltype(&get_image_from_node_kind) imageFromKind;
  decltype(&get_text_from_node_kind) textFromKind;
  decltype(&iter_tree_node) iterTree;
  decltype(&iter_path_segments) pathSegments;
  decltype(&path_transform) pathTransform;
  decltype(&path_style) pathStyle;
  decltype(&image_property) imageProperty;
  decltype(&text_property) textProperty;
  decltype(&text_layout) textLayout;
  decltype(&graphic_text_font_choices_kept) fontChoicesKept;
  decltype(&graphic_text_font_choices_bytes) fontChoiceBytes;
  decltype(&resvg_path_destroy) pathDestroy;
  decltype(&resvg_group_destroy) groupDestroy;
  decltype(&resvg_image_destroy) imageDestroy;
  decltype(&resvg_text_destroy) textDestroy;
  decltype(&resvg_render_node_destroy) renderNodeDestroy;
  decltype(&resvg_node_kind_destroy) nodeKindDestroy;

  static const NativeGraphic& get();
};

struct Seg {
  char verb;  // M L Q C Z
  std::vector<double> pts;
};

struct Fill {
  int r, g, b, a, evenOdd;
};
struct Stroke {
  int r, g, b, a;
  double width;
};

struct TNode {
  int kind = -1;
  std::vector<TNode> children;
  std::vector<Seg> segs;
  std::array<double, 6> transform{1, 0, 0, 1, 0, 0};
  int transformCalls = 0;
  std::optional<Fill> fill;
  std::optional<Stroke> stroke;
  int fillCalls = 0, strokeCalls = 0;
  std::string text, fontName;
  double fontSize = 0, wordSpace = 0, lineSpace = 0, extra = 0, x = 0, y = 0;
  int textPropCalls = 0;
  std::optional<QByteArray> raster;

  // Nodes of the subtree in document order, this one first.
  void flatten(std::vector<const TNode*>& out) const;
};

// The library's own count of what one parse did.
struct Work {
  long long bytesRead = 0, elementsVisited = 0, ruleChecks = 0, nodesMade = 0;
  long long units = 0;  // charged against GRAPHIC_MAX_WORK
};

struct Parsed {
  int code = 0;
  std::optional<TNode> root;
  std::optional<std::string> error;
  std::vector<int> flatKinds;  // from iter_tree_node
  Work work;
  bool overLimit = false;  // graphic_last_parse_over_limit
};

// Parses and walks the whole tree (tree walk and flat walk), releasing every handle. A `maxNodes`
// or `unitsPerInch` other than 0 is set on the options.
Parsed parseSvg(const QByteArray& svg, int maxNodes = 0, double unitsPerInch = 0);
QByteArray readFixture(const char* name);
// `s` written `n` times over: the bulk of a hostile document.
QByteArray repeat(const QByteArray& s, int n);

struct Layout {
  std::vector<Seg> segs;
  int result = 0;
  QPainterPath path;  // the same outline
  QRectF bounds;      // tight bounds of the outline
  bool empty() const { return segs.empty(); }
};
// `letterSpace` between every two letters, `wordSpace` after every blank.
Layout layout(const QByteArray& font, const char* text, double size, double letterSpace = 0, double lineSpace = 0,
              int align = 0, double wordSpace = 0);
// A line's outline folded into a digest, for lines too long to keep each segment of: equal
// outlines give equal digests.
struct OutlineDigest {
  int result = 0;
  long long segments = 0;
  uint64_t hash = 0;
  bool operator==(const OutlineDigest&) const = default;
};
void PrintTo(const OutlineDigest& d, std::ostream* os);
OutlineDigest outlineDigest(const QByteArray& font, const char* text, double size);
QByteArray defaultFont();
// A font the app ships, by file name ("OpenSans-Regular.ttf").
QByteArray bundledFont(const char* file);
// DejaVu Sans, which the project installs: it has Arabic and Hebrew letters of its own.
QByteArray dejaVuSans();

}  // namespace graphictest

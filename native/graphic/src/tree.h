#pragma once
// The parsed tree that every handle shares.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace graphic {

struct Transform {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  // this * o: o acts first.
  Transform operator*(const Transform& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
  }
  static Transform translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
};

struct Segment {
  enum Kind : uint8_t { Move, Line, Cubic, Close } kind;
  double p[6];
};
using Segments = std::vector<Segment>;

struct Fill {
  int r, g, b, a;
  bool evenOdd;
};

struct Stroke {
  int r, g, b, a;
  double width;
};

struct TextInfo {
  std::shared_ptr<const std::string> fontName;  // shared by every text of the same family text
  double fontSize = 0, wordSpace = 0, lineSpace = 0, x = 0, y = 0;
};

enum NodeKind : int { KindGroup = 0, KindPath = 1, KindImage = 2, KindText = 3 };

struct Node {
  NodeKind kind = KindGroup;
  std::vector<uint32_t> children;  // indices into Tree::nodes
  Transform transform;             // absolute
  std::shared_ptr<const Segments> segments;
  std::optional<Fill> fill;
  std::optional<Stroke> stroke;
  std::shared_ptr<const std::string> data;  // image bytes (absent without a data: URI) or text
  std::shared_ptr<const TextInfo> textInfo;   // text nodes only
};

// Nodes in large chunks of raw storage: growing never moves or pre-fills a node, and allocates
// rarely, which keeps trees near the node limit quick to build.
class NodeStore {
 public:
  NodeStore() = default;
  NodeStore(const NodeStore&) = delete;
  NodeStore& operator=(const NodeStore&) = delete;
  ~NodeStore() {
    for (size_t i = 0; i < _size; ++i) (*this)[i].~Node();
    for (Node* chunk : _chunks) ::operator delete(chunk);
  }
  size_t size() const { return _size; }
  Node& operator[](size_t i) { return _chunks[i >> kShift][i & kMask]; }
  const Node& operator[](size_t i) const { return _chunks[i >> kShift][i & kMask]; }
  void push_back(Node&& node) {
    if ((_size & kMask) == 0) {
      _chunks.reserve(_chunks.size() + 1);
      _chunks.push_back(static_cast<Node*>(::operator new(kChunk * sizeof(Node))));
    }
    new (&_chunks[_size >> kShift][_size & kMask]) Node(std::move(node));
    ++_size;
  }

 private:
  static constexpr size_t kShift = 12, kChunk = size_t(1) << kShift, kMask = kChunk - 1;
  std::vector<Node*> _chunks;
  size_t _size = 0;
};

// Nodes in document order; nodes[0] is the root group.
struct Tree {
  NodeStore nodes;
};

// What one parse did, counted so that limits can be checked without a clock.
struct ParseWork {
  uint64_t bytesRead = 0;        // bytes handed to the XML parser
  uint64_t elementsVisited = 0;  // element and text visits of the indexing, the walk and text collection
  uint64_t ruleChecks = 0;       // style rules tried against elements
  uint64_t nodesMade = 0;        // render nodes created
  uint64_t units = 0;            // work charged against GRAPHIC_MAX_WORK
};

struct ParseResult {
  std::shared_ptr<const Tree> tree;
  std::string error;
  // The document was refused at one of the limits (or ran out of memory), not for its syntax.
  bool overLimit = false;
  ParseWork work;
};

// Fails once more than `maxNodes` nodes (at most GRAPHIC_MAX_NODES) would be made. Absolute lengths
// (in, cm, mm, pt, pc) become `unitsPerInch` user units an inch.
ParseResult parseSvg(std::string_view text, size_t maxNodes, double unitsPerInch);

// Path data to move/line/cubic/close; stops at the first error, keeping what came before.
void parsePathData(std::string_view d, Segments& out);

struct TextLayoutSink {
  virtual ~TextLayoutSink() = default;
  virtual void move(double x, double y) = 0;
  virtual void line(double x, double y) = 0;
  virtual void quad(double x1, double y1, double x, double y) = 0;
  virtual void cubic(double x1, double y1, double x2, double y2, double x, double y) = 0;
  virtual void close() = 0;
};

// Each line in reading order (Unicode bidirectional algorithm). `letterSpace` goes between every two
// letters, `wordSpace` after every blank. A letter with marks the font lacks comes from the first
// font on the machine that has them all. A letter keeps at most 30 marks and code points after it.
// Returns the number of letters that no font has whole (drawn as nothing), the marks beyond that
// bound included, or -1 when the font bytes cannot be read or a point of the outline would not
// be finite, also in single precision.
int layoutText(const unsigned char* font, size_t fontLen, std::string_view text, double fontSize,
               double letterSpace, double wordSpace, double lineSpace, int align, TextLayoutSink& sink);
// How many letters' choices of a machine font the layout keeps (bounded).
long long keptFontChoices();
// The memory those choices take, counted generously (bounded).
long long keptFontChoiceBytes();

}  // namespace graphic

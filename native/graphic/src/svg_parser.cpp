// SVG text to the render tree: groups, paths, images and texts with absolute transforms.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <unordered_map>

#include "graphic.h"
#include "image_size.h"
#include "number_scanner.h"
#include "svg_style.h"
#include "tree.h"

namespace graphic {

namespace {

constexpr double kKappa = 0.5522847498307936;  // circle quarter as a cubic
// Bounds the work of matching style rules against elements (hostile style sheets).
constexpr uint64_t kMaxRuleChecks = GRAPHIC_MAX_RULE_CHECKS;

// What each piece of work costs from the parse's budget, GRAPHIC_MAX_WORK. A unit is a few
// nanoseconds of work, so the budget bounds the time of any parse; every copy that a <use>
// makes pays again, and so do hidden elements.
constexpr uint64_t kVisitCost = 8;        // an element or text visited by any walk
constexpr uint64_t kStyleCost = 16;       // a style computed for an element
constexpr uint64_t kDeclarationCost = 2;  // a declaration applied to a style
constexpr uint64_t kCompileCost = 16;     // a declaration read from its text
constexpr uint64_t kRuleCost = 2;         // a style rule tried against an element
constexpr uint64_t kSheetRuleCost = 12;   // a style rule made from a selector, then sorted and indexed
constexpr uint64_t kClassNameCost = 8;    // a class of a selector, kept as its own text
constexpr uint64_t kNodeCost = 64;        // a render node made
constexpr uint64_t kByteCost = 1;         // a byte of attribute or character text read
// What a consumer must take in for each copy: path segments and the bytes of images and texts.
constexpr uint64_t kSegmentCost = 1;
constexpr unsigned kImageByteShift = 2;   // one unit per 4 image bytes
constexpr uint64_t kTextByteCost = 4;     // a text byte, which the consumer lays out

// Names longer than this are no SVG element, and reading them whole on every visit would cost
// in proportion to their length.
constexpr size_t kMaxNameLength = 64;

// Thrown from anywhere in the walk when a limit is passed. Parser::parse catches it and turns it
// into an overLimit result, so the functions between need not pass failure back.
struct LimitError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The name without its prefix; empty for a name too long to be an SVG element.
std::string_view localName(const pugi::xml_node& n) {
  // Reads at most one character more than the limit, so a huge name costs no more than a
  // 65-character one. For "svg:rect" start becomes 4 and the result is "rect". The view points
  // into the document.
  const char* name = n.name();
  size_t start = 0, i = 0;
  for (; i <= kMaxNameLength && name[i]; ++i)
    if (name[i] == ':' && start == 0) start = i + 1;
  if (i > kMaxNameLength) return {};
  return std::string_view(name + start, i - start);
}

// ---- transforms ----

Transform parseTransformList(std::string_view text) {
  // The first item that cannot be read ends the list, and what was read before it stays in force:
  // "translate(10) foo(1) scale(2)" gives only the translation.
  Transform result;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (isSvgSpace(text[i]) || text[i] == ',')) ++i;
    size_t nameStart = i;
    while (i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z'))) ++i;
    std::string_view name = text.substr(nameStart, i - nameStart);
    if (name.empty()) break;
    while (i < text.size() && isSvgSpace(text[i])) ++i;
    if (i >= text.size() || text[i] != '(') break;
    const size_t close = text.find(')', i);
    if (close == std::string_view::npos) break;
    NumberScanner s(text.substr(i + 1, close - i - 1));
    double v[6];
    int n = 0;
    while (n < 6 && s.number(v[n])) ++n;
    // Anything left between the brackets after six numbers, or after the last readable one, makes
    // the item malformed.
    s.skipSeparators();
    if (!s.atEnd()) break;
    i = close + 1;
    Transform t;
    constexpr double kDeg = 3.14159265358979323846 / 180;
    if (name == "matrix" && n == 6) t = {v[0], v[1], v[2], v[3], v[4], v[5]};
    else if (name == "translate" && (n == 1 || n == 2)) t = Transform::translate(v[0], n == 2 ? v[1] : 0);
    else if (name == "scale" && (n == 1 || n == 2)) t = Transform::scale(v[0], n == 2 ? v[1] : v[0]);
    else if (name == "rotate" && (n == 1 || n == 3)) {
      const double c = std::cos(v[0] * kDeg), sn = std::sin(v[0] * kDeg);
      t = {c, sn, -sn, c, 0, 0};
      // The right-hand factor acts on a point first, so this moves the centre to the origin,
      // turns, and moves back. With "rotate(90 10 0)" the point (10, 0) stays where it is.
      if (n == 3) t = Transform::translate(v[1], v[2]) * t * Transform::translate(-v[1], -v[2]);
    } else if (name == "skewX" && n == 1) t = {1, 0, std::tan(v[0] * kDeg), 1, 0, 0};
    else if (name == "skewY" && n == 1) t = {1, std::tan(v[0] * kDeg), 0, 1, 0, 0};
    else break;
    // Each item is multiplied on the right, so the last one written acts on a point first:
    // "translate(10) scale(2)" sends x = 3 to 6 and then to 16.
    result = result * t;
  }
  return result;
}

// The mapping of a view box into a viewport of size w x h.
Transform viewBoxTransform(const double vb[4], std::string_view par, double w, double h) {
  // The view box must have a positive width and height, since both are divisors. parseViewBox
  // ensures it for documents, and walkImage calls this only with positive pixel sizes.
  const double sx = w / vb[2], sy = h / vb[3];
  par = trim(par);
  if (par.substr(0, 5) == "defer") par = trim(par.substr(5));
  // Here alone the two axes are scaled separately, so the content fills the viewport and may be
  // distorted.
  if (par.substr(0, 4) == "none") return Transform::scale(sx, sy) * Transform::translate(-vb[0], -vb[1]);
  std::string_view align = par.substr(0, std::min<size_t>(par.size(), 8));
  const bool slice = par.find("slice") != std::string_view::npos;
  // The smaller scale shows the whole box, the larger one covers the whole viewport. A 100 x 50
  // box in a 200 x 200 viewport has sx = 2 and sy = 4: s is 2, which leaves dh = 100, and YMid
  // moves the content down by 50.
  const double s = slice ? std::max(sx, sy) : std::min(sx, sy);
  double tx = -vb[0] * s, ty = -vb[1] * s;
  const double dw = w - vb[2] * s, dh = h - vb[3] * s;
  if (align.size() == 8) {
    // In "xMidYMid" the words for the two axes start at 1 and 5. Min needs no case, because tx and
    // ty already put the box's corner at the viewport's corner.
    std::string_view ax = align.substr(1, 3), ay = align.substr(5, 3);
    if (ax == "Mid") tx += dw / 2;
    else if (ax == "Max") tx += dw;
    if (ay == "Mid") ty += dh / 2;
    else if (ay == "Max") ty += dh;
  } else {
    // A value shorter than eight characters, such as that of an absent attribute, is centred on
    // both axes.
    tx += dw / 2;
    ty += dh / 2;
  }
  return {s, 0, 0, s, tx, ty};
}

// True only for four numbers of which the last two are positive. On false, `out` may be partly
// filled and must not be used.
bool parseViewBox(std::string_view v, double out[4]) {
  NumberScanner s(v);
  for (int i = 0; i < 4; ++i)
    if (!s.number(out[i])) return false;
  return out[2] > 0 && out[3] > 0;
}

// ---- style sheets ----

struct Selector {
  std::string type;  // empty: any
  std::string id;
  std::vector<std::string> classes;
  // 10000 for an id, 100 for each class and 1 for a type, so that plain integer order ranks the
  // selectors.
  int specificity = 0;
};

// One selector with the declarations of its block. A list of selectors becomes one rule for each,
// because each has its own specificity.
struct CssRule {
  Selector selector;
  // Shared by every selector of its block: a long list of selectors does not copy it each time.
  std::shared_ptr<const Declarations> decls;
};

// Reads a single compound selector: an optional type or '*', then any '.class' and '#id' parts.
// "rect.a.b" gets specificity 1 + 100 + 100 = 201. On false, `out` may be half filled, and the
// caller drops it.
bool parseSelector(std::string_view text, Selector& out) {
  text = trim(text);
  if (text.empty()) return false;
  size_t i = 0;
  auto ident = [&]() {
    const size_t start = i;
    // Bytes from 0x80 up count as letters, which keeps names in UTF-8 whole.
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '-' ||
                               text[i] == '_' || static_cast<unsigned char>(text[i]) >= 0x80))
      ++i;
    return text.substr(start, i - start);
  };
  if (text[0] == '*') {
    ++i;
  } else if (text[0] != '.' && text[0] != '#') {
    std::string_view t = ident();
    if (t.empty()) return false;
    out.type = std::string(t);
    out.specificity += 1;
  }
  // Takes one mark and the name after it. In "g rect" the blank is read as the mark, which is
  // neither '.' nor '#', so the selector is refused instead of being matched too widely.
  while (i < text.size()) {
    const char c = text[i++];
    std::string_view name = ident();
    if (name.empty()) return false;
    if (c == '.') {
      out.classes.emplace_back(name);
      out.specificity += 100;
    } else if (c == '#') {
      out.id = std::string(name);
      out.specificity += 10000;
    } else {
      return false;  // combinators, attributes, pseudo classes: not supported
    }
  }
  return true;
}

// Compares whole words between blanks: "big" is not found in "bigger small".
bool hasClass(std::string_view list, std::string_view cls) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && isSvgSpace(list[i])) ++i;
    size_t start = i;
    while (i < list.size() && !isSvgSpace(list[i])) ++i;
    if (list.substr(start, i - start) == cls) return true;
  }
  return false;
}

// ---- the walk ----

bool finite(const Transform& t) {
  return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
         std::isfinite(t.e) && std::isfinite(t.f);
}

// What an element hands down to its children besides style: the transform to the root, the
// viewport that percentages refer to, and the nesting so far. It is passed on as a copy, so
// changes for one branch do not reach its siblings.
struct Context {
  Transform ctm;
  Viewport vp;
  int depth = 0;
};

// Handles one document. The whole document is indexed before the walk starts, because a reference
// may point forward and a style sheet may come after the elements it styles. The walk then draws
// the tree, following each use into its target, so one element may be visited many times. What
// does not change between visits is kept in maps keyed by element. Names and values are mostly
// views into the loaded document, which therefore has to stay unchanged and live as long as they
// do.
class Parser {
 public:
  Parser(size_t maxNodes, double unitsPerInch) : _maxNodes(maxNodes), _unitsPerInch(unitsPerInch) {}

  // Adds the counters to every result, failed ones included. Rule checks are counted apart because
  // they have a limit of their own.
  ParseResult run(std::string_view text) {
    ParseResult r = parse(text);
    r.work = _work;
    r.work.ruleChecks = _ruleChecks;
    return r;
  }

 private:
  ParseResult parse(std::string_view text) {
    if (text.empty()) return fail("empty document");
    // Tested before loading, so that an oversized text is neither copied nor parsed.
    if (text.size() > GRAPHIC_MAX_SVG_BYTES) return overLimit("document larger than the size limit");
    // The default options drop the DOCTYPE; without this flag the check for entity declarations
    // below would have nothing to look at.
    const unsigned opts = pugi::parse_default | pugi::parse_doctype;
    _work.bytesRead = text.size();
    // Loading copies the text, so the caller's buffer is not needed by the views taken later.
    pugi::xml_parse_result r = _doc.load_buffer(text.data(), text.size(), opts, pugi::encoding_utf8);
    if (r.status == pugi::status_out_of_memory) return overLimit("out of memory");
    if (!r) return fail(std::string("malformed XML: ") + r.description() + " at byte " +
                        std::to_string(r.offset));
    for (pugi::xml_node n = _doc.first_child(); n; n = n.next_sibling())
      if (n.type() == pugi::node_doctype && unsafeDoctype(n.value()))
        return fail("entity declarations that are external or nested are not allowed");
    pugi::xml_node root = _doc.document_element();
    if (!root || localName(root) != "svg") return fail("the root element is not svg");
    // Nodes made before a limit is hit are not returned: the caller gets a complete tree or none.
    try {
      if (!index(root)) return overLimit("elements nested deeper than the depth limit");
      walkRoot(root);
    } catch (const LimitError& e) {
      return overLimit(e.what());
    } catch (const std::bad_alloc&) {
      return overLimit("out of memory");
    }
    ParseResult result;
    result.tree = std::move(_tree);
    return result;
  }

  static ParseResult fail(std::string message) {
    ParseResult r;
    r.error = std::move(message);
    return r;
  }

  // A failure with the flag set, which lets callers tell a document that is too big from one that
  // is malformed.
  static ParseResult overLimit(std::string message) {
    ParseResult r = fail(std::move(message));
    r.overLimit = true;
    return r;
  }

  // Looks only from '[' on, so an ordinary DOCTYPE with a PUBLIC identifier passes. This is a text
  // search, not a parse: once the subset declares an entity, one of these words or signs anywhere
  // in it refuses the document, even inside a quoted value.
  static bool unsafeDoctype(std::string_view doctype) {
    const size_t open = doctype.find('[');
    if (open == std::string_view::npos) return false;
    std::string_view subset = doctype.substr(open);
    if (subset.find("<!ENTITY") == std::string_view::npos) return false;
    return subset.find("SYSTEM") != std::string_view::npos ||
           subset.find("PUBLIC") != std::string_view::npos ||
           subset.find('&') != std::string_view::npos || subset.find('%') != std::string_view::npos;
  }

  // ---- the work budget ----

  void charge(uint64_t units) {
    // One counter serves the whole parse. The units are added before the test, so the figure
    // reported after a failure includes the charge that went over.
    _work.units += units;
    if (_work.units > GRAPHIC_MAX_WORK) throw LimitError("document needs more work than the work limit");
  }

  // Attribute lookups pay for every attribute they compare and every byte they hand out:
  // an element walked once per copy would otherwise cost its size again on each copy for free.
  pugi::xml_attribute attribute(const pugi::xml_node& n, const char* name) {
    uint64_t compared = 0;
    pugi::xml_attribute a = n.first_attribute();
    for (; a; a = a.next_attribute()) {
      ++compared;
      if (std::strcmp(a.name(), name) == 0) break;
    }
    charge(compared);
    return a;
  }

  std::string_view value(const pugi::xml_attribute& a) {
    // An absent attribute reads as an empty value and costs nothing here; callers that must tell
    // absent from empty test the attribute itself.
    if (!a) return {};
    std::string_view v = a.value();
    charge(v.size()  * kByteCost);
    return v;
  }

  std::string_view attr(const pugi::xml_node& n, const char* name) { return value(attribute(n, name)); }
  bool hasAttr(const pugi::xml_node& n, const char* name) { return bool(attribute(n, name)); }
  // A plain href wins over xlink:href whenever it is present, even when it is empty.
  std::string_view href(const pugi::xml_node& n) {
    if (auto a = attribute(n, "href")) return value(a);
    return value(attribute(n, "xlink:href"));
  }

  // Collects ids and style sheets without recursion; false when the nesting is too deep.
  bool index(pugi::xml_node root) {
    // Steps through the tree by child, sibling and parent links, so deep nesting uses no call
    // stack here. The later walk does recurse.
    int depth = 0;
    pugi::xml_node n = root;
    while (true) {
      ++_work.elementsVisited;
      charge(kVisitCost);
      if (n.type() == pugi::node_element) {
        // emplace keeps the entry that is there, so of several elements with one id the first in
        // the document is the target.
        if (auto id = attribute(n, "id")) _ids.emplace(value(id), n);
        if (localName(n) == "style") {
          std::string_view type = trim(attr(n, "type"));
          if (type.empty() || type == "text/css") {
            // A sheet may be split between plain text and CDATA sections; they are joined first so
            // that a rule across the seam is read whole.
            std::string css;
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
              if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) css += c.value();
            parseStyleSheet(css);
          }
        }
      }
      if (n.first_child()) {
        n = n.first_child();
        if (++depth > GRAPHIC_MAX_DEPTH) return false;
        continue;
      }
      // Climbs until some ancestor has a next sibling. Stopping at root keeps the scan from going
      // on to comments or instructions after the root element.
      while (n != root && !n.next_sibling()) {
        n = n.parent();
        --depth;
      }
      if (n == root) break;
      n = n.next_sibling();
    }
    // The rules stay where they are; only their numbers are sorted (stable: document order within
    // one specificity).
    _cascade.resize(_rules.size());
    // Sorting numbers instead of rules leaves the selectors in place.
    for (uint32_t i = 0; i < _cascade.size(); ++i) _cascade[i] = i;
    std::stable_sort(_cascade.begin(), _cascade.end(), [&](uint32_t a, uint32_t b) {
      return _rules[a].selector.specificity < _rules[b].selector.specificity;
    });
    // Files each rule under one key only, the most selective part it has: "rect.a.b" goes under
    // class a, "#x.a" under id x. What is stored is the position in the cascade, not the rule's
    // number, and declarationsOf relies on that.
    for (uint32_t i = 0; i < _cascade.size(); ++i) {
      const Selector& sel = _rules[_cascade[i]].selector;
      if (!sel.id.empty()) _rulesById[sel.id].push_back(i);
      else if (!sel.classes.empty()) _rulesByClass[sel.classes.front()].push_back(i);
      else if (!sel.type.empty()) _rulesByType[sel.type].push_back(i);
      else _universalRules.push_back(i);
    }
    return true;
  }

  // One pass over the sheet: every byte is passed a bounded number of times, and is paid for when
  // the scan passes it, as is every rule and declaration made.
  void parseStyleSheet(std::string_view css) {
    // Comments are taken out into a second text first, so that a brace or semicolon inside one
    // cannot end a rule.
    std::string text;
    text.reserve(css.size());
    for (size_t i = 0; i < css.size();) {
      if (css.compare(i, 2, "/*") == 0) {
        const size_t close = css.find("*/", i + 2);
        // A comment that is never closed takes the rest of the sheet with it.
        const size_t end = close == std::string_view::npos ? css.size() : close + 2;
        charge((end - i) * kByteCost);
        i = end;
      } else {
        text.push_back(css[i++]);
      }
    }
    const std::string_view t = text;
    for (size_t i = 0; i < t.size();) {
      const size_t start = i;
      while (i < t.size() && isSvgSpace(t[i])) ++i;
      // Both readers return a position beyond the one they are given, which is what makes this
      // loop end.
      if (i < t.size()) i = t[i] == '@' ? skipAtRule(t, i) : readRule(t, i);
      charge((i - start) * kByteCost);
    }
  }

  // Past a statement at-rule's ';' or a block at-rule's block with its nested rules; the end of the
  // sheet when it does not end.
  static size_t skipAtRule(std::string_view t, size_t i) {
    i = t.find_first_of(";{", i);
    if (i == std::string_view::npos) return t.size();
    if (t[i] == ';') return i + 1;
    // Counts braces to find the end of the outer block: in "@media print { a { } }" the depth goes
    // 1, 2, 1, 0. None of the rules inside are applied.
    for (int depth = 0; i < t.size(); ++i) {
      if (t[i] == '{') ++depth;
      else if (t[i] == '}' && --depth == 0) return i + 1;
    }
    return t.size();
  }

  // Makes a rule for each selector of the list that has declarations; past its block, or the end of
  // the sheet when the block does not end (and then makes nothing).
  size_t readRule(std::string_view t, size_t i) {
    const size_t open = t.find('{', i);
    if (open == std::string_view::npos) return t.size();
    const size_t close = t.find('}', open);
    if (close == std::string_view::npos) return t.size();
    const std::string_view selectors = t.substr(i, open - i);
    auto decls = std::make_shared<Declarations>();
    parseDeclarations(t.substr(open + 1, close - open - 1), *decls);
    charge(decls->size() * kCompileCost);
    // A block without declarations can change nothing, so its selectors use up none of the rule
    // limit.
    if (decls->empty()) return close + 1;
    // The test is <= so that the piece after a last comma is visited too; it is empty and
    // parseSelector refuses it. A selector that cannot be read drops out alone, and the others in
    // the list keep the block.
    for (size_t start = 0; start <= selectors.size();) {
      size_t comma = selectors.find(',', start);
      if (comma == std::string_view::npos) comma = selectors.size();
      const std::string_view selector = selectors.substr(start, comma - start);
      charge(kSheetRuleCost + std::count(selector.begin(), selector.end(), '.') * kClassNameCost);
      Selector sel;
      if (parseSelector(selector, sel)) {
        if (_rules.size() >= GRAPHIC_MAX_RULES) throw LimitError("more style rules than the rule limit");
        _rules.push_back({std::move(sel), decls});
      }
      start = comma + 1;
    }
    return close + 1;
  }

  // The declarations of an element, read once: every copy of the element applies the same ones.
  const std::vector<Declaration>& declarationsOf(const pugi::xml_node& el) {
    // Shared by the elements that declare nothing, so that a reference can be returned without
    // storing an entry for each.
    static const std::vector<Declaration> kNone;
    // The map holds pointers, so growing it does not move an ElementStyle, and references returned
    // earlier stay good.
    if (auto it = _styles.find(el.internal_object()); it != _styles.end()) return it->second->decls;
    std::unique_ptr<ElementStyle> owned;  // made only when the element declares something
    // Filled from weakest to strongest: presentation attributes, then sheet rules in cascade
    // order, then the style attribute. This order decides which of several declarations of a
    // property wins and must be kept.
    std::vector<std::pair<std::string_view, std::string_view>> decls;
    uint64_t attributes = 0;
    for (pugi::xml_attribute a = el.first_attribute(); a; a = a.next_attribute()) {
      ++attributes;
      if (isStyleProperty(a.name())) decls.emplace_back(a.name(), value(a));
    }
    charge(attributes + decls.size() * kCompileCost);
    const bool matchRules = !_rules.empty();
    if (matchRules) {
      std::string_view type = localName(el), id = attr(el, "id"), cls = attr(el, "class");
      // The vector is reused between elements to save allocations, so it has to be cleared here.
      _candidates.clear();
      // Adds the cascade positions filed under one key. Since each rule is filed under a single
      // key, looking up the id, each class, the type and the universal list reaches every rule
      // that could match.
      auto gather = [&](const std::unordered_map<std::string_view, std::vector<uint32_t>>& index,
                        std::string_view key) {
        auto it = index.find(key);
        if (it != index.end()) _candidates.insert(_candidates.end(), it->second.begin(), it->second.end());
      };
      if (!id.empty()) gather(_rulesById, id);
      for (size_t i = 0; i < cls.size();) {
        while (i < cls.size() && isSvgSpace(cls[i])) ++i;
        const size_t start = i;
        while (i < cls.size() && !isSvgSpace(cls[i])) ++i;
        if (i > start) gather(_rulesByClass, cls.substr(start, i - start));
      }
      gather(_rulesByType, type);
      _candidates.insert(_candidates.end(), _universalRules.begin(), _universalRules.end());
      // Counted before duplicates are removed, since gathering and sorting them is work as well.
      _ruleChecks += _candidates.size();
      if (_ruleChecks > kMaxRuleChecks) throw LimitError("style sheet too large to apply");
      charge(_candidates.size() * kRuleCost);
      // Positions in the cascade: sorting them puts the candidates in cascade order.
      std::sort(_candidates.begin(), _candidates.end());
      // class="a a" gathers the rules of a twice; sorted, the repeats are neighbours and are
      // dropped here.
      _candidates.erase(std::unique(_candidates.begin(), _candidates.end()), _candidates.end());
      for (uint32_t ri : _candidates) {
        const CssRule& r = _rules[_cascade[ri]];
        const Selector& s = r.selector;
        // Being a candidate proves just one part of the selector; type, id and all classes must
        // hold before the rule applies.
        if (!s.type.empty() && s.type != type) continue;
        if (!s.id.empty() && s.id != id) continue;
        bool ok = true;
        for (const auto& c : s.classes) {
          charge(cls.size() * kByteCost);  // a long class list is searched again for every rule
          if (!hasClass(cls, c)) {
            ok = false;
            break;
          }
        }
        if (!ok) continue;
        charge(r.decls->size() * kCompileCost);
        // These views point into the rule's own declarations, which _rules keeps for the whole
        // parse.
        for (const auto& [k, v] : *r.decls) decls.emplace_back(k, v);
      }
    }
    if (auto st = attribute(el, "style")) {
      const std::string_view text = value(st);
      // The text of the style attribute is split straight into the object that will be cached,
      // because the compiled declarations go on referring to it. A local would be gone when this
      // function returns.
      owned = std::make_unique<ElementStyle>();
      parseDeclarations(text, owned->inlineText);
      for (const auto& [k, v] : owned->inlineText) decls.emplace_back(k, v);
    }
    // An element that declares nothing costs no more to read again than to look up.
    if (decls.empty() && !matchRules && !owned) return kNone;
    charge(owned ? owned->inlineText.size() * kCompileCost : 0);
    if (!owned) owned = std::make_unique<ElementStyle>();
    owned->decls = compileDeclarations(decls, _unitsPerInch);
    return _styles.emplace(el.internal_object(), std::move(owned)).first->second->decls;
  }

  // Starts from what the parent passes down and lays the element's own declarations over it. The
  // list is cached but the result is not: a copy under another use can have another parent style.
  Style computeStyle(const pugi::xml_node& el, const Style& parent, const Viewport& vp) {
    const std::vector<Declaration>& decls = declarationsOf(el);
    charge(kStyleCost + decls.size() * kDeclarationCost);
    Style s = childStyle(parent);
    applyDeclarations(s, parent, decls, vp);
    return s;
  }

  // Reads a length with `ref` as its 100%. An absent and an unreadable value both give `def`;
  // callers pass -1 where they must tell a missing size from 0.
  double len(const pugi::xml_node& el, const char* name, double ref, const Style& st, double def = 0) {
    double v;
    std::string_view a = attr(el, name);
    if (a.empty() || !parseLength(a, _unitsPerInch, ref, st.fontSize, v)) return def;
    return v;
  }

  // Every node of the tree is added here, so the node limit and the charge cannot be passed by.
  // Nodes are known by number, not address, because push_back may move them all.
  uint32_t addNode(Node&& node, int64_t parent) {
    if (_tree->nodes.size() >= _maxNodes) throw LimitError("more nodes than the node limit");
    charge(kNodeCost);
    const auto index = static_cast<uint32_t>(_tree->nodes.size());
    _tree->nodes.push_back(std::move(node));
    ++_work.nodesMade;
    // Only the root passes a negative parent.
    if (parent >= 0) _tree->nodes[parent].children.push_back(index);
    return index;
  }

  void walkRoot(const pugi::xml_node& root) {
    Style parentStyle;
    Viewport vp;
    Style st = computeStyle(root, parentStyle, vp);
    double vb[4];
    const bool hasVb = parseViewBox(attr(root, "viewBox"), vb);
    double w = 0, h = 0;
    std::string_view wa = attr(root, "width"), ha = attr(root, "height");
    // A percentage has nothing to refer to at the root, so it counts as absent, like zero,
    // negative and unreadable sizes.
    auto size = [&](std::string_view a, double& v) {
      return !a.empty() && a.find('%') == std::string_view::npos && parseLength(a, _unitsPerInch, 0, 16, v) && v > 0;
    };
    const bool hasW = size(wa, w), hasH = size(ha, h);
    Transform ctm;
    if (hasVb) {
      // Missing sizes come from the view box: with "0 0 100 50" and only width 200, the height is
      // 200 * 50 / 100 = 100.
      if (!hasW && !hasH) w = vb[2], h = vb[3];
      else if (!hasW) w = h * vb[2] / vb[3];
      else if (!hasH) h = w * vb[3] / vb[2];
      ctm = viewBoxTransform(vb, attr(root, "preserveAspectRatio"), w, h);
      // Children are written in view box units, so their percentages refer to the box, not to the
      // outer size.
      vp = {vb[2], vb[3]};
    } else if (hasW && hasH) {
      vp = {w, h};
    }
    // Made before anything else, so the root is node 0. It is made for a hidden root as well, so a
    // tree that is returned has at least this node.
    Node group;
    addNode(std::move(group), -1);
    if (st.displayNone) return;
    walkChildren(root, st, {ctm, vp, 1}, 0);
  }

  // Read once per element: copies only multiply it in.
  const Transform& transformOf(const pugi::xml_node& el, const pugi::xml_attribute& a) {
    // Later copies find the entry and do not pay for the text again. The reference stays good
    // while the map grows.
    auto [it, fresh] = _transforms.try_emplace(el.internal_object());
    if (fresh) it->second = parseTransformList(value(a));
    return it->second;
  }

  void walkChildren(const pugi::xml_node& el, const Style& st, const Context& ctx, uint32_t parent) {
    for (pugi::xml_node c = el.first_child(); c; c = c.next_sibling()) {
      if (c.type() == pugi::node_element) walk(c, st, ctx, parent);
      else charge(1);  // text and comments between elements are stepped over on every copy
    }
  }

  static bool isRenderable(std::string_view name) {
    // Elements not listed, such as defs, symbol and gradients, draw nothing where they stand, and
    // neither do their children. What is inside them is reached only when something refers to it.
    static constexpr std::string_view kNames[] = {"g", "svg", "use", "a", "switch", "path", "rect", "circle",
                                                  "ellipse", "line", "polyline", "polygon", "image", "text"};
    for (auto k : kNames)
      if (k == name) return true;
    return false;
  }

  void walk(const pugi::xml_node& el, const Style& parentStyle, const Context& parentCtx, uint32_t parent) {
    ++_work.elementsVisited;
    charge(kVisitCost);
    std::string_view name = localName(el);
    if (!isRenderable(name)) return;
    // index has checked the nesting as written, but a use puts its target's nesting on top of its
    // own, so the depth must be checked again here.
    if (parentCtx.depth >= GRAPHIC_MAX_DEPTH) throw LimitError("elements nested deeper than the depth limit");
    Style st = computeStyle(el, parentStyle, parentCtx.vp);
    // Leaves no node and does not visit the children, so the whole branch disappears.
    if (st.displayNone) return;
    Context ctx = parentCtx;
    ctx.depth++;
    // A transform attribute on an svg element is not read; its placing comes from nestedViewport.
    if (name != "svg") {
      if (auto t = attribute(el, "transform")) ctx.ctm = ctx.ctm * transformOf(el, t);
    }
    // An overflowed matrix could place nothing, so the element is left out with all it contains.
    if (!finite(ctx.ctm)) return;
    if (name == "g" || name == "a") {
      const uint32_t g = addNode(Node{}, parent);
      walkChildren(el, st, ctx, g);
    } else if (name == "switch") {
      const uint32_t g = addNode(Node{}, parent);
      // Draws the first child of a listed kind and stops, even when that child turns out to be
      // hidden. Conditions on the children are not evaluated.
      for (pugi::xml_node c = el.first_child(); c; c = c.next_sibling()) {
        charge(1);
        if (c.type() == pugi::node_element && isRenderable(localName(c))) {
          walk(c, st, ctx, g);
          break;
        }
      }
    } else if (name == "svg") {
      nestedViewport(el, el, st, ctx, parent, len(el, "width", ctx.vp.w, st, -1),
                     len(el, "height", ctx.vp.h, st, -1));
    } else if (name == "use") {
      walkUse(el, st, ctx, parent);
    } else if (name == "image") {
      walkImage(el, st, ctx, parent);
    } else if (name == "text") {
      walkText(el, st, ctx, parent);
    } else {
      walkShape(el, name, st, ctx, parent);
    }
  }

  // A nested svg, or a symbol or svg drawn by a use: a group with its own viewport.
  void nestedViewport(const pugi::xml_node& el, const pugi::xml_node& posEl, const Style& st, Context ctx,
                      uint32_t parent, double w, double h) {
    // Position comes from posEl and content from el. A null posEl has no attributes, which gives
    // 0, 0. Percentages are resolved here, while ctx still holds the outer viewport.
    const double x = len(posEl, "x", ctx.vp.w, st), y = len(posEl, "y", ctx.vp.h, st);
    double vb[4];
    const bool hasVb = parseViewBox(attr(el, "viewBox"), vb);
    if (w < 0) w = ctx.vp.w;  // absent sizes are 100%
    if (h < 0) h = ctx.vp.h;
    // The group is made even for a zero size, which then stays empty.
    const uint32_t g = addNode(Node{}, parent);
    if (w <= 0 || h <= 0) return;
    // The order matters: a point is first mapped from the view box to the viewport, then moved by
    // x and y, then taken through the parent's transform.
    ctx.ctm = ctx.ctm * Transform::translate(x, y);
    if (hasVb) {
      ctx.ctm = ctx.ctm * viewBoxTransform(vb, attr(el, "preserveAspectRatio"), w, h);
      ctx.vp = {vb[2], vb[3]};
    } else {
      ctx.vp = {w, h};
    }
    walkChildren(el, st, ctx, g);
  }

  void walkUse(const pugi::xml_node& el, const Style& st, Context ctx, uint32_t parent) {
    std::string_view ref = trim(href(el));
    // Stays null for anything but "#id" with a known id, and a null target is then treated like a
    // cycle.
    pugi::xml_node target;
    if (!ref.empty() && ref[0] == '#') {
      auto it = _ids.find(ref.substr(1));
      if (it != _ids.end()) target = it->second;
    }
    // A reference to itself or an ancestor would never end.
    bool cyclic = !target;
    // Two searches find cycles. The ancestors catch a use inside the group it refers to. The stack
    // catches cycles through several uses, as when symbol A uses B and B uses A: on the way into
    // B, A is still on the stack.
    uint64_t steps = _useStack.size();
    for (pugi::xml_node a = el; a && !cyclic; a = a.parent(), ++steps)
      if (a == target) cyclic = true;
    charge(steps);
    for (auto* active : _useStack)
      if (active == target.internal_object()) cyclic = true;
    if (cyclic) {
      // A reference that leads nowhere still leaves an empty group.
      addNode(Node{}, parent);
      return;
    }
    std::string_view tname = localName(target);
    // Marks the target as being drawn until the pop at the end. A return added between the two
    // would leave it marked and make later uses of it look cyclic; a throw ends the whole parse,
    // so it does no harm.
    _useStack.push_back(target.internal_object());
    if (tname == "symbol" || tname == "svg") {
      const double w = len(el, "width", ctx.vp.w, st, -1), h = len(el, "height", ctx.vp.h, st, -1);
      // A size on the use wins over the target's: 50 on the use and 20 on the svg gives 50. A
      // symbol's own size is not read, so without one on the use it fills the viewport.
      const double tw = tname == "svg" ? len(target, "width", ctx.vp.w, st, -1) : -1;
      const double th = tname == "svg" ? len(target, "height", ctx.vp.h, st, -1) : -1;
      // The use is the style parent here, not the place where the target is written, so copies can
      // differ in inherited colour or font size.
      Style tst = computeStyle(target, st, ctx.vp);
      if (!tst.displayNone) {
        const uint32_t g = addNode(Node{}, parent);
        Context inner = ctx;
        inner.depth++;
        inner.ctm = ctx.ctm * Transform::translate(len(el, "x", ctx.vp.w, st), len(el, "y", ctx.vp.h, st));
        // The symbol's own x/y do not apply; a referenced svg keeps its x/y.
        nestedViewport(target, tname == "svg" ? target : pugi::xml_node(), tst, inner, g, w >= 0 ? w : tw,
                       h >= 0 ? h : th);
      } else {
        addNode(Node{}, parent);
      }
    } else {
      // Any other target is drawn as if it were a child of the use, moved by the use's x and y.
      // walk does nothing for a target that is not drawable.
      const uint32_t g = addNode(Node{}, parent);
      ctx.ctm = ctx.ctm * Transform::translate(len(el, "x", ctx.vp.w, st), len(el, "y", ctx.vp.h, st));
      walk(target, st, ctx, g);
    }
    _useStack.pop_back();
  }

  // ---- paints ----

  // The first stop of a gradient, following its href chain.
  bool gradientColor(pugi::xml_node grad, Color& out) {
    // The gradient's own first stop counts; only a gradient without one passes the search on to
    // the gradient it refers to. The hop limit also ends chains that lead back to themselves.
    for (int hops = 0; grad && hops < 16; ++hops) {
      for (pugi::xml_node c = grad.first_child(); c; c = c.next_sibling()) {
        charge(1);
        if (c.type() != pugi::node_element || localName(c) != "stop") continue;
        // The stop is styled from defaults, so it inherits nothing from the gradient or from the
        // element being painted. That is why one result can serve all of them.
        Style st = computeStyle(c, Style{}, Viewport{});
        out = st.stopColor;
        out.alpha *= st.stopOpacity;
        return true;
      }
      std::string_view ref = trim(href(grad));
      if (ref.empty() || ref[0] != '#') return false;
      auto it = _ids.find(ref.substr(1));
      if (it == _ids.end()) return false;
      grad = it->second;
    }
    return false;
  }

  // The outcome of one url() reference, kept for later elements. gradient without found means that
  // nothing is painted.
  struct UrlPaint {
    std::string_view url;
    bool gradient = false;  // the reference is a gradient: its first stop or nothing, no fallback
    bool found = false;
    Color color;
  };

  // Resolved once per declaration text: every element and copy that paints with it shares it.
  UrlPaint urlPaint(std::string_view url) {
    // The address alone is not enough: two views may start at the same character and differ in
    // length, so the size is compared before the entry is used.
    auto it = _urlPaints.find(url.data());
    if (it != _urlPaints.end() && it->second.url.size() == url.size()) return it->second;
    charge(url.size()  * kByteCost);
    UrlPaint u;
    u.url = url;
    auto target = _ids.find(url);
    if (target != _ids.end()) {
      std::string_view t = localName(target->second);
      if (t == "linearGradient" || t == "radialGradient") {
        u.gradient = true;
        u.found = gradientColor(target->second, u.color);
      }
    }
    _urlPaints[url.data()] = u;
    return u;
  }

  // False means that nothing is to be painted, and `out` is then left as it was. The fallback
  // counts only when the reference is not to a gradient.
  bool resolvePaint(const Paint& p, const Style& st, Color& out) {
    switch (p.type) {
      case Paint::None:
        return false;
      case Paint::Solid:
        out = p.color;
        return true;
      case Paint::CurrentColor:
        out = st.color;
        return true;
      case Paint::Url: {
        const UrlPaint u = urlPaint(p.url);
        if (u.gradient) {
          if (u.found) out = u.color;
          return u.found;
        }
        if (!p.hasFallback || p.fallback == Paint::None) return false;
        out = p.fallback == Paint::CurrentColor ? st.color : p.fallbackColor;
        return true;
      }
    }
    return false;
  }

  // For 0x336699 the shifts 16, 8 and 0 give 51, 102 and 153.
  static int channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xff); }
  // Clamped before scaling, so the result stays within 0 to 255: 0.5 becomes 127.5 and rounds to
  // 128.
  static int alphaByte(double a) { return static_cast<int>(std::lround(std::clamp(a, 0.0, 1.0) * 255)); }

  // Needs node.transform to be set already, because the stroke width depends on it. Opacity goes
  // into the colours: a fill opacity of 0.5 under an accumulated opacity of 0.5 gives 0.25, which
  // is alpha 64.
  void resolveStyle(Node& node, const Style& st) {
    Color c;
    if (resolvePaint(st.fill, st, c)) {
      node.fill = Fill{channel(c.rgb, 16), channel(c.rgb, 8), channel(c.rgb, 0),
                       alphaByte(c.alpha * st.fillOpacity * st.accumulatedOpacity), st.evenOdd};
    }
    if (st.strokeWidth > 0 && resolvePaint(st.stroke, st, c)) {
      const Transform& m = node.transform;
      // The root of the determinant is the mean scale of the two axes: scale(2, 8) gives 4, and a
      // stroke of 3 becomes 12. The width is handed out already scaled, while the points of the
      // path are not.
      double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
      if (!std::isfinite(scale * st.strokeWidth)) scale = 1;
      node.stroke = Stroke{channel(c.rgb, 16), channel(c.rgb, 8), channel(c.rgb, 0),
                           alphaByte(c.alpha * st.strokeOpacity * st.accumulatedOpacity), st.strokeWidth * scale};
    }
  }

  // ---- shapes ----

  void walkShape(const pugi::xml_node& el, std::string_view name, const Style& st, const Context& ctx,
                 uint32_t parent) {
    // A shape sized in % or em is built again for each viewport and font size its copies meet.
    const ShapeKey inContext{el.internal_object(), ctx.vp.w, ctx.vp.h, st.fontSize};
    // The first visit looks under the plain key, finds nothing and builds. That build shows
    // whether the shape depends on its context, and the answer picks the key it is stored under. A
    // width of "50" is then built once for all copies, a width of "50%" once for each combination
    // of viewport and font size.
    ShapeKey key{el.internal_object()};
    if (auto known = _contextualShapes.find(key.element); known != _contextualShapes.end() && known->second)
      key = inContext;
    std::shared_ptr<const Segments> segs;
    auto cached = _shapes.find(key);
    if (cached != _shapes.end()) {
      segs = cached->second;
    } else {
      auto out = std::make_shared<Segments>();
      bool contextual = false;
      buildShape(el, name, st, ctx.vp, *out, contextual);
      // Overflowing geometry is not rendered rather than handed on as inf or NaN.
      for (const Segment& seg : *out)
        if (!std::all_of(std::begin(seg.p), std::end(seg.p), [](double v) { return std::isfinite(v); })) {
          // The empty list is stored like any other, so a broken shape is not built again for each
          // copy.
          out->clear();
          break;
        }
      segs = std::move(out);
      _contextualShapes[key.element] = contextual;
      _shapes.emplace(contextual ? inContext : key, segs);
    }
    if (segs->empty()) return;
    // Paid for each copy although the segments are shared, since whoever reads the tree goes
    // through them for every node.
    charge(segs->size() * kSegmentCost);
    Node node;
    node.kind = KindPath;
    node.transform = ctx.ctm;
    node.segments = std::move(segs);
    resolveStyle(node, st);
    addNode(std::move(node), parent);
  }

  // `contextual` tells whether a length in % or em (or ex) went into the shape.
  void buildShape(const pugi::xml_node& el, std::string_view name, const Style& st, const Viewport& vp,
                  Segments& out, bool& contextual) {
    // Sets the flag as soon as a relative unit is seen, even if the value then fails to resolve,
    // because in another viewport it might not fail. Lengths that shape the outline must be read
    // through this helper or the cache would mix up contexts.
    auto length = [&](std::string_view text, double ref, double& v) {
      Length l;
      if (!parseLength(text, _unitsPerInch, l)) return false;
      if (l.unit != Length::Absolute) contextual = true;
      return l.resolve(ref, st.fontSize, v);
    };
    auto L = [&](const char* a, double ref) {
      // Absent and unreadable attributes both count as 0.
      double v;
      std::string_view text = attr(el, a);
      return !text.empty() && length(text, ref, v) ? v : 0.0;
    };
    auto move = [&](double x, double y) { out.push_back({Segment::Move, {x, y, 0, 0, 0, 0}}); };
    auto line = [&](double x, double y) { out.push_back({Segment::Line, {x, y, 0, 0, 0, 0}}); };
    auto cubic = [&](double a, double b, double c, double d, double e, double f) {
      out.push_back({Segment::Cubic, {a, b, c, d, e, f}});
    };
    auto close = [&]() { out.push_back({Segment::Close, {0, 0, 0, 0, 0, 0}}); };
    // Four quarter arcs from the rightmost point round to it again. The control points lie kKappa
    // times the radius from each end: about 5.52 for a radius of 10.
    auto ellipse = [&](double cx, double cy, double rx, double ry) {
      const double kx = rx * kKappa, ky = ry * kKappa;
      move(cx + rx, cy);
      cubic(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
      cubic(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
      cubic(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
      cubic(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
      close();
    };
    if (name == "path") {
      parsePathData(attr(el, "d"), out);
    } else if (name == "rect") {
      const double x = L("x", vp.w), y = L("y", vp.h), w = L("width", vp.w), h = L("height", vp.h);
      if (w <= 0 || h <= 0) return;
      // -1 stands for a radius that is absent, unreadable or negative. One given radius serves for
      // both axes; with neither, both end at 0 and the corners are square.
      double rx = -1, ry = -1, v;
      std::string_view rxa = attr(el, "rx"), rya = attr(el, "ry");
      if (!rxa.empty() && length(rxa, vp.w, v) && v >= 0) rx = v;
      if (!rya.empty() && length(rya, vp.h, v) && v >= 0) ry = v;
      if (rx < 0) rx = ry;
      if (ry < 0) ry = rx;
      // Limited after the copying, each axis by its own side: rx = 8 alone on a 10 x 40 rectangle
      // gives rx = 5 and ry = 8.
      rx = std::min(std::max(rx, 0.0), w / 2);
      ry = std::min(std::max(ry, 0.0), h / 2);
      if (rx <= 0 || ry <= 0) {
        move(x, y);
        line(x + w, y);
        line(x + w, y + h);
        line(x, y + h);
        close();
        return;
      }
      const double kx = rx * kKappa, ky = ry * kKappa;
      move(x + rx, y);
      line(x + w - rx, y);
      cubic(x + w - rx + kx, y, x + w, y + ry - ky, x + w, y + ry);
      line(x + w, y + h - ry);
      cubic(x + w, y + h - ry + ky, x + w - rx + kx, y + h, x + w - rx, y + h);
      line(x + rx, y + h);
      cubic(x + rx - kx, y + h, x, y + h - ry + ky, x, y + h - ry);
      line(x, y + ry);
      cubic(x, y + ry - ky, x + rx - kx, y, x + rx, y);
      close();
    } else if (name == "circle") {
      // A percentage radius belongs to neither axis, so it refers to the viewport's diagonal
      // measure.
      const double r = L("r", vp.diagonal());
      if (r > 0) ellipse(L("cx", vp.w), L("cy", vp.h), r, r);
    } else if (name == "ellipse") {
      double rx = L("rx", vp.w), ry = L("ry", vp.h);
      // Tests for the attribute and not its value, so that a written rx="0" stays 0 and draws
      // nothing instead of taking the other radius.
      if (!hasAttr(el, "rx")) rx = ry;
      if (!hasAttr(el, "ry")) ry = rx;
      if (rx > 0 && ry > 0) ellipse(L("cx", vp.w), L("cy", vp.h), rx, ry);
    } else if (name == "line") {
      move(L("x1", vp.w), L("y1", vp.h));
      line(L("x2", vp.w), L("y2", vp.h));
    } else if (name == "polyline" || name == "polygon") {
      NumberScanner s(attr(el, "points"));
      double x, y;
      bool first = true;
      // Stops at the first pair that is not complete, so an odd number at the end is dropped and
      // the points before it are kept.
      while (s.number(x) && s.number(y)) {
        if (first) move(x, y);
        else line(x, y);
        first = false;
      }
      // A single point has no line to draw.
      if (out.size() < 2) {
        out.clear();
        return;
      }
      if (name == "polygon") close();
    }
  }

  // ---- images ----

  void walkImage(const pugi::xml_node& el, const Style& st, const Context& ctx, uint32_t parent) {
    Node node;
    node.kind = KindImage;
    // An entry is made even when decoding fails, so an unreadable image is not tried again for
    // each copy.
    auto [cached, fresh] = _images.try_emplace(el.internal_object());
    if (fresh) {
      std::string decoded;
      if (decodeDataUri(trim(href(el)), decoded)) {
        // The size stays 0 x 0 for an unknown format; the bytes are kept all the same.
        imagePixelSize(decoded, cached->second.width, cached->second.height);
        cached->second.bytes = std::make_shared<const std::string>(std::move(decoded));
      }
    }
    std::shared_ptr<const std::string> bytes = cached->second.bytes;
    const int iw = cached->second.width, ih = cached->second.height;
    // Charged at each copy, although the bytes themselves are shared.
    if (bytes) charge(bytes->size() >> kImageByteShift);
    const double x = len(el, "x", ctx.vp.w, st), y = len(el, "y", ctx.vp.h, st);
    double w = len(el, "width", ctx.vp.w, st, -1), h = len(el, "height", ctx.vp.h, st, -1);
    Transform t = ctx.ctm * Transform::translate(x, y);
    if (iw > 0 && ih > 0) {
      // Missing sizes come from the pixels: both from the image itself, or one in proportion. A
      // 200 x 100 image with only width 50 gets the height 25.
      if (w < 0 && h < 0) w = iw, h = ih;
      else if (w < 0) w = h * iw / ih;
      else if (h < 0) h = w * ih / iw;
      if (w <= 0 || h <= 0) return;
      // The pixel area serves as a view box, so the node's transform maps pixel coordinates to the
      // root. With an unknown pixel size the transform holds only the position.
      const double vb[4] = {0, 0, double(iw), double(ih)};
      t = t * viewBoxTransform(vb, attr(el, "preserveAspectRatio"), w, h);
    }
    if (!finite(t)) return;
    node.transform = t;
    node.data = std::move(bytes);
    addNode(std::move(node), parent);
  }

  static bool decodeDataUri(std::string_view uri, std::string& out) {
    if (uri.size() < 5 || (uri.substr(0, 5) != "data:" && uri.substr(0, 5) != "DATA:")) return false;
    const size_t comma = uri.find(',');
    if (comma == std::string_view::npos) return false;
    std::string_view meta = uri.substr(5, comma - 5);
    std::string_view payload = uri.substr(comma + 1);
    // The marker must be the last thing before the comma; otherwise the payload is read as
    // percent-encoded text.
    const bool base64 = meta.size() >= 7 && meta.substr(meta.size() - 7) == ";base64";
    out.clear();
    if (base64) {
      uint32_t acc = 0;
      int bits = 0;
      for (char c : payload) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+' || c == '-') v = 62;
        else if (c == '/' || c == '_') v = 63;
        else if (c == '=') break;
        else if (isSvgSpace(c)) continue;
        else if (c == '%') continue;  // stray escapes inside base64: ignored
        else return false;
        // Six bits come in for each character, and a byte goes out once eight are held. For "TW",
        // 19 and 22 make twelve bits, 1238; shifted right by 4 that is 77, the letter M, and 4
        // bits wait for the next character. Higher bits lost from acc have already been written
        // out.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
          bits -= 8;
          out.push_back(static_cast<char>((acc >> bits) & 0xff));
        }
      }
    } else {
      for (size_t i = 0; i < payload.size(); ++i) {
        // "%41" becomes "A". A '%' without two hex digits after it is kept as it is.
        if (payload[i] == '%' && i + 2 < payload.size() + 0 && std::isxdigit(static_cast<unsigned char>(payload[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(payload[i + 2]))) {
          out.push_back(static_cast<char>(std::stoi(std::string(payload.substr(i + 1, 2)), nullptr, 16)));
          i += 2;
        } else {
          out.push_back(payload[i]);
        }
      }
    }
    // An empty payload counts as no image.
    return !out.empty();
  }

  // ---- texts ----

  static constexpr char kLineMark = '\x01';

  // Gathers text in document order from the element and its tspan, a and textPath descendants. The
  // text of other children, such as a title, is left out.
  void collectText(const pugi::xml_node& el, std::string& out, int depth) {
    if (depth > GRAPHIC_MAX_DEPTH) return;
    for (pugi::xml_node c = el.first_child(); c; c = c.next_sibling()) {
      ++_work.elementsVisited;
      charge(kVisitCost);
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
        const std::string_view v = c.value();
        charge(v.size()  * kByteCost);
        out += v;
      } else if (c.type() == pugi::node_element) {
        std::string_view n = localName(c);
        if (n != "tspan" && n != "a" && n != "textPath") continue;
        // A tspan placed by y or dy starts a new line. Before any text there is no line to end, so
        // no mark is written.
        if (n == "tspan" && (hasAttr(c, "y") || hasAttr(c, "dy")) && !out.empty()) out.push_back(kLineMark);
        collectText(c, out, depth + 1);
      }
    }
  }

  // Line breaks, tabs and runs of blanks become one blank; lines are trimmed (unless preserved).
  static std::string normaliseText(const std::string& raw, bool preserve) {
    std::string result;
    std::string line;
    // Ends the current line. Empty lines are dropped, so the result neither starts nor ends with a
    // line break and has no two in a row.
    auto flushLine = [&]() {
      std::string_view v = line;
      if (!preserve) {
        while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
        while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
      }
      if (!v.empty()) {
        if (!result.empty()) result.push_back('\n');
        result += v;
      }
      line.clear();
    };
    for (char c : raw) {
      if (c == kLineMark) {
        flushLine();
        continue;
      }
      // Done before the test for repeated blanks, so "a \n  b" becomes "a b". The only line breaks
      // in the result come from kLineMark.
      if (c == '\n' || c == '\r' || c == '\t') c = ' ';
      if (!preserve && c == ' ' && !line.empty() && line.back() == ' ') continue;
      line.push_back(c);
    }
    flushLine();
    return result;
  }

  // The first length of the text's own list, or else of the first tspan that has one.
  std::optional<Length> firstCoordinate(const pugi::xml_node& text, const char* name) {
    // Takes the first entry of a list, "10" from "10 20 30". It returns the length unresolved,
    // because % and em depend on where the copy stands.
    auto first = [&](const pugi::xml_node& n) -> std::optional<Length> {
      std::string_view list = attr(n, name);
      if (list.empty()) return std::nullopt;
      NumberScanner s(list);
      s.skipSeparators();
      size_t end = s.pos();
      while (end < list.size() && !isSvgSpace(list[end]) && list[end] != ',') ++end;
      Length l;
      if (!parseLength(list.substr(s.pos(), end - s.pos()), _unitsPerInch, l)) return std::nullopt;
      return l;
    };
    if (auto l = first(text)) return l;
    // Looks at direct children only, and passes over a tspan without a readable value.
    for (pugi::xml_node c = text.first_child(); c; c = c.next_sibling()) {
      charge(1);
      if (c.type() != pugi::node_element || localName(c) != "tspan") continue;
      if (auto l = first(c)) return l;
    }
    return std::nullopt;
  }

  struct TextElement {
    std::shared_ptr<const std::string> text;
    std::optional<Length> x, y;
  };

  // Text and first position are read once per element; copies only place them.
  const TextElement& textElement(const pugi::xml_node& el) {
    // The entry is made before the text is collected; an empty text is kept too, so it is not
    // gathered again.
    auto [it, fresh] = _texts.try_emplace(el.internal_object());
    if (!fresh) return it->second;
    std::string raw;
    collectText(el, raw, 0);
    const bool preserve = attr(el, "xml:space") == "preserve";
    it->second.text = std::make_shared<const std::string>(normaliseText(raw, preserve));
    // Without text no node is made, so the position is not needed.
    if (!it->second.text->empty()) {
      it->second.x = firstCoordinate(el, "x");
      it->second.y = firstCoordinate(el, "y");
    }
    return it->second;
  }

  std::shared_ptr<const std::string> fontName(std::string_view family) {
    auto [it, fresh] = _fontNames.try_emplace(family.data());
    // `fresh` is tested first because a new entry still holds null. If a family of another length
    // starts at the same address, it gets a name of its own and the stored one stays.
    if (fresh || it->second->size() != family.size()) {
      charge(family.size()  * kByteCost);
      auto name = std::make_shared<const std::string>(family);
      if (!fresh) return name;
      it->second = std::move(name);
    }
    return it->second;
  }

  void walkText(const pugi::xml_node& el, const Style& st, const Context& ctx, uint32_t parent) {
    const TextElement& te = textElement(el);
    if (te.text->empty()) return;
    // Paid for every copy, unlike the reading of the text.
    charge(te.text->size() * kTextByteCost);
    Node node;
    node.kind = KindText;
    node.transform = ctx.ctm;
    node.data = te.text;
    auto info = std::make_shared<TextInfo>();
    info->fontSize = st.fontSize;
    info->fontName = fontName(st.fontFamily);
    info->wordSpace = st.wordSpacing;
    info->lineSpace = 0;
    double x = 0, y = 0;
    // A position that cannot be resolved counts as 0, like an absent one.
    if (te.x && !te.x->resolve(ctx.vp.w, st.fontSize, x)) x = 0;
    if (te.y && !te.y->resolve(ctx.vp.h, st.fontSize, y)) y = 0;
    const Transform& m = ctx.ctm;
    // Only the linear part of the matrix is applied: under scale(2), x = 10 becomes 20. The
    // translation is not added here and remains in node.transform.
    info->x = m.a * x + m.c * y;
    info->y = m.b * x + m.d * y;
    if (!std::isfinite(info->x) || !std::isfinite(info->y)) return;
    node.textInfo = std::move(info);
    resolveStyle(node, st);
    addNode(std::move(node), parent);
  }

  const size_t _maxNodes;
  const double _unitsPerInch;
  // Owns the text behind the views and the nodes used as map keys, so it must not be changed once
  // indexing has begun.
  pugi::xml_document _doc;
  std::shared_ptr<Tree> _tree = std::make_shared<Tree>();
  // Filled by index before the walk starts, then only read, by uses and by gradient references.
  std::unordered_map<std::string_view, pugi::xml_node> _ids;
  std::vector<CssRule> _rules;  // in document order
  std::vector<uint32_t> _cascade;  // rule numbers in cascade order
  // Positions in the cascade by the one part of their selector that an element must carry (keys point
  // into _rules).
  std::unordered_map<std::string_view, std::vector<uint32_t>> _rulesById, _rulesByClass, _rulesByType;
  // Cascade positions of the rules with no id, class or type, that is '*', which are candidates
  // for every element.
  std::vector<uint32_t> _universalRules;
  // Working space of declarationsOf; it holds nothing of use between calls.
  std::vector<uint32_t> _candidates;
  uint64_t _ruleChecks = 0;
  ParseWork _work;
  // The targets now being drawn, innermost last, in which walkUse looks for cycles.
  std::vector<pugi::xml_node_struct*> _useStack;
  struct ElementStyle {
    Declarations inlineText;  // the style="" declarations, which `decls` points into
    std::vector<Declaration> decls;
  };
  struct ImageElement {
    std::shared_ptr<const std::string> bytes;  // absent without a data: URI
    int width = 0, height = 0;
  };
  // What is read once per element and shared by all its copies.
  std::unordered_map<pugi::xml_node_struct*, std::unique_ptr<ElementStyle>> _styles;
  std::unordered_map<pugi::xml_node_struct*, Transform> _transforms;
  struct ShapeKey {
    pugi::xml_node_struct* element = nullptr;
    double w = 0, h = 0, fontSize = 0;  // all 0 for a shape that depends on none of them
    bool operator==(const ShapeKey&) const = default;
  };
  struct ShapeKeyHash {
    size_t operator()(const ShapeKey& k) const {
      size_t h = std::hash<const void*>()(k.element);
      // Mixes in each number in turn, so the same element in different viewports spreads over the
      // table.
      for (double v : {k.w, k.h, k.fontSize}) h = h * 1000003 ^ std::hash<double>()(v);
      return h;
    }
  };
  std::unordered_map<ShapeKey, std::shared_ptr<const Segments>, ShapeKeyHash> _shapes;
  // Known after an element's first build: whether its shape depends on viewport or font size.
  std::unordered_map<pugi::xml_node_struct*, bool> _contextualShapes;
  std::unordered_map<pugi::xml_node_struct*, ImageElement> _images;
  std::unordered_map<pugi::xml_node_struct*, TextElement> _texts;
  // Keyed by where the text starts in the document or its declarations.
  std::unordered_map<const char*, UrlPaint> _urlPaints;
  std::unordered_map<const char*, std::shared_ptr<const std::string>> _fontNames;
};

}  // namespace

ParseResult parseSvg(std::string_view text, size_t maxNodes, double unitsPerInch) {
  try {
    // The limit is applied here again for callers that do not come through the options. Making the
    // parser allocates the tree, so running out of memory can happen outside the handler in parse;
    // the catch below gives it the same result.
    Parser p(std::min<size_t>(maxNodes, GRAPHIC_MAX_NODES), unitsPerInch);
    return p.run(text);
  } catch (const std::bad_alloc&) {
    ParseResult r;
    r.error = "out of memory";
    r.overLimit = true;
    return r;
  }
}

}  // namespace graphic

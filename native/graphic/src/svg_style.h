#pragma once
// Style values of SVG elements: paints, colours, lengths, the cascade of one element.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace graphic {

bool namedColor(std::string_view name, uint32_t& rgb);

std::string_view trim(std::string_view s);

struct Color {
  uint32_t rgb = 0;
  double alpha = 1;
};
bool parseColor(std::string_view v, Color& out);

// Texts in paints and styles point into the parsed document or its cached declarations, which
// last as long as the parse: copying a style never copies a text.
struct Paint {
  enum Type : uint8_t { None, Solid, CurrentColor, Url } type = None;
  Color color;
  std::string_view url;     // referenced id for Url
  Type fallback = None;     // for Url: what to use when the reference is unusable
  Color fallbackColor;
  bool hasFallback = false;
};
bool parsePaint(std::string_view v, Paint& out);

struct Viewport {
  double w = 100, h = 100;
  double diagonal() const;
};

// A length as written: its number and what its unit multiplies it by. Absolute lengths in in, cm,
// mm, pt and pc follow the parse's user units per inch; px and plain numbers are one user unit.
struct Length {
  enum Unit : uint8_t { Absolute, Percent, Em, Ex } unit = Absolute;
  double number = 0;
  double factor = 1;  // for absolute units: user units per unit
  // In user units; false when the result is not finite.
  bool resolve(double ref, double fontSize, double& out) const;
};
bool parseLength(std::string_view v, double unitsPerInch, Length& out);

// Length in user units; `ref` is what 100% means. False when not a length.
bool parseLength(std::string_view v, double unitsPerInch, double ref, double fontSize, double& out);

struct Style {
  // inherited
  Paint fill{Paint::Solid, {0x000000, 1}, {}, Paint::None, {}, false};
  double fillOpacity = 1;
  bool evenOdd = false;
  Paint stroke;
  double strokeOpacity = 1;
  double strokeWidth = 1;
  Color color{0x000000, 1};
  double fontSize = 16;
  std::string_view fontFamily;
  double wordSpacing = 0;
  // not inherited
  double opacity = 1;
  bool displayNone = false;
  Color stopColor{0x000000, 1};
  double stopOpacity = 1;
  // the product of this element's and its ancestors' opacity
  double accumulatedOpacity = 1;
};

using Declarations = std::vector<std::pair<std::string, std::string>>;

// Appends the declarations of a style="" text or a CSS block.
void parseDeclarations(std::string_view text, Declarations& out);

bool isStyleProperty(std::string_view name);

enum class Property : uint8_t {
  Fill, Stroke, FillOpacity, StrokeOpacity, Opacity, FillRule, StrokeWidth, Display, Color,
  FontSize, FontFamily, WordSpacing, StopColor, StopOpacity, Count
};

// One declaration with its value read once, so that applying it to every copy of an element
// reads no text.
struct Declaration {
  enum Kind : uint8_t { Value, Inherit, Larger, Smaller, CurrentColor, Ignored } kind = Value;
  Property property = Property::Fill;
  Paint paint;             // fill, stroke
  Color color;             // color, stop-color
  Length length;           // stroke-width, word-spacing, font-size
  double number = 0;       // opacities
  bool flag = false;       // fill-rule evenodd, display none
  std::string_view text;   // font-family
};

// The declarations of one element in cascade order, read into values. Declarations that can
// never apply are dropped, and so is every one that a later declaration of the same property
// always overrides; what is left is at most one per property plus lengths whose outcome
// depends on the element's context. The texts must outlive the result.
std::vector<Declaration> compileDeclarations(
    const std::vector<std::pair<std::string_view, std::string_view>>& decls, double unitsPerInch);

// Applies compiled declarations on top of `style`, which starts as a copy of the parent's style
// with the non-inherited properties reset.
void applyDeclarations(Style& style, const Style& parent, const std::vector<Declaration>& decls,
                       const Viewport& vp);

Style childStyle(const Style& parent);

}  // namespace graphic

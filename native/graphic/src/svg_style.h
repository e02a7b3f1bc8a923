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

struct Paint {
  enum Type : uint8_t { None, Solid, CurrentColor, Url } type = None;
  Color color;
  std::string url;          // referenced id for Url
  Type fallback = None;     // for Url: what to use when the reference is unusable
  Color fallbackColor;
  bool hasFallback = false;
};
bool parsePaint(std::string_view v, Paint& out);

struct Viewport {
  double w = 100, h = 100;
  double diagonal() const;
};

// Length in user units; `ref` is what 100% means. False when not a length.
bool parseLength(std::string_view v, double ref, double fontSize, double& out);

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
  std::string fontFamily;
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

// Applies declarations (in cascade order, later wins) on top of `style`, which starts as a
// copy of the parent's style with the non-inherited properties reset.
void applyDeclarations(Style& style, const Style& parent,
                       const std::vector<std::pair<std::string_view, std::string_view>>& decls,
                       const Viewport& vp);

Style childStyle(const Style& parent);

}  // namespace graphic

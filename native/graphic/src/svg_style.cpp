/*
 * Reads the text of SVG style properties into typed values and applies them to one element's
 * style. parseDeclarations splits style text into name and value pairs, compileDeclarations reads
 * such pairs once into Declaration records and drops the overridden ones, and applyDeclarations
 * writes the records onto a Style that childStyle derived from the parent. Lengths in percent, em
 * or ex stay unresolved until that last step, because only there are the viewport and font size
 * known. Urls and font families are kept as views, so the source text has to outlive the records
 * and the styles.
 */
#include "svg_style.h"

#include <algorithm>
#include <cmath>

#include "number_scanner.h"

namespace graphic {

namespace {

// Folds only ASCII A to Z, by adding 32 ('A' 65 becomes 'a' 97), so the result does not depend on
// the locale and other bytes must match exactly.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool startsWithI(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

// Gives -1 for a character that is no hex digit; parseColor tests for that before it combines
// digits into unsigned values.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// A number or a percentage (of 1 or of `percentOf`); `isPercent` tells which.
bool numberOrPercent(NumberScanner& s, double& v, bool& isPercent) {
  if (!s.number(v)) return false;
  // The number stays as written: "50%" gives v = 50 with isPercent true, and the caller does the
  // scaling. On a failed read isPercent is not set.
  isPercent = !s.atEnd() && s.peek() == '%';
  if (isPercent) s.advance();
  return true;
}

// Reads the rgb and hsl forms of a colour. The components are collected first, without regard to
// the function's name, and out is written only once everything has been accepted.
bool parseFunctionColor(std::string_view v, Color& out) {
  const size_t open = v.find('(');
  const size_t close = v.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  std::string_view name = trim(v.substr(0, open));
  NumberScanner s(v.substr(open + 1, close - open - 1));
  // The fourth component is alpha, opaque unless given.
  double c[4] = {0, 0, 0, 1};
  bool pct[4] = {false, false, false, false};
  int n = 0;
  while (n < 4) {
    s.skipSpaces();
    if (s.atEnd()) break;
    // A slash is accepted only before the fourth component, where it sets alpha apart.
    if (n == 3 && s.peek() == '/') {
      s.advance();
    }
    if (!numberOrPercent(s, c[n], pct[n])) return false;
    ++n;
    s.skipSpaces();
    if (!s.atEnd() && s.peek() == '/') continue;
  }
  s.skipSeparators();
  // Fewer than three components, or text left over after the fourth, rejects the whole colour.
  if (!s.atEnd() || n < 3) return false;
  double alpha = n == 4 ? (pct[3] ? c[3] / 100 : c[3]) : 1;
  double r, g, b;
  if (iequals(name, "rgb") || iequals(name, "rgba")) {
    // Each channel is scaled on its own, so percentages and plain numbers may be mixed: 20% gives
    // 20 * 2.55 = 51, while a plain 51 is taken as it is.
    auto ch = [&](int i) { return pct[i] ? c[i] * 2.55 : c[i]; };
    r = ch(0);
    g = ch(1);
    b = ch(2);
  } else if (iequals(name, "hsl") || iequals(name, "hsla")) {
    // Brings any finite angle into one turn. fmod keeps the sign, hence the added 360: -90 becomes
    // 270, then 0.75, and 360 becomes 0.
    const double h = std::fmod(std::fmod(c[0], 360) + 360, 360) / 360;
    // Saturation and lightness count as percentages with or without the sign, so 50 and 50% mean
    // the same here.
    const double sat = clamp01(c[1] / 100), light = clamp01(c[2] / 100);
    // One channel of the colour, with t its position on the hue circle. The callers shift h by at
    // most a third of a turn, so a single correction brings t back into 0 to 1.
    auto hue = [](double p, double q, double t) {
      if (t < 0) t += 1;
      if (t > 1) t -= 1;
      if (t < 1.0 / 6) return p + (q - p) * 6 * t;
      if (t < 0.5) return q;
      if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
      return p;
    };
    // q is the highest channel value and p the lowest. For hue 120, saturation 100% and lightness
    // 50%, q = 1 and p = 0: green has t = 1/3 and gets q, red and blue get p, which makes
    // 0x00FF00.
    const double q = light < 0.5 ? light * (1 + sat) : light + sat - light * sat;
    const double p = 2 * light - q;
    r = hue(p, q, h + 1.0 / 3) * 255;
    g = hue(p, q, h) * 255;
    b = hue(p, q, h - 1.0 / 3) * 255;
  } else {
    return false;
  }
  // Clamping comes before rounding, so 300 becomes 255 and a huge value never reaches lround,
  // whose result would not be defined outside the range of long.
  auto byte = [](double x) { return static_cast<uint32_t>(std::lround(std::clamp(x, 0.0, 255.0))); };
  out.rgb = (byte(r) << 16) | (byte(g) << 8) | byte(b);
  out.alpha = clamp01(alpha);
  return true;
}

}  // namespace

// Returns a view into the same text; nothing is copied, so the result lives only as long as the
// text behind s.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isSvgSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSvgSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The length that stroke-width percentages refer to: the root mean square of the two sides. A
// square gives its side, and 100 by 700 gives sqrt(250000) = 500.
double Viewport::diagonal() const { return std::sqrt((w * w + h * h) / 2); }

// Accepts hex, functional and named colours. out is left untouched when the text is rejected, so a
// caller can keep its earlier value.
bool parseColor(std::string_view v, Color& out) {
  v = trim(v);
  if (v.empty()) return false;
  if (v[0] == '#') {
    std::string_view hex = v.substr(1);
    // Every digit is checked before any is used, since a -1 from hexDigit would corrupt the packed
    // value.
    for (char c : hex)
      if (hexDigit(c) < 0) return false;
    uint32_t r, g, b, a = 255;
    // A short form doubles each digit, which is the same as multiplying by 17: 'a' is 10 * 17 =
    // 170 = 0xaa. The optional last digit is alpha, so #0008 has alpha 136 / 255.
    if (hex.size() == 3 || hex.size() == 4) {
      r = hexDigit(hex[0]) * 17;
      g = hexDigit(hex[1]) * 17;
      b = hexDigit(hex[2]) * 17;
      if (hex.size() == 4) a = hexDigit(hex[3]) * 17;
    } else if (hex.size() == 6 || hex.size() == 8) {
      r = hexDigit(hex[0]) * 16 + hexDigit(hex[1]);
      g = hexDigit(hex[2]) * 16 + hexDigit(hex[3]);
      b = hexDigit(hex[4]) * 16 + hexDigit(hex[5]);
      if (hex.size() == 8) a = hexDigit(hex[6]) * 16 + hexDigit(hex[7]);
    } else {
      return false;
    }
    out.rgb = (r << 16) | (g << 8) | b;
    out.alpha = a / 255.0;
    return true;
  }
  if (v.find('(') != std::string_view::npos) return parseFunctionColor(v, out);
  if (iequals(v, "transparent")) {
    out = {0, 0};
    return true;
  }
  uint32_t rgb;
  if (namedColor(v, rgb)) {
    out = {rgb, 1};
    return true;
  }
  return false;
}

// The keywords and url() are tried before colours. As in parseColor, out changes only on success.
bool parsePaint(std::string_view v, Paint& out) {
  v = trim(v);
  if (v.empty()) return false;
  if (iequals(v, "none")) {
    out = Paint{};
    return true;
  }
  // Kept as a type rather than a colour, because the element's own color is not known while the
  // text is read.
  if (iequals(v, "currentColor")) {
    out = Paint{};
    out.type = Paint::CurrentColor;
    return true;
  }
  if (startsWithI(v, "url(")) {
    const size_t close = v.find(')');
    if (close == std::string_view::npos) return false;
    // 4 is the length of "url(".
    std::string_view ref = trim(v.substr(4, close - 4));
    if (ref.size() >= 2 && (ref.front() == '"' || ref.front() == '\'') && ref.back() == ref.front())
      ref = ref.substr(1, ref.size() - 2);
    Paint p;
    p.type = Paint::Url;
    // A reference that does not start with '#' still makes a Url paint, but with an empty id.
    if (!ref.empty() && ref[0] == '#') p.url = ref.substr(1);
    std::string_view rest = trim(v.substr(close + 1));
    // A fallback is never a reference: a chain of references is not read one inside the other.
    if (!rest.empty() && !startsWithI(rest, "url(")) {
      Paint fb;
      // An explicit "none" sets hasFallback with type None, which differs from having no fallback.
      // An unreadable fallback is ignored and the reference itself still stands.
      if (parsePaint(rest, fb)) {
        p.hasFallback = true;
        p.fallback = fb.type;
        p.fallbackColor = fb.color;
      }
    }
    out = std::move(p);
    return true;
  }
  Color c;
  if (!parseColor(v, c)) return false;
  out = Paint{};
  out.type = Paint::Solid;
  out.color = c;
  return true;
}

// Splits the text into a number and a unit. Absolute units get their factor here: at 96 units per
// inch, 12pt is 12 * 96 / 72 = 16. Relative ones only record the unit, for Length::resolve to
// scale later.
bool parseLength(std::string_view v, double unitsPerInch, Length& out) {
  v = trim(v);
  const size_t n = NumberScanner::numberLength(v, 0);
  if (n == 0) return false;
  Length l;
  if (!NumberScanner::toDouble(v.substr(0, n), l.number)) return false;
  std::string_view unit = trim(v.substr(n));
  if (unit.empty() || iequals(unit, "px")) l.factor = 1;
  else if (unit == "%") l.unit = Length::Percent;
  else if (iequals(unit, "pt")) l.factor = unitsPerInch / 72;
  else if (iequals(unit, "pc")) l.factor = unitsPerInch / 6;
  else if (iequals(unit, "mm")) l.factor = unitsPerInch / 25.4;
  else if (iequals(unit, "cm")) l.factor = unitsPerInch / 2.54;
  else if (iequals(unit, "in")) l.factor = unitsPerInch;
  else if (iequals(unit, "em")) l.unit = Length::Em;
  else if (iequals(unit, "ex")) l.unit = Length::Ex;
  else return false;
  // An absolute length that overflows is rejected now; a relative one can only be tested in
  // resolve, once its reference is known.
  if (l.unit == Length::Absolute && !std::isfinite(l.number * l.factor)) return false;
  out = l;
  return true;
}

// ref is used for percentages only and fontSize for em and ex only, an ex counting as half an em:
// 50% of a ref of 200 is 100. out is written even when the result is not finite, so callers must
// test the return value first.
bool Length::resolve(double ref, double fontSize, double& out) const {
  double f = factor;
  if (unit == Percent) f = ref / 100;
  else if (unit == Em) f = fontSize;
  else if (unit == Ex) f = fontSize / 2;
  out = number * f;
  return std::isfinite(out);
}

bool parseLength(std::string_view v, double unitsPerInch, double ref, double fontSize, double& out) {
  Length l;
  return parseLength(v, unitsPerInch, l) && l.resolve(ref, fontSize, out);
}

// Keeps duplicates in the order written, because the cascade later depends on it. "fill: red;
// stroke" yields just fill with red: a piece without a colon, a name or a value is skipped and
// reading goes on after it.
void parseDeclarations(std::string_view text, Declarations& out) {
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find(';', i);
    // The last declaration needs no semicolon; i then moves past the end of the text and stops the
    // loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view decl = text.substr(i, end - i);
    i = end + 1;
    const size_t colon = decl.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = trim(decl.substr(0, colon));
    std::string_view value = trim(decl.substr(colon + 1));
    // Everything from '!' on is cut off, and the pair carries no mark of it, so "red !important"
    // is stored as plain "red".
    const size_t bang = value.find('!');
    if (bang != std::string_view::npos) value = trim(value.substr(0, bang));
    if (name.empty() || value.empty()) continue;
    std::string lname(name);
    std::transform(lname.begin(), lname.end(), lname.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; });
    if (!isStyleProperty(lname)) continue;
    out.emplace_back(std::move(lname), std::string(value));
  }
}

// The match is exact, so names must already be in lower case. A property added here also needs an
// entry in propertyOf and a case in both compileOne and applyDeclarations.
bool isStyleProperty(std::string_view n) {
  static constexpr std::string_view kNames[] = {
      "fill", "fill-opacity", "fill-rule", "stroke", "stroke-opacity", "stroke-width", "opacity",
      "display", "color", "font-size", "font-family", "word-spacing", "stop-color", "stop-opacity"};
  for (auto k : kNames)
    if (k == n) return true;
  return false;
}

// Inherited values come over with the copy, and those that do not inherit go back to their initial
// values. accumulatedOpacity keeps the parent's product until applyDeclarations computes the
// element's own.
Style childStyle(const Style& parent) {
  Style s = parent;
  s.opacity = 1;
  s.displayNone = false;
  s.stopColor = {0x000000, 1};
  s.stopOpacity = 1;
  return s;
}

namespace {

// Takes a number or a percentage and limits it to 0 to 1: "50%" gives 0.5 and "1.5" gives 1.
// Trailing text makes it fail.
bool parseOpacity(std::string_view v, double& out) {
  NumberScanner s(trim(v));
  double x;
  bool pct;
  if (!numberOrPercent(s, x, pct)) return false;
  s.skipSpaces();
  if (!s.atEnd()) return false;
  out = clamp01(pct ? x / 100 : x);
  return true;
}

// Only the first name of the list is used, without its quotes: "'My Font', serif" gives My Font.
// With no comma, substr takes the whole text. The result is a view into v.
std::string_view firstFamily(std::string_view v) {
  const size_t comma = v.find(',');
  std::string_view f = trim(v.substr(0, comma));
  if (f.size() >= 2 && (f.front() == '"' || f.front() == '\'') && f.back() == f.front())
    f = trim(f.substr(1, f.size() - 2));
  return f;
}

bool propertyOf(std::string_view name, Property& out) {
  static constexpr std::pair<std::string_view, Property> kNames[] = {
      {"fill", Property::Fill},
      {"fill-opacity", Property::FillOpacity},
      {"fill-rule", Property::FillRule},
      {"stroke", Property::Stroke},
      {"stroke-opacity", Property::StrokeOpacity},
      {"stroke-width", Property::StrokeWidth},
      {"opacity", Property::Opacity},
      {"display", Property::Display},
      {"color", Property::Color},
      {"font-size", Property::FontSize},
      {"font-family", Property::FontFamily},
      {"word-spacing", Property::WordSpacing},
      {"stop-color", Property::StopColor},
      {"stop-opacity", Property::StopOpacity}};
  for (auto& [n, p] : kNames)
    if (n == name) return out = p, true;
  return false;
}

// False when the declaration can never change a style.
bool compileOne(Property p, std::string_view value, double unitsPerInch, Declaration& d) {
  // d must come in freshly constructed: the branches set only what differs from the defaults, so
  // kind stays Value unless a keyword changes it.
  d.property = p;
  const std::string_view v = trim(value);
  const bool inherit = iequals(v, "inherit");
  switch (p) {
    case Property::Fill:
    case Property::Stroke:
      if (inherit) return d.kind = Declaration::Inherit, true;
      return parsePaint(value, d.paint);
    case Property::FillOpacity:
    case Property::StrokeOpacity:
    case Property::Opacity:
      if (inherit) return d.kind = Declaration::Inherit, true;
      return parseOpacity(value, d.number);
    case Property::FillRule:
      if (inherit) return d.kind = Declaration::Inherit, true;
      d.flag = iequals(v, "evenodd");
      return d.flag || iequals(v, "nonzero");
    case Property::StrokeWidth:
      if (inherit) return d.kind = Declaration::Inherit, true;
      if (!parseLength(value, unitsPerInch, d.length)) return false;
      // A negative absolute width is dropped here, which lets an earlier declaration count. The
      // sign of a relative one is tested when it is applied.
      return d.length.unit != Length::Absolute || d.length.number * d.length.factor >= 0;
    case Property::Display:
      // Any value other than "none" shows the element, so this declaration is never dropped.
      d.flag = iequals(v, "none");
      return true;
    case Property::Color:
      if (inherit) return d.kind = Declaration::Inherit, true;
      return parseColor(value, d.color);
    case Property::FontSize: {
      // The last font-size applies even when it cannot be read: it is never dropped.
      static constexpr std::pair<std::string_view, double> kKeywords[] = {
          {"xx-small", 9}, {"x-small", 10}, {"small", 13}, {"medium", 16},
          {"large", 18},   {"x-large", 24}, {"xx-large", 32}};
      if (inherit) return d.kind = Declaration::Inherit, true;
      for (auto& [k, size] : kKeywords)
        if (iequals(v, k)) return d.length.number = size, true;
      if (iequals(v, "larger")) return d.kind = Declaration::Larger, true;
      if (iequals(v, "smaller")) return d.kind = Declaration::Smaller, true;
      // An unreadable or negative size is kept as Ignored, so it still overrides earlier font
      // sizes and the inherited size remains.
      if (!parseLength(v, unitsPerInch, d.length) || d.length.number < 0) d.kind = Declaration::Ignored;
      return true;
    }
    case Property::FontFamily:
      if (inherit) return d.kind = Declaration::Inherit, true;
      d.text = firstFamily(value);
      return true;
    case Property::WordSpacing:
      if (inherit) return d.kind = Declaration::Inherit, true;
      // The default Length is 0 user units, which is what "normal" means here.
      if (iequals(v, "normal")) return true;
      return parseLength(value, unitsPerInch, d.length);
    case Property::StopColor:
      if (iequals(v, "currentColor")) return d.kind = Declaration::CurrentColor, true;
      return parseColor(value, d.color);
    case Property::StopOpacity:
      return parseOpacity(value, d.number);
    case Property::Count:
      break;
  }
  return false;
}

// Whether the declaration's effect depends on the element's viewport or font size (so an
// earlier one of the same property may still be needed).
bool contextual(const Declaration& d) {
  // Such a length may turn out negative or not finite once resolved, and then the earlier
  // declaration has to be there to take effect. Font size is left out because its last declaration
  // always wins.
  return d.kind == Declaration::Value &&
         (d.property == Property::StrokeWidth || d.property == Property::WordSpacing) &&
         d.length.unit != Length::Absolute;
}

// Relative sizes refer to the parent's font size, never to the element's own: with a parent at 20,
// 150% gives 30 and "larger" gives 24. A result that is not finite or is negative leaves
// s.fontSize as it was.
void applyFontSize(Style& s, const Style& parent, const Declaration& d) {
  double size;
  switch (d.kind) {
    case Declaration::Inherit:
      s.fontSize = parent.fontSize;
      break;
    case Declaration::Larger:
    case Declaration::Smaller:
      size = d.kind == Declaration::Larger ? parent.fontSize * 1.2 : parent.fontSize / 1.2;
      if (std::isfinite(size)) s.fontSize = size;
      break;
    case Declaration::Value:
      if (d.length.resolve(parent.fontSize, parent.fontSize, size) && size >= 0) s.fontSize = size;
      break;
    default:
      break;
  }
}

}  // namespace

std::vector<Declaration> compileDeclarations(
    const std::vector<std::pair<std::string_view, std::string_view>>& decls, double unitsPerInch) {
  std::vector<Declaration> kept;
  bool settled[static_cast<size_t>(Property::Count)] = {};
  // Walks from the last declaration to the first, so the first usable one met for a property is
  // the winner and settles it. A contextual length does not settle: for stroke-width 3 followed by
  // -10%, both are kept.
  for (size_t i = decls.size(); i-- > 0;) {
    Property p;
    if (!propertyOf(decls[i].first, p) || settled[static_cast<size_t>(p)]) continue;
    Declaration d;
    // A rejected value does not settle its property, so an earlier valid declaration can still
    // win.
    if (!compileOne(p, decls[i].second, unitsPerInch, d)) continue;
    if (!contextual(d)) settled[static_cast<size_t>(p)] = true;
    kept.push_back(d);
  }
  // They were gathered last to first; applyDeclarations needs cascade order, where later ones
  // overwrite earlier ones.
  std::reverse(kept.begin(), kept.end());
  return kept;
}

void applyDeclarations(Style& s, const Style& parent, const std::vector<Declaration>& decls,
                       const Viewport& vp) {
  // Font size first: other lengths may be in em.
  for (const Declaration& d : decls)
    if (d.property == Property::FontSize) applyFontSize(s, parent, d);
  bool stopIsCurrentColor = false;
  double w;
  // When two lengths of one property were kept, the later overwrites the earlier only if it
  // resolves: after stroke-width 3, a -10% comes out negative and the 3 remains.
  for (const Declaration& d : decls) {
    const bool inherit = d.kind == Declaration::Inherit;
    switch (d.property) {
      case Property::Fill:
        s.fill = inherit ? parent.fill : d.paint;
        break;
      case Property::Stroke:
        s.stroke = inherit ? parent.stroke : d.paint;
        break;
      case Property::FillOpacity:
        s.fillOpacity = inherit ? parent.fillOpacity : d.number;
        break;
      case Property::StrokeOpacity:
        s.strokeOpacity = inherit ? parent.strokeOpacity : d.number;
        break;
      case Property::Opacity:
        s.opacity = inherit ? parent.opacity : d.number;
        break;
      case Property::FillRule:
        s.evenOdd = inherit ? parent.evenOdd : d.flag;
        break;
      case Property::StrokeWidth:
        if (inherit) s.strokeWidth = parent.strokeWidth;
        else if (d.length.resolve(vp.diagonal(), s.fontSize, w) && w >= 0) s.strokeWidth = w;
        break;
      case Property::Display:
        s.displayNone = d.flag;
        break;
      case Property::Color:
        s.color = inherit ? parent.color : d.color;
        break;
      case Property::FontFamily:
        s.fontFamily = inherit ? parent.fontFamily : d.text;
        break;
      // Percentages refer to the viewport's width, and negative spacing is allowed, unlike a
      // negative stroke width.
      case Property::WordSpacing:
        if (inherit) s.wordSpacing = parent.wordSpacing;
        else if (d.length.resolve(vp.w, s.fontSize, w)) s.wordSpacing = w;
        break;
      case Property::StopColor:
        stopIsCurrentColor = d.kind == Declaration::CurrentColor;
        if (!stopIsCurrentColor) s.stopColor = d.color;
        break;
      case Property::StopOpacity:
        s.stopOpacity = d.number;
        break;
      case Property::FontSize:
      case Property::Count:
        break;
    }
  }
  // currentColor is the element's own colour, wherever its declaration stands.
  if (stopIsCurrentColor) s.stopColor = s.color;
  // Computed from the parent's product, not from the value already in s, so applying declarations
  // again does not multiply twice: a parent at 0.5 and an opacity of 0.5 give 0.25.
  s.accumulatedOpacity = parent.accumulatedOpacity * s.opacity;
}

}  // namespace graphic

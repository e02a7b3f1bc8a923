#include "svg_style.h"

#include <algorithm>
#include <cmath>

#include "number_scanner.h"

namespace graphic {

namespace {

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
  isPercent = !s.atEnd() && s.peek() == '%';
  if (isPercent) s.advance();
  return true;
}

bool parseFunctionColor(std::string_view v, Color& out) {
  const size_t open = v.find('(');
  const size_t close = v.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  std::string_view name = trim(v.substr(0, open));
  NumberScanner s(v.substr(open + 1, close - open - 1));
  double c[4] = {0, 0, 0, 1};
  bool pct[4] = {false, false, false, false};
  int n = 0;
  while (n < 4) {
    s.skipSpaces();
    if (s.atEnd()) break;
    if (n == 3 && s.peek() == '/') {
      s.advance();
    }
    if (!numberOrPercent(s, c[n], pct[n])) return false;
    ++n;
    s.skipSpaces();
    if (!s.atEnd() && s.peek() == '/') continue;
  }
  s.skipSeparators();
  if (!s.atEnd() || n < 3) return false;
  double alpha = n == 4 ? (pct[3] ? c[3] / 100 : c[3]) : 1;
  double r, g, b;
  if (iequals(name, "rgb") || iequals(name, "rgba")) {
    auto ch = [&](int i) { return pct[i] ? c[i] * 2.55 : c[i]; };
    r = ch(0);
    g = ch(1);
    b = ch(2);
  } else if (iequals(name, "hsl") || iequals(name, "hsla")) {
    const double h = std::fmod(std::fmod(c[0], 360) + 360, 360) / 360;
    const double sat = clamp01(c[1] / 100), light = clamp01(c[2] / 100);
    auto hue = [](double p, double q, double t) {
      if (t < 0) t += 1;
      if (t > 1) t -= 1;
      if (t < 1.0 / 6) return p + (q - p) * 6 * t;
      if (t < 0.5) return q;
      if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
      return p;
    };
    const double q = light < 0.5 ? light * (1 + sat) : light + sat - light * sat;
    const double p = 2 * light - q;
    r = hue(p, q, h + 1.0 / 3) * 255;
    g = hue(p, q, h) * 255;
    b = hue(p, q, h - 1.0 / 3) * 255;
  } else {
    return false;
  }
  auto byte = [](double x) { return static_cast<uint32_t>(std::lround(std::clamp(x, 0.0, 255.0))); };
  out.rgb = (byte(r) << 16) | (byte(g) << 8) | byte(b);
  out.alpha = clamp01(alpha);
  return true;
}

}  // namespace

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSvgSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSvgSpace(s.back())) s.remove_suffix(1);
  return s;
}

double Viewport::diagonal() const { return std::sqrt((w * w + h * h) / 2); }

bool parseColor(std::string_view v, Color& out) {
  v = trim(v);
  if (v.empty()) return false;
  if (v[0] == '#') {
    std::string_view hex = v.substr(1);
    for (char c : hex)
      if (hexDigit(c) < 0) return false;
    uint32_t r, g, b, a = 255;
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

bool parsePaint(std::string_view v, Paint& out) {
  v = trim(v);
  if (v.empty()) return false;
  if (iequals(v, "none")) {
    out = Paint{};
    return true;
  }
  if (iequals(v, "currentColor")) {
    out = Paint{};
    out.type = Paint::CurrentColor;
    return true;
  }
  if (startsWithI(v, "url(")) {
    const size_t close = v.find(')');
    if (close == std::string_view::npos) return false;
    std::string_view ref = trim(v.substr(4, close - 4));
    if (ref.size() >= 2 && (ref.front() == '"' || ref.front() == '\'') && ref.back() == ref.front())
      ref = ref.substr(1, ref.size() - 2);
    Paint p;
    p.type = Paint::Url;
    if (!ref.empty() && ref[0] == '#') p.url = std::string(ref.substr(1));
    std::string_view rest = trim(v.substr(close + 1));
    if (!rest.empty()) {
      Paint fb;
      if (parsePaint(rest, fb) && fb.type != Paint::Url) {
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

bool parseLength(std::string_view v, double ref, double fontSize, double& out) {
  v = trim(v);
  const size_t n = NumberScanner::numberLength(v, 0);
  if (n == 0) return false;
  double num;
  if (!NumberScanner::toDouble(v.substr(0, n), num)) return false;
  std::string_view unit = trim(v.substr(n));
  double factor;
  if (unit.empty() || iequals(unit, "px")) factor = 1;
  else if (unit == "%") factor = ref / 100;
  else if (iequals(unit, "pt")) factor = 4.0 / 3.0;
  else if (iequals(unit, "pc")) factor = 16;
  else if (iequals(unit, "mm")) factor = 96 / 25.4;
  else if (iequals(unit, "cm")) factor = 96 / 2.54;
  else if (iequals(unit, "in")) factor = 96;
  else if (iequals(unit, "em")) factor = fontSize;
  else if (iequals(unit, "ex")) factor = fontSize / 2;
  else return false;
  out = num * factor;
  return std::isfinite(out);
}

void parseDeclarations(std::string_view text, Declarations& out) {
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find(';', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view decl = text.substr(i, end - i);
    i = end + 1;
    const size_t colon = decl.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = trim(decl.substr(0, colon));
    std::string_view value = trim(decl.substr(colon + 1));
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

bool isStyleProperty(std::string_view n) {
  static constexpr std::string_view kNames[] = {
      "fill", "fill-opacity", "fill-rule", "stroke", "stroke-opacity", "stroke-width", "opacity",
      "display", "color", "font-size", "font-family", "word-spacing", "stop-color", "stop-opacity"};
  for (auto k : kNames)
    if (k == n) return true;
  return false;
}

Style childStyle(const Style& parent) {
  Style s = parent;
  s.opacity = 1;
  s.displayNone = false;
  s.stopColor = {0x000000, 1};
  s.stopOpacity = 1;
  return s;
}

namespace {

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

bool parseFontSize(std::string_view v, double parentSize, double& out) {
  v = trim(v);
  static constexpr std::pair<std::string_view, double> kKeywords[] = {
      {"xx-small", 9}, {"x-small", 10}, {"small", 13}, {"medium", 16},
      {"large", 18},   {"x-large", 24}, {"xx-large", 32}};
  for (auto& [k, size] : kKeywords)
    if (iequals(v, k)) return out = size, true;
  if (iequals(v, "larger")) return out = parentSize * 1.2, true;
  if (iequals(v, "smaller")) return out = parentSize / 1.2, true;
  double size;
  if (!parseLength(v, parentSize, parentSize, size) || size < 0) return false;
  out = size;
  return true;
}

std::string firstFamily(std::string_view v) {
  const size_t comma = v.find(',');
  std::string_view f = trim(v.substr(0, comma));
  if (f.size() >= 2 && (f.front() == '"' || f.front() == '\'') && f.back() == f.front())
    f = trim(f.substr(1, f.size() - 2));
  return std::string(f);
}

void applyOne(Style& s, const Style& parent, std::string_view name, std::string_view value,
              const Viewport& vp) {
  const bool inherit = iequals(trim(value), "inherit");
  if (name == "fill") {
    if (inherit) s.fill = parent.fill;
    else parsePaint(value, s.fill);
  } else if (name == "stroke") {
    if (inherit) s.stroke = parent.stroke;
    else parsePaint(value, s.stroke);
  } else if (name == "fill-opacity") {
    if (inherit) s.fillOpacity = parent.fillOpacity;
    else parseOpacity(value, s.fillOpacity);
  } else if (name == "stroke-opacity") {
    if (inherit) s.strokeOpacity = parent.strokeOpacity;
    else parseOpacity(value, s.strokeOpacity);
  } else if (name == "opacity") {
    if (inherit) s.opacity = parent.opacity;
    else parseOpacity(value, s.opacity);
  } else if (name == "fill-rule") {
    std::string_view v = trim(value);
    if (inherit) s.evenOdd = parent.evenOdd;
    else if (iequals(v, "evenodd")) s.evenOdd = true;
    else if (iequals(v, "nonzero")) s.evenOdd = false;
  } else if (name == "stroke-width") {
    double w;
    if (inherit) s.strokeWidth = parent.strokeWidth;
    else if (parseLength(value, vp.diagonal(), s.fontSize, w) && w >= 0) s.strokeWidth = w;
  } else if (name == "display") {
    s.displayNone = iequals(trim(value), "none");
  } else if (name == "color") {
    if (inherit) s.color = parent.color;
    else parseColor(value, s.color);
  } else if (name == "font-size") {
    if (inherit) s.fontSize = parent.fontSize;
    else parseFontSize(value, parent.fontSize, s.fontSize);
  } else if (name == "font-family") {
    if (inherit) s.fontFamily = parent.fontFamily;
    else s.fontFamily = firstFamily(value);
  } else if (name == "word-spacing") {
    double w;
    if (inherit) s.wordSpacing = parent.wordSpacing;
    else if (iequals(trim(value), "normal")) s.wordSpacing = 0;
    else if (parseLength(value, vp.w, s.fontSize, w)) s.wordSpacing = w;
  } else if (name == "stop-color") {
    if (iequals(trim(value), "currentColor")) s.stopColor = s.color;
    else parseColor(value, s.stopColor);
  } else if (name == "stop-opacity") {
    parseOpacity(value, s.stopOpacity);
  }
}

}  // namespace

void applyDeclarations(Style& style, const Style& parent,
                       const std::vector<std::pair<std::string_view, std::string_view>>& decls,
                       const Viewport& vp) {
  // Font size first: other lengths may be in em.
  const std::pair<std::string_view, std::string_view>* fontSize = nullptr;
  for (auto& d : decls)
    if (d.first == "font-size") fontSize = &d;
  if (fontSize) applyOne(style, parent, fontSize->first, fontSize->second, vp);
  // color before paints that say currentColor does not matter: they resolve later.
  for (auto& d : decls)
    if (d.first != "font-size") applyOne(style, parent, d.first, d.second, vp);
  style.accumulatedOpacity = parent.accumulatedOpacity * style.opacity;
}

}  // namespace graphic

// Text to outlines: HarfBuzz shapes each line, FreeType gives the glyph outlines.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

#include "tree.h"

namespace graphic {

namespace {

struct PlacedGlyph {
  unsigned id;
  double x, y;  // pen position of the glyph origin, output units, y down
};

struct OutlineWriter {
  TextLayoutSink& sink;
  double scale, ox, oy;
  bool open = false;

  double X(const FT_Vector* v) const { return ox + v->x * scale; }
  double Y(const FT_Vector* v) const { return oy - v->y * scale; }

  static int moveTo(const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWriter*>(user);
    if (w->open) w->sink.close();
    w->sink.move(w->X(to), w->Y(to));
    w->open = true;
    return 0;
  }
  static int lineTo(const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWriter*>(user);
    w->sink.line(w->X(to), w->Y(to));
    return 0;
  }
  static int conicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWriter*>(user);
    w->sink.quad(w->X(c), w->Y(c), w->X(to), w->Y(to));
    return 0;
  }
  static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* w = static_cast<OutlineWriter*>(user);
    w->sink.cubic(w->X(c1), w->Y(c1), w->X(c2), w->Y(c2), w->X(to), w->Y(to));
    return 0;
  }
};

// Holds an outline until every point of it is known to be usable: finite, and within the range
// of single precision, which is what callers keep outlines in.
struct BufferedOutline : TextLayoutSink {
  struct Op {
    enum Kind : uint8_t { Move, Line, Quad, Cubic, Close } kind;
    double p[6];
  };
  std::vector<Op> ops;
  bool usable = true;

  void add(Op::Kind k, std::initializer_list<double> pts) {
    Op op{k, {}};
    size_t i = 0;
    for (double v : pts) {
      usable = usable && std::fabs(v) <= std::numeric_limits<float>::max();  // false for NaN too
      op.p[i++] = v;
    }
    ops.push_back(op);
  }
  void move(double x, double y) override { add(Op::Move, {x, y}); }
  void line(double x, double y) override { add(Op::Line, {x, y}); }
  void quad(double x1, double y1, double x, double y) override { add(Op::Quad, {x1, y1, x, y}); }
  void cubic(double x1, double y1, double x2, double y2, double x, double y) override {
    add(Op::Cubic, {x1, y1, x2, y2, x, y});
  }
  void close() override { add(Op::Close, {}); }

  void replay(TextLayoutSink& sink) const {
    for (const Op& op : ops) {
      switch (op.kind) {
        case Op::Move: sink.move(op.p[0], op.p[1]); break;
        case Op::Line: sink.line(op.p[0], op.p[1]); break;
        case Op::Quad: sink.quad(op.p[0], op.p[1], op.p[2], op.p[3]); break;
        case Op::Cubic: sink.cubic(op.p[0], op.p[1], op.p[2], op.p[3], op.p[4], op.p[5]); break;
        case Op::Close: sink.close(); break;
      }
    }
  }
};

struct FtLibrary {
  FT_Library lib = nullptr;
  FtLibrary() {
    if (FT_Init_FreeType(&lib)) lib = nullptr;
  }
  ~FtLibrary() {
    if (lib) FT_Done_FreeType(lib);
  }
};

struct FtFace {
  FT_Face face = nullptr;
  ~FtFace() {
    if (face) FT_Done_Face(face);
  }
};

}  // namespace

bool layoutText(const unsigned char* font, size_t fontLen, std::string_view text, double fontSize,
                double letterSpace, double wordSpace, double lineSpace, int align, TextLayoutSink& out) {
  if (!font || fontLen == 0 || fontLen > static_cast<size_t>(INT_MAX)) return false;
  FtLibrary ft;
  if (!ft.lib) return false;
  FtFace face;
  if (FT_New_Memory_Face(ft.lib, font, static_cast<FT_Long>(fontLen), 0, &face.face) || !FT_IS_SCALABLE(face.face))
    return false;
  const double upem = face.face->units_per_EM > 0 ? face.face->units_per_EM : 1000;
  const double scale = fontSize / upem;

  std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)> blob(
      hb_blob_create(reinterpret_cast<const char*>(font), static_cast<unsigned>(fontLen), HB_MEMORY_MODE_READONLY,
                     nullptr, nullptr),
      hb_blob_destroy);
  std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> hbFace(hb_face_create(blob.get(), 0), hb_face_destroy);
  std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)> hbFont(hb_font_create(hbFace.get()), hb_font_destroy);
  hb_font_set_scale(hbFont.get(), static_cast<int>(upem), static_cast<int>(upem));
  std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buf(hb_buffer_create(), hb_buffer_destroy);

  const double lineHeight =
      (face.face->height > 0 ? face.face->height : upem * 1.2) * scale * (lineSpace > 0 ? lineSpace : 1);

  std::vector<std::vector<PlacedGlyph>> lines;
  std::vector<double> widths;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    std::vector<PlacedGlyph> glyphs;
    double pen = 0;
    if (!line.empty()) {
      hb_buffer_clear_contents(buf.get());
      hb_buffer_add_utf8(buf.get(), line.data(), static_cast<int>(line.size()), 0, static_cast<int>(line.size()));
      hb_buffer_guess_segment_properties(buf.get());
      hb_shape(hbFont.get(), buf.get(), nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf.get(), &count);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf.get(), &count);
      glyphs.reserve(count);
      for (unsigned i = 0; i < count; ++i) {
        glyphs.push_back({info[i].codepoint, pen + pos[i].x_offset * scale, -pos[i].y_offset * scale});
        pen += pos[i].x_advance * scale;
        if (info[i].cluster < line.size() && line[info[i].cluster] == ' ') pen += wordSpace;
        // Letter spacing goes between letters, blanks included; the glyphs of one cluster (a base
        // with its marks, a ligature) stay together, and nothing trails the last letter.
        if (i + 1 < count && info[i + 1].cluster != info[i].cluster) pen += letterSpace;
      }
    }
    lines.push_back(std::move(glyphs));
    widths.push_back(pen);
    if (end == text.size()) break;
  }
  const double widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());

  FT_Outline_Funcs funcs{};
  funcs.move_to = &OutlineWriter::moveTo;
  funcs.line_to = &OutlineWriter::lineTo;
  funcs.conic_to = &OutlineWriter::conicTo;
  funcs.cubic_to = &OutlineWriter::cubicTo;
  // Sizes and spacings so large that a point overflows give no outline at all, never inf or NaN.
  BufferedOutline sink;
  for (size_t l = 0; l < lines.size(); ++l) {
    double shift = 0;
    if (align == 1) shift = (widest - widths[l]) / 2;
    else if (align == 2) shift = widest - widths[l];
    const double baseline = l * lineHeight;
    for (const PlacedGlyph& g : lines[l]) {
      if (FT_Load_Glyph(face.face, g.id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
      if (face.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
      OutlineWriter w{sink, scale, shift + g.x, baseline + g.y};
      FT_Outline_Decompose(&face.face->glyph->outline, &funcs, &w);
      if (w.open) sink.close();
    }
  }
  if (!sink.usable) return false;
  sink.replay(out);
  return true;
}

}  // namespace graphic

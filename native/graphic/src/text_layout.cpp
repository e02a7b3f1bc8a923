// Text to outlines: HarfBuzz shapes each line, FreeType gives the glyph outlines. Letters the
// given font lacks are drawn from a font on the machine that has them.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "tree.h"

namespace graphic {

namespace {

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
  FtLibrary(const FtLibrary&) = delete;
  FtLibrary& operator=(const FtLibrary&) = delete;
};

// A font the layout draws glyphs from, with its design units and its shaper.
struct LayoutFace {
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  double upem = 1000;

  LayoutFace(FT_Face face, hb_blob_t* blob, unsigned index) : ft(face) {
    upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    hb_face_t* hbFace = hb_face_create(blob, index);
    hb = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    hb_font_set_scale(hb, static_cast<int>(upem), static_cast<int>(upem));
  }
  ~LayoutFace() {
    hb_font_destroy(hb);
    if (ft) FT_Done_Face(ft);
  }
  LayoutFace(const LayoutFace&) = delete;
  LayoutFace& operator=(const LayoutFace&) = delete;

  bool has(hb_codepoint_t cp) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(hb, cp, &glyph) && glyph != 0;
  }
};

// The fonts installed on the machine, in its order of preference for sans-serif text, for the
// letters a text's own font lacks: what a text editor shows for them too. A font is opened the
// first time a letter needs it and kept. FreeType faces are not shared between threads: a layout
// holds `mutex` from its first look-up to its last outline.
class MachineFonts {
 public:
  static MachineFonts& instance() {
    static MachineFonts fonts;
    return fonts;
  }

  std::mutex mutex;

  // The first installed font that has `cp`; null when none has it.
  const LayoutFace* faceFor(hb_codepoint_t cp) {
    if (const auto it = chosen_.find(cp); it != chosen_.end()) return it->second;
    const LayoutFace* found = nullptr;
    for (Candidate& c : candidates_) {
      if (!FcCharSetHasChar(c.charset, cp)) continue;
      if (const LayoutFace* face = open(c); face && face->has(cp)) {
        found = face;
        break;
      }
    }
    chosen_.emplace(cp, found);
    return found;
  }

  MachineFonts(const MachineFonts&) = delete;
  MachineFonts& operator=(const MachineFonts&) = delete;

 private:
  struct Candidate {
    std::string file;
    int index = 0;
    FcCharSet* charset = nullptr;
    std::unique_ptr<LayoutFace> face;
    bool failed = false;
  };

  MachineFonts() {
    if (!ft_.lib || !FcInit()) return;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    if (!pattern) return;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!set) return;
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      FcChar8* file = nullptr;
      FcCharSet* charset = nullptr;
      FcBool outline = FcTrue;
      int index = 0;
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
          FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch)
        continue;
      // Outlines only: a bitmap font has nothing to cut.
      if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) continue;
      FcPatternGetInteger(font, FC_INDEX, 0, &index);
      Candidate c;
      c.file = reinterpret_cast<const char*>(file);
      c.index = index;
      c.charset = FcCharSetCopy(charset);
      candidates_.push_back(std::move(c));
    }
    FcFontSetDestroy(set);
  }

  ~MachineFonts() {
    for (Candidate& c : candidates_) FcCharSetDestroy(c.charset);
  }

  const LayoutFace* open(Candidate& c) {
    if (c.face || c.failed) return c.face.get();
    c.failed = true;
    FT_Face ft = nullptr;
    if (FT_New_Face(ft_.lib, c.file.c_str(), c.index, &ft)) return nullptr;
    if (!FT_IS_SCALABLE(ft)) {
      FT_Done_Face(ft);
      return nullptr;
    }
    hb_blob_t* blob = hb_blob_create_from_file(c.file.c_str());
    c.face = std::make_unique<LayoutFace>(ft, blob, static_cast<unsigned>(c.index));
    hb_blob_destroy(blob);
    c.failed = false;
    return c.face.get();
  }

  FtLibrary ft_;
  std::vector<Candidate> candidates_;
  std::unordered_map<hb_codepoint_t, const LayoutFace*> chosen_;
};

// The machine's fonts for one layout: looked up, and locked, only when a letter needs them, and
// held to the end of the layout, whose outlines come from them too.
class Fallback {
 public:
  const LayoutFace* faceFor(hb_codepoint_t cp) {
    MachineFonts& fonts = MachineFonts::instance();
    if (!lock_.owns_lock()) lock_ = std::unique_lock<std::mutex>(fonts.mutex);
    return fonts.faceFor(cp);
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

// Marks, joiners, selectors and controls go with the letter before them, whichever font has it.
bool followsPrevious(hb_codepoint_t cp) {
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
    case HB_UNICODE_GENERAL_CATEGORY_CONTROL:
      return true;
    default:
      return false;
  }
}

bool isBlank(hb_codepoint_t cp) {
  return hb_unicode_general_category(hb_unicode_funcs_get_default(), cp) ==
         HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR;
}

// A stretch of a line drawn from one font.
struct Run {
  const LayoutFace* face;
  unsigned start, length;  // bytes of the line
};

// Splits a line into runs: the text's own font wherever it has the letter, else the first font on
// the machine that has it. Letters no font has stay with the text's font (which draws nothing)
// and are counted in `missing`. The line is decoded as the shaper decodes it, in `buf`.
std::vector<Run> itemize(std::string_view line, const LayoutFace& own, Fallback& fallback, hb_buffer_t* buf,
                         int& missing) {
  hb_buffer_clear_contents(buf);
  hb_buffer_add_utf8(buf, line.data(), static_cast<int>(line.size()), 0, static_cast<int>(line.size()));
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);  // code points, by byte offset
  std::vector<Run> runs;
  const LayoutFace* previous = &own;
  for (unsigned i = 0; i < count; ++i) {
    const hb_codepoint_t cp = info[i].codepoint;
    const LayoutFace* face = &own;
    if (followsPrevious(cp)) {
      face = previous;
    } else if (!own.has(cp)) {
      if (const LayoutFace* other = fallback.faceFor(cp)) face = other;
      else if (!isBlank(cp)) ++missing;
    }
    const unsigned start = info[i].cluster;
    const unsigned end = i + 1 < count ? info[i + 1].cluster : static_cast<unsigned>(line.size());
    if (!runs.empty() && runs.back().face == face) runs.back().length = end - runs.back().start;
    else runs.push_back({face, start, end - start});
    previous = face;
  }
  return runs;
}

struct PlacedGlyph {
  const LayoutFace* face;
  unsigned id;
  double x, y;  // pen position of the glyph origin, output units, y down
};

}  // namespace

int layoutText(const unsigned char* font, size_t fontLen, std::string_view text, double fontSize,
               double letterSpace, double wordSpace, double lineSpace, int align, TextLayoutSink& out) {
  if (!font || fontLen == 0 || fontLen > static_cast<size_t>(INT_MAX)) return -1;
  FtLibrary ft;
  if (!ft.lib) return -1;
  FT_Face ftFace = nullptr;
  if (FT_New_Memory_Face(ft.lib, font, static_cast<FT_Long>(fontLen), 0, &ftFace)) return -1;
  std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)> blob(
      hb_blob_create(reinterpret_cast<const char*>(font), static_cast<unsigned>(fontLen), HB_MEMORY_MODE_READONLY,
                     nullptr, nullptr),
      hb_blob_destroy);
  const LayoutFace own(ftFace, blob.get(), 0);
  if (!FT_IS_SCALABLE(own.ft)) return -1;

  Fallback fallback;  // for the letters the font lacks
  std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buf(hb_buffer_create(), hb_buffer_destroy);
  const double lineHeight = (own.ft->height > 0 ? own.ft->height : own.upem * 1.2) * (fontSize / own.upem) *
                            (lineSpace > 0 ? lineSpace : 1);

  int missing = 0;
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
    bool first = true;
    unsigned lastCluster = 0;
    for (const Run& run : itemize(line, own, fallback, buf.get(), missing)) {
      hb_buffer_clear_contents(buf.get());
      // The whole line is the context, so that a run's letters join as they do in the line.
      hb_buffer_add_utf8(buf.get(), line.data(), static_cast<int>(line.size()), run.start,
                         static_cast<int>(run.length));
      hb_buffer_guess_segment_properties(buf.get());
      hb_shape(run.face->hb, buf.get(), nullptr, 0);
      const double scale = fontSize / run.face->upem;
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf.get(), &count);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf.get(), &count);
      glyphs.reserve(glyphs.size() + count);
      for (unsigned i = 0; i < count; ++i) {
        // Letter spacing goes between letters, blanks included; the glyphs of one cluster (a base
        // with its marks, a ligature) stay together, and nothing trails the last letter.
        if (!first && info[i].cluster != lastCluster) pen += letterSpace;
        first = false;
        lastCluster = info[i].cluster;
        glyphs.push_back({run.face, info[i].codepoint, pen + pos[i].x_offset * scale, -pos[i].y_offset * scale});
        pen += pos[i].x_advance * scale;
        if (info[i].cluster < line.size() && line[info[i].cluster] == ' ') pen += wordSpace;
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
      FT_Face face = g.face->ft;
      if (FT_Load_Glyph(face, g.id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
      if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
      OutlineWriter w{sink, fontSize / g.face->upem, shift + g.x, baseline + g.y};
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &w);
      if (w.open) sink.close();
    }
  }
  if (!sink.usable) return -1;
  sink.replay(out);
  return missing;
}

}  // namespace graphic

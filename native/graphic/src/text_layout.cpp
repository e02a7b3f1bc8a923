// Text to outlines: each line is put in reading order by the Unicode bidirectional algorithm
// (ICU's), HarfBuzz shapes each run of one font, direction and script, FreeType gives the glyph
// outlines. A letter is an extended grapheme cluster as ICU finds them; letters the given font
// lacks are drawn from a font on the machine that has them.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bidi_brackets.h"
#include "tree.h"

namespace graphic {

namespace {

// A glyph's outline in font units, y up, as FreeType decomposes it, with the extent of its points.
struct GlyphOutline {
  enum Kind : uint8_t { Move, Line, Quad, Cubic, Close };
  std::vector<Kind> kinds;
  std::vector<FT_Vector> points;  // those of each kind in turn: 1, 1, 2, 3 and 0
  FT_Pos xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  bool open = false;

  void add(Kind kind, std::initializer_list<const FT_Vector*> pts) {
    kinds.push_back(kind);
    for (const FT_Vector* v : pts) {
      if (points.empty()) xMin = xMax = v->x, yMin = yMax = v->y;
      xMin = std::min(xMin, v->x), xMax = std::max(xMax, v->x);
      yMin = std::min(yMin, v->y), yMax = std::max(yMax, v->y);
      points.push_back(*v);
    }
  }
  static int moveTo(const FT_Vector* to, void* user) {
    auto* g = static_cast<GlyphOutline*>(user);
    if (g->open) g->add(Close, {});
    g->add(Move, {to});
    g->open = true;
    return 0;
  }
  static int lineTo(const FT_Vector* to, void* user) {
    static_cast<GlyphOutline*>(user)->add(Line, {to});
    return 0;
  }
  static int conicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
    static_cast<GlyphOutline*>(user)->add(Quad, {c, to});
    return 0;
  }
  static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    static_cast<GlyphOutline*>(user)->add(Cubic, {c1, c2, to});
    return 0;
  }

  // Callers keep outlines in single precision: every point drawn at `scale` from (ox, oy), y down,
  // must be finite and within its range. The extreme points tell for all of them.
  bool fits(double scale, double ox, double oy) const {
    const auto usable = [](double v) { return std::fabs(v) <= std::numeric_limits<float>::max(); };  // NaN: false
    return points.empty() || (usable(ox + xMin * scale) && usable(ox + xMax * scale) && usable(oy - yMin * scale) &&
                              usable(oy - yMax * scale));
  }

  void draw(double scale, double ox, double oy, TextLayoutSink& sink) const {
    const FT_Vector* p = points.data();
    const auto X = [&](int i) { return ox + p[i].x * scale; };
    const auto Y = [&](int i) { return oy - p[i].y * scale; };
    for (const Kind kind : kinds) {
      switch (kind) {
        case Move: sink.move(X(0), Y(0)), p += 1; break;
        case Line: sink.line(X(0), Y(0)), p += 1; break;
        case Quad: sink.quad(X(0), Y(0), X(1), Y(1)), p += 2; break;
        case Cubic: sink.cubic(X(0), Y(0), X(1), Y(1), X(2), Y(2)), p += 3; break;
        case Close: sink.close(); break;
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

hb_unicode_funcs_t* unicode() { return hb_unicode_funcs_get_default(); }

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

  // Whether the font draws a letter with its marks whole.
  bool covers(const std::u32string& cluster) const;
};

// Whether what `has` finds draws a cluster's visible code points whole. As the shaper does, the
// first takes in each next one that it composes with into a letter that is there (e and a
// combining acute as é, the conjoining jamo of a Hangul syllable as the syllable).
template <typename Has>
bool coversCluster(const std::u32string& cluster, const Has& has) {
  hb_codepoint_t starter = cluster[0];
  for (size_t k = 1; k < cluster.size(); ++k) {
    hb_codepoint_t composed = 0;
    if (hb_unicode_compose(unicode(), starter, cluster[k], &composed) && has(composed)) starter = composed;
    else if (!has(cluster[k])) return false;
  }
  return has(starter);
}

bool LayoutFace::covers(const std::u32string& cluster) const {
  return coversCluster(cluster, [this](hb_codepoint_t cp) { return has(cp); });
}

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

  // How many clusters' choices are kept at most, and the memory they may take: texts have few
  // distinct letters, a hostile or merely huge one has any number, and a letter's marks make its
  // key longer.
  static constexpr size_t kKeptChoices = 16384;
  static constexpr size_t kKeptBytes = size_t{2} << 20;

  // The first installed font that has the whole cluster (a letter and its marks); null when none has.
  const LayoutFace* faceFor(const std::u32string& cluster) {
    if (const auto it = recent_.find(cluster); it != recent_.end()) return it->second;
    const auto old = older_.find(cluster);
    const LayoutFace* found = old != older_.end() ? old->second : search(cluster);
    // Two generations: when the recent one is full it becomes the older one and the choices
    // not asked for since are dropped, so that the letters in use stay.
    const size_t cost = costOf(cluster);
    if (recent_.size() >= kKeptChoices / 2 || recentBytes_ + cost > kKeptBytes / 2) {
      older_ = std::move(recent_);
      recent_.clear();
      olderBytes_ = recentBytes_;
      recentBytes_ = 0;
    }
    recent_.emplace(cluster, found);
    recentBytes_ += cost;
    return found;
  }

  size_t keptChoices() const { return recent_.size() + older_.size(); }
  size_t keptBytes() const { return recentBytes_ + olderBytes_; }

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

  const LayoutFace* search(const std::u32string& cluster) {
    for (Candidate& c : candidates_) {
      if (!coversCluster(cluster, [&](hb_codepoint_t cp) { return FcCharSetHasChar(c.charset, cp) != FcFalse; }))
        continue;
      if (const LayoutFace* face = open(c); face && face->covers(cluster)) return face;
    }
    return nullptr;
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

  // What a kept choice takes at most: its node and bucket in the table with the allocator's
  // overhead, and its key where the string does not hold it in place.
  static size_t costOf(const std::u32string& key) { return 128 + key.size() * sizeof(char32_t); }

  FtLibrary ft_;
  std::vector<Candidate> candidates_;
  std::unordered_map<std::u32string, const LayoutFace*> recent_, older_;
  size_t recentBytes_ = 0, olderBytes_ = 0;
};

// The machine's fonts for one layout: looked up, and locked, only when a letter needs them, and
// held until the outlines have been taken from them.
class Fallback {
 public:
  const LayoutFace* faceFor(const std::u32string& cluster) {
    MachineFonts& fonts = MachineFonts::instance();
    if (!lock_.owns_lock()) lock_ = std::unique_lock<std::mutex>(fonts.mutex);
    return fonts.faceFor(cluster);
  }
  void release() {
    if (lock_.owns_lock()) lock_.unlock();
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

// Whether a code point shows nothing of its own, whatever the font: the default ignorables (joiners,
// direction marks, variation selectors, the soft hyphen) and controls. The format characters
// that do show, such as the number signs U+0600-U+0605, need a glyph as letters do.
bool invisible(hb_codepoint_t cp) {
  const auto c = static_cast<UChar32>(cp);
  return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || u_charType(c) == U_CONTROL_CHAR;
}

// ICU's extended grapheme cluster breaks. An iterator is not shared between threads, and opening
// one costs more than laying out a short text: each thread keeps the one it opens.
class GraphemeBreaks {
 public:
  GraphemeBreaks() {
    UErrorCode status = U_ZERO_ERROR;
    it_ = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    if (U_FAILURE(status) && it_) ubrk_close(it_), it_ = nullptr;
  }
  ~GraphemeBreaks() {
    if (it_) ubrk_close(it_);
  }
  GraphemeBreaks(const GraphemeBreaks&) = delete;
  GraphemeBreaks& operator=(const GraphemeBreaks&) = delete;

  UBreakIterator* get() const { return it_; }

 private:
  UBreakIterator* it_ = nullptr;
};

// A letter keeps this many code points after it, as many marks as Unicode's stream-safe text
// keeps in a row: more than any script puts on a letter. Shaping a letter costs the square of
// its marks, so a longer run of them would freeze the layout; the rest is not drawn.
constexpr size_t kMarksKept = 30;

// Whether the shaper puts a mark that follows this code point on the letter before it: a mark
// does, and so does a default ignorable, which it skips. A control stops it.
bool passesMarksOn(hb_codepoint_t cp, bool hidden) {
  if (hidden) return u_charType(static_cast<UChar32>(cp)) != U_CONTROL_CHAR;
  if (cp < 0x300) return false;  // no mark before the combining diacritics
  switch (hb_unicode_general_category(unicode(), cp)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

// The code points of the paragraph separator class of the bidirectional algorithm: no others
// have it, and none is a surrogate.
bool separatesParagraphs(hb_codepoint_t cp) {
  return cp == 0x2029 || cp == 0x0A || cp == 0x0D || (cp >= 0x1C && cp <= 0x1E) || cp == 0x85;
}

// Where the line that starts at `from` ends, and where the next one starts (npos: none). A new
// line starts where a text field starts one: after LF, CR, CR LF, U+2028 and U+2029.
std::pair<size_t, size_t> lineEnd(std::string_view text, size_t from) {
  for (size_t i = from; i < text.size(); ++i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    if (byte(i) == '\n') return {i, i + 1};
    if (byte(i) == '\r') return {i, i + 1 < text.size() && byte(i + 1) == '\n' ? i + 2 : i + 1};
    // E2 80 A8 and E2 80 A9: no other code point's bytes hold them.
    if (byte(i) == 0xE2 && i + 2 < text.size() && byte(i + 1) == 0x80 && (byte(i + 2) & 0xFE) == 0xA8)
      return {i, i + 3};
  }
  return {text.size(), std::string_view::npos};
}

bool isBlank(hb_codepoint_t cp) {
  return hb_unicode_general_category(unicode(), cp) == HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR;
}

// A stretch of a line drawn from one font, in one direction and one script.
struct Run {
  const LayoutFace* face;
  unsigned start, end;  // bytes of the line
  UBiDiLevel level;
  hb_script_t script;
};

// What one line needs on its way to glyphs, per code point in logical order; kept from line to line.
struct LineLetters {
  std::vector<hb_codepoint_t> cps;
  std::vector<unsigned> offsets;  // of each code point in the line's bytes
  std::vector<unsigned> atByte;   // the code point that starts at each byte of the line
  std::vector<char> hidden;       // whether each code point shows nothing of its own
  std::vector<UChar> utf16;
  std::vector<unsigned> clusterOf;     // each code point's cluster
  std::vector<unsigned> clusterStart;  // each cluster's first code point, then the number of them
  std::vector<char> clusterShows;      // whether a cluster has a code point that shows
  std::vector<unsigned> piece;         // each cluster's run of joined letters
  std::vector<char> dropped;           // whether a code point goes beyond what a letter keeps
  std::vector<const LayoutFace*> faces;
  std::vector<hb_script_t> scripts;
  std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi{nullptr, &ubidi_close};
  std::vector<UBiDiLevel> levels;
  std::vector<int32_t> visual;  // the logical index shown at each place, left to right
  std::vector<size_t> paragraphEnds;  // the code point after each paragraph of the line
  std::vector<unsigned> runOf;
  std::vector<Run> logicalRuns;
  std::vector<char> placed;

  // The line decoded as the shaper decodes it (a malformed byte becomes U+FFFD), through `buf`.
  void decode(std::string_view line, hb_buffer_t* buf) {
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf8(buf, line.data(), static_cast<int>(line.size()), 0, static_cast<int>(line.size()));
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    cps.resize(count);
    offsets.resize(count);
    atByte.resize(line.size());
    for (unsigned i = 0; i < count; ++i) {
      cps[i] = info[i].codepoint;
      offsets[i] = info[i].cluster;
      atByte[info[i].cluster] = i;
    }
  }

  // The line's letters: its extended grapheme clusters (a letter with its marks, a Hangul syllable
  // of conjoining jamo, an emoji sequence, an Indic conjunct). Without an iterator, each code point.
  void findClusters(UBreakIterator* breaks) {
    const size_t n = cps.size();
    hidden.resize(n);
    for (size_t k = 0; k < n; ++k) hidden[k] = invisible(cps[k]);
    clusterOf.resize(n);
    clusterStart.clear();
    bool broken = false;
    if (breaks && n > 0) {
      encodeUtf16();
      UErrorCode status = U_ZERO_ERROR;
      ubrk_setText(breaks, utf16.data(), static_cast<int32_t>(utf16.size()), &status);
      broken = U_SUCCESS(status);
    }
    if (broken) {
      size_t k = 0;
      int32_t unit = 0;
      ubrk_first(breaks);
      for (int32_t b = ubrk_next(breaks); b != UBRK_DONE && k < n; b = ubrk_next(breaks)) {
        clusterStart.push_back(static_cast<unsigned>(k));
        for (; k < n && unit < b; ++k) {
          clusterOf[k] = static_cast<unsigned>(clusterStart.size() - 1);
          unit += cps[k] > 0xFFFF ? 2 : 1;
        }
      }
    } else {
      for (size_t k = 0; k < n; ++k) {
        clusterOf[k] = static_cast<unsigned>(k);
        clusterStart.push_back(static_cast<unsigned>(k));
      }
    }
    clusterStart.push_back(static_cast<unsigned>(n));
    findShowingClusters();
  }

  void encodeUtf16() {
    utf16.clear();
    for (const hb_codepoint_t cp : cps) {
      if (cp <= 0xFFFF) {
        utf16.push_back(static_cast<UChar>(cp));
      } else {
        utf16.push_back(U16_LEAD(cp));
        utf16.push_back(U16_TRAIL(cp));
      }
    }
  }

  void findShowingClusters() {
    clusterShows.assign(clusterStart.size() - 1, false);
    for (size_t k = 0; k < cps.size(); ++k)
      if (!hidden[k]) clusterShows[clusterOf[k]] = true;
  }

  // Which letters join, from Unicode's joining types in reading order, whatever the fonts make of
  // them: one that joins towards the next (dual or left joining, or a join causer such as the
  // tatweel or a zero width joiner) and the next that joins towards it (dual or right joining, or a
  // join causer), with transparent characters (marks, direction marks) between them skipped.
  // Letters joined in a row share a piece number.
  void findJoins() {
    piece.assign(clusterStart.size() - 1, 0);
    unsigned current = 0, last = UINT_MAX;  // the last letter that shows
    bool joinsOn = false;                   // what came last joins towards the next
    bool holds = false;                     // nothing since the last letter parted it from the next
    for (size_t k = 0; k < cps.size(); ++k) {
      const int32_t type = u_getIntPropertyValue(static_cast<UChar32>(cps[k]), UCHAR_JOINING_TYPE);
      const unsigned c = clusterOf[k];
      if (type == U_JT_TRANSPARENT) {
        // A mark on no letter of its own stays in the piece it stands in.
        if (!hidden[k] && c != last) {
          piece[c] = holds ? current : ++current;
          last = c;
          holds = true;
        }
        continue;
      }
      const bool linked = joinsOn && (type == U_JT_DUAL_JOINING || type == U_JT_RIGHT_JOINING ||
                                      type == U_JT_JOIN_CAUSING);
      if (!hidden[k]) {
        if (c != last) piece[c] = linked && holds ? current : ++current;
        last = c;
        holds = true;
      } else if (!linked) {
        holds = false;
      }
      joinsOn = type == U_JT_DUAL_JOINING || type == U_JT_LEFT_JOINING || type == U_JT_JOIN_CAUSING;
    }
  }

  // Takes out of the line what goes on a letter beyond the first kMarksKept code points after it:
  // those of its own cluster, and the marks and ignorables that follow it in clusters of their
  // own, which the shaper puts on it too. Counts in `missing` those that would show. Returns
  // false, changing nothing, when no letter has that many; else `kept` holds the line's code
  // points without them, decoded through `buf`, and the clusters that had nothing else are gone.
  bool dropMarksBeyondTheBound(std::string& kept, hb_buffer_t* buf, int& missing) {
    const size_t n = cps.size();
    size_t on = 0;  // how far after its letter the code point at hand stands: 0 for a letter
    const auto beyondTheBound = [&](size_t k) {
      if (k == 0 || (clusterStart[clusterOf[k]] == k && !passesMarksOn(cps[k], hidden[k]))) {
        on = 0;
        return false;
      }
      // A direction control sets how the letters after it read: it is kept, and takes no place.
      if (hidden[k] && u_hasBinaryProperty(static_cast<UChar32>(cps[k]), UCHAR_BIDI_CONTROL)) return false;
      return ++on > kMarksKept;
    };
    size_t k = 0;
    while (k < n && !beyondTheBound(k)) ++k;
    if (k == n) return false;
    dropped.assign(n, false);
    on = 0;
    for (k = 0; k < n; ++k) dropped[k] = beyondTheBound(k);

    kept.clear();
    size_t w = 0, clusters = 0;
    unsigned previous = UINT_MAX;  // the cluster of the code point before
    for (k = 0; k < n; ++k) {
      const unsigned cluster = clusterOf[k];
      const bool starts = cluster != previous;
      previous = cluster;
      if (dropped[k]) {
        if (!hidden[k]) ++missing;
        continue;
      }
      // A cluster keeps its first code point or nothing: what goes on a letter only grows along it.
      if (starts) clusterStart[clusters++] = static_cast<unsigned>(w);
      hidden[w] = hidden[k];
      clusterOf[w] = static_cast<unsigned>(clusters - 1);
      // The code point itself, not its bytes in the line: a malformed byte goes as U+FFFD, so that
      // those on either side of a dropped mark cannot join into one letter.
      char bytes[U8_MAX_LENGTH];
      int32_t length = 0;
      U8_APPEND_UNSAFE(bytes, length, cps[k]);
      kept.append(bytes, static_cast<size_t>(length));
      ++w;
    }
    clusterStart.resize(clusters);
    clusterStart.push_back(static_cast<unsigned>(w));
    hidden.resize(w);
    clusterOf.resize(w);
    decode(kept, buf);
    findShowingClusters();
    return true;
  }

  // Which font draws each letter with its marks: the text's own font when it has all of them,
  // else the first font on the machine that has all of them. A cluster that no font has whole is
  // counted in `missing` and drawn as far as the font of its letter goes: its other glyphs are
  // the fonts' sign for a missing letter, which is not drawn. What shows nothing (a direction mark,
  // a control) goes with the letter before it, so that it does not part a word's run.
  void chooseFaces(const LayoutFace& own, Fallback& fallback, int& missing) {
    faces.resize(cps.size());
    std::u32string cluster;
    const LayoutFace* before = &own;
    for (size_t c = 0; c + 1 < clusterStart.size(); ++c) {
      const size_t i = clusterStart[c], end = clusterStart[c + 1];
      cluster.clear();
      for (size_t k = i; k < end; ++k)
        if (!hidden[k]) cluster.push_back(static_cast<char32_t>(cps[k]));
      const LayoutFace* face = cluster.empty() ? before : &own;
      if (!cluster.empty() && !own.covers(cluster)) {
        if (const LayoutFace* other = fallback.faceFor(cluster)) {
          face = other;
        } else {
          if (!std::all_of(cluster.begin(), cluster.end(), [](char32_t cp) { return isBlank(cp); })) ++missing;
          if (cluster.size() > 1 && !own.has(cluster[0]))
            if (const LayoutFace* other = fallback.faceFor(cluster.substr(0, 1))) face = other;
        }
      }
      std::fill(faces.begin() + static_cast<std::ptrdiff_t>(i), faces.begin() + static_cast<std::ptrdiff_t>(end), face);
      before = face;
    }
  }

  // Each letter's script; blanks, digits, marks and the like take the script of the letters before
  // them (after them at the start of the line). A run shapes in one script, so that Arabic
  // letters join beside Hebrew or Latin ones of the same font.
  void resolveScripts() {
    scripts.resize(cps.size());
    hb_script_t current = HB_SCRIPT_INVALID;
    for (size_t i = 0; i < cps.size(); ++i) {
      const hb_script_t s = hb_unicode_script(unicode(), cps[i]);
      if (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN) {
        scripts[i] = current;
        continue;
      }
      if (current == HB_SCRIPT_INVALID) std::fill(scripts.begin(), scripts.begin() + static_cast<std::ptrdiff_t>(i), s);
      scripts[i] = current = s;
    }
  }

  // The bidirectional levels of the line and its visual order. The line is a paragraph of its own,
  // or more, split after each paragraph separator that starts no new line (U+001C-U+001E, U+0085);
  // each reads in the direction of its first strong letter outside isolates (rules P2 and P3), left
  // to right when it has none, and is put in order on its own. The paragraphs stand one after the
  // other in the line's direction, as a text field shows them.
  void orderForReading() {
    const size_t n = cps.size();
    levels.assign(n, 0);
    visual.resize(n);
    std::iota(visual.begin(), visual.end(), 0);
    paragraphEnds.assign(1, n);
    if (n == 0) return;
    encodeUtf16();
    unpairBracketsBeyondTheBound(cps, utf16);
    if (!bidi) bidi.reset(ubidi_open());
    if (!bidi) return;  // out of memory: logical order
    // ICU is given one paragraph at a time: given several, it carries a paragraph's direction
    // into the brackets and first strong isolates of the next, and a paragraph with no strong
    // letter takes the one before's.
    paragraphEnds.clear();
    bool mixed = false;
    for (size_t from = 0, k = 0; from < utf16.size();) {
      const auto separator = std::find_if(utf16.begin() + static_cast<std::ptrdiff_t>(from), utf16.end(),
                                          [](UChar unit) { return separatesParagraphs(unit); });
      const size_t to = separator == utf16.end() ? utf16.size() : static_cast<size_t>(separator - utf16.begin()) + 1;
      UErrorCode status = U_ZERO_ERROR;
      ubidi_setPara(bidi.get(), utf16.data() + from, static_cast<int32_t>(to - from), UBIDI_DEFAULT_LTR, nullptr,
                    &status);
      // ICU's levels have trailing blanks at the paragraph's level already (rule L1).
      const UBiDiLevel* unitLevels = U_SUCCESS(status) ? ubidi_getLevels(bidi.get(), &status) : nullptr;
      if (!unitLevels || U_FAILURE(status)) {  // out of memory: logical order
        std::fill(levels.begin(), levels.end(), 0);
        paragraphEnds.assign(1, n);
        return;
      }
      for (size_t unit = from; unit < to; unit += cps[k] > 0xFFFF ? 2 : 1, ++k) levels[k] = unitLevels[unit - from];
      paragraphEnds.push_back(k);
      mixed = mixed || ubidi_getDirection(bidi.get()) == UBIDI_MIXED;
      from = to;
    }
    if (mixed) keepMarksOnBrackets();
    if (paragraphEnds.size() == 1) {
      ubidi_reorderVisual(levels.data(), static_cast<int32_t>(n), visual.data());
      return;
    }
    // Reordered as one, a paragraph's side would follow the levels of its neighbour's ends (a
    // trailing blank, the separator).
    const bool rtl = readsRightToLeft();
    const size_t count = paragraphEnds.size();
    for (size_t p = 0, at = 0; p < count; ++p) {
      const size_t q = rtl ? count - 1 - p : p;
      const size_t first = q == 0 ? 0 : paragraphEnds[q - 1], length = paragraphEnds[q] - first;
      ubidi_reorderVisual(levels.data() + first, static_cast<int32_t>(length), visual.data() + at);
      for (size_t i = at; i < at + length; ++i) visual[i] += static_cast<int32_t>(first);
      at += length;
    }
  }

  // Whether the line's first strong letter outside isolates reads right to left: the direction a
  // text field gives the line.
  bool readsRightToLeft() const {
    int isolates = 0;
    for (const hb_codepoint_t cp : cps) {
      switch (u_charDirection(static_cast<UChar32>(cp))) {
        case U_LEFT_TO_RIGHT_ISOLATE:
        case U_RIGHT_TO_LEFT_ISOLATE:
        case U_FIRST_STRONG_ISOLATE: ++isolates; break;
        case U_POP_DIRECTIONAL_ISOLATE: isolates = std::max(0, isolates - 1); break;
        case U_LEFT_TO_RIGHT:
          if (isolates == 0) return false;
          break;
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
          if (isolates == 0) return true;
          break;
        default: break;
      }
    }
    return false;
  }

  // A mark after a paired bracket reads as the bracket does (rule N0 of the algorithm), but ICU
  // resolves it apart: it takes the bracket's level, with what shows nothing between them, so
  // that it stays on the bracket.
  void keepMarksOnBrackets() {
    size_t bracket = SIZE_MAX, from = 0;  // the bracket, and the first code point after it still apart
    for (size_t k = 0; k < cps.size(); ++k) {
      const auto cp = static_cast<UChar32>(cps[k]);
      const UCharDirection d = u_charDirection(cp);
      if (d == U_DIR_NON_SPACING_MARK && bracket != SIZE_MAX) {
        for (; from <= k; ++from) levels[from] = levels[bracket];
      } else if (d != U_BOUNDARY_NEUTRAL) {
        const bool paired =
            d == U_OTHER_NEUTRAL && u_getIntPropertyValue(cp, UCHAR_BIDI_PAIRED_BRACKET_TYPE) != U_BPT_NONE;
        bracket = paired ? k : SIZE_MAX;
        from = k + 1;
      }
    }
  }

  // The line's runs, left to right as they are seen.
  void runsLeftToRight(size_t lineBytes, std::vector<Run>& out) {
    logicalRuns.clear();
    runOf.resize(cps.size());
    // A run ends with its paragraph: paragraphs are put in order apart.
    size_t paragraph = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
      const bool newParagraph = i == paragraphEnds[paragraph];
      if (newParagraph) ++paragraph;
      const bool same = !logicalRuns.empty() && !newParagraph && logicalRuns.back().face == faces[i] &&
                        logicalRuns.back().level == levels[i] && logicalRuns.back().script == scripts[i];
      if (!same) {
        if (!logicalRuns.empty()) logicalRuns.back().end = offsets[i];
        logicalRuns.push_back({faces[i], offsets[i], static_cast<unsigned>(lineBytes), levels[i], scripts[i]});
      }
      runOf[i] = static_cast<unsigned>(logicalRuns.size() - 1);
    }
    // A run is of one level in one paragraph, so the reordering keeps its letters together.
    out.clear();
    placed.assign(logicalRuns.size(), false);
    for (const int32_t logical : visual) {
      const unsigned r = runOf[static_cast<size_t>(logical)];
      if (placed[r]) continue;
      placed[r] = true;
      out.push_back(logicalRuns[r]);
    }
  }
};

// The outlines of one layout's glyphs, each taken from its font once.
class GlyphOutlines {
 public:
  const GlyphOutline& of(const LayoutFace& face, unsigned id) {
    auto [it, added] = outlines_.try_emplace(Key{&face, id});
    if (added) load(face.ft, id, it->second);
    return it->second;
  }

 private:
  struct Key {
    const LayoutFace* face;
    unsigned id;
    bool operator==(const Key& o) const { return face == o.face && id == o.id; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const { return std::hash<const void*>()(k.face) ^ (size_t{k.id} * 0x9E3779B9u); }
  };

  static void load(FT_Face face, unsigned id, GlyphOutline& out) {
    if (FT_Load_Glyph(face, id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;
    FT_Outline_Funcs funcs{};
    funcs.move_to = &GlyphOutline::moveTo;
    funcs.line_to = &GlyphOutline::lineTo;
    funcs.conic_to = &GlyphOutline::conicTo;
    funcs.cubic_to = &GlyphOutline::cubicTo;
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &out);
    if (out.open) out.add(GlyphOutline::Close, {});
  }

  std::unordered_map<Key, GlyphOutline, KeyHash> outlines_;
};

struct PlacedGlyph {
  const GlyphOutline* outline;
  double scale;  // output units a font unit
  double x, y;   // pen position of the glyph origin, output units, y down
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
  thread_local const GraphemeBreaks breaks;
  std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buf(hb_buffer_create(), hb_buffer_destroy);
  const double lineHeight = (own.ft->height > 0 ? own.ft->height : own.upem * 1.2) * (fontSize / own.upem) *
                            (lineSpace > 0 ? lineSpace : 1);

  int missing = 0;
  GlyphOutlines outlines;
  std::vector<std::vector<PlacedGlyph>> lines;
  std::vector<double> widths;
  LineLetters letters;
  std::vector<Run> runs;
  std::string shortened;  // a line whose letters had more marks than are kept
  for (size_t start = 0; start != std::string_view::npos;) {
    const auto [end, next] = lineEnd(text, start);
    std::string_view line = text.substr(start, end - start);
    start = next;
    letters.decode(line, buf.get());
    letters.findClusters(breaks.get());
    if (letters.dropMarksBeyondTheBound(shortened, buf.get(), missing)) line = shortened;
    letters.findJoins();
    letters.chooseFaces(own, fallback, missing);
    letters.resolveScripts();
    letters.orderForReading();
    letters.runsLeftToRight(line.size(), runs);

    std::vector<PlacedGlyph> glyphs;
    glyphs.reserve(letters.cps.size());
    double pen = 0;
    // The last glyph of a letter that shows, to the left of the one at hand.
    struct Previous {
      const Run* run = nullptr;
      unsigned letter = 0, cluster = 0;
    } previous;
    unsigned roomTaken = UINT_MAX;  // the letter no font has whose room is given
    for (const Run& run : runs) {
      hb_buffer_clear_contents(buf.get());
      // The whole line is the context, so that a run's letters join as they do in the line.
      hb_buffer_add_utf8(buf.get(), line.data(), static_cast<int>(line.size()), run.start,
                         static_cast<int>(run.end - run.start));
      const bool rtl = run.level & 1;
      hb_buffer_set_direction(buf.get(), rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      if (run.script != HB_SCRIPT_INVALID) hb_buffer_set_script(buf.get(), run.script);
      hb_buffer_guess_segment_properties(buf.get());
      hb_shape(run.face->hb, buf.get(), nullptr, 0);
      const double scale = fontSize / run.face->upem;
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf.get(), &count);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf.get(), &count);
      // The shaper gives a run's glyphs left to right, whichever its direction.
      for (unsigned i = 0; i < count; ++i) {
        // Letter spacing goes between letters that show, blanks included: not beside a joiner or a
        // direction mark, not between the glyphs of one letter or one ligature, not between two
        // letters of a cursive script that join (the word would fall apart into pieces), and
        // nothing trails the last letter.
        const unsigned letter = letters.clusterOf[letters.atByte[info[i].cluster]];
        if (letters.clusterShows[letter]) {
          if (previous.run && letter != previous.letter && info[i].cluster != previous.cluster &&
              letters.piece[letter] != letters.piece[previous.letter])
            pen += letterSpace;
          previous = {&run, letter, info[i].cluster};
        }
        // Glyph 0 is a font's sign for a letter it lacks (often a box): a letter no font has draws
        // nothing, in any font.
        if (info[i].codepoint != 0)
          glyphs.push_back({&outlines.of(*run.face, info[i].codepoint), scale, pen + pos[i].x_offset * scale,
                            -pos[i].y_offset * scale});
        // A letter no font has takes the room of one missing letter, however many code points
        // make it (an emoji sequence, a flag): its font's sign for a missing letter, once.
        if (info[i].codepoint != 0 || roomTaken != letter) pen += pos[i].x_advance * scale;
        if (info[i].codepoint == 0) roomTaken = letter;
        if (info[i].cluster < line.size() && line[info[i].cluster] == ' ') pen += wordSpace;
      }
    }
    lines.push_back(std::move(glyphs));
    widths.push_back(pen);
  }
  // Every outline is taken: the caller's callbacks run without the machine's fonts locked.
  fallback.release();

  const double widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
  const auto shiftOf = [&](size_t l) {
    if (align == 1) return (widest - widths[l]) / 2;
    if (align == 2) return widest - widths[l];
    return 0.0;
  };
  // Sizes and spacings so large that a point overflows give no outline at all, never inf or NaN.
  for (size_t l = 0; l < lines.size(); ++l)
    for (const PlacedGlyph& g : lines[l])
      if (!g.outline->fits(g.scale, shiftOf(l) + g.x, l * lineHeight + g.y)) return -1;
  for (size_t l = 0; l < lines.size(); ++l)
    for (const PlacedGlyph& g : lines[l]) g.outline->draw(g.scale, shiftOf(l) + g.x, l * lineHeight + g.y, out);
  return missing;
}

long long keptFontChoices() {
  MachineFonts& fonts = MachineFonts::instance();
  const std::lock_guard<std::mutex> lock(fonts.mutex);
  return static_cast<long long>(fonts.keptChoices());
}

long long keptFontChoiceBytes() {
  MachineFonts& fonts = MachineFonts::instance();
  const std::lock_guard<std::mutex> lock(fonts.mutex);
  return static_cast<long long>(fonts.keptBytes());
}

}  // namespace graphic

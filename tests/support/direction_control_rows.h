#pragma once
// Texts of direction controls in their thousands with a few letters among them, which once made the
// bidirectional algorithm read freed memory or take the square of their length, and the letters
// each draws: the controls show nothing and take no room, so the row draws as its letters alone.
// Shared by the layout tests of the library and of its code built with AddressSanitizer.
#include <ostream>
#include <string>
#include <vector>

namespace graphictest {

struct DirectionControlRow {
  std::string name;
  std::string text;   // UTF-8
  std::string drawn;  // its letters and separators, which laid out alone draw what the row draws
};
inline void PrintTo(const DirectionControlRow& r, std::ostream* os) { *os << r.name; }

inline std::vector<DirectionControlRow> directionControlRows() {
  const auto utf8 = [](const std::u32string& s) {
    std::string out;
    for (const char32_t c : s) {
      if (c < 0x80) {
        out += char(c);
      } else if (c < 0x800) {
        out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
      } else {  // none beyond the first plane here
        out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
      }
    }
    return out;
  };
  const auto times = [](const std::u32string& unit, int n) {
    std::u32string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
  };
  // LRE RLE LRO RLO PDF LRI RLI FSI PDI LRM RLM ALM
  const std::u32string controls = U"\u202A\u202B\u202D\u202E\u202C\u2066\u2067\u2068\u2069\u200E\u200F\u061C";
  const std::u32string shalom = U"\u05E9\u05DC\u05D5\u05DD";

  std::vector<DirectionControlRow> rows;
  for (const int count : {600, 7200}) {
    std::u32string inTurn = U"a", letterEvery25;
    size_t letters = 0;
    for (int i = 0; i < count; ++i) {
      inTurn += controls[size_t(i) % 12];
      if (i % 25 == 0) letterEvery25 += U'a', ++letters;
      letterEvery25 += controls[size_t(i) % 12];
    }
    const std::string n = std::to_string(count);
    rows.push_back({"ALetterThen" + n + "ControlsInTurn", utf8(inTurn), "a"});
    rows.push_back({n + "ControlsInTurnWithALetterEvery25", utf8(letterEvery25), std::string(letters, 'a')});
  }
  rows.push_back({"FirstStrongIsolates", utf8(U"a" + times(U"\u2068", 33000) + U"b"), "ab"});
  rows.push_back({"NestedRightToLeftEmbeddings", utf8(U"a" + times(U"\u202B", 20000) + U"b"), "ab"});
  // Deeper than the 125 levels that embeddings and isolates reach.
  rows.push_back({"LatinInNestedIsolates", utf8(times(U"\u2067", 130) + U"abc" + times(U"\u2069", 130)), "abc"});
  rows.push_back({"HebrewInNestedIsolates", utf8(times(U"\u2066", 130) + shalom + times(U"\u2069", 130)), utf8(shalom)});
  // Each paragraph reads on its own: an isolate left open ends at its separator, whether it parts
  // the line's paragraphs or starts a new line.
  rows.push_back({"IsolatesOpenAtParagraphSeparators", utf8(U"a" + times(U"\u2067\u001C", 20000) + U"b"),
                  utf8(U"a" + times(U"\u001C", 20000) + U"b")});
  rows.push_back({"IsolatesOpenAtLineEnds", utf8(U"a" + times(U"\u2067\u2029", 20000) + U"b"),
                  utf8(U"a" + times(U"\u2029", 20000) + U"b")});
  rows.push_back({"UnbalancedPops", utf8(times(U"\u202C\u2069", 3000) + U"a" + times(U"\u2069\u202C", 3000) + U"b"), "ab"});
  return rows;
}

}  // namespace graphictest

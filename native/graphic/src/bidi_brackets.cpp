// Brackets pair within an isolating run sequence (rule BD13): a level run, continued after the PDI
// that matches an isolate initiator the run ends with, so that what an isolate holds is a sequence
// of its own and the text after it goes on with the one before it. Telling the level runs apart
// takes the levels that embeddings, overrides and isolates set (rules X1 to X9), which ICU keeps to
// itself: they are followed here as far as brackets need them.
#include "bidi_brackets.h"

#include <unicode/uchar.h>

#include <cstddef>

namespace graphic {

namespace {

constexpr size_t kOpenBrackets = 63;        // the stack of rule BD16
constexpr int kDeepestLevel = 125;          // an embedding or isolate deeper overflows (rule BD2)
constexpr UChar kPairsWithNothing = u'!';  // an Other Neutral, as brackets are, and no bracket

bool opensBracket(UChar32 c) { return u_getIntPropertyValue(c, UCHAR_BIDI_PAIRED_BRACKET_TYPE) == U_BPT_OPEN; }

// A closing bracket as pairs compare it: U+232A and U+3009 are canonically equivalent.
UChar32 closingForm(UChar32 c) { return c == 0x232A ? 0x3009 : c; }

bool initiatesIsolate(UCharDirection d) {
  return d == U_LEFT_TO_RIGHT_ISOLATE || d == U_RIGHT_TO_LEFT_ISOLATE || d == U_FIRST_STRONG_ISOLATE;
}

// The least level above `level` that is odd, or even.
int levelAbove(int level, bool odd) { return odd ? (level + 1) | 1 : (level + 2) & ~1; }

// Where the first strong letter outside nested isolates reads right to left (rules P2 and P3): for
// each paragraph, at its first character (the line's, or the one after a paragraph separator), and
// for each first strong isolate, for what it holds up to its matching PDI or the paragraph's end.
struct FirstStrong {
  std::vector<char> paragraph, isolate;

  explicit FirstStrong(const std::vector<uint32_t>& cps) : paragraph(cps.size() + 1, 0), isolate(cps.size(), 0) {
    struct Open {
      char* rightToLeft;  // null when decided
    };
    std::vector<Open> open = {{&paragraph[0]}};  // the paragraph, then the isolates open in it
    for (size_t k = 0; k < cps.size(); ++k) {
      const UCharDirection d = u_charDirection(static_cast<UChar32>(cps[k]));
      if (initiatesIsolate(d)) {
        open.push_back({d == U_FIRST_STRONG_ISOLATE ? &isolate[k] : nullptr});
      } else if (d == U_POP_DIRECTIONAL_ISOLATE) {
        if (open.size() > 1) open.pop_back();
      } else if (d == U_BLOCK_SEPARATOR) {
        open.assign(1, {&paragraph[k + 1]});
      } else if ((d == U_LEFT_TO_RIGHT || d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC) &&
                 open.back().rightToLeft) {
        *open.back().rightToLeft = d != U_LEFT_TO_RIGHT;
        open.back().rightToLeft = nullptr;
      }
    }
  }
};

}  // namespace

void unpairBracketsBeyondTheBound(const std::vector<uint32_t>& cps, std::vector<UChar>& units) {
  size_t openers = 0;
  for (const uint32_t cp : cps) openers += opensBracket(static_cast<UChar32>(cp));
  if (openers <= kOpenBrackets) return;  // no sequence has more
  const FirstStrong firstStrong(cps);

  // A sequence's open brackets are those of `open` from its `base` on; `stopped` once one more
  // would not fit.
  struct Sequence {
    size_t base = 0;
    bool stopped = false;
  };
  // The directional status stack; an isolate's entry keeps the sequence that it interrupts.
  struct Status {
    int level;
    UCharDirection override;  // Other Neutral for none
    bool isolate;
    Sequence outer;
  };
  std::vector<Status> stack;
  std::vector<UChar32> open;  // the closing brackets awaited, of the sequence at hand and those it interrupts
  Sequence sequence;
  size_t overflowIsolates = 0, overflowEmbeddings = 0, validIsolates = 0;
  int lastLevel = -1;         // that of the last character kept (rule X9) in the paragraph
  bool afterIsolate = false;  // that character is an isolate initiator that raised the level
  const auto startParagraph = [&](size_t at) {
    stack.assign(1, {firstStrong.paragraph[at] ? 1 : 0, U_OTHER_NEUTRAL, false, {}});
    open.clear();
    sequence = {};
    overflowIsolates = overflowEmbeddings = validIsolates = 0;
    lastLevel = -1;
    afterIsolate = false;
  };
  startParagraph(0);
  for (size_t k = 0, unit = 0; k < cps.size(); unit += cps[k] > 0xFFFF ? 2 : 1, ++k) {
    const auto c = static_cast<UChar32>(cps[k]);
    const UCharDirection d = u_charDirection(c);
    switch (d) {
      case U_LEFT_TO_RIGHT_EMBEDDING:
      case U_RIGHT_TO_LEFT_EMBEDDING:
      case U_LEFT_TO_RIGHT_OVERRIDE:
      case U_RIGHT_TO_LEFT_OVERRIDE: {
        const int level =
            levelAbove(stack.back().level, d == U_RIGHT_TO_LEFT_EMBEDDING || d == U_RIGHT_TO_LEFT_OVERRIDE);
        if (level <= kDeepestLevel && overflowIsolates == 0 && overflowEmbeddings == 0) {
          const UCharDirection override = d == U_RIGHT_TO_LEFT_OVERRIDE  ? U_RIGHT_TO_LEFT
                                          : d == U_LEFT_TO_RIGHT_OVERRIDE ? U_LEFT_TO_RIGHT
                                                                          : U_OTHER_NEUTRAL;
          stack.push_back({level, override, false, {}});
        } else if (overflowIsolates == 0) {
          ++overflowEmbeddings;
        }
        continue;
      }
      case U_POP_DIRECTIONAL_FORMAT:
        if (overflowIsolates > 0) continue;
        if (overflowEmbeddings > 0) --overflowEmbeddings;
        else if (!stack.back().isolate && stack.size() > 1) stack.pop_back();
        continue;
      case U_BOUNDARY_NEUTRAL:
        continue;
      case U_BLOCK_SEPARATOR:
        startParagraph(k + 1);
        continue;
      default:
        break;
    }

    Sequence interrupted;  // by the isolate a PDI closes
    bool closesIsolate = false;
    if (d == U_POP_DIRECTIONAL_ISOLATE) {
      if (overflowIsolates > 0) {
        --overflowIsolates;
      } else if (validIsolates > 0) {
        overflowEmbeddings = 0;
        while (!stack.back().isolate) stack.pop_back();
        interrupted = stack.back().outer;
        closesIsolate = true;
        stack.pop_back();
        --validIsolates;
      }
    }
    const int level = stack.back().level;
    if (level != lastLevel) {
      if (afterIsolate) {
        sequence = {open.size(), false};
      } else {
        open.resize(sequence.base);
        sequence = closesIsolate ? interrupted : Sequence{sequence.base, false};
      }
    }
    lastLevel = level;
    afterIsolate = false;
    if (initiatesIsolate(d)) {
      const bool odd = d == U_RIGHT_TO_LEFT_ISOLATE || (d == U_FIRST_STRONG_ISOLATE && firstStrong.isolate[k]);
      const int inner = levelAbove(level, odd);
      if (inner <= kDeepestLevel && overflowIsolates == 0 && overflowEmbeddings == 0) {
        ++validIsolates;
        stack.push_back({inner, U_OTHER_NEUTRAL, true, sequence});
        afterIsolate = true;
      } else {
        ++overflowIsolates;
      }
      continue;
    }

    // A bracket is one while it is an Other Neutral, not under an override.
    const auto type = static_cast<UBidiPairedBracketType>(u_getIntPropertyValue(c, UCHAR_BIDI_PAIRED_BRACKET_TYPE));
    if (type == U_BPT_NONE || stack.back().override != U_OTHER_NEUTRAL) continue;
    if (!sequence.stopped) {
      if (type == U_BPT_CLOSE) {
        const UChar32 form = closingForm(c);
        for (size_t i = open.size(); i > sequence.base; --i) {
          if (open[i - 1] == form) {
            open.resize(i - 1);
            break;
          }
        }
        continue;
      }
      if (open.size() - sequence.base < kOpenBrackets) {
        open.push_back(closingForm(u_getBidiPairedBracket(c)));
        continue;
      }
      sequence.stopped = true;
    }
    units[unit] = kPairsWithNothing;
  }
}

}  // namespace graphic

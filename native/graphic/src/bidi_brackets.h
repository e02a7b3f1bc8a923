#pragma once
// The brackets of a line that ICU's bidirectional algorithm is given to pair.
#include <unicode/umachine.h>

#include <cstdint>
#include <vector>

namespace graphic {

// The algorithm pairs brackets with a stack of 63 open ones in each isolating run sequence, and
// pairs none for the rest of that sequence once a 64th opens (rule BD16). ICU keeps every open
// bracket, with no bound, and goes through them all again at each later letter. In `units`, the
// UTF-16 of `cps` that ICU is given, every bracket beyond the bound becomes a neutral of the same
// class that pairs with nothing: ICU then pairs what the algorithm pairs. ICU is to take each
// paragraph's direction from its first strong letter outside isolates (UBIDI_DEFAULT_LTR).
void unpairBracketsBeyondTheBound(const std::vector<uint32_t>& cps, std::vector<UChar>& units);

}  // namespace graphic

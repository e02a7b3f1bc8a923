#pragma once
// The registration captcha's picture: the code drawn in a blocky font on a light ground with a few
// stray dots, as a small grey-scale PNG made here (no image library on the server side).
#include <cstdint>
#include <string>

namespace devcloud {

// A PNG of 135 x 40 pixels showing `code` (digits and capital letters; others draw as blanks).
// `seed` places the dots, so the same inputs give the same bytes.
std::string captchaPng(const std::string& code, std::uint32_t seed);

}  // namespace devcloud

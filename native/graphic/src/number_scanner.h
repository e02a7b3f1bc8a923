#pragma once
// Reads SVG numbers (path data, point lists, transforms, lengths) from a text.
#include <charconv>
#include <cmath>
#include <string_view>

namespace graphic {

inline bool isSvgSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

class NumberScanner {
 public:
  explicit NumberScanner(std::string_view s) : _s(s) {}

  bool atEnd() const { return _i >= _s.size(); }
  char peek() const { return _s[_i]; }
  void advance() { ++_i; }
  size_t pos() const { return _i; }
  std::string_view rest() const { return _s.substr(_i); }

  void skipSpaces() {
    while (_i < _s.size() && isSvgSpace(_s[_i])) ++_i;
  }
  // Whitespace with at most one comma.
  void skipSeparators() {
    skipSpaces();
    if (_i < _s.size() && _s[_i] == ',') {
      ++_i;
      skipSpaces();
    }
  }

  // The length of the number at position `at`, 0 when there is none.
  static size_t numberLength(std::string_view s, size_t at) {
    size_t i = at;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
      ++i;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
      size_t j = i + 1;
      if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
      size_t expDigits = 0;
      while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++expDigits;
      if (expDigits > 0) i = j;
    }
    return i - at;
  }

  static bool toDouble(std::string_view num, double& out) {
    if (!num.empty() && num[0] == '+') num.remove_prefix(1);
    auto r = std::from_chars(num.data(), num.data() + num.size(), out);
    if (r.ec == std::errc::result_out_of_range) {
      out = 0;  // denormal or huge: treat as unusable
      return false;
    }
    return r.ec == std::errc() && std::isfinite(out);
  }

  // A number preceded by separators; false (position unchanged past separators) when none.
  bool number(double& out) {
    skipSeparators();
    const size_t n = numberLength(_s, _i);
    if (n == 0) return false;
    if (!toDouble(_s.substr(_i, n), out)) return false;
    _i += n;
    return true;
  }

  // An arc flag: a single 0 or 1, possibly not separated from what follows.
  bool flag(bool& out) {
    skipSeparators();
    if (_i < _s.size() && (_s[_i] == '0' || _s[_i] == '1')) {
      out = _s[_i] == '1';
      ++_i;
      return true;
    }
    return false;
  }

 private:
  std::string_view _s;
  size_t _i = 0;
};

}  // namespace graphic

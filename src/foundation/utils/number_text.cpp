#include "foundation/utils/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace NumberText {

namespace {

QString specialText(double v) {
    if (std::isnan(v)) return QStringLiteral("NaN");
    return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
}

}  // namespace

QString shortest(double v) {
    if (!std::isfinite(v)) return specialText(v);
    if (v == 0) return std::signbit(v) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    // Shortest digits in scientific form: d.ddde[+-]x
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, r.ptr);
    std::string out;
    if (sci[0] == '-') {
        out += '-';
        sci.erase(0, 1);
    }
    const size_t e = sci.find('e');
    const int exp10 = std::stoi(sci.substr(e + 1));
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (sci[i] != '.') digits += sci[i];
    const int k = int(digits.size());
    const int n = exp10 + 1;  // value = 0.digits x 10^n
    if (k <= n && n <= 21) {
        out += digits;
        out.append(size_t(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, size_t(n));
        out += '.';
        out += digits.substr(size_t(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(size_t(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += (n - 1 >= 0) ? "+" : "-";
        out += std::to_string(std::abs(n - 1));
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

namespace {

// From the shortest-digits printer's fixed form: exact, but ties go to even there, so an exact tie is
// printed with one more digit and rounded by hand.
char* fixedExact(char* out, double v, int digits) {
    if (!std::isfinite(v) || std::fabs(v) >= 1e21) {
        const QByteArray s = shortest(v).toLatin1();
        std::memcpy(out, s.constData(), size_t(s.size()));
        return out + s.size();
    }
    char* const end = out + kFixedMaxChars;
    // A tie at `digits` decimals needs v * 2^(digits+1) to be whole; then digits+1 decimals are exact.
    const double scaled = std::ldexp(v, digits + 1);
    if (scaled != std::trunc(scaled)) return std::to_chars(out, end, v, std::chars_format::fixed, digits).ptr;
    char* p = std::to_chars(out, end, v, std::chars_format::fixed, digits + 1).ptr;
    const char last = *--p;
    if (digits == 0) --p;  // the point
    if (last < '5') return p;
    // An exact tie: away from zero.
    char* q = p - 1;
    for (; q >= out; --q) {
        if (*q == '.') continue;
        if (*q == '-') break;
        if (*q == '9') {
            *q = '0';
            continue;
        }
        ++*q;
        return p;
    }
    // Carried past the first digit: one more digit in front.
    std::memmove(q + 2, q + 1, size_t(p - (q + 1)));
    q[1] = '1';
    return p + 1;
}

// With a 64-bit significand, v * 10^d for d <= 4 is exact (53 bits times 5^d of at most 10 bits), so
// rounding it half away from zero is the rule itself. Nothing when the platform lacks such a type.
char* fixedScaled(char* out, double v, int digits) {
    if constexpr (std::numeric_limits<long double>::digits < 64) {
        return nullptr;
    } else {
        static constexpr long double kScale[] = {1.0L, 10.0L, 100.0L, 1000.0L, 10000.0L};
        if (digits > 4 || !(std::fabs(v) < 1e14)) return nullptr;
        const long double q = std::roundl(static_cast<long double>(v) * kScale[digits]);
        auto units = static_cast<unsigned long long>(std::fabs(q));
        char tmp[24];
        char* t = tmp + sizeof tmp;
        for (int i = 0; i < digits; ++i) {
            *--t = char('0' + units % 10);
            units /= 10;
        }
        if (digits > 0) *--t = '.';
        do {
            *--t = char('0' + units % 10);
            units /= 10;
        } while (units);
        if (std::signbit(v)) *--t = '-';
        const size_t len = size_t(tmp + sizeof tmp - t);
        std::memcpy(out, t, len);
        return out + len;
    }
}

}  // namespace

char* fixedTo(char* out, double v, int digits) {
    if (digits < 0 || digits > 20) throw std::out_of_range("fixed: digits must be 0..20");
    if (char* end = fixedScaled(out, v, digits)) return end;
    return fixedExact(out, v, digits);
}

QString fixed(double v, int digits) {
    if (digits < 0 || digits > 20) throw std::out_of_range("fixed: digits must be 0..20");
    char buf[kFixedMaxChars];
    const char* end = fixedExact(buf, v, digits);
    return QString::fromLatin1(buf, qsizetype(end - buf));
}

QString integer(qint64 v) { return QString::number(v); }

double roundHalfAwayFromZero(double v) { return std::round(v); }

std::optional<double> tryParseDouble(const QString& text) {
    const QByteArray b = text.trimmed().toLatin1();
    if (b.isEmpty() || text.trimmed().size() != b.size()) return std::nullopt;
    const char* p = b.constData();
    const char* end = p + b.size();
    bool neg = false;
    if (*p == '+' || *p == '-') {
        neg = *p == '-';
        ++p;
    }
    if (p == end) return std::nullopt;
    const std::string_view rest(p, size_t(end - p));
    if (rest == "NaN") return (neg || b[0] == '+') ? std::nullopt : std::optional<double>(std::nan(""));
    if (rest == "Infinity") return neg ? -HUGE_VAL : HUGE_VAL;
    // Only digits, one point, and an exponent: no hexadecimal, no "inf"/"nan" spellings.
    bool digit = false;
    for (const char* q = p; q < end && *q != 'e' && *q != 'E'; ++q) {
        if (*q >= '0' && *q <= '9') digit = true;
        else if (*q != '.') return std::nullopt;
    }
    if (!digit) return std::nullopt;
    double v = 0;
    auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero.
        const char* ep = std::find_if(p, end, [](char c) { return c == 'e' || c == 'E'; });
        v = (ep != end && ep + 1 < end && ep[1] == '-') ? 0.0 : HUGE_VAL;
        r.ptr = end;
        r.ec = std::errc();
    }
    if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
    return neg ? -v : v;
}

double parseDouble(const QString& text) {
    if (auto v = tryParseDouble(text)) return *v;
    throw FormatError(("Invalid double: " + text).toStdString());
}

qint64 parseInt(const QString& text) {
    bool ok = false;
    const QString t = text.trimmed();
    const qint64 v = (t.startsWith(u'+') ? t.mid(1) : t).toLongLong(&ok, 10);
    if (!ok || t.isEmpty()) throw FormatError(("Invalid radix-10 number: " + text).toStdString());
    return v;
}

}  // namespace NumberText

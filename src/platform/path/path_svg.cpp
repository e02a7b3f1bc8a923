/*
 * Turns a Path into SVG path text and such text back into a Path. The writer walks the segments
 * once and appends to a byte string, breaking conics into quads or cubics first. The reader loops:
 * take a command letter or repeat the last one, read its numbers, check that the points fit in
 * floats, then add the segment. Pen position, subpath start, last control point and last command
 * carry over between turns, since relative, smooth and close commands depend on them. Arcs go
 * through arcTo, which adds conics.
 */
#include "platform/path/path_svg.h"

#include "platform/path/path_geometry.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using pathgeom::Vec2;

namespace {

using pathgeom::v;
using pathgeom::pp;

// std::to_chars ignores the locale, so the decimal sign is a point everywhere. The shortest form
// of a float fits easily in 32 characters, which is why the result's error code is not looked at.
void appendNumber(std::string& out, float value) {
    // Negative zero compares equal to zero, so this assignment replaces it with the positive one.
    if (value == 0.0f) value = 0.0f;  // no "-0"
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

void appendPoints(std::string& out, char command, std::initializer_list<PathPoint> pts) {
    out.push_back(command);
    bool first = true;
    for (const PathPoint& p : pts) {
        if (!first) out.push_back(' ');
        first = false;
        appendNumber(out, p.x);
        out.push_back(' ');
        appendNumber(out, p.y);
    }
}

}  // namespace

QString PathSvg::toPathData(const Path& path, const SvgPathWriteOptions& options) {
    std::string out;
    std::vector<Vec2> parts;
    // The first point of a drawn segment is where the pen already stands, so the cases below write
    // from p[1] on; a move has just p[0].
    for (const PathSegment& s : path.iter()) {
        const auto& p = s.points;
        switch (s.verb) {
        case PathVerb::Move:
            appendPoints(out, 'M', {p[0]});
            break;
        case PathVerb::Line:
            appendPoints(out, 'L', {p[1]});
            break;
        case PathVerb::Quad:
            appendPoints(out, 'Q', {p[1], p[2]});
            break;
        case PathVerb::Cubic:
            appendPoints(out, 'C', {p[1], p[2], p[3]});
            break;
        case PathVerb::Conic: {
            const Vec2 c[3] = {v(p[0]), v(p[1]), v(p[2])};
            // The buffer is shared by all conics of the path, so it is emptied before the next
            // one's pieces go in.
            parts.clear();
            if (options.conicAs == SvgPathWriteOptions::ConicAs::Quads) {
                pathgeom::conicToQuads(c, s.weight, options.conicTolerance, parts);
                // Pieces come as pairs of control point and end point, without the start. With 4
                // entries, i takes 0 and 2, and at 2 the test i + 2 == 4 picks p[2] as the end.
                for (size_t i = 0; i + 1 < parts.size(); i += 2) {
                    // The last point is the conic's own end point, exactly.
                    const PathPoint end = i + 2 == parts.size() ? p[2] : pp(parts[i + 1]);
                    appendPoints(out, 'Q', {pp(parts[i]), end});
                }
            } else {
                pathgeom::conicToCubics(c, s.weight, options.conicTolerance, parts);
                // Cubic pieces take three entries: two control points and an end. The last end is
                // again p[2] itself, so the next segment starts exactly where this one stops.
                for (size_t i = 0; i + 2 < parts.size(); i += 3) {
                    const PathPoint end = i + 3 == parts.size() ? p[2] : pp(parts[i + 2]);
                    appendPoints(out, 'C', {pp(parts[i]), pp(parts[i + 1]), end});
                }
            }
            break;
        }
        case PathVerb::Close:
            out.push_back('Z');
            break;
        }
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

namespace {

// A cursor over the text. It holds a view, so the characters must outlive it. The reading methods
// return false on bad input, having moved past white space at most.
class Reader {
public:
    explicit Reader(QStringView d) : _d(d) {}

    void skipSpaces() {
        while (_i < _d.size() && isSpace(_d[_i])) ++_i;
    }
    // Takes one comma at most: in "1,,2" the second comma stays and makes the next number() fail.
    void skipSeparator() {
        skipSpaces();
        if (_i < _d.size() && _d[_i] == u',') {
            ++_i;
            skipSpaces();
        }
    }
    bool atEnd() {
        skipSpaces();
        return _i >= _d.size();
    }
    // Has no bounds check: call it after atEnd() has answered false, which also moves the cursor
    // onto a non-space character.
    QChar peek() const { return _d[_i]; }
    void advance() { ++_i; }
    // True when a number may start here (an implicit repeat of the last command).
    bool atNumber() {
        skipSpaces();
        if (_i >= _d.size()) return false;
        const QChar c = _d[_i];
        return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
    }

    // Copies the longest prefix that forms a number into a plain buffer, then converts it. Numbers
    // may follow each other without a separator: "10-20" gives 10 and -20, and "1.5.5" gives 1.5
    // and .5, because a second sign or point ends the first number.
    bool number(double* out) {
        skipSpaces();
        std::string s;
        qsizetype j = _i;
        // Answers a zero character past the end, so the scans below can look ahead without
        // checking the length.
        auto at = [&](qsizetype k) { return k < _d.size() ? _d[k].toLatin1() : '\0'; };
        if (at(j) == '+' || at(j) == '-') s.push_back(at(j++));
        bool digits = false;
        while (std::isdigit(static_cast<unsigned char>(at(j)))) {
            s.push_back(at(j++));
            digits = true;
        }
        if (at(j) == '.') {
            s.push_back(at(j++));
            while (std::isdigit(static_cast<unsigned char>(at(j)))) {
                s.push_back(at(j++));
                digits = true;
            }
        }
        if (!digits) return false;
        if (at(j) == 'e' || at(j) == 'E') {
            // The exponent is scanned with its own index and joined on only if it has a digit;
            // otherwise the "e" stays unread and the number ends before it.
            qsizetype k = j + 1;
            std::string e = "e";
            if (at(k) == '+' || at(k) == '-') e.push_back(at(k++));
            if (std::isdigit(static_cast<unsigned char>(at(k)))) {
                while (std::isdigit(static_cast<unsigned char>(at(k)))) e.push_back(at(k++));
                s += e;
                j = k;
            }
        }
        const char* begin = s.c_str();
        // std::from_chars accepts a leading minus but not a plus.
        if (*begin == '+') ++begin;
        double value = 0;
        const auto res = std::from_chars(begin, s.c_str() + s.size(), value);
        if (res.ec != std::errc() || !std::isfinite(value)) return false;
        // The cursor moves only here, once the value is known to be good.
        _i = j;
        skipSeparator();
        *out = value;
        return true;
    }

    // Arc flags are single characters and need no separator ("a1 1 0 00 10 10").
    bool flag(bool* out) {
        skipSpaces();
        if (_i >= _d.size()) return false;
        const QChar c = _d[_i];
        if (c != u'0' && c != u'1') return false;
        *out = c == u'1';
        ++_i;
        skipSeparator();
        return true;
    }

private:
    static bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }
    QStringView _d;
    qsizetype _i = 0;
};

// Whether the point has a finite float form: path data with coordinates beyond floats is refused.
bool finite(Vec2 p) { return std::isfinite(float(p.x)) && std::isfinite(float(p.y)); }

// Elliptical arc from the current point `p0` to `p1` as conics of at most a quarter turn each.
// False, with nothing added, where the arc has no finite form in float points (radii or ends so
// large that its centre or angles overflow).
bool arcTo(Path& path, Vec2 p0, double rx, double ry, double angleDeg, bool largeArc, bool sweep, Vec2 p1) {
    // SVG leaves out an arc whose ends coincide; no centre could be worked out from a zero chord.
    if (p0.x == p1.x && p0.y == p1.y) return true;
    if (!finite(p0) || !finite(p1) || !std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(angleDeg)) return false;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    // A zero radius makes a straight line under SVG's rules, and it would divide by zero below.
    if (rx == 0 || ry == 0) {
        path.lineTo(pp(p1));
        return true;
    }
    const double phi = angleDeg * std::numbers::pi / 180.0;
    const double cphi = std::cos(phi), sphi = std::sin(phi);
    // Endpoint to centre parameterisation (SVG implementation notes).
    const double dx2 = (p0.x - p1.x) / 2, dy2 = (p0.y - p1.y) / 2;
    // Half the chord, turned into the ellipse's own axes.
    const double x1p = cphi * dx2 + sphi * dy2;
    const double y1p = -sphi * dx2 + cphi * dy2;
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    // Above 1 the ellipse is too small to reach both ends, so both radii grow until it just does.
    // Radii of 1 and ends 4 apart along x give lambda 4, s 2 and radii of 2.
    if (lambda > 1) {
        const double s = std::sqrt(lambda);
        rx *= s;
        ry *= s;
    }
    const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // Rounding can leave num slightly below zero when the radii were just scaled up; the clamp
    // keeps the root real.
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
    // Two ellipses pass through both ends, and the sign chooses between their centres. For radius
    // 5 from (0,0) to (6,0), coef is 4/3: the centre is (3,4) with sweep alone, and (3,-4) with
    // both flags set.
    if (largeArc == sweep) coef = -coef;
    const double cxp = coef * rx * y1p / ry;
    const double cyp = -coef * ry * x1p / rx;
    const double cx = cphi * cxp - sphi * cyp + (p0.x + p1.x) / 2;
    const double cy = sphi * cxp + cphi * cyp + (p0.y + p1.y) / 2;
    auto angle = [](double ux, double uy, double vx, double vy) { return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy); };
    const double theta1 = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
    double dtheta = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
    // atan2 gives the shorter way round, from minus pi to pi. If that runs against the sweep flag,
    // a full turn is added or taken off: -90 degrees with sweep set becomes 270.
    if (!sweep && dtheta > 0) dtheta -= 2 * std::numbers::pi;
    else if (sweep && dtheta < 0) dtheta += 2 * std::numbers::pi;

    // Must come before the piece count, as converting a non-finite value to int is undefined.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(theta1) || !std::isfinite(dtheta)) return false;
    // 270 degrees gives 3 pieces, and a full turn is the most, giving 4. The small subtraction
    // stops rounding noise on an exact quarter turn from adding a second piece.
    const int n = std::max(1, int(std::ceil(std::fabs(dtheta) / (std::numbers::pi / 2) - 1e-9)));
    const double step = dtheta / n;
    // The weight with which a conic follows a circular arc exactly. A step is at most about a
    // quarter turn, so w stays near 0.707 or above and dividing by it is harmless.
    const double w = std::cos(step / 2);
    // Takes a point given on the unit circle to the ellipse: scale, rotate, then move to the
    // centre.
    auto map = [&](double ux, double uy) {
        const double x = ux * rx, y = uy * ry;
        return Vec2{cphi * x - sphi * y + cx, sphi * x + cphi * y + cy};
    };
    // Points are collected and checked before the path is touched, so a failure halfway adds
    // nothing.
    std::vector<Vec2> pts(size_t(2 * n));
    for (int k = 0; k < n; ++k) {
        const double a0 = theta1 + step * k, a1 = a0 + step, am = (a0 + a1) / 2;
        pts[size_t(2 * k)] = map(std::cos(am) / w, std::sin(am) / w);
        // The last end is the given point itself, not one recomputed with rounding.
        pts[size_t(2 * k + 1)] = k == n - 1 ? p1 : map(std::cos(a1), std::sin(a1));
        if (!finite(pts[size_t(2 * k)]) || !finite(pts[size_t(2 * k + 1)])) return false;
    }
    for (size_t k = 0; k < pts.size(); k += 2) path.conicTo(pp(pts[k]), pp(pts[k + 1]), static_cast<float>(w));
    return true;
}

}  // namespace

Path PathSvg::fromPathData(QStringView data, bool* ok) {
    Path path;
    Reader r(data);
    Vec2 current{}, start{}, lastCtrl{};
    // Holds the last finished command in upper case, zero before the first; cmd keeps its case,
    // which an implicit repeat needs.
    char lastCmd = 0;
    bool good = true;
    char cmd = 0;
    while (!r.atEnd()) {
        if (r.atNumber()) {
            // Implicit repeat; after a move, the pairs are lines.
            if (cmd == 0 || cmd == 'Z' || cmd == 'z') {
                // A close reads no numbers, so repeating it would never move the cursor on.
                good = false;
                break;
            }
            // "M 0 0 10 0 10 10" thus becomes one move and two lines.
            if (cmd == 'M') cmd = 'L';
            else if (cmd == 'm') cmd = 'l';
        } else {
            const QChar c = r.peek();
            cmd = c.toLatin1();
            // strchr also finds the terminating zero, so zero needs its own test; toLatin1 gives
            // it for characters outside Latin-1.
            if (!std::strchr("MmLlHhVvCcSsQqTtAaZz", cmd) || cmd == 0) {
                good = false;
                break;
            }
            r.advance();
        }
        if (lastCmd == 0 && cmd != 'M' && cmd != 'm') {
            // Path data must start with a move.
            good = false;
            break;
        }
        const bool rel = std::islower(static_cast<unsigned char>(cmd));
        const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
        const Vec2 base = rel ? current : Vec2{};
        double a[7];
        auto read = [&](int count) {
            for (int k = 0; k < count; ++k)
                if (!r.number(&a[k])) return false;
            return true;
        };
        bool segOk = true;
        switch (up) {
        case 'M':
            // The numbers are read before they are used, and the pen moves only if the target fits
            // in a float.
            if ((segOk = read(2) && finite(base + Vec2{a[0], a[1]}))) {
                current = start = base + Vec2{a[0], a[1]};
                path.moveTo(pp(current));
            }
            break;
        case 'L':
            if ((segOk = read(2) && finite(base + Vec2{a[0], a[1]}))) {
                current = base + Vec2{a[0], a[1]};
                path.lineTo(pp(current));
            }
            break;
        case 'H':
            if ((segOk = read(1) && finite({(rel ? current.x : 0) + a[0], current.y}))) {
                current.x = (rel ? current.x : 0) + a[0];
                path.lineTo(pp(current));
            }
            break;
        case 'V':
            if ((segOk = read(1) && finite({current.x, (rel ? current.y : 0) + a[0]}))) {
                current.y = (rel ? current.y : 0) + a[0];
                path.lineTo(pp(current));
            }
            break;
        case 'C':
        case 'S': {
            Vec2 c1, c2, e;
            if (up == 'C') {
                if (!(segOk = read(6))) break;
                c1 = base + Vec2{a[0], a[1]};
                c2 = base + Vec2{a[2], a[3]};
                e = base + Vec2{a[4], a[5]};
            } else {
                if (!(segOk = read(4))) break;
                const bool prevCubic = lastCmd == 'C' || lastCmd == 'S';
                // Mirrors the previous second control point through the pen: with the pen at
                // (10,0) and the control at (8,3), c1 is (12,-3). After any other command lastCtrl
                // is out of date, so the pen position serves instead.
                c1 = prevCubic ? current * 2 - lastCtrl : current;
                c2 = base + Vec2{a[0], a[1]};
                e = base + Vec2{a[2], a[3]};
            }
            if (!(segOk = finite(c1) && finite(c2) && finite(e))) break;
            path.cubicTo(pp(c1), pp(c2), pp(e));
            lastCtrl = c2;
            current = e;
            break;
        }
        case 'Q':
        case 'T': {
            Vec2 c1, e;
            if (up == 'Q') {
                if (!(segOk = read(4))) break;
                c1 = base + Vec2{a[0], a[1]};
                e = base + Vec2{a[2], a[3]};
            } else {
                if (!(segOk = read(2))) break;
                const bool prevQuad = lastCmd == 'Q' || lastCmd == 'T';
                c1 = prevQuad ? current * 2 - lastCtrl : current;
                e = base + Vec2{a[0], a[1]};
            }
            if (!(segOk = finite(c1) && finite(e))) break;
            path.quadTo(pp(c1), pp(e));
            // Stores the mirrored point too, so a run of T commands keeps reflecting from the one
            // before.
            lastCtrl = c1;
            current = e;
            break;
        }
        case 'A': {
            bool large = false, sweep = false;
            segOk = r.number(&a[0]) && r.number(&a[1]) && r.number(&a[2]) && r.flag(&large) && r.flag(&sweep) &&
                    r.number(&a[3]) && r.number(&a[4]);
            if (!segOk) break;
            // Radii and angle are the same in both forms of the command; just the end point is
            // relative.
            const Vec2 e = base + Vec2{a[3], a[4]};
            if (!(segOk = arcTo(path, current, a[0], a[1], a[2], large, sweep, e))) break;
            current = e;
            break;
        }
        case 'Z':
            path.close();
            // After a close the pen is back at the subpath's start, so "M0 0 L10 0 Z l5 5" ends at
            // (5,5).
            current = start;
            break;
        }
        if (!segOk) {
            good = false;
            break;
        }
        lastCmd = up;
    }
    if (ok) *ok = good;
    return path;
}

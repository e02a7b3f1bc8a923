// SVG path data to absolute move/line/cubic/close segments.
#include <charconv>
#include <cmath>

#include "number_scanner.h"
#include "tree.h"

namespace graphic {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Turns drawing commands, already resolved to absolute coordinates, into segments appended to out.
// Quadratics and arcs are lowered to cubics, so consumers see four segment kinds. The current
// point must stay in step with the last segment, because relative commands and reflected control
// points are computed from it.
struct Builder {
  Segments& out;
  double cx = 0, cy = 0;      // current point
  double sx = 0, sy = 0;      // start of the current subpath
  bool open = false;          // a subpath was started
  bool closed = false;        // the last segment was a close

  // Guarantees that a Move precedes drawing segments. Data that begins with "L 5 5" yields a Move
  // to 0,0 and then the Line.
  void ensureStart() {
    if (!open || closed) {
      // A drawing command right after a close starts at the closed subpath's start point.
      out.push_back({Segment::Move, {cx, cy, 0, 0, 0, 0}});
      sx = cx;
      sy = cy;
      open = true;
      closed = false;
    }
  }
  void move(double x, double y) {
    out.push_back({Segment::Move, {x, y, 0, 0, 0, 0}});
    cx = sx = x;
    cy = sy = y;
    open = true;
    closed = false;
  }
  void line(double x, double y) {
    ensureStart();
    out.push_back({Segment::Line, {x, y, 0, 0, 0, 0}});
    cx = x;
    cy = y;
  }
  void cubic(double x1, double y1, double x2, double y2, double x, double y) {
    ensureStart();
    out.push_back({Segment::Cubic, {x1, y1, x2, y2, x, y}});
    cx = x;
    cy = y;
  }
  // Raises the degree exactly: each cubic control point lies two thirds of the way from an end
  // point to the quadratic one. From 0,0 to 6,0 with control 3,3 the handles are 2,2 and 4,2.
  void quad(double qx, double qy, double x, double y) {
    cubic(cx + 2.0 / 3.0 * (qx - cx), cy + 2.0 / 3.0 * (qy - cy), x + 2.0 / 3.0 * (qx - x),
          y + 2.0 / 3.0 * (qy - y), x, y);
  }
  // A repeated close adds nothing. The current point returns to the subpath start, so a following
  // relative command is measured from there.
  void close() {
    if (open && !closed) {
      out.push_back({Segment::Close, {0, 0, 0, 0, 0, 0}});
      closed = true;
      cx = sx;
      cy = sy;
    }
  }

  // Endpoint arc to cubics, each spanning at most a quarter turn.
  void arc(double rx, double ry, double angleDeg, bool large, bool sweep, double x, double y) {
    const double x0 = cx, y0 = cy;
    // An arc that ends where it starts emits nothing, not even a Move.
    if (x0 == x && y0 == y) return;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0 || !std::isfinite(rx) || !std::isfinite(ry)) {
      line(x, y);
      return;
    }
    const double phi = angleDeg * kPi / 180.0;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    // Half the chord, rotated into the ellipse's own axes, so the centre can be solved without the
    // tilt.
    const double dx2 = (x0 - x) / 2, dy2 = (y0 - y) / 2;
    const double x1p = cosPhi * dx2 + sinPhi * dy2;
    const double y1p = -sinPhi * dx2 + cosPhi * dy2;
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    // Radii too short to span the chord are scaled up until they just reach. With both radii 1 and
    // a chord from 0,0 to 4,0, lambda is 4, so both become 2 and the centre falls on the midpoint.
    if (lambda > 1) {
      const double s = std::sqrt(lambda);
      rx *= s;
      ry *= s;
    }
    const double rx2 = rx * rx, ry2 = ry * ry;
    double num = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
    const double den = rx2 * y1p * y1p + ry2 * x1p * x1p;
    // Rounding can push this slightly below zero after scaling, and the square root would then
    // give NaN.
    if (num < 0) num = 0;
    double coef = den > 0 ? std::sqrt(num / den) : 0;
    // Two ellipses fit the end points; the sign picks the centre that matches the flags.
    if (large == sweep) coef = -coef;
    const double cxp = coef * rx * y1p / ry;
    const double cyp = -coef * ry * x1p / rx;
    const double ccx = cosPhi * cxp - sinPhi * cyp + (x0 + x) / 2;
    const double ccy = sinPhi * cxp + cosPhi * cyp + (y0 + y) / 2;
    auto angle = [](double ux, double uy, double vx, double vy) {
      return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta1 = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
    // atan2 gives the shorter way round, so a full turn is added or removed below when the sweep
    // flag asks for the other direction.
    double dtheta = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
    if (!sweep && dtheta > 0) dtheta -= 2 * kPi;
    if (sweep && dtheta < 0) dtheta += 2 * kPi;
    if (!std::isfinite(dtheta) || !std::isfinite(theta1)) {
      line(x, y);
      return;
    }
    // The small tolerance stops rounding noise from adding a piece: a half turn stays at two
    // cubics instead of three.
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(dtheta) / (kPi / 2) - 1e-9)));
    const double step = dtheta / n;
    // Handle length as a factor of the derivative, about 0.5523 for a quarter turn. It is negative
    // for a negative step, which keeps the handles pointing along the travel.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    double t = theta1;
    auto point = [&](double a, double& px, double& py) {
      const double ex = rx * std::cos(a), ey = ry * std::sin(a);
      px = cosPhi * ex - sinPhi * ey + ccx;
      py = sinPhi * ex + cosPhi * ey + ccy;
    };
    auto deriv = [&](double a, double& px, double& py) {
      const double ex = -rx * std::sin(a), ey = ry * std::cos(a);
      px = cosPhi * ex - sinPhi * ey;
      py = sinPhi * ex + cosPhi * ey;
    };
    for (int i = 0; i < n; ++i) {
      const double t2 = t + step;
      double p0x, p0y, p3x, p3y, d0x, d0y, d3x, d3y;
      point(t, p0x, p0y);
      point(t2, p3x, p3y);
      deriv(t, d0x, d0y);
      deriv(t2, d3x, d3y);
      // Ending on the exact requested point keeps trigonometric rounding out of the current point.
      if (i == n - 1) {
        p3x = x;
        p3y = y;
      }
      cubic(p0x + k * d0x, p0y + k * d0y, p3x - k * d3x, p3y - k * d3y, p3x, p3y);
      t = t2;
    }
  }
};

bool isCommand(char c) {
  switch (c) {
    case 'M': case 'm': case 'L': case 'l': case 'H': case 'h': case 'V': case 'v':
    case 'C': case 'c': case 'S': case 's': case 'Q': case 'q': case 'T': case 't':
    case 'A': case 'a': case 'Z': case 'z':
      return true;
    default:
      return false;
  }
}

}  // namespace

// Appends to out without clearing it, and stops at the first malformed command.
void parsePathData(std::string_view d, Segments& out) {
  NumberScanner s(d);
  Builder b{out};
  char cmd = 0;
  char prev = 0;
  double lastCtrlX = 0, lastCtrlY = 0;  // reflected by S/T
  while (true) {
    s.skipSeparators();
    if (s.atEnd()) break;
    const char c = s.peek();
    if (isCommand(c)) {
      // The command stays in force, so further argument groups reuse it without a new letter.
      cmd = c;
      s.advance();
    } else if (cmd == 0 || cmd == 'Z' || cmd == 'z') {
      break;  // numbers without a command: error, keep what came before
    }
    // Lowercase letters follow uppercase ones in ASCII. The origin is taken once per group, so all
    // points of a relative curve are offset from its start.
    const bool rel = cmd >= 'a';
    const double ox = rel ? b.cx : 0, oy = rel ? b.cy : 0;
    double v[7];
    auto nums = [&](int n) {
      for (int i = 0; i < n; ++i)
        if (!s.number(v[i])) return false;
      return true;
    };
    bool ok = true;
    char upper = static_cast<char>(cmd & ~0x20);
    switch (upper) {
      case 'M':
        if ((ok = nums(2))) {
          b.move(ox + v[0], oy + v[1]);
          // "m 1 1 2 2" therefore gives a Move to 1,1 and a Line to 3,3.
          cmd = rel ? 'l' : 'L';  // following pairs are lines
        }
        break;
      case 'L':
        if ((ok = nums(2))) b.line(ox + v[0], oy + v[1]);
        break;
      case 'H':
        if ((ok = nums(1))) b.line(ox + v[0], b.cy);
        break;
      case 'V':
        if ((ok = nums(1))) b.line(b.cx, oy + v[0]);
        break;
      case 'C':
        if ((ok = nums(6))) {
          b.cubic(ox + v[0], oy + v[1], ox + v[2], oy + v[3], ox + v[4], oy + v[5]);
          lastCtrlX = ox + v[2];
          lastCtrlY = oy + v[3];
        }
        break;
      case 'S':
        if ((ok = nums(4))) {
          double x1 = b.cx, y1 = b.cy;
          // Reflection applies only after another cubic; otherwise the handle is the current
          // point. With the current point at 10,0 and the last control at 8,3, it becomes 12,-3.
          if (prev == 'C' || prev == 'S') {
            x1 = 2 * b.cx - lastCtrlX;
            y1 = 2 * b.cy - lastCtrlY;
          }
          b.cubic(x1, y1, ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
          lastCtrlX = ox + v[0];
          lastCtrlY = oy + v[1];
        }
        break;
      case 'Q':
        if ((ok = nums(4))) {
          b.quad(ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
          lastCtrlX = ox + v[0];
          lastCtrlY = oy + v[1];
        }
        break;
      case 'T':
        if ((ok = nums(2))) {
          double qx = b.cx, qy = b.cy;
          // The stored control point is shared with the cubic commands, so prev must confirm that
          // it came from a quadratic.
          if (prev == 'Q' || prev == 'T') {
            qx = 2 * b.cx - lastCtrlX;
            qy = 2 * b.cy - lastCtrlY;
          }
          b.quad(qx, qy, ox + v[0], oy + v[1]);
          // Keeps the quadratic control, not the derived cubic handles, so a chain of T commands
          // goes on reflecting correctly.
          lastCtrlX = qx;
          lastCtrlY = qy;
        }
        break;
      case 'A': {
        bool large = false, sweep = false;
        // SVG lets flags run together with the next number, as in "0110" for 0, 1, 10, so they are
        // not read as ordinary numbers.
        ok = s.number(v[0]) && s.number(v[1]) && s.number(v[2]) && s.flag(large) &&
             s.flag(sweep) && s.number(v[3]) && s.number(v[4]);
        if (ok) b.arc(v[0], v[1], v[2], large, sweep, ox + v[3], oy + v[4]);
        break;
      }
      case 'Z':
        b.close();
        break;
      default:
        ok = false;
    }
    // An incomplete argument group emits nothing, while segments from earlier groups remain.
    if (!ok) break;
    prev = upper;
  }
}

}  // namespace graphic

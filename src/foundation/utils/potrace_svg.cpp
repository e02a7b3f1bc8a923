// The tracer's SVG writer: one path element, coordinates with three decimals, ties away from zero.
#include <cstring>

#include "foundation/utils/number_text.h"
#include "foundation/utils/potrace_stages.h"

namespace PotraceStages {

namespace {

// Appends into one growing buffer; room for a whole segment is made before it is written.
class Out {
public:
    explicit Out(std::string& s) : _s(s), _len(s.size()) {}
    ~Out() { _s.resize(_len); }

    // The string's own growth is geometric; resizing only fills the new bytes.
    void reserve(size_t more) {
        if (_s.size() - _len < more) _s.resize(_len + more);
    }
    void text(const char* t, size_t n) {
        std::memcpy(_s.data() + _len, t, n);
        _len += n;
    }
    void ch(char c) { _s[_len++] = c; }
    void number(double v) { _len = size_t(NumberText::fixedTo(_s.data() + _len, v, 3) - _s.data()); }
    void point(const _DPoint& p, char after) {
        number(p.x);
        ch(' ');
        number(p.y);
        ch(after);
    }

private:
    std::string& _s;
    size_t _len;
};

constexpr size_t kSegmentRoom = 8 + 6 * NumberText::kFixedMaxChars;

}  // namespace

void _GetSVG::path(const _Curve& curve, std::string& s) {
    const int n = curve.n;
    if (n == 0) return;
    Out out(s);
    out.reserve(kSegmentRoom);
    out.ch('M');
    out.point(curve.c[size_t(3 * (n - 1) + 2)], ' ');
    for (int i = 0; i < n; ++i) {
        out.reserve(kSegmentRoom);
        const _DPoint* c = &curve.c[size_t(3 * i)];
        if (curve.tag[size_t(i)] == Tag::curve) {
            out.text("C ", 2);
            out.point(c[0], ',');
            out.point(c[1], ',');
            out.point(c[2], ' ');
        } else {
            out.text("L ", 2);
            out.point(c[1], ' ');
            out.point(c[2], ' ');
        }
    }
}

QString _GetSVG::run() {
    std::string s;
    s.reserve(256);
    s += R"(<svg id="svg" version="1.1" width=")";
    s += NumberText::shortest(double(_bitmap.width)).toStdString();
    s += R"(" height=")";
    s += NumberText::shortest(double(_bitmap.height)).toStdString();
    s += R"(" xmlns="http://www.w3.org/2000/svg"><path d=")";
    for (const _Path& p : _paths) path(p.curve, s);
    s += R"(" stroke="none" fill="black" fill-rule="evenodd"/></svg>)";
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

}  // namespace PotraceStages

// The tracer against the reference library libpotrace, by shape: the same set of paths with the same
// signs, segments, tags and control points. The library's y runs upward, so it gets the ink rows
// bottom first and its y is mapped back with H - y. It lists outlines before their holes, so the
// paths are compared as a set.
#include <gtest/gtest.h>

#include <potracelib.h>

#include <cmath>
#include <memory>

#include "support/tracer_pictures.h"
#include "tracer_fixtures.h"

using namespace PotraceStages;
using namespace tracertest;

namespace {

// One closed outline, y downward; c[3i] is unused on corners.
struct Outline {
    char sign = '+';
    std::vector<Tag> tag;
    std::vector<_DPoint> c;
};

struct Difference {
    int ours = 0;       // outlines of ours no reference outline matches
    int reference = 0;  // and the reverse
    std::string first;  // the first unmatched outline of ours
    std::string firstReference;
};

std::string describe(const Outline& o) {
    std::string s = std::string(1, o.sign) + " n=" + std::to_string(o.tag.size()) + ":";
    for (size_t i = 0; i < o.tag.size(); ++i) {
        s += std::string(" ") + tagText(o.tag[i]);
        for (size_t j = o.tag[i] == Tag::curve ? 0 : 1; j < 3; ++j)
            s += " (" + std::to_string(o.c[3 * i + j].x) + "," + std::to_string(o.c[3 * i + j].y) + ")";
    }
    return s;
}

bool sameOutline(const Outline& a, const Outline& b) {
    if (a.sign != b.sign || a.tag != b.tag) return false;
    for (size_t i = 0; i < a.tag.size(); ++i) {
        for (size_t j = a.tag[i] == Tag::curve ? 0 : 1; j < 3; ++j) {
            const _DPoint& p = a.c[3 * i + j];
            const _DPoint& q = b.c[3 * i + j];
            if (!(std::abs(p.x - q.x) <= 1e-6 && std::abs(p.y - q.y) <= 1e-6)) return false;
        }
    }
    return true;
}

Difference compareSets(const std::vector<Outline>& ours, const std::vector<Outline>& reference) {
    Difference d;
    std::vector<bool> used(reference.size(), false);
    for (const Outline& o : ours) {
        bool found = false;
        for (size_t k = 0; k < reference.size() && !found; ++k) {
            if (used[k] || !sameOutline(o, reference[k])) continue;
            used[k] = found = true;
        }
        if (found) continue;
        if (d.ours++ == 0) d.first = describe(o);
    }
    for (size_t k = 0; k < reference.size(); ++k)
        if (!used[k] && d.reference++ == 0) d.firstReference = describe(reference[k]);
    return d;
}

Outline outlineOf(const _Curve& curve, char sign, int mirrorHeight = -1) {
    Outline o;
    o.sign = sign;
    o.tag = curve.tag;
    o.c = curve.c;
    if (mirrorHeight >= 0)
        for (_DPoint& p : o.c) p.y = mirrorHeight - p.y;
    return o;
}

// libpotrace with its default parameters (ours), curve optimisation on or off.
std::vector<Outline> referenceTrace(const _Bitmap& bm, bool optimise) {
    constexpr int bits = int(sizeof(potrace_word)) * 8;
    const int dy = (bm.width + bits - 1) / bits;
    std::vector<potrace_word> map(size_t(dy) * size_t(bm.height), 0);
    for (int k = 0; k < bm.height; ++k) {
        const int row = bm.height - 1 - k;
        for (int x = 0; x < bm.width; ++x)
            if (bm.set(x, row)) map[size_t(k) * size_t(dy) + size_t(x / bits)] |= potrace_word(1) << (bits - 1 - x % bits);
    }
    const potrace_bitmap_t packed{bm.width, bm.height, dy, map.data()};
    const std::unique_ptr<potrace_param_t, void (*)(potrace_param_t*)> param(potrace_param_default(),
                                                                            potrace_param_free);
    param->opticurve = optimise ? 1 : 0;
    const std::unique_ptr<potrace_state_t, void (*)(potrace_state_t*)> state(potrace_trace(param.get(), &packed),
                                                                            potrace_state_free);
    std::vector<Outline> out;
    if (!state || state->status != POTRACE_STATUS_OK) {
        ADD_FAILURE() << "libpotrace failed";
        return out;
    }
    for (const potrace_path_t* p = state->plist; p; p = p->next) {
        Outline o;
        o.sign = char(p->sign);
        for (int i = 0; i < p->curve.n; ++i) {
            o.tag.push_back(p->curve.tag[i] == POTRACE_CORNER ? Tag::corner : Tag::curve);
            for (int j = 0; j < 3; ++j) o.c.push_back({p->curve.c[i][j].x, bm.height - p->curve.c[i][j].y});
        }
        out.push_back(std::move(o));
    }
    return out;
}

// Ours up to a stage, per path both as traced and on the mirrored points (x, H - y), the library's
// view of the same path, mapped back.
struct Ours {
    std::vector<Outline> direct;
    std::vector<Outline> mirrored;
    int polygonsDiffer = 0;  // paths whose polygon changes with the orientation
    int outlinesDiffer = 0;  // paths whose outline changes with the orientation
};

Ours oursUpTo(const _Bitmap& bm, Stage last) {
    std::vector<_Path> paths = _BitmapToPathlist(bm, bm.copy()).run();
    _ProcessPath process;
    Ours out;
    for (_Path& p : paths) {
        std::vector<_Point> points = p.pt;
        for (_Point& q : points) q.y = bm.height - q.y;
        _Path m = _Path::fromPoints(std::move(points), p.sign);
        process.runPath(p, last);
        process.runPath(m, last);
        out.direct.push_back(outlineOf(p.curve, p.sign));
        out.mirrored.push_back(outlineOf(m.curve, m.sign, bm.height));
        out.polygonsDiffer += p.po != m.po;
        out.outlinesDiffer += !sameOutline(out.direct.back(), out.mirrored.back());
    }
    return out;
}

struct Tally {
    int bitmaps = 0;
    int outlines = 0;
    // Outlines of ours that differ from the library's only because the y flip changes a tie: an
    // exact tie of two candidates in the vertex search (the earlier wins), or a join test resting
    // on an exact float equality.
    int smoothedFlipTies = 0;
    int optimisedFlipTies = 0;
};

// Decomposition, polygon, vertex adjustment and smoothing must give the library's outlines, and so
// must the full fitting on the library's orientation. Where a tie falls differently with the y flip,
// our outline changes with the orientation; the polygon never may.
void checkAgainstReference(const QImage& img, Tally& tally) {
    const _Bitmap bm = _Bitmap::fromImg(img);
    ++tally.bitmaps;

    const std::vector<Outline> refSmooth = referenceTrace(bm, false);
    const Ours smooth = oursUpTo(bm, Stage::smooth);
    EXPECT_EQ(smooth.polygonsDiffer, 0);
    const Difference asTraced = compareSets(smooth.direct, refSmooth);
    EXPECT_LE(asTraced.ours, smooth.outlinesDiffer) << "smoothed, first unmatched of ours: " << asTraced.first
                                                    << "\nfirst unmatched reference: " << asTraced.firstReference;
    const Difference flipped = compareSets(smooth.mirrored, refSmooth);
    EXPECT_EQ(flipped.ours, 0) << "smoothed on mirrored points, first unmatched of ours: " << flipped.first;
    EXPECT_EQ(flipped.reference, 0) << "smoothed on mirrored points, first unmatched reference: "
                                    << flipped.firstReference;
    tally.outlines += int(refSmooth.size());
    tally.smoothedFlipTies += asTraced.ours;

    const std::vector<Outline> refOpt = referenceTrace(bm, true);
    const Ours fitted = oursUpTo(bm, Stage::optimise);
    const Difference fittedFlipped = compareSets(fitted.mirrored, refOpt);
    EXPECT_EQ(fittedFlipped.ours, 0) << "optimised on mirrored points, first unmatched of ours: "
                                     << fittedFlipped.first;
    EXPECT_EQ(fittedFlipped.reference, 0) << "optimised on mirrored points, first unmatched reference: "
                                          << fittedFlipped.firstReference;
    tally.optimisedFlipTies += compareSets(fitted.direct, refOpt).ours;
}

void record(const Tally& tally) {
    ::testing::Test::RecordProperty("bitmaps", tally.bitmaps);
    ::testing::Test::RecordProperty("outlines", tally.outlines);
    ::testing::Test::RecordProperty("smoothedFlipTies", tally.smoothedFlipTies);
    ::testing::Test::RecordProperty("optimisedFlipTies", tally.optimisedFlipTies);
}

TEST(LibpotraceReference, RandomSmallPicturesGiveTheSamePaths) {
    Tally tally;
    for (quint32 seed = 1; seed <= 3000; ++seed) {
        SCOPED_TRACE(seed);
        checkAgainstReference(tracerpictures::randomPicture(seed), tally);
        if (HasFailure()) break;  // one picture's differences are enough to read
    }
    EXPECT_GT(tally.outlines, 10000);
    record(tally);
}

TEST(LibpotraceReference, LargerFixturesGiveTheSamePaths) {
    struct Row {
        int w, h;
        quint32 seed;
        int textPixels;  // 0: a photo-like picture
    };
    const Row rows[] = {
        {80, 80, 1, 7},    {96, 120, 2, 9},   {120, 90, 3, 11},  {128, 128, 4, 14},
        {140, 100, 5, 8},  {160, 160, 6, 12}, {100, 150, 7, 10}, {160, 96, 8, 16},
        {80, 120, 9, 0},   {120, 120, 10, 0}, {160, 140, 11, 0}, {150, 80, 12, 0},
    };
    Tally tally;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.seed);
        const QImage img = r.textPixels ? tracerpictures::scanPage(r.w, r.h, r.seed, r.textPixels)
                                        : tracerpictures::photo(r.w, r.h, r.seed);
        checkAgainstReference(img, tally);
    }
    EXPECT_GT(tally.outlines, 200);
    record(tally);
}

}  // namespace

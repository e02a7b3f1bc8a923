// How the rows of a view are shared out to the bands painted on several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/utils/band_painter.h"

namespace {

TEST(BandEdges, BandsShareTheRowsCostsEvenlyAndEachKeepsARow) {
    struct Case {
        const char* name;
        std::vector<double> cost;
        int bands;
        std::vector<int> expected;  // empty: only the shares are checked
    };
    // The first 400 rows cost 200 times as much as the rest. The total is 4000 + 34 = 4034, about
    // 504 for each of 8 bands, so bands near the top are some 50 rows high and the last one far
    // taller.
    std::vector<double> top(1080, 0.05);
    std::fill(top.begin(), top.begin() + 400, 10.0);
    std::vector<double> oneRow(100, 0.0);
    oneRow[37] = 5;
    const std::vector<Case> cases = {
        {"even rows: bands of equal height", std::vector<double>(1080, 1.0), 8, {0, 135, 270, 405, 540, 675, 810, 945, 1080}},
        {"a design over the top of the view", top, 8, {}},
        {"one row holds everything", oneRow, 4, {0, 37, 38, 39, 100}},
        {"nothing to paint anywhere", std::vector<double>(10, 0.0), 3, {}},
        {"fewer rows than bands", std::vector<double>(3, 1.0), 8, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> edges = balancedBandEdges(c.cost, c.bands);
        const int h = int(c.cost.size());
        ASSERT_EQ(edges.front(), 0);
        ASSERT_EQ(edges.back(), h);
        // Strictly rising edges mean that no band is empty, even where all costs are 0.
        for (std::size_t k = 1; k < edges.size(); ++k) ASSERT_LT(edges[k - 1], edges[k]) << "band " << k - 1;
        if (!c.expected.empty()) {
            EXPECT_EQ(edges, c.expected);
        }
        // No band holds more than its share and one row.
        const double total = std::accumulate(c.cost.begin(), c.cost.end(), 0.0);
        const double row = *std::max_element(c.cost.begin(), c.cost.end());
        // Divides by the bands really returned, not by those asked for: three rows with 8
        // requested give 3 bands.
        const double share = total / double(edges.size() - 1);
        for (std::size_t k = 1; k < edges.size(); ++k) {
            const double band = std::accumulate(c.cost.begin() + edges[k - 1], c.cost.begin() + edges[k], 0.0);
            // A cut can fall only between rows, hence the extra row. With a single row of cost 5
            // in 4 bands the share is 1.25, and the band holding it has 5, within 6.25. The small
            // term absorbs rounding in the sums.
            EXPECT_LE(band, share + row + 1e-9) << "band " << k - 1;
        }
    }
}

}  // namespace

// Texts read in one pass: style sheets and paints whose size once cost in proportion to its square
// (or a level of recursion per reference), a caller's own node limit, and shape copies that take
// their size from their own context.
#include <gtest/gtest.h>

#include "native_graphic.h"

using namespace graphictest;

namespace {

QByteArray withSheet(const QByteArray& sheet) {
  return "<svg><style>" + sheet + "</style><rect class=\"a\" width=\"1\" height=\"1\"/></svg>";
}

}  // namespace

// Every byte of a sheet is paid for once, however its statements end: the units follow its size.
TEST(GraphicScan, StyleSheetsAreReadInOnePass) {
  const int n = 1'000'000;
  struct Case {
    const char* name;
    QByteArray sheet;
    bool ruleApplies;  // the red fill of ".a" reaches the rect
  };
  const Case cases[] = {
      {"statement at-rules", repeat("@;", n / 2) + ".a{fill:red}", true},
      {"block at-rules", repeat("@{}", n / 3) + ".a{fill:red}", true},
      {"at-rules before an unended block", repeat("@;", n / 2) + "@x{", false},
      {"an unended at-rule", ".a{fill:red}@" + repeat("x", n), true},
      {"unended comments", ".a{fill:red}" + repeat("/*", n / 2), true},
      {"rules without declarations", repeat("a{}", n / 3) + ".a{fill:red}", true},
      {"a selector without a block", ".a{fill:red}" + repeat("a ", n / 2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray svg = withSheet(c.sheet);
    const Parsed p = parseSvg(svg);
    ASSERT_EQ(p.code, 0);
    EXPECT_LE(p.work.units, svg.size() + 1000);
    const TNode& rect = p.root->children.at(0);
    ASSERT_TRUE(rect.fill);
    EXPECT_EQ(rect.fill->r, c.ruleApplies ? 255 : 0);
  }
}

TEST(GraphicScan, RulesArePaidForAndLimitedInNumber) {
  // One rule per selector of a list: the list is short to write and long to keep.
  const QByteArray many = withSheet(repeat("b,", GRAPHIC_MAX_RULES) + ".a{fill:red}");
  const Parsed refused = parseSvg(many);
  EXPECT_EQ(refused.code, -1);
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(*refused.error, "more style rules than the rule limit");
  EXPECT_TRUE(refused.overLimit);
  EXPECT_GT(refused.work.units, 10LL * GRAPHIC_MAX_RULES) << "each rule made costs more than its two bytes";

  const Parsed kept = parseSvg(withSheet(repeat("b,", GRAPHIC_MAX_RULES - 1) + ".a{fill:red}"));
  ASSERT_EQ(kept.code, 0);
  ASSERT_TRUE(kept.root->children.at(0).fill);
  EXPECT_EQ(kept.root->children.at(0).fill->r, 255);
}

TEST(GraphicScan, APaintReferenceIsNeverTheFallbackOfAnother) {
  // 200,000 references in a row once recursed once for each of them.
  const QByteArray chain = "<svg><rect width=\"1\" height=\"1\" fill=\"" + repeat("url(#x) ", 200'000) +
                           "\"/><rect width=\"1\" height=\"1\" fill=\"url(#x) #00f\"/></svg>";
  const Parsed p = parseSvg(chain);
  ASSERT_EQ(p.code, 0);
  ASSERT_EQ(p.root->children.size(), 2u);
  EXPECT_FALSE(p.root->children[0].fill) << "a reference to nothing without a usable fallback paints nothing";
  ASSERT_TRUE(p.root->children[1].fill);
  EXPECT_EQ(p.root->children[1].fill->b, 255);
  EXPECT_LE(p.work.units, chain.size() + 1000);
}

TEST(GraphicScan, ACallersNodeLimitStopsTheParseThere) {
  // A root group and 4 x 4 copies of a path, each copy a group: 1 + 4 + 4 * 4 * 2 nodes.
  const QByteArray svg =
      "<svg><defs><path id=\"p\" d=\"M0 0L1 1\"/><g id=\"g\">" + repeat("<use href=\"#p\"/>", 4) + "</g></defs>" +
      repeat("<use href=\"#g\"/>", 4) + "</svg>";
  const int nodes = 1 + 4 * 2 + 4 * 4 * 2;
  struct Case {
    int maxNodes;
    bool parses;
  };
  for (const Case c : {Case{nodes, true}, Case{nodes - 1, false}, Case{-1, true}, Case{GRAPHIC_MAX_NODES + 1, true}}) {
    SCOPED_TRACE(c.maxNodes);
    const Parsed p = parseSvg(svg, c.maxNodes);
    EXPECT_EQ(p.code, c.parses ? 0 : -1);
    EXPECT_EQ(p.overLimit, !c.parses);
    if (c.parses) {
      EXPECT_EQ(p.work.nodesMade, nodes);
    } else {
      ASSERT_TRUE(p.error);
      EXPECT_EQ(*p.error, "more nodes than the node limit");
      EXPECT_EQ(p.work.nodesMade, c.maxNodes) << "stops at the limit";
    }
  }
}

TEST(GraphicScan, ShapeCopiesAreSizedInTheirOwnViewportAndFont) {
  const Parsed p = parseSvg(
      "<svg><defs><symbol id=\"s\"><rect width=\"50%\" height=\"1em\"/></symbol></defs>"
      "<use href=\"#s\" width=\"100\" height=\"100\" font-size=\"10\"/>"
      "<use href=\"#s\" width=\"300\" height=\"300\" font-size=\"10\"/>"
      "<use href=\"#s\" width=\"300\" height=\"300\" font-size=\"20\"/>"
      "<use href=\"#s\" width=\"100\" height=\"100\" font-size=\"10\"/></svg>");
  ASSERT_EQ(p.code, 0);
  std::vector<const TNode*> all, paths;
  p.root->flatten(all);
  for (const TNode* n : all)
    if (n->kind == 1) paths.push_back(n);
  const double expected[][2] = {{50, 10}, {150, 10}, {150, 20}, {50, 10}};
  ASSERT_EQ(paths.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The rectangle's second point is (width, 0), its third (width, height).
    EXPECT_DOUBLE_EQ(paths[i]->segs.at(2).pts.at(0), expected[i][0]);
    EXPECT_DOUBLE_EQ(paths[i]->segs.at(2).pts.at(1), expected[i][1]);
  }
}

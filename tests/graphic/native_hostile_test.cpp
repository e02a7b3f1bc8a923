// Malformed, empty, huge and hostile documents give the error code, never a crash or a hang.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "native_graphic.h"

using namespace graphictest;

namespace {

// Every delivered number must be usable.
bool allFinite(const TNode& n) {
  for (const Seg& s : n.segs)
    for (double v : s.pts)
      if (!std::isfinite(v)) return false;
  for (double v : n.transform)
    if (!std::isfinite(v)) return false;
  for (const TNode& c : n.children)
    if (!allFinite(c)) return false;
  return true;
}

}  // namespace

TEST(GraphicHostile, MalformedDocumentsFailWithAMessage) {
  const std::vector<std::pair<const char*, QByteArray>> cases = {
      {"empty", QByteArray()},
      {"blank", "   \n "},
      {"not xml", "this is not an svg"},
      {"declaration only", "<?xml version=\"1.0\"?>"},
      {"unclosed", "<svg xmlns=\"http://www.w3.org/2000/svg\"><g>"},
      {"mismatched", "<svg><g></svg></g>"},
      {"other root", "<html><svg/></html>"},
      {"binary", QByteArray("\x00\x01\xff\xfe<svg", 9)},
      {"bad attribute", "<svg width=\"1></svg>"},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><svg>&x;</svg>"},
      {"billion laughs",
       "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><svg><text>&c;</text></svg>"},
      {"parameter entity", "<!DOCTYPE svg [<!ENTITY % p \"x\">]><svg/>"},
  };
  for (const auto& [name, svg] : cases) {
    SCOPED_TRACE(name);
    Parsed p = parseSvg(svg);
    EXPECT_EQ(p.code, -1);
    EXPECT_FALSE(p.root);
    ASSERT_TRUE(p.error);
    EXPECT_FALSE(p.error->empty());
    EXPECT_FALSE(p.overLimit) << "refused for what it says, not for its size";
  }
}

TEST(GraphicHostile, HarmlessDoctypesAndUnknownEntitiesStillParse) {
  // Declared namespaces as entities are common in exported files; they are left unexpanded.
  Parsed p = parseSvg(
      "<?xml version=\"1.0\"?><!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
      "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">]>"
      "<svg xmlns=\"&ns_svg;\"><rect width=\"1\" height=\"1\"/><text>a &unknown; b</text></svg>");
  ASSERT_EQ(p.code, 0);
  ASSERT_EQ(p.root->children.size(), 2u);
  EXPECT_EQ(p.root->children[1].text, "a &unknown; b");
}

// Quickly means after work bounded by the limits, not by the document's expansion: the library
// counts what it read and visited, so no clock is needed (timings are in tests/bench).
TEST(GraphicHostile, LimitsOnSizeDepthAndExpansionGiveTheErrorCodeQuickly) {
  struct Case {
    const char* name;
    QByteArray svg;
    long long maxVisits;  // element and text visits
    long long maxNodes;   // render nodes made before giving up
  };
  std::vector<Case> cases;
  // 50 MB of path data: over the 32 MiB size limit, refused before a byte is parsed.
  cases.push_back({"50 MB path", "<svg><path d=\"M0 0" + repeat(" L1 2", 10'000'000) + "\"/></svg>", 0, 0});
  // 300 nested groups: over the depth limit of 256.
  cases.push_back({"deep groups", "<svg>" + repeat("<g>", 300) + repeat("</g>", 300) + "</svg>",
                   GRAPHIC_MAX_DEPTH + 1, 0});
  // 200000 nested elements of any kind.
  cases.push_back({"very deep", "<svg>" + repeat("<x>", 200000) + repeat("</x>", 200000) + "</svg>",
                   GRAPHIC_MAX_DEPTH + 1, 0});
  cases.push_back({"deep tspans",
                   "<svg><text>" + repeat("<tspan>", 1000) + "a" + repeat("</tspan>", 1000) + "</text></svg>",
                   GRAPHIC_MAX_DEPTH + 1, 0});
  // Each level uses the previous one ten times: 10^9 paths if expanded.
  QByteArray bomb = "<svg><defs><path id=\"l0\" d=\"M0 0L1 1\"/>";
  for (int i = 1; i <= 9; ++i) {
    bomb += "<g id=\"l" + QByteArray::number(i) + "\">";
    for (int k = 0; k < 10; ++k) bomb += "<use href=\"#l" + QByteArray::number(i - 1) + "\"/>";
    bomb += "</g>";
  }
  bomb += "</defs><use href=\"#l9\"/></svg>";
  cases.push_back({"use bomb", bomb, GRAPHIC_MAX_NODES + 200, GRAPHIC_MAX_NODES});
  // A chain of uses deeper than the depth limit.
  QByteArray chain = "<svg><defs><path id=\"u0\" d=\"M0 0L1 1\"/>";
  for (int i = 1; i <= 400; ++i)
    chain += "<use id=\"u" + QByteArray::number(i) + "\" href=\"#u" + QByteArray::number(i - 1) + "\"/>";
  chain += "</defs><use href=\"#u400\"/></svg>";
  cases.push_back({"use chain", chain, 405 + GRAPHIC_MAX_DEPTH, GRAPHIC_MAX_DEPTH});
  // Many rules against many elements.
  cases.push_back({"style sheet",
                   "<svg><style>" + repeat(".a{fill:red}", 20000) + "</style>" +
                       repeat("<rect class=\"a\" width=\"1\" height=\"1\"/>", 20000) + "</svg>",
                   2 * 20000 + 10, 20000});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = parseSvg(c.svg);
    EXPECT_EQ(p.code, -1);
    EXPECT_FALSE(p.root);
    EXPECT_TRUE(p.error);
    EXPECT_TRUE(p.overLimit);
    EXPECT_LE(p.work.bytesRead, c.svg.size());
    EXPECT_LE(p.work.elementsVisited, c.maxVisits);
    EXPECT_LE(p.work.nodesMade, c.maxNodes);
    EXPECT_LE(p.work.ruleChecks, GRAPHIC_MAX_RULE_CHECKS + 20000LL);
    if (c.maxVisits == 0) EXPECT_EQ(p.work.bytesRead, 0);
    else EXPECT_GT(p.work.elementsVisited, 0) << "the library counts its work";
  }
}

TEST(GraphicHostile, AnAcceptedDocumentIsReadOnceAndVisitedInProportion) {
  // 2,000 shapes under 100 groups: the counts follow the document, with no hidden rework.
  QByteArray svg = "<svg><style>.a{fill:red}</style>";
  for (int g = 0; g < 100; ++g) svg += "<g>" + repeat("<rect class=\"a\" width=\"1\" height=\"1\"/>", 20) + "</g>";
  svg += "</svg>";
  Parsed p = parseSvg(svg);
  ASSERT_EQ(p.code, 0);
  EXPECT_EQ(p.work.bytesRead, svg.size());
  EXPECT_EQ(p.work.nodesMade, 1 + 100 + 2000);
  EXPECT_LE(p.work.elementsVisited, 2 * (2 + 100 + 2000 + 1));  // indexing and walk, plus the style text
  EXPECT_LE(p.work.ruleChecks, 2000 + 100 + 1);
}

TEST(GraphicHostile, LargeButReasonableDocumentsParse) {
  // Just under the limits: 250 nested groups and 10 MB of path data.
  Parsed deep = parseSvg("<svg>" + repeat("<g>", 250) + "<rect width=\"1\" height=\"1\"/>" + repeat("</g>", 250) +
                         "</svg>");
  EXPECT_EQ(deep.code, 0);
  Parsed big = parseSvg("<svg><path d=\"M0 0" + repeat(" L1 2", 2'000'000) + "\"/></svg>");
  ASSERT_EQ(big.code, 0);
  EXPECT_EQ(big.root->children.at(0).segs.size(), 2'000'001u);
}

TEST(GraphicHostile, OddValuesNeverYieldUnusableNumbers) {
  Parsed p = parseSvg(
      "<svg viewBox=\"0 0 0 0\" width=\"-5\" height=\"nan\">"
      "<path d=\"M1e999 0 L 5 5\"/><path d=\"M0 0 A0 0 0 0 1 10 10 A 5 5 0 0 1 10 10 A1e-300 1e-300 0 1 1 20 20\"/>"
      "<rect width=\"1e308\" height=\"1e308\" rx=\"-3\" transform=\"scale(1e308) rotate(nan)\"/>"
      "<circle r=\"-1\"/><ellipse rx=\"0\" ry=\"4\"/><rect width=\"10%\" height=\"1em\"/>"
      "<polygon points=\"1\"/><image href=\"data:image/png;base64,!!!!\"/><image href=\"data:,\"/>"
      "<text font-size=\"-4\" x=\"1 2 3\" y=\"x\">t</text><use href=\"#\"/><use/></svg>");
  ASSERT_EQ(p.code, 0);
  EXPECT_TRUE(allFinite(*p.root));
}

TEST(GraphicHostile, TruncatedAndMutatedFixturesSurvive) {
  std::mt19937 rng(1234);
  const char* fixtures[] = {"groups.svg", "use.svg", "arcs.svg", "styles.svg", "images.svg", "text.svg"};
  for (const char* name : fixtures) {
    SCOPED_TRACE(name);
    const QByteArray svg = readFixture(name);
    for (qsizetype len = 0; len < svg.size(); len += 7) {
      Parsed p = parseSvg(svg.left(len));
      EXPECT_TRUE(p.code == 0 || p.code == -1);
      if (p.code == 0) {
        EXPECT_TRUE(allFinite(*p.root));
      }
    }
    for (int i = 0; i < 150; ++i) {
      QByteArray m = svg;
      for (int k = 0; k < 4; ++k) {
        const auto at = std::uniform_int_distribution<qsizetype>(0, m.size() - 1)(rng);
        m[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
      }
      Parsed p = parseSvg(m);
      EXPECT_TRUE(p.code == 0 || p.code == -1);
      if (p.code == 0) {
        EXPECT_TRUE(allFinite(*p.root));
      }
    }
  }
}

namespace {

// `levels` levels of ten <use> copies each, over the element with id "l0".
QByteArray copiesOf(const QByteArray& defs, int levels) {
  QByteArray svg = "<svg><defs>" + defs;
  for (int i = 1; i <= levels; ++i)
    svg += "<g id=\"l" + QByteArray::number(i) + "\">" +
           repeat("<use href=\"#l" + QByteArray::number(i - 1) + "\"/>", 10) + "</g>";
  return svg + "</defs><use href=\"#l" + QByteArray::number(levels) + "\"/></svg>";
}

}  // namespace

// Every copy a <use> makes pays again for what it costs, hidden elements included, from one
// budget: such documents either end in the error code once the budget is spent, or import with
// work that follows the document, because what an element declares is read once for all copies.
TEST(GraphicHostile, CopiesPayFromOneWorkBudget) {
  struct Case {
    const char* name;
    QByteArray svg;
    long long expandedVisits;  // refused: what walking every copy in full would visit
    long long importedNodes;   // 0: refused
    long long maxUnits;        // for imports
  };
  const QByteArray hiddenGroup = "<g id=\"l0\">" + repeat("<rect display=\"none\"/>", 340) + "</g>";
  const QByteArray longStyle =
      "<svg><defs><path id=\"p\" d=\"M0 0L1 1\" style=\"" + repeat("fill:red;", 20000) + "\"/></defs>";
  const QByteArray lateTspan = "<svg><defs><text id=\"t\"><tspan>a</tspan>" + repeat("<tspan/>", 20000) +
                               "<tspan x=\"5\" y=\"7\"/></text></defs>";
  QByteArray selectors;
  for (int i = 0; i < 20000; ++i) selectors += "s" + QByteArray::number(i) + ",";
  selectors += "rect";
  QByteArray flat = "<svg><defs><path id=\"p\" d=\"M0 0L1 1\"/></defs>";
  const int flatCopies = (1024 * 1024 - flat.size()) / 16;
  flat += repeat("<use href=\"#p\"/>", flatCopies) + "</svg>";
  const std::vector<Case> cases = {
      // 7.8 KB: 10^5 copies of 340 hidden elements, which make no node.
      {"hidden elements", copiesOf(hiddenGroup, 5), 34'000'000, 0, 0},
      // 1.2 MB of the same kind.
      {"hidden elements, 1.2 MB",
       "<svg><defs>" + hiddenGroup + "</defs>" + repeat("<use href=\"#l0\"/>", 80000) + "</svg>", 27'200'000, 0,
       0},
      // 196 KB: a style of 20,000 declarations, used 1,000 times.
      {"long style", longStyle + repeat("<use href=\"#p\"/>", 1000) + "</svg>", 20'000'000, 1 + 2 * 1000,
       1'500'000},
      // 1.8 MB: the same style used 100,000 times.
      {"long style, 100,000 uses", longStyle + repeat("<use href=\"#p\"/>", 100000) + "</svg>",
       2'000'000'000, 1 + 2 * 100000, 25'000'000},
      // 500 KB: the first position of a text of 20,000 tspans is on its last one, 20,000 copies.
      {"position on the last tspan", lateTspan + repeat("<use href=\"#t\"/>", 20000) + "</svg>", 400'000'000,
       1 + 2 * 20000, 5'000'000},
      // 780 KB: the text itself is 20,000 letters, so its copies would make 400 million letters.
      {"long text", "<svg><defs><text id=\"t\">" + repeat("<tspan>a</tspan>", 20000) + "</text></defs>" +
                        repeat("<use href=\"#t\"/>", 20000) + "</svg>",
       400'000'000, 0, 0},
      // 20,000 selectors that share a block of 2,000 declarations: the block is kept once.
      {"selectors sharing a block",
       "<svg><style>" + selectors + "{" + repeat("fill:red;", 2000) + "}</style><rect width=\"1\" height=\"1\"/></svg>",
       0, 2, 500'000},
      // 1 MB made only of copies of one path.
      {"1 MB of uses", flat, 0, 1 + 2LL * flatCopies, 256LL * flatCopies},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed p = parseSvg(c.svg);
    if (c.importedNodes == 0) {
      EXPECT_LT(p.work.elementsVisited, c.expandedVisits / 4);
      EXPECT_EQ(p.code, -1);
      EXPECT_FALSE(p.root);
      ASSERT_TRUE(p.error);
      EXPECT_EQ(*p.error, "document needs more work than the work limit");
      EXPECT_TRUE(p.overLimit);
      EXPECT_GT(p.work.units, GRAPHIC_MAX_WORK);
      EXPECT_LT(p.work.units, GRAPHIC_MAX_WORK + 1'000'000) << "stops as soon as the budget is spent";
    } else {
      ASSERT_EQ(p.code, 0);
      EXPECT_EQ(p.work.nodesMade, c.importedNodes);
      EXPECT_EQ(static_cast<long long>(p.flatKinds.size()), c.importedNodes);
      EXPECT_LE(p.work.units, c.maxUnits);
    }
  }
}

TEST(GraphicHostile, CopiesKeepWhatTheirElementDeclares) {
  // The declarations read once still apply in each copy's own context (font size here).
  Parsed p = parseSvg(
      "<svg><defs><path id=\"p\" d=\"M0 0L1 0\" style=\"" + repeat("stroke:#00f;stroke-width:1em;", 5000) +
      "fill:#f00;fill:bogus\"/><text id=\"t\"><tspan>a</tspan>" + repeat("<tspan/>", 50) +
      "<tspan x=\"2em\" y=\"1em\"/></text></defs>"
      "<g font-size=\"4\"><use href=\"#p\"/><use href=\"#t\"/></g>"
      "<g font-size=\"8\"><use href=\"#p\"/><use href=\"#t\"/></g></svg>");
  ASSERT_EQ(p.code, 0);
  std::vector<const TNode*> all;
  p.root->flatten(all);
  std::vector<const TNode*> paths, texts;
  for (const TNode* n : all) {
    if (n->kind == 1) paths.push_back(n);
    if (n->kind == 3) texts.push_back(n);
  }
  ASSERT_EQ(paths.size(), 2u);
  ASSERT_EQ(texts.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const double em = i == 0 ? 4 : 8;
    ASSERT_TRUE(paths[i]->fill);
    EXPECT_EQ(paths[i]->fill->r, 255) << "a declaration that cannot be read does not override";
    ASSERT_TRUE(paths[i]->stroke);
    EXPECT_EQ(paths[i]->stroke->b, 255);
    EXPECT_DOUBLE_EQ(paths[i]->stroke->width, em);
    EXPECT_EQ(texts[i]->text, "a");
    EXPECT_DOUBLE_EQ(texts[i]->fontSize, em);
    EXPECT_DOUBLE_EQ(texts[i]->x, 2 * em);
    EXPECT_DOUBLE_EQ(texts[i]->y, em);
  }
}

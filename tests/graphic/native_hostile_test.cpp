// Malformed, empty, huge and hostile documents give the error code, never a crash or a hang.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "native_graphic.h"

using namespace graphictest;

namespace {

QByteArray repeat(const QByteArray& s, int n) {
  QByteArray out;
  out.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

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

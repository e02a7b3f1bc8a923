// The text layout's code built with AddressSanitizer, on the texts of direction controls that once
// made the bidirectional algorithm read freed memory: a memory error ends the test with a report.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "support/direction_control_rows.h"
#include "tree.h"

namespace {

// The outline as the layout gives it: each segment's kind, then its points.
struct Outline : graphic::TextLayoutSink {
  std::vector<double> values;

  void move(double x, double y) override { values.insert(values.end(), {0, x, y}); }
  void line(double x, double y) override { values.insert(values.end(), {1, x, y}); }
  void quad(double x1, double y1, double x, double y) override { values.insert(values.end(), {2, x1, y1, x, y}); }
  void cubic(double x1, double y1, double x2, double y2, double x, double y) override {
    values.insert(values.end(), {3, x1, y1, x2, y2, x, y});
  }
  void close() override { values.push_back(4); }
};

// DejaVu Sans, which the project installs: it has the Latin and Hebrew letters of the rows itself,
// so that no font of the machine is looked up.
const std::string& dejaVuSans() {
  static const std::string font = [] {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    if (!in) throw std::runtime_error("missing font DejaVuSans.ttf");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return font;
}

std::tuple<int, Outline> layOut(const std::string& text) {
  const std::string& font = dejaVuSans();
  Outline out;
  const int result = graphic::layoutText(reinterpret_cast<const unsigned char*>(font.data()), font.size(), text, 64, 0,
                                         0, 0, 0, out);
  return {result, out};
}

class TextLayoutUnderAddressSanitizer : public ::testing::TestWithParam<graphictest::DirectionControlRow> {};

}  // namespace

TEST_P(TextLayoutUnderAddressSanitizer, DirectionControlsDrawOnlyTheLettersAmongThem) {
  const graphictest::DirectionControlRow& row = GetParam();
  const auto [lettersResult, letters] = layOut(row.drawn);
  ASSERT_EQ(lettersResult, 0);
  ASSERT_FALSE(letters.values.empty());
  const auto [result, all] = layOut(row.text);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(all.values, letters.values) << "drawn as " << row.drawn << " alone";
}

INSTANTIATE_TEST_SUITE_P(Rows, TextLayoutUnderAddressSanitizer, ::testing::ValuesIn(graphictest::directionControlRows()),
                         [](const auto& info) { return info.param.name; });

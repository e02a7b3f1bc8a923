// Time the text library takes to lay out one long line in the bundled font: of one font, switching
// fonts at every letter ("a你": the font's own letter, then one from a font on the machine),
// switching direction at every word (Latin and Hebrew), and one letter followed by a long run of
// marks (more than a letter keeps), and a letter followed by direction controls in their thousands
// (the twelve in turn, with a letter every 25 of them, first strong isolates, nested embeddings,
// pops of nothing), and brackets in their tens of thousands in a line of both directions (nested
// round a Hebrew letter, openers then letters, an opener before each letter), each beside the same
// line with its Hebrew letters Latin ones, and a short Latin text as a new text holds. Each at two lengths, so that the cost per letter shows
// whether it grows with the line; then the import of SVG files whose text is an Arabic letter with
// its harakat, or the nested brackets, through the app's importer. Each line is laid out in a process of its own: the first
// layout there is what an app that has just started pays (fresh memory, which some virtual
// machines make slow to touch), the median of the next ones what it pays later. An argument runs
// only the lines whose name holds it (for an instruction count under callgrind, say).
#include <QByteArray>
#include <QFile>
#include <QLibrary>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench_clock.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "graphic.h"
#include "graphic_plugin_ffi/graphic_bindings.h"

namespace {

QByteArray repeat(const char* s, int n) {
  QByteArray out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

long g_segments;
int g_missing;  // letters without a font: marks beyond those a letter keeps

}  // namespace

int main(int argc, char** argv) {
  const QByteArray only = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  GraphicBindings::setLibraryPath(QStringLiteral(GRAPHIC_LIBRARY_PATH));
  QLibrary lib(QStringLiteral(GRAPHIC_LIBRARY_PATH));
  if (!lib.load()) {
    std::fprintf(stderr, "%s\n", qPrintable(lib.errorString()));
    return 1;
  }
  auto layout = reinterpret_cast<decltype(&text_layout)>(lib.resolve("text_layout"));
  QFile f(QStringLiteral(BENCH_FONT_PATH));
  if (!layout || !f.open(QIODevice::ReadOnly)) return 1;
  const QByteArray font = f.readAll();
  // LRE RLE LRO RLO PDF LRI RLI FSI PDI LRM RLM ALM, and 300 of them in turn with a letter every 25.
  const QString twelve = QStringLiteral(u"\u202A\u202B\u202D\u202E\u202C\u2066\u2067\u2068\u2069\u200E\u200F\u061C");
  QString every25;
  for (int i = 0; i < 300; ++i) {
    if (i % 25 == 0) every25 += u'a';
    every25 += twelve[i % 12];
  }
  const QByteArray controls = twelve.toUtf8(), lettersAmongControls = every25.toUtf8();

  struct Line {
    const char* name;
    const char* unit;  // repeated
    int lettersPerUnit;
    const char* first = "";  // before the repeated units
    std::vector<int> lengths = {8000, 16000};
    bool imported = false;  // an SVG file's text, through the app's importer
    // After the repeated units: `middle`, then `closing` as many times as the unit, then `last`.
    const char* middle = "";
    const char* closing = "";
    const char* last = "";
  };
  const Line lines[] = {
      {"short Latin", "Hello world", 11, "", {11, 22}},
      {"one font", "a", 1},
      {"fonts switching (a你)", "a你", 2},
      {"directions switching", "ab שלום ", 8},
      {"a and U+0301 marks", "\u0301", 1, "a", {16000, 100000}},
      {"Arabic letter, harakat", "\u064E", 1, "\u0628", {16000, 100000}},
      {"import: Arabic, harakat", "\u064E", 1, "\u0628", {16000, 100000}, true},
      {"controls in turn", controls.constData(), 12, "a", {7200, 14400}},
      {"controls, a every 25", lettersAmongControls.constData(), 312, "", {7800, 15600}},
      {"FSI", "\u2068", 1, "a", {33000, 66000}},
      {"nested RLE", "\u202B", 1, "a", {20000, 40000}},
      {"PDF PDI", "\u202C\u2069", 2, "a", {20000, 40000}},
      {.name = "( ) round Hebrew", .unit = "(", .lettersPerUnit = 2, .first = "a\u05D0", .lengths = {49980, 99980},
       .middle = "\u05D0", .closing = ")", .last = "a"},
      {.name = "( ) round Latin", .unit = "(", .lettersPerUnit = 2, .first = "ab", .lengths = {49980, 99980},
       .middle = "b", .closing = ")", .last = "a"},
      {.name = "( then letters, Hebrew", .unit = "(", .lettersPerUnit = 2, .first = "a\u05D0",
       .lengths = {50000, 100000}, .closing = "a"},
      {.name = "( then letters, Latin", .unit = "(", .lettersPerUnit = 2, .first = "ab", .lengths = {50000, 100000},
       .closing = "a"},
      {.name = "(a after Hebrew", .unit = "(a", .lettersPerUnit = 2, .first = "a\u05D0", .lengths = {50000, 100000}},
      {.name = "(a after Latin", .unit = "(a", .lettersPerUnit = 2, .first = "ab", .lengths = {50000, 100000}},
      {.name = "import: ( ) round Heb.", .unit = "(", .lettersPerUnit = 2, .first = "a\u05D0",
       .lengths = {49980, 99980}, .imported = true, .middle = "\u05D0", .closing = ")", .last = "a"},
      {.name = "import: ( ) round Latin", .unit = "(", .lettersPerUnit = 2, .first = "ab", .lengths = {49980, 99980},
       .imported = true, .middle = "b", .closing = ")", .last = "a"},
  };
  std::printf("%-24s %8s %10s %12s %14s %10s %8s\n", "line", "letters", "first ms", "then ms", "us per letter",
              "segments", "no font");
  std::fflush(stdout);
  for (const Line& line : lines) {
    if (!QByteArray(line.name).contains(only)) continue;
    for (int letters : line.lengths) {
      const pid_t child = fork();
      if (child < 0) return 1;
      if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
        continue;
      }
      const auto run = [&](const QByteArray& text) {
        g_segments = 0;
        const double t0 = threadCpuMs();
        const int result = layout(
            reinterpret_cast<const unsigned char*>(font.constData()), int(font.size()), text.constData(), 64, 0, 0, 0,
            0, 0, [](double, double) { ++g_segments; }, [](double, double) { ++g_segments; },
            [](double, double, double, double) { ++g_segments; },
            [](double, double, double, double, double, double) { ++g_segments; }, [] { ++g_segments; });
        if (result < 0 || (!*line.first && result != 0)) {
          std::fprintf(stderr, "%s: %d letters without a font\n", line.name, result);
          std::_Exit(1);
        }
        g_missing = result;
        return threadCpuMs() - t0;
      };
      const auto import = [&](const QByteArray& text) {
        const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><text x=\"10\" y=\"80\">") +
                            QString::fromUtf8(text) + QStringLiteral("</text></svg>");
        const double t0 = threadCpuMs();
        const SvgParseResponse r = SvgParse(font).parseToTree(svg).result();
        if (!r.root) {
          std::fprintf(stderr, "%s: not imported\n", line.name);
          std::_Exit(1);
        }
        g_segments = 0;
        g_missing = r.lettersWithoutFont;
        return threadCpuMs() - t0;
      };
      const QByteArray lead = QByteArray(line.first) + line.unit;
      line.imported ? import(lead) : run(lead);  // the machine's fonts are opened
      const int units = letters / line.lettersPerUnit;
      const QByteArray text =
          line.first + repeat(line.unit, units) + line.middle + repeat(line.closing, units) + line.last;
      const auto measure = [&] { return line.imported ? import(text) : run(text); };
      const double first = measure();
      std::vector<double> then;
      double spent = 0;
      while (then.size() < 3 || (spent < 2000 && then.size() < 50)) {
        then.push_back(measure());
        spent += then.back();
      }
      const double m = median(then);
      std::printf("%-24s %8d %10.1f %12.1f %14.2f %10ld %8d\n", line.name, letters, first, m, 1000 * m / letters,
                  g_segments, g_missing);
      std::fflush(stdout);
      std::_Exit(0);
    }
  }
  return 0;
}

// Parsing time of an SVG icon sheet (about 1 MB, generated, or a file given as argument) by the
// SVG library, the time of a full walk of the parsed tree through its callbacks, the time the
// library takes to refuse hostile documents at its limits (size, depth, expansion, style rules),
// and the time of documents whose <use> copies repeat work (hidden elements, long styles, texts).
#include <QByteArray>
#include <QFile>
#include <QLibrary>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "bench_clock.h"
#include "graphic.h"

namespace {

// Builds the sheet by appending icons until the text reaches targetBytes, so the result overshoots
// by up to one icon plus the closing tag. Nothing is random: the same target gives the same bytes,
// which keeps timings comparable between runs.
QByteArray iconSheet(qsizetype targetBytes) {
  QByteArray svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "width=\"2400\" height=\"2400\" viewBox=\"0 0 2400 2400\">\n<style>\n";
  // The colours climb from 102030 in fixed steps (class 1 gets 132537) and stay at six hex digits
  // up to class 39, so right(6) cuts nothing off. Stroke widths cycle through 1, 2 and 3.
  for (int i = 0; i < 40; ++i)
    svg += ".st" + QByteArray::number(i) + "{fill:#" + QByteArray::number(0x102030 + i * 0x030507, 16).right(6) +
           ";stroke:#333;stroke-width:" + QByteArray::number(1 + i % 3) + "}\n";
  svg += "</style>\n<defs>\n";
  for (int i = 0; i < 20; ++i)
    svg += "<symbol id=\"sym" + QByteArray::number(i) +
           "\" viewBox=\"0 0 24 24\"><path d=\"M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20zm0 4l" +
           QByteArray::number(i % 5 + 1) + " 6h-2v6h-2v-6h-2z\"/></symbol>\n";
  svg += "</defs>\n";
  int icon = 0;
  while (svg.size() < targetBytes) {
    // Icons fill rows of 50 in cells of 48 units. Icon 123 lands at x = 23 * 48 = 1104 and y = 2 *
    // 48 = 96; from icon 2,500 on, y wraps to 0 and the icons overlap earlier ones instead of
    // leaving the view box.
    const int x = (icon % 50) * 48, y = (icon / 50) * 48 % 2400;
    const QByteArray cls = "st" + QByteArray::number(icon % 40);
    svg += "<g id=\"icon" + QByteArray::number(icon) + "\" transform=\"translate(" + QByteArray::number(x) + " " +
           QByteArray::number(y) + ")\">\n";
    svg += "  <path class=\"" + cls +
           "\" d=\"M4.5 10.25C4.5 6.79 7.29 4 10.75 4S17 6.79 17 10.25c0 1.52-.54 2.91-1.44 "
           "4l4.6 4.59a.75.75 0 1 1-1.06 1.06l-4.6-4.6A6.22 6.22 0 0 1 10.75 16.5 6.25 6.25 0 0 1 4.5 "
           "10.25zm6.25-4.75a4.75 4.75 0 1 0 0 9.5 4.75 4.75 0 0 0 0-9.5z\"/>\n";
    svg += "  <rect x=\"2\" y=\"30\" width=\"20\" height=\"12\" rx=\"3\" fill=\"#fafafa\" stroke=\"#222\"/>\n";
    svg += "  <circle cx=\"36\" cy=\"36\" r=\"6\" style=\"fill:rgb(200,40,40);fill-opacity:.8\"/>\n";
    svg += "  <polygon points=\"30,4 44,4 44,18 37,24 30,18\" class=\"" + cls + "\"/>\n";
    svg += "  <path d=\"M26 26q4 -6 8 0t8 0\" fill=\"none\" stroke=\"currentColor\"/>\n";
    // Every tenth icon adds a reference to a symbol: icons 0, 10, 20 and 30 point at sym0, sym10,
    // sym0 and sym10.
    if (icon % 10 == 0)
      svg += "  <use xlink:href=\"#sym" + QByteArray::number(icon % 20) + "\" x=\"24\" width=\"24\" height=\"24\"/>\n";
    svg += "</g>\n";
    ++icon;
  }
  svg += "</svg>\n";
  return svg;
}

// Looks a function up by name in the loaded library and casts it to F. Callers take F from the
// header's declaration with decltype, which does not evaluate the function and so needs no linking
// against it. A missing name ends the program, so callers use the result unchecked.
template <typename F>
F sym(QLibrary& lib, const char* name) {
  auto f = reinterpret_cast<F>(lib.resolve(name));
  if (!f) {
    std::fprintf(stderr, "missing symbol %s\n", name);
    std::exit(1);
  }
  return f;
}

QByteArray repeat(const QByteArray& s, int n) {
  QByteArray out;
  // Reserving the full size first avoids regrowing the buffer, which matters for the 50 MB path
  // below.
  out.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The documents the hostile tests refuse, each just past one limit.
std::vector<std::pair<const char*, QByteArray>> hostileDocuments() {
  std::vector<std::pair<const char*, QByteArray>> out;
  // Ten million segments of 5 bytes each make the 50,000,000 bytes.
  out.push_back({"50 MB path", "<svg><path d=\"M0 0" + repeat(" L1 2", 10'000'000) + "\"/></svg>"});
  out.push_back({"deep groups", "<svg>" + repeat("<g>", 300) + repeat("</g>", 300) + "</svg>"});
  out.push_back({"very deep", "<svg>" + repeat("<x>", 200000) + repeat("</x>", 200000) + "</svg>"});
  out.push_back({"deep tspans", "<svg><text>" + repeat("<tspan>", 1000) + "a" + repeat("</tspan>", 1000) +
                                    "</text></svg>"});
  // Each level holds ten uses of the level below, so l9 stands for 10^9 copies of one path
  // although the document has just 91 use elements.
  QByteArray bomb = "<svg><defs><path id=\"l0\" d=\"M0 0L1 1\"/>";
  for (int i = 1; i <= 9; ++i) {
    bomb += "<g id=\"l" + QByteArray::number(i) + "\">";
    for (int k = 0; k < 10; ++k) bomb += "<use href=\"#l" + QByteArray::number(i - 1) + "\"/>";
    bomb += "</g>";
  }
  out.push_back({"use bomb", bomb + "</defs><use href=\"#l9\"/></svg>"});
  // Here every link has a single use, so nothing multiplies; the cost lies in following 400
  // references one after another.
  QByteArray chain = "<svg><defs><path id=\"u0\" d=\"M0 0L1 1\"/>";
  for (int i = 1; i <= 400; ++i)
    chain += "<use id=\"u" + QByteArray::number(i) + "\" href=\"#u" + QByteArray::number(i - 1) + "\"/>";
  out.push_back({"use chain", chain + "</defs><use href=\"#u400\"/></svg>"});
  // With 20,000 rules and 20,000 elements of the same class, trying every rule on every element
  // would take 400 million matches.
  out.push_back({"style sheet", "<svg><style>" + repeat(".a{fill:red}", 20000) + "</style>" +
                                    repeat("<rect class=\"a\" width=\"1\" height=\"1\"/>", 20000) + "</svg>"});
  return out;
}

// Documents that make <use> copies of costly elements, and 1 MB made only of copies.
std::vector<std::pair<const char*, QByteArray>> copyDocuments() {
  std::vector<std::pair<const char*, QByteArray>> out;
  // 340 hidden elements reached by 10^5 copies (7.8 KB).
  QByteArray hidden = "<svg><defs><g id=\"l0\">" + repeat("<rect display=\"none\"/>", 340) + "</g>";
  // Five levels of ten uses reach l0 10^5 times, which makes 34 million hidden rectangles if every
  // copy is visited.
  for (int i = 1; i <= 5; ++i)
    hidden += "<g id=\"l" + QByteArray::number(i) + "\">" + repeat("<use href=\"#l" + QByteArray::number(i - 1) + "\"/>", 10) +
              "</g>";
  out.push_back({"hidden", hidden + "</defs><use href=\"#l5\"/></svg>"});
  // A style of 20,000 declarations used 1,000 times (196 KB).
  out.push_back({"long style", "<svg><defs><path id=\"p\" d=\"M0 0L1 1\" style=\"" + repeat("fill:red;", 20000) +
                                   "\"/></defs>" + repeat("<use href=\"#p\"/>", 1000) + "</svg>"});
  // A text of 20,000 tspans used 20,000 times (780 KB).
  out.push_back({"tspans", "<svg><defs><text id=\"t\">" + repeat("<tspan>a</tspan>", 20000) + "</text></defs>" +
                               repeat("<use href=\"#t\"/>", 20000) + "</svg>"});
  // Copies of a hidden element with 1,000 attributes, and of groups with a long transform.
  QByteArray attrs;
  // The names a0 to a999 differ because XML does not allow an attribute twice on one element.
  for (int i = 0; i < 1000; ++i) attrs += " a" + QByteArray::number(i) + "=\"\"";
  out.push_back({"attributes", "<svg><defs><rect id=\"r\" display=\"none\"" + attrs + "/></defs>" +
                                   repeat("<use href=\"#r\"/>", 50000) + "</svg>"});
  out.push_back({"transforms", "<svg><defs><g id=\"g\" transform=\"" + repeat("translate(1 1) ", 1000) +
                                   "\"/></defs>" + repeat("<use href=\"#g\"/>", 50000) + "</svg>"});
  // 1 MB of copies of one path.
  QByteArray flat = "<svg><defs><path id=\"p\" d=\"M0 0L1 1\"/></defs>";
  while (flat.size() < 1024 * 1024) flat += "<use href=\"#p\"/>";
  // A use takes 16 bytes here, so the megabyte holds about 65,500 copies, all side by side with no
  // nesting.
  out.push_back({"1 MB of uses", flat + "</svg>"});
  // 1 MB of copies of copies: each use draws the one before it, ten times over.
  QByteArray nested = "<svg><defs><path id=\"u0\" d=\"M0 0L1 1\"/>";
  // The loop is bounded by size rather than by depth. The use at the end draws u8, which already
  // stands for 10^8 paths; the higher levels add text to parse but are not reached from it.
  for (int i = 1; nested.size() < 1024 * 1024; ++i)
    nested += "<g id=\"u" + QByteArray::number(i) + "\">" + repeat("<use href=\"#u" + QByteArray::number(i - 1) + "\"/>", 10) +
              "</g>";
  out.push_back({"1 MB nested", nested + "</defs><use href=\"#u8\"/></svg>"});
  return out;
}

// The library takes plain function pointers, and only lambdas without captures convert to those,
// so the callbacks pass their results through these globals. Callers set g_tree to null before a
// parse, so a tree left from an earlier run cannot be taken for a new one.
ResvgRenderTree* g_tree;
long g_count;

}  // namespace

int main(int argc, char** argv) {
  QByteArray svg;
  if (argc > 1) {
    QFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", argv[1]);
      return 1;
    }
    svg = f.readAll();
  } else {
    svg = iconSheet(1024 * 1024);
  }
  // The path is a macro set outside this source. The library is opened at run time, and all its
  // functions are reached through sym().
  QLibrary lib(QStringLiteral(GRAPHIC_LIBRARY_PATH));
  if (!lib.load()) {
    std::fprintf(stderr, "%s\n", qPrintable(lib.errorString()));
    return 1;
  }
  auto parse = sym<decltype(&resvg_parse_tree_from_data)>(lib, "resvg_parse_tree_from_data");
  auto destroy = sym<decltype(&graphic_tree_destroy)>(lib, "graphic_tree_destroy");
  auto iterTree = sym<decltype(&iter_tree_node)>(lib, "iter_tree_node");
  auto segments = sym<decltype(&iter_path_segments)>(lib, "iter_path_segments");
  auto style = sym<decltype(&path_style)>(lib, "path_style");
  auto transform = sym<decltype(&path_transform)>(lib, "path_transform");
  // The walk's callbacks cannot capture, but a lambda may name a static local without capturing
  // it. That is why the functions called inside them are static here or copied into statics below.
  static auto pathDestroy = sym<decltype(&resvg_path_destroy)>(lib, "resvg_path_destroy");
  static auto groupDestroy = sym<decltype(&resvg_group_destroy)>(lib, "resvg_group_destroy");
  static decltype(segments) s_segments = segments;
  static decltype(style) s_style = style;
  static decltype(transform) s_transform = transform;

  using Clock = std::chrono::steady_clock;
  std::vector<double> parseMs, walkMs;
  long walked = 0;
  // The first of the 21 runs warms up caches and is dropped, leaving 20 samples.
  for (int run = 0; run < 21; ++run) {
    g_tree = nullptr;
    const auto t0 = Clock::now();
    const int code = parse(svg.constData(), int(svg.size()), nullptr, [](ResvgRenderTree* t) { g_tree = t; },
                           [](const char* m) { std::fprintf(stderr, "parse error: %s\n", m); });
    const auto t1 = Clock::now();
    // Both checks are needed before the walk: the return code reports success, while the tree
    // itself arrives through the callback.
    if (code != 0 || !g_tree) return 1;
    g_count = 0;
    // The group and path callbacks destroy the handles they are given, so that cost is part of the
    // walk time.
    iterTree(
        g_tree, [](ResvgRenderGroup* g) { ++g_count, groupDestroy(g); },
        [](ResvgRenderPath* p) {
          ++g_count;
          // Every segment adds one to the same counter as the nodes, so the printed total mixes
          // groups, paths and segments.
          s_segments(p, [](double, double) { ++g_count; }, [](double, double) { ++g_count; },
                     [](double, double, double, double, double, double) { ++g_count; }, [] { ++g_count; });
          // The transform and style callbacks are empty: the calls are made for their cost, and
          // the values are dropped.
          s_transform(p, [](double, double, double, double, double, double) {});
          s_style(p, [](int, int, int, int, int) {}, [](int, int, int, int, double) {});
          pathDestroy(p);
        },
        nullptr, nullptr);
    // The clock stops before the tree is destroyed, so freeing it counts in neither figure.
    const auto t2 = Clock::now();
    destroy(g_tree);
    // The skip comes after destroy(), so the warm-up tree is freed too.
    if (run == 0) continue;  // warm-up
    parseMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    walkMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    walked = g_count;
  }
  std::printf("document: %.2f MB\n", svg.size() / (1024.0 * 1024.0));
  std::printf("nodes and segments walked: %ld\n", walked);
  std::printf("parse: median %.1f ms (min %.1f ms) over %zu runs\n", median(parseMs),
              *std::min_element(parseMs.begin(), parseMs.end()), parseMs.size());
  std::printf("walk:  median %.1f ms\n", median(walkMs));

  std::printf("hostile documents, refused (median of 5 runs):\n");
  // The documents are all built before the loop starts and live until it ends, so their
  // construction stays out of the timings.
  for (const auto& [name, doc] : hostileDocuments()) {
    std::vector<double> ms;
    for (int run = 0; run < 5; ++run) {
      g_tree = nullptr;
      const auto t0 = Clock::now();
      // The message callback is empty because an error is the expected outcome here.
      const int code = parse(doc.constData(), int(doc.size()), nullptr, [](ResvgRenderTree* t) { g_tree = t; },
                             [](const char*) {});
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (g_tree) destroy(g_tree);
      // Only -1 counts as a refusal; success or any other code ends the program with 1, so this
      // part also works as a check of the limits.
      if (code != -1) {
        std::fprintf(stderr, "%s was accepted\n", name);
        return 1;
      }
    }
    std::printf("  %-12s %8.1f ms\n", name, median(ms));
  }

  auto units = sym<decltype(&graphic_last_parse_units)>(lib, "graphic_last_parse_units");
  std::printf("documents of copies (median of 5 runs):\n");
  for (const auto& [name, doc] : copyDocuments()) {
    std::vector<double> ms, cpuMs;
    // The code is declared outside the runs because the verdict is printed after them; it holds
    // the result of the fifth run.
    int code = 0;
    for (int run = 0; run < 5; ++run) {
      g_tree = nullptr;
      // CPU time is taken beside wall time, and its interval encloses the wall clock's. A wall
      // time well above it means the thread was waiting rather than working.
      const double c0 = threadCpuMs();
      const auto t0 = Clock::now();
      code = parse(doc.constData(), int(doc.size()), nullptr, [](ResvgRenderTree* t) { g_tree = t; },
                   [](const char*) {});
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      cpuMs.push_back(threadCpuMs() - c0);
      if (g_tree) destroy(g_tree);
    }
    // Unlike the hostile documents, these may be imported or refused; both are reported and
    // neither stops the program. units() is called after the fifth run, before another document is
    // parsed.
    std::printf("  %-14s %7.0f KB %8.1f ms (cpu %6.1f ms)  %s after %lld units\n", name, doc.size() / 1024.0,
                median(ms), median(cpuMs), code == 0 ? "imported" : "refused", units());
  }
  return 0;
}

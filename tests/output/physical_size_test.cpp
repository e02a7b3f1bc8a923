// A file sized in physical units keeps its size. Imported through the file road onto the design
// page, its folder's size fields show the millimetres the file gives, and MAKE's cut task carries
// the same size in points (72 an inch). Plain numbers and px stay one board unit each (10808 / 150
// an inch), as the app's own designs and assets are written.
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>

#include "core/graphic/common/size_unit.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "core/provider/cut_task_provider.h"
#include "core/provider/output_provider.h"
#include "foundation/utils/number_text.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_controller.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/device/output_config/output_config_controller.h"
#include "pages/device/output_config/output_config_view.h"
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_layers/cutting_layers_widget.h"
#include "platform/path/path_svg.h"
#include "simulated_machine_fixture.h"
#include "widgets/button/toggle_switch_button.h"

namespace {

// About 72.053 units an inch, close to the 72 points an inch of the cut task but not equal: 300
// units come out as 299.78 points.
constexpr double kBoardUnitsPerInch = 10808.0 / 150;

// The expected size is that of the drawn shape, not of the document: the "in" case is a 3 by 2
// inch page holding a 2 by 1 inch rectangle.
struct SizedFile {
    const char* name;
    const char* svg;  // the document element's attributes and its content
    double widthInches, heightInches;
};

constexpr double units(double n) { return n / kBoardUnitsPerInch; }

// Each text starts inside the opening svg tag, which the test writes in front of it along with the
// closing tag at the end. An entry that begins with ">" therefore has no size or viewBox of its
// own. In "ptViewBox", 144pt over a viewBox 2 wide makes one unit 72pt, so the rectangle is 2
// inches wide.
const SizedFile kFiles[] = {
    {"mmViewBox", R"svg(width="100mm" height="50mm" viewBox="0 0 100 50"><rect width="100" height="50"/>)svg",
     100 / 25.4, 50 / 25.4},
    {"mm", R"svg(width="100mm" height="50mm"><rect width="100mm" height="50mm"/>)svg", 100 / 25.4, 50 / 25.4},
    {"cmViewBox", R"svg(width="10cm" height="5cm" viewBox="0 0 1000 500"><rect width="1000" height="500"/>)svg",
     10 / 2.54, 5 / 2.54},
    {"cm", R"svg(><rect x="1cm" y="1cm" width="10cm" height="5cm"/>)svg", 10 / 2.54, 5 / 2.54},
    {"mmNested", R"svg(><svg width="100mm" height="50mm" viewBox="0 0 10 5"><rect width="10" height="5"/></svg>)svg",
     100 / 25.4, 50 / 25.4},
    {"inViewBox", R"svg(width="2in" height="1in" viewBox="0 0 200 100"><rect width="200" height="100"/>)svg", 2, 1},
    {"in", R"svg(width="3in" height="2in"><rect width="2in" height="1in"/>)svg", 2, 1},
    {"ptViewBox", R"svg(width="144pt" height="72pt" viewBox="0 0 2 1"><rect width="2" height="1"/>)svg", 2, 1},
    {"pt", R"svg(><g transform="translate(10 10)"><rect width="144pt" height="72pt"/></g>)svg", 2, 1},
    {"pxViewBox", R"svg(width="300px" height="150px" viewBox="0 0 600 300"><rect width="600" height="300"/>)svg",
     units(300), units(150)},
    {"px", R"svg(><rect width="300px" height="150px"/>)svg", units(300), units(150)},
    {"plainViewBox", R"svg(width="300" height="150" viewBox="0 0 300 150"><rect width="300" height="150"/>)svg",
     units(300), units(150)},
    {"plain", R"svg(><rect width="300" height="150"/>)svg", units(300), units(150)},
};

// GoogleTest finds this overload by its name and prints the case's name in messages instead of the
// raw bytes.
void PrintTo(const SizedFile& f, std::ostream* os) { *os << f.name; }

// The union of the bounds of the drawn paths of a device document (a bare move marks the origin).
QRectF drawnBounds(const QString& deviceSvg) {
    // The word boundary before d keeps an attribute such as id="..." from being taken for path
    // data.
    static const QRegularExpression data(QStringLiteral("<path [^>]*\\bd=\"([^\"]*)\""));
    QRectF all;
    for (auto it = data.globalMatch(deviceSvg); it.hasNext();) {
        const QRectF b = PathSvg::fromPathData(it.next().captured(1)).tightBounds();
        // One positive side is enough, so a straight horizontal or vertical line counts, while a
        // bare move has no extent and adds nothing.
        if (b.width() > 0 || b.height() > 0) all = all.isNull() ? b : all.united(b);
    }
    return all;
}

}  // namespace

class PhysicalSizeImport : public SimulatedMachineTest, public ::testing::WithParamInterface<SizedFile> {};

TEST_P(PhysicalSizeImport, keepsItsSizeInTheFieldsAndInTheCutTask) {
    const SizedFile& f = GetParam();
    connectUsb();
    center().sizeUnit = SizeUnit::mm;
    build();
    const QString path = dir.filePath(QStringLiteral("sized.svg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(R"svg(<svg xmlns="http://www.w3.org/2000/svg" )svg") + f.svg + "</svg>");
    // Closing writes out what is still buffered, so the import reads the complete file.
    file.close();
    QFuture<LocalFileType> done = LayerCommonOperation().localFileHandle(path);
    ASSERT_TRUE(testutil::waitUntil([&] { return done.isFinished(); }));
    ASSERT_EQ(done.result(), LocalFileType::svg);
    const LayerList design = provider().getLayers();
    ASSERT_EQ(design.size(), 1u);

    // The size fields of the folder, in millimetres.
    select(design);
    testutil::drainEvents();
    LayerToolBarController& fields = *page->topToolBar()->controller();
    // The fields are compared as text with two decimals, after turning inches back into
    // millimetres.
    EXPECT_EQ(fields.widthController.text(), NumberText::fixed(f.widthInches * 25.4, 2));
    EXPECT_EQ(fields.heightController.text(), NumberText::fixed(f.heightInches * 25.4, 2));

    // MAKE, DRAW, the one colour group ticked, ADD_TO_TASK: the task's document in points.
    QPushButton* make = page->topToolBar()->makeButton();
    ASSERT_TRUE(testutil::waitUntil([&] { return make->isEnabled(); }));
    QTest::mouseClick(make, Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return page->outputOverlay() != nullptr; }));
    OutputConfigView* out = page->outputOverlay();
    // Each file draws in a single colour, so exactly one group is expected, and row 0 below is
    // that group.
    ASSERT_TRUE(testutil::waitUntil([&] { return out->controller()->colorGroups.size() == 1; }));
    auto* mode = out->workModeSwitch();
    ASSERT_TRUE(mode);
    // Segment 1 is drawing, which shows the group list without a cutting mode being chosen first.
    QTest::mouseClick(mode, Qt::LeftButton, {}, mode->segmentRects()[1].center().toPoint());
    ASSERT_TRUE(testutil::waitUntil([&] { return app->outputProvider()->isPainting(); }));
    _CuttingLayersWidget* rows = out->cuttingLayers();
    ASSERT_TRUE(rows);
    // The list has to be on screen before it is clicked, since the check box is hit by its
    // position in the painted rows.
    ASSERT_TRUE(testutil::waitUntil([&] { return rows->isVisible() && rows->rowsView()->isVisible(); }));
    QTest::mouseClick(rows->rowsView(), Qt::LeftButton, {}, rows->checkRect(0).center());
    ASSERT_TRUE(testutil::waitUntil([&] { return out->controller()->addToTaskEnabled(); }));
    QTest::mouseClick(out->addToTaskButton(), Qt::LeftButton);
    ASSERT_EQ(app->cutTaskProvider()->cutTaskList.size(), 1);
    const QRectF drawn = drawnBounds(app->cutTaskProvider()->cutTaskList[0]->cutArgs->svg);
    // 100 mm is 3.937 inches, or 283.46 points. The tolerance of 0.01 is tight enough to tell
    // points from board units, which differ by 0.22 at 300 units.
    EXPECT_NEAR(drawn.width(), f.widthInches * 72, 0.01);
    EXPECT_NEAR(drawn.height(), f.heightInches * 72, 0.01);
}

// The names serve as test name suffixes, so they stay unique and purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(Units, PhysicalSizeImport, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

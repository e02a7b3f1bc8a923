// The colour-group list: rows and heights, selection on the board, the agreement check and the
// hub callbacks that write into the selected rows.
#include <QScrollArea>

#include "output_page_fixture.h"

namespace {

using opfx::kBlue;
using opfx::kGreen;
using opfx::kRed;

// Builds one shape per colour, in the order given. x moves on by 30 each time, so the shapes start
// at 0, 30, 60 and so on.
LayerList shapesOfColours(const std::vector<QRgb>& colours) {
    LayerList out;
    double x = 0;
    for (QRgb c : colours) {
        out.push_back(opfx::shape(x, 10, 20, c));
        x += 30;
    }
    return out;
}

// Each pair becomes one cut entry of key and value, with its third member left empty. Without
// pairs the material exists but has no entries, which is not the same as a row with no material at
// all.
MaterialInfoPtr materialWith(const char* id, const char* name, std::vector<std::pair<const char*, const char*>> values = {}) {
    auto m = std::make_shared<MaterialInfoModel>();
    m->id = QString::fromLatin1(id);
    m->materialName = QString::fromLatin1(name);
    QList<MaterialCutVOModel> entries;
    for (const auto& [k, v] : values) entries.append({QString::fromLatin1(k), QString::fromLatin1(v), std::nullopt});
    m->materialCutVO = entries;
    return m;
}

// The id doubles as the size's name, so two sizes made with different ids differ in both.
MaterialSizePtr sizeWith(const char* id) {
    auto s = std::make_shared<MaterialSizeModel>();
    s->id = QString::fromLatin1(id);
    s->scantlingName = QString::fromLatin1(id);
    return s;
}

PatternPtr penMode() {
    auto p = std::make_shared<PatternInfoModel>();
    p->code = QStringLiteral("PAINTING");
    p->name = QStringLiteral("PEN");
    return p;
}

}  // namespace

// Two heights are told apart here: that of the scroll area, which stops at 304, and that of the
// rows inside it, which goes on growing. A folded group takes 58 and each unfolded layer row 40.
TEST_F(OutputPageTest, listHeightGrowsPerGroupUpToItsCapAndExpandingAddsLayerRows) {
    struct Row {
        const char* name;
        int groups;
        double want;
    };
    // Five groups need 5 * 58 = 290 and still fit. Six would need 348, so they already stop at
    // 304, as eight do.
    const Row cases[] = {{"five groups", 5, 290}, {"six groups", 6, 304}, {"eight groups", 8, 304}};
    for (const Row& r : cases) {
        std::vector<QRgb> colours;
        // i + 1 gives every shape a different opaque colour, from 0xFF000001 up. Equal colours
        // would fall into one group and the group count would be wrong.
        for (int i = 0; i < r.groups; ++i) colours.push_back(0xFF000000u | QRgb(i + 1));
        boardWith(shapesOfColours(colours));
        openOutput();
        makeList();
        EXPECT_EQ(state().listHeight, r.want) << r.name;
        list->resize(500, 600);
        list->show();
        EXPECT_EQ(list->scrollArea()->height(), int(r.want)) << r.name;
        // Eight groups keep their full 464 inside a window of 304; the rest is reached by
        // scrolling.
        EXPECT_EQ(list->rowsView()->height(), r.groups * 58) << r.name << ": taller rows scroll";
        // Taken down from user to used: first the list, then the controller, then the board. The
        // next case then builds its own three from the start.
        list.reset();
        controller->close();
        controller.reset();
        app->deleteCanvasBoardById(board->id);
    }

    // Two groups, red holding four shapes: expanding adds 40 per layer row, up to the cap.
    boardWith({opfx::shape(0, 0, 10, kRed), opfx::shape(20, 0, 10, kRed), opfx::shape(40, 0, 10, kBlue),
               opfx::shape(60, 0, 10, kRed), opfx::shape(80, 0, 10, kRed)});
    openOutput();
    makeList();
    // Two group rows plus five layer rows. Folded layer rows are in the list as well but add no
    // height, hence 2 * 58 = 116 below.
    ASSERT_EQ(rows().size(), 7);
    EXPECT_EQ(state().listHeight, 116);
    state().expandLayer(groupRow(kBlue));
    EXPECT_EQ(state().listHeight, 116 + 40);
    // The flag is set on the group row and on its layer rows alike, while red's rows stay folded.
    for (const CutLayerTreeEntry& r : rows()) EXPECT_EQ(r.expanded, r.color() == kBlue);
    // Red's four layers would bring 156 + 4 * 40 = 316, which is cut to 304.
    state().expandLayer(groupRow(kRed));
    EXPECT_EQ(state().listHeight, 304) << "capped";
    // Folding must return to 156. Taking 160 off the capped 304 would give 144, so the height has
    // to come from the rows and not from the last height shown.
    state().expandLayer(groupRow(kRed));
    EXPECT_EQ(state().listHeight, 156) << "folding red back";
}

// Red's two shapes have a blue one between them, so a group is held together by colour and not by
// neighbouring places on the board.
TEST_F(OutputPageTest, selectingAGroupSelectsItsRowsAndTheBoardShowsExactlyTheSelectedGroupsLayers) {
    auto r1 = opfx::shape(0, 0, 10, kRed), b1 = opfx::shape(20, 0, 10, kBlue), r2 = opfx::shape(40, 0, 10, kRed),
         g1 = opfx::shape(60, 0, 10, kGreen);
    boardWith({r1, b1, r2, g1});
    openOutput();
    makeList();
    list->show();

    clickCheck(groupRow(kRed));
    // The loop runs over layer rows too: a click on the group's box marks the group row and every
    // layer row of that colour.
    for (const CutLayerTreeEntry& r : rows()) EXPECT_EQ(r.selected, r.color() == kRed);
    EXPECT_EQ(boardSelection(), (LayerList{r1, r2}));
    EXPECT_EQ(board->selectProvider->mode, SelectorMode::multiple);
    EXPECT_TRUE(controller->hasSelectedLayer);
    // One click gives exactly one report, and a group selected alone agrees with itself, so the
    // report is true.
    EXPECT_EQ(reports, std::vector<bool>{true});

    clickCheck(groupRow(kGreen));
    EXPECT_EQ(boardSelection(), (LayerList{r1, r2, g1}));
    // A second click on a selected group takes only that group out; green stays selected on the
    // board.
    clickCheck(groupRow(kRed));
    EXPECT_EQ(boardSelection(), (LayerList{g1}));
    clickCheck(groupRow(kGreen));
    EXPECT_TRUE(boardSelection().empty());
    EXPECT_FALSE(controller->hasSelectedLayer);
}

TEST_F(OutputPageTest, selectAllMarkFollowsTheFirstGroupOnly) {
    auto r1 = opfx::shape(0, 0, 10, kRed), b1 = opfx::shape(20, 0, 10, kBlue), g1 = opfx::shape(40, 0, 10, kGreen);
    boardWith({r1, b1, g1});
    openOutput();
    makeList();
    list->show();
    QTest::mouseClick(list->selectAllBox(), Qt::LeftButton);
    EXPECT_TRUE(state().isSelectAll);
    EXPECT_EQ(boardSelection(), (LayerList{r1, b1, g1}));
    EXPECT_TRUE(controller->hasSelectedLayer);

    // selectLayer toggles, so after select-all this call deselects blue.
    state().selectLayer(groupRow(kBlue));
    EXPECT_TRUE(state().isSelectAll) << "deselecting the second group keeps the mark";
    state().selectLayer(groupRow(kRed));
    EXPECT_FALSE(state().isSelectAll) << "deselecting the first clears it";

    // Green is still selected here and the mark is off. The first call therefore selects
    // everything and sets the mark, and the second clears both, green included.
    state().selectAllLayers();
    state().selectAllLayers();
    EXPECT_FALSE(state().isSelectAll);
    EXPECT_TRUE(boardSelection().empty()) << "clearing the mark leaves nothing selected";
    EXPECT_FALSE(controller->hasSelectedLayer);
}

// Two selected groups agree when their materials match or, with the pen, when their material sizes
// match. Agreement loads the rows' values into the hub; disagreement empties the hub's material,
// brand, size and mirror.
TEST_F(OutputPageTest, agreementOfTheSelectedGroupsLoadsOrClearsTheHub) {
    const MaterialInfoPtr vinyl = materialWith("m1", "VINYL"), paper = materialWith("m2", "PAPER");
    struct Row {
        const char* name;
        MaterialInfoPtr red, blue;
        MaterialSizePtr redSize, blueSize;
        bool pen;
        bool want;
    };
    const MaterialSizePtr a4 = sizeWith("s1");
    // The two pen cases are chosen to separate the rules: different materials of one size agree,
    // while the same material in two sizes does not.
    const Row cases[] = {
        {"same type", vinyl, vinyl, nullptr, nullptr, false, true},
        {"different types", vinyl, paper, nullptr, nullptr, false, false},
        {"one without material", vinyl, nullptr, nullptr, nullptr, false, false},
        {"both without material", nullptr, nullptr, nullptr, nullptr, false, true},
        {"pen drawing, different types of one size", vinyl, paper, a4, a4, true, true},
        {"pen drawing, different sizes", vinyl, vinyl, a4, sizeWith("s2"), true, false},
    };
    boardWith({opfx::shape(0, 0, 10, kRed), opfx::shape(20, 0, 10, kBlue)});
    openOutput();
    for (const Row& c : cases) {
        // Each case needs new, unselected rows. On the old ones the two selectLayer calls below
        // would deselect what the previous case had selected.
        makeList();
        hub().cutMode = c.pen ? penMode() : kCutMode();
        // The hub outlives the cases, and a disagreement empties it, so it is filled again each
        // time. Paper is never red's material in the cases that agree, so a load that did not
        // happen would show.
        hub().cutBrand = kHvnBrand();
        hub().cutMaterialSize = a4;
        hub().cutMaterialType = paper;
        rows()[groupRow(kRed)].material = c.red;
        rows()[groupRow(kRed)].materialSize = c.redSize;
        rows()[groupRow(kBlue)].material = c.blue;
        rows()[groupRow(kBlue)].materialSize = c.blueSize;
        // Only blue, the last row selected, is set to mirror. A true value in the hub thus comes
        // from the last row, and a false one after a disagreement means it was cleared.
        rows()[groupRow(kBlue)].mirror = true;
        state().selectLayer(groupRow(kRed));
        state().selectLayer(groupRow(kBlue));
        // Selecting red alone already sends a report, so only the latest one speaks for both
        // groups.
        EXPECT_EQ(reports.back(), c.want) << c.name;
        if (c.want) {
            EXPECT_EQ(hub().cutMaterialType, c.red) << c.name << ": the first row's material";
            // This compares pointers: the hub holds the very set of the last row, not a copy with
            // equal values.
            EXPECT_EQ(hub().cutArgs, rows()[groupRow(kBlue)].cutArgs) << c.name << ": the last row's own set";
            EXPECT_TRUE(hub().cutLayerMirror) << c.name;
        } else {
            EXPECT_FALSE(hub().cutMaterialType) << c.name;
            EXPECT_FALSE(hub().cutBrand) << c.name;
            EXPECT_FALSE(hub().cutMaterialSize) << c.name;
            EXPECT_FALSE(hub().cutLayerMirror) << c.name;
        }
    }
}

TEST_F(OutputPageTest, hubWritesLandInTheSelectedRowsWithStandardValuesAndFallbacks) {
    boardWith({opfx::shape(0, 0, 10, kRed), opfx::shape(20, 0, 10, kBlue)});
    openOutput();
    makeList();
    // Each colour has a single shape, so red + 1 is red's only layer row.
    const int red = groupRow(kRed), blue = groupRow(kBlue);
    state().selectLayer(red);
    // One group selected: the hub edits that row's own set.
    hub().cutArgs->speed = QStringLiteral("7");
    EXPECT_EQ(rows()[red].cutArgs->speed, "7");
    EXPECT_EQ(rows()[red + 1].cutArgs->speed, "5") << "the layer row keeps its own set";

    // Custom values go in as typed.
    hub().cutParameterType = CutParameterType::custom;
    // The numbers are rounded to whole ones and stored as text: 455.5 becomes "456" and 4.4
    // becomes "4". The write also carries the hub's parameter type into the rows.
    hub().updateCutPressureSpeedTimes(455.5, 4.4, 2);
    for (int i : {red, red + 1}) {
        EXPECT_EQ(rows()[i].cutArgs->pressure, "456");
        EXPECT_EQ(rows()[i].cutArgs->speed, "4");
        EXPECT_EQ(rows()[i].cutArgs->repeat, "2");
        EXPECT_EQ(rows()[i].parameterType, CutParameterType::custom);
    }
    EXPECT_NE(rows()[red].cutArgs, hub().cutArgs) << "each row now has a copy";
    EXPECT_EQ(rows()[blue].cutArgs->pressure, "230") << "unselected rows keep theirs";

    // Standard values: the material's, each falling back on its own.
    struct Case {
        const char* name;
        MaterialInfoPtr material;
        const char *pressure, *speed, *repeat;
    };
    // The material's pressDefault, speedDefault and cuttingNumber fill pressure, speed and repeat.
    // A missing entry is replaced by 230, 5 or 1 without touching the others.
    const Case cases[] = {
        {"no material", nullptr, "230", "5", "1"},
        {"full material", materialWith("m", "M", {{"pressDefault", "400"}, {"speedDefault", "8"}, {"cuttingNumber", "3"}}),
         "400", "8", "3"},
        {"pressure only", materialWith("m", "M", {{"pressDefault", "10"}}), "10", "5", "1"},
    };
    // The order of the cases matters. "pressure only" runs after "full material", so speed and
    // repeat must go back from 8 and 3 to 5 and 1 instead of keeping what the row held.
    for (const Case& c : cases) {
        rows()[red].material = c.material;
        rows()[red + 1].material = c.material;
        hub().updateCutParameterType(CutParameterType::normal);
        for (int i : {red, red + 1}) {
            EXPECT_EQ(rows()[i].cutArgs->pressure, c.pressure) << c.name;
            EXPECT_EQ(rows()[i].cutArgs->speed, c.speed) << c.name;
            EXPECT_EQ(rows()[i].cutArgs->repeat, c.repeat) << c.name;
            EXPECT_EQ(rows()[i].parameterType, CutParameterType::normal) << c.name;
        }
    }
    EXPECT_FALSE(logLines().filter(QStringLiteral("||: 更新选中图层的压力参数类型，参数数值")).isEmpty());
}

TEST_F(OutputPageTest, mirrorFlipsEachColourAboutItsOwnBoxAndASecondCallRestores) {
    auto r1 = opfx::shape(0, 0, 10, kRed), r2 = opfx::shape(30, 0, 20, kRed), b1 = opfx::shape(100, 0, 10, kBlue);
    auto lone = std::make_shared<ShapeLayer>(fx::rectPath(200, 0, 10, 40), fx::fillStyle(kBlue));
    boardWith({r1, r2, b1, lone});
    // The boxes are copied by value before the flip, because the layers themselves move and their
    // later boxes could not serve as a reference.
    const QRectF r1Before = *r1->boundingBox(), r2Before = *r2->boundingBox(), b1Before = *b1->boundingBox(),
                 loneBefore = *lone->boundingBox();
    openOutput();
    makeList();
    list->resize(500, 600);
    list->show();
    // Expanded rows render their previews once shown.
    state().expandLayer(groupRow(kRed));
    const int r1Row = groupRow(kRed) + 1;
    list->rowsView()->repaint();
    // The preview is not there as soon as the repaint returns; it turns up in the cache under the
    // layer's id, so the test waits for it.
    ASSERT_TRUE(testutil::waitUntil([&] { return state().previewCache.contains(r1->id); }));
    const QImage firstLook = state().previewCache.value(r1->id);
    EXPECT_FALSE(firstLook.isNull());

    state().selectLayer(groupRow(kRed));
    state().selectLayer(groupRow(kBlue));
    hub().updateCutLayerMirror(true);
    // Each colour turns over inside its own box: red's spans r1 and r2, blue's b1 and lone.
    const QRectF redBox = r1Before.united(r2Before), blueBox = b1Before.united(loneBefore);
    // A flip about the box's middle sends x to left + right - x, so a shape's old right edge
    // becomes its new left one. In a box from 0 to 50, a shape from 0 to 10 lands at 0 + 50 - 10 =
    // 40.
    const auto mirroredLeft = [](const QRectF& box, const QRectF& b) { return box.left() + box.right() - b.right(); };
    EXPECT_NEAR(r1->boundingBox()->left(), mirroredLeft(redBox, r1Before), 1e-3);
    EXPECT_NEAR(r2->boundingBox()->left(), mirroredLeft(redBox, r2Before), 1e-3);
    EXPECT_NEAR(b1->boundingBox()->left(), mirroredLeft(blueBox, b1Before), 1e-3);
    EXPECT_NEAR(lone->boundingBox()->left(), mirroredLeft(blueBox, loneBefore), 1e-3);
    for (const CutLayerTreeEntry& r : rows()) EXPECT_TRUE(r.mirror);
    // The mirrored row keeps its first look.
    EXPECT_EQ(state().mirrorSvg(r1, r1->id, rows()[r1Row].mirror), firstLook);

    // Flipping leaves the colour's common box where it was, so a second flip about it brings every
    // shape back: 40 returns to 0.
    hub().updateCutLayerMirror(false);
    EXPECT_NEAR(r1->boundingBox()->left(), r1Before.left(), 1e-3);
    EXPECT_NEAR(r2->boundingBox()->left(), r2Before.left(), 1e-3);
    EXPECT_NEAR(b1->boundingBox()->left(), b1Before.left(), 1e-3);
    EXPECT_NEAR(lone->boundingBox()->left(), loneBefore.left(), 1e-3);
    EXPECT_FALSE(logLines().filter(QStringLiteral("||: 更新选中图层的镜像状态")).isEmpty());
}

TEST_F(OutputPageTest, aCutModeChangeDeselectsAndClearsMaterialsButKeepsLabelsAndParameters) {
    boardWith({opfx::shape(0, 0, 10, kRed), opfx::shape(20, 0, 10, kBlue)});
    openOutput();
    makeList();
    state().selectAllLayers();
    for (CutLayerTreeEntry& r : rows()) {
        r.material = materialWith("m", "VINYL");
        r.materialLabel = QStringLiteral("VINYL");
        r.cutArgs->pressure = QStringLiteral("321");
        r.mirror = true;
    }
    ASSERT_FALSE(boardSelection().empty());
    hub().updateCutMode(kCutMode());
    // The reset does not have to be done when updateCutMode returns, so the test waits for the
    // first row to lose its selection before it checks the rest.
    ASSERT_TRUE(testutil::waitUntil([&] { return !rows().first().selected; }));
    EXPECT_FALSE(state().isSelectAll);
    for (const CutLayerTreeEntry& r : rows()) {
        EXPECT_FALSE(r.selected);
        EXPECT_FALSE(r.material);
        // The label is a text of its own beside the material pointer, so it outlasts the material.
        EXPECT_EQ(r.materialLabel, "VINYL");
        EXPECT_EQ(r.cutArgs->pressure, "321");
        EXPECT_TRUE(r.mirror);
    }
    EXPECT_TRUE(boardSelection().empty());
    EXPECT_FALSE(logLines().filter(QStringLiteral("||: 重置图层参数")).isEmpty());
}

TEST_F(OutputPageTest, theNewestListHoldsTheCallbacksAndADestroyedOneDoesNothing) {
    boardWith({opfx::shape(0, 0, 10, kRed)});
    openOutput();
    makeList();
    // Moving the list out keeps it alive while makeList builds a second one, which takes over the
    // hub's callbacks.
    auto older = std::move(list);
    makeList();
    // The older list's rows are selected on purpose: if their brand stays as it was, a missing
    // selection cannot be the reason.
    older->state()->selectAllLayers();
    hub().cutBrand = kHvnBrand();
    hub().updateOutputWidget(OutputType::updateSelectLayerBrand);
    EXPECT_EQ(older->state()->layerTreeEntries.first().brand, kCutBrand()) << "the older list lost its key";
    state().selectAllLayers();
    // This destroys the list that holds the callbacks. The older one is still alive but does not
    // get them back, and the test passes if the next call simply returns.
    list.reset();
    hub().updateOutputWidget(OutputType::updateSelectLayerBrand);  // reaches a destroyed list: nothing
    SUCCEED();
}

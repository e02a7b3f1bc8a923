// Geometry beyond the range of float: an imported file keeps its sound elements and leaves the
// others out with one message; a layer refuses a matrix that would carry it beyond float; nothing
// that follows (align, undo, save, MAKE's device document, the inward offset's union) meets or
// writes an infinite or NaN point.
#include <QFile>
#include <QRegularExpression>

#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/provider/font_provider.h"
#include "core/graphic/common/layer_mutator_mixin.h"
#include "core/graphic/layer/feature/feature_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "core/graphic/operation/layer_mutator_operation.h"
#include "dispatch_fixture.h"
#include "localization/string_ext.h"
#include "core/utils/contants.h"
#include "pages/canvas_design/design_shell/design_shell_controller.h"
#include "pages/canvas_design/layer_tool_bar/layer_offset_pipeline.h"
#include "pages/device/output_config/output_layer_handler.h"
#include "pages/save/design_cover.h"
#include "widgets/easy_loading/easy_loading.h"

using dfx::DispatchTest;

namespace {

// The message is compared through StringExt::localString, so the test does not depend on the
// wording of a translation.
const QString kUnreadableKey = QStringLiteral("PART_OF_THE_FILE_COULD_NOT_BE_READ");

// Each file holds one element beyond float, a sound rectangle and a sound text.
struct BeyondFloatFile {
    // Also used as the name of the SVG file that importFile writes, so it must be valid in a path.
    const char* name;
    const char* beyond;
};

// Float ends near 3.4e38, and the rows pass it by different routes: a coordinate of 1e39 outright,
// 10 x 1e38 = 1e39 through a group's scale, and y = 40 x 1e37 = 4e38 through a text's own scale.
// In the last row the two gaps of "a b c" add up to 3.4e308, which is past double as well.
const BeyondFloatFile kFiles[] = {
    {"point_1e39", R"svg(<path d="M0 0 L1e39 0 L0 10 Z" fill="#00ff00"/>)svg"},
    {"group_scaled_1e38", R"svg(<g transform="scale(1e38)"><path d="M0 0 L10 0 L0 10 Z" fill="#00ff00"/></g>)svg"},
    {"text_scaled_1e37", R"svg(<text x="5" y="40" font-size="16" transform="scale(1e37)">Far beyond float</text>)svg"},
    {"font_size_1e300", R"svg(<text x="5" y="40" font-size="1e300">Huge</text>)svg"},
    {"layout_refused", R"svg(<text x="5" y="40" word-spacing="1.7e308">a b c</text>)svg"},
};

// The element beyond float comes first, so the rectangle and the text are found only if the import
// carries on after leaving it out.
QString document(const BeyondFloatFile& f) {
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">)") +
           QString::fromUtf8(f.beyond) +
           QStringLiteral(R"(<rect x="10" y="10" width="30" height="20" fill="#ff0000"/>)"
                          R"(<text x="60" y="40" font-size="16">Ok</text></svg>)");
}

// Class names of the children, e.g. "ShapeLayer,TextLayer".
QString kinds(const LayerData& parent) {
    QStringList names;
    for (const LayerPtr& c : parent.children) {
        const LayerData& l = *c;
        // typeid compares the exact class, so a class derived from ShapeLayer would be reported as
        // Other and not pass for a plain shape.
        names << (typeid(l) == typeid(ShapeLayer) ? "ShapeLayer" : typeid(l) == typeid(TextLayer) ? "TextLayer" : "Other");
    }
    return names.join(',');
}

bool writesNonFinite(const QString& text) {
    // The guards on both sides reject inf or nan inside a longer word, such as "information",
    // while a sign, digit or space next to it still matches, as in "-inf". The expression is
    // static so that it is built once.
    static const QRegularExpression word(QStringLiteral("(?<![A-Za-z])(inf|nan)(?![A-Za-z])"),
                                         QRegularExpression::CaseInsensitiveOption);
    return word.match(text).hasMatch();
}

// Every shape below the layer, as "class left,top widthxheight", and whether all are finite.
void shapes(const LayerPtr& l, std::vector<std::string>& out, bool& finite) {
    // A text layer is also a ShapeLayer, so both are recorded here and told apart by the prefix.
    // Groups and folders add no row of their own and are just walked through.
    if (auto* s = dynamic_cast<ShapeLayer*>(l.get())) {
        // The flag can only go from true to false, so the caller must start it at true; one flag
        // then serves the whole walk.
        finite = finite && s->path.isFinite();
        out.push_back(std::string(l->isTextLayer() ? "text " : "shape ") + dfx::rect(l->boundingBox(false)));
    }
    for (const LayerPtr& c : l->children) shapes(c, out, finite);
}

// Adds to the dispatch fixture the import of a file, the listing of the design's shapes, and the
// making of the device document, so that the tests below run the same steps for each kind of file.
class BeyondFloatTest : public DispatchTest {
protected:
    // The message is reached through static calls and would outlive the test, where a later one
    // that expects no message could still see it.
    void TearDown() override {
        EasyLoading::dismiss(false);
        DispatchTest::TearDown();
    }
    // Imports the file through the app's own road; the folder it added.
    LayerPtr importFile(const BeyondFloatFile& f) {
        const QString path = dir.filePath(QString::fromUtf8(f.name) + QStringLiteral(".svg"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document(f).toUtf8());
        // Closing writes out the buffered text, so the import reads the whole file.
        file.close();
        const std::size_t before = design().size();
        QFuture<LocalFileType> done = LayerCommonOperation().localFileHandle(path);
        // Waits with a condition before asking for the result, since result() blocks the calling
        // thread until the future is done.
        EXPECT_TRUE(testutil::waitUntil([&] { return done.isFinished(); }));
        EXPECT_EQ(done.result(), LocalFileType::svg);
        EXPECT_EQ(design().size(), before + 1);
        // Null when nothing was added; the callers assert on it before using the folder.
        return design().empty() ? nullptr : design().back();
    }
    std::vector<std::string> designShapes(bool* finite = nullptr) {
        std::vector<std::string> out;
        // shapes() only lowers the flag, hence the start at true. An empty design therefore counts
        // as finite, which is why the import test checks the number of shapes too.
        bool allFinite = true;
        for (const LayerPtr& l : design()) shapes(l, out, allFinite);
        if (finite) *finite = allFinite;
        return out;
    }
    // The device document of MAKE's road: the selection written as the design document, read back
    // by the flat import, one colour group turned into a cut task.
    QString deviceDocument(const LayerList& selected) {
        // The merge is given copies, so the layers of the design are not the ones it works on.
        LayerList copies;
        for (const LayerPtr& l : selected) copies.push_back(l->copyWith());
        const QString doc = DesignShellController::makeDocument(*LayerMutatorOperation().mergeLayerDataList(copies));
        EXPECT_FALSE(writesNonFinite(doc)) << doc.toStdString();
        const SvgParseResponse parsed = SvgParse().parseToFlatTree(doc, false).result();
        EXPECT_NE(parsed.code, -1);
        // The flat import's children are all put in one group by hand, whatever their colour, to
        // get a single cut task.
        auto group = std::make_shared<GroupLayer>();
        for (const LayerPtr& c : parsed.root->children) group->children.push_back(c);
        CutTaskListArgs args = kCutTaskArgs();
        const CutTaskPtr task =
            OutputLayerHandler::getLayerCutTaskModel(group, args, false, false, QRectF(0, 0, 864, 864));
        // Without a task the text is empty, which holds no non-finite number; the caller's count
        // of three paths is what makes that case fail.
        return task ? task->cutArgs->svg : QString();
    }
};

TEST_F(BeyondFloatTest, EachFileImportsItsSoundElementsOnlyAndSaysSoOnce) {
    for (const BeyondFloatFile& f : kFiles) {
        SCOPED_TRACE(f.name);
        // Clears the message of the previous file, which would otherwise satisfy the check for
        // this one.
        EasyLoading::dismiss(false);
        const LayerPtr root = importFile(f);
        ASSERT_TRUE(root);
        EXPECT_EQ(kinds(*root), "ShapeLayer,TextLayer") << "the rectangle and the sound text, nothing else";
        EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(kUnreadableKey));
        bool finite = false;
        const std::vector<std::string> found = designShapes(&finite);
        EXPECT_TRUE(finite);
        ASSERT_EQ(found.size(), 2u);
        // The rectangle has no transform and must land exactly where the file puts it. The text's
        // box depends on the font, so for it just the count and finiteness are checked.
        EXPECT_EQ(found[0], "shape 10.00,10.00 30.00x20.00");
        // One undo takes back the whole import and leaves the design empty for the next file.
        dispatch(UndoEvent());
        EXPECT_TRUE(design().empty());
    }
}

TEST_F(BeyondFloatTest, AFileWithoutSuchElementsSaysNothing) {
    // The control case: the same document without an extra element, so the message must come from
    // the bad element and not from importing as such.
    const LayerPtr root = importFile({"sound", ""});
    ASSERT_TRUE(root);
    EXPECT_EQ(root->children.size(), 2u);
    EXPECT_EQ(EasyLoading::currentText(), QString());
}

TEST_F(BeyondFloatTest, AlignUndoSaveMakeAndOffsetAfterSuchAnImportStayFinite) {
    for (const BeyondFloatFile& f : kFiles) {
        SCOPED_TRACE(f.name);
        // Removes the layers of the previous round but keeps the feature layers, so the path
        // counts below start afresh.
        provider().removeWhere([](const LayerPtr& l) { return !isFeature(l); });
        const LayerPtr imported = importFile(f);
        ASSERT_TRUE(imported);
        // A square of 40 at x = 200, so its right edge is 240, beyond the sound rectangle's 40. A
        // leftover element beyond float would take over as the right edge of the selection.
        auto other = fx::square(200, 100, 40, fx::fillStyle(0xFF0000FF));
        put({other});
        select({imported, other});
        const auto before = dfx::designSnapshot(provider());

        dispatch(AlignEvent(NVLayerAlignment::right));
        bool finite = false;
        designShapes(&finite);
        EXPECT_TRUE(finite);
        ASSERT_TRUE(imported->boundingBox() && other->boundingBox());
        EXPECT_DOUBLE_EQ(imported->boundingBox()->right(), other->boundingBox()->right());
        EXPECT_DOUBLE_EQ(other->boundingBox()->right(), 240) << "the sound square is the right edge";

        dispatch(UndoEvent());
        EXPECT_EQ(dfx::designSnapshot(provider()), before) << "undo puts every shape back";

        const std::optional<DesignCover::Design> saved = DesignCover::fromBoard(*board);
        ASSERT_TRUE(saved);
        EXPECT_FALSE(writesNonFinite(saved->document)) << saved->document.toStdString();
        // Three paths: the rectangle, the sound text as one outline, and the square added above.
        // The space after the tag name keeps longer names from being counted.
        EXPECT_EQ(saved->document.count(QStringLiteral("<path ")), 3);

        const QString device = deviceDocument({imported, other});
        EXPECT_FALSE(writesNonFinite(device)) << device.toStdString();
        EXPECT_EQ(device.count(QStringLiteral("<path ")), 3);

        LayerList copies = LayerOffset::flattenTree({imported, other});
        const LayerList united = LayerMutatorMixin().getOperationModelMixin(copies);
        // Asserted before united[0] is cast to ShapeLayer; the union of all the shapes must come
        // out as one layer.
        ASSERT_EQ(united.size(), 1u);
        EXPECT_TRUE(static_cast<ShapeLayer&>(*united[0]).path.isFinite());
        EXPECT_EQ(dfx::designSnapshot(provider()), before) << "the offset works on copies";
    }
}

// A shape that reached the board beyond float (as imports once let through) next to a sound one.
TEST_F(BeyondFloatTest, AlignAndUndoLeaveASoundShapeWhereItWasBesideAnInfiniteOne) {
    // Builds the infinite point directly, since the import would leave such an element out.
    Path beyond;
    beyond.moveTo(0, 0).lineTo(std::numeric_limits<float>::infinity(), 0).lineTo(0, 10).close();
    auto broken = std::make_shared<ShapeLayer>(beyond, fx::fillStyle(0xFF00FF00));
    auto sound = fx::square(50, 50, 20);
    put({broken, sound});
    select({broken, sound});
    // Copied before the command, so the checks compare with the original points and not with the
    // layer's current path.
    const Path kept = sound->path;

    // The sound square ends at 70 and the broken shape at infinity, so aligning to the right edge
    // would ask for an infinite shift. The undo that follows must not move the square either.
    dispatch(AlignEvent(NVLayerAlignment::right));
    EXPECT_EQ(sound->path, kept) << "an infinite move is refused";
    dispatch(UndoEvent());
    EXPECT_EQ(sound->path, kept);
    EXPECT_TRUE(sound->path.isFinite());
}

TEST_F(BeyondFloatTest, EveryDesignKindRefusesAMatrixThatLeavesFloatAndKeepsItself) {
    // Finite as a matrix, but a coordinate of 10 becomes 1e39, so it is refused because of the
    // points it is applied to. The translation below is infinite itself and is refused at any
    // size.
    const Matrix4 beyondFloat = Matrix4::scaling(1e38, 1e38);
    const Matrix4 infinite = Matrix4::translation(std::numeric_limits<double>::infinity(), 0);
    auto group = std::make_shared<GroupLayer>();
    group->addChild(fx::square(0, 0, 10));
    // 1e-30 x 1e38 is 1e8, well inside float; if children were judged one at a time, this one
    // would be scaled while its neighbour stayed.
    group->addChild(fx::square(1e-30, 0, 1e-30));  // would stay finite: the group still refuses whole
    auto folder = std::make_shared<FolderLayer>();
    folder->addChild(fx::square(5, 5, 10));
    const LayerPtr layers[] = {fx::square(10, 10, 30), dfx::text(10, 10), fx::imageLayer(20, 20), group, folder};
    for (const LayerPtr& l : layers) {
        SCOPED_TRACE(typeid(*l).name());
        const std::optional<QRectF> bounds = l->boundingBox();
        const Matrix4 matrix = l->matrix;
        for (const Matrix4& m : {beyondFloat, infinite}) {
            EXPECT_FALSE(l->acceptsTransform(m));
            // Called in spite of the refusal above, because transform must itself leave the layer
            // alone and not rely on callers asking first.
            l->transform(m);
            EXPECT_EQ(l->boundingBox(), bounds);
            EXPECT_EQ(l->matrix, matrix);
        }
        // An ordinary matrix is still accepted afterwards, so the refusals depend on the matrix
        // and are not a lasting state of the layer.
        EXPECT_TRUE(l->acceptsTransform(Matrix4::scaling(2, 2)));
    }
}

TEST_F(BeyondFloatTest, ATextWhoseRebuildWouldLeaveFloatKeepsItsOutline) {
    // The text layer below is built from these bytes, so the test needs a loaded font.
    ASSERT_FALSE(app->fontProvider()->currentFontBytes.isEmpty());
    auto text = std::make_shared<TextLayer>(fx::rectPath(0, 0, 10, 10), fx::fillStyle(0xFF000000),
                                            app->fontProvider()->currentFontBytes, "Aclonica", 64, "A");
    // 64 x 1e37 is 6.4e38, over the limit of about 3.4e38, whereas the starting outline, 10
    // across, would reach 1e38 and stay inside.
    text->matrix = Matrix4::scaling(1e37, 1e37);  // the outline laid out at 64 grows past float
    const Path kept = text->path;
    // Changing the text lays the outline out again; when the new one would not fit into float, the
    // old path has to stay in place.
    text->setText(QStringLiteral("Wide text"));
    EXPECT_EQ(text->path, kept);
    EXPECT_TRUE(text->path.isFinite());
}

}  // namespace

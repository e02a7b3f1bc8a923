// A text's size on the design page, through every road that scales it: a corner handle, W typed
// with the lock off and on, the size field, and the undo and redo of each. Whatever the road, the
// size field shows the size the letters are drawn at, and a size typed afterwards draws at that
// size. Undo and redo of those, of the letter spacing and of a turn, after a scroll or a zoom about a
// point, put the text back in its place in the design, beside the rest of it; after a retype or a
// font change, which leave no record, they keep the corner the record kept.
#include <QFile>
#include <QKeyEvent>
#include <QRawFont>

#include "core/event/canvas_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/event_translate.h"
#include "core/graphic/history/layer_history.h"
#include "core/graphic/layer/feature/nv_overlayer.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "design_shell_text_fixture.h"
#include "foundation/utils/number_text.h"
#include "graphic_plugin_ffi/graphic.h"
#include "support/layer_fixtures.h"

namespace textsize {

enum class Road { handle, width, widthLocked, sizeField, letterSpacing, angle };
enum class Then { typeSize, undo, undoRedo, undoRedoUndo };

// A script in a bundled font; the letters that font lacks come from one on the machine. The text is
// retyped into the longer one, and its font changed to the other.
struct Script {
    const char* name;
    const char* text;
    const char* font;
    const char* longer;
    const char* otherFont;
};

const Script kScripts[] = {
    {"russian", "Привет", "OpenSans-Regular.ttf", "Привет, дорогой мир", "Aclonica.ttf"},
    {"chinese", "你好世界", "Abel-Regular.ttf", "你好，美丽的新世界", "OpenSans-Regular.ttf"},
    {"korean", "안녕하세요", "Aclonica.ttf", "안녕하세요, 여러분 모두", "Abel-Regular.ttf"},
    {"arabic", "مرحبا بكم", "Abel-Regular.ttf", "مرحبا بكم في هذا العالم", "Aclonica.ttf"},
};

const char* roadName(Road r) {
    switch (r) {
    case Road::handle: return "handle";
    case Road::width: return "W";
    case Road::widthLocked: return "W_locked";
    case Road::sizeField: return "size_field";
    case Road::letterSpacing: return "letter_spacing";
    case Road::angle: return "angle";
    }
    return "";
}

const char* thenName(Then t) {
    switch (t) {
    case Then::typeSize: return "then_a_typed_size";
    case Then::undo: return "undo";
    case Then::undoRedo: return "undo_redo";
    case Then::undoRedoUndo: return "undo_redo_undo";
    }
    return "";
}

class TextSizeTest : public DesignShellTextTest {
protected:
    ToolInputButton* sizeInput() {
        EXPECT_TRUE(testutil::waitUntil([&] { return subBar() != nullptr; }));
        return subBar()->fontSizeInput();
    }
    ToolInputButton* widthInput() { return page->topToolBar()->input(NVLayerProperty::width); }

    // A new text in the script's letters and font, picked.
    std::shared_ptr<TextLayer> scriptText(const Script& s) {
        std::shared_ptr<TextLayer> text = typeNewText(QString::fromUtf8(s.text));
        pressOnNothing();
        const std::size_t records = provider().undoStack.size();
        pick(text);
        EXPECT_EQ(provider().undoStack.size(), records) << "a click that moves nothing is no edit";
        setFont(s.font);
        pick(text);
        return text;
    }

    // The font panel's road: the font applied to the selected texts.
    void setFont(const char* font) {
        QFile f(QStringLiteral(":/assets/fonts/") + QString::fromLatin1(font));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << font;
        EventDispatcher::dispatch(
            SystemFontRefreshCanvasTextEvent(SystemFontMap{f.readAll(), QString::fromLatin1(font), QString()}));
        settle();
    }

    // A click with Ctrl held, which adds the layer to the selection.
    void pickAlso(const LayerPtr& layer) {
        const QPoint at = layer->boundingBox()->center().toPoint();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
        EventTranslate::translate(&down);
        QTest::mouseMove(surface(), at);
        QTest::mouseClick(surface(), Qt::LeftButton, Qt::ControlModifier, at);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        EventTranslate::translate(&up);
        settle();
    }

    // A press on the canvas where nothing is: the text tool ends, the select tool is back.
    void setLock(bool on) {
        if (board->ratioLocked == on) return;
        bar().onLayerLock();
        settle();
        ASSERT_EQ(board->ratioLocked, on);
    }

    // The bottom-right handle of the frame dragged by the frame's own size: twice as large.
    void dragCornerToTwice(const LayerPtr& layer) {
        pick(layer);
        dragFrameCornerToTwice();
    }
    void dragFrameCornerToTwice() {
        auto frame = std::dynamic_pointer_cast<NVOverlayer>(selector().overlay);
        ASSERT_TRUE(frame);
        const QRectF r = frame->targetBounds;
        const QPoint from = (r.bottomRight() + QPointF(1, 1)).toPoint();
        const QPoint to = from + QPoint(int(std::lround(r.width())), int(std::lround(r.height())));
        QTest::mouseMove(surface(), from);
        QTest::mousePress(surface(), Qt::LeftButton, {}, from);
        QTest::mouseMove(surface(), (from + to) / 2);
        QTest::mouseMove(surface(), to);
        QTest::mouseRelease(surface(), Qt::LeftButton, {}, to);
        settle();
    }

    // With `partner`, the text and the partner picked together take the change in one record.
    void scale(Road road, const std::shared_ptr<TextLayer>& text, const LayerPtr& partner = nullptr) {
        const std::size_t records = provider().undoStack.size();
        switch (road) {
        case Road::handle:
            setLock(true);
            pick(text);
            if (partner) {
                pickAlso(partner);
                ASSERT_EQ(selector().selected.size(), 2u);
            }
            dragFrameCornerToTwice();
            break;
        case Road::width:
        case Road::widthLocked: {
            setLock(road == Road::widthLocked);
            pick(text);
            const double w = NumberText::tryParseDouble(bar().widthController.text()).value_or(0);
            ASSERT_GT(w, 0);
            typeIntoField(widthInput(), NumberText::fixed(2 * w, 2));
            break;
        }
        case Road::sizeField:
            pick(text);
            typeIntoField(sizeInput(), QStringLiteral("129.2"));
            break;
        case Road::letterSpacing:
            pick(text);
            typeIntoField(subBar()->wordSpaceInput(), QStringLiteral("30"));
            break;
        case Road::angle:
            pick(text);
            typeIntoField(page->topToolBar()->input(NVLayerProperty::angle), QStringLiteral("30"));
            break;
        }
        ASSERT_EQ(provider().undoStack.size(), records + 1) << "one record for the change";
    }

    // The field's value, read as the user sees it once the text is picked.
    double sizeShown(const std::shared_ptr<TextLayer>& text) {
        pick(text);
        EXPECT_EQ(selector().selected, LayerList{text});
        return NumberText::tryParseDouble(subBar()->controller()->fontSizeController.text()).value_or(-1);
    }

    // The letters are as tall as a fresh layout of the text at the size the field shows: within the
    // field's last half decimal, and a unit of the font's design grid at that size.
    void expectDrawnAtTheSizeShown(const std::shared_ptr<TextLayer>& text, const char* when) {
        SCOPED_TRACE(when);
        const double shown = sizeShown(text);
        ASSERT_GT(shown, 0);
        const Path fresh = Graphic::parseFontPath(text->fontBytes, text->text, shown, 0, text->wordSpace.value_or(0),
                                                  text->lineSpace.value_or(1), TextLayoutAlign::Left);
        const double freshHeight = fresh.tightBounds().height();
        ASSERT_GT(freshHeight, 0);
        const double drawnHeight = text->path.tightBounds().height() / board->getScale();
        const QRawFont font(text->fontBytes, shown);
        ASSERT_TRUE(font.isValid());
        const double tolerance = freshHeight * 0.05 / shown + shown / font.unitsPerEm();
        EXPECT_NEAR(drawnHeight, freshHeight, tolerance) << "the field shows " << shown;
        // The box on the canvas shows the letters at that size too.
        testutil::doubleClick(surface(), text->boundingBox()->center().toPoint());
        ASSERT_TRUE(testutil::waitUntil([&] { return editor()->isEditing(); }));
        EXPECT_NEAR(editor()->textPixelSize(), shown * board->getScale(), 0.05 * board->getScale());
        pressOutside();
        pressOnNothing();
    }
};

// Undo (true) and redo (false) in the order the user presses them.
std::vector<bool> steps(Then then) {
    switch (then) {
    case Then::typeSize: return {};
    case Then::undo: return {true};
    case Then::undoRedo: return {true, false};
    case Then::undoRedoUndo: return {true, false, true};
    }
    return {};
}

// A click on a text just retyped, while the text tool still holds it, moves nothing: it leaves no
// record, whose undo would squeeze the new letters into the box of the old word.
TEST_F(TextSizeTest, AClickOnATextJustRetypedLeavesNoRecord) {
    const std::shared_ptr<TextLayer> text = typeNewText(QStringLiteral("Привет, мир"));
    const std::size_t records = provider().undoStack.size();
    const Path drawn = text->path;
    pick(text);
    EXPECT_EQ(provider().undoStack.size(), records);
    EXPECT_EQ(text->path, drawn);
}

struct SizeRow {
    Road road;
    Then then;
    Script script;
};
void PrintTo(const SizeRow& r, std::ostream* os) { *os << roadName(r.road) << " " << thenName(r.then); }

class TextSizeRoads : public TextSizeTest, public ::testing::WithParamInterface<SizeRow> {};

TEST_P(TextSizeRoads, TheFieldShowsTheSizeTheTextIsDrawnAtAndATypedSizeDrawsAtIt) {
    const SizeRow& row = GetParam();
    const std::shared_ptr<TextLayer> text = scriptText(row.script);
    ASSERT_NO_FATAL_FAILURE(scale(row.road, text));
    expectDrawnAtTheSizeShown(text, "scaled");
    for (bool undoing : steps(row.then)) {
        undoing ? undo() : redo();
        expectDrawnAtTheSizeShown(text, undoing ? "undone" : "redone");
    }
    pick(text);
    typeIntoField(sizeInput(), QStringLiteral("64"));
    EXPECT_DOUBLE_EQ(sizeShown(text), 64);
    expectDrawnAtTheSizeShown(text, "a size typed last");
}

std::vector<SizeRow> sizeRows() {
    std::vector<SizeRow> rows;
    int i = 0;
    for (Road road : {Road::handle, Road::width, Road::widthLocked, Road::sizeField})
        for (Then then : {Then::typeSize, Then::undo, Then::undoRedo, Then::undoRedoUndo})
            rows.push_back({road, then, kScripts[i++ % std::size(kScripts)]});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Roads, TextSizeRoads, ::testing::ValuesIn(sizeRows()), [](const auto& info) {
    return std::string(roadName(info.param.road)) + "_" + thenName(info.param.then) + "_" + info.param.script.name;
});

// ---- the place of a text after a scroll, a zoom, a retype or a font change ----

enum class View { none, scroll, zoomAboutAPoint };
// A change of the text after the record that leaves no record of its own.
enum class Edit { none, retype, font };

struct PlaceRow {
    Road road;
    View view;
    bool redoToo;
    Script script;
    Edit edit = Edit::none;
    // A shape picked with the text takes the change in the same record.
    bool withShape = false;
};
void PrintTo(const PlaceRow& r, std::ostream* os) { *os << roadName(r.road); }

class TextPlace : public TextSizeTest, public ::testing::WithParamInterface<PlaceRow> {
protected:
    // The layer's bounds in the design: from the corner of a shape beside it, at zoom 1.
    QRectF inDesign(const LayerPtr& layer, const LayerPtr& beside) {
        const QRectF b = *layer->boundingBox();
        const QPointF o = beside->boundingBox()->topLeft();
        const double z = board->getScale();
        return QRectF((b.left() - o.x()) / z, (b.top() - o.y()) / z, b.width() / z, b.height() / z);
    }
    void move(View view) {
        GestureData& g = *board->gestureProvider->gestureData;
        if (view == View::scroll) {
            // A scroll, as the wheel or the trackpad moves the design.
            g.transform = Matrix4::translation(-250, -120);
            LayerTransformOperation().applyScaleChange();
        } else if (view == View::zoomAboutAPoint) {
            // A pinch about a point far from the view's origin.
            g.transform = Matrix4::scaling(1.5, 1.5);
            LayerTransformOperation().applyCanvasScaleChange(QPointF(700, 450));
        }
        settle();
    }
    void edit(Edit e, const std::shared_ptr<TextLayer>& text, const Script& s) {
        const std::size_t records = provider().undoStack.size();
        const QRectF was = *text->boundingBox();
        if (e == Edit::retype) retype(text, QString::fromUtf8(s.longer));
        if (e == Edit::font) {
            pick(text);
            setFont(s.otherFont);
        }
        if (e == Edit::none) return;
        EXPECT_EQ(provider().undoStack.size(), records) << "the edit leaves no record";
        ASSERT_NE(text->boundingBox()->size(), was.size()) << "the edit laid the text out anew";
        pressOnNothing();
    }
};

TEST_P(TextPlace, UndoAndRedoPutTheTextBackBesideTheRestOfTheDesign) {
    const PlaceRow& row = GetParam();
    const std::shared_ptr<TextLayer> text = scriptText(row.script);
    const LayerPtr square = fx::square(80, 500, 40);
    const QRectF t = *text->boundingBox();
    const LayerPtr partner = row.withShape ? fx::square(t.left(), t.bottom() + 40, 50) : nullptr;
    put({square});
    if (partner) put({partner});
    settle();
    struct State {
        QRectF text;
        double size;
        double angle;
        QRectF partner;
    };
    const auto state = [&] {
        // The text alone picked, for its size field: another layer picked first.
        if (selector().selected.size() > 1) pick(square);
        return State{inDesign(text, square), sizeShown(text), text->angle,
                     partner ? inDesign(partner, square) : QRectF()};
    };
    const State before = state();
    ASSERT_NO_FATAL_FAILURE(scale(row.road, text, partner));
    const State after = state();
    ASSERT_NO_FATAL_FAILURE(edit(row.edit, text, row.script));
    const double zoom = board->getScale();
    move(row.view);
    ASSERT_EQ(board->getScale() != zoom, row.view == View::zoomAboutAPoint) << "the view moved as asked";

    // Within a pixel of the screen.
    const double pixel = 1 / board->getScale();
    const auto expectAt = [&](const State& want, const char* when) {
        SCOPED_TRACE(when);
        const State got = state();
        EXPECT_NEAR(got.text.left(), want.text.left(), pixel);
        EXPECT_NEAR(got.text.top(), want.text.top(), pixel);
        if (row.edit == Edit::none) {
            EXPECT_NEAR(got.text.width(), want.text.width(), pixel);
            EXPECT_NEAR(got.text.height(), want.text.height(), pixel);
        }
        // The size field's last decimal.
        EXPECT_NEAR(got.size, want.size, 0.01);
        EXPECT_NEAR(got.angle, want.angle, 1e-9);
        if (partner) {
            EXPECT_NEAR(got.partner.left(), want.partner.left(), pixel);
            EXPECT_NEAR(got.partner.top(), want.partner.top(), pixel);
            EXPECT_NEAR(got.partner.width(), want.partner.width(), pixel);
            EXPECT_NEAR(got.partner.height(), want.partner.height(), pixel);
        }
    };
    undo();
    expectAt(before, "undone");
    if (row.redoToo) {
        redo();
        expectAt(after, "redone");
    }
    // The letters' height is the bounds' only while the text stands upright.
    if (text->angle == 0) expectDrawnAtTheSizeShown(text, "at the end");
}

std::vector<PlaceRow> placeRows() {
    std::vector<PlaceRow> rows;
    int i = 0;
    const auto script = [&i] { return kScripts[i++ % std::size(kScripts)]; };
    for (Road road : {Road::sizeField, Road::letterSpacing, Road::handle, Road::widthLocked})
        for (View view : {View::scroll, View::zoomAboutAPoint})
            for (bool redoToo : {false, true}) rows.push_back({road, view, redoToo, script()});
    // A retype or a font change between the change and its undo; then a scroll or a zoom too.
    for (Road road : {Road::handle, Road::widthLocked, Road::sizeField}) {
        for (View view : {View::none, View::scroll, View::zoomAboutAPoint})
            rows.push_back({road, view, view != View::scroll, script(), Edit::retype});
        rows.push_back({road, View::none, true, script(), Edit::font});
    }
    for (View view : {View::scroll, View::zoomAboutAPoint}) {
        rows.push_back({Road::handle, view, true, script(), Edit::none, true});
        rows.push_back({Road::angle, view, true, script()});
    }
    rows.push_back({Road::handle, View::scroll, true, script(), Edit::retype, true});
    return rows;
}

const char* viewName(View v) {
    switch (v) {
    case View::none: return "";
    case View::scroll: return "_scroll";
    case View::zoomAboutAPoint: return "_zoom";
    }
    return "";
}

const char* editName(Edit e) {
    switch (e) {
    case Edit::none: return "";
    case Edit::retype: return "_retyped";
    case Edit::font: return "_font_changed";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Views, TextPlace, ::testing::ValuesIn(placeRows()), [](const auto& info) {
    const PlaceRow& r = info.param;
    return std::string(roadName(r.road)) + (r.withShape ? "_with_a_shape" : "") + editName(r.edit) +
           viewName(r.view) + (r.redoToo ? "_undo_redo" : "_undo") + "_" + r.script.name;
});

}  // namespace textsize

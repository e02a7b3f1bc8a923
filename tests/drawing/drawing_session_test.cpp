// A new user's first drawings: the keys go through the shortcut table as the main window hands
// them on, the pointer to the current tool as the canvas hands it on.
#include <QKeyEvent>

#include "core/event/event_translate.h"
#include "core/graphic/layer/text_layer.h"
#include "drawing_fixture.h"

using namespace dfx;

namespace {

class DrawingSessionTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        ModifiersDispatcher::instance().heldButton = MouseButton::none;
    }
    void TearDown() override {
        ModifiersDispatcher::instance().heldButton = MouseButton::none;
        DrawingTest::TearDown();
    }
    void key(QEvent::Type type, int k) {
        QKeyEvent e(type, k, Qt::NoModifier);
        EventTranslate::translate(&e);
        testutil::drainEvents();
    }
    void tap(int k) {
        key(QEvent::KeyPress, k);
        key(QEvent::KeyRelease, k);
    }
    LayerList design() { return provider().getLayers(); }
};

}  // namespace

TEST_F(DrawingSessionTest, PenRectangleLineNodeEditUndoAndText) {
    // P, three clicks and a click on the start: a closed path.
    tap(Qt::Key_P);
    ASSERT_TRUE(app->currentSessionType<PenToolSession>());
    click(QPointF(80, 80));
    click(QPointF(220, 90));
    click(QPointF(150, 220));
    click(QPointF(81, 81));
    EXPECT_TRUE(inSelectToolWithFolderTarget());
    ASSERT_EQ(design().size(), 1u);
    auto path = std::dynamic_pointer_cast<DrawShapeLayer>(design().front());
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->path.isLastContourClosed());

    // R and a drag: a rectangle.
    tap(Qt::Key_R);
    ASSERT_TRUE(app->currentSessionType<DrawShapeSession>());
    drag(QPointF(300, 100), QPointF(450, 200), 6);
    EXPECT_TRUE(inSelectToolWithFolderTarget());
    ASSERT_EQ(design().size(), 2u);
    const LayerPtr rect = design().front();
    EXPECT_NEAR(rect->boundingBox()->width(), 150, 0.5);
    EXPECT_NEAR(rect->boundingBox()->height(), 100, 0.5);

    // L: a line.
    tap(Qt::Key_L);
    drag(QPointF(100, 300), QPointF(400, 360), 6);
    ASSERT_EQ(design().size(), 3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<LineShapeLayer>(design().front()));

    // A on the rectangle, a node dragged, Ctrl+Z puts it back.
    hover(QPointF(375, 150));
    press(QPointF(375, 150));
    release();
    ASSERT_EQ(selector().lastLayer(), rect);
    tap(Qt::Key_A);
    ASSERT_TRUE(app->currentSessionType<LayerAnchorPointSession>());
    auto anchors = std::dynamic_pointer_cast<NVAnchorPointOverlayer>(selector().overlay);
    ASSERT_TRUE(anchors);
    auto rectShape = std::dynamic_pointer_cast<ShapeLayer>(rect);
    const Path before = rectShape->path;
    const QPointF corner = rect->boundingBox()->bottomRight();
    drag(corner, corner + QPointF(60, 40), 5);
    EXPECT_NE(rectShape->path, before);
    EXPECT_NEAR(rect->boundingBox()->right(), corner.x() + 60, 0.5);
    const QImage edited = render();
    keep(edited, "drawing_session_edited");
    key(QEvent::KeyPress, Qt::Key_Control);
    tap(Qt::Key_Z);
    key(QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_EQ(rectShape->path, before);

    // T: a text.
    tap(Qt::Key_V);
    tap(Qt::Key_T);
    ASSERT_EQ(design().size(), 4u);
    auto text = std::dynamic_pointer_cast<TextLayer>(design().front());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "Text");

    const QImage image = render(QSize(1000, 800));
    keep(image, "drawing_session");
}

/*
 * Checks how event classes travel over the event bus and what EventDispatcher does with them. A
 * table pairs event classes with factories and typed listeners, and the main test fires every row
 * while listeners for all rows and all families count what they receive. The other tests pin
 * constructor defaults and enumerator positions, follow a language switch to its announcement on
 * the bus, and hand events directly to the dispatcher to watch the application's session.
 * Listeners write to counters captured by reference, so counters must outlive their subscriptions,
 * and counts are read after the pending events have been drained.
 */
#include <gtest/gtest.h>

#include "support/app_fixture.h"

#include <QTemporaryDir>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/common_tool_action.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/hardware_event.h"
#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/common/nv_shape.h"
#include "core/graphic/common/size_unit.h"
#include "core/graphic/layer/layer_data.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "localization/i18n_event.h"
#include "localization/locale_manager.h"
#include "support/test_util.h"

namespace {

// One event class: how to make it, how to subscribe to exactly that class, and the families
// (abstract or not) above it, the root included.
struct Row {
    // Acts as the key between the tables: the test compares this text with the entries of
    // `families`, so it must be spelled exactly as it is there.
    std::string name;
    std::function<std::shared_ptr<const BusEvent>()> make;
    // The listener keeps a reference to the counter passed in, so that int must stay at its
    // address for as long as the subscription lives.
    std::function<EventSubscription(int&)> subscribe;
    // Holds bases at every level, not just the direct one. DesignEditDirtyEvent also lists itself,
    // because it is both a row that can be fired and a family with a listener of its own.
    std::set<std::string> families;
};

// Hides T behind a common signature, so that rows and families of unrelated types fit into one
// vector. Nothing is subscribed until the returned function is called with a counter. The same
// template serves concrete classes and abstract bases, because a listener takes a pointer to T and
// never creates one.
template <class T>
std::function<EventSubscription(int&)> subscriber() {
    return [](int& count) { return eventBus().on<T>([&count](const std::shared_ptr<const T>&) { ++count; }); };
}

// Turns the typed factory into one that returns a BusEvent pointer. The static type is gone after
// that, so delivery to the right listeners has to rest on the dynamic type of the object. E must
// be named by the caller, since it cannot be deduced from a lambda.
template <class E>
Row row(std::string name, std::set<std::string> families, std::function<std::shared_ptr<const E>()> make) {
    // Added here so that the table entries can leave the root out; an event given no families,
    // such as UnKnowEvent, still ends up with this one.
    families.insert("UserInterfaceEvent");
    // The factory is captured by value because the Row outlives this call.
    return Row{std::move(name), [make] { return std::shared_ptr<const BusEvent>(make()); }, subscriber<E>(),
               std::move(families)};
}

// Shorthand for events that need no arguments. E needs a default constructor only where this
// overload is chosen, as its body is instantiated on use.
template <class E>
Row row(std::string name, std::set<std::string> families) {
    return row<E>(std::move(name), std::move(families), [] { return std::make_shared<const E>(); });
}

// A base class that can be listened to. It has no factory, because a family may be abstract;
// firing is left to the rows.
struct Family {
    std::string name;
    std::function<EventSubscription(int&)> subscribe;
};

// Built on the first call and returned by reference, so an index means the same family on every
// call within the test. A new family needs an entry here as well as in the rows: the test looks up
// the names of this list in each row, not the other way round.
const std::vector<Family>& families() {
    static const std::vector<Family> list = {
        {"UserInterfaceEvent", subscriber<UserInterfaceEvent>()},
        {"CanvasEvent", subscriber<CanvasEvent>()},
        {"DirtyEvent", subscriber<DirtyEvent>()},
        {"DesignEditDirtyEvent", subscriber<DesignEditDirtyEvent>()},
        {"HardwareEvent", subscriber<HardwareEvent>()},
        {"I18NEvent", subscriber<I18NEvent>()},
        {"LayerOperationEvent", subscriber<LayerOperationEvent>()},
        {"LayerToolEvent", subscriber<LayerToolEvent>()},
        {"SelectorEvent", subscriber<SelectorEvent>()},
        {"ToolBarEvent", subscriber<ToolBarEvent>()},
    };
    return list;
}

std::vector<Row> allRows() {
    // Each set names the families below the root. The designEdit set needs both names, since an
    // event under DesignEditDirtyEvent must reach DirtyEvent listeners too.
    const std::set<std::string> canvas{"CanvasEvent"}, dirty{"DirtyEvent"},
        designEdit{"DirtyEvent", "DesignEditDirtyEvent"}, hardware{"HardwareEvent"}, op{"LayerOperationEvent"},
        tool{"LayerToolEvent"};
    // The constructor arguments are only samples that make an object possible. The test using this
    // table counts deliveries and reads no payload, which is why a null layer is enough for
    // CreateLayerEvent.
    return {
        // Canvas commands.
        row<CreateCanvasBoardEvent>("CreateCanvasBoardEvent", canvas),
        row<DeleteCanvasBoardEvent>("DeleteCanvasBoardEvent", canvas,
                                    [] { return std::make_shared<const DeleteCanvasBoardEvent>("b1"); }),
        row<ChangeCanvasBoardEvent>("ChangeCanvasBoardEvent", canvas,
                                    [] { return std::make_shared<const ChangeCanvasBoardEvent>("b2"); }),
        row<FocusLayerInCanvasEvent>("FocusLayerInCanvasEvent", canvas, [] {
            return std::make_shared<const FocusLayerInCanvasEvent>(QRectF(1, 2, 3, 4));
        }),
        row<ResetLayoutCanvasEvent>("ResetLayoutCanvasEvent", canvas),
        row<SystemFontRefreshCanvasTextEvent>("SystemFontRefreshCanvasTextEvent", canvas, [] {
            return std::make_shared<const SystemFontRefreshCanvasTextEvent>(
                SystemFontMap{QByteArray("ttf"), "Open Sans", "Open Sans-Regular"});
        }),
        row<TransformCanvasEvent>("TransformCanvasEvent", canvas,
                                  [] { return std::make_shared<const TransformCanvasEvent>(Matrix4::scaling(2, 2)); }),
        row<UpdateSizeUnitEvent>("UpdateSizeUnitEvent", canvas,
                                 [] { return std::make_shared<const UpdateSizeUnitEvent>(SizeUnit::mm); }),
        row<ZoomInOutCanvasEvent>("ZoomInOutCanvasEvent", canvas,
                                  [] { return std::make_shared<const ZoomInOutCanvasEvent>(ZoomAction::zoomIn); }),
        // Notifications.
        row<CanvasDirtyEvent>("CanvasDirtyEvent", dirty),
        row<CanvasPanZoomDirtyEvent>("CanvasPanZoomDirtyEvent", dirty),
        row<CanvasDesignDirtyEvent>("CanvasDesignDirtyEvent", dirty),
        row<DesignEditDirtyEvent>("DesignEditDirtyEvent", designEdit),
        row<DesignEditLayerOutputDirtyEvent>("DesignEditLayerOutputDirtyEvent", designEdit),
        row<DesignEditLayerTreeDirtyEvent>("DesignEditLayerTreeDirtyEvent", designEdit),
        row<DesignEditSecondToolBarDirtyEvent>("DesignEditSecondToolBarDirtyEvent", designEdit),
        row<InitCanvaseSpaceDirtyEvent>("InitCanvaseSpaceDirtyEvent", dirty),
        row<LayerPropertyDirtyEvent>("LayerPropertyDirtyEvent", dirty),
        row<LayerSubToolDirtyEvent>("LayerSubToolDirtyEvent", dirty),
        row<LayerTreeDirtyEvent>("LayerTreeDirtyEvent", dirty),
        row<MouseMenuDirtyEvent>("MouseMenuDirtyEvent", dirty,
                                 [] { return std::make_shared<const MouseMenuDirtyEvent>(true, QPointF(5, 6)); }),
        row<RefreshCanvasTextEvent>("RefreshCanvasTextEvent", dirty),
        row<RefreshCustomTextEvent>("RefreshCustomTextEvent", dirty),
        row<ToolBarItemDirtyEvent>("ToolBarItemDirtyEvent", dirty),
        // Hardware commands.
        row<KeyboardResetEvent>("KeyboardResetEvent", hardware),
        row<MouseClickDownEvent>("MouseClickDownEvent", hardware),
        row<MouseWheelEvent>("MouseWheelEvent", hardware,
                             [] { return std::make_shared<const MouseWheelEvent>(MouseWheelAction::zoom); }),
        // Language.
        row<LocaleChangeEvent>("LocaleChangeEvent", {"I18NEvent"},
                               [] { return std::make_shared<const LocaleChangeEvent>(Locale{"de", "CH"}); }),
        // Layer operation commands.
        row<AlignEvent>("AlignEvent", op, [] { return std::make_shared<const AlignEvent>(NVLayerAlignment::top); }),
        row<ArrangeEvent>("ArrangeEvent", op,
                          [] { return std::make_shared<const ArrangeEvent>(NVLayerArrange::arrangeUp); }),
        row<BooleanEvent>("BooleanEvent", op,
                          [] { return std::make_shared<const BooleanEvent>(NVLayerBoolean::split); }),
        row<ColorEvent>("ColorEvent", op, [] { return std::make_shared<const ColorEvent>(0xFF112233u); }),
        row<CopyLayerEvent>("CopyLayerEvent", op),
        row<CreateLayerUpdateGridLayerEvent>("CreateLayerUpdateGridLayerEvent", op),
        row<CreatePrePrintLayerEvent>("CreatePrePrintLayerEvent", op, [] {
            return std::make_shared<const CreatePrePrintLayerEvent>(QSizeF(8.5, 11), true);
        }),
        row<CutLayerEvent>("CutLayerEvent", op),
        row<DeleteLayerEvent>("DeleteLayerEvent", op),
        row<DuplicateLayerEvent>("DuplicateLayerEvent", op),
        row<GroupEvent>("GroupEvent", op,
                        [] { return std::make_shared<const GroupEvent>(NVLayerOperation::ungroup); }),
        row<MirrorEvent>("MirrorEvent", op,
                         [] { return std::make_shared<const MirrorEvent>(NVLayerMirror::vertical); }),
        row<PasteLayerEvent>("PasteLayerEvent", op),
        row<PathContourOffsetEvent>("PathContourOffsetEvent", op, [] {
            return std::make_shared<const PathContourOffsetEvent>(false, QString("<svg/>"));
        }),
        row<PushSvgAndBitmapLayerEvent>("PushSvgAndBitmapLayerEvent", op, [] {
            return std::make_shared<const PushSvgAndBitmapLayerEvent>("<svg/>", QByteArray("\x89PNG"));
        }),
        row<PushSvgsLayerEvent>("PushSvgsLayerEvent", op, [] {
            return std::make_shared<const PushSvgsLayerEvent>(QStringList{"<svg/>", "<svg/>"});
        }),
        row<TextToShapLayerEvent>("TextToShapLayerEvent", op),
        row<TranslateLayerEvent>("TranslateLayerEvent", op, [] {
            return std::make_shared<const TranslateLayerEvent>(Matrix4::translation(1, 0));
        }),
        row<UpdateGridLayerEvent>("UpdateGridLayerEvent", op),
        // Layer tool commands.
        row<CreateLayerEvent>("CreateLayerEvent", tool,
                              [] { return std::make_shared<const CreateLayerEvent>(nullptr); }),
        row<DownloadSVGRenderCanvasEvent>("DownloadSVGRenderCanvasEvent", tool,
                                          [] { return std::make_shared<const DownloadSVGRenderCanvasEvent>("<svg/>"); }),
        row<InputCanvasTextEvent>("InputCanvasTextEvent", tool,
                                  [] { return std::make_shared<const InputCanvasTextEvent>(true); }),
        row<LayerToolBarActionEvent>("LayerToolBarActionEvent", tool, [] {
            return std::make_shared<const LayerToolBarActionEvent>(LayerToolBarAction::selectAll);
        }),
        row<RedoEvent>("RedoEvent", tool),
        row<ShapeTemplateEvent>("ShapeTemplateEvent", tool,
                                [] { return std::make_shared<const ShapeTemplateEvent>(NVShape::circle); }),
        row<UndoEvent>("UndoEvent", tool),
        row<UploadFileEvent>("UploadFileEvent", tool),
        // Directly below the root, and the two one-member families.
        row<PropertyEvent>("PropertyEvent", {},
                           [] { return std::make_shared<const PropertyEvent>(NVLayerProperty::width, 12.5); }),
        row<UserSessionEvent>("UserSessionEvent", {}, [] {
            return std::make_shared<const UserSessionEvent>(std::make_shared<SelectToolSession>());
        }),
        row<UnKnowEvent>("UnKnowEvent", {}),
        row<ResetSelectorEvent>("ResetSelectorEvent", {"SelectorEvent"}),
        row<CommonToolBarEvent>("CommonToolBarEvent", {"ToolBarEvent"},
                                [] { return std::make_shared<const CommonToolBarEvent>(CommonToolAction::fileQuit); }),
    };
}

}  // namespace

// Each event, fired twice as the same object, reaches its exact-class listener, every family
// listener above it and nothing else; other classes' listeners stay silent.
TEST(EventModel, EveryClassReachesItsOwnAndItsFamiliesListenersOnly) {
    const std::vector<Row> rows = allRows();
    // A row that is added or dropped must be matched here, so the table cannot shrink unnoticed
    // and leave an event class untested.
    ASSERT_EQ(rows.size(), 60u);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Sized before anyone subscribes, because the listeners hold references to the elements
        // and a growing vector would move them. New vectors for each row keep one event's counts
        // out of the next.
        std::vector<int> exact(rows.size(), 0), fam(families().size(), 0);
        // Declared after the counters and therefore destroyed before them.
        std::vector<EventSubscription> subs;
        for (size_t i = 0; i < rows.size(); ++i) subs.push_back(rows[i].subscribe(exact[i]));
        for (size_t i = 0; i < families().size(); ++i) subs.push_back(families()[i].subscribe(fam[i]));

        // Posting one object twice and expecting a count of 2 shows that a repeated pointer is not
        // dropped as a duplicate.
        const auto event = r.make();
        eventBus().fire(event);
        eventBus().fire(event);
        // Draining first makes the counts final even if delivery is queued rather than immediate.
        testutil::drainEvents();

        for (size_t i = 0; i < rows.size(); ++i) {
            // A row can also be the base of another row, hence the second condition. Firing
            // DesignEditLayerTreeDirtyEvent gives 2 to its own listener and 2 to the
            // DesignEditDirtyEvent row, whose listener accepts subclasses, while the other 58 rows
            // stay at 0.
            const bool mine = rows[i].name == r.name || r.families.count(rows[i].name);
            EXPECT_EQ(exact[i], mine ? 2 : 0) << "listener of " << rows[i].name;
        }
        for (size_t i = 0; i < families().size(); ++i) {
            // For the same DesignEditLayerTreeDirtyEvent, the listeners of UserInterfaceEvent,
            // DirtyEvent and DesignEditDirtyEvent reach 2 and the remaining seven stay at 0.
            EXPECT_EQ(fam[i], r.families.count(families()[i].name) ? 2 : 0) << "family " << families()[i].name;
        }
    }
}

// This class cannot be a row in the table, because row() adds UserInterfaceEvent to every entry.
// Its own listener proves that the event was delivered, so the zero at the root is not just a lost
// event.
TEST(EventModel, TextAttributesNotificationIsNoUserInterfaceEvent) {
    int all = 0, own = 0;
    auto a = subscriber<UserInterfaceEvent>()(all);
    auto b = subscriber<ChangeTextAttributesEvent>()(own);
    eventBus().fireNew<ChangeTextAttributesEvent>();
    testutil::drainEvents();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(all, 0);
}

TEST(EventModel, FieldsAndDefaults) {
    const LayerTreeDirtyEvent plain;
    EXPECT_EQ(plain.type, LayerTreeOperation::update);
    EXPECT_FALSE(plain.layerDataList.has_value());
    const LayerTreeDirtyEvent refresh(LayerTreeOperation::refresh);
    EXPECT_EQ(refresh.type, LayerTreeOperation::refresh);
    EXPECT_FALSE(refresh.layerDataList.has_value());
    // A list with one null entry is not the same as no list: the optional is filled and its size
    // is 1. The constructor keeps the entry as given.
    const LayerTreeDirtyEvent named(LayerTreeDirtyEvent::LayerList{nullptr}, LayerTreeOperation::deleteSingle);
    ASSERT_TRUE(named.layerDataList.has_value());
    EXPECT_EQ(named.layerDataList->size(), 1u);
    EXPECT_EQ(named.type, LayerTreeOperation::deleteSingle);

    // The optional fields let a receiver tell an omitted value from a real one such as 0, so they
    // must stay empty when the argument is left out.
    EXPECT_FALSE(PropertyEvent(NVLayerProperty::angle).value.has_value());
    EXPECT_FALSE(ZoomInOutCanvasEvent(ZoomAction::zoomOut).matrix.has_value());
    EXPECT_FALSE(UpdateGridLayerEvent().size.has_value());
    EXPECT_FALSE(PathContourOffsetEvent(true).svg.has_value());
    EXPECT_TRUE(ColorEvent(0xFF000000u).shouldFillColor);
    const RefreshCanvasTextEvent text;
    EXPECT_EQ(text.textLayer, nullptr);
    EXPECT_EQ(text.fontData, nullptr);
}

// Pins the numeric value of chosen enumerators. Inserting or reordering an entry ahead of a pinned
// one shifts its number and fails here; entries appended after the last pinned one go unnoticed.
TEST(EventModel, EnumerationPositionsThatOperationsSelectBy) {
    EXPECT_EQ(int(ZoomAction::zoomIn), 0);
    EXPECT_EQ(int(MouseWheelAction::zoom), 1);
    EXPECT_EQ(int(TranslateAction::right), 3);
    // The trailing underscore is needed because union is a C++ keyword.
    EXPECT_EQ(int(NVLayerBoolean::union_), 0);
    EXPECT_EQ(int(NVLayerBoolean::reverseDifference), 4);
    EXPECT_EQ(int(NVLayerBoolean::removeCrossover), 7);
    EXPECT_EQ(int(NVLayerArrange::arrangeDown), 3);
    EXPECT_EQ(int(LayerTreeOperation::clearCaches), 2);
    EXPECT_EQ(int(LayerTreeOperation::deleteSingle), 5);
    EXPECT_EQ(int(LayerTreeOperation::ungroup), 7);
    EXPECT_EQ(int(CommonToolAction::fileQuit), 3);
    EXPECT_EQ(int(CommonToolAction::helpAbout), 13);
}

TEST(EventModel, LanguageSwitchAnnouncesTheNewLocale) {
    LocaleManager manager(false);
    manager.setDownloadTimeoutMs(500);  // no server here: the switch is announced after the failed download
    std::vector<QString> heard;
    // Subscribes to the family rather than to the class, so the cast picks out locale changes and
    // ignores other I18NEvent subclasses.
    auto sub = eventBus().on<I18NEvent>([&](const std::shared_ptr<const I18NEvent>& e) {
        if (auto l = std::dynamic_pointer_cast<const LocaleChangeEvent>(e)) heard.push_back(l->locale.tag());
    });
    bool done = false;
    manager.updateLocale(Locale{"fr", "BE"}, [&] { done = true; });
    // Waits for both signals, so the test does not depend on whether the completion callback or
    // the bus event comes first.
    ASSERT_TRUE(testutil::waitUntil([&] { return done && !heard.empty(); }, 20000));
    // Comparing the whole vector also requires that the locale was announced just once up to this
    // point.
    EXPECT_EQ(heard, std::vector<QString>{"fr-BE"});
}

namespace {
// Adds nothing to the fixture; it gives these tests their own suite name, while `app` comes from
// the base.
class DispatcherTest : public AppFixture {};

// A subclass of a handled command: the dispatcher must not treat it as its base.
class DerivedSessionEvent : public UserSessionEvent {
public:
    using UserSessionEvent::UserSessionEvent;
};
}  // namespace

TEST_F(DispatcherTest, SelectsByExactClassAndActsEachTimeTheSameEventIsPosted) {
    // Starts with dragging set, so the flag reveals whether a dispatch touched the session: still
    // true after the subclass, false after the exact class.
    auto drag = std::make_shared<CanvasDragSession>(true);
    // This object is a UserSessionEvent by inheritance, so selection by dynamic_cast would accept
    // it. Leaving the session alone requires a comparison of the exact dynamic type.
    EventDispatcher::dispatch(std::make_shared<const DerivedSessionEvent>(drag));
    EXPECT_TRUE(app->isSelectSession()) << "a subclass of UserSessionEvent does nothing";
    EXPECT_TRUE(drag->dragging) << "and does not reset its session";

    const auto posted = std::make_shared<const UserSessionEvent>(drag);
    EventDispatcher::dispatch(posted);
    EXPECT_EQ(app->sessionPtr(), drag);
    EXPECT_FALSE(drag->dragging);

    // Undoes both effects of the first dispatch. Without this the checks below would pass even if
    // the second dispatch did nothing.
    app->setSessionCategory(std::make_shared<SelectToolSession>());
    drag->dragging = true;
    EventDispatcher::dispatch(posted);  // the same object again
    EXPECT_EQ(app->sessionPtr(), drag);
    EXPECT_FALSE(drag->dragging);
}

TEST_F(DispatcherTest, NotificationsAndMarkersDispatchedChangeNothing) {
    int sessionChanges = 0;
    // Counting changes complements the pointer comparison, which would miss a switch to another
    // session and back.
    app->addSessionListener([&] { ++sessionChanges; });
    const auto before = app->sessionPtr();
    int onBus = 0;
    // Listens to every event on the bus, to show that dispatching does not also publish what it
    // was given.
    auto sub = eventBus().onAny([&](const EventBus::Event&) { ++onBus; });
    EventDispatcher::dispatch(std::make_shared<const DesignEditDirtyEvent>());
    EventDispatcher::dispatch(std::make_shared<const LocaleChangeEvent>(Locale{"en", "US"}));
    EventDispatcher::dispatch(std::make_shared<const TransformCanvasEvent>(Matrix4::scaling(3, 3)));
    EventDispatcher::dispatch(std::make_shared<const UnKnowEvent>());
    // A zero count means something only once queued events have had their chance to arrive.
    testutil::drainEvents();
    EXPECT_EQ(app->sessionPtr(), before);
    EXPECT_EQ(sessionChanges, 0);
    EXPECT_EQ(onBus, 0);
}

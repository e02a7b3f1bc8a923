/*
 * Sets up and takes down the surroundings of the AI drawing tests and replaces the controller's
 * timers with ones moved by hand. Time passes for these timers only in advance(), which runs the
 * due callbacks in order, and a timer lives as long as the handle its owner holds. The fixture
 * hooks its own lists into the toast and save callbacks of process-wide objects, so teardown has
 * to unhook them before the fixture goes. Requests are checked afterwards from the server's own
 * record.
 */
#include "ai/ai_fixture.h"

#include <QImage>

#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "foundation/manager/ai_info_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "pages/ai/ai_drawing_view.h"
#include "support/cloud_session.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/modal_route/modal_route.h"

namespace aifx {

namespace {
// Owning the handle keeps the timer running and destroying it stops the timer. The weak reference
// lets a handle outlive its entry, in which case the destructor does nothing.
class FakeHandle : public AiTimer {
public:
    explicit FakeHandle(std::weak_ptr<void> entry, std::function<void()> kill) : _entry(std::move(entry)), _kill(std::move(kill)) {}
    ~FakeHandle() override {
        if (!_entry.expired()) _kill();
    }

private:
    std::weak_ptr<void> _entry;
    std::function<void()> _kill;
};
}  // namespace

// A period of 0 marks a single shot. At time 1000, start(2000, true, f) is first due at 3000 and
// then at 5000. The caller must keep the returned handle, as dropping it stops the timer at once.
std::unique_ptr<AiTimer> FakeAiTimers::start(int ms, bool periodic, std::function<void()> fire) {
    auto e = std::make_shared<Entry>(Entry{_now + ms, periodic ? ms : 0, std::move(fire)});
    _entries.push_back(e);
    std::weak_ptr<Entry> weak = e;
    return std::make_unique<FakeHandle>(e, [weak] {
        if (auto s = weak.lock()) s->alive = false;
    });
}

// Fires what falls due up to the end, earliest first and, on a tie, the one started first. With a
// 2000 periodic and a 3000 single timer started at 0, advance(5000) fires at 2000, 3000 and 4000,
// then sets the time to 5000.
void FakeAiTimers::advance(qint64 ms) {
    const qint64 end = _now + ms;
    for (;;) {
        // Searched afresh at each step, because a callback may start or stop timers. One started
        // in a callback still fires in this call if it is due by the end.
        std::shared_ptr<Entry> next;
        for (const auto& e : _entries)
            if (e->alive && e->due <= end && (!next || e->due < next->due)) next = e;
        if (!next) break;
        // The time is set and the entry rescheduled or ended before the callback runs, so a timer
        // started inside it counts from this moment and running() is already right.
        _now = next->due;
        if (next->period > 0) next->due += next->period;
        else next->alive = false;
        auto fire = next->fire;  // the call may drop the timer
        fire();
    }
    _now = end;
    // Stopped entries stay in the list until this point, which is why running() counts the live
    // ones instead of taking the list's size.
    std::erase_if(_entries, [](const auto& e) { return !e->alive; });
}

int FakeAiTimers::running() const {
    int n = 0;
    for (const auto& e : _entries) n += e->alive ? 1 : 0;
    return n;
}

// The base comes first because it provides the folder used below, and the server must be running
// before the session is signed in to it. The timer source is set before a test can create a
// controller.
void AiTest::SetUp() {
    lfx::LayerBoardTest::SetUp();
    server = std::make_unique<devcloud::Server>();
    ASSERT_GT(server->start(), 0);
    auto& g = GlobalInstance::instance();
    g.paths = AppPaths::under(dir.path());
    g.preferences()->setString(QStringLiteral("login-email"), QString::fromLatin1(devcloud::Server::kDemoEmail));
    token = testcloud::useDevcloud(*server, devcloud::Server::kDemoEmail);
    LoggerManager::instance().setCacheDir(dir.path());
    parts = testcloud::shareClient([this](const QString& t) { clientToasts << t; });
    // The style cache belongs to a singleton, so it is emptied here and in TearDown() to make each
    // test ask the server anew.
    AIInfoManager::instance().resetStyles();
    AIInfoManager::instance().toastError = [this](const QString& t) { managerToasts << t; };
    timers = std::make_shared<FakeAiTimers>();
    AiDrawingController::setTimerSource(timers);
    window.setGeometry(0, 0, 1400, 950);
    ModalRoute::setMainWindow(&window);
    window.show();
    testutil::drainEvents();
}

// The routes are popped and the clock moved on so that closing can finish while the server, timers
// and callbacks are still in place.
void AiTest::TearDown() {
    for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
    clock.ticker->advance(400);
    // Objects marked with deleteLater() are destroyed here explicitly, before the timer source and
    // the main window are taken away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EasyLoading::dismiss(false);
    ModalRoute::setMainWindow(nullptr);
    AiDrawingController::setTimerSource(nullptr);
    AIInfoManager::instance().toastError = nullptr;
    AIInfoManager::instance().resetStyles();
    HttpClient::instance().clearInterceptors();
    testutil::drainEvents();
    server->stop();
    lfx::LayerBoardTest::TearDown();
}

// The recorders are attached only after the dialog has opened, so a toast raised during opening is
// not in the list. makeController() attaches them before onInit() and misses none from there on.
AiDrawingView* AiTest::openDialog() {
    ModalRoute* route = AiDrawingView::open(&window);
    EXPECT_NE(route, nullptr);
    if (!route) return nullptr;
    auto* view = route->findChild<AiDrawingView*>();
    clock.ticker->advance(400);
    record(*view->controller());
    EXPECT_TRUE(testutil::waitUntil([&] { return !view->controller()->styleList.isEmpty(); }));
    testutil::drainEvents();
    return view;
}

std::unique_ptr<AiDrawingController> AiTest::makeController() {
    auto c = std::make_unique<AiDrawingController>();
    record(*c);
    c->onInit();
    AiDrawingController* raw = c.get();
    EXPECT_TRUE(testutil::waitUntil([&] { return !raw->styleList.isEmpty(); }));
    return c;
}

// Both callbacks capture the fixture, so the controller must not outlive it.
void AiTest::record(AiDrawingController& c) {
    c.toast = [this](const QString& t) { toasts << t; };
    c.openSave = [this](const QList<ImageFileInfo>& records, int mode) { saves.push_back({records, mode}); };
}

std::vector<devcloud::Request> AiTest::to(const std::string& path) const {
    return server->requestsTo(std::string(devcloud::kSoftware) + "/paint" + path);
}

// Matches by prefix, because each query path ends in a different identifier.
std::vector<devcloud::Request> AiTest::queries() const {
    std::vector<devcloud::Request> out;
    const std::string prefix = std::string(devcloud::kSoftware) + "/paint/request/";
    for (const auto& r : server->requests())
        if (r.path.rfind(prefix, 0) == 0) out.push_back(r);
    return out;
}

// Waits for at least this many requests and then drains the events, so a test that needs the exact
// number can compare to(path).size() afterwards.
bool AiTest::waitRequests(const std::string& path, size_t count) {
    const bool seen = testutil::waitUntil([&] { return to(path).size() >= count; });
    testutil::drainEvents();
    return seen;
}

void AiTest::script(const Json& s) {
    server->withStore("ai", [&](Json& store) { store["script"] = s; });
}

Json AiTest::aiStore() const {
    Json out;
    server->withStore("ai", [&](Json& store) { out = store; });
    return out;
}

QStringList AiTest::logLines() const {
    // Flushed first, so that lines still waiting to be written are in the file when it is read.
    LoggerManager::instance().flush();
    return testutil::linesOf(LoggerManager::instance().currentFile());
}

bool AiTest::logHas(const QString& text) const {
    for (const QString& l : logLines())
        if (l.contains(text)) return true;
    return false;
}

// Scatters differing pixels over a plain ground; the mask keeps channels within 0 to 255, so x =
// 20 gives 260 & 255 = 4. A default name looks like ref_64x48.png. The format argument decides the
// encoding, whatever extension a given name has.
QString AiTest::pictureFile(int w, int h, const char* format, const QString& name) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(40, 120, 200));
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 5) img.setPixel(x, y, qRgb((x * 13) & 255, (y * 7) & 255, 90));
    const QString path = dir.filePath(name.isEmpty() ? QStringLiteral("ref_%1x%2.%3").arg(w).arg(h).arg(QString::fromLatin1(format).toLower()) : name);
    EXPECT_TRUE(img.save(path, format));
    return path;
}

}  // namespace aifx

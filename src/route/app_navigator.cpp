/*
 * Keeps a stack of open routes, each with its controller and page, and shows the page on top. The
 * public moves reduce to pops followed by at most one push, and routesChanged is emitted once
 * after the whole move, not per step. Controllers get onInit before their page is built, onReady
 * from the event loop afterwards, and onClose when their route is popped.
 */
#include "route/app_navigator.h"

#include <QTimer>

#include "foundation/log/log.h"

namespace {
// A QPointer empties itself when the navigator is destroyed, so the destructor need not reset it.
QPointer<AppNavigator>& rootNavigator() {
    static QPointer<AppNavigator> nav;
    return nav;
}
}  // namespace

AppNavigator::AppNavigator(std::vector<AppRoute> routes, QWidget* parent)
    : QStackedWidget(parent), _routes(std::move(routes)) {
    rootNavigator() = this;
    setCurrent(this);
}

AppNavigator::~AppNavigator() {
    while (!_stack.empty()) pop();
    if (current() == this) setCurrent(nullptr);
}

AppNavigator* AppNavigator::root() { return rootNavigator(); }

const AppRoute* AppNavigator::findRoute(const QString& name) const {
    for (const auto& r : _routes) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

void AppNavigator::push(const AppRoute& r) {
    Entry e;
    e.name = r.name;
    ScreenController* c = r.binding ? r.binding() : nullptr;
    e.controller = c;
    if (c) c->onInit();
    QWidget* page = r.page ? r.page(c) : new QWidget();
    e.page = page;
    addWidget(page);
    setCurrentWidget(page);
    // Until here the new route is not on the stack, so onInit and the page builder cannot reach
    // their own controller through find().
    _stack.push_back(e);
    // The controller is the timer's context: if it is destroyed before the event loop runs,
    // onReady is dropped.
    if (c) QTimer::singleShot(0, c, [c] { c->onReady(); });
}

void AppNavigator::pop() {
    // Needs a non-empty stack; the callers check this.
    Entry e = _stack.back();
    _stack.pop_back();
    // The route may be removed from inside its own controller or screen: destroy them later.
    if (e.controller) {
        e.controller->onClose();
        e.controller->deleteLater();
    }
    if (e.page) {
        removeWidget(e.page);
        e.page->hide();
        e.page->deleteLater();
    }
    if (!_stack.empty() && _stack.back().page) setCurrentWidget(_stack.back().page);
}

bool AppNavigator::toNamed(const QString& name) { return pushNamed(name, 0); }

bool AppNavigator::offNamed(const QString& name) { return pushNamed(name, 1); }

// From [A, B], opening C gives [A, B, C] with toNamed, [A, C] with offNamed and [C] here.
bool AppNavigator::offAllNamed(const QString& name) { return pushNamed(name, _stack.size()); }

bool AppNavigator::pushNamed(const QString& name, size_t popCount) {
    // Looked up before anything is popped, so an unknown name leaves the stack as it was.
    const AppRoute* r = findRoute(name);
    if (!r) {
        Log::e(QStringLiteral("AppNavigator"), QStringLiteral("unknown route ") + name);
        return false;
    }
    for (; popCount > 0 && !_stack.empty(); --popCount) pop();
    push(*r);
    emit routesChanged();
    return true;
}

void AppNavigator::untilNamed(const QString& name) {
    // Without this check a name that is not on the stack would pop every route. With duplicates
    // the newest stays: [A, B, A, C] until A gives [A, B, A].
    const bool present = std::any_of(_stack.begin(), _stack.end(), [&](const Entry& e) { return e.name == name; });
    if (!present) return;
    while (!_stack.empty() && _stack.back().name != name) pop();
    emit routesChanged();
}

void AppNavigator::back() {
    // The last route stays, so going back never empties the frame.
    if (_stack.size() < 2) return;
    pop();
    emit routesChanged();
}

QStringList AppNavigator::routeNames() const {
    QStringList out;
    for (const auto& e : _stack) out << e.name;
    return out;
}

QString AppNavigator::currentRoute() const { return _stack.empty() ? QString() : _stack.back().name; }

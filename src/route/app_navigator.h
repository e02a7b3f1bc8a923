#pragma once
// The route stack of the application frame: named routes, each with a binding that creates the
// screen's controller when the route opens, and the screen built from it. A route's controller is
// closed and destroyed when the route is removed from the stack.
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/page_navigator.h"
#include "platform/screen_controller.h"

struct AppRoute {
    QString name;
    // Creates the screen's controller (may give nullptr for a screen without one).
    std::function<ScreenController*()> binding;
    // Builds the screen from the controller.
    std::function<QWidget*(ScreenController* controller)> page;
};

class AppNavigator : public QStackedWidget, public PageNavigator {
    Q_OBJECT
public:
    explicit AppNavigator(std::vector<AppRoute> routes, QWidget* parent = nullptr);
    ~AppNavigator() override;

    // The frame's navigator (the last one built), or nullptr.
    static AppNavigator* root();

    // The navigation of PageNavigator; a new navigator becomes the current one.
    bool toNamed(const QString& name) override;
    bool offNamed(const QString& name) override;
    bool offAllNamed(const QString& name) override;
    void untilNamed(const QString& name) override;
    void back() override;
    QWidget* view() override { return this; }

    QStringList routeNames() const override;
    QString currentRoute() const;

    // The controller of type T of a live route, newest first; nullptr when none.
    template <class T>
    static T* find() {
        AppNavigator* nav = root();
        if (!nav) return nullptr;
        for (auto it = nav->_stack.rbegin(); it != nav->_stack.rend(); ++it) {
            if (auto t = dynamic_cast<T*>(it->controller.data())) return t;
        }
        return nullptr;
    }

signals:
    void routesChanged();

private:
    struct Entry {
        QString name;
        QPointer<ScreenController> controller;
        QPointer<QWidget> page;
    };
    const AppRoute* findRoute(const QString& name) const;
    // Pops up to `popCount` routes, then pushes the named one; unknown names are logged.
    bool pushNamed(const QString& name, size_t popCount);
    void push(const AppRoute& r);
    void pop();

    std::vector<AppRoute> _routes;
    std::vector<Entry> _stack;
};

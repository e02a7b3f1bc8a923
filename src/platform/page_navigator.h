#pragma once
// How a screen moves to another route without knowing the route table: the frame's navigator
// makes itself current, and screens name the routes by their paths.
#include <QString>
#include <QStringList>

class QWidget;

class PageNavigator {
public:
    virtual ~PageNavigator() = default;

    // Pushes the route. Unknown names are logged and ignored.
    virtual bool toNamed(const QString& name) = 0;
    // Replaces the top route.
    virtual bool offNamed(const QString& name) = 0;
    // Replaces the whole stack.
    virtual bool offAllNamed(const QString& name) = 0;
    // Pops routes until `name` is on top (nothing when it is not on the stack).
    virtual void untilNamed(const QString& name) = 0;
    // Pops the top route (never the last one).
    virtual void back() = 0;
    // The routes on the stack, bottom first.
    virtual QStringList routeNames() const = 0;
    // The widget that shows the routes (its window is the application's).
    virtual QWidget* view() = 0;

    // The frame's navigator (the last one made current and still alive), or nullptr.
    static PageNavigator* current();

protected:
    static void setCurrent(PageNavigator* navigator);
};

/*
 * Stacks three pages and follows the application's state for as long as the view lives. State
 * changes are logged, and becoming active also clears the keyboard's record of pressed keys.
 */
#include "widgets/tab_bar_view/extract_tab_bar_view.h"

#include <QGuiApplication>

#include "foundation/log/log.h"
#include "platform/hardware_keyboard.h"

ExtractTabBarView::ExtractTabBarView(QWidget* design, QWidget* material, QWidget* space, QWidget* parent,
                                     HardwareKeyboard* keyboard)
    : QStackedWidget(parent), _keyboard(keyboard ? keyboard : &HardwareKeyboard::instance()) {
    // A null page is replaced by an empty widget, so design, material and space keep indexes 0, 1
    // and 2.
    for (QWidget* page : {design, material, space}) addWidget(page ? page : new QWidget(this));
    // Disconnected with this object.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ExtractTabBarView::didChangeAppLifecycleState);
}

void ExtractTabBarView::didChangeAppLifecycleState(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
        Log::d(this, QStringLiteral("应用进入前台 ======"));
        // A key released while another application had the focus sends no release here and would
        // otherwise still count as held.
        _keyboard->clear();
        Log::d(this, QStringLiteral("clearKeysPressed"));
        Log::d(this, QStringLiteral("AppLifecycleState.resumed"));
        break;
    case Qt::ApplicationInactive:
        Log::d(this, QStringLiteral("应用进入后台 ======"));
        Log::d(this, QStringLiteral("AppLifecycleState.inactive"));
        break;
    case Qt::ApplicationHidden:
        Log::d(this, QStringLiteral("AppLifecycleState.hidden"));
        break;
    case Qt::ApplicationSuspended:
        Log::d(this, QStringLiteral("AppLifecycleState.paused"));
        break;
    }
}

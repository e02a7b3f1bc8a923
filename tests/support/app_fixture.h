#pragma once
// A registered Application over a fresh preferences store and its own key set, for tests that
// need the application object; removed again after each test. As in the application's frame, core's
// notices show as toasts.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "core/application/application.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "core/utils/user_notice.h"
#include "platform/hardware_keyboard.h"
#include "widgets/easy_loading/easy_loading.h"

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        LoggerManager::instance().setConsoleEnabled(false);
        GlobalInstance::instance().setPreferences(std::make_unique<Preferences>(dir.filePath("prefs.json")));
        EasyLoading::presentUserNotices();
        // The overlay is the process's: a toast an earlier test put up is not this one's.
        EasyLoading::dismiss(false);
        startApp();
    }
    void TearDown() override {
        UserNotice::setPresenter(nullptr);
        UserNotice::setHintPresenter(nullptr);
        Application::registerInstance(nullptr);
        GlobalInstance::instance().setPreferences(nullptr);
        LayerProvider::newLayerDataListener() = nullptr;
    }
    // A fresh application in place of the registered one.
    void startApp() {
        auto a = std::make_unique<Application>(&context, &keys);
        app = a.get();
        Application::registerInstance(std::move(a));
        app->onInit();
    }
    // Makes a new session of class S current.
    template <class S, class... A>
    void use(A&&... args) {
        app->setSessionCategory(std::make_shared<S>(std::forward<A>(args)...));
    }
    ArtBoardCenter& center() { return app->boardCenter(); }

    QTemporaryDir dir;
    QWidget context;
    // Tests hold keys on it by hand, with events that carry no modifiers: there is no window
    // system state to settle it against.
    HardwareKeyboard keys{nullptr};
    Application* app = nullptr;
};

#pragma once
// The cloud space controller's world: the save dialog's (devcloud with the demo account signed in,
// the registered application with its design board), plus a main window controller for the tab,
// timers fired by hand and a recording stand-in of the image conversion dialog.
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "cloudspace/space_fixture.h"
#include "pages/main_window/main_window_controller.h"
#include "pages/space/space_new_controller.h"

namespace sfx {

// Timers the test fires by hand, oldest first.
struct SpaceManualTimers {
    struct Entry {
        int ms;
        QPointer<QObject> context;
        std::function<void()> fn;
        bool fired = false;
    };
    std::vector<Entry> entries;

    SpaceTimerSource source() {
        return [this](int ms, QObject* context, std::function<void()> fn) { entries.push_back({ms, context, std::move(fn)}); };
    }
    // Fires the oldest unfired timer of `ms`; false when there is none.
    bool fire(int ms);
    // Fires every unfired timer of `ms`; answers how many.
    int fireAll(int ms);
    int pending(int ms) const;
};

class SpaceControllerTest : public SpaceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A controller made as the page makes it, on the cloud space tab; `enter` runs its first step
    // and waits until the entry's loads (folders, capacity, first file page) have been answered.
    std::unique_ptr<SpaceNewController> makeSpace(bool enter = true);
    // Waits until no load of the controller is under way.
    bool waitSettled(SpaceNewController& c);
    // Waits until `count` requests with that method reached `path` (and were answered).
    bool waitCalls(const std::string& method, const std::string& path, size_t count);
    std::vector<devcloud::Request> calls(const std::string& method, const std::string& path) const;
    // Waits until the error toast shows `text`.
    bool waitToast(const QString& text);
    int boardLayerCount() { return int(provider().layers.size()); }
    std::string materialPath(const std::string& tail) const { return std::string(devcloud::kMaterial) + "/material" + tail; }
    // The demo's files of a kind, as the file route lists them.
    std::vector<Json> demoFiles(int fileType) const;

    MainWindowController window;
    SpaceManualTimers timers;
    std::vector<QByteArray> opened;                 // pictures handed to the dialog
    std::vector<std::function<void()>> afterImport;  // their after-import reports
};

}  // namespace sfx

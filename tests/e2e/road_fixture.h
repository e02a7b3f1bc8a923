#pragma once
// The main road as a user walks it: the application started by its own start-up code under a fresh
// home, the cloud stand-in on a free port of this process, the stand-in driver service with one
// simulated machine, and every step taken with mouse and keyboard events on the widgets on screen.
// Each step leaves a numbered picture of the windows under build/e2e-shots/<test>/. Jobs on the
// simulated machine move only when the road advances them, so every wait is on the app's state.
#include <gtest/gtest.h>

#include <QPointer>
#include <QRgb>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>

#include "core/graphic/common/size_unit.h"
#include "core/graphic/layer/layer_data.h"
#include "core/provider/cut_task_tree_entity.h"
#include "devcloud.h"
#include "pages/device/connect/device_connect_model.h"
#include "support/app_start.h"
#include "widgets/modal_route/modal_route.h"

class Application;
class CutTaskCard;
class CutTaskListView;
class DesignShellWidget;
class LoginWidget;
class MainCanvasWidget;
class MainWindowWidget;
class MaterialNewWidget;
class MaterialScrollItem;
class OutputConfigView;
class PaintingBoard;
class QWidget;

// The translation of `key` in the current language.
QString roadText(const char* key);

// The open dialog or popover page of type T, newest first; null while none shows.
template <class T>
T* openPage() {
    const QList<ModalRoute*> routes = ModalRoute::openRoutes();
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
        if (auto* t = (*it)->findChild<T*>(); t && t->isVisible()) return t;
    }
    return nullptr;
}

class RoadTest : public ::testing::Test {
protected:
    static inline const QString kDemoEmail = QStringLiteral("demo@penwick.test");
    static inline const QString kDemoPassword = QStringLiteral("Demo1234");
    static inline const QString kSerial = QStringLiteral("PW2024000001");

    void SetUp() override;
    void TearDown() override;

    // The steps, in road order. Each asserts what the user sees after it.
    void startApp();
    void signIn();
    void drawRectangleAndEllipse();
    void addAndEditText();
    void dropSvg();
    // Clicks each layer's top edge, Ctrl held from the second on.
    void selectOnCanvas(const LayerList& layers);
    void weldRectangleAndEllipse();
    void undoAndRedo();
    void recolourText();
    void groupTwoLayers();
    void changeUnit();
    // MAKE with the whole design selected, up to the shown output page.
    void openOutputPage();
    void pressMake();
    void connectMachine(ConnectMode mode);
    // CUT on the output page, every colour group ticked, ADD_TO_TASK ready.
    void tickEveryGroupToCut();
    void addGroupsToTask();
    // START on the task's card, then the job advanced to the end; the card shows each step.
    void runTaskToCompletion();
    void pauseResumeAndStop();
    void checkJobFile();
    void changeLanguage();
    void quitWithConfirmation();
    // A new process of this program starts the application on the same home and checks what it
    // kept: the stored sign-in, the unit and the language.
    void restartKeepsSignInUnitAndLanguage();
    // That second start, in the new process.
    void startAgain();

    // Opens the user menu and chooses its row of `key`.
    void chooseUserMenuRow(const char* key);
    // Through the user menu's SIGN_OUT to the sign-in page; signing in there again.
    void signOut();
    void signInAgain();
    // Through the user menu's settings: picks `label` in the language or the unit picker, DONE.
    void chooseInSettings(bool language, const QString& label, const QString& shotName);
    // The cloud stand-in answered the download of that language's translation file ("de-CH").
    bool translationServed(const char* tag) const;

    // The widgets on screen.
    MainWindowWidget* mainWindow() const;
    DesignShellWidget* designPage() const;
    MainCanvasWidget* canvas() const;
    OutputConfigView* outputPage() const;
    CutTaskListView* taskList() const;
    CutTaskCard* cardOf(const CutTaskPtr& task) const;
    Application* app() const;
    PaintingBoard* board() const;
    LayerList designLayers() const;
    // The first layer of the board that `before` does not hold.
    LayerPtr addedSince(const LayerList& before) const;

    // Synthetic input.
    static void activate(QWidget* w);
    static void click(QWidget* w, std::optional<QPoint> at = std::nullopt, Qt::KeyboardModifiers mods = {});
    void dragOnCanvas(QPointF from, QPointF to);
    void clickOnCanvas(QPointF at, Qt::KeyboardModifiers mods = {});
    // The pointer over a library card, then a click at `at` (card coordinates).
    static void pointAndClick(MaterialScrollItem* card, QPointF at);
    // The first card of the library's second Discover row, scrolled into view with its cover loaded.
    static void firstLatestCard(MaterialNewWidget* library, MaterialScrollItem*& card);
    // The layer's bounds in the canvas widget.
    QRectF onCanvas(const LayerPtr& layer) const;
    void shot(const QString& name) { (*shots)(name); }
    int simControl(const std::string& json);

    QTemporaryDir root;
    std::unique_ptr<devcloud::Server> server;
    std::unique_ptr<AppStart> run;
    std::unique_ptr<StepShots> shots;
    ConnectMode connectedBy = ConnectMode::usb;
    QString deviceId;
    LayerPtr rectangle, ellipse, text, welded, imported;
    CutTaskPtr task;
    QList<CutTaskPtr> tasks;
    QRgb textColour = 0;
    SizeUnit unit = SizeUnit::mm;
};

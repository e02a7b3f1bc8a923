#pragma once
// Page setup: a design area of a standard size drawn as a grid on the design board, and a print
// border of a standard paper for print-then-cut jobs. The controller turns the chosen sizes into
// canvas units (they scale with the zoom) and posts the grid and border commands; it also lays out
// each new design board with the last chosen design area.
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

#include "foundation/manager/user_info.h"
#include "platform/rx.h"
#include "platform/screen_controller.h"

class ModalRoute;

class LayerToolSettingController : public ScreenController {
    Q_OBJECT
public:
    static constexpr const char* kPresetKey = "local_current_print_board_sizeUnit_key";
    static constexpr const char* kPaperKey = "local_current_pre_board_sizeUnit_key";

    // key → unit name ("in", "mm") → width and height.
    using SizeTable = std::map<QString, std::map<QString, QSizeF>>;
    static const SizeTable& presetTable();
    static const SizeTable& paperTable();
    static const QStringList& presetLabels();  // "DEFAULT" is translated when shown
    static const QStringList& paperLabels();

    explicit LayerToolSettingController(QObject* parent = nullptr);

    Rx<int> preset{0};
    Rx<bool> shown{false};
    Rx<int> paperIndex{0};
    std::vector<SelectValue> paperItems() const;
    std::vector<SelectValue> presetItems() const;

    // Registered one (made and registered when none is).
    static LayerToolSettingController* ensureRegistered();

    void updateLastModelInfo();
    void setIndexValue();
    void changeBoradLayer(const QString& key, QWidget* context = nullptr);
    void changePaper(const QString& key, QWidget* context = nullptr);
    void toggleBorder(QWidget* context = nullptr);
    std::optional<QSizeF> layerBoardSettingSize();
    QSizeF letterSize();
    static double _getUnitSpan();

    // The zoom change that brings the current board to the preset's zoom.
    static void moveZoomFor(int preset, QWidget* context = nullptr);
    // New design boards get the registered page setup's design area.
    static void installBoardLayout();

private:
    static QSizeF sizeIn(const SizeTable& table, int key);
};

// The popup's content, 380 x 354.
class LayerSetting : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 354;
    explicit LayerSetting(LayerToolSettingController* controller, QWidget* parent = nullptr);

private:
    void rebuild();
    QPointer<LayerToolSettingController> _controller;
    QWidget* _body = nullptr;
};

// The top bar's page-setup button: a press opens the popup at the button's bottom-left.
class LayerToolSetting : public QWidget {
    Q_OBJECT
public:
    explicit LayerToolSetting(QWidget* parent = nullptr);
    // Opens the popup as a press would; answers its route.
    ModalRoute* open();
};

#pragma once
// The machine-type picker: the known machine types as tiles, one highlighted, and NEXT reporting
// the highlighted index. Its controller lives while the picker is shown.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/device/model/device_type_response_model.h"
#include "platform/screen_controller.h"

class MachineChoseController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kRefreshId = QStringLiteral("ChoseView");
    using ScreenController::ScreenController;

    void onInit() override;
    void changeDeviceTypeIndex(int index);
    void fetchDeviceList();
    // Whether a machine-type request is still out.
    bool isFetching() const { return _fetching; }

    int selectIndex = 0;
    QList<DeviceTypeInfoModel> deviceTypeList;

private:
    void _getDeviceList();
    bool _fetching = false;
};

class MachineChooseView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kFallbackLogo = ":/assets/images/device/norvel_tessmark.png";

    MachineChooseView(std::function<void(int)> onNext, const QString& title, QWidget* parent = nullptr);
    ~MachineChooseView() override;

    MachineChoseController* controller() const { return _controller; }
    // The tile frames, in list order.
    QList<QWidget*> tiles() const;
    QWidget* nextButton() const { return _next; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void rebuildTiles();
    QPointer<MachineChoseController> _controller;
    std::function<void(int)> _onNext;
    QWidget* _tilesBox = nullptr;
    QWidget* _next = nullptr;
};

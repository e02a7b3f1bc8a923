#pragma once
// The output settings hub: the chosen cut mode, mat, sizes, brand and material type, the cut
// parameters new tasks take, and the lists the choices come from (loaded from the cloud material
// service and kept between visits). Panels read the fields, change them only through the update
// operations, and hear of changes through callbacks registered under "OutputType." keys.
// Owned by Application; main thread only.
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/device/model/device_info_model.h"
#include "core/utils/contants.h"

class HttpClient;
class OutputBoard;
class OutputPageController;

class OutputProvider {
public:
    using UpdateCall = std::function<void()>;

    OutputProvider();
    virtual ~OutputProvider();

    bool outputPageClosed = false;
    bool printComplete = false;
    PatternPtr cutMode;
    QList<PatternPtr> cutModeList;
    CutParameterType cutParameterType = CutParameterType::normal;
    MaterialInfoPtr cutPad;
    QList<MaterialInfoPtr> cutPadList;
    MaterialSizePtr cutPadSize;
    QList<MaterialSizePtr> cutPadSizeList;
    BrandPtr cutBrand;
    QList<BrandPtr> cutBrandList;
    MaterialSizePtr cutMaterialSize;
    QList<MaterialSizePtr> cutMaterialSizeList;
    MaterialInfoPtr cutMaterialType;
    QList<MaterialInfoPtr> cutMaterialTypeList;
    // The set being edited: the provider's own, or a selected colour group's (writes land there).
    std::shared_ptr<CutTaskListArgs> cutArgs;
    bool cutLayerMirror = false;
    std::optional<DeviceInfoModel> selectedDevice;
    std::map<QString, UpdateCall> updateCallCacheMap;

    // Heard after every disconnect handling (the device manager's tests count them).
    std::function<void()> outputPageDisconnect;
    int resetCount = 0;

    // ---- callbacks ----
    // The first registration of a key stays; an empty callback is ignored.
    void addUpdateCallToCacheMap(UpdateCall callback, OutputType type);
    void removeUpdateCall(OutputType type);
    void updateOutputWidget(OutputType type);

    // ---- getters ----
    bool isPrintable() const;
    bool isPainting() const;
    bool isOrdinaryCutting() const;
    bool isOtherBrand() const;
    std::optional<QSizeF> _cutMaterialSize() const;

    // ---- lifecycle ----
    void initParameter();
    virtual void resetData();
    virtual void handleDeviceDisconnect();

    // ---- loaders ----
    void getCutPadSize();
    void getMaterialSize();
    void getMaterialBrands();
    void getMaterialPattern();
    void getMaterialRelationship(bool isBrand = false);
    void handleMaterialSizeData(bool isPad);
    void handleMaterialBrandsData();
    void handleMaterialPatternData(const QString& type);

    // ---- updates ----
    void updateCutMode(PatternPtr mode);
    void updateCutWorkMode();
    void updateCutPad(MaterialInfoPtr mat);
    void updateCutPadSize(MaterialSizePtr size);
    void updateCutMaterialType(MaterialInfoPtr material);
    void updateCutMaterialSize(MaterialSizePtr size);
    void updateCutBrand(BrandPtr brand);
    void updateCutParameterType(CutParameterType type, bool refresh = true);
    void updateCutPressureSpeedTimes(double pressure, double speed, double passes);
    void updateCutLayerMirror(bool value);
    // The sheet is printed: the mat and parameter steps open, the page rebuilds.
    void updatePrintComplete();
    void _updateCutArgs();

    // The client requests go through (the shared one unless a test gives another).
    void setHttpClient(HttpClient* client) { _http = client; }

private:
    HttpClient& http() const;
    // The open output page's controller, or nullptr.
    static OutputPageController* controller();
    // The open page's work mode; throws std::logic_error when the page is not open.
    static OutputWorkMode pageWorkMode();
    static OutputBoard* outputBoard();
    void removePrintMarks(OutputBoard& board);

    HttpClient* _http = nullptr;
    // Replies land only while the provider lives.
    std::unique_ptr<QObject> _context;
};

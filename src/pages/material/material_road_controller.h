#pragma once
// What the two material controllers share: the add-to-board road with its reactions (busy flag,
// toasts, the added-to-canvas notice, the usage record), the favourite toggle that marks the
// material on both pages, and the step to the design tab. Each controller keeps its own lists.
#include <QString>
#include <functional>

#include "pages/material/model/material_models.h"
#include "pages/material/svg_join_road.h"
#include "platform/rx.h"
#include "platform/screen_controller.h"

class MaterialNewController;

// Runs `fn` after `ms` unless `context` is gone by then (tests fire them by hand).
using MaterialTimerSource = std::function<void(int ms, QObject* context, std::function<void()> fn)>;
MaterialTimerSource defaultMaterialTimer();

class MaterialRoadController : public ScreenController {
    Q_OBJECT
public:
    static constexpr int kJoinNoticeMs = 5000;

    explicit MaterialRoadController(QObject* parent = nullptr) : ScreenController(parent) {}

    // The add road; an empty id ends at once with the failure toast and `onDone` (no request).
    void joinDraw(const QString& mateId, std::function<void()> onDone, bool goToCanvas);
    void requestSelectedSvg(const QString& id, std::function<void(const QString& code)> onResult);
    void downLoadSvg(const QString& url, std::function<void(int outcome)> done);
    void nextToCanvas();

    // DELETE or POST by `isCollection`; on a "200" reply the material is marked on both pages.
    void collectMaterial(const MaterialListRecords& record, std::function<void()> onDone);
    virtual void handleCurrentCollectStatus(const QString& id, bool collected) = 0;

    Rx<bool> isJoining{false};

    // Seams.
    MaterialTimerSource timer = defaultMaterialTimer();
    SvgJoinRoad::Limits fetchLimits;
    SvgJoinRoad::Render render = SvgJoinRoad::defaultRender();

protected:
    // The home controller whose notice shows an add that stays in the library (none: no notice).
    virtual MaterialNewController* noticeHost() = 0;

private:
    void onJoinResult(const QString& mateId, const QString& code, const std::function<void()>& onDone, bool goToCanvas);
};

// The usage record of an add: behaviorCode, behaviorType, status, mateId, in this order.
void sendMaterialDesignRecord(const QString& mateId, const QString& code);

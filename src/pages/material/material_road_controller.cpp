/*
 * Runs an add from the request to its visible end and keeps the favourite marks of the library
 * pages in step. `joinDraw` raises the busy flag and asks for the svg; `onJoinResult` lowers the
 * flag, picks a reaction by the reply code, calls the caller's completion and sends the usage
 * record. A favourite change is sent to the server first and shown on the cards only after a "200"
 * reply.
 */
#include "pages/material/material_road_controller.h"

#include <QPointer>
#include <QTimer>

#include "foundation/network/http_api.h"
#include "foundation/utils/public_util.h"
#include "localization/string_ext.h"
#include "pages/main_window/main_window_controller.h"
#include "pages/material/material_new_all_controller.h"
#include "pages/material/material_new_controller.h"
#include "pages/material/model/material_service.h"
#include "widgets/easy_loading/easy_loading.h"

MaterialTimerSource defaultMaterialTimer() {
    return [](int ms, QObject* context, std::function<void()> fn) { QTimer::singleShot(ms, context, std::move(fn)); };
}

// Codes other than "200" are recorded with status 0, so an unreadable design ("100") counts as a
// failed add too.
void sendMaterialDesignRecord(const QString& mateId, const QString& code) {
    PublicUtil::Record record = PublicUtil::Record::object();
    record["behaviorCode"] = "MATERIAL_DESIGN";
    record["behaviorType"] = 1;
    record["status"] = code == QLatin1String("200") ? 1 : 0;
    record["mateId"] = mateId.toStdString();
    PublicUtil::deviceRecording(record);
}

void MaterialRoadController::joinDraw(const QString& mateId, std::function<void()> onDone, bool goToCanvas) {
    isJoining.set(true);
    if (mateId.isEmpty()) {
        // Nothing to ask for: end the run here rather than leave the busy flag on.
        isJoining.set(false);
        EasyLoading::showError(StringExt::localString(QStringLiteral("FAIL_TO_ADD_PLEASE_TRY_AGAIN_LATER")));
        if (onDone) onDone();
        return;
    }
    // The reply may come after this controller is gone; the guarded pointer then drops the result,
    // and `onDone` is not called.
    QPointer<MaterialRoadController> self(this);
    requestSelectedSvg(mateId, [self, mateId, onDone, goToCanvas](const QString& code) {
        if (self) self->onJoinResult(mateId, code, onDone, goToCanvas);
    });
}

void MaterialRoadController::onJoinResult(const QString& mateId, const QString& code,
                                          const std::function<void()>& onDone, bool goToCanvas) {
    // Lowered before any reaction, so `onDone` already finds the controller idle.
    isJoining.set(false);
    if (code == QLatin1String("200")) {
        if (goToCanvas) {
            nextToCanvas();
        } else if (MaterialNewController* host = noticeHost()) {
            host->showJoinSuccess.set(true);
            // An earlier notice's end is not cancelled: the first end hides it.
            QPointer<MaterialNewController> h(host);
            // Two lifetimes are guarded: the timer's context is this controller, while the pointer
            // covers the host, which can be another controller and may go first. With adds ending
            // at 0 s and 3 s, the notice goes at 5 s.
            timer(kJoinNoticeMs, this, [h] {
                if (h) h->showJoinSuccess.set(false);
            });
        }
    } else if (code == QLatin1String("100")) {
        EasyLoading::showError(StringExt::localString(QStringLiteral("THE_DESIGN_COULD_NOT_BE_READ")));
    } else {
        EasyLoading::showError(StringExt::localString(QStringLiteral("FAIL_TO_ADD_PLEASE_TRY_AGAIN_LATER")));
    }
    if (onDone) onDone();
    sendMaterialDesignRecord(mateId, code);
}

void MaterialRoadController::requestSelectedSvg(const QString& id, std::function<void(const QString&)> onResult) {
    SvgJoinRoad::requestSelectedSvg(HttpApi::getFileResources_url(), id, this, fetchLimits, render, std::move(onResult));
}

void MaterialRoadController::downLoadSvg(const QString& url, std::function<void(int)> done) {
    SvgJoinRoad::downLoadSvg(url, this, fetchLimits, render, std::move(done));
}

void MaterialRoadController::nextToCanvas() {
    // With no main window registered the step does nothing.
    if (auto* window = ControllerRegistry::instance().find<MainWindowController>()) window->selectTab(0);
}

void MaterialRoadController::collectMaterial(const MaterialListRecords& record, std::function<void()> onDone) {
    // The id and the old state are copied now, because the reply comes later and the new state is
    // the opposite of the one at the click.
    const QString id = record.id.value_or(QString());
    const bool wasCollected = record.isCollected();
    MaterialService::collectMaterial(record, this, [this, id, wasCollected, onDone](HttpResult r) {
        // A failed request or another code leaves the marks as they were and does not call
        // `onDone`.
        if (!r.ok || !MaterialJson::isSuccess(r.data)) return;
        // Cards hold copies: every page that shows the material marks it.
        handleCurrentCollectStatus(id, !wasCollected);
        auto& registry = ControllerRegistry::instance();
        // Either controller may be absent from the registry, and this one has been marked above,
        // hence both tests in the loop.
        MaterialRoadController* others[] = {registry.find<MaterialNewController>(), registry.find<MaterialNewAllController>()};
        for (MaterialRoadController* other : others)
            if (other && other != this) other->handleCurrentCollectStatus(id, !wasCollected);
        if (onDone) onDone();
    });
}

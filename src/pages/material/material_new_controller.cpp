/*
 * Loads the material home page and answers its cards. One load sends five requests, each reply
 * filling its own observable list, and a shared counter ends the loading state once all have
 * reported back. Taps either select a card or, when paired quickly, open the detail view, whose
 * callback leads back to joining the drawing. The entry methods switch to tab 1 before they drive
 * the all-materials controller, and a deletion event from the user space clears the favourite mark
 * in the three rows.
 */
#include "pages/material/material_new_controller.h"

#include <QTimer>
#include <memory>

#include "core/event/user_space_event.h"
#include "foundation/network/http_api.h"
#include "foundation/utils/public_util.h"
#include "localization/string_ext.h"
#include "pages/main_window/main_window_controller.h"
#include "pages/material/material_detail_view.h"
#include "pages/material/material_new_all_controller.h"
#include "pages/material/model/material_service.h"
#include "widgets/easy_loading/easy_loading.h"

using MaterialJson::Json;

void openMaterialDetail(const QString& id, MaterialGoDesign onGoDesign, QWidget* opener) {
    MaterialDetailView::open(opener, id, std::move(onGoDesign));
}

namespace {
// `data` of a "200" reply, null otherwise.
Json successData(const HttpResult& r) {
    // A failed call and a success without `data` both come back as a null Json, so callers that
    // must tell them apart check the reply themselves.
    if (!r.ok || !MaterialJson::isSuccess(r.data)) return nullptr;
    auto it = r.data.find("data");
    return it == r.data.end() ? Json() : *it;
}
}  // namespace

MaterialNewController::MaterialNewController(QObject* parent) : MaterialRoadController(parent) {
    detailOpener = [](const QString& id, MaterialGoDesign onGoDesign) { openMaterialDetail(id, std::move(onGoDesign)); };
}

void MaterialNewController::onInit() {
    getMaterial();
    subscription = eventBus().on<UserSpaceDeletedColltectEvent>(
        [this](const std::shared_ptr<const UserSpaceDeletedColltectEvent>& e) { handleCurrentCollectStatus(e->id, false); });
}

// The handler captures `this`, so the subscription must not outlive the controller.
void MaterialNewController::onClose() { subscription.cancel(); }

// --- the load -----------------------------------------------------------------------------------

void MaterialNewController::getMaterial() {
    // One banner request, one hot-subject request and three rows make 5. A request added here must
    // raise the count, or loading ends before its reply is in. The counter is shared because the
    // replies arrive after this method has returned.
    auto pending = std::make_shared<int>(5);
    auto finished = [this, pending] {
        if (--*pending == 0) timer(kLoadSettleMs, this, [this] { isLoading.set(false); });
    };
    getMaterialBannerList(finished);
    getMaterialHotSubjectList(finished);
    Rx<QList<MaterialListRecords>>* rows[] = {&mostLikedList, &latestLaunchList, &popularList};
    for (int type = 1; type <= 3; ++type) {
        // Types count from 1 and the array from 0: type 2 fills `rows[1]`, the latest launches.
        Rx<QList<MaterialListRecords>>* row = rows[type - 1];
        getMaterialList(type, [row](QList<MaterialListRecords> list) { row->set(std::move(list)); }, finished);
    }
}

void MaterialNewController::getMaterialList(int recommendType, std::function<void(QList<MaterialListRecords>)> onList,
                                            std::function<void()> finished) {
    MaterialService::getMaterialList(MaterialService::homeRowQuery(recommendType), this, [onList, finished](HttpResult r) {
        const Json data = successData(r);
        // Without a `data` object the row keeps what it had; an object lacking `records` still
        // reaches `onList`, with the result for a null Json.
        if (data.is_object()) {
            auto records = data.find("records");
            onList(materialRecordsOf(records == data.end() ? Json() : *records));
        }
        // Runs on failure too; otherwise one failed request would keep the count above zero and
        // the page loading.
        if (finished) finished();
    });
}

void MaterialNewController::getMaterialHotSubjectList(std::function<void()> finished) {
    MaterialService::getMaterialHotSubjectList(this, [this, finished](HttpResult r) {
        if (r.ok && MaterialJson::isSuccess(r.data)) {
            const QList<MaterialSubjectData> themes = subjectsOf(successData(r));
            hotSubjectList.update([](QList<MaterialSubjectData>& l) { l.clear(); });
            for (const MaterialSubjectData& t : themes) hotSubjectList.update([&](QList<MaterialSubjectData>& l) { l << t; });
        }
        if (finished) finished();
    });
}

void MaterialNewController::getMaterialBannerList(std::function<void()> finished) {
    MaterialService::getMaterialBannerList(this, [this, finished](HttpResult r) {
        if (r.ok && MaterialJson::isSuccess(r.data)) bannerList.update([&](QList<MaterialBannerData>& l) { l = bannersOf(successData(r)); });
        if (finished) finished();
    });
}

// --- cards --------------------------------------------------------------------------------------

void MaterialNewController::handleTap(const QString& id, int row) {
    const QDateTime now = clock();
    // The gap is in milliseconds and the limit in microseconds: taps 200 ms apart compare as
    // 200000.
    if (!lastTapTime || lastTapTime->msecsTo(now) * 1000 >= kDoubleTapUs) {
        materialTap(id, row);
        lastTapTime = now;
        return;
    }
    // Forgetting the time makes a third quick tap a plain selection that starts a new pair.
    lastTapTime.reset();
    if (!detailOpener) return;
    // The detail view may call back after this controller is gone; the guarded pointer then turns
    // the call into nothing.
    QPointer<MaterialNewController> self(this);
    detailOpener(id, [self, id](bool goToCanvas, std::function<void()> onDone) {
        if (self) self->joinDraw(id, std::move(onDone), goToCanvas);
    });
}

void MaterialNewController::materialTap(const QString& id, int row) {
    // The row is set before the id, so whoever reacts to the id already finds the matching row.
    selectedRow.set(row);
    selectedId.set(id);
}

// --- entries into the all-materials page ---------------------------------------------------------

MaterialNewAllController* MaterialNewController::allController() {
    // Each call builds a new controller and hands it to the registry; callers must use the pointer
    // that comes back.
    return ControllerRegistry::instance().putFirst<MaterialNewAllController>(new MaterialNewAllController(this));
}

void MaterialNewController::search() {
    tabIndex.set(1);
    MaterialNewAllController* all = allController();
    searchFocused.set(true);
    all->searchClick();
}

void MaterialNewController::materialAllMore() {
    tabIndex.set(1);
    allController()->featuredAllClick();
}

void MaterialNewController::materialMore(const QString& recommendType) {
    tabIndex.set(1);
    MaterialNewAllController* all = allController();
    // Clears the earlier choice first, so `featuredClick` starts from no featured type.
    all->featuredType.set(MaterialNewAllController::kNoFeatured);
    all->featuredClick(recommendType);
}

void MaterialNewController::attrClick(const QString& attrId) {
    tabIndex.set(1);
    allController()->attrIdInit(attrId);
}

// --- favourites ---------------------------------------------------------------------------------

void MaterialNewController::handleCurrentCollectStatus(const QString& id, bool collected) {
    // A material can sit in several rows, so the search goes on to the next row after a match.
    for (Rx<QList<MaterialListRecords>>* row : {&mostLikedList, &latestLaunchList, &popularList}) {
        const QList<MaterialListRecords>& list = row->value();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].id.value_or(QString()) != id) continue;
            row->update([&](QList<MaterialListRecords>& l) { l[i].isCollection = collected ? 1 : 0; });
            // Stops at the first match in a row, so `list` is not read again after the update.
            break;
        }
    }
}

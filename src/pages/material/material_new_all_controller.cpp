#include "pages/material/material_new_all_controller.h"

#include <algorithm>
#include <memory>

#include "core/event/user_space_event.h"
#include "foundation/log/log.h"
#include "foundation/network/http_api.h"
#include "localization/string_ext.h"
#include "pages/main_window/main_window_controller.h"
#include "pages/material/model/material_service.h"
#include "widgets/easy_loading/easy_loading.h"

using MaterialJson::Json;

MaterialNewAllController::MaterialNewAllController(QObject* parent) : ScreenController(parent) {}

void MaterialNewAllController::onInit() {
    initLoadData();
    subscription = eventBus().on<UserSpaceDeletedColltectEvent>(
        [this](const std::shared_ptr<const UserSpaceDeletedColltectEvent>& e) { handleCurrentCollectStatus(e->id, false); });
}

void MaterialNewAllController::onClose() { subscription.cancel(); }

void MaterialNewAllController::initLoadData() {
    getMaterialFilters([this] {
        if (!pendingAttrId.isEmpty()) attrIdInit(pendingAttrId);
        else getMaterialList();
    });
}

void MaterialNewAllController::getMaterialFilters(std::function<void()> finished) {
    MaterialService::getMaterialFilters(this, [this, finished](HttpResult r) {
        if (r.ok && MaterialJson::isSuccess(r.data)) {
            const Json data = r.data.value("data", Json());
            auto part = [&](const char* key) { return data.is_object() && data.contains(key) ? data[key] : Json(); };
            designTypeOptions.set(designTypesOf(part("designType")));
            featuredOptions.set(designTypesOf(part("recommendType")));
            attrTree.set(attrsOf(part("attr")));
        }
        if (finished) finished();
    });
}

QList<QPair<QString, QString>> MaterialNewAllController::currentQuery() const {
    QList<QPair<QString, QString>> q;
    for (auto it = pageQuery.begin(); it != pageQuery.end(); ++it) q.append({it.key(), QString::number(it.value())});
    q.append({QStringLiteral("sort"), sortIndex.value() == 0 ? QStringLiteral("create") : QStringLiteral("collection")});
    if (selectedPrices.value().size() == 1)
        q.append({QStringLiteral("isFree"), selectedPrices.value().first() == 0 ? QStringLiteral("1") : QStringLiteral("0")});
    if (featuredType.value() != kNoFeatured) q.append({QStringLiteral("recommendType"), featuredType.value()});
    if (!selectedDesignTypes.value().isEmpty()) {
        QStringList keys;
        for (const DesignType& d : selectedDesignTypes.value()) keys << d.dictKey.value_or(QString());
        q.append({QStringLiteral("designType"), MaterialJson::joinKeys(keys)});
    }
    if (!selectedAttrs.value().isEmpty()) {
        QStringList ids;
        for (const Attr& a : selectedAttrs.value()) ids << a.id.value_or(QString());
        q.append({QStringLiteral("attrIds"), MaterialJson::joinKeys(ids)});
    }
    const auto* home = ControllerRegistry::instance().find<MaterialNewController>();
    q.append({QStringLiteral("key"), home ? home->searchController.value() : QString()});
    return q;
}

void MaterialNewAllController::getMaterialList() {
    if (isLoading.value()) return;
    const auto query = currentQuery();
    QStringList parts;
    for (const auto& [k, v] : query) parts << k + QLatin1Char('=') + v;
    Log::d(QStringLiteral("参数"), parts.join(QLatin1Char('&')));
    isLoading.set(true);
    isRequesting = true;
    MaterialService::getMaterialList(query, this, [this](HttpResult r) {
        if (!r.ok) {
            isLoading.set(false);
            isRequesting = false;
            return;
        }
        if (MaterialJson::isSuccess(r.data)) {
            isRequesting = false;
            const Json data = r.data.value("data", Json());
            const QList<MaterialListRecords> page =
                materialRecordsOf(data.is_object() && data.contains("records") ? data["records"] : Json());
            materialList.update([&](QList<MaterialListRecords>& l) { l << page; });
            if (data.is_object() && data.contains("total") && data["total"].is_number_integer())
                total.set(int(data["total"].get<long long>()));
        }
        isLoading.set(false);
    });
}

void MaterialNewAllController::allMaterialQueryInit() {
    pageQuery[QStringLiteral("current")] = 1;
    total.set(0);
    materialList.set({});
}

void MaterialNewAllController::queryReset() {
    selectedPrices.set({});
    featuredType.set(kNoFeatured);
    selectedDesignTypes.set({});
    selectedAttrs.set({});
    selectedId.set(QString());
    allMaterialQueryInit();
}

void MaterialNewAllController::selectionChanged() {
    selectedId.set(QString());
    allMaterialQueryInit();
    getMaterialList();
}

void MaterialNewAllController::payClick(int position) {
    selectedPrices.update([&](QList<int>& l) {
        if (l.contains(position)) l.removeAll(position);
        else l << position;
    });
    selectionChanged();
}

void MaterialNewAllController::featuredClick(const QString& dictKey) {
    featuredType.set(featuredType.value() == dictKey ? kNoFeatured : dictKey);
    selectionChanged();
}

void MaterialNewAllController::designClick(const DesignType& designType) {
    selectedDesignTypes.update([&](QList<DesignType>& l) {
        const auto at = std::find_if(l.begin(), l.end(), [&](const DesignType& d) { return d.dictKey == designType.dictKey; });
        if (at == l.end()) l << designType;
        else l.erase(at);
    });
    selectionChanged();
}

void MaterialNewAllController::attrClick(const Attr& attr) {
    selectedAttrs.update([&](QList<Attr>& l) {
        const auto at = std::find_if(l.begin(), l.end(), [&](const Attr& a) { return a.id == attr.id; });
        if (at == l.end()) l << attr;
        else l.erase(at);
    });
    selectionChanged();
}

void MaterialNewAllController::searchClick() { selectionChanged(); }

void MaterialNewAllController::featuredAllClick() {
    featuredType.set(kNoFeatured);
    selectionChanged();
}

void MaterialNewAllController::attrIdInit(const QString& attrId) {
    pendingAttrId = attrId;
    if (attrTree.value().isEmpty()) return;
    for (const Attr& group : attrTree.value()) {
        if (!group.children) continue;
        for (const Attr& child : *group.children) {
            if (child.id.value_or(QString()) != attrId) continue;
            queryReset();
            expandedSections.set({QStringLiteral("design"), QStringLiteral("attr")});
            expandedAttrIds.set({group.id.value_or(QString())});
            attrClick(child);
            return;
        }
    }
}

// --- favourites ---------------------------------------------------------------------------------

void MaterialNewAllController::collectMaterial(const MaterialListRecords& record, std::function<void()> onDone) {
    const QString id = record.id.value_or(QString());
    const bool wasCollected = record.isCollected();
    MaterialService::collectMaterial(record, this, [this, id, wasCollected, onDone](HttpResult r) {
        if (!r.ok || !MaterialJson::isSuccess(r.data)) return;
        handleCurrentCollectStatus(id, !wasCollected);
        if (auto* home = ControllerRegistry::instance().find<MaterialNewController>())
            home->handleCurrentCollectStatus(id, !wasCollected);
        if (onDone) onDone();
    });
}

void MaterialNewAllController::handleCurrentCollectStatus(const QString& id, bool collected) {
    materialList.update([&](QList<MaterialListRecords>& l) {
        for (MaterialListRecords& r : l) {
            if (r.id.value_or(QString()) != id) continue;
            r.isCollection = collected ? 1 : 0;
            break;
        }
    });
}

// --- the add road -------------------------------------------------------------------------------

void MaterialNewAllController::joinDraw(const QString& mateId, std::function<void()> onDone, bool goToCanvas) {
    isJoining.set(true);
    if (mateId.isEmpty()) {
        isJoining.set(false);
        EasyLoading::showError(StringExt::localString(QStringLiteral("FAIL_TO_ADD_PLEASE_TRY_AGAIN_LATER")));
        if (onDone) onDone();
        return;
    }
    QPointer<MaterialNewAllController> self(this);
    requestSelectedSvg(mateId, [self, mateId, onDone, goToCanvas](const QString& code) {
        if (self) self->onJoinResult(mateId, code, onDone, goToCanvas);
    });
}

void MaterialNewAllController::onJoinResult(const QString& mateId, const QString& code,
                                            const std::function<void()>& onDone, bool goToCanvas) {
    isJoining.set(false);
    if (code == QLatin1String("200")) {
        if (goToCanvas) {
            nextToCanvas();
        } else if (auto* home = ControllerRegistry::instance().find<MaterialNewController>()) {
            home->showJoinSuccess.set(true);
            timer(MaterialNewController::kJoinNoticeMs, this, [] {
                if (auto* h = ControllerRegistry::instance().find<MaterialNewController>()) h->showJoinSuccess.set(false);
            });
        }
    } else if (code == QLatin1String("100")) {
        EasyLoading::showError(StringExt::localString(QStringLiteral("JOINING_THE_DRAWING_BOARD_FAILED")));
    } else {
        EasyLoading::showError(StringExt::localString(QStringLiteral("FAIL_TO_ADD_PLEASE_TRY_AGAIN_LATER")));
    }
    if (onDone) onDone();
    sendMaterialDesignRecord(mateId, code);
}

void MaterialNewAllController::requestSelectedSvg(const QString& id, std::function<void(const QString&)> onResult) {
    SvgJoinRoad::requestSelectedSvg(HttpApi::getFileResources_url(), id, this, fetchLimits, render, std::move(onResult));
}

void MaterialNewAllController::downLoadSvg(const QString& url, std::function<void(int)> done) {
    SvgJoinRoad::downLoadSvg(url, this, fetchLimits, render, std::move(done));
}

void MaterialNewAllController::nextToCanvas() {
    if (auto* window = ControllerRegistry::instance().find<MainWindowController>()) window->selectTab(0);
}

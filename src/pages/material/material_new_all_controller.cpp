/*
 * Turns clicks on filters, sorting and tags into one query and keeps the list of materials that
 * answers it. A changed choice goes through selectionChanged, which empties the list, starts again
 * at page 1 and sends the request; scrolling to the end of the grid raises the page number and
 * appends. A request remembers the generation it was sent under, so a reply to an abandoned query
 * is dropped. The search text is not held here but read from the home controller when the query is
 * built.
 */
#include "pages/material/material_new_all_controller.h"

#include <QScrollBar>
#include <algorithm>
#include <memory>

#include "core/event/user_space_event.h"
#include "foundation/log/log.h"
#include "localization/i18n_event.h"
#include "pages/material/model/material_service.h"

using MaterialJson::Json;

MaterialNewAllController::MaterialNewAllController(QObject* parent) : MaterialRoadController(parent) {}

MaterialNewController* MaterialNewAllController::noticeHost() {
    return ControllerRegistry::instance().find<MaterialNewController>();
}

void MaterialNewAllController::onInit() {
    initLoadData();
    subscription = eventBus().on<UserSpaceDeletedColltectEvent>(
        [this](const std::shared_ptr<const UserSpaceDeletedColltectEvent>& e) { handleCurrentCollectStatus(e->id, false); });
    languageSubscription = eventBus().on<LocaleChangeEvent>([this](const std::shared_ptr<const LocaleChangeEvent>& e) {
        Log::d(QStringLiteral("Material"), QStringLiteral("Material Library切换地区重新请求") + e->locale.tag() + QStringLiteral("数据"));
        // The filters are fetched first and the list starts afresh once that request ends, even if
        // it failed. allMaterialQueryInit must run before getMaterialList, which refuses while
        // isLoading is set.
        getMaterialFilters([this] {
            allMaterialQueryInit();
            getMaterialList();
        });
    });
}

void MaterialNewAllController::onClose() {
    subscription.cancel();
    languageSubscription.cancel();
}

void MaterialNewAllController::initLoadData() {
    getMaterialFilters([this] {
        if (!pendingAttrId.isEmpty()) attrIdInit(pendingAttrId);
        // An entry that created the controller has asked for its first page already.
        else if (!_listAsked) getMaterialList();
    });
}

// `finished` runs after success and failure alike, so the list can load without filters. On
// failure the options keep their earlier values.
void MaterialNewAllController::getMaterialFilters(std::function<void()> finished) {
    MaterialService::getMaterialFilters(this, [this, finished](HttpResult r) {
        if (r.ok && MaterialJson::isSuccess(r.data)) {
            const Json data = r.data.value("data", Json());
            // A missing part is passed on as null, since reading an absent key through the const
            // operator[] is not allowed.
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
    q.append({QStringLiteral("current"), QString::number(pageQuery.value(QStringLiteral("current")))});
    q.append({QStringLiteral("size"), QString::number(pageQuery.value(QStringLiteral("size")))});
    q.append({QStringLiteral("sort"), sortIndex.value() == 0 ? QStringLiteral("create") : QStringLiteral("collection")});
    // The price is sent when exactly one box is ticked: none or both mean no restriction. Position
    // 0 is FREE, so it sends isFree=1, and position 1 sends isFree=0.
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
    _listAsked = true;
    isLoading.set(true);
    isRequesting = true;
    // Copied into the callback: if this request goes out under generation 3 and a reset moves the
    // counter to 4 before the reply, the two differ and the reply is ignored, without touching the
    // flags of the newer request.
    const int generation = _generation;
    MaterialService::getMaterialList(query, this, [this, generation](HttpResult r) {
        // A reply to a query that has since changed belongs to no list shown now.
        if (generation != _generation) return;
        if (!r.ok) {
            isRequesting = false;
            isLoading.set(false);
            return;
        }
        if (MaterialJson::isSuccess(r.data)) {
            isRequesting = false;
            const Json data = r.data.value("data", Json());
            const QList<MaterialListRecords> page =
                materialRecordsOf(data.is_object() && data.contains("records") ? data["records"] : Json());
            if (data.is_object() && data.contains("total") && data["total"].is_number_integer())
                total.set(int(data["total"].get<long long>()));
            // Pages are appended; page 1 replaces the old list because allMaterialQueryInit has
            // emptied it beforehand.
            materialList.update([&](QList<MaterialListRecords>& l) { l << page; });
        }
        isLoading.set(false);
    });
}

void MaterialNewAllController::allMaterialQueryInit() {
    ++_generation;
    pageQuery[QStringLiteral("current")] = 1;
    isRequesting = false;
    total.set(0);
    materialList.set({});
    // The dropped request no longer blocks the new query's.
    isLoading.set(false);
}

// Sends no request itself: the caller follows with getMaterialList, or with a click method that
// does. The tag widths are cleared after the selections, because a changed selection rebuilds the
// tag strip, which reports the widths of the tags still left.
void MaterialNewAllController::queryReset() {
    selectedPrices.set({});
    featuredType.set(kNoFeatured);
    selectedDesignTypes.set({});
    selectedAttrs.set({});
    tagWidths.set({});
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

// One choice at a time: a second click on the chosen key goes back to kNoFeatured, which
// currentQuery leaves out.
void MaterialNewAllController::featuredClick(const QString& dictKey) {
    featuredType.set(featuredType.value() == dictKey ? kNoFeatured : dictKey);
    selectionChanged();
}

// Toggles by dictKey, so a copy of the option from the panel or the strip finds the same entry. A
// removed type also gives up its tag width, for which the width argument does not count.
void MaterialNewAllController::designClick(const DesignType& designType) {
    bool removed = false;
    selectedDesignTypes.update([&](QList<DesignType>& l) {
        const auto at = std::find_if(l.begin(), l.end(), [&](const DesignType& d) { return d.dictKey == designType.dictKey; });
        if (at == l.end()) {
            l << designType;
        } else {
            l.erase(at);
            removed = true;
        }
    });
    if (removed) handleSelectedTagsW(designType.dictValue.value_or(QString()), 0, true);
    selectionChanged();
}

void MaterialNewAllController::attrClick(const Attr& attr) {
    bool removed = false;
    selectedAttrs.update([&](QList<Attr>& l) {
        const auto at = std::find_if(l.begin(), l.end(), [&](const Attr& a) { return a.id == attr.id; });
        if (at == l.end()) {
            l << attr;
        } else {
            l.erase(at);
            removed = true;
        }
    });
    if (removed) handleSelectedTagsW(attr.title.value_or(QString()), 0, true);
    selectionChanged();
}

// Takes the untranslated key from sortOptions, not the text on screen. Choosing the current order
// again keeps the loaded list and sends nothing.
void MaterialNewAllController::dropDownClick(const QString& sortText) {
    const int position = int(sortOptions.indexOf(sortText));
    if (position == sortIndex.value()) return;
    sortIndex.set(position);
    selectionChanged();
}

namespace {
void toggleIn(Rx<QStringList>& list, const QString& entry) {
    list.update([&](QStringList& l) {
        if (l.contains(entry)) l.removeAll(entry);
        else l << entry;
    });
}
}  // namespace

void MaterialNewAllController::filterToggle(const QString& section) { toggleIn(expandedSections, section); }

void MaterialNewAllController::attrToggle(const QString& groupId) { toggleIn(expandedAttrIds, groupId); }

void MaterialNewAllController::searchClick() { selectionChanged(); }

void MaterialNewAllController::featuredAllClick() {
    featuredType.set(kNoFeatured);
    selectionChanged();
}

// Preselects one attribute. If the attribute tree has not arrived, the id waits in pendingAttrId
// and initLoadData calls again once the filters are in. queryReset must come before attrClick,
// which toggles: on an emptied selection it can only add, and it then sends the query.
void MaterialNewAllController::attrIdInit(const QString& attrId) {
    pendingAttrId = attrId;
    if (attrTree.value().isEmpty()) return;
    for (const Attr& group : attrTree.value()) {
        if (!group.children) continue;
        for (const Attr& child : *group.children) {
            if (child.id.value_or(QString()) != attrId) continue;
            queryReset();
            expandedSections.set({kDesignSection, kAttrSection});
            expandedAttrIds.set({group.id.value_or(QString())});
            attrClick(child);
            return;
        }
    }
}

// --- favourites ---------------------------------------------------------------------------------

void MaterialNewAllController::handleCurrentCollectStatus(const QString& id, bool collected) {
    materialList.update([&](QList<MaterialListRecords>& l) {
        for (MaterialListRecords& r : l) {
            if (r.id.value_or(QString()) != id) continue;
            r.isCollection = collected ? 1 : 0;
            break;
        }
    });
}

// --- the tag strip ------------------------------------------------------------------------------

QList<MaterialNewAllController::FilterTag> MaterialNewAllController::filterTags() const {
    QList<FilterTag> tags;
    for (const DesignType& d : selectedDesignTypes.value())
        tags.append({d.dictKey.value_or(QString()), d.dictValue.value_or(QString()), kDesignSection});
    for (const Attr& a : selectedAttrs.value())
        tags.append({a.id.value_or(QString()), a.title.value_or(QString()), kAttrSection});
    return tags;
}

double MaterialNewAllController::currentSelectedTagsW() const {
    double sum = 0;
    for (const TagWidth& t : tagWidths.value()) sum += t.width;
    return sum;
}

void MaterialNewAllController::handleSelectedTagsW(const QString& title, double width, bool isDeledted) {
    const auto& list = tagWidths.value();
    const bool known = std::any_of(list.begin(), list.end(), [&](const TagWidth& t) { return t.title == title; });
    if (isDeledted) {
        if (!known) return;
        tagWidths.update([&](QList<TagWidth>& l) { l.removeIf([&](const TagWidth& t) { return t.title == title; }); });
        return;
    }
    // The first width reported for a title is kept.
    if (!known) tagWidths.update([&](QList<TagWidth>& l) { l.append({title, width}); });
}

void MaterialNewAllController::filterTagDelete(const QString& id) {
    for (const FilterTag& tag : filterTags()) {
        if (tag.id != id) continue;
        if (tag.source == kDesignSection) {
            // The click gets a copy because it erases the entry from the list this loop walks;
            // returning at once keeps the loop from going on over the changed list.
            for (const DesignType& d : selectedDesignTypes.value())
                if (d.dictKey.value_or(QString()) == id) return designClick(DesignType(d));
        } else {
            for (const Attr& a : selectedAttrs.value())
                if (a.id.value_or(QString()) == id) return attrClick(Attr(a));
        }
        return;
    }
}

// --- paging -------------------------------------------------------------------------------------

void MaterialNewAllController::setGridScrollBar(QScrollBar* bar) {
    // Without this, a bar left over from an earlier page would go on asking for pages.
    if (QScrollBar* old = gridScrollBar()) old->disconnect(this);
    _gridBar = bar;
    // The QPointer turns null when the bar is destroyed, and gridScrollBar then returns null
    // instead of the stale raw pointer.
    _gridBarAlive = bar;
    if (bar) connect(bar, &QScrollBar::valueChanged, this, [this] { gridScrolled(); });
}

// With a size of 35 and a total of 80, the list grows to 35, 70 and 80; then its size reaches the
// total and the end of the bar asks for nothing more. isRequesting keeps repeated scroll events at
// the end from raising the page twice for one request.
void MaterialNewAllController::gridScrolled() {
    QScrollBar* bar = gridScrollBar();
    if (!bar || bar->value() < bar->maximum()) return;
    if (materialList.value().size() >= total.value() || isRequesting) return;
    pageQuery[QStringLiteral("current")] += 1;
    getMaterialList();
}

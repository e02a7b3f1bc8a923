#pragma once
// State of the all-materials page: filter options, the user's selections, the query and its
// paging, the grid of materials, the favourite toggle and the add-to-board road. The registry
// keeps the first instance: every later visit of the page, and every entry from the home page,
// reuses it with its selections and list.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include "pages/material/material_new_controller.h"
#include "pages/material/model/material_models.h"
#include "pages/material/svg_join_road.h"
#include "platform/event_bus.h"
#include "platform/rx.h"
#include "platform/screen_controller.h"

class MaterialNewAllController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kNoFeatured = QStringLiteral("100");

    explicit MaterialNewAllController(QObject* parent = nullptr);

    // The start step: the filter options then the first page (or a pending preselection), and the
    // favourite notifications of the cloud space.
    void onInit() override;
    void onClose() override;

    void initLoadData();
    void getMaterialFilters(std::function<void()> finished = {});
    // One page of the grid; refused while one is in flight.
    void getMaterialList();
    // The grid's query as it would be sent now.
    QList<QPair<QString, QString>> currentQuery() const;
    void allMaterialQueryInit();
    void queryReset();

    void payClick(int position);
    void featuredClick(const QString& dictKey);
    void designClick(const DesignType& designType);
    void attrClick(const Attr& attr);
    void materialTap(const QString& id) { selectedId.set(id); }

    // Called by the home page's entries.
    void searchClick();
    void featuredAllClick();
    void attrIdInit(const QString& attrId);

    void collectMaterial(const MaterialListRecords& record, std::function<void()> onDone);
    void handleCurrentCollectStatus(const QString& id, bool collected);

    void joinDraw(const QString& mateId, std::function<void()> onDone, bool goToCanvas);
    void requestSelectedSvg(const QString& id, std::function<void(const QString& code)> onResult);
    void downLoadSvg(const QString& url, std::function<void(int outcome)> done);
    void nextToCanvas();

    QMap<QString, int> pageQuery{{QStringLiteral("current"), 1}, {QStringLiteral("size"), 35}};
    Rx<bool> isLoading{false};
    bool isRequesting = false;
    Rx<QList<MaterialListRecords>> materialList;
    Rx<int> total{0};
    const QStringList sortOptions{QStringLiteral("LATEST_LAUNCH"), QStringLiteral("MOST_LIKED")};
    Rx<int> sortIndex{0};
    const QStringList priceOptions{QStringLiteral("FREE"), QStringLiteral("PREMIUM")};
    Rx<QList<int>> selectedPrices;
    Rx<QList<DesignType>> featuredOptions;
    Rx<QString> featuredType{kNoFeatured};
    Rx<QList<DesignType>> designTypeOptions;
    // Chosen design types and attributes, in the order chosen (matched by `dictKey` and `id`).
    Rx<QList<DesignType>> selectedDesignTypes;
    Rx<QList<Attr>> attrTree;
    Rx<QList<Attr>> selectedAttrs;
    Rx<QStringList> expandedSections{QStringList{QStringLiteral("design"), QStringLiteral("attr")}};
    Rx<QStringList> expandedAttrIds;
    Rx<QString> selectedId;
    Rx<bool> isJoining{false};
    QString pendingAttrId;
    EventSubscription subscription;

    // Seams.
    MaterialTimerSource timer = defaultMaterialTimer();
    SvgJoinRoad::Limits fetchLimits;
    SvgJoinRoad::Render render = SvgJoinRoad::defaultRender();

private:
    void selectionChanged();
    void onJoinResult(const QString& mateId, const QString& code, const std::function<void()>& onDone, bool goToCanvas);
};

#pragma once
// State of the all-materials page: filter options, the user's selections, the query and its
// paging, the grid of materials, the tag strip, the favourite toggle and the add-to-board road.
// The registry keeps the first instance: every later visit of the page, and every entry from the
// home page, reuses it with its selections and list.
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include "pages/material/material_new_controller.h"
#include "pages/material/material_road_controller.h"
#include "pages/material/model/material_models.h"
#include "platform/event_bus.h"
#include "platform/rx.h"

class QScrollBar;

class MaterialNewAllController : public MaterialRoadController {
    Q_OBJECT
public:
    static inline const QString kNoFeatured = QStringLiteral("100");
    static inline const QString kDesignSection = QStringLiteral("design");
    static inline const QString kAttrSection = QStringLiteral("attr");

    // One tag of the strip: a chosen design type ("design", its dictKey and dictValue) or
    // attribute ("attr", its id and title).
    struct FilterTag {
        QString id;
        QString title;
        QString source;
    };
    struct TagWidth {
        QString title;
        double width = 0;
        bool operator==(const TagWidth&) const = default;
    };

    explicit MaterialNewAllController(QObject* parent = nullptr);

    // The start step: the filter options then the first page (or a pending preselection), the
    // favourite notifications of the cloud space and the language changes.
    void onInit() override;
    void onClose() override;

    void initLoadData();
    void getMaterialFilters(std::function<void()> finished = {});
    // One page of the grid; refused while one is in flight.
    void getMaterialList();
    // The grid's query as it would be sent now.
    QList<QPair<QString, QString>> currentQuery() const;
    // Back to page 1 with an empty list; a reply still open for the old query is dropped.
    void allMaterialQueryInit();
    void queryReset();

    void payClick(int position);
    void featuredClick(const QString& dictKey);
    void designClick(const DesignType& designType);
    void attrClick(const Attr& attr);
    void dropDownClick(const QString& sortText);
    void filterToggle(const QString& section);
    void attrToggle(const QString& groupId);
    void materialTap(const QString& id) { selectedId.set(id); }

    // Called by the home page's entries.
    void searchClick();
    void featuredAllClick();
    void attrIdInit(const QString& attrId);

    void handleCurrentCollectStatus(const QString& id, bool collected) override;

    // The tag strip.
    QList<FilterTag> filterTags() const;
    double currentSelectedTagsW() const;
    void handleSelectedTagsW(const QString& title, double width, bool isDeledted = false);
    void filterTagDelete(const QString& id);

    // Paging: the grid's vertical scroll bar; reaching its end asks for the next page.
    void setGridScrollBar(QScrollBar* bar);
    QScrollBar* gridScrollBar() const { return _gridBarAlive ? _gridBar : nullptr; }
    void gridScrolled();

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
    Rx<QStringList> expandedSections{QStringList{kDesignSection, kAttrSection}};
    Rx<QStringList> expandedAttrIds;
    Rx<QList<TagWidth>> tagWidths;
    Rx<bool> showLeftArrow{false};
    Rx<bool> showRightArrow{false};
    Rx<bool> moreColumns{true};
    Rx<QString> selectedId;
    QString pendingAttrId;
    EventSubscription subscription;
    EventSubscription languageSubscription;

protected:
    MaterialNewController* noticeHost() override;

private:
    void selectionChanged();
    // Bumped by every query reset: replies of an older generation are dropped.
    int _generation = 0;
    // A grid request has been sent since the start (an entry's first page counts).
    bool _listAsked = false;
    QScrollBar* _gridBar = nullptr;
    QPointer<QObject> _gridBarAlive;
};

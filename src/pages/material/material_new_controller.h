#pragma once
// State of the library tab's home page: the banners, themes and three rows of materials, the
// search text, the card selection with its double-tap rule, the favourite toggle, the entries into
// the all-materials page, the add-to-board road and the added-to-canvas notice.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "pages/material/material_road_controller.h"
#include "pages/material/model/material_models.h"
#include "platform/clock.h"
#include "platform/event_bus.h"
#include "platform/rx.h"
#include "platform/screen_controller.h"

class MaterialNewAllController;
class QWidget;

// The detail dialog's add: (goToCanvas, onDone).
using MaterialGoDesign = std::function<void(bool goToCanvas, std::function<void()> onDone)>;
// Opens the detail dialog of a material (default: MaterialDetailView over the whole window, not
// closed by a click outside).
using MaterialDetailOpener = std::function<void(const QString& id, MaterialGoDesign onGoDesign)>;

class MaterialNewController : public MaterialRoadController {
    Q_OBJECT
public:
    static constexpr qint64 kDoubleTapUs = 300000;
    static constexpr int kLoadSettleMs = 300;

    explicit MaterialNewController(QObject* parent = nullptr);

    void onInit() override;
    void onClose() override;

    // The whole home content: five requests at once; `isLoading` off 300 ms after the last.
    void getMaterial();
    // `onList` gets the row on a "200" reply; `finished` runs after any outcome.
    void getMaterialList(int recommendType, std::function<void(QList<MaterialListRecords>)> onList,
                         std::function<void()> finished = {});
    void getMaterialHotSubjectList(std::function<void()> finished = {});
    void getMaterialBannerList(std::function<void()> finished = {});

    // A click on a card of row `row`: a second click within 0.3 s opens the detail dialog.
    void handleTap(const QString& id, int row);
    void materialTap(const QString& id, int row);
    void searchFocus(bool focused) { searchFocused.set(focused); }

    // The entries into the all-materials page.
    void search();
    void materialAllMore();
    void materialMore(const QString& recommendType);
    void attrClick(const QString& attrId);

    void handleCurrentCollectStatus(const QString& id, bool collected) override;

    const QStringList tabTitles{QStringLiteral("DISCOVER"), QStringLiteral("ALL_IMAGES")};
    const QStringList rowTitles{QStringLiteral("MOST_LIKED"), QStringLiteral("LATEST_LAUNCH"), QStringLiteral("POPULAR")};
    // The search field's text (the all-materials query sends it as `key`).
    Rx<QString> searchController;
    Rx<int> tabIndex{0};
    Rx<QList<MaterialBannerData>> bannerList;
    Rx<QList<MaterialSubjectData>> hotSubjectList;
    Rx<QList<MaterialListRecords>> mostLikedList;
    Rx<QList<MaterialListRecords>> latestLaunchList;
    Rx<QList<MaterialListRecords>> popularList;
    Rx<int> selectedRow{0};
    Rx<QString> selectedId;
    Rx<bool> searchFocused{false};
    Rx<bool> showJoinSuccess{false};
    Rx<bool> isLoading{true};
    EventSubscription subscription;
    std::optional<QDateTime> lastTapTime;

    // Seams.
    Clock clock = systemClock();
    MaterialDetailOpener detailOpener;

protected:
    MaterialNewController* noticeHost() override { return this; }

private:
    // Creates an all-materials controller and offers it to the registry; answers the kept one.
    MaterialNewAllController* allController();
};

class MaterialBinding {
public:
    static ScreenController* dependencies() { return new MaterialNewController(); }
};

// Shows the detail dialog of `id` over the application window, not closed by a click outside.
void openMaterialDetail(const QString& id, MaterialGoDesign onGoDesign, QWidget* opener = nullptr);

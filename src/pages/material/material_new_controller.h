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

#include "pages/material/model/material_models.h"
#include "pages/material/svg_join_road.h"
#include "platform/clock.h"
#include "platform/event_bus.h"
#include "platform/rx.h"
#include "platform/screen_controller.h"

class MaterialNewAllController;
class QWidget;

// Runs `fn` after `ms` unless `context` is gone by then (tests fire them by hand).
using MaterialTimerSource = std::function<void(int ms, QObject* context, std::function<void()> fn)>;
MaterialTimerSource defaultMaterialTimer();

// The detail dialog's add: (goToCanvas, onDone).
using MaterialGoDesign = std::function<void(bool goToCanvas, std::function<void()> onDone)>;
// Opens the detail dialog of a material (default: MaterialDetailView over the whole window, not
// closed by a click outside).
using MaterialDetailOpener = std::function<void(const QString& id, MaterialGoDesign onGoDesign)>;

class MaterialNewController : public ScreenController {
    Q_OBJECT
public:
    static constexpr qint64 kDoubleTapUs = 300000;
    static constexpr int kLoadSettleMs = 300;
    static constexpr int kJoinNoticeMs = 5000;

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

    void collectMaterial(const MaterialListRecords& record, std::function<void()> onDone);
    void handleCurrentCollectStatus(const QString& id, bool collected);
    void handleAllPageCollect(const QString& id, bool collected);

    // The add road; an empty id ends at once with the failure toast and `onDone` (no request).
    void joinDraw(const QString& mateId, std::function<void()> onDone, bool goToCanvas);
    void requestSelectedSvg(const QString& id, std::function<void(const QString& code)> onResult);
    void downLoadSvg(const QString& url, std::function<void(int outcome)> done);
    void nextToCanvas();
    // Shows the added-to-canvas notice and schedules its own end (an earlier end is not cancelled).
    void showJoinNotice(QObject* timerContext);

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
    Rx<bool> isJoining{false};
    EventSubscription subscription;
    std::optional<QDateTime> lastTapTime;

    // Seams.
    Clock clock = systemClock();
    MaterialTimerSource timer = defaultMaterialTimer();
    MaterialDetailOpener detailOpener;
    SvgJoinRoad::Limits fetchLimits;
    SvgJoinRoad::Render render = SvgJoinRoad::defaultRender();

private:
    // Creates an all-materials controller and offers it to the registry; answers the kept one.
    MaterialNewAllController* allController();
    void onJoinResult(const QString& mateId, const QString& code, const std::function<void()>& onDone, bool goToCanvas);
};

class MaterialBinding {
public:
    static ScreenController* dependencies() { return new MaterialNewController(); }
};

// The usage record of an add: behaviorCode, behaviorType, status, mateId, in this order.
void sendMaterialDesignRecord(const QString& mateId, const QString& code);
// Shows the detail dialog of `id` over the application window, not closed by a click outside.
void openMaterialDetail(const QString& id, MaterialGoDesign onGoDesign, QWidget* opener = nullptr);

/*
 * Draws the firmware update dialog and forwards its clicks to a FirmwareUpdateController, which
 * holds the step, the flags and the chosen items. The constructor registers the controller, hands
 * it hooks to close the dialog and move the carousel, then initialises it. A refresh under
 * kRefreshId discards the whole page and builds it again from the controller's fields, so the
 * widgets keep no state of their own. In the ready step the arrows and the tip listen to kGuideId
 * instead, so turning a page leaves the carousel in place to slide.
 */
#include "pages/device/firmware/firmware_update_widget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSvgWidget>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "pages/device/connect/machine_choose_view.h"
#include "pages/device/connect/tutorial_carousel.h"
#include "pages/device/firmware/firmware_update_controller.h"
#include "pages/device/firmware/maintenance_kit.h"
#include "widgets/dropdown/custom_dropdown_menu.h"
#include "widgets/modal_route/modal_route.h"

using namespace MaintenanceKit;

namespace {

// Empties a layout for reuse: takeAt(0) hands out items until it returns null, and nested layouts
// are emptied by recursion. The layout passed in survives, so callers can fill it again at once.
void fwClearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so without hiding, the old widget would still
            // show among the new ones.
            w->hide();
            // A rebuild can start inside a click handler of one of these widgets; deleting it on
            // the spot would destroy an object whose code is still running.
            w->deleteLater();
        }
        if (QLayout* inner = item->layout()) fwClearLayout(inner);
        // takeAt gives up ownership, so the item must be freed here. For a nested layout the item
        // is that layout itself, which is why it is emptied first.
        delete item;
    }
}

// A part that rebuilds itself when the controller asks under `id`.
class FwRebuildBox : public QWidget {
public:
    using Builder = std::function<void(QWidget* self, QHBoxLayout* layout)>;
    // Builds its content once straight away, then again on each refresh under `id`. The builder
    // must add its widgets to the layout it is given, because only what sits in that layout is
    // cleared before the next run.
    FwRebuildBox(ScreenController* c, const QString& id, Builder build, QWidget* parent)
        : QWidget(parent), _build(std::move(build)) {
        _layout = new QHBoxLayout(this);
        _layout->setContentsMargins(0, 0, 0, 0);
        c->registerRefresh(id, this, [this] { rebuild(); });
        rebuild();
    }
    void rebuild() {
        fwClearLayout(_layout);
        _build(this, _layout);
    }

private:
    Builder _build;
    QHBoxLayout* _layout;
};

QLabel* fwLeft(const QString& t, QWidget* parent, int size = 14) {
    auto* l = MaintenanceKit::text(t, parent, size);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setWordWrap(false);
    return l;
}

// Builds a dropdown showing `value`, or the first item when nothing is chosen yet. That fallback
// only affects the display: `onChanged` is not called for it here, so the controller's selection
// stays absent.
CustomDropdownMenu<SelectValue>* fwDropdown(const QList<SelectValue>& items, const std::optional<SelectValue>& value,
                                            std::function<void(const SelectValue&)> onChanged, QWidget* parent) {
    CustomDropdownMenu<SelectValue>::Options o;
    o.buttonWidth = 440;
    o.buttonHeight = 38;
    o.radius = 8;
    o.menuMaxHeight = 200;
    std::vector<SelectValue> list(items.begin(), items.end());
    std::optional<SelectValue> shown = value;
    // Copies the first item, which has to happen before the list is moved into the menu below.
    if (!shown && !list.empty()) shown = list.front();
    // Items are told apart by their id and text.
    auto same = [](const SelectValue& a, const SelectValue& b) { return a.deviceId == b.deviceId && a.value == b.value; };
    return new CustomDropdownMenu<SelectValue>(shown, std::move(list), std::move(onChanged), o, parent, same);
}

}  // namespace

FirmwareUpdateWidget::FirmwareUpdateWidget(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("FIRMWARE_UPDATE")), 900, 584,
                                QStringLiteral("close"), [this] {
                                    if (_controller) _controller->closed = true;
                                    ModalRoute::popOf(this);
                                },
                                new QWidget(), false, Qt::AlignCenter, parent) {
    setObjectName(QStringLiteral("FirmwareUpdateWidget"));
    _controller = new FirmwareUpdateController(this);
    ControllerRegistry::instance().put<FirmwareUpdateController>(_controller);
    _controller->closer = [this] { ModalRoute::popOf(this); };
    _controller->carouselTo = [this](int page) {
        // The carousel exists only in the ready step, so a move requested in another step is
        // dropped.
        if (_carousel) _carousel->moveTo(page);
    };
    _controller->registerRefresh(FirmwareUpdateController::kRefreshId, this, [this] { rebuild(); });
    _layout = new QVBoxLayout(content());
    _layout->setContentsMargins(0, 0, 0, 16);
    _layout->setSpacing(0);
    // Runs after the hooks, the refresh callback and the layout are in place, since a refresh
    // during initialisation would call rebuild, which needs the layout.
    _controller->onInit();
    rebuild();
}

// The registry holds controllers by type, so another dialog's controller may have taken this one's
// place. Only an entry that is still ours is removed; otherwise onClose is called directly and the
// other entry is left alone.
FirmwareUpdateWidget::~FirmwareUpdateWidget() {
    if (ControllerRegistry::instance().find<FirmwareUpdateController>() == _controller)
        ControllerRegistry::instance().remove<FirmwareUpdateController>();
    else if (_controller)
        _controller->onClose();
}

// Replaces the page from top to bottom: tip strip or gap, step view, then the step button. It does
// nothing once the controller is gone.
void FirmwareUpdateWidget::rebuild() {
    FirmwareUpdateController* c = _controller;
    if (!c) return;
    fwClearLayout(_layout);
    // The old carousel has just been scheduled for deletion; only buildReadyStep sets the pointer
    // again.
    _carousel = nullptr;
    QWidget* body = content();
    if (QWidget* tips = buildTips(body)) _layout->addWidget(tips);
    else _layout->addSpacing(32);
    _stepView = buildStep(body);
    if (_stepView) {
        _stepView->setObjectName(firmwareStepName(c->step));
        // The stretch of 1 gives the step view the spare height, which keeps the button at the
        // bottom.
        _layout->addWidget(_stepView, 1);
    }
    // The machine choice has no step button; picking a machine there calls updateDeviceType
    // instead.
    if (c->step != FirmwareUpdateController::ConnectType::selectDeviceType) {
        // Each flag counts only in its own step: with `downloading` true but the step at `ready`,
        // the button is busy only if `installing` is set.
        const bool busy = (c->step == FirmwareUpdateController::ConnectType::firmwareDown && c->downloading) ||
                          (c->step == FirmwareUpdateController::ConnectType::ready && c->installing);
        // The button may outlive the controller for a moment, so its handler checks a QPointer,
        // which turns null when the controller is destroyed.
        QPointer<FirmwareUpdateController> guard(c);
        auto* button = new MaintenanceStepButton(StringExt::localString(c->buttonTitle()), [guard] {
            if (guard) guard->bottomButtonOnPressed();
        }, c->buttonEnabled(), busy, body);
        _layout->addSpacing(12);
        _layout->addWidget(button, 0, Qt::AlignHCenter);
    }
}

// Picks at most one strip, the first match winning: a failed download hides the current-version
// note, and a running install hides an earlier failure. Null means no strip, and rebuild then
// leaves a 32 pixel gap.
QWidget* FirmwareUpdateWidget::buildTips(QWidget* parent) {
    FirmwareUpdateController* c = _controller;
    using Step = FirmwareUpdateController::ConnectType;
    if (c->step == Step::firmwareDown) {
        if (c->downloadFailed) return tipsStrip(TipKind::error, key("FAIL_TO_DOWNLOAD"), parent);
        if (c->isCurrentVersion) return tipsStrip(TipKind::info, key("THE_FIRMWARE_VERSION_CURRENTLY_IN_USE"), parent);
    } else if (c->step == Step::ready) {
        if (c->installing)
            return tipsStrip(TipKind::warning,
                             key("DO_NOT_RELEASE_THE_POWER_BUTTON_DURING_THE_UPDATE_TO_AVOID_MACHINE_CRASHES"), parent);
        if (c->installFailed) return tipsStrip(TipKind::error, key("FIRMWARE_UPDATE_FAILED"), parent);
    }
    return nullptr;
}

QWidget* FirmwareUpdateWidget::buildStep(QWidget* parent) {
    FirmwareUpdateController* c = _controller;
    QPointer<FirmwareUpdateController> guard(c);
    switch (c->step) {
    case FirmwareUpdateController::ConnectType::selectDeviceType:
        // The index of the chosen machine is ignored here; the callback only tells the controller
        // that a choice was made.
        return new MachineChooseView([guard](int) {
            if (guard) guard->updateDeviceType();
        }, key("SELECT_MACHINE"), parent);
    case FirmwareUpdateController::ConnectType::firmwareDown: return buildDownloadStep(parent);
    case FirmwareUpdateController::ConnectType::ready: return buildReadyStep(parent);
    case FirmwareUpdateController::ConnectType::updateSuccess: {
        auto* v = new QWidget(parent);
        auto* l = new QVBoxLayout(v);
        l->addStretch();
        l->addWidget(picture(QStringLiteral(":/assets/images/device/firmware_update_suc.jpg"), QSize(300, 300), v), 0,
                     Qt::AlignHCenter);
        l->addWidget(MaintenanceKit::text(key("UPDATE_SUCCESSFULLY"), v, 16, QColor(0x3A, 0x40, 0x40), true));
        l->addStretch();
        return v;
    }
    }
    return nullptr;
}

QWidget* FirmwareUpdateWidget::buildDownloadStep(QWidget* parent) {
    FirmwareUpdateController* c = _controller;
    QPointer<FirmwareUpdateController> guard(c);
    auto* v = new QWidget(parent);
    auto* outer = new QVBoxLayout(v);
    outer->setContentsMargins(0, 20, 0, 0);
    auto* column = new QWidget(v);
    // Wide enough for the machine row: 440 for the dropdown, 12 spacing and 35 for the search
    // button make 487 of the 500 pixels.
    column->setFixedWidth(500);
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    l->addWidget(fwLeft(key("CONNECTING_DEVICES"), column, 15));

    auto* machineRow = new QHBoxLayout();
    machineRow->setSpacing(12);
    if (c->deviceItems.isEmpty()) {
        auto* none = fwLeft(key("DEVICE_NOT_CONNECTED"), column, 13);
        none->setObjectName(QStringLiteral("noDevice"));
        // Same width as the dropdown, so the search button stays put when machines appear or
        // vanish.
        none->setFixedWidth(440);
        machineRow->addWidget(none);
    } else {
        auto* d = fwDropdown(c->deviceItems, c->selectedDevice, [guard](const SelectValue& item) {
            if (guard) guard->changedDevice(item);
        }, column);
        d->setObjectName(QStringLiteral("machineDropdown"));
        machineRow->addWidget(d);
    }
    // While a search runs the busy square takes the button's place, so a second search can't be
    // started from this row.
    if (c->searchStatus == FirmwareUpdateController::SearchStatus::searching) {
        machineRow->addWidget(new MaintenanceBusySquare(column));
    } else {
        auto* search = new ClickArea([guard] {
            if (guard) guard->usbSearchDevice();
        }, column);
        search->setObjectName(QStringLiteral("searchButton"));
        search->setFixedSize(35, 35);
        search->setStyleSheet(QStringLiteral("background:#F2F3F5;border-radius:6px;"));
        search->setAttribute(Qt::WA_StyledBackground);
        auto* icon = new QSvgWidget(QStringLiteral(":/assets/svg/search_usb.svg"), search);
        // Centres the icon: (35 - 21) / 2 = 7 on each side.
        icon->setGeometry(7, 7, 21, 21);
        // Lets clicks on the icon fall through to the ClickArea beneath it.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        machineRow->addWidget(search);
    }
    machineRow->addStretch();
    l->addLayout(machineRow);

    auto* current = fwLeft(key("CURRENT_VERSION") + QStringLiteral(": ") + c->firmwareVersion, column, 13);
    current->setObjectName(QStringLiteral("currentVersion"));
    l->addWidget(current);
    auto* latest = fwLeft(key("LATEST_VERSION") + QStringLiteral(": ") + c->latestVersion, column, 13);
    latest->setObjectName(QStringLiteral("latestVersion"));
    l->addWidget(latest);
    if (c->versionItems.isEmpty()) {
        l->addWidget(fwLeft(key("NO_DATA"), column, 13));
    } else {
        auto* d = fwDropdown(c->versionItems, c->selectedVersion, [guard](const SelectValue& item) {
            if (guard) guard->changedFirmwareVersion(item);
        }, column);
        d->setObjectName(QStringLiteral("versionDropdown"));
        l->addWidget(d);
    }
    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch();
    outer->addWidget(helpLine([guard] {
        if (guard) guard->openHelp();
    }, v));
    return v;
}

// Lays out left arrow, carousel and right arrow in a row, 38 + 16 + 608 + 16 + 38 = 716 pixels
// wide, with the rest split between the outer stretches. The arrows and the tip are separate
// rebuild boxes that read `guidePage` afresh on each kGuideId refresh.
QWidget* FirmwareUpdateWidget::buildReadyStep(QWidget* parent) {
    FirmwareUpdateController* c = _controller;
    QPointer<FirmwareUpdateController> guard(c);
    auto* v = new QWidget(parent);
    auto* l = new QVBoxLayout(v);
    l->setContentsMargins(0, 8, 0, 0);
    auto* row = new QHBoxLayout();
    row->addStretch();
    auto* leftBox = new FwRebuildBox(c, FirmwareUpdateController::kGuideId, [guard](QWidget* self, QHBoxLayout* bl) {
        if (!guard) return;
        if (guard->guidePage > 0) bl->addWidget(arrowButton(true, [guard] { if (guard) guard->swipeLeft(); }, self));
        else bl->addSpacing(38);
    }, v);
    // The fixed width holds the arrow's place on the first page, so the carousel doesn't shift.
    leftBox->setFixedWidth(38);
    row->addWidget(leftBox);
    row->addSpacing(16);
    const QStringList images = c->guideImages;
    TutorialCarousel::Options o;
    o.pageHeight = 340;
    o.dotsBottom = 0;
    // Starts at the controller's `guidePage`, so a full rebuild during the install returns to the
    // page the user was on.
    auto* carousel = new TutorialCarousel(int(images.size()), [images](int i, QWidget* p) -> QWidget* {
        auto* page = new QWidget(p);
        auto* pl = new QVBoxLayout(page);
        pl->setContentsMargins(0, 0, 0, 0);
        auto* frame = picture(images.value(i), QSize(608, 288), page);
        frame->setStyleSheet(QStringLiteral("QLabel{background:#F7F8FA;border-radius:8px;}"));
        pl->addWidget(frame, 0, Qt::AlignHCenter);
        pl->addStretch();
        return page;
    }, o, c->guidePage, v);
    carousel->setObjectName(QStringLiteral("carousel"));
    carousel->setFixedSize(608, 380);
    // The page changes only through the arrows.
    carousel->setAttribute(Qt::WA_TransparentForMouseEvents);
    _carousel = carousel;
    auto* middle = new QWidget(v);
    auto* ml = new QVBoxLayout(middle);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->addWidget(carousel);
    middle->setFixedWidth(608);
    row->addWidget(middle);
    row->addSpacing(16);
    auto* rightBox = new FwRebuildBox(c, FirmwareUpdateController::kGuideId, [guard](QWidget* self, QHBoxLayout* bl) {
        if (!guard) return;
        // With two images, page 0 shows the arrow (1 < 2) and page 1, the last, does not (2 < 2 is
        // false).
        if (guard->guidePage + 1 < guard->guideImages.size())
            bl->addWidget(arrowButton(false, [guard] { if (guard) guard->swipeRight(); }, self));
        else bl->addSpacing(38);
    }, v);
    rightBox->setFixedWidth(38);
    row->addWidget(rightBox);
    row->addStretch();
    l->addLayout(row);
    // The tip under the pictures follows the page.
    auto* tip = new FwRebuildBox(c, FirmwareUpdateController::kGuideId, [guard](QWidget* self, QHBoxLayout* bl) {
        if (!guard) return;
        const char* k = guard->guidePage == 0 ? "STEP_2_CLICK_UPDATE_WHILE_PRESSING_THE_POWER_BUTTON"
                                               : "STEP_3_RELEASE_THE_BUTTON_AFTER_THE_SYSTEM_PROMPTS_THE_UPDATE_IS_FINISHED";
        auto* t = MaintenanceKit::text(QStringLiteral(" ") + key(k), self, 13);
        t->setObjectName(QStringLiteral("guideTip"));
        bl->addWidget(t);
    }, v);
    tip->move(0, 0);
    // The tip lies over the carousel just below the picture.
    tip->setParent(middle);
    // The tip is in no layout, so it is placed by hand: it starts 8 pixels below the 288 pixel
    // picture and ends at 336, inside the 340 pixel page.
    tip->setGeometry(0, 296, 608, 40);
    tip->raise();
    l->addStretch();
    l->addWidget(helpLine([guard] {
        if (guard) guard->openHelp();
    }, v));
    return v;
}

FirmwareUpdateController* FirmwareUpdateWidget::controller() const { return _controller; }
// Null unless the ready step is the one on show. Don't keep the result across a rebuild, which
// deletes the old carousel.
TutorialCarousel* FirmwareUpdateWidget::carousel() const { return _carousel; }

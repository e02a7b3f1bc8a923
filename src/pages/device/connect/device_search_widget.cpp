/*
 * Draws the machine search panel from a controller's public state and sends clicks back to that
 * controller. The panel registers two refresh callbacks: one rebuilds header, content, guide and
 * main button, the other swaps only the content in the middle. The dialog creates the controller,
 * runs onInit before the panel is built, queues onReady for the event loop and calls onClose in
 * its destructor.
 */
#include "pages/device/connect/device_search_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/device/device_manager.h"
#include "foundation/utils/public_util.h"
#include "foundation/utils/widget_util.h"
#include "localization/string_ext.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/connect/device_search_controller.h"
#include "pages/device/connect/device_status_panels.h"

// The controller must not be null, as the registrations below use it directly. Later it is held by
// a QPointer, so both rebuild methods return early once the controller has been destroyed.
CustomDeviceSearchWidget::CustomDeviceSearchWidget(std::function<void()> onTap, const QString& label,
                                                   const QString& purpose, DeviceSearchController* controller,
                                                   QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap)), _label(label), _purpose(purpose), _controller(controller) {
    _layout = new QVBoxLayout(this);
    _controller->registerRefresh(DeviceSearchController::kSearchWidgetId, this, [this] { rebuild(); });
    _controller->registerRefresh(DeviceSearchController::kDeviceContentId, this, [this] { rebuildContent(); });
    rebuild();
}

void CustomDeviceSearchWidget::rebuild() {
    if (!_controller) return;
    DeviceSearchController* c = _controller;
    // Written on each full rebuild, the first of which runs in the constructor, so the controller
    // knows the purpose before anything in the panel can be clicked.
    c->searchType = _purpose;
    // Hidden at once, deleted once the event that caused the rebuild is over.
    while (QLayoutItem* item = _layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // takeAt hands over the layout item but not its widget, which remains a child of the
        // panel; that is why the two are freed separately.
        delete item;
    }
    // The old content is a child of the content box that was just scheduled for deletion. Clearing
    // the pointer stops rebuildContent from treating it as part of the new layout.
    _content = nullptr;
    if (_purpose == DeviceSearchController::kFirmwareUpdate) {
        auto* l = new QLabel(QStringLiteral("USB"), this);
        l->setAlignment(Qt::AlignCenter);
        _header = l;
    } else {
        _header = new ConnectTabHeadView(c->connectMode, [c](ConnectMode m) { c->updateConnectMode(m); }, this);
    }
    _header->setObjectName(QStringLiteral("header"));
    _layout->addWidget(_header);

    _contentBox = new QWidget(this);
    _contentLayout = new QVBoxLayout(_contentBox);
    _contentLayout->setContentsMargins(0, 0, 0, 0);
    _layout->addWidget(_contentBox, 1);
    rebuildContent();

    _guide = WidgetUtil::notConnectDeviceGuideWidget(
        [] { PublicUtil::launchURL(ConnectContentWidget::connectionHelpUrl()); }, this);
    _layout->addWidget(_guide, 0, Qt::AlignHCenter);

    bool enabled = !DeviceManager::instance().devices.isEmpty();
    // With one machine in the manager's list and usbConnected false, the button works for an empty
    // purpose but is disabled for a firmware update. This is worked out only here, so refreshing
    // kDeviceContentId alone leaves the button as it was.
    if (_purpose == DeviceSearchController::kFirmwareUpdate) enabled = enabled && c->usbConnected;
    _button = new StepBtnView(_label, [this] { if (_onTap) _onTap(); }, !enabled, this);
    _button->setObjectName(QStringLiteral("mainButton"));
    _layout->addWidget(_button, 0, Qt::AlignHCenter);
}

void CustomDeviceSearchWidget::rebuildContent() {
    if (!_controller || !_contentLayout) return;
    DeviceSearchController* c = _controller;
    if (_content) {
        _contentLayout->removeWidget(_content);
        _content->hide();
        _content->deleteLater();
    }
    switch (c->searchStatus) {
        case SearchStatus::normal:
            // The status changes before the search starts, so a content refresh while it still
            // holds draws the turning indicator.
            _content = DeviceCommonWidget::notConnectWidget([c] {
                c->searchStatus = SearchStatus::searching;
                c->searchDevice();
            }, _contentBox);
            break;
        case SearchStatus::searching:
            _content = DeviceCommonWidget::connecttingWidget(_contentBox);
            break;
        case SearchStatus::searchSuccess:
            _content = new ConnectContentWidget(
                c->deviceList, [c](DeviceConnect op, const DeviceConnectModel& row) { c->deviceOperation(op, row); },
                true, c->isResearch,
                [c] {
                    c->isResearch = true;
                    c->searchDevice();
                },
                _contentBox);
            break;
        case SearchStatus::searchFail:
            // isResearch is raised before the search, so a refresh that still finds searchFail
            // draws this panel with its buttons disabled and its glyph turning.
            _content = DeviceCommonWidget::searchFailWidget(c->connectMode, c->isResearch, [c] {
                c->isResearch = true;
                c->searchDevice();
            }, _contentBox);
            break;
    }
    _contentLayout->addWidget(_content, 1, Qt::AlignHCenter);
}

DeviceSearchWidget::DeviceSearchWidget(std::function<void()> onComplete, const QString& label, QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("CONNECTING_DEVICES")), 640, 490,
                                QStringLiteral("close"), [onComplete] { if (onComplete) onComplete(); },
                                new QWidget(), false, Qt::AlignCenter, parent) {
    _controller = new DeviceSearchController(this);
    // The panel draws itself in its own constructor from the controller's mode, status and device
    // list, so the controller is initialised first.
    _controller->onInit();
    auto* l = new QVBoxLayout(content());
    _panel = new CustomDeviceSearchWidget(
        onComplete, label.isEmpty() ? StringExt::localString(QStringLiteral("COMPLETE_CONNECTION")) : label,
        QString(), _controller, content());
    l->addWidget(_panel);
    // Ready after the first frame.
    QMetaObject::invokeMethod(_controller, [c = _controller] { if (c) c->onReady(); }, Qt::QueuedConnection);
}

DeviceSearchWidget::~DeviceSearchWidget() {
    if (_controller) _controller->onClose();
}

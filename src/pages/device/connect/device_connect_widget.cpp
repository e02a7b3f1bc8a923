/*
 * Shows the machine connection dialog as a series of steps, with the controller's connectType
 * choosing the title, the content and the buttons. The step widgets keep no state: user actions go
 * to the controller, which changes its fields and asks for a refresh, and build() then replaces
 * the whole body from those fields. Only the tutorial page moves without a rebuild, through
 * currentIndex and the carousel's signals. The controller is a child of the dialog and has to be
 * registered and initialised before the first build reads it.
 */
#include "pages/device/connect/device_connect_widget.h"

#include <QEasingCurve>
#include <cmath>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/device/device_manager.h"
#include "localization/string_ext.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/connect/device_connect_controller.h"
#include "pages/device/connect/device_status_panels.h"
#include "pages/device/connect/machine_choose_view.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/network_image/network_image_view.h"
#include "widgets/pagination/pel_swiper_pagination_builder.h"

using namespace ThemeDataExtension;

namespace {

QString key(const char* k) { return StringExt::localString(QString::fromLatin1(k)); }

}  // namespace

// Reads the rows once, here; a later change shows only when build() makes a new widget from fresh
// rows.
AlreadyConnectDeviceWidget::AlreadyConnectDeviceWidget(DeviceConnectController* controller,
                                                       const QList<DeviceConnectModel>& rows, QWidget* parent)
    : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    if (rows.isEmpty()) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("noMachine"));
        const QPixmap pm(QStringLiteral(":/assets/images/material/no-machine.jpg"));
        picture->setPixmap(pm.scaledToWidth(300, Qt::SmoothTransformation));
        col->addWidget(picture, 0, Qt::AlignCenter);
        // With no machine connected the picture is the whole content, so neither the scroll area
        // nor a line exists.
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    auto* l = new QVBoxLayout(list);
    // The disconnect callbacks hold a guarded pointer, so a tap that comes after the controller is
    // gone does nothing.
    QPointer<DeviceConnectController> c(controller);
    for (const auto& row : rows) {
        auto* line = new QWidget(list);
        line->setObjectName(QStringLiteral("connectedLine"));
        auto* h = new QHBoxLayout(line);
        // The icon follows the row's own medium rather than the controller's selected one, because
        // the list may hold USB and Bluetooth machines together.
        auto* icon = new QLabel(IconFont::glyph(row.connectMode == ConnectMode::bluetooth ? IconFont::bluetooth : IconFont::usb), line);
        icon->setObjectName(QStringLiteral("medium"));
        icon->setFont(IconFont::font(24));
        h->addWidget(icon);
        h->addWidget(DeviceCommonWidget::connectDeviceItem(row, [c](const DeviceConnectModel& r) {
            if (c) c->deviceOperation(DeviceConnect::disconnect, r);
        }, line));
        h->addStretch();
        l->addWidget(line, 0, Qt::AlignHCenter);
    }
    // The stretch takes the spare height, so a short list stays at the top instead of spreading
    // over the area.
    l->addStretch();
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    list->setAutoFillBackground(false);  // setWidget turns it on
    col->addWidget(scroll);
}

// The order here matters. The controller is registered before onInit(), so a lookup by type during
// initialisation finds this one. The layout exists before the refresh is registered, because
// build() adds the body to it. onInit() runs before the first build so that the body is drawn from
// initialised state.
DeviceConnectWidget::DeviceConnectWidget(QWidget* parent)
    : DialogCommonContentWidget(key("DEVICE_CONNECTION"), 900, 584, QStringLiteral("close"),
                                [this] { ModalRoute::popOf(this); }, new QWidget(), false, Qt::AlignCenter, parent) {
    _controller = new DeviceConnectController(this);
    ControllerRegistry::instance().put<DeviceConnectController>(_controller);
    _layout = new QVBoxLayout(content());
    _layout->setContentsMargins(0, 0, 0, 0);
    _controller->registerRefresh(DeviceConnectController::kRefreshId, this, [this] { build(); });
    // A page change touches only the arrows. Rebuilding the body here would replace the carousel
    // in the middle of its move.
    connect(&_controller->currentIndex, &RxBase::changed, this, [this] { updateArrows(); });
    // Requests can come while the current step has no tutorial; _carousel is null then and the
    // request is dropped.
    connect(&_controller->swiperController, &SwiperController::moveRequested, this, [this](int i) {
        if (_carousel) _carousel->moveTo(i);
    });
    _controller->onInit();
    build();
    // Ready one frame after the first build.
    QMetaObject::invokeMethod(_controller, [c = _controller] { if (c) c->onReady(); }, Qt::QueuedConnection);
}

DeviceConnectWidget::~DeviceConnectWidget() {
    // Another dialog may have registered its own controller since; the entry is removed only while
    // it still points to this one.
    if (ControllerRegistry::instance().find<DeviceConnectController>() == _controller)
        ControllerRegistry::instance().remove<DeviceConnectController>();
    // The guarded pointer is tested again because the controller may already be gone after the
    // removal above.
    if (_controller) _controller->onClose();
}

// Title for the step head; the ready, scanning and scan-failed steps share one because they show
// the same tutorial. On scanSuccess the medium is put in brackets after the localized word, so a
// USB search ends in "(USB)". The connected step has an empty title while no machine is connected,
// where the content is the no-machine picture.
QString DeviceConnectWidget::_getContentTitle() const {
    switch (_controller->connectType) {
        case ConnectType::selectConnectType: return key("CONNECT_VIA");
        case ConnectType::ready:
        case ConnectType::scanDevice:
        case ConnectType::scanFail: return key("PREPARING_FOR_CONNECTION_WORK");
        case ConnectType::scanSuccess:
            return key("CONNECTING") + QStringLiteral("(") +
                   (_controller->connectMode == ConnectMode::usb ? QStringLiteral("USB") : key("BLUETOOTH")) +
                   QStringLiteral(")");
        case ConnectType::alreadyConnectDevice:
            return DeviceManager::instance().devices.isEmpty() ? QString() : key("YOUR_DEVICE_ONE");
        default: return QString();
    }
}

// True for the steps that get both the step head and the bottom button. Choosing the machine type
// and the failed search result are the two steps without them, since their content fills the body
// alone.
bool DeviceConnectWidget::_hiddenTopTitleAndBottomBtn() const {
    const ConnectType t = _controller->connectType;
    return t != ConnectType::selectDeviceType && t != ConnectType::scanSuccessFailed;
}

// Label of the bottom button for the current step. It has to follow the same connectType that
// bottomButtonOnPressed() acts on, so a new step with a button needs a case here as well.
QString DeviceConnectWidget::_getBottomButtonTitle() const {
    switch (_controller->connectType) {
        case ConnectType::selectConnectType: return key("NEXT");
        case ConnectType::ready:
        case ConnectType::scanDevice:
        case ConnectType::scanFail: return key("SEARCH");
        case ConnectType::scanSuccess: return key("CONTINUE");
        case ConnectType::alreadyConnectDevice:
            // "Another" only once one is connected.
            return DeviceManager::instance().devices.isEmpty() ? key("CONNECTING_DEVICES") : key("CONNECT_MORE");
        default: return QString();
    }
}

// Replaces the whole body from the controller's present state. It may be called at any time after
// the layout exists, also from a handler of a button inside the old body. Nothing kept in the old
// widgets survives, so whatever must outlast a refresh belongs in the controller.
void DeviceConnectWidget::build() {
    if (!_controller) return;
    DeviceConnectController* c = _controller;
    if (_body) {
        // Removed at once, deleted once the event that caused the rebuild is over.
        _layout->removeWidget(_body);
        // Deletion is delayed, so the old body is hidden now; otherwise it would stay visible
        // under the new one, no longer placed by the layout.
        _body->hide();
        _body->deleteLater();
    }
    // These point into the body that is about to be deleted. Clearing them keeps the accessors
    // from returning parts of an earlier step, and a null _carousel is what updateArrows() and the
    // move handler test for.
    _head = _bottom = _done = _banner = _stepContent = nullptr;
    _carousel = nullptr;
    _left = _right = nullptr;
    // Must be empty before the medium step is built, because _selectConnectTypeWidget() takes an
    // empty list to mean that it is placing the first tile.
    _tiles.clear();
    _body = new QWidget(content());
    _layout->addWidget(_body);
    auto* col = new QVBoxLayout(_body);
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(0);

    if (c->isShowMessage) {
        auto* banner = new QLabel(c->message, _body);
        banner->setObjectName(QStringLiteral("banner"));
        banner->setAlignment(Qt::AlignCenter);
        banner->setFixedHeight(32);
        banner->setStyleSheet(QStringLiteral("background:%1;color:white;").arg(primaryRed().name()));
        _banner = banner;
        col->addWidget(banner);
    }
    // The notice takes the place of the usual gap: 25 pixels high here against 20 pixels of space
    // in the other steps, so the content below moves by only 5 pixels.
    if (c->connectType == ConnectType::scanFail) {
        auto* notice = new QLabel(c->connectMode == ConnectMode::bluetooth
                                      ? key("NO_DEVICE_AVALIABLE_PLEASE_RESEARCH_OR_CHECK_IF_THE_BLUETOOTH_ADAPTER_AND_"
                                            "THE_DEVICE_ARE_TURNED_ON")
                                      : key("NO_DEVICE_FOUND"),
                                  _body);
        notice->setObjectName(QStringLiteral("notice"));
        notice->setAlignment(Qt::AlignCenter);
        notice->setFixedHeight(25);
        notice->setStyleSheet(QStringLiteral("color:%1;").arg(primaryRed().name()));
        col->addWidget(notice);
    } else {
        col->addSpacing(20);
    }
    // Decided once for both ends of the body, so the head above the content and the button row
    // below it appear together or not at all.
    const bool frame = _hiddenTopTitleAndBottomBtn();
    if (frame) {
        _head = new StepHeadView([c] { c->onBackConnectType(); }, _getContentTitle(),
                                 c->connectType == ConnectType::alreadyConnectDevice, _body);
        col->addWidget(_head);
    }
    _stepContent = _connectContentWidget();
    // Stretch factor 1 gives the content all the height left over, which keeps the button row at
    // the bottom.
    col->addWidget(_stepContent, 1);
    if (frame) {
        auto* row = new QHBoxLayout();
        row->addStretch();
        // The label and the disabled state are read once. A change in the controller that affects
        // either needs a refresh before the button shows it.
        auto* b = new StepBtnView(_getBottomButtonTitle(), [c] { c->bottomButtonOnPressed(); }, c->bottomButtonDisabled(), _body);
        b->setObjectName(QStringLiteral("bottomButton"));
        // While scanning, a turning glyph is laid over the button. It is a child of the button and
        // outside any layout, so it is placed by hand: 12 pixels from the left and centred in
        // height. A 40 pixel button with a 12 pixel glyph would give y = (40 - 12) / 2 = 14.
        if (c->connectType == ConnectType::scanDevice) {
            auto* glyph = new QLabel(IconFont::glyph(IconFont::refresh));
            glyph->setFont(IconFont::font(12));
            glyph->setStyleSheet(QStringLiteral("color:white;"));
            auto* spin = new DeviceAnimationWdiegt(glyph, 1000, b);
            spin->setObjectName(QStringLiteral("spinner"));
            spin->move(12, (b->height() - spin->height()) / 2);
        }
        _bottom = b;
        row->addWidget(b);
        // In the connected step the bottom button leads on to another machine, so closing the
        // dialog needs a button of its own.
        if (c->connectType == ConnectType::alreadyConnectDevice) {
            row->addSpacing(12);
            auto* done = new StepBtnView(key("DONE"), [this] { ModalRoute::popOf(this); }, false, _body);
            done->setObjectName(QStringLiteral("doneButton"));
            _done = done;
            row->addWidget(done);
        }
        row->addStretch();
        col->addLayout(row);
    }
}

// Makes the content of the current step as a child of _body, so build() must have created the body
// first. The callbacks only pass the user's choice to the controller.
QWidget* DeviceConnectWidget::_connectContentWidget() {
    DeviceConnectController* c = _controller;
    switch (c->connectType) {
        case ConnectType::selectDeviceType:
            return new MachineChooseView([c](int i) { c->updateDeviceType(i); }, key("SELECT_DEVICE_THREE"), _body);
        case ConnectType::selectConnectType:
            return _selectConnectTypeWidget();
        // One widget serves all three steps; the notice, the button label and the spinner that
        // tell them apart are added by build().
        case ConnectType::ready:
        case ConnectType::scanDevice:
        case ConnectType::scanFail:
            return _connectReadyWidget();
        case ConnectType::scanSuccess: {
            auto* box = new QWidget(_body);
            auto* l = new QHBoxLayout(box);
            l->addWidget(new ConnectContentWidget(
                             c->deviceList, [c](DeviceConnect op, const DeviceConnectModel& r) { c->deviceOperation(op, r); },
                             false, c->isResearch,
                             [c] {
                                 // Set before the refresh because the flag is handed to the
                                 // content when it is built; only the rebuild below makes the new
                                 // search visible.
                                 c->isResearch = true;
                                 c->searchDevice();
                                 c->update({DeviceConnectController::kRefreshId});
                             },
                             box),
                         0, Qt::AlignHCenter);
            return box;
        }
        case ConnectType::scanSuccessFailed:
            return DeviceCommonWidget::searchFailWidget(c->connectMode, c->isResearch, [c] {
                c->isResearch = true;
                c->searchDevice();
                c->update({DeviceConnectController::kRefreshId});
            }, _body);
        // The rows are collected anew at each build, so this step shows the machines connected at
        // that moment.
        case ConnectType::alreadyConnectDevice:
            return new AlreadyConnectDeviceWidget(c, DeviceConnectController::connectedRows(), _body);
    }
    // A value outside the cases still yields a widget, as build() puts the result into the layout
    // without testing it.
    return new QWidget(_body);
}

// Shows one tile per medium and marks the controller's present choice. A tile does not change its
// own look when clicked: the click goes through eventFilter() to the controller, and the next
// build draws the new selection.
QWidget* DeviceConnectWidget::_selectConnectTypeWidget() {
    auto* box = new QWidget(_body);
    auto* row = new QHBoxLayout(box);
    row->addStretch();
    const struct {
        ConnectMode mode;
        QString caption;
        const char* picture;
    } tiles[] = {{ConnectMode::usb, QStringLiteral("USB"), ":/assets/images/canvas/ic_connect_usb.png"},
                 {ConnectMode::bluetooth, key("BLUETOOTH"), ":/assets/images/canvas/ic_connect_bluetooth.png"}};
    for (const auto& t : tiles) {
        // Space goes between tiles only: the first finds _tiles empty and gets none, the second
        // gets 46 pixels.
        if (!_tiles.isEmpty()) row->addSpacing(46);
        const bool selected = t.mode == _controller->connectMode;
        auto* tile = new QFrame(box);
        tile->setObjectName(QStringLiteral("mediumTile"));
        tile->setFixedSize(250, 302);
        // eventFilter() reads this property to learn which medium was clicked; a tile without it
        // would not react.
        tile->setProperty("connectMode", static_cast<int>(t.mode));
        tile->setProperty("selected", selected);
        tile->setCursor(Qt::PointingHandCursor);
        // The selected tile has a 2 pixel border in the primary colour, the other a 1 pixel border
        // in the plain border colour.
        tile->setStyleSheet(QStringLiteral("#mediumTile{border:%1px solid %2;border-radius:8px;background:white;}")
                                .arg(selected ? 2 : 1)
                                .arg((selected ? kLightThemeData().primaryColor : primaryBorderColor()).name()));
        auto* l = new QVBoxLayout(tile);
        auto* caption = new QLabel(t.caption, tile);
        caption->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;border:none;"));
        l->addWidget(caption, 0, Qt::AlignLeft | Qt::AlignTop);
        auto* picture = new QLabel(tile);
        picture->setPixmap(QPixmap(QString::fromLatin1(t.picture)));
        picture->setStyleSheet(QStringLiteral("border:none;"));
        l->addWidget(picture, 1, Qt::AlignCenter);
        // A QFrame has no clicked signal, so the dialog watches its events. Clicks on the caption
        // or the picture count too, because a QLabel with plain content ignores mouse events and
        // they pass on to the tile.
        tile->installEventFilter(this);
        _tiles.append(tile);
        row->addWidget(tile);
    }
    row->addStretch();
    return box;
}

QWidget* DeviceConnectWidget::_connectReadyWidget() {
    DeviceConnectController* c = _controller;
    auto* box = new QWidget(_body);
    auto* row = new QHBoxLayout(box);
    row->addStretch();
    // Makes one borderless arrow button. The box owns it, so it goes away with the body.
    auto arrow = [&](char16_t glyph, std::function<void()> onTap) {
        auto* b = new QPushButton(IconFont::glyph(glyph), box);
        b->setFont(IconFont::font(20));
        b->setFixedSize(40, 40);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton{border:none;}"));
        connect(b, &QPushButton::clicked, this, std::move(onTap));
        return b;
    };
    _left = arrow(IconFont::stepBack, [c] { c->swipeLeft(); });
    _left->setObjectName(QStringLiteral("leftArrow"));
    row->addWidget(_left);
    // Starts at the controller's page, so a rebuild, for instance from ready to scanning, keeps
    // the page the user was looking at.
    _carousel = new TutorialCarousel(c->renderTutorialList(), c->currentIndex(), box);
    // A drag turns the page as the arrows do; the arrows follow the page.
    connect(_carousel, &TutorialCarousel::pageChanged, this, [c](int page) { c->currentIndex.set(page); });
    row->addWidget(_carousel);
    _right = arrow(IconFont::arrowRight, [c] { c->swipeRight(); });
    _right->setObjectName(QStringLiteral("rightArrow"));
    row->addWidget(_right);
    row->addStretch();
    // A new carousel does not make currentIndex change, so the arrows need their first state set
    // here, after both buttons and the carousel exist.
    updateArrows();
    return box;
}

// Shows an arrow only when there is a page in its direction. With 4 pages, index 0 hides the left
// arrow, index 3 hides the right one, and 1 and 2 show both; a single page hides both.
void DeviceConnectWidget::updateArrows() {
    // currentIndex can change in steps without a tutorial, where the arrows are null as well.
    if (!_controller || !_carousel) return;
    const int i = _controller->currentIndex();
    // Hidden arrows keep their room so the carousel does not shift.
    auto keepRoom = [](QPushButton* b) {
        QSizePolicy p = b->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        b->setSizePolicy(p);
    };
    keepRoom(_left);
    keepRoom(_right);
    _left->setVisible(i > 0);
    _right->setVisible(i < _carousel->pageCount() - 1);
}

// Turns a left button release on a medium tile into a choice of that medium. Objects without the
// connectMode property, and all other events, go to the base class.
bool DeviceConnectWidget::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        const QVariant mode = watched->property("connectMode");
        if (mode.isValid() && _controller) {
            const auto m = static_cast<ConnectMode>(mode.toInt());
            // Queued, since choosing a medium may rebuild the body and with it the tile whose
            // event is still being handled. The captured pointer is guarded and tested again when
            // the call runs.
            QMetaObject::invokeMethod(_controller, [c = _controller, m] { if (c) c->selectConnectMode(m); },
                                      Qt::QueuedConnection);
            return true;
        }
    }
    return DialogCommonContentWidget::eventFilter(watched, e);
}

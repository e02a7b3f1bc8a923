/*
 * Shows the machine types as tiles and loads their list. The controller copies the types from the
 * device manager if it has any; otherwise it requests them over HTTP and stores the answer in the
 * manager and in itself. A click on a tile is caught by the view's event filter and queued as a
 * change of index, whose refresh rebuilds the tiles with the new highlight. NEXT passes the
 * selected index to the caller.
 */
#include "pages/device/connect/machine_choose_view.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/device/device_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "localization/string_ext.h"
#include "pages/device/connect/connect_views.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"

using namespace ThemeDataExtension;
#include "widgets/flow_layout/flow_layout.h"
#include "widgets/network_image/network_image_view.h"

void MachineChoseController::onInit() {
    _getDeviceList();
    ScreenController::onInit();
}

// An empty list counts as not loaded, so after a failed or empty answer the next picker to open
// asks again.
void MachineChoseController::_getDeviceList() {
    const auto& known = DeviceManager::instance().deviceTypes;
    if (!known.isEmpty()) deviceTypeList = known;
    else fetchDeviceList();
}

void MachineChoseController::fetchDeviceList() {
    // The manager learns the types even when the picker has gone meanwhile: no context on the answer.
    QPointer<MachineChoseController> self(this);
    _fetching = true;
    HttpClient::instance().get(HttpApi::get_device_info(), &HttpClient::instance(), [self](HttpResult r) {
        std::optional<DeviceTypeResponseModel> answer;
        r.decode([&](const auto& j) { answer = DeviceTypeResponseModel{}.fromJson(j); });
        // Cleared before the answer is judged, so a failed request also ends isFetching.
        if (self) self->_fetching = false;
        // A transport error, an undecodable body or a code other than "200" leaves both lists
        // untouched and triggers no refresh. A "200" without data passes and counts as an empty
        // list.
        if (!r.ok || !answer || answer->code != QLatin1String("200")) return;
        const QList<DeviceTypeInfoModel> list = answer->data.value_or(QList<DeviceTypeInfoModel>{});
        DeviceManager::instance().deviceTypes = list;
        if (!self) return;
        self->deviceTypeList = list;
        self->update({MachineChoseController::kRefreshId});
    });
}

// The index is not checked against the list; clicks pass a tile's own position. A value outside
// the list highlights no tile, because rebuildTiles only compares positions.
void MachineChoseController::changeDeviceTypeIndex(int index) {
    selectIndex = index;
    update({kRefreshId});
}

MachineChooseView::MachineChooseView(std::function<void(int)> onNext, const QString& title, QWidget* parent)
    : QWidget(parent), _controller(new MachineChoseController(this)), _onNext(std::move(onNext)) {
    ControllerRegistry::instance().put<MachineChoseController>(_controller);
    auto* col = new QVBoxLayout(this);
    auto* t = new QLabel(title, this);
    t->setObjectName(QStringLiteral("title"));
    t->setAlignment(Qt::AlignCenter);
    t->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
    col->addWidget(t);
    _tilesBox = new QWidget(this);
    _tilesBox->setObjectName(QStringLiteral("tiles"));
    new FlowLayout(_tilesBox);
    col->addWidget(_tilesBox);
    col->addStretch(1);
    _next = new StepBtnView(StringExt::localString(QStringLiteral("NEXT")), [this] {
        // selectIndex starts at 0 and NEXT is not disabled here, so the caller can receive 0
        // before any types have arrived.
        if (_onNext) _onNext(_controller ? _controller->selectIndex : 0);
    }, false, this);
    col->addWidget(_next, 0, Qt::AlignHCenter);
    // Registered before onInit, so the refresh that follows a fetched answer finds its callback.
    _controller->registerRefresh(MachineChoseController::kRefreshId, this, [this] { rebuildTiles(); });
    _controller->onInit();
    // Types already known to the manager are copied in onInit without a refresh, so the first
    // drawing has to be asked for here.
    rebuildTiles();
}

// Removes the registry entry only while it still points to this controller; another picker may
// have registered its own in the meantime, and that one must stay.
MachineChooseView::~MachineChooseView() {
    if (ControllerRegistry::instance().find<MachineChoseController>() == _controller)
        ControllerRegistry::instance().remove<MachineChoseController>();
}

QList<QWidget*> MachineChooseView::tiles() const {
    return _tilesBox->findChildren<QWidget*>(QStringLiteral("tileFrame"), Qt::FindChildrenRecursively);
}

void MachineChooseView::rebuildTiles() {
    QLayout* flow = _tilesBox->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        // Deleted at once, not later, so this must not run inside an event of one of the tiles. In
        // return, tiles() finds only the new frames afterwards.
        if (item->widget()) delete item->widget();
        delete item;
    }
    const auto& list = _controller->deviceTypeList;
    for (int i = 0; i < list.size(); ++i) {
        const bool selected = i == _controller->selectIndex;
        auto* tile = new QWidget(_tilesBox);
        tile->setFixedWidth(307);
        auto* tl = new QVBoxLayout(tile);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->setSpacing(10);
        auto* inner = new QWidget();
        auto* il = new QGridLayout(inner);
        il->setContentsMargins(0, 0, 0, 0);
        il->addWidget(new NetworkImageView(list[i].logo.value_or(QString()), QString::fromLatin1(kFallbackLogo),
                                           QSize(252, 78), inner), 0, 0);
        // Shares grid cell 0,0 with the logo and is created after it, so it lies on top in the
        // lower right corner. Unselected tiles keep a transparent mark, so selecting one does not
        // alter the layout.
        auto* check = new QLabel(IconFont::glyph(ConnectGlyph::check), inner);
        check->setObjectName(QStringLiteral("check"));
        check->setFont(IconFont::font(16));
        check->setStyleSheet(QStringLiteral("color:%1;").arg(selected ? QStringLiteral("white") : QStringLiteral("transparent")));
        il->addWidget(check, 0, 0, Qt::AlignRight | Qt::AlignBottom);
        auto* frame = new TypeChooseView(selected, inner, tile);
        frame->setObjectName(QStringLiteral("tileFrame"));
        // eventFilter reads this property to learn which tile was clicked; a frame without it
        // would not react.
        frame->setProperty("tileIndex", i);
        frame->setCursor(Qt::PointingHandCursor);
        frame->installEventFilter(this);
        tl->addWidget(frame);
        auto* name = new QLabel(list[i].deviceName.value_or(QString()), tile);
        name->setObjectName(QStringLiteral("deviceName"));
        name->setAlignment(Qt::AlignCenter);
        name->setStyleSheet(QStringLiteral("color:%1;").arg(selected ? primaryTextColor().name() : primaryTextColor40().name()));
        tl->addWidget(name);
        flow->addWidget(tile);
    }
}

// Handles the left button's release on a tile frame: on the third tile the property holds 2, so
// changeDeviceTypeIndex(2) is queued and the event is consumed. Everything else goes on to the
// base class.
bool MachineChooseView::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        const QVariant index = watched->property("tileIndex");
        if (index.isValid() && _controller) {
            const int i = index.toInt();
            // Rebuilding deletes the tapped frame: do it once this event is over.
            QMetaObject::invokeMethod(_controller, [c = _controller, i] { if (c) c->changeDeviceTypeIndex(i); },
                                      Qt::QueuedConnection);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

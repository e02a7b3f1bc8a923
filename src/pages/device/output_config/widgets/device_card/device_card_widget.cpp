/*
 * Draws the machine card and turns clicks on it into the machine choice the output page works
 * with. The card's own state is connectStatus and isPopOpen; the chosen machine lives in the hub,
 * and the list of machines is read from the DeviceManager at each use. rebuild() recreates the
 * children from that state, so handlers change the state first and call it afterwards. A new
 * connection arrives either from the card's own dialog or from the device manager's connect event,
 * and both paths end in onConnectComplete(). The hub can be null and is checked before use.
 */
#include "pages/device/output_config/widgets/device_card/device_card_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "core/device/device_manager.h"
#include "core/provider/output_provider.h"
#include "foundation/log/log.h"
#include "foundation/utils/public_util.h"
#include "localization/string_ext.h"
#include "pages/device/connect/device_search_widget.h"
#include "pages/device/output_config/output_config_controller.h"
#include "pages/device/output_config/widgets/common/output_common_widget.h"
#include "pages/device/output_config/widgets/cutting_mode/cutting_mode_widget.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/plain_glyph_button.h"
#include "widgets/button/round_border_button.h"
#include "widgets/modal_route/modal_route.h"

namespace {

const QString kCardTag = QStringLiteral("_DeviceCardWidgetState");
QString cardLocal(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }

// Also passed as the width of the pop-up list, so that list and selector match.
constexpr int kSelectorWidth = 302;
constexpr int kSelectorHeight = 38;

}  // namespace

// ---- selector

_DeviceSelectButton::_DeviceSelectButton(const QString& label, bool isPopOpen, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _label(label), _open(isPopOpen), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("deviceSelector"));
    setFixedSize(kSelectorWidth, kSelectorHeight);
    setCursor(Qt::PointingHandCursor);
}

void _DeviceSelectButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ThemeDataExtension::primaryBorderColor(), 1));
    p.setBrush(Qt::white);
    // A 1 px pen is centred on its path: moving the rectangle in by half a pixel puts the line on
    // whole pixels inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const TextStyle s = _OutputCommonWidget::labelStyle();
    p.setFont(s.toFont());
    p.setPen(s.color);
    // Leaves room for the arrow: the text gets 302 - 12 - 36 = 254 px and ends at x = 266, while
    // the arrow's box starts at 302 - 32 = 270.
    const QRect text = rect().adjusted(12, 0, -36, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(p.font()).elidedText(_label, Qt::ElideRight, text.width()));
    p.setFont(IconFont::font(14));
    p.setPen(ThemeDataExtension::primaryTextColor40());
    p.drawText(QRect(width() - 32, 0, 20, height()), Qt::AlignCenter,
               IconFont::glyph(_open ? IconFont::dropArrowOpen : IconFont::dropArrowClosed));
}

void _DeviceSelectButton::mouseReleaseEvent(QMouseEvent* e) {
    // Qt sends the release to the widget that took the press even when the pointer has left it, so
    // the position test lets the user cancel by dragging off.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap) _onTap();
}

// ---- card

std::function<ModalRoute*(QWidget*, std::function<void()>)>& _DeviceCardWidget::dialogOpener() {
    // Empty until something is assigned, and connectDevice() then shows its own dialog. The
    // function is static and shared by all cards, so an assignment stays in force until it is
    // cleared.
    static std::function<ModalRoute*(QWidget*, std::function<void()>)> opener;
    return opener;
}

_DeviceCardWidget::_DeviceCardWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("deviceCard"));
    setFixedHeight(kHeight);
    // Must come before rebuild(), which picks the title and the selector or connect button from
    // this status.
    _initDeviceStatus();
    // The connection dialog lists the machine on the same event: look once it has had its turn.
    _connects = DeviceManager::instance().initSubscription<DeviceConnectEvent>(
        [self = QPointer<_DeviceCardWidget>(this)](const QString&, const std::optional<ActiveDevice>& device) {
            if (!self || !device) return;
            // With the card as the timer's context, the queued call is dropped if the card is
            // destroyed first.
            QTimer::singleShot(0, self.data(), [self] {
                if (self) self->onConnectedElsewhere();
            });
        });
    rebuild();
}

// A card that is already connected ignores the event, so a further machine connected elsewhere
// leaves the current selection alone.
void _DeviceCardWidget::onConnectedElsewhere() {
    // Our own search dialog completes through onConnectComplete.
    if (_dialog || connectStatus == _DeviceConnectStatus::connected) return;
    // The machine may have gone again between the event and this queued call.
    if (DeviceManager::instance().devices.isEmpty()) return;
    onConnectComplete();
}

void _DeviceCardWidget::_initDeviceStatus() {
    if (!DeviceManager::instance().devices.isEmpty()) connectStatus = _DeviceConnectStatus::connected;
}

// The status alone is not enough: the card does not reset it when the list empties, and a selector
// would then have nothing to offer.
bool _DeviceCardWidget::connectedLook() const {
    return connectStatus == _DeviceConnectStatus::connected && !DeviceManager::instance().devices.isEmpty();
}

// No machine gives an empty string. A machine without connectInfo is named as USB, and missing
// name fields count as empty.
QString _DeviceCardWidget::_getDeviceName(const std::optional<DeviceInfoModel>& machine) {
    if (!machine) return QString();
    if (machine->connectInfo && machine->connectInfo->isBle())
        return machine->bleName.value_or(QString()) + QStringLiteral("(") + cardLocal("BLUETOOTH") + QStringLiteral(")");
    return PublicUtil::usbDeviceName(machine->productName.value_or(QString()), machine->deviceSn) + QStringLiteral("(USB)");
}

void _DeviceCardWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = connectStatus == _DeviceConnectStatus::connected;
    QColor tint = on ? ThemeDataExtension::primaryColor10() : QColor(0xF2, 0xF3, 0xF5);
    QPainterPath clip;
    // Clipping before the fill gives both the tint and the picture the rounded corners.
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    p.setClipPath(clip);
    p.fillRect(rect(), tint);
    const QImage bg(on ? QStringLiteral(":/assets/images/canvas/ic_device_connect_bg.png")
                       : QStringLiteral(":/assets/images/canvas/ic_device_unconnect_bg.png"));
    if (!bg.isNull()) {
        // The picture's own width is the upper bound, so it is shrunk to the card's height but
        // never enlarged. A 310 × 244 picture on the 122 px card becomes 155 × 122 and sits
        // against the right edge.
        const QSize s = bg.size().scaled(bg.width(), height(), Qt::KeepAspectRatio);
        p.drawImage(QRect(width() - s.width(), 0, s.width(), s.height()), bg);
    }
}

void _DeviceCardWidget::update() { rebuild(); }

void _DeviceCardWidget::rebuild() {
    OutputProvider* h = OutputPanels::hub();
    QVBoxLayout* col = OutputPanels::freshColumn(this, _body);
    col->setContentsMargins(20, 16, 20, 16);
    col->setSpacing(12);
    const bool look = connectedLook();
    const QList<DeviceInfoModel>& devices = DeviceManager::instance().devices;

    auto* titleRow = new QHBoxLayout;
    TextStyle ts = _OutputCommonWidget::labelStyle();
    ts.fontSize = 16;
    ts.fontWeight = 600;
    auto* title = new QLabel(cardLocal(look ? "MY_DEVICE" : "DEVICE_NOT_CONNECTED"), _body);
    title->setObjectName(QStringLiteral("deviceCardTitle"));
    title->setFont(ts.toFont());
    titleRow->addWidget(title);
    _change = nullptr;
    if (look) {
        const QPointer<_DeviceCardWidget> self(this);
        auto* change = new PlainGlyphButton(IconFont::refresh, 16, kLightThemeData().primaryColor, QSize(20, 20), _body);
        connect(change, &QAbstractButton::clicked, this, [self] {
            Log::d(kCardTag, QStringLiteral("点击了更改设备"));
            if (self) self->connectDevice();
        });
        change->setObjectName(QStringLiteral("deviceChange"));
        _change = change;
        titleRow->addWidget(change);
    }
    titleRow->addStretch(1);
    col->addLayout(titleRow);

    _selector = nullptr;
    _connect = nullptr;
    if (look) {
        // Fills in the first machine only when the hub has no choice yet, so a user's choice
        // survives a rebuild. selectedDevice and cutArgs->deviceId are written together here and
        // in the other handlers; they must stay in step.
        if (h && !h->selectedDevice && !devices.isEmpty()) {
            h->selectedDevice = devices.first();
            h->cutArgs->deviceId = devices.first().deviceId;
        }
        auto* row = new QHBoxLayout;
        const QPointer<_DeviceCardWidget> self(this);
        _selector = new _DeviceSelectButton(_getDeviceName(h ? h->selectedDevice : std::nullopt), isPopOpen, [self] {
            if (!self) return;
            std::vector<_PopMenuEntry> items;
            // Read at the click, not when the selector was built, so machines connected since then
            // are offered too. Each entry holds its own copy of the machine.
            for (const DeviceInfoModel& d : DeviceManager::instance().devices)
                items.push_back({_getDeviceName(d), [self, d] {
                                     if (self) self->updateSelectedDevice(d);
                                 }, std::nullopt});
            // 30 px a row plus a fixed 20: three machines give 110.
            const double height = double(items.size()) * 30 + 20;
            QWidget* anchor = self->_selector;
            _PopButton::openList(anchor, items, kSelectorWidth, height, 0, [self] {
                if (self) self->closeButtonPop();
            });
            self->openButtonPop();
        }, _body);
        row->addWidget(_selector, 0, Qt::AlignVCenter);
        row->addStretch(1);
        auto* picture = new QLabel(_body);
        picture->setObjectName(QStringLiteral("deviceProductPicture"));
        picture->setFixedSize(155, 56);
        picture->setPixmap(QPixmap(QStringLiteral(":/assets/images/device/norvel_tessmark.png")));
        picture->setScaledContents(true);
        row->addWidget(picture, 0, Qt::AlignVCenter);
        col->addLayout(row);
    } else {
        const QPointer<_DeviceCardWidget> self(this);
        auto* b = new RoundBorderButton([self] {
            if (self) self->connectDevice();
        }, cardLocal("CONNECTING_DEVICES"), 38, _body);
        b->setObjectName(QStringLiteral("deviceConnect"));
        _connect = b;
        col->addWidget(b, 0, Qt::AlignLeft);
    }
    col->addStretch(1);
    // Qt keeps a child added to an already visible parent hidden until it is shown.
    _body->show();
    // The qualified call asks Qt for a repaint, since paintEvent() depends on connectStatus. A
    // plain update() would be the card's own, which calls rebuild() and would recurse without end.
    QWidget::update();
}

void _DeviceCardWidget::updateSelectedDevice(const DeviceInfoModel& machine) {
    if (OutputProvider* h = OutputPanels::hub()) {
        h->selectedDevice = machine;
        h->cutArgs->deviceId = machine.deviceId;
    }
    rebuild();
}

void _DeviceCardWidget::openButtonPop() {
    isPopOpen = true;
    rebuild();
}

void _DeviceCardWidget::closeButtonPop() {
    isPopOpen = false;
    rebuild();
}

// Serves both the connect button and the refresh glyph. From the glyph the status stays connected,
// so leaving the dialog without a new machine changes nothing on the card. The connecting status
// is drawn like disConnected, because the drawing code asks only for connected.
void _DeviceCardWidget::connectDevice() {
    if (connectStatus != _DeviceConnectStatus::connected) connectStatus = _DeviceConnectStatus::connecting;
    const QPointer<_DeviceCardWidget> self(this);
    auto done = [self] {
        if (self) self->onConnectComplete();
    };
    if (dialogOpener()) {
        _dialog = dialogOpener()(this, done);
        return;
    }
    ModalRouteOptions o = kitDialogOptions();
    o.barrierDismissible = false;
    _dialog = showKitDialog(this, new DeviceSearchWidget(done), o);
}

// Replaces any earlier choice with the first machine in the list. It also runs for a machine
// connected elsewhere; _dialog is then null and the pop is skipped.
void _DeviceCardWidget::onConnectComplete() {
    connectStatus = _DeviceConnectStatus::connected;
    if (OutputConfigController* c = OutputPanels::page()) c->pageStateChanged();
    OutputProvider* h = OutputPanels::hub();
    if (h) h->getMaterialPattern();
    const QList<DeviceInfoModel>& devices = DeviceManager::instance().devices;
    if (h && !devices.isEmpty()) {
        h->selectedDevice = devices.first();
        h->cutArgs->deviceId = devices.first().deviceId;
        h->getMaterialRelationship(true);
    }
    rebuild();
    if (_dialog) _dialog->pop();
}

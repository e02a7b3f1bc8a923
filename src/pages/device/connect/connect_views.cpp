/*
 * Holds the widgets shared by the device pages, from the step button and heading to the list of
 * found machines. They are built from the values passed in, report clicks through callbacks and do
 * not change their shown state themselves: the owner builds them again when something has changed.
 * The exception is dropBluetoothMachines, which works directly on the DeviceManager's list and on
 * the rows of its caller.
 */
#include "pages/device/connect/connect_views.h"

#include "core/device/device_manager.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <cmath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "foundation/network/http_api.h"
#include "foundation/utils/public_util.h"
#include "foundation/utils/widget_util.h"
#include "localization/string_ext.h"
#include "pages/device/connect/device_status_panels.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"

using namespace ThemeDataExtension;
#include "widgets/button/pressable.h"

// Disconnects and forgets the Bluetooth machines while leaving the USB ones in the manager's list.
// The caller's rows are kept, so the machines can be connected again from there.
void dropBluetoothMachines(QList<DeviceConnectModel>& rows) {
    auto& dm = DeviceManager::instance();
    // The index moves on only when nothing was removed, because removal shifts the rest down: with
    // Bluetooth machines at 0 and 1, the second is at 0 after the first has gone.
    for (qsizetype i = 0; i < dm.devices.size();) {
        const auto& d = dm.devices[i];
        if (d.connectInfo && d.connectInfo->isBle()) {
            // The disconnect finds the machine in the list: send it before removing it.
            dm.cancelConnectedDevice(d.bleName.value_or(QString()));
            // d refers into the list, so it must not be used after this line.
            dm.devices.removeAt(i);
        } else {
            ++i;
        }
    }
    // Resets each row the caller passes, whatever its connection mode.
    for (auto& r : rows) r.connectStatus = ConnectStatus::normal;
}

// A Bluetooth machine shows its name, other machines a text made from product and serial number. A
// missing name gives an empty label, not an error.
QString DeviceConnectModel::label() const {
    if (connectMode == ConnectMode::bluetooth) return name.value_or(QString());
    return PublicUtil::usbDeviceName(product.value_or(QString()), sn);
}

namespace {

// The style has a colour of its own for the disabled state, so a link can be switched off with
// setEnabled. An empty onTap is accepted and does nothing.
QPushButton* linkButton(const QString& text, std::function<void()> onTap, QWidget* parent, int px = 14) {
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;color:%1;font-size:%2px;text-decoration:underline;}"
                                    "QPushButton:disabled{color:%3;}")
                         .arg(primaryBlue().name())
                         .arg(px)
                         .arg(primaryTextColor40().name()));
    QObject::connect(b, &QPushButton::clicked, b, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    return b;
}

// The character is an icon only in the icon font, so text and font have to be set together.
QLabel* glyphLabel(char16_t cp, double px, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(IconFont::glyph(cp), parent);
    l->setFont(IconFont::font(px));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

QWidget* spinner(QWidget* parent) {
    auto* glyph = glyphLabel(ConnectGlyph::retry, 16, kLightThemeData().primaryColor, nullptr);
    auto* s = new DeviceAnimationWdiegt(glyph, 1000, parent);
    s->setObjectName(QStringLiteral("spinner"));
    return s;
}

}  // namespace

// The disabled state is a flag of its own, not QWidget's: it makes the fill paler and the release
// ignored. It is set once, so the owner makes a new button to change it.
StepBtnView::StepBtnView(const QString& title, std::function<void()> onPressed, bool disabled, QWidget* parent)
    : QWidget(parent), _title(title), _onPressed(std::move(onPressed)), _disabled(disabled) {
    setFixedHeight(kHeight);
    setMinimumWidth(kMinWidth);
    // Maximum makes the size hint the upper limit: a layout may shrink the button but does not
    // stretch it over the row.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize StepBtnView::sizeHint() const {
    // At least the usual pill; a longer title widens it so that the whole text shows.
    // Rounded up: a title a fraction of a pixel wider than its room would be elided.
    const int text = int(std::ceil(QFontMetricsF(ButtonPaint::textFont(14, 500)).horizontalAdvance(_title)));
    // The padding counts twice, once for each side, and matches the room that paintEvent leaves
    // for the text.
    return {std::max(kMinWidth, text + 2 * kTextPadding), kHeight};
}

void StepBtnView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = kLightThemeData().primaryColor;
    if (_disabled) fill.setAlphaF(0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // A radius of half the height turns both ends into half circles.
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    p.setPen(Qt::white);
    // Only where the owner's row is narrower than the title: the text shrinks, then elides.
    const QRect room = rect().adjusted(kTextPadding, 0, -kTextPadding, 0);
    QFont f = ButtonPaint::textFont(14, 500);
    // Tries 14 pixels first and goes down by one while the title is too wide. The last pass has px
    // = 11 and sets 10, so the text gets no smaller; what still does not fit is elided below.
    for (int px = 14; px > 10 && QFontMetricsF(f).horizontalAdvance(_title) > room.width(); --px) f.setPixelSize(px - 1);
    p.setFont(f);
    p.drawText(room, Qt::AlignCenter, QFontMetricsF(f).elidedText(_title, Qt::ElideRight, room.width()));
}

void StepBtnView::mouseReleaseEvent(QMouseEvent* e) {
    // A release outside the button cancels the press. The call posted below carries a copy of the
    // callback, and Qt drops it if the button is destroyed before it runs.
    if (_disabled || e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
    // Runs after the release has been handled: the owner may rebuild this button away.
    if (auto f = _onPressed) QMetaObject::invokeMethod(this, [f] { f(); }, Qt::QueuedConnection);
}

// With hideBack no button is made and _back is not set; an empty space of the same width takes its
// place.
StepHeadView::StepHeadView(std::function<void()> onBack, const QString& title, bool hideBack, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    constexpr int kSide = 40;
    if (hideBack) {
        row->addSpacing(kSide);
    } else {
        _back = new QPushButton(IconFont::glyph(ConnectGlyph::back), this);
        _back->setObjectName(QStringLiteral("back"));
        _back->setFixedSize(kSide, kSide);
        _back->setFont(IconFont::font(20));
        _back->setFlat(true);
        _back->setCursor(Qt::PointingHandCursor);
        _back->setStyleSheet(QStringLiteral("QPushButton{border:none;}"));
        connect(_back, &QPushButton::clicked, this, [onBack = std::move(onBack)] {
            if (onBack) onBack();
        });
        row->addWidget(_back);
    }
    auto* t = new QLabel(title, this);
    t->setObjectName(QStringLiteral("title"));
    t->setAlignment(Qt::AlignCenter);
    t->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
    row->addWidget(t, 1);
    // Balances the arrow's width on the left; without it the title would sit to the right of the
    // middle.
    row->addSpacing(kSide);
}

TypeChooseView::TypeChooseView(bool selected, QWidget* child, QWidget* parent) : QWidget(parent), _selected(selected) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(10, 10, 10, 10);
    // The layout takes over the child, so a caller may pass a widget without a parent.
    if (child) l->addWidget(child, 0, Qt::AlignCenter);
}

void TypeChooseView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_selected ? kLightThemeData().primaryColor : primaryBorderColor(), _selected ? 2 : 1));
    p.setBrush(Qt::white);
    // A pen is drawn half on each side of its line. The inset of 1 keeps the whole 2-pixel border
    // of a selected card inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    // Loaded at the first paint and then shared by all cards; if loading fails, the corner is left
    // out.
    static const QImage corner(QStringLiteral(":/assets/images/canvas/ic_rectangle.png"));
    if (!corner.isNull() && cornerOpacity() > 0) {
        p.setOpacity(cornerOpacity());
        // Fits the image into 32 x 32 without distortion: one of 64 x 48 would become 32 x 24. It
        // is placed one pixel from the right and bottom edges.
        const QSize s = corner.size().scaled(32, 32, Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint(width() - s.width() - 1, height() - s.height() - 1), s), corner);
    }
}

ConnectTabHeadView::ConnectTabHeadView(ConnectMode connectMode, std::function<void(ConnectMode)> onChanged,
                                       QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The lambda refers to the constructor's arguments, which is fine as it is called only in
    // here. The click handler inside it outlives the constructor and therefore takes copies.
    auto make = [&](const QString& text, ConnectMode mode) {
        auto* b = new QPushButton(text, this);
        b->setCheckable(true);
        b->setChecked(mode == connectMode);
        b->setFixedSize(120, 32);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;background:white;}"
                                        "QPushButton:checked{background:%1;color:white;}")
                             .arg(kLightThemeData().primaryColor.name()));
        // A plain click: the segment stays as the owner last built it and a tap always reports.
        connect(b, &QPushButton::clicked, this, [b, mode, connectMode, onChanged] {
            // Qt has already toggled the checkable button when clicked arrives, so the state is
            // put back. The switch shows the new mode once the owner rebuilds it.
            b->setChecked(mode == connectMode);
            if (onChanged) onChanged(mode);
        });
        row->addWidget(b);
        return b;
    };
    row->addStretch();
    _usb = make(QStringLiteral("USB"), ConnectMode::usb);
    _bluetooth = make(StringExt::localString(QStringLiteral("BLUETOOTH")), ConnectMode::bluetooth);
    row->addStretch();
}

QString ConnectContentWidget::connectionHelpUrl() {
    return HttpApi::publicSiteAddress() + QStringLiteral("/app-help/detail?id=1684764141920768002");
}

// onOperation must be set, because the rows call it without a check; an empty onSearchMore is
// allowed. The list is a snapshot, so a changed status needs a new widget.
ConnectContentWidget::ConnectContentWidget(QList<DeviceConnectModel> deviceList,
                                           std::function<void(DeviceConnect, const DeviceConnectModel&)> onOperation,
                                           bool hideGuide, bool isResearch, std::function<void()> onSearchMore,
                                           QWidget* parent)
    : QWidget(parent), _onOperation(std::move(onOperation)) {
    setFixedWidth(480);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);

    auto* head = new QHBoxLayout();
    auto* title = new QLabel(StringExt::localString(QStringLiteral("FOUND_DEVICES")) + QStringLiteral(":"), this);
    title->setObjectName(QStringLiteral("header"));
    head->addWidget(title);
    head->addStretch();
    _searchMore = linkButton(StringExt::localString(QStringLiteral("SEARCH_MORE")), std::move(onSearchMore), this);
    _searchMore->setObjectName(QStringLiteral("searchMore"));
    // During a search the link is off and the spinner stands beside it, so a second search cannot
    // be started from here.
    _searchMore->setEnabled(!isResearch);
    head->addWidget(_searchMore);
    if (isResearch) {
        _spinner = spinner(this);
        head->addWidget(_spinner);
    }
    col->addLayout(head);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const auto& r : deviceList) {
        QWidget* w = deviceItem(r);
        // Kept in the order of deviceList, so a row's index matches the index of its machine.
        _rows.append(w);
        rows->addWidget(w);
    }
    // Pushes a short list to the top instead of spreading its rows over the height.
    rows->addStretch();
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    list->setAutoFillBackground(false);  // setWidget turns it on
    col->addWidget(scroll, 1);

    if (!hideGuide) {
        _guide = WidgetUtil::notConnectDeviceGuideWidget([] { PublicUtil::launchURL(connectionHelpUrl()); }, this);
        col->addWidget(_guide);
    }
}

// One machine per box: its icon, its label and, at the right, what can be done with it. A
// connected machine gets a disconnect link and a check mark.
QWidget* ConnectContentWidget::deviceItem(const DeviceConnectModel& row) {
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("deviceItem"));
    box->setFrameShape(QFrame::StyledPanel);
    box->setStyleSheet(QStringLiteral("#deviceItem{border:1px solid %1;border-radius:6px;background:white;}").arg(primaryBorderColor().name()));
    box->setFixedHeight(56);
    auto* l = new QHBoxLayout(box);
    l->addWidget(glyphLabel(ConnectGlyph::machine, 30, primaryTextColor(), box));
    auto* label = new QLabel(row.label(), box);
    label->setObjectName(QStringLiteral("label"));
    l->addWidget(label, 1);
    if (row.connectStatus == ConnectStatus::success) {
        // The handler holds a copy of the row. The list passed to the constructor is gone by the
        // time of a click, so a reference would dangle.
        auto* d = linkButton(StringExt::localString(QStringLiteral("DISCONNECT")),
                             [this, row] { _onOperation(DeviceConnect::disconnect, row); }, box, 12);
        d->setObjectName(QStringLiteral("disconnect"));
        l->addWidget(d);
    }
    l->addWidget(statusIcon(row));
    return box;
}

// Chooses the right-hand control by status: a check mark when connected, a retry button after a
// failure and a spinner while connecting. Despite the name, two of the cases can be clicked.
QWidget* ConnectContentWidget::statusIcon(const DeviceConnectModel& row) {
    switch (row.connectStatus) {
        case ConnectStatus::success: {
            auto* c = glyphLabel(ConnectGlyph::check, 20, kLightThemeData().primaryColor, this);
            c->setObjectName(QStringLiteral("check"));
            return c;
        }
        case ConnectStatus::failure: {
            auto* b = new QPushButton(IconFont::glyph(ConnectGlyph::retry), this);
            b->setObjectName(QStringLiteral("retry"));
            b->setFont(IconFont::font(14));
            b->setFixedSize(24, 24);
            b->setCursor(Qt::PointingHandCursor);
            b->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:12px;background:%1;color:white;}")
                                 .arg(primaryRed().name()));
            // Reports reconnect rather than connect, so the owner can tell a repeated attempt from
            // a first one.
            connect(b, &QPushButton::clicked, this, [this, row] { _onOperation(DeviceConnect::reconnect, row); });
            return b;
        }
        case ConnectStatus::pending:
            return spinner(this);
        // Leaves the switch on purpose: a machine that is not connected gets the link built below.
        case ConnectStatus::normal:
            break;
    }
    auto* c = linkButton(StringExt::localString(QStringLiteral("CONNECT1")),
                         [this, row] { _onOperation(DeviceConnect::connect, row); }, this);
    c->setObjectName(QStringLiteral("connect"));
    return c;
}

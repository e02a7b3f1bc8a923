/*
 * Shows a release picture and a link to the help page inside a scrolling dialog. Both addresses
 * come from preferences with built-in defaults, through static functions that need no open dialog.
 * The picture starts hidden behind a turning arc, and its loaded signal swaps the two. The
 * controller keeps no state for the view; it is registered by type while the dialog lives.
 */
#include "pages/setting/version_details/version_details_view.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/config/global_instance.h"
#include "foundation/utils/public_util.h"
#include "localization/string_ext.h"
#include "pages/main_window/main_window_controller.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/network_image/network_image_view.h"

QString VersionDetailsController::releasePictureUrl() {
    // The preference replaces just the root. The path is appended as it is, with no separator
    // added, so a stored root has to end where the path begins.
    const QString root = GlobalInstance::instance().textPreference(QString::fromLatin1(kContentRootKey))
                             .value_or(QString::fromLatin1(kDefaultContentRoot));
    return root + QString::fromLatin1(kReleasePicturePath);
}

QString VersionDetailsController::helpPageUrl() {
    return GlobalInstance::instance()
        .textPreference(QString::fromLatin1(MainWindowController::kHelpPageKey))
        .value_or(QString::fromLatin1(MainWindowController::kDefaultHelpPage));
}

// Reads the address again through helpPageUrl and returns the result of the launch.
bool VersionDetailsController::openHelpPage() { return PublicUtil::launchURL(helpPageUrl()); }

VersionLoadingIndicator::VersionLoadingIndicator(QWidget* parent) : QWidget(parent) {
    setFixedSize(36, 36);
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 80 ms make a full turn in 960 ms; the remainder keeps the
        // angle between 0 and 330.
        _angle = (_angle + 30) % 360;
        update();
    });
    timer->start(80);
}

void VersionLoadingIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xFF1ECAD3), 3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise, so the negated start makes the
    // arc turn clockwise: an angle of 30 starts at -480, and the span of 4320 covers 270 degrees.
    // The inset of 3 leaves room for the 3-wide pen, which would otherwise be cut at the widget's
    // edge.
    p.drawArc(QRectF(rect()).adjusted(3, 3, -3, -3), -_angle * 16, 270 * 16);
}

VersionDetailsView::VersionDetailsView(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("NEW_FEATURES")), kWidth, kHeight, QStringLiteral("close"),
                                [this] { ModalRoute::popOf(this); }, new QWidget(), false, Qt::AlignCenter, parent),
      _controller(new VersionDetailsController(this)) {
    setObjectName(QStringLiteral("VersionDetailsView"));
    auto& registry = ControllerRegistry::instance();
    // A controller registered earlier by another such dialog keeps its place.
    if (!registry.isRegistered<VersionDetailsController>()) registry.put<VersionDetailsController>(_controller);

    auto* outer = new QVBoxLayout(content());
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(content());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No bar is drawn in either direction; content taller than the dialog can still be scrolled
    // with the wheel.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);
    auto* inner = new QWidget();
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 20, 0, 15);
    column->setSpacing(0);

    // Has a fixed size and no layout, so picture and indicator can lie over each other and the
    // link below does not move when they are swapped.
    auto* pictureBox = new QWidget(inner);
    pictureBox->setFixedSize(kPictureWidth, kPictureHeight);
    _picture = new NetworkImageView(VersionDetailsController::releasePictureUrl(), QString::fromLatin1(kFailedPicture),
                                    QSize(kPictureWidth, kPictureHeight), pictureBox);
    _picture->setObjectName(QStringLiteral("releasePicture"));
    _picture->hide();
    _loading = new VersionLoadingIndicator(pictureBox);
    _loading->setObjectName(QStringLiteral("releaseLoading"));
    // Works before the dialog is shown, because the indicator fixes its size in its own
    // constructor.
    _loading->move((kPictureWidth - _loading->width()) / 2, (kPictureHeight - _loading->height()) / 2);
    connect(_picture, &NetworkImageView::loaded, this, [this] {
        _loading->hide();
        _picture->show();
    });
    column->addWidget(pictureBox, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    const QString url = VersionDetailsController::helpPageUrl();
    _link = new QLabel(inner);
    _link->setObjectName(QStringLiteral("helpPageLink"));
    _link->setTextFormat(Qt::RichText);
    _link->setWordWrap(true);
    _link->setFixedWidth(kPictureWidth);
    // The address is escaped for use both as attribute and as text. The two-argument arg() fills
    // both places at once, so a "%20" in the address is not mistaken for a place marker.
    _link->setText(QStringLiteral("<span style=\"color:#131A20;font-weight:600;\">View more version information: </span>"
                                  "<a href=\"%1\" style=\"color:#165DFF;text-decoration:underline;\">%2</a>")
                       .arg(url.toHtmlEscaped(), url.toHtmlEscaped()));
    _link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Must stay off: a label that opens links itself does not emit linkActivated, and openHelpPage
    // would not be called.
    _link->setOpenExternalLinks(false);
    connect(_link, &QLabel::linkActivated, this, [] { VersionDetailsController::openHelpPage(); });
    column->addWidget(_link, 0, Qt::AlignHCenter);
    column->addStretch();
    // Comes after the column is filled, and gives the so far parentless inner widget to the scroll
    // area, which then owns it.
    scroll->setWidget(inner);
}

VersionDetailsView::~VersionDetailsView() {
    // Compares the pointer because removal is by type and could otherwise drop another dialog's
    // controller.
    if (ControllerRegistry::instance().find<VersionDetailsController>() == _controller)
        ControllerRegistry::instance().remove<VersionDetailsController>();
}

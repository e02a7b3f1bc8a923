/*
 * Builds the about dialog and the licence page that its notice opens. The view makes its own
 * controller, offers it to the registry, lays out its widgets and shows the fallback version line
 * at once. A zero timer then calls onReady from the event loop, which reads the version and
 * updates the page id, and the refresh registered under that id rewrites the label. The label's
 * text is worked out from the controller's version on each refresh, so the view keeps no copy of
 * it. The licence page has no controller and renders a fixed table as HTML.
 */
#include "pages/setting/about/about_view.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/utils/app_utils.h"
#include "localization/string_ext.h"
#include "widgets/modal_route/modal_route.h"

namespace {

// The logo drawn 208 wide in one colour: the SVG's shapes serve as a mask.
QPixmap aboutTintedLogo(int width, const QColor& colour) {
    // The height follows from the SVG's own proportions: a 416 x 100 drawing at width 208 gives
    // 100 * 208 / 416 = 50. An SVG that fails to load counts as 208 x 60, which keeps a blank
    // space of that shape. The inner qMax prevents a division by zero, the outer one an image of
    // no height.
    QSvgRenderer svg(QString::fromLatin1(AboutView::kLogo));
    const QSizeF natural = svg.isValid() ? QSizeF(svg.defaultSize()) : QSizeF(208, 60);
    const int height = qMax(1, qRound(natural.height() * width / qMax(1.0, natural.width())));
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; they must start transparent, because the alpha left
    // after rendering decides where the colour goes.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, width, height));
    // SourceIn keeps the alpha already in the image and takes the colour from the fill, so a
    // half-covered edge pixel becomes half-opaque tint and the smooth edges survive. It has to be
    // set after the SVG is rendered.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), colour);
    p.end();
    return QPixmap::fromImage(img);
}

QLabel* aboutText(const QString& text, int px, int weight, const char* colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(QString::fromLatin1(colour)));
    return l;
}

}  // namespace

AboutController::AboutController(QObject* parent) : ScreenController(parent) {
    // Can be replaced until onReady runs, since the source is called nowhere else. The view delays
    // onReady, which leaves time for that after its constructor returns.
    versionSource = [] { return AppUtils::getAppVersion(); };
}

void AboutController::onReady() {
    // An empty function yields an empty string, which versionLine shows in the same way as a
    // version not yet read.
    version = versionSource ? versionSource() : QString();
    update({kAboutPage});
}

QString AboutController::versionLine() const {
    // A version "1.2.3" gives "V1.2.3"; the optional is tested before it is dereferenced.
    return QStringLiteral("V") + (version && !version->isEmpty() ? *version : QStringLiteral("0.0.0"));
}

const QList<LicensePage::Library>& LicensePage::libraries() {
    // Built on the first call and kept until the program ends, so the returned reference and the
    // literals it points to stay valid for callers.
    static const QList<Library> all = {
        {"Qt 6 (Core, Gui, Widgets, Svg, Network, PrintSupport, Concurrent, OpenGL)", "GNU LGPL 3.0"},
        {"JSON for Modern C++ (nlohmann/json)", "MIT"},
        {"SQLite", "Public domain"},
        {"libmpv", "GNU LGPL 2.1 or later"},
        {"OpenSSL libcrypto", "Apache License 2.0"},
        {"HarfBuzz", "Old MIT"},
        {"FreeType", "FreeType License (FTL)"},
        {"pugixml", "MIT"},
        {"lib2geom", "GNU LGPL 2.1 / MPL 1.1"},
        {"Clipper (polyclipping)", "Boost Software License 1.0"},
        {"libzip", "BSD 3-Clause"},
        {"libsecret", "GNU LGPL 2.1 or later"},
        {"Open Sans", "SIL Open Font License 1.1"},
        {"DejaVu fonts", "Bitstream Vera Fonts License"},
    };
    return all;
}

LicensePage::LicensePage(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("OPEN_SOURCE_LICENSES")), 640, 540,
                                QStringLiteral("close"), [this] { ModalRoute::popOf(this); }, new QWidget(), false,
                                Qt::AlignCenter, parent) {
    setObjectName(QStringLiteral("LicensePage"));
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(40, 20, 40, 20);
    auto* list = new QTextBrowser(content());
    list->setObjectName(QStringLiteral("licenceList"));
    list->setFrameShape(QFrame::NoFrame);
    // Keeps a click from making the browser load another document in place of the list.
    list->setOpenLinks(false);
    QString html = QStringLiteral("<table width=\"100%\" cellpadding=\"6\">");
    for (const Library& l : libraries()) {
        // Both texts are escaped so that a "<" or "&" in them shows as written. The two-argument
        // arg() fills both places in one pass, so a "%2" inside a name would not be replaced.
        html += QStringLiteral("<tr><td style=\"color:#131A20;font-size:14px;\">%1</td>"
                               "<td style=\"color:#5C636A;font-size:13px;\">%2</td></tr>")
                    .arg(QString::fromUtf8(l.name).toHtmlEscaped(), QString::fromUtf8(l.licence).toHtmlEscaped());
    }
    list->setHtml(html + QStringLiteral("</table>"));
    column->addWidget(list);
}

AboutView::AboutView(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("ABOUT_NORVEL_PENWICK")), kWidth, kHeight,
                                QStringLiteral("close"), [this] { ModalRoute::popOf(this); }, new QWidget(), false,
                                Qt::AlignCenter, parent),
      _controller(new AboutController(this)) {
    setObjectName(QStringLiteral("AboutView"));
    auto& registry = ControllerRegistry::instance();
    // The first dialog's controller stays registered; a second dialog opened meanwhile works with
    // its own unregistered one through _controller.
    if (!registry.isRegistered<AboutController>()) registry.put<AboutController>(_controller);

    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(0, 30, 0, 30);
    column->setSpacing(0);
    _logo = new QLabel(content());
    _logo->setObjectName(QStringLiteral("aboutLogo"));
    _logo->setPixmap(aboutTintedLogo(kLogoWidth, QColor(0xFF1ECAD3)));
    _logo->setAlignment(Qt::AlignCenter);
    column->addWidget(_logo, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addWidget(aboutText(QString::fromUtf8(kProductName), 24, QFont::Medium, "#131A20", content()));
    column->addSpacing(20);
    _version = aboutText(QString(), 14, QFont::DemiBold, "#92979E", content());
    _version->setObjectName(QStringLiteral("aboutVersion"));
    column->addWidget(_version);
    // Takes up the spare height, so the declaration and the notice sit at the bottom whatever the
    // height of the logo.
    column->addStretch(1);
    column->addWidget(aboutText(StringExt::localString(QStringLiteral("NORVEL_PENWICK_DECLARATION")), 12, QFont::Normal,
                                "#C9CDD4", content()));
    column->addSpacing(6);
    _notice = new QLabel(content());
    _notice->setObjectName(QStringLiteral("aboutNotice"));
    _notice->setFixedWidth(kNoticeWidth);
    _notice->setWordWrap(true);
    _notice->setAlignment(Qt::AlignCenter);
    _notice->setTextFormat(Qt::RichText);
    // The label is left not opening links itself, so a click emits linkActivated. The href
    // "licences" is a mere token that the handler ignores.
    _notice->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    _notice->setText(QStringLiteral("<span style=\"font-size:12px;color:#5C636A;\"><a href=\"licences\" "
                                    "style=\"color:#1ECAD3;text-decoration:none;\">%1</a> %2</span>")
                         .arg(StringExt::localString(QStringLiteral("THANKS_FOR")).toHtmlEscaped(),
                              StringExt::localString(QStringLiteral("OPEN_SOURCE_DESCRIPTION")).toHtmlEscaped()));
    connect(_notice, &QLabel::linkActivated, this, [this] { openLicences(); });
    column->addWidget(_notice, 0, Qt::AlignHCenter);

    // The refresh is registered before onReady can run, otherwise its update would find no one to
    // redraw the version. The controller is the timer's context, so a dialog destroyed before the
    // event loop turns cancels the call.
    _controller->registerRefresh(AboutController::kAboutPage, this, [this] { refresh(); });
    refresh();
    QTimer::singleShot(0, _controller, [c = _controller] { c->onReady(); });
}

AboutView::~AboutView() {
    // Removal goes by type, so the pointer is compared first; without that, closing a second
    // dialog would unregister the first one's controller.
    if (ControllerRegistry::instance().find<AboutController>() == _controller)
        ControllerRegistry::instance().remove<AboutController>();
}

void AboutView::refresh() { _version->setText(_controller->versionLine()); }

void AboutView::openLicences() {
    ModalRouteOptions o = kitDialogOptions();
    // A press outside the licence page does not close it; its close glyph does.
    o.barrierDismissible = false;
    showKitDialog(_notice, new LicensePage(), o);
}

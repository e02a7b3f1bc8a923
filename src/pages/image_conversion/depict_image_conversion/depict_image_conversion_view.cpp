/*
 * Lays out the depict page and keeps it in step with its controller. The constructor creates and
 * registers the controller, builds both columns once and subscribes rebuild() to the page's update
 * id. Clicks go straight to the controller, whose refresh then comes back through rebuild() to
 * swap the picture and the link text. The swatch grid works out its own fixed size from the number
 * of colours, and the scroll area around it takes up the overflow.
 */
#include "pages/image_conversion/depict_image_conversion/depict_image_conversion_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "localization/string_ext.h"
#include "pages/image_conversion/conversion_picture_box.h"
#include "pages/image_conversion/conversion_result_page.h"
#include "pages/image_conversion/depict_image_conversion/depict_image_conversion_controller.h"
#include "theme/theme_data.h"
#include "theme/icon_font.h"

namespace {

namespace rp = ConversionResultPage;

const QColor kDepictLink(0xFF3183FFu);
const QColor kDepictDark(0xFF131A20u);
const QColor kDepictGrey(0xFF5C636Au);
constexpr char16_t kDepictShowOriginalGlyph = 0xE640;
constexpr char16_t kDepictShowResultGlyph = 0xE641;

}  // namespace

// ---- DepictSwatchGrid

DepictSwatchGrid::DepictSwatchGrid(QList<QRgb> colors, int width, QWidget* parent)
    : QWidget(parent), _colors(std::move(colors)) {
    setObjectName(QStringLiteral("depictSwatchGrid"));
    // Nine gaps of 8 lie between ten cells, so a width of 366 gives cells 29.4 wide and about 30.9
    // high. With 25 colours that is three rows and two gaps, about 108.8, rounded up to 109 so
    // that the last row is not cut off. The max() keeps an empty list from giving a negative
    // height.
    const double cellW = (width - (kPerRow - 1) * kGap) / double(kPerRow);
    const double cellH = cellW / kCellRatio;
    const int rows = rowCount();
    setFixedSize(width, int(std::ceil(rows * cellH + std::max(0, rows - 1) * kGap)));
}

// Rounds up to whole rows: 10 colours give 19 / 10 = 1, 11 give 20 / 10 = 2, and none give 0.
int DepictSwatchGrid::rowCount() const { return int((_colors.size() + kPerRow - 1) / kPerRow); }

QRectF DepictSwatchGrid::swatchRect(int index) const {
    // The same cell arithmetic as in the constructor; the two must change together or the rows no
    // longer fit the fixed height. Index 12 is row 1, column 2, so at width 366 its x is 2 * 37.4
    // = 74.8.
    const double cellW = (width() - (kPerRow - 1) * kGap) / double(kPerRow);
    const double cellH = cellW / kCellRatio;
    const int row = index / kPerRow, col = index % kPerRow;
    return QRectF(col * (cellW + kGap), row * (cellH + kGap), cellW, cellH);
}

void DepictSwatchGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < _colors.size(); ++i) {
        p.setPen(QPen(QColor(0xFFE5E6EBu), 1));
        // Alpha is forced to full, so a colour stored with zero alpha still shows.
        p.setBrush(QColor::fromRgba(_colors[i] | 0xFF000000u));
        // The half-pixel inset keeps the one-pixel outline inside its cell; on the outer cells it
        // would otherwise be clipped by the widget's edge.
        p.drawRoundedRect(swatchRect(i).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

// ---- DepictImageConversionView

DepictImageConversionView::DepictImageConversionView(const QList<QRgb>& colorList, const QByteArray& imageBytes,
                                                     const QByteArray& newImageBytes, std::function<void()> onImported,
                                                     QWidget* parent)
    : QWidget(parent),
      _controller(new DepictImageConversionController(colorList, imageBytes, newImageBytes, std::move(onImported), this)) {
    setObjectName(QStringLiteral("DepictImageConversionView"));
    ControllerRegistry::instance().put<DepictImageConversionController>(_controller);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(40, 20, 40, 30);
    row->setSpacing(32);
    row->addWidget(buildLeft(), 0, Qt::AlignTop);
    row->addWidget(rp::divider(this));
    row->addWidget(buildRight(), 0, Qt::AlignTop);
    // Needed before any controller change can show: refresh() only names this id, and the callback
    // does the redrawing.
    _controller->registerRefresh(QString::fromLatin1(DepictImageConversionController::kDepictPageId), this,
                                 [this] { rebuild(); });
    _controller->onInit();
    // A zero timer holds onReady() back until the event loop runs, after this constructor has
    // returned. With the controller as context, the call is dropped if the controller is destroyed
    // first.
    QTimer::singleShot(0, _controller, [c = _controller] { c->onReady(); });
    // The first fill: until here the picture box has empty bytes.
    rebuild();
}

DepictImageConversionView::~DepictImageConversionView() {
    // The registry is looked up by type, so a newer page may have put its own controller there.
    // Removing the entry then would hit that page, so this controller is closed directly instead.
    if (ControllerRegistry::instance().find<DepictImageConversionController>() == _controller)
        ControllerRegistry::instance().remove<DepictImageConversionController>();
    else _controller->onClose();
}

// These return references into the controller, valid only as long as it lives.
const QList<QRgb>& DepictImageConversionView::colorList() const { return _controller->colorList; }
const QByteArray& DepictImageConversionView::imageBytes() const { return _controller->imageBytes; }
const QByteArray& DepictImageConversionView::newImageBytes() const { return _controller->newImageBytes; }

QWidget* DepictImageConversionView::buildLeft() {
    auto* column = new QWidget(this);
    column->setFixedWidth(376);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* linkRow = new QHBoxLayout();
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->addStretch();
    const rp::GlyphLink link =
        rp::glyphLink(QStringLiteral("depictSourceLink"), QStringLiteral("VIEW_ORIGINAL"), kDepictLink, column);
    _link = link.button;
    _linkGlyph = link.glyph;
    _linkLabel = link.label;
    connect(_link, &QPushButton::clicked, _controller, [c = _controller] { c->changeImageSource(); });
    linkRow->addWidget(_link);
    layout->addLayout(linkRow);
    _box = new ConversionPictureBox(QByteArray(), QSize(376, 452), column);
    _box->setObjectName(QStringLiteral("depictPictureBox"));
    layout->addWidget(_box);
    layout->addStretch();
    return column;
}

QWidget* DepictImageConversionView::buildRight() {
    auto* column = new QWidget(this);
    QVBoxLayout* layout = rp::rightColumn(column, QStringLiteral("TRACE_IMAGE"),
                                          QStringLiteral("YOU_CAN_TRACE_AND_PREVIEW_THE_IMAGE_ON_THE_LEFT"),
                                          QStringLiteral("LAYER_COLORS"), kDepictDark, kDepictGrey);
    _gridScroll = new QScrollArea(column);
    _gridScroll->setObjectName(QStringLiteral("depictSwatchScroll"));
    _gridScroll->setFrameShape(QFrame::NoFrame);
    _gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid keeps the size it computed for itself, so a long colour list scrolls vertically
    // instead of being squeezed to the viewport.
    _gridScroll->setWidgetResizable(false);
    _gridScroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    _gridScroll->viewport()->setAutoFillBackground(false);
    _grid = new DepictSwatchGrid(_controller->colorList, 378 - 12);
    // The grid was made without a parent; setWidget() takes ownership of it.
    _gridScroll->setWidget(_grid);
    layout->addWidget(_gridScroll, 1);
    layout->addSpacing(12);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    auto* back = rp::pill(QStringLiteral("BACK"), QColor(0xFFF1F5F6u), kDepictGrey, QColor(0xFFF1F5F6u), 500, 180, column);
    back->setObjectName(QStringLiteral("backButton"));
    const QColor primary = kLightThemeData().primaryColor;
    auto* import = rp::pill(QStringLiteral("IMPORT_DRAWING_BOARD"), primary, Qt::white, primary, 600, 180, column);
    import->setObjectName(QStringLiteral("importButton"));
    connect(back, &QPushButton::clicked, _controller, [c = _controller] { c->goToLastPage(); });
    connect(import, &QPushButton::clicked, _controller, [c = _controller] { c->importOriginal(); });
    buttons->addStretch();
    buttons->addWidget(back);
    buttons->addWidget(import);
    buttons->addStretch();
    layout->addLayout(buttons);
    return column;
}

// Touches only the link and the picture. The swatches are built once from the colour list, so a
// later change to colorList would not appear here.
void DepictImageConversionView::rebuild() {
    const DepictImageConversionController& c = *_controller;
    _linkGlyph->setText(IconFont::glyph(c.showResult ? kDepictShowOriginalGlyph : kDepictShowResultGlyph));
    _linkLabel->setText(StringExt::localString(c.showResult ? QStringLiteral("VIEW_ORIGINAL")
                                                            : QStringLiteral("HIDE_CONTOUR_MAP")));
    _box->setBytes(c.showResult ? c.newImageBytes : c.imageBytes);
    // The link holds its glyph and label in a layout of its own: as wide as they are.
    _link->setFixedSize(_link->layout()->sizeHint());
}

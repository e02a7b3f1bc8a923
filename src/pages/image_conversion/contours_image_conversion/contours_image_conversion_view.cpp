/*
 * Builds the contours page once and then updates its widgets in place from the controller's state.
 * Button clicks go to the controller, which changes its state and asks for a refresh, and that
 * refresh runs rebuild(). The controller is created before the columns because their buttons
 * connect to it, and the refresh is registered only after all widgets exist because rebuild() uses
 * them without null checks. The absorber lies outside the layout, so the page sizes and raises it
 * by hand.
 */
#include "pages/image_conversion/contours_image_conversion/contours_image_conversion_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "pages/image_conversion/contours_image_conversion/contours_image_conversion_controller.h"
#include "pages/image_conversion/conversion_picture_box.h"
#include "pages/image_conversion/conversion_result_page.h"
#include "theme/icon_font.h"

namespace {

namespace rp = ConversionResultPage;

// QColor takes these as QRgb and ignores the alpha byte, so the colours are opaque.
const QColor kContourColour(0xFF1ECAD3u);
const QColor kContoursDark(0xFF131A20u);
const QColor kContoursGrey(0xFF5C636Au);
const QColor kContoursDimmed(0xFFC9CDD4u);
constexpr char16_t kContoursBackGlyph = 58971;
constexpr char16_t kContoursForwardGlyph = 58966;
constexpr char16_t kContoursPreviewGlyph = 58944;
constexpr char16_t kContoursMaskGlyph = 58945;
// In a head row narrower than this many pixels the view switch shows its glyph without the label.
constexpr int kContoursLabelMinHeadWidth = 200;

QPushButton* contoursArrow(char16_t glyph, QWidget* parent) {
    auto* b = new QPushButton(IconFont::glyph(glyph), parent);
    b->setFont(IconFont::font(20));
    b->setFlat(true);
    b->setFixedSize(28, 28);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Only the look changes: a dimmed arrow stays enabled and its click still reaches the controller,
// which ignores a move past either end. The property records the state on the button.
void dimContoursArrow(QPushButton* b, bool dimmed) {
    b->setProperty("dimmed", dimmed);
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:%1;}")
                         .arg((dimmed ? kContoursDimmed : kContoursDark).name()));
}

}  // namespace

ContoursImageConversionView::ContoursImageConversionView(const QByteArray& imageBytes, const QByteArray& newImageBytes,
                                                         const QByteArray& lastImageBytes, std::function<void()> onImported,
                                                         QWidget* parent)
    : QWidget(parent),
      _controller(new ContoursImageConversionController(imageBytes, newImageBytes, lastImageBytes, std::move(onImported), this)) {
    setObjectName(QStringLiteral("ContoursImageConversionView"));
    // Registered by type, so code elsewhere can find the controller of the page without a pointer
    // to the view.
    ControllerRegistry::instance().put<ContoursImageConversionController>(_controller);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(40, 20, 40, 30);
    row->setSpacing(32);
    row->addWidget(buildLeft(), 0, Qt::AlignTop);
    row->addWidget(rp::divider(this));
    row->addWidget(buildRight(), 0, Qt::AlignTop);
    // Created after both columns and kept out of the row layout, so it can cover the whole page.
    _absorber = new rp::Absorber(this);
    _absorber->hide();
    _controller->registerRefresh(QString::fromLatin1(ContoursImageConversionController::kContoursPageId), this,
                                 [this] { rebuild(); });
    _controller->onInit();
    // Runs once control is back in the event loop, after the constructor has finished. With the
    // controller as context, the call is dropped if the controller is destroyed first.
    QTimer::singleShot(0, _controller, [c = _controller] { c->onReady(); });
    // The history is still empty here, so this first pass dims both arrows and leaves the box
    // without a picture until onReady() adds a step.
    rebuild();
}

ContoursImageConversionView::~ContoursImageConversionView() {
    // Another page may have registered its own controller under the same type since. Removing
    // without this check would take away that one, so in that case only this page's controller is
    // closed.
    if (ControllerRegistry::instance().find<ContoursImageConversionController>() == _controller)
        ControllerRegistry::instance().remove<ContoursImageConversionController>();
    else _controller->onClose();
}

const QByteArray& ContoursImageConversionView::imageBytes() const { return _controller->imageBytes; }
const QByteArray& ContoursImageConversionView::newImageBytes() const { return _controller->newImageBytes; }
const QByteArray& ContoursImageConversionView::lastImageBytes() const { return _controller->lastImageBytes; }

QWidget* ContoursImageConversionView::buildLeft() {
    auto* column = new QWidget(this);
    column->setFixedWidth(376);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    _head = new QWidget(column);
    _head->setObjectName(QStringLiteral("contoursHeadRow"));
    // The switch label depends on the width of this row, which the layout sets later, so its
    // resizes are watched.
    _head->installEventFilter(this);
    auto* head = new QHBoxLayout(_head);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(4);
    _backArrow = contoursArrow(kContoursBackGlyph, _head);
    _backArrow->setObjectName(QStringLiteral("contoursBackArrow"));
    _forwardArrow = contoursArrow(kContoursForwardGlyph, _head);
    _forwardArrow->setObjectName(QStringLiteral("contoursForwardArrow"));
    // The controller is the context object of the connection, so the connection ends when the
    // controller is destroyed.
    connect(_backArrow, &QPushButton::clicked, _controller, [c = _controller] { c->backList(); });
    connect(_forwardArrow, &QPushButton::clicked, _controller, [c = _controller] { c->nextList(); });
    head->addWidget(_backArrow);
    head->addWidget(_forwardArrow);
    head->addStretch();
    const rp::GlyphLink link = rp::glyphLink(QStringLiteral("contoursViewSwitch"), QStringLiteral("VIEW_CONTOUR_MAP"),
                                             kContourColour, _head);
    _switch = link.button;
    _switchGlyph = link.glyph;
    _switchLabel = link.label;
    connect(_switch, &QPushButton::clicked, _controller, [c = _controller] { c->changeImageSource(); });
    head->addWidget(_switch);
    layout->addWidget(_head);
    // Starts with empty bytes; rebuild() passes in the picture of the shown step. The width equals
    // that of the column.
    _box = new ConversionPictureBox(QByteArray(), QSize(376, 452), column);
    _box->setObjectName(QStringLiteral("contoursPictureBox"));
    layout->addWidget(_box);
    layout->addStretch();
    return column;
}

QWidget* ContoursImageConversionView::buildRight() {
    auto* column = new QWidget(this);
    QVBoxLayout* layout = rp::rightColumn(column, QStringLiteral("EXTRACT_CONTOUR"), QStringLiteral("IMAGE_CONTOUR_EXTRACTION"),
                                          QStringLiteral("CONTOUR_OFFSET"), kContoursDark, kContoursGrey);
    auto* offsets = new QHBoxLayout();
    offsets->setSpacing(12);
    // Two pills of 180 and the gap of 12 take 372 pixels, which fits the 378 of the right column.
    // The bottom row uses the same sizes.
    auto* shrink = rp::pill(QStringLiteral("SHRINK"), Qt::white, kContourColour, kContourColour, 500, 180, column);
    shrink->setObjectName(QStringLiteral("contoursShrinkButton"));
    auto* expand = rp::pill(QStringLiteral("EXPAND"), Qt::white, kContourColour, kContourColour, 500, 180, column);
    expand->setObjectName(QStringLiteral("contoursExpandButton"));
    // SHRINK runs imageDeleteTo() and EXPAND runs imagePlusTo(); both start from the step that is
    // shown.
    connect(shrink, &QPushButton::clicked, _controller, [c = _controller] { c->imageDeleteTo(); });
    connect(expand, &QPushButton::clicked, _controller, [c = _controller] { c->imagePlusTo(); });
    offsets->addWidget(shrink);
    offsets->addWidget(expand);
    offsets->addStretch();
    layout->addLayout(offsets);
    // Takes up the spare height, which keeps BACK and the import at the foot of the fixed-height
    // column.
    layout->addStretch();
    auto* bottom = new QHBoxLayout();
    bottom->setSpacing(12);
    auto* back = rp::pill(QStringLiteral("BACK"), QColor(0xFFF1F5F6u), kContoursGrey, QColor(0xFFF1F5F6u), 500, 180, column);
    back->setObjectName(QStringLiteral("backButton"));
    auto* import = rp::pill(QStringLiteral("IMPORT_DRAWING_BOARD"), kContourColour, Qt::white, kContourColour, 600, 180, column);
    import->setObjectName(QStringLiteral("importButton"));
    connect(back, &QPushButton::clicked, _controller, [c = _controller] { c->goToLastPage(); });
    connect(import, &QPushButton::clicked, _controller, [c = _controller] { c->importOriginal(); });
    bottom->addStretch();
    bottom->addWidget(back);
    bottom->addWidget(import);
    bottom->addStretch();
    layout->addLayout(bottom);
    return column;
}

// Brings every changing widget in line with the controller and creates none, so it can run after
// any change of state.
void ContoursImageConversionView::rebuild() {
    ++_builds;
    const ContoursImageConversionController& c = *_controller;
    const int steps = int(c.historyList.size());
    dimContoursArrow(_backArrow, c.historyIndex < 1);
    // With three steps, index 2 gives 2 < 2, so the forward arrow is dimmed; index 1 leaves it
    // lit. An empty history gives 0 < -1 and dims it too.
    dimContoursArrow(_forwardArrow, !(c.historyIndex < steps - 1));
    _switchGlyph->setText(IconFont::glyph(c.showResult ? kContoursPreviewGlyph : kContoursMaskGlyph));
    // The label names what a click will do, so it offers the contour map while the preview is
    // shown.
    _switchLabel->setText(StringExt::localString(c.showResult ? QStringLiteral("VIEW_CONTOUR_MAP")
                                                              : QStringLiteral("HIDE_CONTOUR_MAP")));
    // Must follow the new text, since the button's fixed size is taken from the label.
    fitSwitchLabel();
    // The box ignores bytes it already holds, so a refresh that changes only the busy state causes
    // no new decode.
    if (const ContourStep* step = c.shownStep()) _box->setBytes(c.showResult ? step->newImageBytes : step->lastImageBytes);
    else _box->setBytes(QByteArray());
    _absorber->setGeometry(rect());
    _absorber->setVisible(c.isAbsorbing);
    // Raised above its siblings, as it only catches input for widgets it lies on top of.
    if (c.isAbsorbing) _absorber->raise();
}

void ContoursImageConversionView::fitSwitchLabel() {
    // A hidden label no longer counts in the layout's size hint, so the button below shrinks to
    // the glyph alone.
    _switchLabel->setVisible(_head->width() >= kContoursLabelMinHeadWidth);
    // The button holds its glyph and label in a layout of its own: as wide as they are.
    _switch->setFixedSize(_switch->layout()->sizeHint());
}

bool ContoursImageConversionView::eventFilter(QObject* watched, QEvent* e) {
    // The filter only observes: the event goes on to the row, whose own handling is unchanged.
    if (watched == _head && e->type() == QEvent::Resize) fitSwitchLabel();
    return QWidget::eventFilter(watched, e);
}

void ContoursImageConversionView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // No layout manages the absorber, so it has to follow the page's size here.
    _absorber->setGeometry(rect());
}

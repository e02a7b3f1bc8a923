/*
 * Draws the all-materials page: a filter panel on the left, and on the right a strip of chosen
 * filters, the count, the sort menu, a column toggle and the grid. The selections and the list
 * live in MaterialNewAllController; a click calls one of its methods, and the page redraws when
 * its Rx values report a change. The filter panel and the tag strip are thrown away and built
 * anew, while the grid reuses its cards and keeps widgets for the rows in view. The grid's scroll
 * bar is lent to the controller for paging.
 */
#include "pages/material/material_new_all_widget.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "localization/string_ext.h"
#include "pages/material/material_new_all_controller.h"
#include "pages/space/space_component/space_common_widget.h"
#include "platform/screen_util.h"
#include "theme/icon_font.h"
#include "theme/text_style.h"
#include "theme/theme_data.h"
#include "widgets/dropdown/custom_dropdown_menu.h"

using namespace ThemeDataExtension;

namespace {
constexpr int kFilterHeaderRow = 38;
constexpr int kFilterOptionRow = 34;
constexpr int kFilterIndent = 16;
constexpr QRgb kFilterTeal = 0xFF1ECAD3;
constexpr QRgb kFilterUnticked = 0xFFE5E6EB;
constexpr QRgb kAllPageBackground = 0xFFF5F7FA;

QString allText(const QString& key) { return StringExt::localString(key); }

QFont allFont(double px) {
    TextStyle s = getCurrentTextStyle();
    s.fontSize = px;
    return s.toFont();
}

QEasingCurve tagEase() {
    QEasingCurve ease(QEasingCurve::BezierSpline);
    ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return ease;
}

// A row of the filter panel: an optional leading glyph, the title cut with an ellipsis, an optional
// trailing glyph, an optional fill; a click runs the action.
class FilterRow : public QWidget {
public:
    // How one row looks. A glyph of 0 means none, and the text takes over its room; a transparent
    // fill leaves the panel's own background.
    struct Look {
        QString title;
        char16_t lead = 0;
        QColor leadColor;
        char16_t trail = 0;
        QColor textColor = QColor::fromRgba(0xFF5C636A);
        QColor fill = Qt::transparent;
        int height = kFilterOptionRow;
        int indent = kFilterIndent;
        bool topRule = false;
        bool bold = false;
    };
    FilterRow(Look look, std::function<void()> onTap, QWidget* parent) : QWidget(parent), _look(std::move(look)), _onTap(std::move(onTap)) {
        setFixedHeight(_look.height);
        if (_onTap) setCursor(Qt::PointingHandCursor);
        // The look is also put into dynamic properties, which can be read through QObject without
        // knowing this file-local class.
        setProperty("title", _look.title);
        setProperty("lead", int(_look.lead));
        setProperty("trail", int(_look.trail));
    }
    const Look& look() const { return _look; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (_look.fill.alpha() > 0) p.fillRect(rect(), _look.fill);
        if (_look.topRule) p.fillRect(QRect(0, 0, width(), 1), QColor::fromRgba(0xFFE5E6EB));
        int x = _look.indent;
        if (_look.lead) {
            p.setFont(IconFont::font(16));
            p.setPen(_look.leadColor);
            p.drawText(QRect(x, 0, 16, height()), Qt::AlignCenter, IconFont::glyph(_look.lead));
            x += 24;
        }
        const int trailW = _look.trail ? 28 : 0;
        QFont f = allFont(14);
        f.setBold(_look.bold);
        p.setFont(f);
        p.setPen(_look.textColor);
        // What is left for the title: in a row 240 wide with indent 16, a leading glyph and no
        // trailing one, x is 40 and the title gets 240 - 40 - 0 - 8 = 192. A very narrow row gives
        // 0, not a negative width.
        const QRect text(x, 0, std::max(0, width() - x - trailW - 8), height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(f).elidedText(_look.title, Qt::ElideRight, text.width()));
        if (_look.trail) {
            p.setFont(IconFont::font(12));
            p.setPen(QColor::fromRgba(0xFF86909C));
            p.drawText(QRect(width() - trailW - 8, 0, trailW, height()), Qt::AlignCenter, IconFont::glyph(_look.trail));
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Releasing outside the row cancels the click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap) _onTap();
    }

private:
    Look _look;
    std::function<void()> _onTap;
};

QWidget* filterGap(int h, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setFixedHeight(h);
    return w;
}

QPushButton* stripArrow(char16_t glyph, QWidget* parent) {
    auto* b = new QPushButton(IconFont::glyph(glyph), parent);
    b->setFixedSize(26, 26);
    b->setFont(IconFont::font(14));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    QColor bg = QColor::fromRgba(kAllPageBackground);
    // The alpha is written on a scale of 255: 0.78 gives 199, so the tags under the arrow show
    // through a little.
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;background:rgba(%1,%2,%3,%4);color:#5C636A;}")
                         .arg(bg.red())
                         .arg(bg.green())
                         .arg(bg.blue())
                         .arg(int(std::lround(0.78 * 255))));
    return b;
}

// The fade picture; clicks pass through it.
QLabel* maskPicture(bool mirrored, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFixedSize(115, 26);
    QImage img(QStringLiteral(":/assets/images/material/material_tips_mask.png"));
    if (mirrored) img = img.mirrored(true, false);
    l->setPixmap(QPixmap::fromImage(img).scaled(115, 26));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}
}  // namespace

// --- tag ----------------------------------------------------------------------------------------

MaterialFilterTag::MaterialFilterTag(const QString& title, std::function<void()> onDelete, std::function<void(double)> onWidth,
                                     QWidget* parent)
    : QWidget(parent), _title(title), _onDelete(std::move(onDelete)), _onWidth(std::move(onWidth)) {
    setObjectName(QStringLiteral("filterTag"));
    setProperty("title", title);
    setFixedSize(sizeHint());
}

// The width is made of left padding 12, the title, gap 10, cross 16, right padding 12 and kAfter,
// the empty space up to the next tag. A title 60 pixels wide gives 110 plus kAfter. closeRect and
// paintEvent count with the same numbers, so a change here must be made there too.
QSize MaterialFilterTag::sizeHint() const {
    const int text = QFontMetrics(allFont(14)).horizontalAdvance(_title);
    return QSize(12 + text + 10 + 16 + 12 + kAfter, kHeight);
}

QRect MaterialFilterTag::closeRect() const { return QRect(width() - kAfter - 12 - 16, (kHeight - 16) / 2, 16, 16); }

void MaterialFilterTag::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The width after layout, never from a paint.
    if (_onWidth) _onWidth(width());
}

void MaterialFilterTag::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the 1 pixel border on whole pixels, so it stays sharp. kAfter is left
    // out: that part of the widget is the gap.
    const QRectF pill(0.5, 0.5, width() - kAfter - 1, kHeight - 1);
    p.setPen(QPen(kLightThemeData().primaryColor, 1));
    p.setBrush(primaryColor10());
    p.drawRoundedRect(pill, std::min(38.0, pill.height() / 2), std::min(38.0, pill.height() / 2));
    p.setFont(allFont(14));
    p.setPen(primaryTextColor40());
    p.drawText(QRectF(12, 0, pill.width() - 12 - 10 - 16 - 12, kHeight), Qt::AlignVCenter | Qt::AlignLeft, _title);
    p.setFont(IconFont::font(16));
    p.drawText(closeRect(), Qt::AlignCenter, IconFont::glyph(IconFont::close));
}

void MaterialFilterTag::mouseReleaseEvent(QMouseEvent* e) {
    // The hit area reaches 4 pixels past the cross on each side, so 24 by 24.
    if (e->button() == Qt::LeftButton && closeRect().adjusted(-4, -4, 4, 4).contains(e->position().toPoint()) && _onDelete)
        _onDelete();
}

// --- tag strip ----------------------------------------------------------------------------------

MaterialTopTag::MaterialTopTag(MaterialNewAllController* controller, QWidget* parent) : QWidget(parent), _controller(controller) {
    setObjectName(QStringLiteral("materialTopTag"));
    setFixedHeight(MaterialFilterTag::kHeight);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The bars are hidden but still hold the position: the arrows and their animation move the
    // horizontal bar's value, and its signals drive the arrows' visibility.
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _rightMask = maskPicture(false, this);
    _rightMask->setObjectName(QStringLiteral("rightMask"));
    _leftMask = maskPicture(true, this);
    _leftMask->setObjectName(QStringLiteral("leftMask"));
    _right = stripArrow(IconFont::arrowRight, this);
    _right->setObjectName(QStringLiteral("tagRightArrow"));
    _left = stripArrow(IconFont::stepBack, this);
    _left->setObjectName(QStringLiteral("tagLeftArrow"));
    _anim = new QVariantAnimation(this);
    _anim->setDuration(kArrowMs);
    _anim->setEasingCurve(tagEase());
    connect(_anim, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { _scroll->horizontalScrollBar()->setValue(int(std::lround(v.toDouble()))); });
    connect(_right, &QPushButton::clicked, this, [this] { scrollBy(kArrowStep); });
    connect(_left, &QPushButton::clicked, this, [this] { scrollBy(-kArrowStep); });
    QScrollBar* bar = _scroll->horizontalScrollBar();
    auto onScroll = [this] {
        if (!_controller) return;
        QScrollBar* b = _scroll->horizontalScrollBar();
        _controller->showLeftArrow.set(b->value() > 0);
        // With a range of 0 to 300, value 0 sets the right flag, 120 sets both and 300 the left
        // one; with a range of 0 neither is set.
        _controller->showRightArrow.set(b->value() < b->maximum() && b->value() >= 0);
    };
    connect(bar, &QScrollBar::valueChanged, this, onScroll);
    // A wider strip or a new row of tags can change the range while the value stays, so this
    // signal is needed as well.
    connect(bar, &QScrollBar::rangeChanged, this, onScroll);
    if (controller) {
        for (RxBase* rx : std::initializer_list<RxBase*>{&controller->showLeftArrow, &controller->showRightArrow, &controller->tagWidths})
            connect(rx, &RxBase::changed, this, [this] { refreshArrows(); });
        for (RxBase* rx : std::initializer_list<RxBase*>{&controller->selectedDesignTypes, &controller->selectedAttrs})
            connect(rx, &RxBase::changed, this, [this] { rebuild(); });
    }
    rebuild();
}

// Recovers the window width from the scale factor, which counts 1 as 1920: a scale of 0.75 gives
// 1440.
double MaterialTopTag::windowWidth() { return ScreenUtil::instance().scaleWidth() * 1920.0; }

// Builds a new row from filterTags; setWidget deletes the one shown before, and with it the old
// tags. _tags is emptied first so that no pointer to them stays behind.
void MaterialTopTag::rebuild() {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("tagRow"));
    row->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _tags.clear();
    if (_controller) {
        QPointer<MaterialNewAllController> c(_controller);
        for (const auto& tag : _controller->filterTags()) {
            const QString id = tag.id, title = tag.title;
            auto* t = new MaterialFilterTag(
                title,
                // Queued: the tag itself goes with the rebuild its deletion causes.
                [c, id] {
                    // The controller is checked when the cross is clicked and again when the
                    // queued call runs, since it may be destroyed in between.
                    if (c) QMetaObject::invokeMethod(c.data(), [c, id] { if (c) c->filterTagDelete(id); }, Qt::QueuedConnection);
                },
                [c, title](double w) {
                    if (c) c->handleSelectedTagsW(title, w);
                },
                row);
            layout->addWidget(t);
            _tags << t;
        }
    }
    layout->addStretch();
    int w = 0;
    for (MaterialFilterTag* t : _tags) w += t->width();
    // The scroll area does not resize its widget, so the row needs its own size: the sum of the
    // fixed tag widths. Anything wider than the viewport becomes the scroll range.
    row->setFixedSize(w, MaterialFilterTag::kHeight);
    _scroll->setWidget(row);
    // Lay the tags out now so their widths are known before the first frame.
    layout->activate();
    // Widths are known from the layout: reported before the first frame.
    if (_controller)
        for (MaterialFilterTag* t : _tags) _controller->handleSelectedTagsW(t->property("title").toString(), t->width());
    refreshArrows();
}

void MaterialTopTag::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    _scroll->setGeometry(rect());
    refreshArrows();
}

void MaterialTopTag::refreshArrows() {
    if (!_controller) return;
    // Either sign of overflow is enough: the flag from the scroll bar, or tag widths that add up
    // to more than the strip has room for. The 132 is the two side margins of 66 that relayout
    // leaves around the strip.
    const bool right = _controller->showRightArrow.value() ||
                       _controller->currentSelectedTagsW() > windowWidth() - MaterialNewAllWidget::kFilterWidth - 132;
    const bool left = _controller->showLeftArrow.value();
    _rightMask->setVisible(right);
    _right->setVisible(right);
    _leftMask->setVisible(left);
    _left->setVisible(left);
    _rightMask->move(width() - _rightMask->width(), 0);
    _right->move(width() - _right->width(), 0);
    _leftMask->move(0, 0);
    _left->move(0, 0);
    // Each mask is raised before its arrow, so the arrow lies on top of its fade and both lie
    // above the scroll area.
    for (QWidget* w : {_rightMask, static_cast<QWidget*>(_right), _leftMask, static_cast<QWidget*>(_left)}) w->raise();
}

void MaterialTopTag::scrollBy(int dx) {
    QScrollBar* bar = _scroll->horizontalScrollBar();
    // A press during a running move starts over from the place reached. The target is held inside
    // the range: from 250 with a step of 200 and a maximum of 300, the strip stops at 300.
    _anim->stop();
    _anim->setStartValue(double(bar->value()));
    _anim->setEndValue(double(std::clamp(bar->value() + dx, 0, bar->maximum())));
    _anim->start();
}

// --- grid ---------------------------------------------------------------------------------------

MaterialGrid::MaterialGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("materialGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
}

// A new column count changes the place and size of the cards, so they are dropped and made again.
// They must be gone before updateRange, as a changed range can move the bar and run placeCards at
// once. Counts below 1 become 1.
void MaterialGrid::setColumns(int columns) {
    if (columns == _columns) return;
    _columns = std::max(1, columns);
    qDeleteAll(_cards);
    _cards.clear();
    updateRange();
    placeCards();
}

// Shares out the viewport's width: four columns leave three gaps and two sides to take off before
// dividing. The height follows from the width through kRatio. Both are at least 1, so a viewport
// not yet laid out cannot give a cell a zero or negative size.
QSizeF MaterialGrid::cellSize() const {
    const double w = (viewport()->width() - 2.0 * kSide - (_columns - 1) * kColumnGap) / _columns;
    return QSizeF(std::max(1.0, w), std::max(1.0, w / kRatio));
}

// Cards keep their widgets when the list changes, so appending a page does not rebuild what is on
// screen. The list is stored and surplus cards are deleted before updateRange and placeCards,
// which work from them.
void MaterialGrid::setCards(const QList<MaterialListRecords>& list, bool joining, CardMaker make) {
    _list = list;
    _joining = joining;
    _make = std::move(make);
    // Cards already made show their (possibly changed) record; those past the end go.
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (it.key() >= _list.size()) {
            delete it.value();
            it = _cards.erase(it);
        } else {
            it.value()->setRecord(_list[it.key()]);
            ++it;
        }
    }
    updateRange();
    placeCards();
}

void MaterialGrid::setJoining(bool joining) {
    _joining = joining;
    // Covers the cards that exist; one made later gets its state from the page's card maker.
    for (MaterialScrollItem* card : _cards) card->setJoining(joining);
}

void MaterialGrid::updateRange() {
    const QSizeF cell = cellSize();
    // Rounds up to whole rows: 10 cards in 4 columns are (10 + 3) / 4 = 3 rows, with 2 gaps
    // between them.
    const int rows = (int(_list.size()) + _columns - 1) / _columns;
    const double content = rows > 0 ? rows * cell.height() + (rows - 1) * kRowGap : 0;
    verticalScrollBar()->setPageStep(viewport()->height());
    // Content shorter than the viewport gives a range of 0 to 0. Otherwise the maximum is the part
    // that does not fit: 1000 of content in a viewport of 700 gives 300.
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(content)) - viewport()->height()));
}

void MaterialGrid::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateRange();
    placeCards();
}

// The deltas are not used: placeCards works out the positions from the bar's value, so rounding
// cannot add up over many small steps.
void MaterialGrid::scrollContentsBy(int, int) { placeCards(); }

// Makes the card widgets of the rows in view and deletes the others. Rows of 300 with a viewport
// of 700 scrolled to 650 give rows 2 to 4, which in 4 columns are cards 8 to 19; a list of 15 ends
// that at 14.
void MaterialGrid::placeCards() {
    if (!_make || _list.isEmpty()) {
        qDeleteAll(_cards);
        _cards.clear();
        return;
    }
    const QSizeF cell = cellSize();
    const double rowH = cell.height() + kRowGap;
    const int top = verticalScrollBar()->value();
    const int firstRow = std::max(0, int(std::floor(top / rowH)));
    const int lastRow = int(std::floor((top + viewport()->height()) / rowH));
    const int first = firstRow * _columns;
    const int last = std::min(int(_list.size()) - 1, (lastRow + 1) * _columns - 1);
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (it.key() < first || it.key() > last) {
            delete it.value();
            it = _cards.erase(it);
        } else {
            ++it;
        }
    }
    const QSize size = cell.toSize();
    for (int i = first; i <= last; ++i) {
        // The [] adds a null entry for a card not made yet, and writing through the reference
        // fills it.
        MaterialScrollItem*& card = _cards[i];
        if (!card) {
            card = _make(i, viewport());
            card->setFixedSize(size);
            // A child added to a parent already on screen stays hidden until it is shown.
            card->show();
        } else if (card->size() != size) {
            card->setFixedSize(size);
        }
        const int r = i / _columns, c = i % _columns;
        // Subtracting the scroll position turns the place in the whole content into one in the
        // viewport. Rounding happens once per card, from the exact cell width, so columns do not
        // drift.
        card->move(int(std::lround(kSide + c * (cell.width() + kColumnGap))), int(std::lround(r * rowH - top)));
    }
}

// --- page ---------------------------------------------------------------------------------------

MaterialNewAllWidget::MaterialNewAllWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("materialNewAllWidget"));
    // The registry keeps the first controller: later visits find their selections and list.
    _controller = ControllerRegistry::instance().putFirst<MaterialNewAllController>(new MaterialNewAllController());
    // With the home controller as parent, the controller outlives this page and is deleted along
    // with the home controller.
    if (!_controller->parent()) {
        if (auto* home = ControllerRegistry::instance().find<MaterialNewController>()) _controller->setParent(home);
    }
    detailOpener = [this](const QString& id, MaterialGoDesign onGoDesign) { openMaterialDetail(id, std::move(onGoDesign), this); };

    _filters = new QScrollArea(this);
    _filters->setObjectName(QStringLiteral("filterPanel"));
    _filters->setFrameShape(QFrame::NoFrame);
    _filters->setWidgetResizable(true);
    _filters->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _filters->setStyleSheet(QStringLiteral("#filterPanel{background:white;}"));

    _main = new QWidget(this);
    _topTag = new MaterialTopTag(_controller, _main);
    _total = new QLabel(_main);
    _total->setObjectName(QStringLiteral("totalLabel"));
    _total->setFont(allFont(14));
    _total->setStyleSheet(QStringLiteral("color:#5C636A;"));
    QStringList sortTexts;
    // The menu deals in translated texts, the controller in keys: the index in sortTexts leads
    // back to the key at the same place in sortOptions.
    for (const QString& key : _controller->sortOptions) sortTexts << allText(key);
    QPointer<MaterialNewAllController> c(_controller);
    auto* sort = new GenericDropdownMenu<QString>(
        sortTexts.value(_controller->sortIndex.value()), std::vector<QString>(sortTexts.begin(), sortTexts.end()),
        [c, sortTexts](const QString& text) {
            if (!c) return;
            const qsizetype i = sortTexts.indexOf(text);
            if (i >= 0) c->dropDownClick(c->sortOptions.value(i));
        },
        kSortWidth, 4, _main);
    sort->setObjectName(QStringLiteral("sortDropdown"));
    _sort = sort;
    _toggle = new QPushButton(_main);
    _toggle->setObjectName(QStringLiteral("columnToggle"));
    _toggle->setFixedSize(24, 24);
    _toggle->setFont(IconFont::font(20));
    _toggle->setCursor(Qt::PointingHandCursor);
    _toggle->setFocusPolicy(Qt::NoFocus);
    _toggle->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:#5C636A;}"));
    connect(_toggle, &QPushButton::clicked, this, [this] {
        if (_controller) _controller->moreColumns.set(!_controller->moreColumns.value());
    });
    _grid = new MaterialGrid(_main);
    _controller->setGridScrollBar(_grid->verticalScrollBar());
    _loading = SpaceCommonWidget::loadingAnimation(_main);
    _empty = SpaceCommonWidget::emptyList(_main);

    // `this` is the connection's context, so Qt drops these connections when the page is destroyed
    // while the controller lives on.
    auto watch = [this](RxBase& rx, auto fn) { connect(&rx, &RxBase::changed, this, fn); };
    for (RxBase* rx : std::initializer_list<RxBase*>{&_controller->selectedPrices, &_controller->featuredOptions,
                                                      &_controller->featuredType, &_controller->designTypeOptions,
                                                      &_controller->selectedDesignTypes, &_controller->attrTree,
                                                      &_controller->selectedAttrs, &_controller->expandedSections,
                                                      &_controller->expandedAttrIds})
        watch(*rx, [this] {
            // Rebuilt after the event that changed it: the row that was clicked is still running.
            if (_filtersDirty) return;
            // queryReset changes several of these values in a row; the flag folds them into one
            // queued rebuild, and rebuildFilters clears it.
            _filtersDirty = true;
            QMetaObject::invokeMethod(this, [this] { rebuildFilters(); }, Qt::QueuedConnection);
        });
    watch(_controller->total, [this] { rebuildHeader(); });
    watch(_controller->sortIndex, [this] { rebuildHeader(); });
    watch(_controller->moreColumns, [this] {
        rebuildHeader();
        rebuildGrid();
    });
    watch(_controller->materialList, [this] { rebuildGrid(); });
    watch(_controller->isLoading, [this] { refreshGridArea(); });
    watch(_controller->isJoining, [this] { _grid->setJoining(_controller->isJoining.value()); });
    // A reused controller may already hold options and a list and will send no change for them, so
    // the first drawing is done here.
    rebuildFilters();
    rebuildHeader();
    rebuildGrid();
}

MaterialNewAllWidget::~MaterialNewAllWidget() {
    // A newer page may have registered its own bar by now; that one must stay, so only this page's
    // bar is taken back.
    if (_controller && _controller->gridScrollBar() == _grid->verticalScrollBar()) _controller->setGridScrollBar(nullptr);
}

// At 1300 the base is 4 columns, or 5 with more columns chosen; from 1440 it is 6 or 7.
int MaterialNewAllWidget::columnCountFor(double w, bool moreColumns) {
    int base = w < 960 ? 2 : w < 1200 ? 3 : w < 1440 ? 4 : 6;
    return moreColumns ? base + 1 : base;
}

void MaterialNewAllWidget::handleTap(const QString& id) {
    if (!_controller) return;
    const QDateTime now = clock();
    // A first tap, or one that comes kDoubleTapUs or later after the last, selects the material
    // and starts the clock. The gap is taken in milliseconds and compared in microseconds, hence
    // the 1000.
    if (!_lastTapTime || _lastTapTime->msecsTo(now) * 1000 >= MaterialNewController::kDoubleTapUs) {
        _controller->materialTap(id);
        _lastTapTime = now;
        return;
    }
    // Forgetting the time makes a third quick tap a first one again, not another double tap.
    _lastTapTime.reset();
    if (!detailOpener) return;
    QPointer<MaterialNewAllController> c(_controller);
    detailOpener(id, [c, id](bool goToCanvas, std::function<void()> onDone) {
        if (c) c->joinDraw(id, std::move(onDone), goToCanvas);
    });
}

// Builds the whole panel from the controller's present values. The row actions hold a QPointer,
// not the raw controller, so a click after its end does nothing.
void MaterialNewAllWidget::rebuildFilters() {
    _filtersDirty = false;
    auto* panel = new QWidget();
    panel->setObjectName(QStringLiteral("filterContent"));
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    MaterialNewAllController* c = _controller;
    QPointer<MaterialNewAllController> pc(c);
    auto add = [&](FilterRow::Look look, std::function<void()> onTap, const QString& name) {
        auto* row = new FilterRow(std::move(look), std::move(onTap), panel);
        row->setObjectName(name);
        col->addWidget(row);
        return row;
    };
    // A trail of 0 and an empty action give a fixed header such as FEATURED; the other sections
    // pass a glyph and toggle on a click.
    auto header = [&](const QString& key, char16_t trail, std::function<void()> onTap, const QString& name) {
        FilterRow::Look look;
        look.title = allText(key);
        look.height = kFilterHeaderRow;
        look.topRule = true;
        look.bold = true;
        look.trail = trail;
        look.textColor = QColor::fromRgba(0xFF131A20);
        return add(look, std::move(onTap), name);
    };
    auto check = [&](const QString& title, bool ticked, std::function<void()> onTap, const QString& name) {
        FilterRow::Look look;
        look.title = title;
        look.lead = ticked ? IconFont::checkedBox : IconFont::uncheckedBox;
        look.leadColor = QColor::fromRgba(ticked ? kFilterTeal : kFilterUnticked);
        return add(look, std::move(onTap), name);
    };
    // "FILTERS" with "CLEAR_ALL".
    {
        auto* head = new QWidget(panel);
        head->setObjectName(QStringLiteral("filtersHead"));
        head->setFixedHeight(kFilterHeaderRow);
        auto* h = new QHBoxLayout(head);
        h->setContentsMargins(kFilterIndent, 0, kFilterIndent, 0);
        auto* title = new QLabel(allText(QStringLiteral("FILTERS")), head);
        title->setFont(allFont(16));
        h->addWidget(title);
        h->addStretch();
        auto* clear = new QPushButton(allText(QStringLiteral("CLEAR_ALL")), head);
        clear->setObjectName(QStringLiteral("clearAll"));
        clear->setCursor(Qt::PointingHandCursor);
        clear->setFlat(true);
        clear->setStyleSheet(QStringLiteral("QPushButton{border:none;color:#3183FF;font-size:12px;}"));
        connect(clear, &QPushButton::clicked, this, [pc] {
            if (!pc) return;
            pc->queryReset();
            pc->getMaterialList();
        });
        h->addWidget(clear);
        col->addWidget(head);
    }
    for (int i = 0; i < c->priceOptions.size(); ++i)
        check(allText(c->priceOptions[i]), c->selectedPrices.value().contains(i), [pc, i] { if (pc) pc->payClick(i); },
              QStringLiteral("price%1").arg(i));
    col->addWidget(filterGap(4, panel));

    header(QStringLiteral("FEATURED"), 0, {}, QStringLiteral("featuredHeader"));
    for (const DesignType& d : c->featuredOptions.value()) {
        const QString key = d.dictKey.value_or(QString());
        FilterRow::Look look;
        look.title = d.dictValue.value_or(QString());
        const bool chosen = key == c->featuredType.value();
        if (chosen) {
            look.fill = QColor::fromRgba(0xFFF2F3F5);
            look.textColor = QColor::fromRgba(kFilterTeal);
        }
        auto* row = add(look, [pc, key] { if (pc) pc->featuredClick(key); }, QStringLiteral("featured_") + key);
        row->setProperty("chosen", chosen);
    }
    col->addWidget(filterGap(4, panel));

    const bool designOpen = c->expandedSections.value().contains(MaterialNewAllController::kDesignSection);
    header(QStringLiteral("DESIGN_TYPE"), designOpen ? IconFont::minimise : IconFont::plus,
           [pc] { if (pc) pc->filterToggle(MaterialNewAllController::kDesignSection); }, QStringLiteral("designHeader"));
    if (designOpen) {
        for (const DesignType& d : c->designTypeOptions.value()) {
            // Compared by dictKey: the options may have been loaded again since the choice, and
            // then the chosen entry is another object.
            const bool ticked = std::any_of(c->selectedDesignTypes.value().begin(), c->selectedDesignTypes.value().end(),
                                            [&](const DesignType& s) { return s.dictKey == d.dictKey; });
            check(d.dictValue.value_or(QString()), ticked, [pc, d] { if (pc) pc->designClick(d); },
                  QStringLiteral("design_") + d.dictKey.value_or(QString()));
        }
    }
    col->addWidget(filterGap(4, panel));

    const bool attrOpen = c->expandedSections.value().contains(MaterialNewAllController::kAttrSection);
    header(QStringLiteral("CLASSIFICATION_ATTRIBUTES"), attrOpen ? IconFont::minimise : IconFont::plus,
           [pc] { if (pc) pc->filterToggle(MaterialNewAllController::kAttrSection); }, QStringLiteral("attrHeader"));
    if (attrOpen) {
        for (const Attr& group : c->attrTree.value()) {
            const QString gid = group.id.value_or(QString());
            const bool open = c->expandedAttrIds.value().contains(gid);
            FilterRow::Look look;
            look.title = group.title.value_or(QString());
            look.trail = open ? IconFont::dropArrowOpen : IconFont::dropArrowClosed;
            add(look, [pc, gid] { if (pc) pc->attrToggle(gid); }, QStringLiteral("group_") + gid);
            // A closed group makes no rows, but its chosen children stay in selectedAttrs and in
            // the tag strip.
            if (!open || !group.children) continue;
            for (const Attr& child : *group.children) {
                const bool ticked = std::any_of(c->selectedAttrs.value().begin(), c->selectedAttrs.value().end(),
                                                [&](const Attr& s) { return s.id == child.id; });
                check(child.title.value_or(QString()), ticked, [pc, child] { if (pc) pc->attrClick(child); },
                                  QStringLiteral("attr_") + child.id.value_or(QString()));
            }
        }
    }
    col->addWidget(filterGap(4, panel));
    col->addStretch();
    // Read before setWidget, which deletes the old panel and would lose the place; setting it
    // again keeps the list from jumping to the top after a click.
    const int scroll = _filters->verticalScrollBar()->value();
    _filters->setWidget(panel);
    _filters->verticalScrollBar()->setValue(scroll);
}

void MaterialNewAllWidget::rebuildHeader() {
    if (!_controller) return;
    _total->setText(QString::number(_controller->total.value()) + QLatin1Char(' ') + allText(QStringLiteral("XXX_IMAGES")));
    static_cast<GenericDropdownMenu<QString>*>(_sort)->setValue(
        allText(_controller->sortOptions.value(_controller->sortIndex.value())));
    _toggle->setText(IconFont::glyph(_controller->moreColumns.value() ? IconFont::gridMoreColumns : IconFont::gridFewerColumns));
}

void MaterialNewAllWidget::rebuildGrid() {
    if (!_controller) return;
    const double w = ScreenUtil::instance().scaleWidth() * 1920.0;
    _gridWidth = w - kFilterWidth;
    _columnCount = columnCountFor(w, _controller->moreColumns.value());
    // The column count goes by the window's width, not the grid's, and is set before the cards so
    // that setCards already lays out by it.
    _grid->setColumns(_columnCount);
    QPointer<MaterialNewAllController> c(_controller);
    const QList<MaterialListRecords>& list = _controller->materialList.value();
    _grid->setCards(list, _controller->isJoining.value(), [this, c](int i, QWidget* parent) {
        // value(i) gives an empty record when the list has become shorter, and a destroyed
        // controller is treated the same way.
        const MaterialListRecords record = c ? c->materialList.value().value(i) : MaterialListRecords();
        MaterialScrollItem::Actions a;
        a.onCollect = [c, record](std::function<void()> done) {
            if (c) c->collectMaterial(record, std::move(done));
        };
        a.onAdd = [c, record](bool goToCanvas, std::function<void()> done) {
            if (c) c->joinDraw(record.id.value_or(QString()), std::move(done), goToCanvas);
        };
        const QString id = record.id.value_or(QString());
        a.onTap = [this, id] { handleTap(id); };
        return new MaterialScrollItem(record, c && c->isJoining.value(), std::move(a), 218, parent);
    });
    refreshGridArea();
}

// Exactly one of the three is shown. With cards in the list it is the grid, even while the next
// page loads; with none it is the loading picture during a request and the empty notice otherwise.
void MaterialNewAllWidget::refreshGridArea() {
    if (!_controller) return;
    const bool empty = _controller->materialList.value().isEmpty();
    const bool loading = _controller->isLoading.value() && empty;
    _loading->setVisible(loading);
    _grid->setVisible(!empty);
    _empty->setVisible(!loading && empty);
}

void MaterialNewAllWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
    rebuildGrid();
}

// Works down the page: margin 20, the tag strip, 15, a header row of 38, 15, and the rest for the
// grid with 20 left at the bottom. The sides are 66, so in a main area 1000 wide the toggle sits
// at 1000 - 66 - 24 = 910.
void MaterialNewAllWidget::relayout() {
    _filters->setGeometry(0, 0, kFilterWidth, height());
    const int mainW = std::max(0, width() - kFilterWidth);
    _main->setGeometry(kFilterWidth, 0, mainW, height());
    int y = 20;
    _topTag->setGeometry(66, y, std::max(0, mainW - 132), MaterialFilterTag::kHeight);
    y += MaterialFilterTag::kHeight + 15;
    const int headerH = 38;
    _total->setGeometry(66, y, std::max(0, mainW / 2), headerH);
    _toggle->move(mainW - 66 - 24, y + (headerH - 24) / 2);
    // Placed from the toggle's x, so the toggle has to be moved first.
    _sort->move(_toggle->x() - 6 - kSortWidth, y);
    y += headerH + 15;
    const QRect area(0, y, mainW, std::max(0, height() - y - 20));
    _grid->setGeometry(area);
    _loading->setGeometry(area);
    _empty->setGeometry(area);
}

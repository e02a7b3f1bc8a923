/*
 * Shows the layers panel as one of two pages in a stacked layout: the full column with its list
 * and buttons, or a small tab. State changes come from the controller, through its refresh
 * callback or treeVisible, and meet in rebuild(), which picks the page, sets the size, updates the
 * buttons and hands the rows to the list. Clicks go the other way: buttons call the controller
 * directly, while taps on rows are recognised in eventFilter() and passed to the LayerTile under
 * the press. build() has to run before the filters and callbacks are installed, since both use the
 * widgets it makes.
 */
#include "pages/canvas_design/layer_tree/layer_tree_view.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/application/application.h"
#include "core/painting_board/painting_board.h"
#include "localization/follow_language.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/layer_tree/layer_tile.h"
#include "pages/canvas_design/layer_tree/layer_tree_controller.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/plain_glyph_button.h"
#include "widgets/button/pressable.h"
#include "widgets/reorderable_list/custom_reorderable_list_view.h"

namespace {
constexpr int kPanelHeaderHeight = 44;
constexpr int kPanelBottomHeight = 64;
constexpr QSize kClosedTabSize(28, 72);
constexpr int kBarIconSize = 20;
}  // namespace

// ---- LayerFunctionButton

LayerFunctionButton::LayerFunctionButton(const QString& labelKey, const QString& iconPath, bool tinted, QWidget* parent)
    : QAbstractButton(parent), _icon(iconPath), _tinted(tinted) {
    setObjectName(labelKey);
    // labelKey is captured by value because the callback outlives the constructor's reference. The
    // label's width feeds sizeHint(), so a new text needs updateGeometry() as well as a repaint.
    followLanguage(this, [this, labelKey] {
        _label = StringExt::localString(labelKey);
        setText(_label);
        updateGeometry();
        update();
    });
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

// Changes the colour only. The button still takes clicks, so a click handler has to test for
// itself whether the action is possible.
void LayerFunctionButton::setLooksEnabled(bool on) {
    if (_looksEnabled == on) return;
    _looksEnabled = on;
    update();
}

QSize LayerFunctionButton::sizeHint() const {
    const QFontMetrics fm(ButtonPaint::textFont(12));
    // A label 60 wide asks for 68, while one 30 wide is held at the minimum of 48. The height sum
    // is repeated in paintEvent() to centre the content, so the two must change together.
    return QSize(std::max(48, fm.horizontalAdvance(_label) + 8), kBarIconSize + 6 + fm.height());
}

void LayerFunctionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor color = _looksEnabled && isEnabled() ? ThemeDataExtension::primaryTextColor40() : ThemeDataExtension::primaryTextColor20();
    if (isDown()) p.setOpacity(ButtonPaint::kPressedOpacity);
    const QFontMetrics fm(ButtonPaint::textFont(12));
    const int top = (height() - (kBarIconSize + 6 + fm.height())) / 2;
    const QRect iconRect((width() - kBarIconSize) / 2, top, kBarIconSize, kBarIconSize);
    if (!_icon.isNull()) {
        // Scaled in device pixels to stay sharp: at a ratio of 2 the 20-pixel icon is made 40
        // pixels wide and drawn into the same 20-pixel rectangle. The result is a copy, so the
        // tint below never touches _icon.
        QImage icon = _icon.scaled(iconRect.size() * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (_tinted) {
            QPainter tint(&icon);
            // SourceIn keeps the icon's alpha and replaces its colour, so the shape takes the text
            // colour. The inner painter ends with this block, before the image is drawn.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(icon.rect(), color);
        }
        p.drawImage(iconRect, icon);
    }
    p.setPen(color);
    p.setFont(ButtonPaint::textFont(12));
    // QRect::bottom() is the last row inside the icon, top + 19, so the text box begins at top +
    // 25.
    p.drawText(QRect(0, iconRect.bottom() + 6, width(), fm.height()), Qt::AlignCenter, _label);
}

// ---- the closed tab

namespace {
// Paints the tab itself instead of using a style sheet. It is defined in this source file, so the
// rest of the program sees it only as the QWidget that closedTab() returns.
class ClosedTab : public QAbstractButton {
public:
    explicit ClosedTab(QWidget* parent = nullptr)
        : QAbstractButton(parent), _image(QStringLiteral(":/assets/images/canvas/ic_shouqi.png")) {
        setObjectName(QStringLiteral("layerTreeTab"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kClosedTabSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Rounded on the left only: the right side sits on the window's edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, 0, -0.5);
        QPainterPath path;
        const double radius = 8;
        // The outline runs from the top right leftwards and down. arcTo() counts angles
        // anticlockwise from three o'clock, so the first arc goes from 90 (top) to 180 (left) and
        // the second from 180 to 270 (bottom).
        path.moveTo(r.right(), r.top());
        path.lineTo(r.left() + radius, r.top());
        path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 90, 90);
        path.lineTo(r.left(), r.bottom() - radius);
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), 180, 90);
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        p.setPen(QPen(QColor(0xE5, 0xE6, 0xEB), 1));
        p.setBrush(Qt::white);
        p.drawPath(path);
        // Set after the outline is drawn, so a press fades the icon and leaves the tab's shape
        // solid.
        if (isDown()) p.setOpacity(ButtonPaint::kPressedOpacity);
        const QSize s(16, 16);
        p.drawImage(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), _image);
    }

private:
    QImage _image;
};
}  // namespace

// ---- LayerTreeView

LayerTreeView::LayerTreeView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("layerTreeView"));
    // A controller already registered is shared. Otherwise the view makes one as its own child and
    // registers it before onInit(), and _ownsController remembers that the destructor has to take
    // it out again.
    _controller = ControllerRegistry::instance().find<LayerTreeController>();
    if (!_controller) {
        auto* c = new LayerTreeController(this);
        ControllerRegistry::instance().put<LayerTreeController>(c);
        c->onInit();
        _controller = c;
        _ownsController = true;
    }
    build();
    // Laid over its parent (no layout holds it): kept at the parent's top-right corner.
    if (parent) parent->installEventFilter(this);
    // Both triggers are tied to this view and lead to the same rebuild(). The direct call below
    // sets the first state without waiting for either.
    _controller->registerRefresh(LayerTreeController::kRebuildId, this, [this] { rebuild(); });
    connect(&_controller->treeVisible, &RxBase::changed, this, [this] { rebuild(); });
    rebuild();
}

// Unregisters only a controller this view made, because that one is its child and dies with it. A
// shared controller stays registered.
LayerTreeView::~LayerTreeView() {
    if (_ownsController && _controller) ControllerRegistry::instance().remove<LayerTreeController>();
}

// Both pages are made once and kept for the view's lifetime; rebuild() only switches between them.
void LayerTreeView::build() {
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);
    _open = buildOpenPanel();
    _closed = buildClosedTab();
    _stack->addWidget(_open);
    _stack->addWidget(_closed);
}

// Stacks header, divider, list and button bar in a column. The list alone has a stretch, so it
// takes the height the fixed parts leave. Widgets made without a parent get one when their layout
// takes them in.
QWidget* LayerTreeView::buildOpenPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("layerTreePanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background and border to the panel itself; a bare rule would also
    // reach its child widgets.
    panel->setStyleSheet(QStringLiteral("#layerTreePanel{background:white;border-left:1px solid #E5E6EB;}"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget;
    header->setFixedHeight(kPanelHeaderHeight);
    auto* title = new QLabel(header);
    followText(title, QStringLiteral("LAYERS"));
    title->setObjectName(QStringLiteral("layerTreeTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(ButtonPaint::textFont(14, 500));
    title->setStyleSheet(QStringLiteral("color:%1;").arg(ThemeDataExtension::primaryTextColor().name()));
    auto* close = new PlainGlyphButton(IconFont::layersClose, 14, ThemeDataExtension::primaryTextColor40(), QSize(28, 28), header);
    close->setObjectName(QStringLiteral("layerTreeClose"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (_controller) _controller->onCloseOrExpandTreePressed();
    });
    _close = close;
    // Title and close button share one grid cell, so the title is centred over the cell's full
    // width and not just over the space beside the button.
    auto* headerRow = new QGridLayout(header);
    headerRow->setContentsMargins(12, 0, 8, 0);
    headerRow->addWidget(title, 0, 0, Qt::AlignCenter);
    headerRow->addWidget(close, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(header);

    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    divider->setStyleSheet(QStringLiteral("background:#E5E6EB;"));
    column->addWidget(divider);

    // The list starts empty and gets its rows from rebuild(). A finished drag is only passed on
    // here; the new order comes back through the controller's entries.
    _list = new CustomReorderAbleListView(0, {}, [this](int from, int gap) {
        if (_controller) _controller->layerOnReorder(from, gap);
    });
    _list->setObjectName(QStringLiteral("layerTreeList"));
    _list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A click on a row leaves the keys to the canvas shortcuts: the arrow keys move the selected
    // layers rather than scroll the list as well.
    _list->setFocusPolicy(Qt::NoFocus);
    _list->viewport()->setAutoFillBackground(true);
    _list->viewport()->setStyleSheet(QStringLiteral("background:white;"));
    // Lets eventFilter() read taps from the widget that holds the rows, in that widget's
    // coordinates.
    _list->content()->installEventFilter(this);
    column->addWidget(_list, 1);

    auto* bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("layerTreeBottom"));
    bottom->setFixedHeight(kPanelBottomHeight);
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    _group = new LayerFunctionButton(QStringLiteral("GROUP"), QStringLiteral(":/assets/images/canvas/ic_group.png"), true);
    _ungroup =
        new LayerFunctionButton(QStringLiteral("UNGROUP"), QStringLiteral(":/assets/images/canvas/ic_ungroup.png"), true);
    _new = new LayerFunctionButton(QStringLiteral("NEW"), QStringLiteral(":/assets/images/canvas/ic_create_folder.png"),
                                   false);
    _delete = new LayerFunctionButton(QStringLiteral("DELETE"), QStringLiteral(":/assets/images/canvas/ic_delete.png"), true);
    _new->setVisible(false);  // built, never shown
    // Group and ungroup are dimmed only through setLooksEnabled() and still emit clicks, so both
    // handlers repeat the test. The board is looked up on each click because the current one may
    // have changed or be absent.
    connect(_group, &QAbstractButton::clicked, this, [this] {
        SelectProvider* s = Application::currentBoard() ? Application::currentBoard()->selectProvider.get() : nullptr;
        if (_controller && s && s->layerGroupEnable()) _controller->onGroupPressed();
    });
    connect(_ungroup, &QAbstractButton::clicked, this, [this] {
        SelectProvider* s = Application::currentBoard() ? Application::currentBoard()->selectProvider.get() : nullptr;
        if (_controller && s && s->layerUngroupEnable()) _controller->onUnGroupPressed();
    });
    connect(_new, &QAbstractButton::clicked, this, [this] {
        if (_controller) _controller->onCreatePressed();
    });
    // Needs no test for layers: rebuild() really disables this button when the board has none, and
    // a disabled button emits no clicks.
    connect(_delete, &QAbstractButton::clicked, this, [this] {
        if (_controller) _controller->onDeletePressed();
    });
    row->addWidget(_group);
    row->addWidget(_ungroup);
    row->addStretch(1);
    row->addWidget(_new);
    row->addWidget(_delete);
    column->addWidget(bottom);
    return panel;
}

// The holder may be stretched to the size of the stack while the fixed-size tab stays in its
// top-right corner.
QWidget* LayerTreeView::buildClosedTab() {
    auto* holder = new QWidget;
    auto* tab = new ClosedTab(holder);
    connect(tab, &QAbstractButton::clicked, this, [this] {
        if (_controller) _controller->onCloseOrExpandTreePressed();
    });
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(tab, 0, Qt::AlignTop | Qt::AlignRight);
    return holder;
}

// Follows treeVisible, and gives the open size if the controller is gone. The 600 is only a
// preferred height, since the open panel may grow and shrink.
QSize LayerTreeView::sizeHint() const {
    if (_controller && !_controller->treeVisible.value()) return kClosedTabSize;
    return QSize(kPanelWidth, 600);
}

LayerTreeController* LayerTreeView::controller() const { return _controller; }

// Gives null when the list returns no widget for the row or one that is not a LayerTile.
LayerTile* LayerTreeView::tile(int row) const { return qobject_cast<LayerTile*>(_list->rowWidget(row)); }

// Brings the whole view in line with the controller and the current board: page and size first,
// then the buttons, then the rows. It can be called at any time after build(), and does nothing
// once the controller is gone.
void LayerTreeView::rebuild() {
    if (!_controller) return;
    const bool open = _controller->treeVisible.value();
    _stack->setCurrentWidget(open ? _open : _closed);
    if (open) {
        // Lifts the limits that setFixedSize() left from the closed state. Without this the panel
        // would stay 72 high, because setFixedWidth() changes the width alone.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setFixedWidth(kPanelWidth);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedSize(kClosedTabSize);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    updateGeometry();
    // Comes after the limits are set, because setGeometry() is held within the minimum and maximum
    // size.
    placeInParent();

    PaintingBoard* board = Application::currentBoard();
    SelectProvider* s = board ? board->selectProvider.get() : nullptr;
    _group->setLooksEnabled(s && s->layerGroupEnable());
    _ungroup->setLooksEnabled(s && s->layerUngroupEnable());
    const bool anyLayer = board && !board->layerProvider->getLayers().empty();
    _delete->setEnabled(anyLayer);
    _delete->setLooksEnabled(anyLayer);

    // The row functions below keep this guarded pointer by value, so they do not depend on the
    // view or on this call's locals.
    QPointer<LayerTreeController> c = _controller;
    // The same rows again: the rows made so far show the layers and the rename as they are now,
    // without a pass over every row of the list.
    if (c->entries == _shown) {
        // Rows without a widget yet are skipped. The static_cast relies on the row functions below
        // creating nothing but LayerTile.
        for (int i = 0; i < int(_shown.size()); ++i) {
            if (QWidget* w = _list->madeRowWidget(i)) static_cast<LayerTile*>(w)->bind(_shown[size_t(i)], i);
        }
        return;
    }
    const bool taken = _list->setRows(int(c->entries.size()), [c](int i) {
        // Copied so that creating or binding the row later uses this entry even if the
        // controller's vector has changed by then.
        const LayerTreeEntry entry = c->entries[size_t(i)];
        return ReorderableRow{entry.layerId, [c, entry, i] { return new LayerTile(c, entry, i); },
                              [entry, i](QWidget* w) { static_cast<LayerTile*>(w)->bind(entry, i); }, LayerTile::kHeight};
    });
    // If the list did not take the rows, _shown is emptied, so the next rebuild() with any entries
    // fails the comparison above and offers them again.
    _shown = taken ? c->entries : std::vector<LayerTreeEntry>{};
}

// ---- taps on the rows (the list keeps presses and moves for its drags)

LayerTile* LayerTreeView::tileAt(const QPoint& contentPos, QPoint* local) const {
    // childAt() returns the innermost widget, perhaps a label inside a tile, so the search climbs
    // through the parents until it meets the tile. *local is written only when one is found.
    for (QWidget* w = _list->content()->childAt(contentPos); w; w = w->parentWidget()) {
        if (auto* t = qobject_cast<LayerTile*>(w)) {
            if (local) *local = t->mapFrom(_list->content(), contentPos);
            return t;
        }
    }
    return nullptr;
}

namespace {
// Searches nested layouts too, but not the layouts of child widgets. The null check also ends the
// recursion at items that are widgets or spacers, whose layout() is null.
bool layoutHolds(const QLayout* layout, const QWidget* w) {
    if (!layout) return false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w || layoutHolds(item->layout(), w)) return true;
    }
    return false;
}
}  // namespace

// In a parent of 1200 by 800 the open panel gets x = 1200 - 308 = 892 and the full height of 800,
// and the closed tab gets x = 1172 and 28 by 72. A layout that holds the view is left to place it.
void LayerTreeView::placeInParent() {
    QWidget* p = parentWidget();
    if (!p || layoutHolds(p->layout(), this)) return;
    const bool open = _controller && _controller->treeVisible.value();
    const QSize s = open ? QSize(kPanelWidth, p->height()) : kClosedTabSize;
    setGeometry(p->width() - s.width(), 0, s.width(), s.height());
}

bool LayerTreeView::eventFilter(QObject* watched, QEvent* e) {
    // The resize is only observed; it goes on to the base class below, so the parent still handles
    // it.
    if (watched == parentWidget() && e->type() == QEvent::Resize) placeInParent();
    if (watched != _list->content()) return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        // A press of another button clears a pending left tap. Position and editor text are taken
        // now because the release needs the state from before the list and the editor react to the
        // press.
        _tapPending = me->button() == Qt::LeftButton;
        _pressPos = me->position().toPoint();
        _pressClosedEditorOf = _controller ? _controller->textUnderEdit() : QString();
        break;  // the list still takes the press
    }
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        // Qt sends a double click in place of the second press, so the first click's tap has
        // already been queued. The flag keeps the release that follows from counting as another
        // tap, and returning true keeps the double click from the list.
        _tapPending = false;
        _swallowRelease = true;
        QPoint local;
        if (LayerTile* t = tileAt(me->position().toPoint(), &local)) t->doubleTap(local);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton) break;
        // With a drag distance of 10, a release 4 right and 5 down of the press adds up to 9 and
        // is a tap; 5 and 5 make 10 and are not.
        const bool tap = _tapPending && !_swallowRelease && !_list->isDragging() &&
                         (me->position().toPoint() - _pressPos).manhattanLength() < QApplication::startDragDistance();
        _tapPending = false;
        _swallowRelease = false;
        if (!tap) break;
        QPoint local;
        // Looked up at the press position, so a slight slide across a row's edge still taps the
        // row that was pressed.
        LayerTile* t = tileAt(_pressPos, &local);
        // Copied out because the event no longer exists when the queued call runs.
        const Qt::KeyboardModifiers modifiers = me->modifiers();
        // Let the list finish its release first: the tap may rebuild the rows.
        QMetaObject::invokeMethod(
            this,
            [t = QPointer<LayerTile>(t), local, modifiers, closed = _pressClosedEditorOf] {
                // The guarded pointer is null if no tile was hit or if the tile was deleted while
                // the call was queued.
                if (t) t->tap(local, modifiers, closed);
            },
            Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

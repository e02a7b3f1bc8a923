/*
 * Turns a read-only line edit into a picker whose list lives in a separate window above it. Focus
 * drives everything: gaining it builds a fresh popup from the stored countries, losing it tears
 * the popup down, and a picked row calls the owner and then gives the focus up, so it closes by
 * the same path. While the list is open the field filters its window's events to keep the popup in
 * place, and the open flag guards both directions and selects the arrow that is painted.
 */
#include "widgets/dropdown/countries_field.h"

#include <QEvent>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "foundation/utils/widget_util.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/text_field/line_edit_binding.h"

namespace {
QFont countriesFont(int px) {
    QFont f = kLightThemeData().bodyMedium().toFont();
    f.setPixelSize(px);
    return f;
}
// Room round the list's box for its shadow.
constexpr int kCountriesShadowMargin = 14;
}  // namespace

CountriesField::CountriesField(TextEditingController* controller, QList<CountryInfo> countries,
                               std::function<void(const CountryInfo&)> onSelected, int width, QWidget* parent)
    : QLineEdit(parent), _countries(std::move(countries)), _onSelected(std::move(onSelected)), _width(width) {
    setFixedSize(_width, kHeight);
    setReadOnly(true);
    setFont(countriesFont(14));
    setFrame(false);
    setCursor(Qt::PointingHandCursor);
    // Opened by a click, not by the window's first focus.
    setFocusPolicy(Qt::ClickFocus);
    setStyleSheet(QStringLiteral(
        "QLineEdit{background:white;border:1px solid rgba(229,230,235,229);border-radius:21px;"
        "padding:0 46px 0 20px;color:#131A20;}"
        "QLineEdit:focus{border-color:#1ECAD3;}"));
    if (controller) new LineEditBinding(this, controller);
}

// The popup is a child of the window, not of the field, so without this it would outlive the
// field.
CountriesField::~CountriesField() { closeList(); }

void CountriesField::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // With no countries the field takes the focus but no empty list appears.
    if (!_countries.isEmpty()) openList();
}

void CountriesField::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    closeList();
}

void CountriesField::openList() {
    if (_open) return;
    _open = true;
    // A tool window of the field's window: above all content, never activated, so the field keeps
    // the keyboard focus while the user scrolls or picks.
    // A tool-tip window: never activated on any platform, never blocked by the modal route under it.
    auto* popup = new QWidget(window(), Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                            Qt::NoDropShadowWindowHint);
    popup->setAttribute(Qt::WA_ShowWithoutActivating);
    popup->setAttribute(Qt::WA_TranslucentBackground);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFocusPolicy(Qt::NoFocus);
    auto* outer = new QVBoxLayout(popup);
    outer->setContentsMargins(kCountriesShadowMargin, kCountriesShadowMargin, kCountriesShadowMargin, kCountriesShadowMargin);
    auto* box = new QWidget(popup);
    box->setObjectName(QStringLiteral("countriesBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#countriesBox{background:white;border:1px solid rgba(229,230,235,230);"
                                      "border-radius:8px;}"));
    WidgetUtil::applyCardShadow(box);
    outer->addWidget(box);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(1, 8, 1, 8);
    _list = new QListWidget(box);
    _list->setFocusPolicy(Qt::NoFocus);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setFont(countriesFont(14));
    _list->setMouseTracking(true);
    _list->setStyleSheet(QStringLiteral(
        "QListWidget{background:white;border:none;outline:none;color:#3A4040;}"
        "QListWidget::item{height:36px;padding-left:20px;border:none;}"
        "QListWidget::item:hover,QListWidget::item:selected,QListWidget::item:pressed{background:#F1F5F6;color:#3A4040;}"));
    // Rows follow the order of _countries, so a row number is also the index of its country; a
    // missing name gives a blank row and keeps the numbering.
    for (const CountryInfo& c : _countries) {
        auto* item = new QListWidgetItem(c.name.value_or(QString()), _list);
        item->setSizeHint(QSize(0, kRowHeight));
    }
    inner->addWidget(_list);
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = _list->row(item);
        // setCountries may have put a shorter list in place since the rows were built.
        if (row < 0 || row >= _countries.size()) return;
        // A copy, so the callback may call setCountries without pulling the entry from under
        // itself.
        const CountryInfo picked = _countries[row];
        if (_onSelected) _onSelected(picked);
        clearFocus();
    });
    _overlayEntry = popup;
    window()->installEventFilter(this);
    placeList();
    popup->show();
    update();
}

void CountriesField::closeList() {
    if (!_open) return;
    _open = false;
    if (QWidget* w = window()) w->removeEventFilter(this);
    if (_overlayEntry) {
        _overlayEntry->hide();
        // Deferred, because a pick arrives here from the list's own click signal and deleting the
        // list at once would destroy the sender.
        _overlayEntry->deleteLater();
    }
    _overlayEntry = nullptr;
    _list = nullptr;
    update();
}

void CountriesField::placeList() {
    if (!_overlayEntry) return;
    // Its bottom-left corner at the field's top-left moved down by the height - 50: 8 above the field.
    const QPoint fieldTopLeft = mapToGlobal(QPoint(0, 0));
    // With the field's top at y 500 and a height of 42 the box starts at 500 - 8 - 288 = 204 and
    // ends at 492.
    const QRect box(fieldTopLeft.x(), fieldTopLeft.y() + (height() - 50) - kListHeight, _width, kListHeight);
    // The window is larger than the box by the shadow margin on every side: 384 by 288 becomes 412
    // by 316.
    _overlayEntry->setGeometry(box.adjusted(-kCountriesShadowMargin, -kCountriesShadowMargin, kCountriesShadowMargin, kCountriesShadowMargin));
}

bool CountriesField::eventFilter(QObject* watched, QEvent* e) {
    // The list is placed in screen coordinates, so it has to follow when the window moves.
    if (e->type() == QEvent::Move || e->type() == QEvent::Resize) placeList();
    return QLineEdit::eventFilter(watched, e);
}

void CountriesField::paintEvent(QPaintEvent* e) {
    QLineEdit::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(IconFont::font(18));
    p.setPen(ThemeDataExtension::primaryTextColor40());
    // At width 384 the arrow takes x 346 to 364; the style sheet's 46 px right padding keeps the
    // text clear of it.
    p.drawText(QRect(width() - 20 - 18, 0, 18, height()), Qt::AlignCenter,
               IconFont::glyph(_open ? IconFont::dropArrowOpen : IconFont::dropArrowClosed));
}

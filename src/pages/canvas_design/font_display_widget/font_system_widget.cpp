/*
 * Shows the system fonts as a scrolling list of clickable rows, or a loading or empty page in its
 * place. FontList takes the registered font controller or registers one of its own, and picks its
 * page again at each update the controller announces. Rows are built on demand by the lazy list
 * and hold an index, not a record: they read the font from the controller's vector and hand taps
 * on the row or its star back by that index. A new result therefore needs new rows.
 */
#include "pages/canvas_design/font_display_widget/font_system_widget.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "pages/canvas_design/font_display_widget/font_list_cell_widget.h"
#include "pages/canvas_design/font_display_widget/font_picker_controller.h"
#include "pages/canvas_design/font_display_widget/font_picker_view.h"
#include "pages/canvas_design/font_display_widget/font_system_controller.h"
#include "pages/canvas_design/font_display_widget/lazy_cell_list.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"

// The font vector must be set and hold this index, since the record is read straight away.
// FontList::rebuild() takes the row count from that vector's size.
FontSystemRow::FontSystemRow(int index, FontSystemController* controller, QWidget* parent)
    : QPushButton(parent), _index(index), _controller(controller) {
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    const FontListData& d = (*controller->systemFonts)[size_t(index)];
    const QString name = d.fontName.value_or(QString());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 4, 12, 4);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    QFont big(d.family.value_or(QString()));
    big.setPixelSize(24);
    _name = new QLabel(this);
    _name->setFont(big);
    _name->setStyleSheet(QStringLiteral("color: #5C636A; background: transparent;"));
    _name->setMinimumWidth(40);
    _name->setText(name);
    // Mouse events pass through the labels, so a click on the text lands on the row button
    // beneath.
    _name->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_name, 1);
    _star = new QToolButton(this);
    _star->setAutoRaise(true);
    _star->setFont(IconFont::font(24));
    _star->setFixedSize(30, 30);
    // The star is a button of its own and takes its own press, so collecting a font does not also
    // tap the row.
    connect(_star, &QToolButton::clicked, this, [this] { _controller->handleCollect(_index); });
    row->addWidget(_star);
    QFont small(d.family.value_or(QString()));
    small.setPixelSize(12);
    _small = new QLabel(name, this);
    _small->setFont(small);
    _small->setStyleSheet(QStringLiteral("color: #92979E; background: transparent;"));
    _small->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(_small);
    connect(this, &QPushButton::clicked, this, [this] { _controller->tapRow(_index); });
    refresh();
}

void FontSystemRow::refresh() {
    // The vector can change while a row exists. With no vector, or an index past its end, the row
    // keeps what it shows.
    if (!_controller->systemFonts || size_t(_index) >= _controller->systemFonts->size()) return;
    const FontListData& d = (*_controller->systemFonts)[size_t(_index)];
    // The name is cut to the room the star leaves, known once the row has its width.
    const int room = width() > 0 ? width() - 24 - _star->width() - 12 : 10000;
    // The 24 is the layout's two side margins of 12. A row 300 px wide with its 30 px star leaves
    // 300 - 24 - 30 - 12 = 234 px; a row without a width yet gets 10000. The cut starts from the
    // record's full name and not from the label, so widening the row brings letters back.
    _name->setText(_name->fontMetrics().elidedText(d.fontName.value_or(QString()), Qt::ElideRight, std::max(40, room)));
    _star->setText(IconFont::glyph(FontListCellWidget::starGlyph(d.isCollection)));
    _star->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }")
                             .arg(FontListCellWidget::starColor(d.isCollection).name()));
    const bool lit = _controller->currentFontName == d.fontName.value_or(QString());
    // The highlight is painted by the row itself, so a change of it needs an explicit repaint; the
    // labels and the star repaint on their own.
    if (lit != _highlighted) {
        _highlighted = lit;
        update();
    }
}

void FontSystemRow::resizeEvent(QResizeEvent* e) {
    QPushButton::resizeEvent(e);
    refresh();
}

// The base class is not called, so the button's own face and pressed look are not drawn. Labels
// and star are child widgets and paint themselves over the fill.
void FontSystemRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (_highlighted) p.fillRect(rect(), ThemeDataExtension::primaryColor10());
}

FontList::FontList(QWidget* parent) : QWidget(parent) {
    auto& registry = ControllerRegistry::instance();
    _controller = registry.find<FontSystemController>();
    if (!_controller) {
        _controller = new FontSystemController(this);
        registry.put<FontSystemController>(_controller);
        _registered = true;
        _controller->onInit();
        QPointer<FontSystemController> c = _controller;
        // onReady() waits for the event loop and so runs after this constructor has built its
        // pages and subscribed. With the controller as the timer's context, the call is dropped if
        // the controller goes first.
        QTimer::singleShot(0, _controller, [c] {
            if (c) c->onReady();
        });
    }
    _stack = new QStackedLayout(this);
    auto* loadingPage = new QWidget(this);
    auto* centre = new QVBoxLayout(loadingPage);
    centre->addWidget(new FontLoadingIndicator(loadingPage), 0, Qt::AlignCenter);
    _empty = new QLabel(StringExt::localString(QStringLiteral("NO_FONT_CURRENTLY_AVAILABLE")), this);
    _empty->setAlignment(Qt::AlignCenter);
    _list = new LazyCellList(
        FontSystemRow::kHeight, [this](int i, QWidget* parent) -> QWidget* { return new FontSystemRow(i, _controller, parent); },
        [](QWidget* cell, int) { static_cast<FontSystemRow*>(cell)->refresh(); }, this);
    // The loading page must be added first: rebuild() selects it by index 0, the other two by
    // pointer.
    _stack->addWidget(loadingPage);
    _stack->addWidget(_list);
    _stack->addWidget(_empty);
    _controller->registerRefresh(QString::fromLatin1(FontPickerController::kUpdateId), this, [this] { rebuild(); });
    // A controller that was already registered may hold its fonts by now, so the first page is
    // chosen here and not left to the next update.
    rebuild();
}

FontList::~FontList() {
    // The entry is removed only if it is still this list's controller, as another may have been
    // put in its place. This runs before the child controller is destroyed, so the registry is not
    // left pointing at it.
    if (_registered && _controller && ControllerRegistry::instance().find<FontSystemController>() == _controller)
        ControllerRegistry::instance().remove<FontSystemController>();
}

QString FontList::state() const {
    if (_stack->currentWidget() == _list) return QStringLiteral("list");
    if (_stack->currentWidget() == _empty) return QStringLiteral("empty");
    return QStringLiteral("loading");
}

void FontList::rebuild() {
    if (!_controller || !_controller->systemFonts || _controller->isScanning()) {
        _stack->setCurrentIndex(0);
        return;
    }
    const int n = int(_controller->systemFonts->size());
    if (n == 0) {
        _stack->setCurrentWidget(_empty);
        // Drops the cells of an earlier result, whose indexes no longer match a record.
        _list->setCount(0);
        return;
    }
    _stack->setCurrentWidget(_list);
    // Rows are rebuilt: the search may have replaced the records behind the same indexes.
    _list->setCount(n);
}

FontSystemWidget::FontSystemWidget(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _list = new FontList(this);
    layout->addWidget(_list);
}

/*
 * Draws the online and favourites font lists as one shared widget with two thin subclasses, plus
 * the turning arc shown while they load. start() finds or creates the controller under the list's
 * tag, builds the three stacked pages and subscribes to the list update. Each update runs
 * rebuild(), which copies the subclass's records() and picks the page to show. Cells draw from
 * that copy, while a tap or star hands its row index back to the controller.
 */
#include "pages/canvas_design/font_display_widget/font_picker_view.h"

#include <QLabel>
#include <algorithm>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "pages/canvas_design/font_display_widget/font_list_cell_widget.h"
#include "pages/canvas_design/font_display_widget/font_picker_controller.h"
#include "pages/canvas_design/font_display_widget/lazy_cell_list.h"
#include "platform/screen_controller.h"
#include "theme/theme_data.h"

FontLoadingIndicator::FontLoadingIndicator(QWidget* parent) : QWidget(parent) {
    setFixedSize(30, 30);
    startTimer(50);
}

void FontLoadingIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kLightThemeData().primaryColor, 3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start
    // turns the arc clockwise; the span of 270 * 16 is three quarters of a circle. The inset of 3
    // keeps the 3-wide pen inside the widget.
    p.drawArc(QRectF(rect()).adjusted(3, 3, -3, -3), -_angle * 16, 270 * 16);
}

void FontLoadingIndicator::timerEvent(QTimerEvent*) {
    if (!isVisible()) return;
    // At one step of 20 degrees per 50 ms tick, a turn takes 18 ticks, or 0.9 seconds.
    _angle = (_angle + 20) % 360;
    update();
}

FontListViewBase::FontListViewBase(const QString& tag, QWidget* parent) : QWidget(parent), _tag(tag) {}

// Runs from the subclass constructors, not the base one: rebuild() calls records(), which is still
// pure virtual while the base is being built.
void FontListViewBase::start() {
    auto& registry = ControllerRegistry::instance();
    _controller = registry.find<FontPickerController>(_tag);
    if (!_controller) {
        _controller = new FontPickerController(this);
        registry.put<FontPickerController>(_controller, _tag);
        _registered = true;
        _controller->onInit();
        QPointer<FontPickerController> c = _controller;
        // Waits for the next turn of the event loop, so the pages and the refresh registration
        // below exist before onReady() runs.
        QTimer::singleShot(0, _controller, [c] {
            if (c) c->onReady();
        });
    }
    _stack = new QStackedLayout(this);
    auto* loadingPage = new QWidget(this);
    auto* centre = new QVBoxLayout(loadingPage);
    _loading = new FontLoadingIndicator(loadingPage);
    centre->addWidget(_loading, 0, Qt::AlignCenter);
    _empty = new QLabel(StringExt::localString(QStringLiteral("NO_DATA")), this);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setStyleSheet(QStringLiteral("color: #92979E;"));
    _list = new LazyCellList(
        FontListCellWidget::kHeight,
        [this](int i, QWidget* parent) -> QWidget* {
            return new FontListCellWidget(
                _records[size_t(i)], i, [this](int index) { tap(index); }, [this](int index) { star(index); }, _controller,
                parent);
        },
        [this](QWidget* cell, int i) {
            // While loading, rebuild() replaces _records but leaves the list's count alone, so a
            // row may lie past the end of a shorter copy.
            if (size_t(i) < _records.size()) static_cast<FontListCellWidget*>(cell)->setRecord(_records[size_t(i)]);
        },
        this);
    // Must be added first: rebuild() selects the loading page as index 0.
    _stack->addWidget(loadingPage);
    _stack->addWidget(_list);
    _stack->addWidget(_empty);
    _controller->registerRefresh(QString::fromLatin1(FontPickerController::kUpdateId), this, [this] { rebuild(); });
    rebuild();
}

FontListViewBase::~FontListViewBase() {
    // Only the view that created the controller removes it, and only while that same controller is
    // still the one registered under the tag.
    if (_registered && _controller && ControllerRegistry::instance().find<FontPickerController>(_tag) == _controller)
        ControllerRegistry::instance().remove<FontPickerController>(_tag);
}

QString FontListViewBase::state() const {
    if (_stack->currentWidget() == _list) return QStringLiteral("list");
    if (_stack->currentWidget() == _empty) return QStringLiteral("empty");
    return QStringLiteral("loading");
}

void FontListViewBase::rebuild() {
    if (!_controller) return;
    std::vector<FontListData> next = records();
    // Compared before the move below overwrites the old copy. A changed star alone leaves ids and
    // names equal, so the cells are refreshed in place.
    const bool sameRows = next.size() == _records.size() &&
                          std::equal(next.begin(), next.end(), _records.begin(),
                                     [](const FontListData& a, const FontListData& b) { return a.id == b.id && a.fontName == b.fontName; });
    _records = std::move(next);
    if (_controller->isLoading) {
        _stack->setCurrentIndex(0);
        return;
    }
    if (_records.empty()) {
        _stack->setCurrentWidget(_empty);
        _list->setCount(0);
        return;
    }
    _stack->setCurrentWidget(_list);
    // The count is checked too because records may arrive while loading: if 40 came then and the
    // list still has 0 cells, the rows match but setCount(40) is needed.
    if (sameRows && _list->count() == int(_records.size())) _list->refreshCells();
    else _list->setCount(int(_records.size()));
}

FontPickerView::FontPickerView(QWidget* parent) : FontListViewBase(QString::fromLatin1(FontPickerController::kPickerTag), parent) { start(); }

std::vector<FontListData> FontPickerView::records() const { return controller() ? controller()->shown() : std::vector<FontListData>(); }

void FontPickerView::tap(int index) {
    if (controller()) controller()->fontSelected(index, FontDisplayCellType::defaultFontCellType);
}

void FontPickerView::star(int index) {
    if (!controller()) return;
    const auto& shown = controller()->shown();
    if (index < 0 || size_t(index) >= shown.size()) return;
    const FontListData& d = shown[size_t(index)];
    // Only "0" turns into "1"; a record with another flag is sent as "0".
    controller()->collectFont(d.id,
                              d.isCollection == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0"));
}

FontCollectedWidget::FontCollectedWidget(QWidget* parent)
    : FontListViewBase(QString::fromLatin1(FontPickerController::kCollectTag), parent) {
    start();
}

std::vector<FontListData> FontCollectedWidget::records() const {
    return controller() ? controller()->handleCollectList() : std::vector<FontListData>();
}

void FontCollectedWidget::tap(int index) {
    // The index counts rows of handleCollectList(), not of the picker's list; the cell type tells
    // the controller which one is meant.
    if (controller()) controller()->fontSelected(index, FontDisplayCellType::collectFontCelltype);
}

void FontCollectedWidget::star(int index) {
    if (controller()) controller()->deletedCollect(index);
}

/*
 * Builds the row of board tabs, the add button and the filler that takes the remaining width. The
 * constructor lays out the fixed parts once and registers refresh() with the controller, which
 * calls for it on board and language changes. Each refresh throws away all tab cells and builds
 * new ones from the controller's current list. Clicks go back to the controller with a board id,
 * so nothing in the bar changes until a later refresh.
 */
#include "pages/canvas_design/main_canvas/canvas_navigation_bar_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

#include "core/painting_board/design_board.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/main_canvas/canvas_common_paint.h"
#include "pages/canvas_design/main_canvas/canvas_navigation_bar_controller.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/plain_glyph_button.h"

namespace {

QColor borderColor() { return ThemeDataExtension::primaryBorderColor30(); }

constexpr int kCloseSize = 12;
constexpr int kTabGap = 4;

// The tab's text within `room`: a name too long for it gives way before the number, so that every
// tab still says which board it is.
QString fittedLabel(const QFontMetrics& fm, int index, int room) {
    // The usual case: the whole label fits and is used as it is.
    const QString full = CanvasNavigationBarController::label(index);
    if (fm.horizontalAdvance(full) <= room) return full;
    const QString number = QLatin1Char(' ') + QString::number(index + 1);
    // Only the word is elided, to the room left after the blank and the number. With 64 px of room
    // and a number part of 10 px, the word gets 54 px.
    return fm.elidedText(StringExt::localString(QStringLiteral("CANVAS")), Qt::ElideRight,
                         room - fm.horizontalAdvance(number)) +
           number;
}

// A box with the bar's bottom border, or without it where it joins the canvas.
class BarCell : public QWidget {
public:
    BarCell(QColor background, bool bottomBorder, QWidget* parent)
        : QWidget(parent), _background(background), _bottomBorder(bottomBorder) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), _background);
        // Painted after the fill, which would otherwise cover this lowest pixel row.
        if (_bottomBorder) p.fillRect(QRect(0, height() - 1, width(), 1), borderColor());
    }

private:
    QColor _background;
    bool _bottomBorder;
};

}  // namespace

CanvasNavigationBarWidget::CanvasNavigationBarWidget(QWidget* parent)
    : QWidget(parent), _controller(new CanvasNavigationBarController(this)) {
    setObjectName(QStringLiteral("canvasNavigationBar"));
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Registered under its type so that other code can find it; the destructor has to undo this.
    // onInit() is called here directly and starts the event subscriptions.
    ControllerRegistry::instance().put<CanvasNavigationBarController>(_controller);
    _controller->onInit();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _tabRow = new QWidget(this);
    _tabLayout = new QHBoxLayout(_tabRow);
    _tabLayout->setContentsMargins(0, 0, 0, 0);
    _tabLayout->setSpacing(0);
    row->addWidget(_tabRow);

    auto* addCell = new BarCell(Qt::white, true, this);
    addCell->setFixedSize(kAddWidth, kHeight);
    auto* addLayout = new QHBoxLayout(addCell);
    addLayout->setContentsMargins(0, 0, 0, 0);
    auto* add = new PlainGlyphButton(IconFont::plus, 12, ThemeDataExtension::primaryTextColor(),
                                     QSize(kAddWidth, kHeight), addCell);
    add->setObjectName(QStringLiteral("canvasAddButton"));
    add->setFocusPolicy(Qt::NoFocus);
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QAbstractButton::clicked, _controller, &CanvasNavigationBarController::onAddAtion);
    addLayout->addWidget(add);
    _add = add;
    row->addWidget(addCell);

    auto* filler = new BarCell(Qt::white, true, this);
    // The stretch factor of 1 gives the filler all spare width, which keeps the tabs and the add
    // button packed to the left and carries the bottom border on to the right end.
    row->addWidget(filler, 1);

    // Registered before the first build below, with this widget as the owner of the callback.
    _controller->registerRefresh(CanvasNavigationBarController::kRefreshId, this, [this] { refresh(); });
    refresh();
}

CanvasNavigationBarWidget::~CanvasNavigationBarWidget() {
    auto& registry = ControllerRegistry::instance();
    // The registry holds one controller per type, and a newer bar may have put its own there. In
    // that case the entry is left alone and only this controller's subscriptions are ended.
    if (registry.find<CanvasNavigationBarController>() == _controller) registry.remove<CanvasNavigationBarController>();
    else _controller->onClose();
}

void CanvasNavigationBarWidget::refresh() {
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = _tabLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Deferred, because a refresh can be reached from a click on a button inside this very
            // cell, which must outlive its own signal. Until the event loop deletes it the cell is
            // still a child of the row, hence the hide() before.
            w->deleteLater();
        }
        delete item;
    }
    _tabs.clear();
    const std::vector<DesignBoard*> boards = _controller->items();
    for (int i = 0; i < int(boards.size()); ++i) {
        Tab tab{CanvasNavigationBarController::label(i), boards[i]->id, boards[i]->isCurrent};
        // The current tab has the canvas's colour and no border, so it joins the ruler below.
        const QColor background =
            tab.current ? CanvasCommonPaint::backgroundColor() : ThemeDataExtension::primaryFillColor10();
        auto* cell = new BarCell(background, !tab.current, _tabRow);
        cell->setObjectName(QStringLiteral("canvasTab"));
        cell->setFixedSize(kTabWidth, kHeight);
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(kTabGap);
        // This stretch and the one after the close button share the spare width, so label and icon
        // sit centred as a pair.
        layout->addStretch(1);

        auto* label = new QPushButton(cell);
        label->setObjectName(QStringLiteral("canvasTabLabel"));
        label->setFlat(true);
        label->setFocusPolicy(Qt::NoFocus);
        label->setCursor(Qt::PointingHandCursor);
        QFont font = label->font();
        font.setPixelSize(11);
        label->setFont(font);
        // Measured with the same font the button gets. The room is 80 - 12 - 4 = 64 px: the tab
        // less the close icon and the gap.
        label->setText(fittedLabel(QFontMetrics(font), i, kTabWidth - kCloseSize - kTabGap));
        label->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; color: %1; }")
                                 .arg(ThemeDataExtension::primaryTextColor().name()));
        // The lambdas keep a copy of the id, not the board pointer or the index, as boards may be
        // removed or reordered before the click comes.
        const QString id = tab.id;
        connect(label, &QPushButton::clicked, _controller, [c = _controller, id] { c->onNavigationAction(id); });
        layout->addWidget(label);

        auto* close = new PlainGlyphButton(IconFont::close, 8, ThemeDataExtension::primaryTextColor40(),
                                           QSize(kCloseSize, kCloseSize), cell);
        close->setObjectName(QStringLiteral("canvasTabClose"));
        close->setFocusPolicy(Qt::NoFocus);
        close->setCursor(Qt::PointingHandCursor);
        connect(close, &QAbstractButton::clicked, _controller, [c = _controller, id] { c->onDeleteAtion(id); });
        layout->addWidget(close);
        layout->addStretch(1);

        tab.labelButton = label;
        tab.closeButton = close;
        _tabLayout->addWidget(cell);
        // In Qt a child created under an already visible parent stays hidden until it is shown.
        cell->show();
        _tabs.push_back(tab);
    }
    // The row is exactly as wide as its tabs: three boards give 240 px. With no boards it is 0 and
    // the add button moves to the left edge.
    _tabRow->setFixedWidth(kTabWidth * int(boards.size()));
}

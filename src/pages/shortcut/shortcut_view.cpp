/*
 * Lays out the shortcut table as a dialog that can scroll both ways. The constructor walks the
 * groups of SHORT_CUT_LIST() and makes one item for each: a title above a bordered box with a
 * header row and one row per entry. Cells have fixed sizes, so the columns line up across rows and
 * groups without a grid layout. Two nested scroll areas share the work, the inner one moving
 * vertically and the outer one horizontally, and the horizontal position is copied to the
 * controller.
 */
#include "pages/shortcut/shortcut_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "pages/shortcut/short_cut_controller.h"
#include "widgets/modal_route/modal_route.h"

namespace {

constexpr const char* kShortcutTextStyle = "color:#131313;font-size:14px;";

// The thin dotted line between the action and the key columns.
class ShortcutDottedLine : public QWidget {
public:
    // One pixel wide, the same pixel by which an action cell is narrower than its header cell.
    explicit ShortcutDottedLine(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(QColor(0xFFD9D9D9), 1, Qt::DotLine));
        // Drawn at x = 0, the widget's single pixel column, over whatever height the row gives it.
        p.drawLine(0, 0, 0, height());
    }
};

// The object name does not affect the look here; it lets header cells and action cells be told
// apart by findChild() or a style sheet.
QLabel* shortcutCell(const QString& s, int width, int height, QWidget* parent, const char* name) {
    auto* l = new QLabel(s, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFixedSize(width, height);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QString::fromLatin1(kShortcutTextStyle));
    return l;
}

// Key caps joined by "+", alternatives separated by "/".
QWidget* shortcutKeysCell(const QList<QStringList>& alternatives, QWidget* parent) {
    // Two alternatives, Ctrl with Scrolling up and then Down, come out as "Ctrl + Scrolling up /
    // Down". An empty list gives an empty cell of the same size, so the columns still line up.
    auto* cell = new QWidget(parent);
    cell->setObjectName(QStringLiteral("shortcutKeys"));
    cell->setFixedSize(ShortcutView::kKeysWidth, ShortcutView::kRowHeight);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // This stretch and the one after the loop share the spare width and so centre the key caps.
    row->addStretch();
    const auto sign = [cell](const QString& s, const char* name) {
        auto* l = new QLabel(s, cell);
        l->setObjectName(QString::fromLatin1(name));
        l->setStyleSheet(QStringLiteral("color:#8C8C8C;font-size:12px;"));
        return l;
    };
    for (int a = 0; a < alternatives.size(); ++a) {
        // Signs go before each item except the first, so none is left hanging at either end.
        if (a > 0) row->addWidget(sign(QStringLiteral("/"), "keySeparator"));
        for (int i = 0; i < alternatives[a].size(); ++i) {
            if (i > 0) row->addWidget(sign(QStringLiteral("+"), "keyJoin"));
            auto* cap = new QLabel(alternatives[a][i], cell);
            cap->setObjectName(QStringLiteral("keyCap"));
            cap->setFixedHeight(24);
            cap->setAlignment(Qt::AlignCenter);
            cap->setStyleSheet(QStringLiteral(
                "color:#131313;font-size:12px;border:1px solid #D9D9D9;border-radius:4px;padding:1px 6px;"));
            row->addWidget(cap);
        }
    }
    row->addStretch();
    return cell;
}

// The returned item belongs to `parent`; the caller still has to put it in a layout.
QWidget* shortcutGroupItem(const ShortCutGroup& group, QWidget* parent) {
    auto* item = new QWidget(parent);
    item->setObjectName(QStringLiteral("shortcutGroup"));
    auto* col = new QVBoxLayout(item);
    col->setContentsMargins(24, 12, 24, 4);
    col->setSpacing(8);
    auto* title = new QLabel(StringExt::localString(group.title), item);
    title->setObjectName(QStringLiteral("shortcutGroupTitle"));
    title->setStyleSheet(QStringLiteral("color:#131313;font-size:14px;font-weight:600;"));
    col->addWidget(title);

    auto* box = new QFrame(item);
    box->setObjectName(QStringLiteral("shortcutBox"));
    // The id selector keeps the border on the frame itself. A bare rule would also apply to the
    // labels and widgets inside it.
    box->setStyleSheet(QStringLiteral("#shortcutBox{border:1px solid #E5E5E5;border-radius:8px;}"));
    auto* rows = new QVBoxLayout(box);
    // One pixel on each side keeps the rows from covering the border.
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);

    auto* header = new QWidget(box);
    header->setObjectName(QStringLiteral("shortcutHeader"));
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // The header cell is 204 wide, while a row has a 203 wide action cell plus the 1 wide dotted
    // line. Both then add two key columns: 204 + 264 + 264 = 732. Change these widths together.
    h->addWidget(shortcutCell(StringExt::localString(QStringLiteral("ACTIONS")), ShortcutView::kActionHeaderWidth,
                      ShortcutView::kHeaderHeight, header, "headerCell"));
    h->addWidget(shortcutCell(QStringLiteral("Windows"), ShortcutView::kKeysWidth, ShortcutView::kHeaderHeight, header, "headerCell"));
    h->addWidget(shortcutCell(QStringLiteral("MAC"), ShortcutView::kKeysWidth, ShortcutView::kHeaderHeight, header, "headerCell"));
    h->addStretch();
    rows->addWidget(header);

    for (const ShortCutEntry& e : group.content) {
        auto* row = new QWidget(box);
        row->setObjectName(QStringLiteral("shortcutRow"));
        // Keeps the untranslated key on the row, so it can be identified whatever the language.
        row->setProperty("action", e.action);
        auto* r = new QHBoxLayout(row);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(0);
        r->addWidget(shortcutCell(StringExt::localString(e.action), ShortcutView::kActionWidth, ShortcutView::kRowHeight, row,
                          "actionCell"));
        r->addWidget(new ShortcutDottedLine(row));
        r->addWidget(shortcutKeysCell(e.windows, row));
        r->addWidget(shortcutKeysCell(e.mac, row));
        // Takes the width left over after the 732 of the columns, so they stay at the left.
        r->addStretch();
        rows->addWidget(row);
    }
    col->addWidget(box);
    return item;
}

}  // namespace

ShortcutView::ShortcutView(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("SHORTCUT_KEY")), kWidth, kHeight,
                                QStringLiteral("close"), [this] { ModalRoute::popOf(this); }, new QWidget(), false,
                                Qt::AlignCenter, parent),
      _controller(new ShortCutController(this)) {
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);

    // The list, 900 wide, scrolls vertically inside an area that scrolls horizontally.
    auto* column = new QWidget();
    column->setObjectName(QStringLiteral("shortcutColumn"));
    auto* groups = new QVBoxLayout(column);
    groups->setContentsMargins(0, 0, 0, 16);
    groups->setSpacing(0);
    for (const ShortCutGroup& g : ShortCutController::SHORT_CUT_LIST()) groups->addWidget(shortcutGroupItem(g, column));
    // Keeps the groups at the top when the area is taller than they are.
    groups->addStretch();

    _list = new QScrollArea();
    _list->setObjectName(QStringLiteral("shortcutList"));
    _list->setFrameShape(QFrame::NoFrame);
    // Sideways movement is left to the outer area, so that there is a single horizontal bar.
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setWidgetResizable(true);
    _list->setWidget(column);
    // The outer area resizes its widget to its viewport, but this fixed width holds. With a
    // viewport 700 wide, 200 remain hidden and the horizontal bar appears with a range of 0 to
    // 200.
    _list->setFixedWidth(kWidth);

    _horizontal = new QScrollArea(content());
    _horizontal->setObjectName(QStringLiteral("shortcutHorizontal"));
    _horizontal->setFrameShape(QFrame::NoFrame);
    // The list is given the viewport's height and scrolls within it, so a second vertical bar is
    // not wanted.
    _horizontal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _horizontal->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _horizontal->setWidgetResizable(true);
    // setWidget() takes ownership, which is why the list and its column are created without a
    // parent.
    _horizontal->setWidget(_list);
    layout->addWidget(_horizontal);
    // The controller is the context object, so the connection ends with it and the captured
    // pointer is not used afterwards.
    connect(_horizontal->horizontalScrollBar(), &QScrollBar::valueChanged, _controller,
            [c = _controller](int v) { c->scrollController = v; });
}

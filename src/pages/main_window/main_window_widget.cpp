/*
 * Builds and paints the main window: an app bar with three drop-down menus, a task button, the tab
 * items and the user view, above a stack of pages. The widgets keep little state of their own. Tab
 * items read the selection and hover colours from the controller and send clicks and hovers back
 * to it, and showTab follows the controller's tabIndex. Menu entries are built from the
 * controller's item lists when a menu opens, and a chosen entry goes back to it as an action. Bar
 * width decides whether labels show beside the icons, and refresh callbacks registered with the
 * controller bring texts up to date. The controller's focus node must exist before the layout is
 * built, because everything visible is placed inside it.
 */
#include "pages/main_window/main_window_widget.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "core/application/application.h"
#include "core/device/device_manager.h"
#include "foundation/extensions/ui_extensions.h"
#include "localization/string_ext.h"
#include "pages/guide/app_guide.h"
#include "pages/main_window/main_window_controller.h"
#include "pages/material/material_new_widget.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/space/space_new_widget.h"
#include "pages/user/user_info_view.h"
#include "theme/icon_font.h"
#include "widgets/popover/popover.h"
#include "widgets/popover/popover_button.h"
#include "widgets/round_shape/round_shapes.h"
#include "widgets/tab_bar_view/extract_tab_bar_view.h"

namespace {

constexpr QRgb kAppBarColor = 0xFFE3F6F7;
constexpr QRgb kAppBarTextColor = 0xFF131313;
constexpr QRgb kMenuDisabledColor = 0xFFBFBFBF;
constexpr QRgb kMenuConnectedColor = 0xFF2BB673;

// One entry per tab, in tab order. MainTabItem indexes the table with its own index unchecked, so
// it needs at least MainWindowController::kTabCount entries. A glyph of 0 means the unselected
// picture comes from `icon`.
struct MainTabSpec {
    const char* label;
    const char* selectedIcon;
    const char* icon;   // unselected: an SVG, or empty for the glyph
    char16_t glyph;
};
constexpr std::array<MainTabSpec, 3> kMainTabs{{
    {"CANVAS", ":/assets/svg/icon-huaban1.svg", ":/assets/svg/icon-huaban.svg", 0},
    {"LIBRARY", ":/assets/svg/icon-sucaiku.svg", "", IconFont::library},
    {"MY_ZONE", ":/assets/svg/icon-wodekongjian1.svg", "", IconFont::mySpace},
}};

// Sizes are in pixels, not points, so they fit the fixed pixel heights of the bar. Text is
// measured and drawn with fonts from the same helper; using different ones would make the computed
// widths wrong.
QFont appBarFont(int px, QFont::Weight w = QFont::Medium) {
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setWeight(w);
    return f;
}

QFont menuItemFont() { return appBarFont(14, QFont::Normal); }

// The few tab pictures are parsed once, not at every repaint.
void paintTabSvg(QPainter& p, const QString& path, const QRectF& r) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    // The reference points into the hash, so filling it on a miss stores the renderer for later
    // paints. The cache has no lock, which is enough because widgets paint on the GUI thread.
    std::shared_ptr<QSvgRenderer>& svg = renderers[path];
    if (!svg) svg = std::make_shared<QSvgRenderer>(path);
    // A picture that failed to load stays in the cache as invalid and draws nothing.
    if (svg->isValid()) svg->render(&p, r);
}

constexpr int kMainTabIcon = 20;
constexpr int kMainTabPadding = 22;  // 10 of it is the room of the flared foot
constexpr int kMainTabGap = 6;

}  // namespace

// ---- MainTabItem

MainTabItem::MainTabItem(MainWindowController* controller, int index, QWidget* parent)
    : QWidget(parent), _controller(controller), _index(index) {
    setObjectName(QStringLiteral("mainTab%1").arg(index));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(MainAppBar::kHeight);
}

// The size hint depends on _wide, so the layout has to be told as well as the painter. The early
// return spares a relayout when nothing changed.
void MainTabItem::setWide(bool wide) {
    if (_wide == wide) return;
    _wide = wide;
    updateGeometry();
    update();
}

// Selection wins over hover. The hover list is read with a fallback, so a list shorter than the
// tab index gives a transparent card instead of an out-of-range read.
QColor MainTabItem::backgroundColor() const {
    if (_controller->tabIndex.value() == _index) return Qt::white;
    return _controller->tabHoverColors.value().value(_index, Qt::transparent);
}

// sizeHint and paintEvent both rely on this width, and the label is looked up at each call, so a
// language switch changes the result without any stored text. Compact tabs count the 20 px icon
// alone, which makes the whole tab 22 + 20 + 22 = 64 wide.
int MainTabItem::contentWidth() const {
    const QString label = StringExt::localString(QString::fromLatin1(kMainTabs[_index].label));
    return kMainTabIcon + (_wide ? kMainTabGap + qCeil(StringExt::getTextSize(label, appBarFont(14))) : 0);
}

QSize MainTabItem::sizeHint() const { return {kMainTabPadding * 2 + contentWidth(), MainAppBar::kHeight}; }

void MainTabItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card's foot flares 10 out on each side into the neighbours' room.
    RenderRoundedBackground(backgroundColor()).paint(p, QRectF(rect()).adjusted(10, 0, -10, 0));
    const bool selected = _controller->tabIndex.value() == _index;
    const MainTabSpec& spec = kMainTabs[_index];
    const QString label = StringExt::localString(QString::fromLatin1(spec.label));
    // Centres the content: at the hinted width x equals the padding of 22, which is 12 inside the
    // card's edge because the card starts at 10.
    const double x = (width() - contentWidth()) / 2.0;
    const double cy = 4 + (height() - 12) / 2.0;  // the card's middle
    const QRectF icon(x, cy - kMainTabIcon / 2.0, kMainTabIcon, kMainTabIcon);
    if (selected) {
        paintTabSvg(p, QString::fromLatin1(spec.selectedIcon), icon);
    } else if (spec.glyph) {
        p.setFont(IconFont::font(kMainTabIcon));
        p.setPen(QColor::fromRgba(kAppBarTextColor));
        p.drawText(icon, Qt::AlignCenter, IconFont::glyph(spec.glyph));
    } else {
        paintTabSvg(p, QString::fromLatin1(spec.icon), icon);
    }
    if (_wide) {
        p.setFont(appBarFont(14));
        p.setPen(QColor::fromRgba(kAppBarTextColor));
        // The 24 px high box is centred on cy, in line with the icon. Its width is deliberately
        // generous: the text is left-aligned, so the excess has no effect on its position.
        p.drawText(QRectF(icon.right() + kMainTabGap, cy - 12, width(), 24), Qt::AlignLeft | Qt::AlignVCenter, label);
    }
}

// The hover state lives in the controller, and backgroundColor reads it back at the next paint.
void MainTabItem::enterEvent(QEnterEvent*) { _controller->setTabHover(_index, true); }
void MainTabItem::leaveEvent(QEvent*) { _controller->setTabHover(_index, false); }

void MainTabItem::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) _controller->selectTab(_index);
}

// ---- MainTaskButton

MainTaskButton::MainTaskButton(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("productionTaskButton"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(36);
    retranslate();
}

// Unlike the tabs, the button caches its text, so a language switch must call this. The new text
// may have another width, hence the geometry update.
void MainTaskButton::retranslate() {
    _label = StringExt::localString(QStringLiteral("PRODUCTION_TASK"));
    updateGeometry();
    update();
}

void MainTaskButton::setWide(bool wide) {
    if (_wide == wide) return;
    _wide = wide;
    updateGeometry();
    update();
}

QSize MainTaskButton::sizeHint() const {
    // Left margin, glyph, right margin: 44 in compact form. The wide form adds a gap of 6 and the
    // label, the same offsets that paintEvent uses.
    int w = 12 + 20 + 12;
    if (_wide) w += 6 + qCeil(StringExt::getTextSize(_label, appBarFont(14)));
    return {w, 36};
}

void MainTaskButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 0x0A));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    p.setPen(QColor::fromRgba(kAppBarTextColor));
    p.setFont(IconFont::font(20));
    const QRectF glyph(12, (height() - 20) / 2.0, 20, 20);
    p.drawText(glyph, Qt::AlignCenter, IconFont::glyph(IconFont::productionTask));
    if (_wide) {
        p.setFont(appBarFont(14));
        p.drawText(QRectF(glyph.right() + 6, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, _label);
    }
}

void MainTaskButton::enterEvent(QEnterEvent*) {
    _hovered = true;
    update();
}
void MainTaskButton::leaveEvent(QEvent*) {
    _hovered = false;
    update();
}
void MainTaskButton::mouseReleaseEvent(QMouseEvent* e) {
    // The signal goes out on release despite its name. Qt delivers the release to the widget that
    // was pressed, so dragging off the button before letting go cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit pressed();
}

// ---- MainMenuItem

MainMenuItem::MainMenuItem(const ItemModel& item, Kind kind, bool connected, QWidget* parent)
    : QWidget(parent), _item(item), _kind(kind), _connected(connected) {
    setObjectName(QStringLiteral("mainMenuItem"));
    setEnabled(item.enabled);
    if (item.enabled) setCursor(Qt::PointingHandCursor);
    setFixedHeight(kind == Kind::file ? 36 : 34);
}

QSize MainMenuItem::sizeHint() const { return {100, height()}; }

void MainMenuItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_hovered && _item.enabled) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 0x0A));
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 4, 4);
    }
    const QColor color = QColor::fromRgba(_item.enabled ? kAppBarTextColor : kMenuDisabledColor);
    p.setFont(menuItemFont());
    p.setPen(color);
    const QRectF area = QRectF(rect()).adjusted(14, 0, -14, 0);
    // File entries put the title at the left and the shortcut at the right of the same area, with
    // no eliding; the menu width from fileMenuWidth has to leave room for both.
    if (_kind == Kind::file) {
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, _item.title);
        if (_item.shortcut) p.drawText(area, Qt::AlignRight | Qt::AlignVCenter, *_item.shortcut);
        return;
    }
    double reserve = 0;
    QString connected;
    if (_connected) {
        connected = StringExt::localString(QStringLiteral("CONNECTED"));
        // Room for the mark after the title: a gap of 3, 8 for the dot, 4 before the text, then
        // the text. The drawing below uses the same sums: x starts 3 after the title, and the text
        // starts at x + 12.
        reserve = 3 + 8 + 4 + StringExt::getTextSize(connected, menuItemFont());
    }
    // The title is shortened before the mark is placed, so a long machine name gives way and the
    // mark stays visible. The metrics are those of the font set on the painter above.
    const QString title = p.fontMetrics().elidedText(_item.title, Qt::ElideRight, int(area.width() - reserve));
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, title);
    if (_connected) {
        const double x = area.left() + p.fontMetrics().horizontalAdvance(title) + 3;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kMenuConnectedColor));
        p.drawEllipse(QPointF(x + 4, height() / 2.0), 3, 3);
        p.setPen(QColor::fromRgba(kMenuConnectedColor));
        p.drawText(QRectF(x + 12, 0, area.right() - x - 12, height()), Qt::AlignLeft | Qt::AlignVCenter, connected);
    }
}

void MainMenuItem::enterEvent(QEnterEvent*) {
    _hovered = true;
    update();
}
void MainMenuItem::leaveEvent(QEvent*) {
    _hovered = false;
    update();
}
void MainMenuItem::mouseReleaseEvent(QMouseEvent* e) {
    // A release outside the entry cancels the choice, as on the task button.
    if (!_item.enabled || e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
    emit chosen(_item);
}

// ---- MainAppBar

MainAppBar::MainAppBar(QWidget* parent)
    : QWidget(parent), _background(QStringLiteral(":/assets/images/bg/nav_background.png")) {
    setObjectName(QStringLiteral("mainAppBar"));
    setFixedHeight(kHeight);
}

void MainAppBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(kAppBarColor));
    // A missing image leaves the plain colour; the check also keeps the scaling below from
    // dividing by a height of zero.
    if (!_background.isNull()) {
        // At the bar's height, its own proportions, against the right end.
        const double w = _background.width() * double(height()) / _background.height();
        p.drawImage(QRectF(width() - w, 0, w, height()), _background);
    }
}

void MainAppBar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const bool wide = width() > kWideAbove;
    // The signal marks a crossing of the threshold, not each resize, so dragging the window's edge
    // does not relayout the bar's items all the time. A width of exactly kWideAbove still counts
    // as compact.
    if (wide == _wide) return;
    _wide = wide;
    emit wideChanged(wide);
}

// ---- MainWindowWidget

double MainWindowWidget::fileMenuWidth(const QList<ItemModel>& items) {
    const QFont f = menuItemFont();
    double width = 130;
    for (const ItemModel& i : items) {
        const double sum = StringExt::getTextSize(i.title, f) + StringExt::getTextSize(i.shortcut.value_or(QString()), f);
        // The spare 10 becomes part of the width later rows are compared with. Sums of 150 and
        // then 158 give 160, since 158 no longer exceeds it; 150 and then 165 give 160 and then
        // 175. Rows up to 130 leave the minimum as it is.
        if (sum > width) width = sum + 10;
    }
    return width;
}

double MainWindowWidget::listMenuWidth(const QList<ItemModel>& items, double connectedExtra) {
    const QFont f = menuItemFont();
    double width = 48;
    for (int n = 0; n < items.size(); ++n) {
        // The extra goes to the first row alone, because that is the row menuEntries marks as
        // connected.
        const double w = StringExt::getTextSize(items[n].title, f) + (n == 0 ? connectedExtra : 0);
        if (w > width) width = w;
    }
    return width;
}

double MainWindowWidget::menuHeight(int items, double maxHeight) {
    return std::min(PopoverButtons::listHeight(items), maxHeight);
}

QWidget* MainWindowWidget::buildDesignPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("designPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DesignShellWidget(page));
    return page;
}

MainWindowWidget::MainWindowWidget(MainWindowController* controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    setObjectName(QStringLiteral("mainWindowView"));
    controller->context = this;
    // onInit has to leave a focus node behind, since the next lines use it without a check.
    if (!controller->focusNode) controller->onInit();  // built without a route (tools)
    QWidget* root = controller->focusNode;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(root);
    root->setParent(this);

    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _appBar = new MainAppBar(root);
    auto* bar = new QHBoxLayout(_appBar);
    bar->setContentsMargins(12, 0, 0, 0);
    bar->setSpacing(0);
    _file = makeMenu(QStringLiteral("FILE"), MainMenuItem::Kind::file, &_fileTitle);
    bar->addWidget(_file);

    // Equipment and Help share this holder so that the guide can point at both as one target.
    _anchorHelp = new QWidget(_appBar);
    _anchorHelp->setObjectName(QStringLiteral("guideAnchorHelp"));
    auto* helpRow = new QHBoxLayout(_anchorHelp);
    helpRow->setContentsMargins(0, 0, 0, 0);
    helpRow->setSpacing(0);
    _equipment = makeMenu(QStringLiteral("EQUIPMENT"), MainMenuItem::Kind::equipment, &_equipmentTitle);
    _help = makeMenu(QStringLiteral("HELP"), MainMenuItem::Kind::help, &_helpTitle);
    helpRow->addWidget(_equipment);
    helpRow->addWidget(_help);
    bar->addWidget(_anchorHelp);
    bar->addStretch(1);

    _task = new MainTaskButton(_appBar);
    connect(_task, &MainTaskButton::pressed, this, [this] { _controller->_onMakingTaskPress(this); });
    bar->addWidget(_task);
    bar->addSpacing(12);

    _anchorTabs = new QWidget(_appBar);
    _anchorTabs->setObjectName(QStringLiteral("guideAnchorTabs"));
    auto* tabRow = new QHBoxLayout(_anchorTabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    // The overlap makes the cards meet exactly. Two compact tabs of 64 sit at 0 and 44; their
    // cards, inset by 10, run from 10 to 54 and from 54 to 98.
    tabRow->setSpacing(-20);  // neighbours share the room of the flared feet
    for (int i = 0; i < MainWindowController::kTabCount; ++i) {
        _tabs[i] = new MainTabItem(controller, i, _anchorTabs);
        tabRow->addWidget(_tabs[i]);
    }
    bar->addWidget(_anchorTabs);

    _anchorUser = new QWidget(_appBar);
    _anchorUser->setObjectName(QStringLiteral("guideAnchorUser"));
    auto* userRow = new QHBoxLayout(_anchorUser);
    userRow->setContentsMargins(0, 0, 0, 0);
    _user = new UserInfoView(_anchorUser);
    userRow->addWidget(_user);
    bar->addWidget(_anchorUser);
    column->addWidget(_appBar);
    // Called once the three anchors exist, because it registers them with the guide.
    putGuideTargets();

    // The pages are made once; only the cloud space lives just while its tab is shown.
    _design = buildDesignPage(nullptr);
    auto* material = MaterialBinding::dependencies();
    _materialController = material;
    _material = new MaterialNewWidget(qobject_cast<MaterialNewController*>(material));
    // The page owns its controller from here on, so the two are destroyed together.
    material->setParent(_material);
    material->onInit();
    _spaceHolder = new QWidget();
    _spaceHolder->setObjectName(QStringLiteral("spaceHolder"));
    auto* spaceLayout = new QVBoxLayout(_spaceHolder);
    spaceLayout->setContentsMargins(0, 0, 0, 0);
    Application* app = Application::instance();
    // The keyboard is passed on when an application object exists; without one the pages get null.
    _pages = new ExtractTabBarView(_design, _material, _spaceHolder, root, app ? &app->keyboard() : nullptr);
    column->addWidget(_pages, 1);

    connect(_appBar, &MainAppBar::wideChanged, this, &MainWindowWidget::applyWide);
    // wideChanged reports changes and nothing else, so the starting state is applied by hand. The
    // same holds for the first showTab below.
    applyWide(_appBar->isWide());
    connect(&controller->tabIndex, &RxBase::changed, this, [this] { showTab(_controller->tabIndex.value()); });
    showTab(controller->tabIndex.value());

    controller->registerRefresh(MainWindowController::kMainWindowView, this, [this] { refreshView(); });
    controller->registerRefresh(MainWindowController::kNavigatorMenus, this, [this] { refreshMenus(); });
    controller->registerRefresh(MainWindowController::kTabItem, this, [this] { refreshTabs(); });
    // Shortcuts work while this node has the focus, so it takes it as soon as the window is built.
    root->setFocus(Qt::OtherFocusReason);
}

// Runs before QWidget's destructor deletes the children, so both controllers get onClose while
// their pages still exist. The space controller is there if the window closes with that tab open.
MainWindowWidget::~MainWindowWidget() {
    if (_spaceController) _spaceController->onClose();
    if (_materialController) _materialController->onClose();
}

// Hands back the title label through `title` so the refresh methods can reach it. The button
// receives a callback instead of a list, which lets the entries follow the controller's state at
// the time of opening.
PopoverButton* MainWindowWidget::makeMenu(const QString& titleKey, MainMenuItem::Kind kind, QLabel** title) {
    auto* trigger = new QLabel(StringExt::localString(titleKey));
    // The untranslated key travels with the label, because the shown text cannot be translated
    // again into another language.
    trigger->setProperty("titleKey", titleKey);
    trigger->setAlignment(Qt::AlignCenter);
    trigger->setContentsMargins(10, 0, 10, 0);
    trigger->setFont(appBarFont(14));
    // The same colour as kAppBarTextColor, written out for the style sheet; the two have to be
    // changed together.
    trigger->setStyleSheet(QStringLiteral("color:#131313;"));
    *title = trigger;
    PopoverButton::Options o;
    o.buttonMinWidth = 48;
    o.buttonHeight = 42;
    auto* button = new PopoverButton([this, kind] { return menuEntries(kind); }, trigger, o, _appBar);
    button->setObjectName(QStringLiteral("menu_") + titleKey);
    return button;
}

// Runs as the callback of a menu button and also sets that button's popover limits. It reads
// _file, _equipment and _help, which are assigned after makeMenu returns, so it must not run while
// the buttons are being constructed.
QList<QWidget*> MainWindowWidget::menuEntries(MainMenuItem::Kind kind) {
    QList<ItemModel> items;
    switch (kind) {
    case MainMenuItem::Kind::file: items = _controller->fileItems(); break;
    case MainMenuItem::Kind::equipment: items = _controller->deviceItems(); break;
    case MainMenuItem::Kind::help: items = _controller->helpItems(); break;
    }
    // The CONNECTED mark is read at each opening.
    const bool connected = kind == MainMenuItem::Kind::equipment && !DeviceManager::instance().devices.isEmpty();
    double width = 0, maxHeight = kListMenuMaxHeight;
    if (kind == MainMenuItem::Kind::file) {
        width = fileMenuWidth(items);
        maxHeight = kFileMenuMaxHeight;
    } else {
        // Equipment reserves room for the mark whether or not a machine is connected, so the
        // menu's width does not depend on the connection.
        const double extra = kind == MainMenuItem::Kind::equipment
                                 ? 3 + StringExt::getTextSize(StringExt::localString(QStringLiteral("CONNECTED")), menuItemFont())
                                 : 0;
        width = listMenuWidth(items, extra);
    }
    PopoverButton* button = kind == MainMenuItem::Kind::file ? _file : kind == MainMenuItem::Kind::equipment ? _equipment : _help;
    // The entries are built first at each opening, so the limits follow the texts of this opening.
    BoxConstraints c;
    // The 50 covers the entry's side margins of 14 each and leaves 22. For a title of 80 and a
    // mark text of 70, the width is 80 + 73 = 153 and the limit 203; the text area of 175 then
    // holds the 80 + 15 + 70 = 165 that the entry paints.
    c.maxWidth = width + 50;
    c.maxHeight = maxHeight;
    button->setPopoverLimits(c, menuHeight(int(items.size()), maxHeight));
    QList<QWidget*> entries;
    for (int n = 0; n < items.size(); ++n) {
        auto* entry = new MainMenuItem(items[n], kind, connected && n == 0);
        connect(entry, &MainMenuItem::chosen, this, [this, entry](const ItemModel& item) {
            closePopover(entry);  // the popover closes before the dialog opens
            // The window is the dialog's context, not the entry, whose popover has just been
            // closed.
            _controller->onItemSelected(item.action, this);
        });
        entries << entry;
    }
    return entries;
}

// The indices 0, 5 and 6 are the guide steps whose targets are in the app bar. guideAnchor maps
// the same numbers to the same widgets, so a renumbered step must be changed in both.
void MainWindowWidget::putGuideTargets() {
    GuideCard tabs;
    tabs.index = 0;
    tabs.hasBack = false;
    tabs.cardTop = 45;
    Showcase::put(AppGuide::dartboardGuideKey, _anchorTabs, tabs);
    GuideCard user;
    user.index = 5;
    user.cardHeight = 400;
    Showcase::put(AppGuide::moreGuideKey, _anchorUser, user);
    GuideCard help;
    help.index = 6;
    help.showSkip = false;
    help.cardHeight = 400;
    Showcase::put(AppGuide::helpGuideKey, _anchorHelp, help);
}

// Null for a step that has no target in this window's bar.
QWidget* MainWindowWidget::guideAnchor(int step) const {
    switch (step) {
    case 0: return _anchorTabs;
    case 5: return _anchorUser;
    case 6: return _anchorHelp;
    default: return nullptr;
    }
}

void MainWindowWidget::applyWide(bool wide) {
    for (MainTabItem* t : _tabs) t->setWide(wide);
    _task->setWide(wide);
}

// Brings the permanent texts up to date, for instance after a language switch. Menu entries are
// left out because they are rebuilt at each opening.
void MainWindowWidget::refreshView() {
    for (QLabel* l : {_fileTitle, _equipmentTitle, _helpTitle}) {
        l->setText(StringExt::localString(l->property("titleKey").toString()));
    }
    _task->retranslate();
    _user->refresh();
    refreshTabs();
}

// Updates the File and Help titles; the Equipment title is handled by refreshView.
void MainWindowWidget::refreshMenus() {
    for (QLabel* l : {_fileTitle, _helpTitle}) l->setText(StringExt::localString(l->property("titleKey").toString()));
}

// Tabs look up their labels while measuring and painting, so a new layout and a repaint are
// enough, whether the language, the selection or a hover colour changed.
void MainWindowWidget::refreshTabs() {
    for (MainTabItem* t : _tabs) {
        t->updateGeometry();
        t->update();
    }
}

// Keeps the space page in step with the selection, then switches. Calling it again with 2 keeps
// the open page, and moving between tabs 0 and 1 creates and deletes nothing.
void MainWindowWidget::showTab(int index) {
    if (index == 2 && !_space) {
        ScreenController* c = SpaceBinding::dependencies();
        _spaceController = c;
        auto* page = new SpaceNewWidget(qobject_cast<SpaceNewController*>(c), _spaceHolder);
        // The controller becomes a child of the page before onInit, so deleting the page on
        // leaving the tab takes the controller with it.
        c->setParent(page);
        c->onInit();
        _spaceHolder->layout()->addWidget(page);
        _space = page;
    } else if (index != 2 && _space) {
        // onClose comes before the deletion, while the controller and its page are both alive. The
        // next visit builds a new pair, so state kept in the page does not survive a tab change.
        if (_spaceController) _spaceController->onClose();
        delete _space.data();
    }
    // The switch comes last: a new space page is already in its holder when the holder is shown.
    _pages->setCurrentIndex(index);
    refreshTabs();
}

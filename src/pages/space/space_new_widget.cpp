/*
 * Draws the cloud space page: a left panel with folder sections, plain rows and storage bars, and
 * a right side with a title, a search field and stacked lists. State lives in the controller;
 * clicks call its methods, and its change signals come back here and refresh or rebuild the part
 * that shows the value. The constructor first builds the left panel, the header and the content,
 * then connects the signals and fills in the first values, because the refresh methods use those
 * widgets without checking them. With a null controller the frame is still built, but nothing is
 * connected.
 */
#include "pages/space/space_new_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "foundation/tooltip/pel_tooltip.h"
#include "localization/follow_language.h"
#include "localization/string_ext.h"
#include "pages/material/material_join_draw_success.h"
#include "pages/space/space_component/space_collect_scroll_view.h"
#include "pages/space/space_component/space_menu.h"
#include "pages/space/space_component/space_trash_child_view.h"
#include "pages/space/space_component/space_trash_scroll_view.h"
#include "pages/space/space_component/space_work_library_view.h"
#include "platform/pointer_route.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/skeleton/skeleton_box.h"
#include "widgets/text_field/line_edit_binding.h"

using namespace ThemeDataExtension;

namespace {
// Packed as 0xAARRGGBB. The highlight marks what is chosen or active and fills the storage bars,
// the accent colours the used count and the recycle bin note, and the grey is for rows that are
// not chosen.
constexpr QRgb kSpaceHighlight = 0xFF1ECAD3;
constexpr QRgb kSpaceAccent = 0xFF3183FF;
constexpr QRgb kSpaceGrey = 0xFF5C636A;

QString spaceText(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }
// Style sheets here take #rrggbb, so the alpha byte is masked off and the rest is padded to six
// digits: 0xFF1ECAD3 becomes "#1ecad3". The padding matters for colours with a small red part,
// which would otherwise come out too short.
QString hexOf(QRgb c) { return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')); }
QString hexOf(const QColor& c) { return c.name(QColor::HexRgb); }

// A widget that reports presses: left presses to `onPress`, right presses (with the global
// position) to `onRightPress` and right releases inside to `onMenu`.
class SpacePressRow : public QWidget {
public:
    // Each callback may stay unset; the handlers test it before the call, so a row without a menu
    // simply swallows the right button.
    std::function<void()> onPress;
    std::function<void(QPoint)> onRightPress;
    std::function<void()> onMenu;
    using QWidget::QWidget;

protected:
    // The base handler would ignore the press and hand it to the parent. Accepting it keeps the
    // press in this row, which then also receives the matching release. A right press is reported
    // at once so that the position is stored before the release opens the menu there.
    void mousePressEvent(QMouseEvent* e) override {
        e->accept();
        if (e->button() == Qt::LeftButton && onPress) onPress();
        else if (e->button() == Qt::RightButton && onRightPress) onRightPress(e->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        // The menu opens on release and only when the pointer is still over the row, so dragging
        // off the row before letting go cancels it.
        if (e->button() == Qt::RightButton && rect().contains(e->position().toPoint()) && onMenu) onMenu();
    }
};

// The button is a square 8 pixels larger than the glyph, so size 18 gives 26 by 26. It takes no
// keyboard focus, so a click on it does not by itself pull the focus out of a text field.
QPushButton* spaceGlyphButton(char16_t glyph, int size, QWidget* parent) {
    auto* b = new QPushButton(IconFont::glyph(glyph), parent);
    b->setFont(IconFont::font(size));
    b->setFixedSize(size + 8, size + 8);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
}  // namespace

// --- storage bar --------------------------------------------------------------------------------

SpaceStorageBar::SpaceStorageBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("spaceStorageBar"));
    // Twice the corner radius of 3 used in paintEvent, which gives the bar fully round ends;
    // change both together.
    setFixedHeight(6);
}

void SpaceStorageBar::setValue(double v) {
    _value = std::clamp(v, 0.0, 1.0);
    update();
}

// Paints the grey track over the whole width, then the filled part over it from the left. With a
// width of 200 and a value of 0.25 the fill is 50 pixels wide; at 0 the method returns with just
// the track drawn.
void SpaceStorageBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFFE5E6EB));
    p.drawRoundedRect(QRectF(rect()), 3, 3);
    if (_value <= 0) return;
    p.setBrush(QColor::fromRgba(kSpaceHighlight));
    p.drawRoundedRect(QRectF(0, 0, width() * _value, height()), 3, 3);
}

// --- page ---------------------------------------------------------------------------------------

int SpaceNewWidget::columnsFor(int w) {
    // Each limit belongs to the wider step: 959 gives 3 columns, 960 gives 4, 1200 gives 5 and
    // 1440 gives 7. Six is never returned.
    if (w < 960) return 3;
    if (w < 1200) return 4;
    if (w < 1440) return 5;
    return 7;
}

// Share of the allowance in use, from 0 to 1. A missing used count is taken as 0 and a missing
// allowance as 1, so two missing values give an empty bar. 50 of 200 gives 0.25, and 30 of 20 is
// capped at 1.
double SpaceNewWidget::storageValue(std::optional<int> used, std::optional<int> allowed) {
    const double u = used.value_or(0), a = allowed.value_or(1);
    // Avoids a division by zero: with no allowance at all, anything used shows a full bar and
    // nothing used an empty one.
    if (a == 0) return u > 0 ? 1.0 : 0.0;
    return std::clamp(u / a, 0.0, 1.0);
}

SpaceNewWidget::SpaceNewWidget(SpaceNewController* controller, QWidget* parent) : QWidget(parent), _controller(controller) {
    setObjectName(QStringLiteral("spaceNewWidget"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFF5F7FA));
    setPalette(pal);
    // The kinds must be set before buildLeft, because buildSectionHead copies them into the object
    // names and click handlers of the buttons.
    _works.kind = SpaceSelectedType::worksLibrary;
    _ai.kind = SpaceSelectedType::pngLibrary;
    // Makes this controller the one the registry finds for its type. The destructor undoes this,
    // but only while the entry is still the same controller.
    if (controller) ControllerRegistry::instance().put<SpaceNewController>(controller);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    buildLeft();
    row->addWidget(_leftScroll);
    // Created before buildHeader and buildContent, which both use it as the parent of their
    // widgets.
    _right = new QWidget(this);
    auto* rightCol = new QVBoxLayout(_right);
    rightCol->setContentsMargins(0, 0, 0, 0);
    rightCol->setSpacing(0);
    buildHeader();
    rightCol->addWidget(_headerScroll);
    buildContent();
    rightCol->addWidget(_contentBox, 1);
    row->addWidget(_right, 1);

    // A child of the page that is in no layout, so it floats above both columns; refreshBanner
    // places and raises it by hand.
    _banner = new MaterialJoinDrawSuccess(
        [this] {
            if (_controller) _controller->goToDesign();
        },
        this);
    _banner->setObjectName(QStringLiteral("spaceJoinBanner"));
    _banner->hide();

    // From here on the code reads the controller directly, so a page without one stops with its
    // widgets built but unconnected and unfilled.
    if (!controller) return;
    // Connects a value's change signal with the page as context, so the connections end when the
    // page is destroyed and no handler runs on a dead page.
    auto watch = [this](RxBase& rx, auto fn) { connect(&rx, &RxBase::changed, this, fn); };
    for (SpaceSelectedType kind : {SpaceSelectedType::worksLibrary, SpaceSelectedType::pngLibrary}) {
        const bool works = kind == SpaceSelectedType::worksLibrary;
        auto rebuild = [this, kind] { rebuildSection(kind); };
        // Folder list, editing flag, expanded flag and selected id all feed the same rows, so a
        // change in one of them rebuilds the section of that kind and leaves the other alone.
        watch(works ? controller->worksFolders : controller->aiFolders, rebuild);
        watch(works ? controller->isWorksFolderEditing : controller->isAiFolderEditing, rebuild);
        watch(works ? controller->isWorksExpanded : controller->isAiExpanded, rebuild);
        watch(works ? controller->worksFolderId : controller->aiFolderId, rebuild);
    }
    // One id serves both sections and does not tell which of them holds the folder, so both are
    // rebuilt.
    watch(controller->renameFolderId, [this] {
        rebuildSection(SpaceSelectedType::worksLibrary);
        rebuildSection(SpaceSelectedType::pngLibrary);
    });
    // A new section changes the highlight of the favourites and recycle bin rows as well as the
    // list on the right. The folder rows follow their own selected ids instead.
    watch(controller->selectedType, [this] {
        refreshPlainRows();
        refreshContent();
    });
    watch(controller->isTrashChildShown, [this] { refreshContent(); });
    watch(controller->capacity, [this] { refreshStorage(); });
    watch(controller->title, [this] { _title->setText(_controller->title.value()); });
    watch(controller->isSearchActive, [this] { refreshSearchButton(); });
    watch(controller->isSkeleton, [this] { _skeleton->setVisible(_controller->isSkeleton.value()); });
    watch(controller->isJoined, [this] { refreshBanner(); });
    connect(&controller->searchController, &TextEditingController::changed, this, [this] {
        // The comparison matters while the user types: the field already holds the text then, and
        // setting it again would move the cursor to the end and drop the undo history.
        if (_search->text() != _controller->searchController.text()) _search->setText(_controller->searchController.text());
    });
    // The connections above report later changes only, so the values the controller already holds
    // are drawn once by hand.
    rebuildSection(SpaceSelectedType::worksLibrary);
    rebuildSection(SpaceSelectedType::pngLibrary);
    refreshPlainRows();
    refreshStorage();
    refreshSearchButton();
    refreshContent();
    _title->setText(controller->title.value());
    _skeleton->setVisible(controller->isSkeleton.value());
}

SpaceNewWidget::~SpaceNewWidget() {
    auto& registry = ControllerRegistry::instance();
    if (_controller) {
        // Disposing first detaches the controller from its outside sources while the page is going
        // away.
        _controller->dispose();
        // If another page has registered its own controller in the meantime, that entry must stay,
        // so the removal happens only when the registry still points to this one.
        if (registry.find<SpaceNewController>() == _controller) registry.remove<SpaceNewController>();
    }
}

SpaceNewWidget::Section& SpaceNewWidget::section(SpaceSelectedType kind) {
    // Just pngLibrary selects the AI section; every other kind, including collect, trash and none,
    // falls back to the works section.
    return kind == SpaceSelectedType::pngLibrary ? _ai : _works;
}
const SpaceNewWidget::Section& SpaceNewWidget::section(SpaceSelectedType kind) const {
    return kind == SpaceSelectedType::pngLibrary ? _ai : _works;
}
QPushButton* SpaceNewWidget::newFolderButton(SpaceSelectedType kind) const { return section(kind).add; }
QPushButton* SpaceNewWidget::arrowButton(SpaceSelectedType kind) const { return section(kind).arrow; }
QWidget* SpaceNewWidget::emptyHint(SpaceSelectedType kind) const { return section(kind).hint; }
// Returns the name fields, not the row widgets around them, in folder order. The pointers hold
// until the next rebuildSection, which clears the list and schedules the old rows for deletion.
QList<QLineEdit*> SpaceNewWidget::folderRows(SpaceSelectedType kind) const { return section(kind).rows; }
QLabel* SpaceNewWidget::usedLabel(SpaceSelectedType kind) const { return section(kind).used; }
QLabel* SpaceNewWidget::allowedLabel(SpaceSelectedType kind) const { return section(kind).allowed; }
SpaceStorageBar* SpaceNewWidget::storageBar(SpaceSelectedType kind) const { return section(kind).bar; }

// --- left panel ---------------------------------------------------------------------------------

void SpaceNewWidget::buildLeft() {
    _leftScroll = new QScrollArea(this);
    _leftScroll->setObjectName(QStringLiteral("spaceLeftScroll"));
    _leftScroll->setFixedWidth(kLeftWidth);
    _leftScroll->setFrameShape(QFrame::NoFrame);
    _leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel grows with the viewport, which lets the stretch further down push the storage
    // block to the bottom; when the content is taller than the viewport, the panel scrolls
    // instead.
    _leftScroll->setWidgetResizable(true);
    _left = new QWidget();
    _left->setObjectName(QStringLiteral("spaceLeftPanel"));
    _left->setAutoFillBackground(true);
    QPalette pal = _left->palette();
    pal.setColor(QPalette::Window, Qt::white);
    _left->setPalette(pal);
    auto* col = new QVBoxLayout(_left);
    col->setContentsMargins(12, 16, 12, 0);
    col->setSpacing(4);
    // Builds both sections the same way and stores their widgets in the Section, where
    // rebuildSection later finds the buttons, the hint and the rows box. The rows box stays empty
    // here.
    for (Section* s : {&_works, &_ai}) {
        const bool works = s == &_works;
        col->addWidget(buildSectionHead(*s, works ? QStringLiteral("MY_PROJECTS") : QStringLiteral("AI_COLLECTION")));
        auto* hint = new QLabel(_left);
        followText(hint, works ? QStringLiteral("THE_WORK_LIBRARY_IS_EMPTY") : QStringLiteral("THE_IMAGE_LIBRARY_IS_EMPTY"));
        hint->setObjectName(works ? QStringLiteral("worksEmptyHint") : QStringLiteral("aiEmptyHint"));
        hint->setFixedHeight(32);
        hint->setAlignment(Qt::AlignCenter);
        hint->setStyleSheet(QStringLiteral("background:#F2F3F5;border-radius:4px;color:#86909C;font-size:12px;"));
        s->hint = hint;
        col->addWidget(hint);
        s->rowsBox = new QWidget(_left);
        s->rowsLayout = new QVBoxLayout(s->rowsBox);
        s->rowsLayout->setContentsMargins(0, 0, 0, 0);
        s->rowsLayout->setSpacing(2);
        col->addWidget(s->rowsBox);
        col->addSpacing(8);
    }
    _collectRow = buildPlainRow(QStringLiteral("collectRow"), IconFont::starFilled, QStringLiteral("FAVORITES"));
    // The cast holds because buildPlainRow creates a SpacePressRow and merely returns it as a
    // QWidget; it has to change if that method ever builds another type.
    static_cast<SpacePressRow*>(_collectRow)->onPress = [this] {
        if (_controller) _controller->selectCollect();
    };
    col->addWidget(_collectRow);
    _trashRow = buildPlainRow(QStringLiteral("trashRow"), IconFont::taskDelete, QStringLiteral("TRASH_BIN"));
    auto* trash = static_cast<SpacePressRow*>(_trashRow);
    trash->onPress = [this] {
        if (_controller) _controller->selectTrash();
    };
    trash->onRightPress = [this](QPoint at) {
        if (_controller) _controller->menuPosition = at;
    };
    trash->onMenu = [this] {
        if (!_controller) return;
        // The menu entry can be chosen after the controller is gone, so the action holds a guarded
        // pointer and checks it again when it runs.
        QPointer<SpaceNewController> c = _controller;
        SpaceMenu::show(this, c->menuPosition, {{QStringLiteral("CLEAR_ALL_"), [c] {
                                                     if (c) c->trashEmpty();
                                                 }}});
    };
    col->addWidget(_trashRow);
    col->addStretch(1);
    auto* storage = new QWidget(_left);
    storage->setObjectName(QStringLiteral("spaceStorage"));
    storage->setFixedHeight(kStorageHeight);
    auto* sc = new QVBoxLayout(storage);
    sc->setContentsMargins(0, 12, 0, 24);
    sc->addStretch();
    sc->addWidget(buildStorage(_works, QStringLiteral("MY_PROJECTS_STORAGE")));
    sc->addSpacing(16);
    sc->addWidget(buildStorage(_ai, QStringLiteral("AI_COLLECTION_STORAGE")));
    col->addWidget(storage);
    _leftScroll->setWidget(_left);

    // The skeleton covers the panel while the first loads run.
    _skeleton = new QWidget(_leftScroll);
    _skeleton->setObjectName(QStringLiteral("spaceLeftSkeleton"));
    // Filled with the panel's own white palette, since a child widget without a background would
    // let the unfinished panel show through.
    _skeleton->setAutoFillBackground(true);
    _skeleton->setPalette(pal);
    auto* sk = new QVBoxLayout(_skeleton);
    sk->setContentsMargins(12, 16, 12, 16);
    sk->setSpacing(10);
    for (int h : {28, 32, 32, 32, 28, 32, 32, 32, 32})
        sk->addWidget([&] {
            auto* b = new SkeletonBox(6, _skeleton);
            b->setFixedHeight(h);
            return b;
        }());
    sk->addStretch();
    // No layout sizes the skeleton, so eventFilter follows the scroll area's resizes. The filter
    // is installed last because it uses the skeleton without a check.
    _leftScroll->installEventFilter(this);
}

QWidget* SpaceNewWidget::buildSectionHead(Section& s, const QString& titleKey) {
    auto* head = new QWidget(_left);
    head->setFixedHeight(36);
    auto* h = new QHBoxLayout(head);
    h->setContentsMargins(4, 0, 0, 0);
    h->setSpacing(2);
    auto* title = new QLabel(head);
    followText(title, titleKey);
    title->setStyleSheet(QStringLiteral("color:#1D2129;font-size:14px;font-weight:600;"));
    h->addWidget(title, 1);
    // Copied so that the handlers below capture a plain value and not a reference to the section.
    const SpaceSelectedType kind = s.kind;
    s.add = spaceGlyphButton(IconFont::newFolder, 18, head);
    s.add->setObjectName(kind == SpaceSelectedType::pngLibrary ? QStringLiteral("aiNewFolder") : QStringLiteral("worksNewFolder"));
    connect(s.add, &QPushButton::clicked, this, [this, kind] {
        if (!_controller) return;
        const auto& folders = kind == SpaceSelectedType::pngLibrary ? _controller->aiFolders : _controller->worksFolders;
        // From 20 folders on the button is faded and does nothing.
        if (folders.value().size() >= SpaceNewController::kMaxFolders) return;
        _controller->newFolder(kind);
    });
    h->addWidget(s.add);
    s.arrow = spaceGlyphButton(IconFont::dropArrowOpen, 14, head);
    s.arrow->setObjectName(kind == SpaceSelectedType::pngLibrary ? QStringLiteral("aiArrow") : QStringLiteral("worksArrow"));
    s.arrow->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:#86909C;}"));
    connect(s.arrow, &QPushButton::clicked, this, [this, kind] {
        if (!_controller) return;
        // Only the value is flipped here. Its change signal runs rebuildSection, which swaps the
        // arrow glyph and shows or hides the rows.
        Rx<bool>& open = kind == SpaceSelectedType::pngLibrary ? _controller->isAiExpanded : _controller->isWorksExpanded;
        open.set(!open.value());
    });
    h->addWidget(s.arrow);
    return head;
}

// Builds one storage line with its bar and keeps the used label, the allowed label and the bar in
// the section. They start at zero and refreshStorage fills them later.
QWidget* SpaceNewWidget::buildStorage(Section& s, const QString& labelKey) {
    auto* box = new QWidget(_left);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(4, 0, 4, 0);
    col->setSpacing(8);
    auto* line = new QHBoxLayout();
    line->setSpacing(0);
    auto* label = new QLabel(box);
    label->setObjectName(QStringLiteral("storageLabel"));
    label->setStyleSheet(QStringLiteral("color:#86909C;font-size:12px;"));
    label->setMinimumWidth(20);
    auto* tip = new PelTooltip(label, {}, box);
    // The label is cut to 140 pixels and the tooltip keeps the whole sentence. Both are set from
    // one translated text in the same place, so they cannot end up in different languages.
    followLanguage(label, [label, tip, labelKey] {
        const QString text = StringExt::localString(labelKey);
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 140));
        tip->setMessage(text);
    });
    line->addWidget(tip, 1);
    s.used = new QLabel(QStringLiteral("0"), box);
    s.used->setObjectName(QStringLiteral("storageUsed"));
    s.used->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(hexOf(kSpaceAccent)));
    line->addWidget(s.used);
    s.allowed = new QLabel(QStringLiteral("/0"), box);
    s.allowed->setObjectName(QStringLiteral("storageAllowed"));
    s.allowed->setStyleSheet(QStringLiteral("color:#86909C;font-size:12px;"));
    line->addWidget(s.allowed);
    col->addLayout(line);
    s.bar = new SpaceStorageBar(box);
    col->addWidget(s.bar);
    return box;
}

QWidget* SpaceNewWidget::buildPlainRow(const QString& objectName, char16_t glyph, const QString& textKey) {
    auto* row = new SpacePressRow(_left);
    row->setObjectName(objectName);
    row->setFixedHeight(kRowHeight);
    row->setCursor(Qt::PointingHandCursor);
    // Lets this QWidget subclass paint the background that refreshPlainRows sets through a style
    // sheet.
    row->setAttribute(Qt::WA_StyledBackground);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(8, 0, 8, 0);
    h->setSpacing(8);
    auto* icon = new QLabel(IconFont::glyph(glyph), row);
    icon->setObjectName(QStringLiteral("rowIcon"));
    icon->setFont(IconFont::font(16));
    h->addWidget(icon);
    auto* text = new QLabel(row);
    text->setObjectName(QStringLiteral("rowText"));
    followText(text, textKey);
    h->addWidget(text, 1);
    return row;
}

void SpaceNewWidget::refreshPlainRows() {
    // Without a controller the kind is none, which matches neither row, so both are drawn as not
    // selected.
    const SpaceSelectedType selected = _controller ? _controller->selectedType.value() : SpaceSelectedType::none;
    for (auto [row, kind] : {std::pair{_collectRow, SpaceSelectedType::collect}, std::pair{_trashRow, SpaceSelectedType::trash}}) {
        const bool on = selected == kind;
        // The background is tied to the row's object name so that it does not spread to the
        // labels, while the QLabel rule colours icon and text together. The object name set in
        // buildPlainRow is therefore part of the styling.
        row->setStyleSheet(QStringLiteral("#%1{background:%2;border-radius:4px;} QLabel{color:%3;font-size:14px;}")
                               .arg(row->objectName(), on ? hexOf(primaryFillColor20()) : QStringLiteral("transparent"),
                                    hexOf(on ? kSpaceHighlight : kSpaceGrey)));
        // The icon keeps its glyph font.
        row->findChild<QLabel*>(QStringLiteral("rowIcon"))->setFont(IconFont::font(16));
    }
}

// Needs a controller; rebuildSection checks for one before calling. At the folder limit only the
// colour and cursor change: the button stays enabled, and its click handler does its own count
// before acting.
void SpaceNewWidget::refreshNewFolderButton(SpaceSelectedType kind) {
    Section& s = section(kind);
    const auto& folders = kind == SpaceSelectedType::pngLibrary ? _controller->aiFolders : _controller->worksFolders;
    const bool full = folders.value().size() >= SpaceNewController::kMaxFolders;
    const QColor c = full ? primaryColor20() : kLightThemeData().primaryColor;
    s.add->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:%1;}").arg(hexOf(c)));
    s.add->setCursor(full ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

// Throws away all rows of one section and builds them again from the controller's current values.
// No row is updated in place, so anything a row must keep across a rebuild has to live in the
// controller.
void SpaceNewWidget::rebuildSection(SpaceSelectedType kind) {
    if (!_controller) return;
    Section& s = section(kind);
    const bool png = kind == SpaceSelectedType::pngLibrary;
    const QList<UserSpaceFoldersModel> folders = (png ? _controller->aiFolders : _controller->worksFolders).value();
    const bool editing = (png ? _controller->isAiFolderEditing : _controller->isWorksFolderEditing).value();
    const bool open = (png ? _controller->isAiExpanded : _controller->isWorksExpanded).value();
    const QString selectedId = (png ? _controller->aiFolderId : _controller->worksFolderId).value();
    refreshNewFolderButton(kind);
    s.arrow->setText(IconFont::glyph(open ? IconFont::dropArrowOpen : IconFont::dropArrowClosed));
    // The hint shows only in an open section with no folders and no edit under way; folding the
    // section hides it together with the rows.
    s.hint->setVisible(folders.isEmpty() && !editing && open);
    s.rowsBox->setVisible(open);
    // Rows go later: a row may be the sender of what rebuilt it.
    for (QWidget* old : s.rowsBox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Hidden and taken out of the layout at once, because deletion waits for the event loop.
        // Direct children are enough, as each row deletes its own name field. Rows left from a
        // rebuild just before may turn up again here, and a second deleteLater on them does no
        // harm.
        old->hide();
        s.rowsLayout->removeWidget(old);
        old->deleteLater();
    }
    // The list points at the fields of the rows just scheduled for deletion, so it is emptied
    // before the new ones are added.
    s.rows.clear();
    const QString renaming = _controller->renameFolderId.value();
    for (const UserSpaceFoldersModel& folder : folders) {
        const QString id = folder.id.value_or(QString());
        // A folder without an id gets an empty string here. The test for an empty selected id
        // keeps such a folder from lighting up when nothing is selected; the rename test below
        // works the same way.
        const bool chosen = !selectedId.isEmpty() && id == selectedId;
        const bool enabled = !renaming.isEmpty() && id == renaming;
        auto* row = new SpacePressRow(s.rowsBox);
        row->setObjectName(QStringLiteral("folderRow"));
        row->setFixedHeight(kRowHeight);
        row->setCursor(Qt::PointingHandCursor);
        row->setAttribute(Qt::WA_StyledBackground);
        row->setStyleSheet(QStringLiteral("#folderRow{background:%1;border-radius:4px;}")
                               .arg(chosen ? hexOf(primaryFillColor20()) : QStringLiteral("transparent")));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(8, 2, 8, 2);
        auto* edit = new QLineEdit(row);
        edit->setObjectName(QStringLiteral("folderName"));
        // The stored name at every rebuild; plain text, never interpreted.
        edit->setText(folder.spaceName.value_or(QString()));
        edit->setEnabled(enabled);
        // Counts characters, and also shortens what was set above: a stored name of more than 80
        // appears cut in the field.
        edit->setMaxLength(80);
        // While the row is not being renamed, the field lets the mouse through to the row beneath,
        // so a click on the name selects the folder or opens its menu. During a rename the field
        // takes the mouse itself, for placing the cursor.
        edit->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
        edit->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;font-size:14px;color:%1;border:%2;border-radius:4px;}")
                                .arg(hexOf(chosen ? kSpaceHighlight : kSpaceGrey),
                                     enabled ? QStringLiteral("1px solid ") + hexOf(kSpaceHighlight) : QStringLiteral("none")));
        h->addWidget(edit);
        // Captures a copy of the folder, so the handler does not depend on the controller's list
        // staying as it was when the row was built.
        row->onPress = [this, folder, png] {
            if (!_controller) return;
            if (png) _controller->selectAiFolder(folder);
            else _controller->selectWorksFolder(folder);
        };
        // Stores the position and the section on the press; openFolderMenu reads the position on
        // the release that follows.
        row->onRightPress = [this, kind](QPoint at) {
            if (!_controller) return;
            _controller->menuPosition = at;
            _controller->menuType = kind;
        };
        row->onMenu = [this, kind, id] { openFolderMenu(kind, id); };
        if (enabled) {
            // textEdited fires for the user's typing and not for setText, so the stored name shown
            // at a rebuild never lands in newFolderName by itself.
            connect(edit, &QLineEdit::textEdited, this, [this](const QString& t) {
                if (_controller) _controller->newFolderName.set(t);
            });
            QPointer<QLineEdit> e(edit);
            // Return and a press outside both end the rename, and both can happen for the same
            // field. Disabling the field before endRename makes it run once: the second call finds
            // it disabled and returns.
            auto end = [this, kind, e] {
                if (!_controller || !e || !e->isEnabled()) return;
                e->setEnabled(false);
                _controller->endRename(kind);
            };
            connect(edit, &QLineEdit::returnPressed, this, end);
            // Listens to presses beyond this field and maps the global position into it, so a
            // press inside only moves the cursor while one elsewhere finishes the rename. With the
            // field as context the connection ends when the row is deleted.
            connect(&PointerRoute::instance(), &PointerRoute::pressed, edit, [e, end](const PointerPress& press) {
                if (e && !e->rect().contains(e->mapFromGlobal(press.globalPosition.toPoint()))) end();
            });
            // Focus is given after a short delay. The field is the timer's context, so a rebuild
            // that deletes the row in between also cancels the focus request.
            QTimer::singleShot(kRenameFocusMs, edit, [e] {
                if (e) e->setFocus(Qt::OtherFocusReason);
            });
        }
        s.rowsLayout->addWidget(row);
        // A widget created under a parent that is already on screen starts hidden, so each new row
        // is shown explicitly.
        row->show();
        s.rows << edit;
    }
}

void SpaceNewWidget::openFolderMenu(SpaceSelectedType kind, const QString& folderId) {
    if (!_controller) return;
    // The menu actions may run after the page's controller is gone, so they keep a guarded pointer
    // and copies of the kind and the folder id.
    QPointer<SpaceNewController> c = _controller;
    SpaceMenu::show(this, c->menuPosition,
                    {{QStringLiteral("RENAME"),
                      [c, folderId] {
                          if (!c) return;
                          // Cleared before the rename starts, so text typed in an earlier rename
                          // cannot be taken for the new name of this folder.
                          c->newFolderName.set(QString());
                          c->startRename(folderId);
                      }},
                     {QStringLiteral("DELETE"), [c, kind, folderId] {
                          if (!c) return;
                          // Set again from the captured kind, because menuType is shared and a
                          // right press in the other section would overwrite it.
                          c->menuType = kind;
                          c->deletedFolder(folderId);
                      }}});
}

void SpaceNewWidget::refreshStorage() {
    const UserSpaceCapacity cap = _controller ? _controller->capacity.value() : UserSpaceCapacity{};
    auto fill = [](Section& s, std::optional<int> used, std::optional<int> allowed) {
        // Absent counters show 0 (before the first answer, or after a failed one).
        s.used->setText(QString::number(used.value_or(0)));
        // The labels show the raw counts while only the bar is capped: 12 used of 10 reads "12/10"
        // beside a full bar.
        s.allowed->setText(QStringLiteral("/") + QString::number(allowed.value_or(0)));
        s.bar->setValue(storageValue(used, allowed));
    };
    // The works section takes the material counters and the AI section the image counters; each
    // pair is the used count followed by the allowance.
    fill(_works, cap.materialQuantity, cap.materialCount);
    fill(_ai, cap.imgQuantity, cap.imgCount);
}

// --- header -------------------------------------------------------------------------------------

void SpaceNewWidget::buildHeader() {
    _headerScroll = new QScrollArea(_right);
    _headerScroll->setObjectName(QStringLiteral("spaceHeaderScroll"));
    _headerScroll->setFixedHeight(kHeaderHeight);
    _headerScroll->setFrameShape(QFrame::NoFrame);
    _headerScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _headerScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The header stretches with the window until it reaches the minimum width set at the end of
    // this method; below that it scrolls sideways.
    _headerScroll->setWidgetResizable(true);
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("spaceHeader"));
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, Qt::white);
    header->setPalette(pal);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(24, 0, 24, 0);
    _title = new QLabel(header);
    _title->setObjectName(QStringLiteral("spaceTitle"));
    // Shows the title literally, so characters that look like markup are not interpreted.
    _title->setTextFormat(Qt::PlainText);
    _title->setStyleSheet(QStringLiteral("color:#1D2129;font-size:18px;font-weight:600;"));
    h->addWidget(_title, 1);
    _searchBox = new QWidget(header);
    _searchBox->setObjectName(QStringLiteral("searchBox"));
    _searchBox->setAttribute(Qt::WA_StyledBackground);
    _searchBox->setFixedHeight(36);
    _searchBox->setMinimumWidth(380);
    _searchBox->setMaximumWidth(580);
    _searchBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* sh = new QHBoxLayout(_searchBox);
    sh->setContentsMargins(12, 0, 0, 0);
    sh->setSpacing(0);
    _search = new QLineEdit(_searchBox);
    _search->setObjectName(QStringLiteral("searchField"));
    _search->setFrame(false);
    followLanguage(_search, [this] { _search->setPlaceholderText(spaceText("SEARCH_FOR_MY_WORKS")); });
    _search->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;font-size:14px;}"));
    if (_controller) {
        // The field takes over the text the controller already holds before the two are bound
        // together.
        _search->setText(_controller->searchController.text());
        new LineEditBinding(_search, &_controller->searchController);
    }
    // Focus changes reach the controller through eventFilter, which sets the search-active flag
    // that colours the box and the button.
    _search->installEventFilter(this);
    connect(_search, &QLineEdit::returnPressed, this, [this] {
        if (_controller) _controller->search();
    });
    sh->addWidget(_search, 1);
    _searchButton = new QPushButton(IconFont::glyph(IconFont::searchDevice), _searchBox);
    _searchButton->setObjectName(QStringLiteral("searchButton"));
    _searchButton->setFont(IconFont::font(18));
    _searchButton->setFixedSize(54, 36);
    _searchButton->setCursor(Qt::PointingHandCursor);
    // Without this a click on the button would take the focus from the field, and the box would
    // lose its active look.
    _searchButton->setFocusPolicy(Qt::NoFocus);
    connect(_searchButton, &QPushButton::clicked, this, [this] {
        if (_controller) _controller->search();
    });
    sh->addWidget(_searchButton);
    h->addWidget(_searchBox, 1);
    // 628 in all: 200 left for the title, 380 for the search box's minimum and 48 for the two side
    // margins of 24. Keep it in step with those values.
    header->setMinimumWidth(200 + 380 + 48);
    _headerScroll->setWidget(header);
}

void SpaceNewWidget::refreshSearchButton() {
    const bool active = _controller && _controller->isSearchActive.value();
    _searchBox->setStyleSheet(QStringLiteral("#searchBox{background:white;border:1px solid %1;border-radius:4px;}")
                                  .arg(active ? hexOf(kSpaceHighlight) : QStringLiteral("#E5E6EB")));
    _searchButton->setStyleSheet(QStringLiteral("QPushButton{border:none;border-top-right-radius:4px;border-bottom-right-radius:4px;"
                                                "background:%1;color:%2;}")
                                     .arg(active ? hexOf(kSpaceHighlight) : QStringLiteral("#F2F3F5"),
                                          active ? QStringLiteral("white") : QStringLiteral("#86909C")));
}

// Only observes: after updating the controller or the skeleton it returns the base result, so the
// field and the scroll area still handle their events as usual.
bool SpaceNewWidget::eventFilter(QObject* watched, QEvent* e) {
    if (watched == _search && _controller) {
        if (e->type() == QEvent::FocusIn) _controller->searchFocus(true);
        else if (e->type() == QEvent::FocusOut) _controller->searchFocus(false);
    }
    if (watched == _leftScroll && e->type() == QEvent::Resize) _skeleton->setGeometry(_leftScroll->rect());
    return QWidget::eventFilter(watched, e);
}

// --- content ------------------------------------------------------------------------------------

void SpaceNewWidget::buildContent() {
    _contentBox = new QWidget(_right);
    _contentBox->setObjectName(QStringLiteral("spaceContent"));
    // The margins sit on the box; a stacked layout would ignore its own.
    auto* boxLayout = new QVBoxLayout(_contentBox);
    auto* host = new QWidget(_contentBox);
    boxLayout->addWidget(host);
    // The outer stack switches between works, favourites and the recycle bin block; the block
    // holds a second stack for the bin itself and the contents of one deleted folder.
    _contentStack = new QStackedLayout(host);
    _work = new SpaceWorkLibraryView(_controller, host);
    _collect = new SpaceCollectScrollView(_controller, host);
    _trashBlock = new QWidget(host);
    _trashBlock->setObjectName(QStringLiteral("spaceTrashBlock"));
    auto* col = new QVBoxLayout(_trashBlock);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(25);
    auto* line = new QHBoxLayout();
    _back = spaceGlyphButton(IconFont::back, 18, _trashBlock);
    _back->setObjectName(QStringLiteral("trashBack"));
    _back->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:#1D2129;}"));
    connect(_back, &QPushButton::clicked, this, [this] {
        if (_controller) _controller->backToTrash();
    });
    line->addWidget(_back);
    // An empty widget as large as the back button. refreshContent shows exactly one of the two, so
    // the line above the list keeps its height and does not jump when the button goes.
    _backSpace = new QWidget(_trashBlock);
    _backSpace->setFixedSize(_back->size());
    line->addWidget(_backSpace);
    line->addStretch();
    _trashNote = new QLabel(_trashBlock);
    _trashNote->setObjectName(QStringLiteral("trashNote"));
    _trashNote->setStyleSheet(QStringLiteral("color:%1;font-size:14px;").arg(hexOf(kSpaceAccent)));
    // An explicit minimum replaces the one the label would derive from its text, so a long note
    // cannot force the page wider. refreshTrashNote uses the same 40 as its lower limit.
    _trashNote->setMinimumWidth(40);
    // Reads the back button and the recycle bin block to work out the free width, so both have to
    // be created before this line.
    followLanguage(_trashNote, [this] { refreshTrashNote(); });
    line->addWidget(_trashNote);
    col->addLayout(line);
    auto* lists = new QWidget(_trashBlock);
    _trashStack = new QStackedLayout(lists);
    _trashStack->setContentsMargins(0, 0, 0, 0);
    _trash = new SpaceTrashScrollView(_controller, lists);
    _trashChild = new SpaceTrashChildView(_controller, lists);
    _trashStack->addWidget(_trash);
    _trashStack->addWidget(_trashChild);
    col->addWidget(lists, 1);
    _contentStack->addWidget(_work);
    _contentStack->addWidget(_collect);
    _contentStack->addWidget(_trashBlock);
}

// Returns the list actually on screen: for the recycle bin that is the inner stack's page, not the
// block around it.
QWidget* SpaceNewWidget::currentContent() const {
    QWidget* w = _contentStack->currentWidget();
    if (w != _trashBlock) return w;
    return _trashStack->currentWidget();
}

void SpaceNewWidget::refreshContent() {
    const SpaceSelectedType type = _controller ? _controller->selectedType.value() : SpaceSelectedType::worksLibrary;
    const bool trash = type == SpaceSelectedType::trash;
    const bool child = _controller && _controller->isTrashChildShown.value();
    // The top margin differs for the recycle bin, whose block starts with the line for the back
    // button and the note.
    _contentBox->layout()->setContentsMargins(24, trash ? kTrashContentTop : kContentTop, 24, kContentBottom);
    // Kinds other than collect and trash show the works list, so folders of both libraries share
    // one view.
    _contentStack->setCurrentWidget(type == SpaceSelectedType::collect ? static_cast<QWidget*>(_collect)
                                    : trash                           ? _trashBlock
                                                                      : static_cast<QWidget*>(_work));
    _back->setVisible(trash && child);
    _backSpace->setVisible(!(trash && child));
    // The inner stack is set even while another section is shown, so it is already on the right
    // page when the recycle bin opens.
    _trashStack->setCurrentWidget(child ? static_cast<QWidget*>(_trashChild) : _trash);
    // Comes last because it rebuilds whichever list is current, which is settled only by the two
    // stack switches above.
    refreshColumns();
}

void SpaceNewWidget::refreshColumns() {
    if (!_controller) return;
    // Measures the whole window, not this page, so the left panel counts towards the limits in
    // columnsFor. columnCount is a plain field that signals nothing, so it is set first and the
    // visible list is then rebuilt by hand.
    _controller->columnCount = columnsFor(window()->width());
    // The shown list's grid takes the columns and drives the paging.
    if (_contentStack->currentWidget() == _work) _work->rebuild();
    else if (_contentStack->currentWidget() == _collect) _collect->rebuild();
    else if (_trashStack->currentWidget() == _trashChild) _trashChild->rebuild();
    else _trash->rebuild();
    refreshTrashNote();
}

void SpaceNewWidget::refreshTrashNote() {
    const QFontMetrics fm(_trashNote->font());
    // The note gets the block's width less the back button and a gap of 20, but at least 40. With
    // a block of 600 and the button at 26, the text is cut at 554 pixels.
    _trashNote->setText(fm.elidedText(spaceText("FILES_OLDER_THAN_30_DAYS_WILL_BE_AUTOMATICALLY_DELETED"), Qt::ElideRight,
                                      std::max(40, _trashBlock->width() - _back->width() - 20)));
}

void SpaceNewWidget::refreshBanner() {
    const bool on = _controller && _controller->isJoined.value();
    _banner->setVisible(on);
    if (!on) return;
    // The size is settled first because the centring uses it: a page 1000 wide and a banner 300
    // wide put it at x 350. Raising it keeps it above the lists.
    _banner->adjustSize();
    _banner->move((width() - _banner->width()) / 2, kBannerTop);
    _banner->raise();
}

// Rebuilds the visible list for the new column count and puts the banner back in the middle, since
// no layout does that. Each resize step runs this, so the work done here should stay small.
void SpaceNewWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    refreshColumns();
    refreshBanner();
}

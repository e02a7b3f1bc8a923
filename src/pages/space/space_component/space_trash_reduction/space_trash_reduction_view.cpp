/*
 * Builds the body of the restore dialog and keeps it in step with its controller. Clicks, typed
 * names and the grid's scroll bar feed the controller, whose observable values then trigger a
 * rebuild of the folder rows, a restyling of the existing rows or a rebuild of the file grid. The
 * order of setup matters: the space type is set before the column is built, the signals are
 * connected before the first fetch, and the callback that closes the dialog is supplied once its
 * route exists. Closing and restoring both hand the opener's refresh callback to the controller.
 */
#include "pages/space/space_component/space_trash_reduction/space_trash_reduction_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "pages/space/space_component/space_common_widget.h"
#include "pages/space/space_component/space_grid.h"
#include "pages/space/space_component/space_menu.h"
#include "pages/space/space_component/space_trash_scroll_view.h"
#include "platform/pointer_route.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/dialog_content/dialog_common_content_widget.h"
#include "widgets/modal_route/modal_route.h"

namespace {
constexpr QRgb kReductionAccent = 0xFF1ECAD3;
constexpr QRgb kReductionGrey = 0xFF5C636A;
constexpr QRgb kReductionOutline = 0xFF3AD0D8;

// One folder row: a press chooses it, a right click opens the folder menu; the name field takes
// the pointer only while it is being edited.
class ReductionRow : public QWidget {
public:
    // All three callbacks must be set, since the mouse handlers call them without checking for an
    // empty function.
    ReductionRow(std::function<void()> onPress, std::function<void(QPoint)> onRightPress, std::function<void()> onMenu,
                 QWidget* parent)
        : QWidget(parent), _onPress(std::move(onPress)), _onRightPress(std::move(onRightPress)), _onMenu(std::move(onMenu)) {
        setFixedHeight(32);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        e->accept();
        if (e->button() == Qt::LeftButton) _onPress();
        else if (e->button() == Qt::RightButton) _onRightPress(e->globalPosition().toPoint());
    }
    // The menu waits for the release, while the row and position were already reported on the
    // press. Qt sends the release to the widget that took the press even if the pointer has left
    // it, so the rect test lets the user cancel by dragging off the row.
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        if (e->button() == Qt::RightButton && rect().contains(e->position().toPoint())) _onMenu();
    }

private:
    std::function<void()> _onPress;
    std::function<void(QPoint)> _onRightPress;
    std::function<void()> _onMenu;
};

QString reductionText(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }

// Style sheets take the colour as #rrggbb, so the mask drops the alpha byte and the padding keeps
// leading zeros: 0xFF1ECAD3 becomes "#1ecad3", and 0xFF00000A would become "#00000a".
QString rgbHex(QRgb c) { return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')); }
}  // namespace

SpaceTrashReductionView::SpaceTrashReductionView(const QString& trashId, const QString& spaceType,
                                                 std::function<void()> onRefresh, QWidget* parent)
    : QWidget(parent), _controller(new SpaceTrashReductionController(this)), _trashId(trashId), _onRefresh(std::move(onRefresh)) {
    setObjectName(QStringLiteral("spaceTrashReductionView"));
    ControllerRegistry::instance().put<SpaceTrashReductionController>(_controller);
    // Must come before buildColumn(), which reads isWorks() once for the icon, the title and the
    // empty hint. Those three are not updated later, so changing the type afterwards would leave
    // them showing the other library.
    _controller->spaceType = spaceType;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* columnScroll = new QScrollArea(this);
    columnScroll->setObjectName(QStringLiteral("reductionColumn"));
    columnScroll->setFixedWidth(kColumnWidth);
    columnScroll->setFrameShape(QFrame::NoFrame);
    columnScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columnScroll->setWidgetResizable(true);
    auto* column = new QWidget();
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(10, 0, 10, 10);
    col->setSpacing(4);
    // Creates _emptyHint, _rowsBox and _rowsLayout, which rebuildRows() uses without a null check.
    buildColumn(col);
    columnScroll->setWidget(column);
    row->addWidget(columnScroll);
    auto* line = new QWidget(this);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background:#E5E6EB;"));
    row->addWidget(line);

    auto* right = new QWidget(this);
    auto* rightCol = new QVBoxLayout(right);
    rightCol->setContentsMargins(20, 16, 20, 16);
    auto* gridBox = new QWidget(right);
    gridBox->setMaximumWidth(kGridMaxWidth);
    _stack = new QStackedLayout(gridBox);
    _loading = SpaceCommonWidget::loadingAnimation(gridBox);
    _empty = SpaceCommonWidget::emptyList(gridBox);
    _grid = new SpaceGrid(gridBox);
    _grid->setObjectName(QStringLiteral("reductionGrid"));
    _grid->setColumns(kGridColumns);
    _grid->setRatio(kGridRatio);
    _stack->addWidget(_loading);
    _stack->addWidget(_empty);
    _stack->addWidget(_grid);
    rightCol->addWidget(gridBox, 1);
    auto* bar = new QHBoxLayout();
    bar->addStretch();
    _restore = new QPushButton(reductionText("REDUCTION"), right);
    _restore->setObjectName(QStringLiteral("restoreButton"));
    _restore->setFixedSize(140, 32);
    _restore->setCursor(Qt::PointingHandCursor);
    _restore->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:16px;color:white;background:%1;}"
                                           "QPushButton:disabled{background:#BAF6F1;}")
                                .arg(rgbHex(kReductionAccent)));
    connect(_restore, &QPushButton::clicked, this, [this] { reduction(); });
    bar->addWidget(_restore);
    rightCol->addLayout(bar);
    row->addWidget(right, 1);

    _controller->attachScroll(_grid->verticalScrollBar());
    // The view is the context object of each connection, so Qt drops them all when the view is
    // destroyed.
    auto watch = [this](RxBase& rx, auto fn) { connect(&rx, &RxBase::changed, this, fn); };
    watch(_controller->worksFolders, [this] { rebuildRows(); });
    watch(_controller->aiFolders, [this] { rebuildRows(); });
    // A change of the editing flag rebuilds the rows instead of restyling them: the name fields
    // are refilled from the folder list, and the empty hint depends on the flag too.
    watch(_controller->isWorksFolderEditing, [this] { rebuildRows(); });
    watch(_controller->isAiFolderEditing, [this] { rebuildRows(); });
    // Index and selection changes only restyle the existing fields, so text being typed and the
    // cursor survive them.
    watch(_controller->menuIndex, [this] { refreshRowLooks(); });
    watch(_controller->worksIndex, [this] { refreshRowLooks(); });
    watch(_controller->aiIndex, [this] { refreshRowLooks(); });
    watch(_controller->selectedType, [this] { refreshRowLooks(); });
    watch(_controller->files, [this] { rebuildGrid(); });
    watch(_controller->isFilesLoading, [this] { rebuildGrid(); });
    // The button stays disabled while a restore is running, so a second click cannot start another
    // one.
    watch(_controller->isRestoring, [this] { _restore->setEnabled(!_controller->isRestoring.value()); });
    // A press outside the edited row ends the editing.
    connect(&PointerRoute::instance(), &PointerRoute::pressed, this, [this](const PointerPress& press) {
        if (!_controller->shownEditing().value()) return;
        const int i = _controller->menuIndex.value();
        // value() gives null for an index outside the list, for example 5 with three rows. With no
        // field to protect, any press then ends the editing. A press inside the edited field
        // returns early, so the user can still place the cursor there.
        QLineEdit* edit = _rows.value(i);
        if (edit && edit->rect().contains(edit->mapFromGlobal(press.globalPosition.toPoint()))) return;
        _controller->endEditing();
    });
    // Both are called once by hand because the connections above react only to changes. The dialog
    // therefore has a valid first state before fetchData() starts to alter the values.
    rebuildRows();
    rebuildGrid();
    _controller->fetchData();
}

SpaceTrashReductionView::~SpaceTrashReductionView() {
    // Another view may have registered its own controller in the meantime, so the entry is removed
    // only if it is still this one. The controller is a child of this widget and is deleted after
    // this body has run, so the comparison uses a live object.
    if (ControllerRegistry::instance().find<SpaceTrashReductionController>() == _controller)
        ControllerRegistry::instance().remove<SpaceTrashReductionController>();
}

ModalRoute* SpaceTrashReductionView::open(QWidget* opener, const QString& trashId, const QString& spaceType,
                                          std::function<void()> onRefresh) {
    auto* view = new SpaceTrashReductionView(trashId, spaceType, std::move(onRefresh));
    // The close callback belongs to the frame, not to the view, so it holds a guarded pointer and
    // does nothing once the view is gone.
    QPointer<SpaceTrashReductionView> v(view);
    auto* frame = new DialogCommonContentWidget(reductionText("REDUCTION"), kWidth, kHeight, QStringLiteral("close"),
                                                [v] {
                                                    if (v) v->close();
                                                },
                                                view);
    ModalRouteOptions o = kitDialogOptions();
    o.barrierDismissible = false;
    ModalRoute* route = showKitDialog(opener, frame, o);
    // Can only be set here, as the route does not exist until the dialog is shown. The constructor
    // has already started the first fetch by now. The guarded pointer turns a late call, after the
    // route has been destroyed, into no action.
    view->_controller->popDialog = [route = QPointer<ModalRoute>(route)] {
        if (route) route->pop();
    };
    return route;
}

void SpaceTrashReductionView::close() { _controller->closeDialog(_onRefresh); }

void SpaceTrashReductionView::reduction() { _controller->reduction(_trashId, _onRefresh); }

bool SpaceTrashReductionView::showsGrid() const { return _stack->currentWidget() == _grid; }

void SpaceTrashReductionView::buildColumn(QVBoxLayout* col) {
    auto* header = new QWidget();
    header->setFixedHeight(44);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(IconFont::glyph(_controller->isWorks() ? IconFont::spaceDesigns : IconFont::spaceAiImages), header);
    icon->setFont(IconFont::font(24));
    icon->setStyleSheet(QStringLiteral("color:#1D2129;"));
    h->addWidget(icon);
    auto* title = new QLabel(reductionText(_controller->isWorks() ? "MY_PROJECTS" : "AI_COLLECTION"), header);
    title->setObjectName(QStringLiteral("reductionTitle"));
    title->setStyleSheet(QStringLiteral("color:#1D2129;font-size:14px;"));
    h->addWidget(title, 1);
    auto* add = new QPushButton(IconFont::glyph(IconFont::newFolder), header);
    add->setObjectName(QStringLiteral("reductionNewFolder"));
    add->setFont(IconFont::font(20));
    add->setFlat(true);
    add->setCursor(Qt::PointingHandCursor);
    // Without focus on click, pressing this button does not pull the keyboard focus away from a
    // name field.
    add->setFocusPolicy(Qt::NoFocus);
    add->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:%1;}")
                           .arg(kLightThemeData().primaryColor.name()));
    connect(add, &QPushButton::clicked, this, [this] { _controller->newFolder(); });
    _newFolder = add;
    h->addWidget(add);
    col->addWidget(header);
    auto* hint = new QLabel(reductionText(_controller->isWorks() ? "THE_WORK_LIBRARY_IS_EMPTY" : "THE_IMAGE_LIBRARY_IS_EMPTY"));
    hint->setObjectName(QStringLiteral("emptyText"));
    hint->setFixedHeight(32);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("background:#F2F3F5;border-radius:4px;color:#86909C;font-size:12px;"));
    // Kept so that rebuildRows() can switch it on and off; its text is fixed here.
    _emptyHint = hint;
    col->addWidget(hint);
    _rowsBox = new QWidget();
    _rowsLayout = new QVBoxLayout(_rowsBox);
    _rowsLayout->setContentsMargins(0, 0, 0, 0);
    _rowsLayout->setSpacing(2);
    col->addWidget(_rowsBox);
    col->addStretch();
}

// Throws away every row and builds new ones from the shown list. The callbacks capture the row
// number by value, which stays correct because each change of the folder lists comes back through
// here.
void SpaceTrashReductionView::rebuildRows() {
    // Only direct children are collected. Deleting a row also deletes the field inside it, so a
    // recursive list would go on to delete those fields a second time.
    qDeleteAll(_rowsBox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    _rows.clear();
    const QList<UserSpaceFoldersModel> folders = _controller->shownFolders().value();
    const SpaceSelectedType list = _controller->isWorks() ? SpaceSelectedType::worksLibrary : SpaceSelectedType::pngLibrary;
    // The hint gives way while a name is being edited, even if the list has no folders.
    _emptyHint->setVisible(folders.isEmpty() && !_controller->shownEditing().value());
    for (int i = 0; i < folders.size(); ++i) {
        // A right click takes two steps: the press passes the row and the position to menuAt(),
        // and the release opens the menu at the position the controller then holds.
        auto* row = new ReductionRow([this, list, i] { _controller->selectRow(list, i); },
                                     [this, list, i](QPoint at) { _controller->menuAt(list, i, at); },
                                     [this] { showCustomMenu(_controller->menuPosition); }, _rowsBox);
        row->setObjectName(QStringLiteral("reductionRow%1").arg(i));
        auto* lay = new QHBoxLayout(row);
        lay->setContentsMargins(6, 2, 6, 2);
        auto* edit = new QLineEdit(folders[i].spaceName.value_or(QString()), row);
        edit->setObjectName(QStringLiteral("reductionRowName"));
        // Qt also cuts text that is already in the field, so a stored name of 90 characters shows
        // only its first 80.
        edit->setMaxLength(80);
        // textEdited fires for typing only, not for text set by code, so filling the rows never
        // overwrites newFolderName.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& t) { _controller->newFolderName.set(t); });
        connect(edit, &QLineEdit::returnPressed, this, [this] { _controller->endEditing(); });
        lay->addWidget(edit);
        _rowsLayout->addWidget(row);
        _rows << edit;
    }
    refreshRowLooks();
}

// Two independent marks are applied: shownIndex picks the accent text, and menuIndex together with
// the editing flag picks the outlined, editable field. With shownIndex 0, menuIndex 2 and editing
// on, row 0 is accented while row 2 is outlined and still grey. If the selected type is not the
// shown list, no row is accented.
void SpaceTrashReductionView::refreshRowLooks() {
    const bool editing = _controller->shownEditing().value();
    const SpaceSelectedType list = _controller->isWorks() ? SpaceSelectedType::worksLibrary : SpaceSelectedType::pngLibrary;
    const bool listSelected = _controller->selectedType.value() == list;
    const int selected = _controller->shownIndex().value();
    for (int i = 0; i < _rows.size(); ++i) {
        QLineEdit* edit = _rows[i];
        const bool editable = editing && i == _controller->menuIndex.value();
        const bool chosen = listSelected && i == selected;
        edit->setReadOnly(!editable);
        // A field that is not being edited lets the mouse through to its row, which handles
        // selection and the menu.
        edit->setAttribute(Qt::WA_TransparentForMouseEvents, !editable);
        edit->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
        edit->setStyleSheet(QStringLiteral("QLineEdit{font-size:12px;color:%1;background:transparent;border:%2;border-radius:4px;}")
                                .arg(rgbHex(chosen ? kReductionAccent : kReductionGrey),
                                     editable ? QStringLiteral("1px solid ") + rgbHex(kReductionOutline) : QStringLiteral("none")));
        // Focus is requested only when the field lacks it, and only after the current handler has
        // returned, since the row may have been created in this same call. The field is the
        // timer's context, so a rebuild that deletes it first cancels the request.
        if (editable && !edit->hasFocus()) {
            QPointer<QLineEdit> e(edit);
            QTimer::singleShot(0, edit, [e] {
                if (e) e->setFocus(Qt::OtherFocusReason);
            });
        }
    }
}

void SpaceTrashReductionView::showCustomMenu(QPoint globalPosition) {
    // Neither entry passes a row, so both rely on menuAt() having been called first. The guarded
    // pointer covers a choice made after the dialog and its controller are gone.
    QPointer<SpaceTrashReductionController> c = _controller;
    SpaceMenu::show(this, globalPosition,
                    {{QStringLiteral("RENAME"),
                      [c] {
                          if (c) c->startRename();
                      }},
                     {QStringLiteral("DELETE"), [c] {
                          if (c) c->deleteFile();
                      }}});
}

// The loading view appears only while there are no files. With 20 files shown and the next page
// loading, the grid stays in place and grows when the new files arrive.
void SpaceTrashReductionView::rebuildGrid() {
    const QList<UserSpaceFileSourceModel>& files = _controller->files.value();
    if (files.isEmpty()) {
        _stack->setCurrentWidget(_controller->isFilesLoading.value() ? _loading : _empty);
        _grid->setEntries({}, {});
        return;
    }
    QStringList keys;
    for (const UserSpaceFileSourceModel& f : files) keys << f.id.value_or(QString());
    QPointer<SpaceTrashReductionController> c = _controller;
    _grid->setEntries(keys, [c](int index, QWidget* parent) -> QWidget* {
        // The card's file is looked up when the card is made, not captured beforehand. An index
        // past the end, or a missing controller, gives a default model and so a card with no name
        // or cover.
        const UserSpaceFileSourceModel f = c ? c->files.value().value(index) : UserSpaceFileSourceModel{};
        SpaceFileCard::Style style;
        // No lower limit and a cap of 26: a card 160 high would get a strip of 160 * 41 / 247 =
        // 26.6, cut to 26, while one 120 high keeps 19.9.
        style.stripMin = 0;
        style.stripMax = 26;
        style.fontSize = 12;
        style.color = kReductionGrey;
        return trashFileItem(parent, f.fileNameSave.value_or(QString()), f.coverPicPath.value_or(QString()), style);
    });
    _stack->setCurrentWidget(_grid);
}

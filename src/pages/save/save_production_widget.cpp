/*
 * Builds the save dialog's two panes, the folder column and the file grid with the name field and
 * save button under it, and keeps them in step with SaveProductionController. User actions go
 * straight to the controller, which changes its state and asks for a refresh. The refresh then
 * compares that state with what is on screen and redraws only what differs. The controller must
 * exist before the panes are built, since their fields bind to its text controllers and focus
 * nodes. The grid must exist before its scroll bar is handed over for paging.
 */
#include "pages/save/save_production_widget.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "platform/pointer_route.h"
#include "theme/icon_font.h"
#include "widgets/button/plain_glyph_button.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/network_image/network_image_view.h"
#include "widgets/text_field/line_edit_binding.h"

namespace {

constexpr int kColumnWidth = 280;  // with the line that parts it from the pane
constexpr int kLineWidth = 1;
constexpr int kPaneWidth = 770;
static_assert(kColumnWidth + kPaneWidth == SaveProductionWidget::kWidth);
constexpr int kFolderListHeight = 550;
constexpr int kFileAreaHeight = 560;
constexpr int kColumns = 5;
constexpr int kRowGap = 15, kColumnGap = 16, kGridMargin = 20;
constexpr double kCardRatio = 0.8359375;  // width / height
constexpr int kNameStrip = 30;
constexpr QRgb kSelectedRow = 0xFFF1F5F6;
constexpr QRgb kRowText = 0xFF5C636A;
constexpr QRgb kRowHover = 0xFF131A20;
constexpr QRgb kFileAreaFill = 0xFFF7F8FA;
constexpr QRgb kAccent = 0xFF1ECAD3;
constexpr QRgb kProjectGrey = 0xFFC9CDD4;
constexpr char16_t kNewFolderGlyph = IconFont::newFolder;

QString loc(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }
// Drops the alpha byte, as style sheets here take plain RGB: 0xFFF1F5F6 gives "#f1f5f6".
QString hex(QRgb c) { return QColor::fromRgba(c).name(QColor::HexRgb); }

// The save button: the accent fill, and while saving a small white spinner 5 px before the text.
class SaveButton : public QPushButton {
public:
    explicit SaveButton(QWidget* parent) : QPushButton(parent) {
        setFixedSize(140, 32);
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        setText(loc("SAVE"));
        _spin.setInterval(60);
        // Each 60 ms tick turns the arc by 30 degrees, so a full turn takes 12 ticks, or 720 ms.
        connect(&_spin, &QTimer::timeout, this, [this] {
            _angle = (_angle + 30) % 360;
            update();
        });
    }
    // Called on every refresh, so an unchanged value returns early; otherwise each refresh during
    // a save would restart the timer and hold up the spinner.
    void setSaving(bool saving) {
        if (saving == _saving) return;
        _saving = saving;
        if (saving) _spin.start();
        else _spin.stop();
        update();
    }
    bool saving() const { return _saving; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QColor fill = QColor::fromRgba(kAccent);
        p.setBrush(isDown() ? fill.darker(108) : fill);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        QFont f = font();
        f.setPixelSize(14);
        p.setFont(f);
        const int textW = QFontMetrics(f).horizontalAdvance(text());
        // Spinner and gap count as part of the text when centring. With a 28 px text in the 140 px
        // button, the text starts at 56 when idle; while saving the spinner starts at 46 and the
        // text at 65.
        const int spinner = _saving ? 14 + 5 : 0;
        const int x = (width() - textW - spinner) / 2;
        if (_saving) {
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock.
            // Subtracting the growing angle from 90 starts the arc at the top and turns it
            // clockwise, with a quarter of the circle left open.
            p.drawArc(QRectF(x, height() / 2.0 - 7, 14, 14), (90 - _angle) * 16, 270 * 16);
        }
        p.setPen(Qt::white);
        p.drawText(QRect(x + spinner, 0, textW + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QTimer _spin;
    int _angle = 0;
    bool _saving = false;
};

// One file: white, corners of radius 10, the cover above a name strip.
class FileCard : public QWidget {
public:
    // The size is fixed by the caller; the cover gets all of the height but the name strip, so a
    // 130 x 155 card has a 130 x 125 cover.
    FileCard(const productionModel& file, QSize size, QWidget* parent) : QWidget(parent) {
        setFixedSize(size);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        cover = new NetworkImageView(file.coverPicPath.value_or(QString()), QString(),
                                     QSize(size.width(), size.height() - kNameStrip), this);
        col->addWidget(cover);
        auto* name = new QLabel(this);
        name->setTextFormat(Qt::PlainText);  // the server's text, never markup
        name->setFixedSize(size.width(), kNameStrip);
        name->setAlignment(Qt::AlignCenter);
        QFont f = name->font();
        f.setPixelSize(12);
        name->setFont(f);
        name->setStyleSheet(QStringLiteral("color: %1; padding: 0 6px;").arg(hex(kRowText)));
        const QString text = file.fileNameSave.value_or(QString());
        // The 12 px taken off are the label's 6 px padding on each side; change both together or
        // the name is cut before its ellipsis.
        name->setText(QFontMetrics(f).elidedText(text, Qt::ElideRight, size.width() - 12));
        name->setToolTip(text.toHtmlEscaped());
        col->addWidget(name);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 10, 10);
        // The cover is a child and paints over the card's own rounded background, so only a mask
        // on the whole card rounds the cover's top corners too.
        setMask(QRegion(clip.toFillPolygon().toPolygon()));
    }
    NetworkImageView* cover = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// The format is set to plain before the text, so a text with angle brackets shows as it is instead
// of being read as markup.
QLabel* plainLabel(const QString& text, int px, QRgb color, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    QFont f = l->font();
    f.setPixelSize(px);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(hex(color)));
    return l;
}

}  // namespace

SaveProductionWidget::SaveProductionWidget(std::optional<QList<ImageFileInfo>> fileInfo, std::optional<int> mode,
                                           int fileType, QWidget* parent)
    : DialogCommonContentWidget(loc("SAVE"), kWidth, kHeight, QStringLiteral("close"), [this] {
          if (_controller) _controller->closeDialog();
      }, new QWidget(), true, Qt::AlignCenter, parent) {
    // Made before the panes, because buildColumn and buildPane use its state and bind to its
    // members. The close callback given to the base above can exist earlier, which is why it
    // checks the pointer when it runs.
    _controller = new SaveProductionController(std::move(fileInfo), mode, fileType, this);
    _controller->popDialog = [this] { ModalRoute::popOf(this); };
    ControllerRegistry::instance().put<SaveProductionController>(_controller);

    auto* outer = new QHBoxLayout(content());
    outer->setContentsMargins(0, 0, 0, 0);
    _dialogScroll = new QScrollArea(content());
    _dialogScroll->setFrameShape(QFrame::NoFrame);
    _dialogScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _dialogScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _dialogScroll->setWidgetResizable(true);
    outer->addWidget(_dialogScroll);
    // The content keeps its height in a low window, where the frame scrolls it up and down; in a
    // narrow one the row scrolls sideways.
    content()->setMinimumHeight(kHeight - titleBar()->height());
    // Column and pane fill the box exactly: a pixel more would bring up a sideways scroll bar.
    auto* row = new QWidget();
    // With a resizable scroll area the row follows the viewport's width but not below 1050 px; in
    // a narrower window the sideways scroll bar appears instead of the panes being squeezed.
    row->setMinimumWidth(kColumnWidth + kPaneWidth);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(buildColumn());
    auto* line = new QWidget(row);
    line->setFixedWidth(kLineWidth);
    line->setStyleSheet(QStringLiteral("background: #E5E6EB;"));
    h->addWidget(line);
    h->addWidget(buildPane());
    // Takes up the extra width when the viewport is wider than the row, so the fixed-width panes
    // stay together at the left.
    h->addStretch(1);
    _dialogScroll->setWidget(row);
    row->setStyleSheet(QStringLiteral("background: white;"));
    _dialogScroll->viewport()->setStyleSheet(QStringLiteral("background: white;"));

    // From here on an update of this id by the controller ends in refresh(), so both panes must
    // already be built.
    _controller->registerRefresh(QString::fromLatin1(SaveProductionController::kRefreshId), this, [this] { refresh(); });
    _controller->attachFileScroll(_grid->verticalScrollBar());
    // A press anywhere outside the folder editor takes its focus, which commits the name.
    connect(&PointerRoute::instance(), &PointerRoute::pressed, this, [this](const PointerPress& press) {
        if (!_editor || !_editor->isVisible() || !_editor->hasFocus()) return;
        const QRect r(_editor->mapToGlobal(QPoint(0, 0)), _editor->size());
        if (!r.contains(press.globalPosition.toPoint())) _editor->clearFocus();
    });
    // Runs after the refresh callback and the scroll bar are attached, so state changes made in it
    // can already reach the view. The refresh that follows draws the first state even if the
    // controller asked for none.
    _controller->onInit();
    refresh();
    // Queued, so onReady runs from the event loop after this constructor has returned. The guarded
    // pointer covers a dialog destroyed before then.
    QMetaObject::invokeMethod(_controller, [c = QPointer<SaveProductionController>(_controller)] {
        if (c) c->onReady();
    }, Qt::QueuedConnection);
}

SaveProductionWidget::~SaveProductionWidget() {
    // The editor is a child and outlives this body. With the filter gone, a focus change during
    // teardown no longer reaches the controller through eventFilter.
    if (_editor) _editor->removeEventFilter(this);
    // The registry is looked up by controller type, so its entry may belong to another dialog; it
    // is removed only if it is this dialog's own.
    if (ControllerRegistry::instance().find<SaveProductionController>() == _controller)
        ControllerRegistry::instance().remove<SaveProductionController>();  // runs the close step
    if (_controller) _controller->onClose();
}

SaveProductionWidget* SaveProductionWidget::open(QWidget* context, int fileType, std::optional<int> mode,
                                                 std::optional<QList<ImageFileInfo>> fileInfo) {
    auto* w = new SaveProductionWidget(std::move(fileInfo), mode, fileType);
    ModalRouteOptions o = kitDialogOptions();
    o.barrierDismissible = false;
    showKitDialog(context, w, o);
    return w;
}

// File type 0 with no mode and no images: the empty mode never equals 2, so the file name can be
// edited.
void SaveProductionWidget::openForDesign(QWidget* context) { open(context, 0); }

// File type 1, which also switches the column title to AI_COLLECTION. A mode of 2 locks the file
// name field, see refreshBottom.
void SaveProductionWidget::openForAiImages(QWidget* context, const QList<ImageFileInfo>& images, int mode) {
    open(context, 1, mode, images);
}

QWidget* SaveProductionWidget::buildColumn() {
    auto* col = new QWidget();
    col->setFixedWidth(kColumnWidth - kLineWidth);
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(16, 12, 16, 0);
    v->setSpacing(8);
    auto* title = new QHBoxLayout();
    title->setSpacing(8);
    auto* glyph = new QLabel(IconFont::glyph(IconFont::folderClosed), col);
    glyph->setFont(IconFont::font(18));
    glyph->setStyleSheet(QStringLiteral("color: %1;").arg(hex(kRowHover)));
    title->addWidget(glyph);
    title->addWidget(plainLabel(loc(_controller->fileType == 1 ? "AI_COLLECTION" : "MY_PROJECTS"), 14, kRowHover, col));
    title->addStretch(1);
    auto* add = new PlainGlyphButton(kNewFolderGlyph, 18, QColor::fromRgba(kRowHover), QSize(24, 24), col);
    add->setCursor(Qt::PointingHandCursor);
    add->setObjectName(QStringLiteral("newFolder"));
    // The button is disabled only at the next refresh, so the controller's current state is asked
    // again at the click.
    connect(add, &QAbstractButton::clicked, this, [this] {
        if (_controller->canAddFolder) _controller->addFolder();
    });
    _newFolder = add;
    title->addWidget(add);
    v->addLayout(title);

    auto* list = new QScrollArea(col);
    list->setFixedHeight(kFolderListHeight);
    list->setFrameShape(QFrame::NoFrame);
    list->setWidgetResizable(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    _rowsLayout = new QVBoxLayout(body);
    _rowsLayout->setContentsMargins(0, 0, 0, 0);
    _rowsLayout->setSpacing(2);
    // Stays the last item: refreshFolders inserts its rows by index from 0, in front of this
    // stretch, which keeps a short list at the top.
    _rowsLayout->addStretch(1);
    list->setWidget(body);
    v->addWidget(list);
    v->addStretch(1);

    // One editor serves all folders. It lives in the list body, hidden, and refreshFolders moves
    // it to the place of the row being renamed, so its bindings and event filter are set up only
    // once.
    _editor = new QLineEdit(body);
    _editor->setObjectName(QStringLiteral("folderNameEditor"));
    _editor->setFixedSize(160, 32);
    _editor->setMaxLength(20);
    _editor->setStyleSheet(QStringLiteral(
        "QLineEdit { background: #F2F3F5; border: 1px solid transparent; border-radius: 4px; padding: 0 8px; color: #131A20; }"
        "QLineEdit:focus { border-color: #1ECAD3; }"));
    _editor->hide();
    new LineEditBinding(_editor, &_controller->renameController);
    // The controller's text also changes from code, for example when a name is filled in before
    // editing. Only changes made while the editor has the focus count as the user's typing.
    connect(&_controller->renameController, &TextEditingController::changed, this, [this] {
        if (_editor && _editor->hasFocus()) _controller->changeErrorStatus();
    });
    _editor->installEventFilter(this);
    connect(&_controller->renameFocus, &FocusNode::focusRequested, this, [this] {
        refreshFolders();  // the editor must be in place before it can take the focus
        if (_editor && _editor->isVisible()) {
            _editor->setFocus(Qt::OtherFocusReason);
            // The whole name is selected, so the first key typed replaces it.
            _editor->selectAll();
        }
    });
    return col;
}

QWidget* SaveProductionWidget::buildPane() {
    auto* pane = new QWidget();
    pane->setFixedWidth(kPaneWidth);
    auto* v = new QVBoxLayout(pane);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    _fileArea = new QWidget(pane);
    _fileArea->setObjectName(QStringLiteral("fileArea"));
    _fileArea->setFixedSize(kPaneWidth, kFileAreaHeight);
    _fileArea->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector confines the fill to this widget; a bare rule would pass down to the
    // children as well.
    _fileArea->setStyleSheet(QStringLiteral("#fileArea { background: %1; }").arg(hex(kFileAreaFill)));
    // Shows either the empty label or the grid; refreshFiles picks which one.
    _fileStack = new QStackedLayout(_fileArea);
    _empty = plainLabel(loc("NO_DATA"), 14, 0xFF92979E, _fileArea);
    _empty->setAlignment(Qt::AlignCenter);
    _fileStack->addWidget(_empty);
    _grid = new QScrollArea(_fileArea);
    _grid->setFrameShape(QFrame::NoFrame);
    _grid->setWidgetResizable(true);
    _grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _grid->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _gridBody = new QWidget();
    _gridBody->setStyleSheet(QStringLiteral("background: %1;").arg(hex(kFileAreaFill)));
    _gridLayout = new QGridLayout(_gridBody);
    _gridLayout->setContentsMargins(kGridMargin, kGridMargin, kGridMargin, kGridMargin);
    _gridLayout->setHorizontalSpacing(kColumnGap);
    _gridLayout->setVerticalSpacing(kRowGap);
    // Without this the grid would spread its cells over the whole area, and a single card would
    // not sit in the top left corner.
    _gridLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    _grid->setWidget(_gridBody);
    _fileStack->addWidget(_grid);
    v->addWidget(_fileArea);

    auto* bottom = new QHBoxLayout();
    bottom->setContentsMargins(20, 0, 20, 0);
    bottom->setSpacing(12);
    _project = plainLabel(loc("PROJECT"), 14, kRowText, pane);
    bottom->addWidget(_project);
    _fileName = new QLineEdit(pane);
    _fileName->setObjectName(QStringLiteral("fileNameField"));
    _fileName->setFixedSize(260, 38);
    _fileName->setMaxLength(30);
    _fileName->setPlaceholderText(loc("UNTITLED_DOCUMENT"));
    _fileName->setStyleSheet(QStringLiteral(
        "QLineEdit { border: 1px solid #E5E6EB; border-radius: 4px; padding: 0 10px; color: #131A20; background: white; }"
        "QLineEdit:focus { border-color: #1ECAD3; }"
        "QLineEdit:disabled { color: #C9CDD4; background: #F7F8FA; }"));
    new LineEditBinding(_fileName, &_controller->fileNameController);
    connect(&_controller->fileNameFocus, &FocusNode::focusRequested, _fileName, [this] {
        _fileName->setFocus(Qt::OtherFocusReason);
    });
    bottom->addWidget(_fileName);
    bottom->addStretch(1);
    _save = new SaveButton(pane);
    _save->setObjectName(QStringLiteral("saveButton"));
    connect(_save, &QPushButton::clicked, this, [this] { _controller->handleSaveMaterial(); });
    bottom->addWidget(_save);
    // The file area has a fixed height of 560, so the bottom bar takes whatever height is left and
    // centres its fields in it.
    v->addLayout(bottom, 1);
    return pane;
}

// Only reports the editor's focus to the controller's renameFocus, which signals real changes
// only. The event is passed on, not swallowed, so the editor still handles it and shows its cursor
// and border.
bool SaveProductionWidget::eventFilter(QObject* watched, QEvent* e) {
    if (watched == _editor && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        _controller->renameFocus.setHasFocus(e->type() == QEvent::FocusIn);
    }
    return DialogCommonContentWidget::eventFilter(watched, e);
}

void SaveProductionWidget::refresh() {
    refreshFolders();
    refreshFiles();
    refreshBottom();
}

// Rebuilds the folder rows, but only when something they show has changed. It also runs directly
// on a focus request, ahead of the controller's next refresh, so it must stay cheap and harmless
// to call twice.
void SaveProductionWidget::refreshFolders() {
    const SaveProductionController& c = *_controller;
    // Done before the early return below, because canAddFolder is not part of the signature.
    _newFolder->setEnabled(c.canAddFolder);
    static_cast<PlainGlyphButton*>(_newFolder)
        ->setGlyph(kNewFolderGlyph, QColor::fromRgba(c.canAddFolder ? kRowHover : 0xFFC9CDD4));
    // Holds everything a row shows: selection, renamed folder, ids and names. Selecting folder 9
    // instead of 7 changes it and rebuilds the rows; a new page of files leaves it equal, so the
    // rows and an open editor are left alone. Anything new drawn in a row must be added here, or
    // its changes will not appear.
    QString signature = c.spaceId + QLatin1Char('\n') + c.renameFolderId;
    for (const FoldersList& f : c.folders)
        signature += QLatin1Char('\n') + f.idText() + QLatin1Char('\t') + f.spaceName.value_or(QString());
    if (signature == _folderSignature) return;
    _folderSignature = signature;

    // Keep the editor out of the rows that go.
    _rowsLayout->removeWidget(_editor);
    // A click on a row can lead back here while that row is still emitting its signal, so rows are
    // deleted later, from the event loop. They are hidden at once so that they don't show beside
    // the new ones until then.
    for (QPushButton* r : std::as_const(_rows)) r->deleteLater();
    for (QPushButton* r : std::as_const(_rows)) r->hide();
    _rows.clear();
    int at = 0;
    bool editorShown = false;
    for (const FoldersList& f : c.folders) {
        const QString id = f.idText();
        // An empty renameFolderId means that no folder is being renamed; without the first test a
        // folder with an empty id would match it.
        if (!c.renameFolderId.isEmpty() && id == c.renameFolderId) {
            _rowsLayout->insertWidget(at++, _editor, 0, Qt::AlignLeft);
            editorShown = true;
            continue;
        }
        auto* row = new QPushButton(_rowsLayout->parentWidget());
        row->setFlat(true);
        row->setFixedHeight(40);
        row->setCursor(Qt::PointingHandCursor);
        row->setProperty("folderId", id);
        const bool selected = id == c.spaceId;
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; border: none; border-radius: 4px;"
                                          " color: %1; background: %2; font-size: 14px; }"
                                          "QPushButton:hover { color: %3; }")
                               .arg(hex(kRowText), selected ? hex(kSelectedRow) : QStringLiteral("transparent"),
                                    hex(kRowHover)));
        const QString name = f.spaceName.value_or(QString());
        QFont font = row->font();
        font.setPixelSize(14);
        // QPushButton shows plain text; "&" would become a mnemonic, so it is doubled.
        QString shown = QFontMetrics(font).elidedText(name, Qt::ElideRight, kColumnWidth - 32 - 24);
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        row->setText(shown);
        // The click handler keeps its own copy, as the controller's list may be replaced while the
        // row is still there.
        const FoldersList folder = f;
        connect(row, &QPushButton::clicked, this, [this, folder] { _controller->onAction(folder); });
        _rowsLayout->insertWidget(at++, row);
        _rows.append(row);
    }
    // Hidden when no folder is being renamed, and also when the renamed one is no longer in the
    // list.
    _editor->setVisible(editorShown);
}

// The scroll bar's width is taken off whether or not it shows, so cards keep their size when a
// further page brings it up. With a 16 px bar: (770 - 16 - 40 - 64) / 5 = 130 wide and 130 /
// 0.8359375 = 155 high, rounded down.
QSize SaveProductionWidget::cardSize() const {
    const int bar = _grid->verticalScrollBar()->sizeHint().width();
    const int width = (kPaneWidth - bar - 2 * kGridMargin - (kColumns - 1) * kColumnGap) / kColumns;
    return QSize(width, int(width / kCardRatio));
}

// Adds cards for files that have none yet and keeps the others, so covers already on screen are
// not made again with each page. This relies on files only growing at the end within one
// generation; a card is not updated if its file changes in place.
void SaveProductionWidget::refreshFiles() {
    const SaveProductionController& c = *_controller;
    // The count of files can't tell a new folder from the old one if both hold 30 files, so the
    // generation decides when to drop the cards and return to the top.
    if (_shownGeneration != c.filesGeneration) {
        _shownGeneration = c.filesGeneration;
        for (QWidget* card : std::as_const(_cards)) card->deleteLater();
        for (QWidget* card : std::as_const(_cards)) card->hide();
        _cards.clear();
        _grid->verticalScrollBar()->setValue(0);
    }
    const QSize size = cardSize();
    // With 30 cards shown and 60 files, this adds 30 to 59; file 37 goes to row 7, column 2.
    for (qsizetype i = _cards.size(); i < c.files.size(); ++i) {
        auto* card = new FileCard(c.files[i], size, _gridBody);
        _gridLayout->addWidget(card, int(i / kColumns), int(i % kColumns));
        _cards.append(card);
    }
    // An empty list shows the NO_DATA label, also while the first page of a folder is still on its
    // way.
    _fileStack->setCurrentWidget(c.files.isEmpty() ? static_cast<QWidget*>(_empty) : _grid);
}

void SaveProductionWidget::refreshBottom() {
    const SaveProductionController& c = *_controller;
    // The mode is optional; an empty one compares unequal to 2.
    const bool mode2 = c.mode == 2;
    _project->setStyleSheet(QStringLiteral("color: %1;").arg(hex(mode2 ? kProjectGrey : kRowText)));
    _fileName->setEnabled(!c.isSaving && !mode2);
    // The cast holds because buildPane makes this button as a SaveButton. It stays enabled during
    // a save, so a press then still reaches handleSaveMaterial.
    static_cast<SaveButton*>(_save)->setSaving(c.isSaving);
}

/*
 * Draws the recycle bin's cards and turns its list into a grid of cells with menus. Each change of
 * the trash list or its loading flag runs rebuild(), which shows a state view or gives the grid a
 * builder that wraps a file or folder card in a mouse-handling cell. Menu choices go back to the
 * page's controller, except that restoring a file first opens the restore dialog after a short
 * delay. The file card is shared with that dialog, and its style decides the height of the name
 * strip.
 */
#include "pages/space/space_component/space_trash_scroll_view.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>

#include "pages/space/space_component/space_menu.h"
#include "pages/space/space_component/space_trash_reduction/space_trash_reduction_view.h"
#include "pages/space/space_new_controller.h"
#include "theme/text_style.h"
#include "widgets/network_image/network_image_view.h"

namespace {
constexpr double kFileCardCorner = 8;
const char* const kFolderPicture = ":/assets/images/material/material_folder.png";

QString orEmpty(const std::optional<QString>& v) { return v.value_or(QString()); }
}  // namespace

// --- the plain file card ------------------------------------------------------------------------

SpaceFileCard::SpaceFileCard(const QString& name, const QString& url, Style style, QWidget* parent)
    : QWidget(parent), _name(name), _style(style) {
    setObjectName(QStringLiteral("trashFileItem"));
    // The image view stays hidden and serves only as the loader; paintEvent() draws its image
    // itself. When an image arrives, the scaled copy is dropped so that the next paint makes a new
    // one.
    _cover = new NetworkImageView(url, QString(), QSize(1, 1), this);
    _cover->hide();
    connect(_cover, &NetworkImageView::loaded, this, [this] {
        _scaled = QPixmap();
        update();
    });
}

// The strip takes 41/247 of the height, raised to stripMin and then cut to stripMax, so the cap
// wins if the two conflict. With the default style a card 247 high gets 41, and one 200 high gets
// 40 instead of 33.2.
QRectF SpaceFileCard::stripRect() const {
    double h = std::max(_style.stripMin, height() * 41.0 / 247.0);
    if (_style.stripMax) h = std::min(h, *_style.stripMax);
    return QRectF(0, height() - h, width(), h);
}

QRectF SpaceFileCard::pictureRect() const { return QRectF(0, 0, width(), height() - stripRect().height()); }

void SpaceFileCard::resizeEvent(QResizeEvent* e) {
    // The cached cover fits one size only; without this reset the old pixmap would be drawn at its
    // former size.
    _scaled = QPixmap();
    QWidget::resizeEvent(e);
}

void SpaceFileCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kFileCardCorner, kFileCardCorner);
    // Everything below is clipped to the rounded shape, so the square cover and strip cannot cover
    // the corners.
    p.setClipPath(clip);
    p.fillRect(rect(), Qt::white);
    const QRectF pic = pictureRect();
    // Until a real image is there, the picture area stays white; the loader's fallback is not
    // drawn either.
    if (!_cover->showsFallback() && !_cover->image().isNull()) {
        // Stretched to fill, scaled once per size.
        if (_scaled.isNull())
            _scaled = QPixmap::fromImage(_cover->image().scaled(pic.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        p.drawPixmap(pic.topLeft(), _scaled);
    }
    const QRectF strip = stripRect();
    QLinearGradient g(strip.topLeft(), strip.bottomLeft());
    g.setColorAt(0, QColor::fromRgba(0xFFF7F9FA));
    g.setColorAt(1, QColor::fromRgba(0xFFEEF2F5));
    p.fillRect(strip, g);
    TextStyle s = getCurrentTextStyle();
    s.fontSize = _style.fontSize;
    const QFont font = s.toFont();
    p.setFont(font);
    p.setPen(QColor::fromRgba(_style.color));
    // The name is elided to the same inset width it is drawn in: a card 150 wide leaves 134 for
    // text.
    const QRectF text = strip.adjusted(8, 0, -8, 0);
    // Server names are plain text: drawn, never interpreted.
    p.drawText(text, Qt::AlignCenter, QFontMetricsF(font).elidedText(_name, Qt::ElideRight, text.width()));
}

QWidget* trashFileItem(QWidget* parent, const QString& name, const QString& url, SpaceFileCard::Style style) {
    return new SpaceFileCard(name, url, style, parent);
}

QWidget* trashFoldItem(QWidget* parent, const QString& name) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("trashFoldItem"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(box);
    picture->setObjectName(QStringLiteral("folderPicture"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(QPixmap(QString::fromLatin1(kFolderPicture)).scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* label = new QLabel(box);
    label->setObjectName(QStringLiteral("folderName"));
    // Names are shown literally; by default a label would render text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color:#5C636A;font-size:14px;"));
    // The limit is a fixed 180 pixels, worked out once, so the text does not adapt when the cell
    // is resized.
    label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, 180));
    label->setToolTip(QString());
    col->addStretch();
    col->addWidget(picture);
    col->addStretch();
    col->addWidget(label);
    col->addStretch();
    return box;
}

// --- cells --------------------------------------------------------------------------------------

SpaceTrashCell::SpaceTrashCell(QWidget* card, std::function<void(SpaceTrashCell*)> onMenu, std::function<void()> onDoubleClick,
                               QWidget* parent)
    : QWidget(parent), _card(card), _onMenu(std::move(onMenu)), _onDoubleClick(std::move(onDoubleClick)) {
    setObjectName(QStringLiteral("spaceTrashCell"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // The cell becomes the card's parent and so deletes it; callers may pass a card without a
    // parent.
    card->setParent(this);
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    lay->addWidget(card);
}

void SpaceTrashCell::mousePressEvent(QMouseEvent* e) {
    // Stored in global coordinates for the menu callback, which runs on release. The menu
    // therefore opens where the press began, even if the pointer moved within the cell.
    if (e->button() == Qt::RightButton) _tapPosition = e->globalPosition().toPoint();
    e->accept();
}

void SpaceTrashCell::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::RightButton && rect().contains(e->position().toPoint()) && _onMenu) _onMenu(this);
}

void SpaceTrashCell::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton && _onDoubleClick) _onDoubleClick();
}

void SpaceTrashActions::openReduction(QWidget* opener, const QString& trashId, const QString& spaceType,
                                      std::function<void()> onRefresh) {
    QWidget* window = opener ? opener->window() : nullptr;
    // The menu has closed by then; the cell itself may be gone, the window is not.
    QTimer::singleShot(kDialogDelayMs, window ? static_cast<QObject*>(window) : QCoreApplication::instance(), [window, trashId, spaceType, onRefresh] {
        SpaceTrashReductionView::open(window, trashId, spaceType, onRefresh);
    });
}

// --- the top level ------------------------------------------------------------------------------

SpaceTrashScrollView::SpaceTrashScrollView(SpaceNewController* controller, QWidget* parent) : SpaceListView(controller, parent) {
    setObjectName(QStringLiteral("spaceTrashScrollView"));
    // Without a controller nothing is connected, and rebuild() returns at once as well.
    if (!controller) return;
    connect(&controller->trashList, &RxBase::changed, this, [this] { rebuild(); });
    connect(&controller->isTrashLoading, &RxBase::changed, this, [this] { rebuild(); });
    rebuild();
}

QList<SpaceTrashCell*> SpaceTrashScrollView::cells() const {
    QList<SpaceTrashCell*> out;
    // The cast relies on the builder in rebuild() returning nothing but SpaceTrashCell; another
    // widget type there would break it.
    for (QWidget* w : grid()->cards()) out << static_cast<SpaceTrashCell*>(w);
    return out;
}

void SpaceTrashScrollView::rebuild() {
    if (!_controller) return;
    const QList<UserSpaceTrashListModel>& list = _controller->trashList.value();
    // Loading takes priority over content: a list that still has entries is replaced by the
    // animation until the load ends.
    if (_controller->isTrashLoading.value() || list.isEmpty()) {
        showState(_controller->isTrashLoading.value() ? State::loading : State::empty);
        grid()->setEntries({}, {});
        return;
    }
    syncGrid();
    QStringList keys;
    for (const UserSpaceTrashListModel& t : list) keys << orEmpty(t.id);
    QPointer<SpaceNewController> c = _controller;
    grid()->setEntries(keys, [c](int index, QWidget* parent) -> QWidget* {
        // The entry is copied, and the callbacks below capture that copy, so an open menu keeps
        // acting on the same entry even if the list changes or the cell is deleted.
        const UserSpaceTrashListModel entry = c ? c->trashList.value().value(index) : UserSpaceTrashListModel{};
        const bool isFile = entry.isFile.value_or(1) != 0;
        QWidget* card = isFile ? trashFileItem(nullptr, orEmpty(entry.spaceName), orEmpty(entry.coverPicPath))
                               : trashFoldItem(nullptr, orEmpty(entry.spaceName));
        auto onMenu = [c, entry](SpaceTrashCell* cell) {
            const QString id = orEmpty(entry.id);
            // The window is remembered instead of the cell, which a rebuild can delete while the
            // menu is open.
            QPointer<QWidget> opener = cell->window();
            SpaceMenu::show(cell, cell->tapPosition(),
                            {{QStringLiteral("REDUCTION"),
                              [c, entry, id, opener] {
                                  if (!c) return;
                                  if (entry.isFile == 1) {
                                      // The file type becomes the dialog's space type: 0 or a
                                      // missing value gives "0" and the design folders, while 1
                                      // gives "1" and the AI image folders.
                                      const QString spaceType = QString::number(entry.fileType.value_or(0));
                                      SpaceTrashActions::openReduction(opener, id, spaceType, [c, spaceType] {
                                          if (!c) return;
                                          // Runs once the dialog has closed, restored or not. The
                                          // old entries are dropped first, then the bin, the
                                          // folders of this type and the capacity are fetched
                                          // again, since a restore can affect all three.
                                          c->trashList.update([](QList<UserSpaceTrashListModel>& l) { l.clear(); });
                                          c->fecthTrashSourceAndFilesList();
                                          c->fecthSpaceFolders(spaceType);
                                          c->fecthSpaceCapacity();
                                      });
                                  } else {
                                      c->reducteFolder(id);
                                  }
                              }},
                             {QStringLiteral("DELETE"), [c, entry, id] {
                                  if (!c) return;
                                  // The entry leaves the list before the delete request is made,
                                  // so the completion callback has nothing to do. It is matched by
                                  // id, not by index, because the list may have changed since the
                                  // menu opened.
                                  c->trashList.update([&](QList<UserSpaceTrashListModel>& l) {
                                      l.removeIf([&](const UserSpaceTrashListModel& t) { return orEmpty(t.id) == id; });
                                  });
                                  c->deletedTrashFolder(entry.isFile.value_or(0), id, [] {});
                              }}});
        };
        auto onDouble = [c, entry] {
            if (c && entry.isFile != 1) c->openTrashFolder(entry);
        };
        return new SpaceTrashCell(card, onMenu, onDouble, parent);
    });
    // The grid is brought forward only after its entries are set, so cells from the previous list
    // are not shown first.
    showState(State::grid);
}

/*
 * Shows the conversion dialog as a modal route and swaps its single page whenever the controller
 * reports a change. The view owns the controller as a QObject child and registers it for the pages
 * to find. Each rebuild creates a fresh page from the controller's fields, so widgets keep no
 * state of their own between changes. A click goes from a tile or button to the controller, which
 * changes its fields and calls back into rebuild(). Teardown runs the other way: the page goes
 * first, then the registry entry, then the controller.
 */
#include "pages/image_conversion/main_image_conversion/main_image_conversion_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "pages/image_conversion/contours_image_conversion/contours_image_conversion_view.h"
#include "pages/image_conversion/conversion_picture_box.h"
#include "pages/image_conversion/depict_image_conversion/depict_image_conversion_view.h"
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_view.h"
#include "pages/image_conversion/main_image_conversion/main_image_conversion_controller.h"
#include "widgets/button/round_fill_button.h"
#include "widgets/modal_route/modal_route.h"

namespace {

// QRgb order is alpha, red, green, blue, so this is opaque with red 1E, green CA and blue D3. It
// is read through QColor::fromRgba, which keeps the alpha byte.
constexpr QRgb kAccent = 0xFF1ECAD3;

// One tool tile: preview 184 x 144, title beneath, accent border when selected, badge when
// recommended.
class ConversionTile : public QWidget {
public:
    // The tab is copied, so a later change of selection or recommendation shows only after a
    // rebuild makes a new tile.
    ConversionTile(const ConversionTab& tab, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), _tab(tab), _onTap(std::move(onTap)) {
        setFixedSize(184, 186);
        setCursor(Qt::PointingHandCursor);
        // The ":/" prefix turns the asset path into a Qt resource path. A picture that fails to
        // load leaves a null pixmap, which paintEvent() replaces with a grey area.
        _preview = QPixmap(QStringLiteral(":/") + tab.tabUrl);
        if (tab.isRecommand) {
            auto* badge = new QLabel(this);
            badge->setObjectName(QStringLiteral("recommendBadge"));
            badge->setFixedSize(20, 20);
            badge->setScaledContents(true);
            badge->setPixmap(QPixmap(QStringLiteral(":/assets/images/ai/popular.png")));
            // Relies on the fixed size set above: 184 - 24 = 160, and the 20 pixel badge ends at
            // 180, 4 pixels from the right edge.
            badge->move(width() - 24, 4);
        }
    }
    const ConversionTab& tab() const { return _tab; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, 184, 144), 8, 8);
        p.save();
        p.setClipPath(clip);
        if (!_preview.isNull()) p.drawPixmap(QRect(0, 0, 184, 144), _preview);
        else p.fillRect(QRect(0, 0, 184, 144), QColor(0xF2, 0xF3, 0xF5));
        // Drops the clip again; the title starts at y = 150, below the 144 pixel clip, and would
        // not be painted otherwise.
        p.restore();
        if (_tab.select) {
            p.setPen(QPen(QColor::fromRgba(kAccent), 1));
            p.setBrush(Qt::NoBrush);
            // A 1 pixel pen is centred on its path, so the half pixel inset keeps the line inside:
            // the right edge lies at 0.5 + 183 = 183.5 and the stroke ends at 184.
            p.drawRoundedRect(QRectF(0.5, 0.5, 183, 143), 8, 8);
        }
        QFont f = font();
        f.setPixelSize(14);
        f.setWeight(_tab.select ? QFont::DemiBold : QFont::Normal);
        p.setFont(f);
        p.setPen(_tab.select ? QColor(0x13, 0x1A, 0x20) : QColor(0x5C, 0x63, 0x6A));
        p.drawText(QRect(0, 150, 184, 30), Qt::AlignCenter, _tab.title);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acts on release within the tile, so dragging off it cancels the click. The callback
        // stays the last statement because it can lead to a rebuild that discards this tile.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap) _onTap();
    }

private:
    ConversionTab _tab;
    std::function<void()> _onTap;
    QPixmap _preview;
};

QLabel* headingLabel(const QString& key, QWidget* parent) {
    auto* l = new QLabel(StringExt::localString(key), parent);
    l->setStyleSheet(QStringLiteral("color:#131A20;font-size:16px;font-weight:600;"));
    return l;
}

}  // namespace

// Returns nullptr when no route could be shown; the view is then deleted here and onClosed is not
// called. Otherwise onClosed runs at most once, when the route is popped.
ModalRoute* MainImageConversionView::open(QWidget* context, const QByteArray& bytes, const QVariantMap& options,
                                          std::function<void()> onImported, std::function<void()> onClosed) {
    auto* view = new MainImageConversionView(bytes, options, std::move(onImported));
    ModalRouteOptions o = kitDialogOptions();
    o.barrierDismissible = false;
    ModalRoute* route = showKitDialog(context, view, o);
    if (!route) {
        delete view;
        return nullptr;
    }
    if (onClosed) {
        // The flag lives on the heap because the lambda's own captures are const, and it limits
        // the report to the first popped signal.
        auto reported = std::make_shared<bool>(false);
        QObject::connect(route, &ModalRoute::popped, route, [onClosed, reported] {
            if (*reported) return;
            *reported = true;
            onClosed();
        });
    }
    return route;
}

// The close callback given to the base class captures this before _controller exists, so it may
// run only after construction. The controller has the view as parent and therefore outlives the
// body of the destructor.
MainImageConversionView::MainImageConversionView(const QByteArray& bytes, const QVariantMap& options,
                                                 std::function<void()> onImported, QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("UPLOAD_IMAGES")), kWidth, kHeight,
                                QStringLiteral("close"), [this] { _controller->closeDialog(); }, new QWidget(), false,
                                Qt::AlignCenter, parent),
      _controller(new MainImageConversionController(bytes, options, std::move(onImported), this)) {
    setObjectName(QStringLiteral("MainImageConversionView"));
    ControllerRegistry::instance().put<MainImageConversionController>(_controller);
    QPointer<MainImageConversionView> self(this);
    // Runs from closeDialog(). The registry entry is removed only if it is still this controller,
    // so another dialog's entry stays untouched.
    _controller->closeRoute = [self] {
        if (!self) return;
        // The pages leave the registry at once; the frame goes with the route's fade-out.
        if (ControllerRegistry::instance().find<MainImageConversionController>() == self->_controller)
            ControllerRegistry::instance().remove<MainImageConversionController>();
        // The page stays visible during the fade-out, and disabling it keeps further clicks from
        // reaching the controller.
        if (self->_page) self->_page->setEnabled(false);
        ModalRoute::popOf(self);
    };
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(content());
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea{background:white;}"));
    layout->addWidget(_scroll);
    // Connects the controller's refresh() with rebuild(); both sides have to use the same id or
    // page changes would never show.
    _controller->registerRefresh(QString::fromLatin1(MainImageConversionController::kMainPageId), this,
                                 [this] { rebuild(); });
    // Has to precede the first rebuild, because tiles copy their tab and would miss the
    // recommended mark.
    _controller->onInit();
    rebuild();
}

MainImageConversionView::~MainImageConversionView() {
    // Pages first: their controllers look for this one while closing.
    if (_page) delete _page.data();
    // After a normal close the entry is already gone, or a newer dialog may hold it. In both cases
    // the registry is left alone and the controller is told directly.
    if (ControllerRegistry::instance().find<MainImageConversionController>() == _controller)
        ControllerRegistry::instance().remove<MainImageConversionController>();
    else _controller->onClose();
}

// Replaces the whole page even when only a tile's selection changed, so anything a page must keep
// across a refresh belongs in the controller.
void MainImageConversionView::rebuild() {
    titleLabel()->setText(_controller->getTitleByType());
    if (_page) {
        // The old page may be the sender of the change: it goes after the current event.
        if (_scroll->widget() == _page) _scroll->takeWidget();
        _page->hide();
        _page->setParent(nullptr);
        _page->deleteLater();
    }
    MainImageConversionController& c = *_controller;
    switch (c.showPage) {
    case ConversionType::edit:
        // Without a handed-over picture the page gets the dialog's own one, and without an edit
        // type it opens as the eraser.
        _page = new EditmageConversionView(c.pageImageBytes.value_or(c.imageBytes),
                                           c.editType.value_or(ConversionType::eraser), c.onImported);
        break;
    case ConversionType::depict:
        // Fields that were never set arrive as an empty list or empty bytes, not as an error, so
        // the page must cope with both.
        _page = new DepictImageConversionView(c.pageColorList.value_or(QList<QRgb>{}), c.pageImageBytes.value_or(QByteArray()),
                                              c.pageNewImageBytes.value_or(QByteArray()), c.onImported);
        break;
    case ConversionType::contours:
        _page = new ContoursImageConversionView(c.pageImageBytes.value_or(QByteArray()),
                                                c.pageNewImageBytes.value_or(QByteArray()),
                                                c.pageLastImageBytes.value_or(QByteArray()), c.onImported);
        break;
    default: _page = buildMainPage(); break;
    }
    // The scroll area takes ownership here, which is why pages are created without a parent.
    _scroll->setWidget(_page);
}

// Builds picture and replace button on the left, tool tiles on the right. It reads the controller
// once, so a replaced picture appears through the rebuild that follows it.
QWidget* MainImageConversionView::buildMainPage() {
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("mainConversionPage"));
    page->setMinimumWidth(376 + 378 + 3 * 24 + 1);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(24, 16, 24, 16);
    row->setSpacing(24);

    auto* left = new QVBoxLayout();
    left->setSpacing(12);
    left->addWidget(headingLabel(QStringLiteral("UPLOAD_IMAGES"), page));
    auto* box = new ConversionPictureBox(_controller->imageBytes, QSize(376, 452), page);
    box->setObjectName(QStringLiteral("mainPictureBox"));
    left->addWidget(box);
    auto* replace = new QPushButton(StringExt::localString(QStringLiteral("REPLACE")), page);
    replace->setObjectName(QStringLiteral("replaceButton"));
    replace->setCursor(Qt::PointingHandCursor);
    replace->setFlat(true);
    replace->setStyleSheet(QStringLiteral("QPushButton{border:none;color:#131A20;font-size:14px;text-decoration:underline;}"));
    // The controller is the connection's context object, so the connection ends with it and the
    // raw pointer in the lambda cannot outlive it.
    connect(replace, &QPushButton::clicked, _controller, [c = _controller] { c->changeImageBytes(); });
    left->addWidget(replace, 0, Qt::AlignHCenter);
    left->addStretch();
    row->addLayout(left);

    auto* divider = new QFrame(page);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background:#E5E6EB;"));
    row->addWidget(divider);

    auto* rightHolder = new QWidget(page);
    rightHolder->setFixedWidth(378);
    auto* right = new QVBoxLayout(rightHolder);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(8);
    right->addWidget(headingLabel(QStringLiteral("IMAGE_PROCESS"), rightHolder));
    auto* line = new QLabel(StringExt::localString(QStringLiteral("THE_BEST_IMAGE_EDITING_TOOL")), rightHolder);
    line->setStyleSheet(QStringLiteral("color:#5C636A;font-size:13px;"));
    right->addWidget(line);
    auto* grid = new QGridLayout();
    grid->setSpacing(12);
    for (int i = 0; i < _controller->tabs.size(); ++i) {
        const ConversionTab& tab = _controller->tabs[i];
        QPointer<MainImageConversionController> c(_controller);
        // Copied for the lambda, since tab refers into the controller's list while the tile may be
        // clicked much later.
        const ConversionType type = tab.type;
        auto* tile = new ConversionTile(tab, [c, i, type] {
            if (!c) return;
            // Tile 0 only toggles its selection on this page. The others open the edit page with
            // their tool: tile 2 calls goToEditPage(edit, depict), not the depict page itself.
            if (i == 0) c->goToEditPage(ConversionType::originalDrawing, std::nullopt);
            else c->goToEditPage(ConversionType::edit, type);
        }, rightHolder);
        tile->setObjectName(QStringLiteral("conversionTile%1").arg(i));
        // Two columns filled row by row: tile 2 lands in row 1, column 0 and tile 3 in row 1,
        // column 1.
        grid->addWidget(tile, i / 2, i % 2);
    }
    right->addLayout(grid);
    right->addStretch();
    // The button exists only while the first tile is selected. The controller's constructor fills
    // the list, so index 0 is present.
    if (_controller->tabs[0].select) {
        auto* import = new RoundFillButton([c = QPointer<MainImageConversionController>(_controller)] {
            if (c) c->importOriginal();
        }, StringExt::localString(QStringLiteral("IMPORT_DRAWING_BOARD")), std::nullopt, QColor::fromRgba(kAccent),
            QSize(180, 36), rightHolder);
        import->setObjectName(QStringLiteral("importDrawingBoardButton"));
        import->setMinimumSize(180, 36);
        right->addWidget(import, 0, Qt::AlignRight);
    }
    row->addWidget(rightHolder);
    return page;
}

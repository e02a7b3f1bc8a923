/*
 * Builds the home page of the material library: a header with two tabs and a search box, and below
 * it either the discover page or the all-materials page. Input goes to the controller, and its
 * observable values come back through the watches set up in the constructor, which rebuild the
 * matching part and lay the page out again. The header, the discover page and the notice must
 * exist before the first watch or layout runs, because those use their widgets without testing
 * them. Positions are computed by hand: layoutAll places the outer parts and calls layoutDiscover,
 * which stacks the content and sets its height. The all-materials page exists just while its tab
 * is selected.
 */
#include "pages/material/material_new_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

#include "foundation/utils/public_util.h"
#include "localization/follow_language.h"
#include "localization/string_ext.h"
#include "pages/device/connect/tutorial_carousel.h"
#include "pages/material/material_find_item.h"
#include "pages/material/material_join_draw_success.h"
#include "pages/material/material_new_all_controller.h"
#include "pages/material/material_new_all_widget.h"
#include "platform/screen_util.h"
#include "widgets/scroll/my_custom_scroll_behavior.h"
#include "theme/icon_font.h"
#include "theme/text_style.h"
#include "widgets/network_image/network_image_view.h"
#include "widgets/pagination/pel_swiper_pagination_builder.h"
#include "widgets/skeleton/skeleton_box.h"

namespace {
// Share of the width that one banner page takes, used by both the carousel and its skeleton: at
// 1920 pixels a page is 1596 wide, which leaves 162 on either side.
constexpr double kBannerFraction = 0.83125;
constexpr int kThemeCardWidth = 306;
constexpr int kThemeCardHeight = 92;
// Eight pixels more than the card, so that the 4 pixel scroll bar fits under the cards without
// covering them.
constexpr int kThemeRowHeight = 100;
const char* const kHomeFailedPicture = ":/assets/images/material/failed.png";

// Rounds after scaling, so a sum of scaled parts can differ by a pixel from the scaled sum. The
// discover page and its skeleton therefore add up the same terms one by one.
int homeScaled(double v) { return int(std::lround(ScreenUtil::instance().w(v))); }

QString homeText(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }

QFont homeFont(double px) {
    TextStyle s = getCurrentTextStyle();
    s.fontSize = px;
    return s.toFont();
}

// A tab of the header: its label, dark when selected, with the translucent dot at the top right.
class HomeTab : public QWidget {
public:
    // Keeps the key and not the translated text: fitText and paintEvent look the label up again,
    // so a language change needs no new tab.
    HomeTab(const QString& key, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), _key(key), _onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        fitText();
    }
    // As wide as the label in the current language.
    void fitText() {
        // Must measure with the font that paintEvent draws with. The extra 8 pixels hold the
        // overhang of the dot: a label 80 wide has its dot from x 73 to 85, inside a widget of 88.
        const QFontMetrics fm(homeFont(16));
        setFixedSize(fm.horizontalAdvance(StringExt::localString(_key)) + 8, 30);
    }
    void setSelected(bool selected) {
        _selected = selected;
        setProperty("selected", selected);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(homeFont(16));
        const QString text = StringExt::localString(_key);
        const int tw = QFontMetrics(p.font()).horizontalAdvance(text);
        const QRect label(0, 6, tw, 24);
        if (_selected) {
            // The dot goes down before the text, so the label stays readable where the two
            // overlap.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(0x801ECAD3));
            p.drawEllipse(QRectF(label.right() - 6, label.top() - 4, 12, 12));
        }
        p.setPen(QColor::fromRgba(_selected ? 0xFF131A20 : 0xFF92979E));
        p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Qt sends the release to the widget that took the press even when the pointer has left
        // it, so the position test lets the user cancel by dragging off the tab.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap) _onTap();
    }

private:
    QString _key;
    std::function<void()> _onTap;
    bool _selected = false;
};

// A banner page: the picture covering the page, light grey while it loads, the failure picture
// when it cannot be loaded.
class BannerPage : public QWidget {
public:
    BannerPage(const QString& url, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("bannerPage"));
        setAttribute(Qt::WA_TransparentForMouseEvents);  // the carousel takes drags and clicks
        // The loader stays hidden and serves as the source of the picture and its load state;
        // paintEvent draws the image itself, cropped and with round corners, which is why the size
        // given here is just 1 by 1.
        _loader = new NetworkImageView(url, QString(), QSize(1, 1), this);
        _loader->hide();
        connect(_loader, &NetworkImageView::loaded, this, [this] {
            // Emptying the cached pixmap makes its size differ from the page, so the next paint
            // scales the newly loaded image.
            _scaled = QPixmap();
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of 8 pixels on both sides shows as a 16 pixel gap between pages that lie edge
        // to edge.
        const QRectF r = QRectF(rect()).adjusted(8, 0, -8, 0);
        QPainterPath clip;
        clip.addRoundedRect(r, 12, 12);
        p.setClipPath(clip);
        if (_loader->isLoading()) {
            p.fillRect(r, QColor::fromRgba(0xFFF1F5F6));
        } else if (_loader->showsFallback()) {
            p.fillRect(r, QColor::fromRgba(0xFFF7F8FA));
            const QImage failed(QString::fromLatin1(kHomeFailedPicture));
            // The failure picture is fitted whole and centred, while a loaded banner is enlarged
            // to cover the page and loses what sticks out.
            const QSizeF s = QSizeF(failed.size()).scaled(r.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(r.center() - QPointF(s.width() / 2, s.height() / 2), s), failed);
        } else {
            // Smooth scaling is costly, so the result is kept until the page size changes. A 2000
            // by 500 picture on a 1580 by 408 area is scaled by 0.816 to 1632 by 408, and the copy
            // then starts 26 pixels in, which crops both sides equally.
            if (_scaled.size() != r.size().toSize()) {
                const QImage filled = _loader->image().scaled(r.size().toSize(), Qt::KeepAspectRatioByExpanding,
                                                              Qt::SmoothTransformation);
                _scaled = QPixmap::fromImage(filled.copy(QRect(QPoint((filled.width() - int(r.width())) / 2,
                                                                      (filled.height() - int(r.height())) / 2),
                                                               r.size().toSize())));
            }
            p.drawPixmap(r.topLeft(), _scaled);
        }
    }

private:
    NetworkImageView* _loader;
    QPixmap _scaled;
};

// A theme card: a pill with the round icon well, the name and the resource count.
class ThemeCard : public QWidget {
public:
    ThemeCard(const MaterialSubjectData& theme, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("themeCard"));
        setFixedSize(kThemeCardWidth, kThemeCardHeight);
        setCursor(Qt::PointingHandCursor);
        // The well is painted in paintEvent with its own 6 and 80, so these numbers must change
        // together. The 74 pixel icon sits 3 pixels inside the well, at 9, 9, and the text starts
        // at 98, which leaves 184 pixels for the name.
        const int well = 80;
        auto* icon = new NetworkImageView(theme.icon.value_or(QString()), QString::fromLatin1(kHomeFailedPicture), QSize(74, 74), this);
        icon->setObjectName(QStringLiteral("themeIcon"));
        icon->move(6 + (well - 74) / 2, (kThemeCardHeight - 74) / 2);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        const int textX = 6 + well + 12;
        auto* name = new QLabel(this);
        name->setObjectName(QStringLiteral("themeName"));
        name->setFont(homeFont(16));
        name->setStyleSheet(QStringLiteral("color:#131A20;"));
        name->setGeometry(textX, 22, kThemeCardWidth - textX - 24, 24);
        // Eliding reads the label's font and width, so both have to be set before this line.
        name->setText(QFontMetrics(name->font()).elidedText(theme.name.value_or(QString()), Qt::ElideRight, name->width()));
        auto* count = new QLabel(QString::number(theme.mateCount.value_or(0)) + QStringLiteral(" resource"), this);
        count->setObjectName(QStringLiteral("themeCount"));
        count->setFont(homeFont(12));
        count->setStyleSheet(QStringLiteral("color:#92979E;"));
        count->setGeometry(textX, 50, kThemeCardWidth - textX - 24, 20);
        // Like the icon, the labels let the mouse through, so a press anywhere on the card starts
        // and ends on the card itself and its release test uses card coordinates.
        for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(count)})
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setBrush(QColor::fromRgba(0xFFF1F5F6));
        p.drawEllipse(QRectF(6, (height() - 80) / 2.0, 80, 80));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap) _onTap();
    }

private:
    std::function<void()> _onTap;
};

// The radius is half of the 48 pixel side, which makes the button a circle. It takes no focus, so
// paging through the banners does not pull the keyboard focus out of the search field.
QPushButton* makeBannerArrow(char16_t glyph, QWidget* parent) {
    auto* b = new QPushButton(IconFont::glyph(glyph), parent);
    b->setFixedSize(48, 48);
    b->setFont(IconFont::font(18));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:24px;background:rgba(0,0,0,102);color:white;}"));
    return b;
}
}  // namespace

MaterialNewWidget::MaterialNewWidget(MaterialNewController* controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    setObjectName(QStringLiteral("materialNewWidget"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFF5F7FA));
    setPalette(pal);
    // Registered before the child widgets are built, so a lookup by type during their construction
    // already finds this controller. The destructor takes the entry out again.
    if (controller) ControllerRegistry::instance().put<MaterialNewController>(controller);
    buildHeader();
    buildDiscover();
    _notice = new MaterialJoinDrawSuccess(
        [this] {
            if (_controller) _controller->nextToCanvas();
        },
        this);
    _notice->setObjectName(QStringLiteral("joinNotice"));
    _notice->hide();
    // Without a controller the page keeps its bare frame: nothing is watched or filled. Later
    // layouts still run from resizeEvent, which is why the layout code keeps testing the pointer.
    if (!controller) return;
    // Passing this as the context ends the connections together with the widget, so a controller
    // that outlives the page does not call into a deleted one.
    auto watch = [this](RxBase& rx, auto fn) { connect(&rx, &RxBase::changed, this, fn); };
    watch(controller->tabIndex, [this] {
        refreshTabs();
        showBody();
    });
    watch(controller->searchFocused, [this] { refreshSearchButton(); });
    watch(controller->bannerList, [this] { rebuildBanners(); });
    watch(controller->hotSubjectList, [this] { rebuildThemes(); });
    watch(controller->mostLikedList, [this] { rebuildRow(0); });
    watch(controller->latestLaunchList, [this] { rebuildRow(1); });
    watch(controller->popularList, [this] { rebuildRow(2); });
    // Joining changes just a flag on the rows, so it is pushed to them without rebuilding their
    // cards.
    watch(controller->isJoining, [this] {
        for (MaterialFindItem* row : _rows) row->setJoining(_controller->isJoining.value());
    });
    watch(controller->isLoading, [this] { showBody(); });
    watch(controller->showJoinSuccess, [this] { layoutAll(); });
    // The other half of the binding made in buildHeader, where typing sets this value. The
    // comparison keeps the echo of the user's own typing from calling setText, which would move
    // the cursor to the end in the middle of an edit.
    watch(controller->searchController, [this] {
        if (_search->text() != _controller->searchController.value()) _search->setText(_controller->searchController.value());
    });
    // The watches report later changes only, so whatever the controller already holds is put on
    // the page once here.
    rebuildBanners();
    rebuildThemes();
    for (int i = 0; i < 3; ++i) rebuildRow(i);
    followLanguage(this, [this] { retranslate(); });
    refreshTabs();
    refreshSearchButton();
    showBody();
}

MaterialNewWidget::~MaterialNewWidget() {
    auto& registry = ControllerRegistry::instance();
    // The comparison matters when a newer page has registered its own controller before this one
    // is destroyed: that entry must stay.
    if (_controller && registry.find<MaterialNewController>() == _controller) {
        // The page closes its controller itself; only the entry goes here.
        registry.put<MaterialNewController>(nullptr);
    }
}

// --- header -------------------------------------------------------------------------------------

void MaterialNewWidget::buildHeader() {
    _header = new QWidget(this);
    _header->setObjectName(QStringLiteral("materialHeader"));
    _header->setAutoFillBackground(true);
    QPalette pal = _header->palette();
    pal.setColor(QPalette::Window, Qt::white);
    _header->setPalette(pal);
    const QStringList titles = _controller ? _controller->tabTitles : QStringList{QStringLiteral("DISCOVER"), QStringLiteral("ALL_IMAGES")};
    // The position in this list is the value of tabIndex, and showBody treats 1 as the
    // all-materials page, so the order of the titles is fixed.
    for (int i = 0; i < titles.size(); ++i) {
        auto* tab = new HomeTab(titles[i], [this, i] {
            // The tab already shown does nothing (DISCOVER does not reload).
            if (!_controller || _controller->tabIndex.value() == i) return;
            // The watch on tabIndex repaints the tabs and swaps the page; this handler changes no
            // widget itself. Returning to tab 0 also requests the home content again, and its
            // lists arrive through their own watches.
            _controller->tabIndex.set(i);
            if (i == 0) _controller->getMaterial();
        }, _header);
        tab->setObjectName(QStringLiteral("homeTab%1").arg(i));
        _tabs << tab;
    }
    _searchBox = new QWidget(_header);
    _searchBox->setObjectName(QStringLiteral("searchBox"));
    _search = new QLineEdit(_searchBox);
    _search->setObjectName(QStringLiteral("searchField"));
    _search->setFrame(false);
    _search->installEventFilter(this);
    _searchButton = new QPushButton(IconFont::glyph(IconFont::searchDevice), _searchBox);
    _searchButton->setObjectName(QStringLiteral("searchButton"));
    _searchButton->setFont(IconFont::font(18));
    _searchButton->setCursor(Qt::PointingHandCursor);
    // Without focus of its own, a click on the button leaves the focus in the field, so
    // searchFocused and the highlight do not flicker.
    _searchButton->setFocusPolicy(Qt::NoFocus);
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (_controller) _controller->searchController.set(text);
    });
    connect(_search, &QLineEdit::returnPressed, this, [this] {
        if (_controller) _controller->search();
    });
    connect(_searchButton, &QPushButton::clicked, this, [this] {
        if (_controller) _controller->search();
    });
}

bool MaterialNewWidget::eventFilter(QObject* watched, QEvent* e) {
    // The search field gets this filter in buildHeader, before the scroll area is made, so its
    // events can arrive while there is no viewport to compare with; hence the test of _discover
    // first.
    if (_discover && watched == _discover->viewport() && e->type() == QEvent::Resize) layoutDiscover();
    if (watched == _search && _controller) {
        if (e->type() == QEvent::FocusIn) _controller->searchFocus(true);
        else if (e->type() == QEvent::FocusOut) _controller->searchFocus(false);
    }
    return QWidget::eventFilter(watched, e);
}

void MaterialNewWidget::refreshTabs() {
    const int index = _controller ? _controller->tabIndex.value() : 0;
    // The list holds plain widgets because HomeTab is local to this file. The unchecked cast
    // relies on buildHeader putting nothing but HomeTab objects in it.
    for (int i = 0; i < _tabs.size(); ++i) static_cast<HomeTab*>(_tabs[i])->setSelected(i == index);
}

void MaterialNewWidget::refreshSearchButton() {
    const bool focused = _controller && _controller->searchFocused.value();
    // The selector by object name keeps the border on the box; a bare rule would also be inherited
    // by the field and the button inside it.
    _searchBox->setStyleSheet(
        QStringLiteral("#searchBox{background:white;border:1px solid %1;border-radius:4px;}").arg(focused ? "#1ECAD3" : "#E5E6EB"));
    _searchButton->setStyleSheet(QStringLiteral("QPushButton{border:none;border-top-right-radius:4px;"
                                                "border-bottom-right-radius:4px;background:%1;color:%2;}")
                                     .arg(focused ? "#1ECAD3" : "#C9CDD4", focused ? "white" : "#86909C"));
}

// --- discover page ------------------------------------------------------------------------------

void MaterialNewWidget::buildDiscover() {
    _discover = new QScrollArea(this);
    _discover->setObjectName(QStringLiteral("discoverScroll"));
    _discover->setFrameShape(QFrame::NoFrame);
    _discover->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always scrollable, even when the content fits.
    _discover->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _content = new QWidget();
    _content->setObjectName(QStringLiteral("discoverContent"));
    // The area is not told to resize its widget, so the content keeps exactly the size that
    // layoutDiscover gives it, and that size sets the scroll range.
    _discover->setWidget(_content);
    // The viewport takes its width only once the scroll area lays itself out (while the tab is
    // hidden that is later than this page's own resize): the content follows it.
    _discover->viewport()->installEventFilter(this);
    _discover->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, which switches the background filling of the content on;
    // otherwise the page colour would be covered.
    _content->setAutoFillBackground(false);

    // The band is permanent, while the carousel and arrows inside it are replaced with the banner
    // list, so the parts below keep their place.
    _bannerBand = new QWidget(_content);
    _bannerBand->setObjectName(QStringLiteral("bannerBand"));
    _themes = new QScrollArea(_content);
    _themes->setObjectName(QStringLiteral("themeRow"));
    _themes->setFrameShape(QFrame::NoFrame);
    _themes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _themes->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _themes->horizontalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal{height:4px;background:transparent;}QScrollBar::handle:horizontal{background:#C9CDD4;"
        "border-radius:2px;min-width:40px;}QScrollBar::add-line,QScrollBar::sub-line{width:0;}"));
    _themes->viewport()->setAutoFillBackground(false);
    MyCustomScrollBehavior::apply(_themes);
    for (int i = 0; i < 3; ++i) {
        auto* row = new MaterialFindItem(_content);
        row->setObjectName(QStringLiteral("materialRow%1").arg(i));
        _rows << row;
    }
    _browseAll = new QPushButton(_content);
    _browseAll->setObjectName(QStringLiteral("browseAll"));
    _browseAll->setFixedSize(182, 40);
    _browseAll->setCursor(Qt::PointingHandCursor);
    _browseAll->setStyleSheet(QStringLiteral("QPushButton{border:none;color:white;font-size:14px;"
                                             "border-image:url(:/assets/images/material/material_show_all.png);}"));
    connect(_browseAll, &QPushButton::clicked, this, [this] {
        if (!_controller) return;
        _controller->tabIndex.set(1);
        _controller->materialAllMore();
    });

    // A sibling made after the scroll area, so it lies above it and, with its filled background,
    // hides the page while that loads. It does not scroll with the content.
    _skeleton = new QWidget(this);
    _skeleton->setObjectName(QStringLiteral("discoverSkeleton"));
    _skeleton->setAttribute(Qt::WA_TransparentForMouseEvents);
    _skeleton->setAutoFillBackground(true);
    // Banner, four themes, three rows of seven cards.
    _skeletonBoxes << new SkeletonBox(12, _skeleton);
    // layoutSkeleton finds the boxes by position: 0 is the banner, 1 to 4 the themes and 5 to 25
    // the cards. The radius 46 is half the card height and gives the pill shape.
    for (int i = 0; i < 4; ++i) _skeletonBoxes << new SkeletonBox(46, _skeleton);
    for (int i = 0; i < 21; ++i) _skeletonBoxes << new SkeletonBox(12, _skeleton);
}

void MaterialNewWidget::rebuildBanners() {
    // The old widgets go first and their pointers are cleared, because layoutDiscover takes a set
    // _carousel to mean that both arrows exist too. With an empty list all three stay null.
    delete _carousel;
    _carousel = nullptr;
    delete _bannerPrev;
    _bannerPrev = nullptr;
    delete _bannerNext;
    _bannerNext = nullptr;
    const QList<MaterialBannerData> banners = _controller ? _controller->bannerList.value() : QList<MaterialBannerData>{};
    // Without banners the band stays, empty, at its height.
    if (banners.isEmpty()) return layoutDiscover();
    TutorialCarousel::Options o;
    o.viewportFraction = kBannerFraction;
    o.dotsBottom = homeScaled(20);
    _carousel = new TutorialCarousel(
        int(banners.size()),
        [banners](int i, QWidget* parent) { return new BannerPage(banners[i].picPath.value_or(QString()), parent); }, o, 0,
        _bannerBand);
    _carousel->setObjectName(QStringLiteral("bannerCarousel"));
    // The handler keeps its own copy of the list, so a page number is matched with the banners
    // this carousel was built from. A link wins over attributes, of which the first is used; a
    // banner with neither ignores the click.
    connect(_carousel, &TutorialCarousel::pageClicked, this, [this, banners](int page) {
        if (!_controller || page < 0 || page >= banners.size()) return;
        const MaterialBannerData& b = banners[page];
        const QString link = b.link.value_or(QString());
        if (!link.isEmpty()) {
            PublicUtil::launchURL(link);
        } else if (b.attrIds && !b.attrIds->isEmpty()) {
            _controller->attrClick(b.attrIds->first());
        }
    });
    _bannerPrev = makeBannerArrow(IconFont::stepBack, _bannerBand);
    _bannerPrev->setObjectName(QStringLiteral("bannerPrev"));
    _bannerNext = makeBannerArrow(IconFont::arrowRight, _bannerBand);
    _bannerNext->setObjectName(QStringLiteral("bannerNext"));
    connect(_bannerPrev, &QPushButton::clicked, _carousel, &TutorialCarousel::previous);
    connect(_bannerNext, &QPushButton::clicked, _carousel, &TutorialCarousel::next);
    // Children added to a parent that is already visible stay hidden until shown, which is the
    // usual case when the list arrives after the page has opened.
    _carousel->show();
    _bannerPrev->show();
    _bannerNext->show();
    layoutDiscover();
}

void MaterialNewWidget::rebuildThemes() {
    auto* strip = new QWidget();
    strip->setObjectName(QStringLiteral("themeStrip"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // Holds pointers to cards of the old strip, which is deleted when setWidget below replaces it,
    // so they are dropped beforehand.
    _themeCards.clear();
    const QList<MaterialSubjectData> themes = _controller ? _controller->hotSubjectList.value() : QList<MaterialSubjectData>{};
    for (const MaterialSubjectData& t : themes) {
        // A theme opens by its first attribute. With none, the string stays empty and the card is
        // still shown, but a click on it does nothing.
        const QString attr = t.attrIds && !t.attrIds->isEmpty() ? t.attrIds->first() : QString();
        auto* card = new ThemeCard(t, [this, attr] {
            if (_controller && !attr.isEmpty()) _controller->attrClick(attr);
        }, strip);
        row->addWidget(card, 0, Qt::AlignTop);
        _themeCards << card;
    }
    row->addStretch();
    strip->setFixedHeight(kThemeCardHeight);
    // Called once the cards are in the layout, since the area sizes the strip from its size hint
    // at this moment and does not resize it later.
    _themes->setWidget(strip);
    strip->setAutoFillBackground(false);
    layoutDiscover();
}

const QList<MaterialListRecords>& MaterialNewWidget::rowList(int index) const {
    // The order must match rowTitles and the watches in the constructor. Callers need a controller
    // and an index from 0 to 2: rebuildRow returns early without one, and rowTitle tests it before
    // calling.
    const Rx<QList<MaterialListRecords>>* lists[] = {&_controller->mostLikedList, &_controller->latestLaunchList,
                                                      &_controller->popularList};
    return lists[index]->value();
}

void MaterialNewWidget::rebuildRow(int index) {
    if (!_controller) return;
    const QList<MaterialListRecords>& list = rowList(index);
    MaterialFindItem::Actions a;
    // An empty row gets no actions, and rowTitle gives it no heading either, so it offers nothing
    // to click.
    if (!list.isEmpty()) {
        // The actions are stored in the row and may run later, so they hold a guarded pointer that
        // turns null when the controller is destroyed.
        QPointer<MaterialNewController> c(_controller);
        // The type sent for a row counts from 1: row 0, the most liked, asks for "1", and row 2,
        // the popular one, for "3".
        const int type = index + 1;
        a.onMore = [c, type] {
            if (c) c->materialMore(QString::number(type));
        };
        a.onCollect = [c](const MaterialListRecords& r, std::function<void()> done) {
            if (c) c->collectMaterial(r, std::move(done));
        };
        a.onAdd = [c](bool goToCanvas, const MaterialListRecords& r, std::function<void()> done) {
            if (c) c->joinDraw(r.id.value_or(QString()), std::move(done), goToCanvas);
        };
        a.onTap = [c, index](const MaterialListRecords& r) {
            if (c) c->handleTap(r.id.value_or(QString()), index);
        };
    }
    _rows[index]->setRow(rowTitle(index), list, index, _controller->selectedId.value(), _controller->isJoining.value(), std::move(a));
    // A new list can change the height of the row, and the rows below it and the button are placed
    // from that height.
    layoutDiscover();
}

QString MaterialNewWidget::rowTitle(int index) const {
    const bool empty = !_controller || rowList(index).isEmpty();
    return empty ? QString() : StringExt::localString(_controller->rowTitles[index]);
}

void MaterialNewWidget::retranslate() {
    _search->setPlaceholderText(homeText("DISCOVER_MORE"));
    _browseAll->setText(homeText("BROWSE_ALL_IMAGES"));
    // The tabs must take their new widths before layoutAll, which places the second tab by the
    // width of the first.
    for (QWidget* tab : _tabs) static_cast<HomeTab*>(tab)->fitText();
    for (int i = 0; i < _rows.size(); ++i) _rows[i]->titleLabel()->setText(rowTitle(i));
    layoutAll();
}

// --- layout -------------------------------------------------------------------------------------

void MaterialNewWidget::showBody() {
    const bool all = _controller && _controller->tabIndex.value() == 1;
    // Also runs when just isLoading changes, so it compares the wanted page with the existing one
    // and creates or deletes on a real switch. Leaving the tab deletes the widget, and coming back
    // starts with a new one.
    if (all && !_all) {
        _all = new MaterialNewAllWidget(this);
        _all->show();
    } else if (!all && _all) {
        delete _all;
        _all = nullptr;
    }
    _discover->setVisible(!all);
    // The skeleton belongs to the discover page alone; a load still running in the background does
    // not cover the all-materials page.
    _skeleton->setVisible(!all && _controller && _controller->isLoading.value());
    layoutAll();
}

void MaterialNewWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutAll();
}

void MaterialNewWidget::layoutAll() {
    const int W = width();
    _header->setGeometry(0, 0, W, kHeaderHeight);
    // The wide margin applies from 1920 pixels up. At a scale of 1, a page 1920 wide starts its
    // tabs at 108 and one 1600 wide at 20.
    int x = homeScaled(108) > 20 && W >= 1920 ? homeScaled(108) : 20;
    for (QWidget* tab : _tabs) {
        tab->move(x, (kHeaderHeight - tab->height()) / 2);
        x += tab->width() + 26;
    }
    const int searchW = homeScaled(580);
    _searchBox->setGeometry(W - (W >= 1920 ? homeScaled(108) : 20) - searchW, (kHeaderHeight - 36) / 2, searchW, 36);
    // The field ends where the button begins: with a box 580 wide it runs from 12 to 526, and the
    // button takes the last 54. One pixel above and below leaves the border visible.
    _search->setGeometry(12, 1, std::max(0, searchW - 54 - 12), 34);
    _searchButton->setGeometry(searchW - 54, 0, 54, 36);
    const QRect body(0, kHeaderHeight, W, std::max(0, height() - kHeaderHeight));
    _discover->setGeometry(body);
    _skeleton->setGeometry(body);
    if (_all) _all->setGeometry(body);
    layoutDiscover();
    layoutSkeleton();
    const bool notice = _controller && _controller->showJoinSuccess.value();
    _notice->setVisible(notice);
    if (notice) {
        // Centring reads the width, so the notice takes its size first. It is raised because the
        // all-materials page is created later and would otherwise lie over it.
        _notice->adjustSize();
        _notice->move((W - _notice->width()) / 2, kNoticeTop);
        _notice->raise();
    }
}

void MaterialNewWidget::layoutDiscover() {
    if (!_content) return;
    // Before its first layout the viewport may have no width, and the page's own width stands in.
    // The vertical bar is always on, so the content height set below cannot change this width and
    // cause another round.
    const int W = _discover->viewport()->width() > 0 ? _discover->viewport()->width() : width();
    int y = homeScaled(16);
    const int bannerH = homeScaled(408);
    _bannerBand->setGeometry(0, y, W, bannerH);
    if (_carousel) {
        _carousel->setGeometry(0, 0, W, bannerH);
        _bannerPrev->move(homeScaled(176), (bannerH - 48) / 2);
        _bannerNext->move(W - homeScaled(176) - 48, (bannerH - 48) / 2);
        _bannerPrev->raise();
        _bannerNext->raise();
    }
    // The running y is the top of the next part. At a scale of 1 the band covers 16 to 424, the
    // themes start at 502 and the first row at 632.
    y += bannerH + homeScaled(78);
    _themes->setGeometry(homeScaled(162), y, std::max(0, W - 2 * homeScaled(162)), kThemeRowHeight);
    y += kThemeRowHeight + homeScaled(30);
    for (MaterialFindItem* row : _rows) {
        row->setGeometry(0, y, W, row->height());
        y += row->height();
    }
    y += 9;
    _browseAll->move((W - _browseAll->width()) / 2, y);
    y += _browseAll->height() + 20;
    // The sum of all parts becomes the content height, so a part added above must also advance y
    // or the end of the page cannot be scrolled to.
    _content->setFixedSize(W, y);
}

void MaterialNewWidget::layoutSkeleton() {
    const int W = width();
    const int bannerW = int(W * kBannerFraction);
    _skeletonBoxes[0]->setGeometry((W - bannerW) / 2, homeScaled(16), bannerW, homeScaled(408));
    // Repeats the steps of layoutDiscover, so the grey boxes stand where the real themes appear; a
    // changed distance there has to be changed here as well.
    const int themesY = homeScaled(16) + homeScaled(408) + homeScaled(78);
    for (int i = 0; i < 4; ++i) _skeletonBoxes[1 + i]->setGeometry(homeScaled(162) + i * (kThemeCardWidth + 16), themesY, kThemeCardWidth, kThemeCardHeight);
    const int margin = W >= 1920 ? homeScaled(108) : 20;
    int y = themesY + kThemeRowHeight + homeScaled(30) + 48;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 7; ++c) {
            // Skips the banner and the four themes, then counts seven per row: the last card of
            // the third row is 5 + 14 + 6 = 25, the final box.
            QWidget* box = _skeletonBoxes[5 + r * 7 + c];
            const int x = margin + 54 + c * int(MaterialCardStrip::kStep);
            box->setGeometry(x, y, int(MaterialCardStrip::kCardWidth), MaterialScrollItem::kHeight);
            // A card that would cross the right margin is hidden whole, so narrow windows show
            // fewer than seven. This is decided again at every layout, which brings the cards back
            // when the window grows.
            box->setVisible(x + MaterialCardStrip::kCardWidth <= W - margin);
        }
        y += MaterialScrollItem::kHeight + 68;
    }
    QPalette pal = _skeleton->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFF5F7FA));
    _skeleton->setPalette(pal);
}

/*
 * Builds the card of one tour step: the video area on top, then title, text and a button row. The
 * card and its video area both look up the same entry by step index, one for the texts and the
 * other for the video address. The player's first picture sets firstFrameShown, which takes the
 * spinner cover away. The buttons do no navigation themselves but call the callbacks kept in the
 * options. Putting the card away or destroying it disposes the player.
 */
#include "pages/guide/guide_tips_widget.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/log/log.h"
#include "localization/string_ext.h"
#include "pages/guide/app_guide.h"
#include "platform/video_view.h"
#include "widgets/button/tour_buttons.h"

namespace {
constexpr int kCardRadius = 8;
constexpr QRgb kSpinnerColor = 0xFF1ECAD3;

QFont guideFont(int px, QFont::Weight w = QFont::Normal) {
    QFont f;
    f.setPixelSize(px);
    f.setWeight(w);
    return f;
}

// Entry `index` of the tour texts, or an empty one when the list is shorter.
GuideEntity guideEntry(int index) {
    const QList<GuideEntity>& list = AppGuide::guideHintList();
    // The check also catches a negative index, which at() does not accept. Returning by value lets
    // the empty entry outlive the call.
    return index >= 0 && index < list.size() ? list.at(index) : GuideEntity{};
}

// The white cover with a turning arc, until the first picture.
class GuideVideoCover : public QWidget {
public:
    explicit GuideVideoCover(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("guideVideoCover"));
        _timer = new QTimer(this);
        _timer->setInterval(33);
        connect(_timer, &QTimer::timeout, this, [this] {
            // 12 degrees every 33 ms makes a full turn in 30 ticks, about one second. The modulo
            // keeps the angle between 0 and 348.
            _angle = (_angle + 12) % 360;
            update();
        });
        _timer->start();
    }
    // The timer runs only while the cover is visible, so once the first picture has hidden it no
    // more repaints are asked for.
    void hideEvent(QHideEvent*) override { _timer->stop(); }
    void showEvent(QShowEvent*) override { _timer->start(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::white);
        const double d = 36;
        const QRectF r(width() / 2.0 - d / 2, height() * 0.3 - d / 2, d, d);
        p.setPen(QPen(QColor(0xFFE5E6EB), 4));
        p.drawEllipse(r);
        p.setPen(QPen(QColor::fromRgba(kSpinnerColor), 4, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, counter-clockwise. The negated start therefore
        // turns the 100 degree arc clockwise as the angle grows.
        p.drawArc(r, -_angle * 16, 100 * 16);
    }

private:
    QTimer* _timer;
    int _angle = 0;
};

class GuideNotch : public QWidget {
public:
    // The notch lies over the video, so presses on it must pass through to what is below.
    explicit GuideNotch(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        // Static, so the picture is parsed once, at the first paint, and shared by later notches.
        static QSvgRenderer svg(QStringLiteral(":/assets/images/guide/ic_inverted_triangle_all.svg"));
        QPainter p(this);
        svg.render(&p, QRectF(rect()));
    }
};

// The step counter; a press on it does nothing.
class GuideCounterPill : public QWidget {
public:
    GuideCounterPill(const QString& text, QWidget* parent) : QWidget(parent), _text(text) {
        setObjectName(QStringLiteral("guideCounter"));
        setFixedSize(42, 20);
    }
    const QString& text() const { return _text; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawRoundedRect(rect(), 22, 22);  // clamps to a full pill
        p.setPen(Qt::white);
        p.setFont(guideFont(12));
        p.drawText(rect(), Qt::AlignCenter, _text);
    }
    // A mouse event arrives accepted, so the empty body ends it here. The base class would ignore
    // it and hand the press to the parent.
    void mousePressEvent(QMouseEvent*) override {}

private:
    QString _text;
};
}  // namespace

// ---- GuideTipsController

GuideTipsController::GuideTipsController(QObject* parent) : QObject(parent) {
    Log::d(this, QStringLiteral("初始化 GuideTipsController"));
}

GuideTipsController::~GuideTipsController() { Log::d(this, QStringLiteral("销毁 GuideTipsController")); }

// ---- GuideVideoWidget

GuideVideoWidget::GuideVideoWidget(int index, const VideoPlayerFactory& players, QWidget* parent)
    : QWidget(parent), _index(index) {
    setObjectName(QStringLiteral("guideVideo"));
    setFixedSize(kWidth, kHeight);
    // The card's rounded top corners cut the picture too.
    QPainterPath corners;
    // The rectangle is 8 px taller than the area (234 against 226), which puts its lower rounded
    // corners outside and leaves the bottom edge straight.
    corners.addRoundedRect(QRectF(0, 0, kWidth, kHeight + kCardRadius), kCardRadius, kCardRadius);
    // A mask also clips the child widgets, which a clip in paintEvent would not do.
    setMask(QRegion(corners.toFillPolygon().toPolygon()));
    // With an empty factory _player stays null: the controller is then given null, and later uses
    // of _player are guarded.
    if (players) _player = players();
    _controller = new VideoController(_player.get(), this);
    _videoWidget = new VideoView(_controller, false, this);
    _videoWidget->setGeometry(0, 0, kWidth, kHeight);

    // Later siblings stack above earlier ones: the cover hides the video, while the notch and the
    // counter stay visible over the cover.
    _cover = new GuideVideoCover(this);
    _cover->setGeometry(rect());
    _notch = new GuideNotch(this);
    // The notch starts at 226 - 16 + 2 = 212 and ends at 228, so its last 2 px are cut off by the
    // area's edge.
    _notch->setGeometry(0, kHeight - 16 + 2, kWidth, 16);
    _counter = new GuideCounterPill(counterText(index), this);
    _counter->move(kWidth - 10 - _counter->width(), kHeight - 24 - _counter->height());

    // Both connections are made before open() below, so that an early first picture is not missed.
    connect(&firstFrameShown, &RxBase::changed, this, [this] { _cover->setVisible(!firstFrameShown.value()); });
    // The controller lives with this area: a picture that comes after it is gone reaches nobody.
    connect(_controller, &VideoController::firstFrame, this, [this] { firstFrameShown.set(true); });
    if (_player) {
        _player->setLoopPlaylist(true);
        // Without an address nothing is opened, and the cover simply stays because no first
        // picture arrives.
        const QString url = guideEntry(index).helpFile;
        if (!url.isEmpty() && !_player->open(url))
            Log::e(this, QStringLiteral("step video not opened, not an http or https address: ") + url);
    }
}

// The player may already have been disposed by hideEvent, so its dispose() has to bear a second
// call.
GuideVideoWidget::~GuideVideoWidget() {
    if (_player) _player->dispose();
}

// Hiding a parent, as ShowcaseOverlay::dropCard does with the card's layer, arrives here as a
// non-spontaneous event. Nothing reopens the video afterwards; a step shown again needs a new
// card.
void GuideVideoWidget::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Not a minimised window: only a card put away.
    if (!e->spontaneous() && _player) _player->dispose();
}

// The total is a literal and does not follow the length of the tour list: index 2 gives "3/7".
QString GuideVideoWidget::counterText(int index) { return QStringLiteral("%1/7").arg(index + 1); }

void GuideVideoWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}

// ---- GuideTipsWidget

GuideTipsWidget::GuideTipsWidget(Options options, const VideoPlayerFactory& players, QWidget* parent)
    : QWidget(parent), _options(std::move(options)), _controller(new GuideTipsController(this)) {
    setObjectName(QStringLiteral("guideTips"));
    setFixedWidth(kWidth);
    // The options parameter has been moved from, so the body reads _options.
    const GuideEntity entry = guideEntry(_options.index);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _video = new GuideVideoWidget(_options.index, players, this);
    column->addWidget(_video);

    auto* text = new QVBoxLayout();
    text->setContentsMargins(20, 4, 20, 20);
    text->setSpacing(0);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("guideTitle"));
    _title->setTextFormat(Qt::PlainText);  // server texts
    _title->setWordWrap(true);
    _title->setFont(guideFont(16, QFont::Bold));
    _title->setStyleSheet(QStringLiteral("color:#131313;"));
    _title->setText(entry.title);
    text->addWidget(_title);
    text->addSpacing(10);
    _content = new QLabel(this);
    _content->setObjectName(QStringLiteral("guideContent"));
    _content->setTextFormat(Qt::PlainText);
    _content->setWordWrap(true);
    _content->setFont(guideFont(14));
    _content->setStyleSheet(QStringLiteral("color:#4E5969;"));
    _content->setText(entry.content);
    text->addWidget(_content);
    text->addSpacing(20);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Without the link _skip stays null, and skipButton() returns null.
    if (_options.showSkip) {
        auto* skip = new QPushButton(StringExt::localString(QStringLiteral("SKIP")), this);
        skip->setObjectName(QStringLiteral("guideSkip"));
        skip->setFlat(true);
        skip->setCursor(Qt::PointingHandCursor);
        skip->setFont(guideFont(12));
        skip->setStyleSheet(QStringLiteral("QPushButton{border:none;color:#86909C;text-decoration:underline;padding:0;}"));
        // The callback is looked up at the press; an unset one makes the press do nothing.
        connect(skip, &QPushButton::clicked, this, [this] { if (_options.onSkip) _options.onSkip(); });
        _skip = skip;
        row->addWidget(skip, 0, Qt::AlignVCenter);
    }
    // Pushes the pills to the right edge, with or without the SKIP link.
    row->addStretch(1);
    if (_options.onBack) {
        const QString label = StringExt::localString(_options.backText.isEmpty() ? QStringLiteral("BACK") : _options.backText);
        _back = new PreviousBtnView([this] { if (_options.onBack) _options.onBack(); }, label, 32, 100, this);
        _back->setObjectName(QStringLiteral("guideBack"));
        row->addWidget(_back, 0, Qt::AlignVCenter);
        row->addSpacing(10);
    }
    const QString nextLabel = StringExt::localString(_options.nextText.isEmpty() ? QStringLiteral("NEXT") : _options.nextText);
    _next = new NextBtnView(nextLabel, [this] { if (_options.onNext) _options.onNext(); }, this);
    _next->setObjectName(QStringLiteral("guideNext"));
    row->addWidget(_next, 0, Qt::AlignVCenter);
    text->addLayout(row);
    column->addLayout(text);
}

// The width is fixed, so the argument is ignored. The height still depends on how the two labels
// wrap at 400 px.
int GuideTipsWidget::heightForWidth(int) const { return layout()->heightForWidth(kWidth); }

QSize GuideTipsWidget::sizeHint() const { return {kWidth, heightForWidth(kWidth)}; }

// Uses the same radius as the video area's mask, so the card's top corners and the picture's
// coincide.
void GuideTipsWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(rect(), kCardRadius, kCardRadius);
}

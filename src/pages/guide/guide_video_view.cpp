/*
 * Plays the introduction film on a black page and wraps that page in the common dialog frame. The
 * constructor makes the player, connects it to a view through a controller and starts the stream
 * at once. Playback ends through dispose(), reached from the dialog's close button or from the
 * destructor.
 */
#include "pages/guide/guide_video_view.h"

#include <QPainter>
#include <QPointer>

#include "foundation/network/http_api.h"
#include "localization/string_ext.h"
#include "platform/video_view.h"
#include "widgets/dialog_content/dialog_common_content_widget.h"
#include "widgets/modal_route/modal_route.h"

GuideVideoView::GuideVideoView(const VideoPlayerFactory& players, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("guideVideoView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    // Black fills whatever part of the page the film does not cover.
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // Comes before the factory is asked for a player; keep this order.
    VideoPlayer::ensureInitialized();
    if (players) _player = players();
    _controller = new VideoController(_player.get(), this);
    _view = new VideoView(_controller, true, this);
    if (_player) _player->open(filmUrl());
}

GuideVideoView::~GuideVideoView() { dispose(); }

// The player object is kept, so closing the dialog and then destroying the view disposes it twice.
void GuideVideoView::dispose() {
    if (_player) _player->dispose();
}

QString GuideVideoView::filmUrl() {
    return HttpApi::contentStorageRoot() + QStringLiteral("/prod-us/software/desktop/video/introduction.mp4");
}

DialogCommonContentWidget* GuideVideoView::dialog(const VideoPlayerFactory& players) {
    auto* content = new GuideVideoView(players);
    // Guarded pointers, because the close handler tests whether the view and the frame still
    // exist.
    QPointer<GuideVideoView> view(content);
    auto* frame = new DialogCommonContentWidget(StringExt::localString(QStringLiteral("QUICK_STARTER_VIDEO")), kDialogWidth,
                                                kDialogHeight, QStringLiteral("close"), {}, content);
    QPointer<DialogCommonContentWidget> f(frame);
    QObject::connect(frame->closeButton(), &QAbstractButton::clicked, frame, [view, f] {
        if (view) view->dispose();  // playback stops at once, before the dialog fades out
        if (f) ModalRoute::popOf(f);
    });
    return frame;
}

void GuideVideoView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The view asks for the window's width and 9/16 of it; the dialog's content area bounds it.
    const int asked = window() ? window()->width() : width();
    const int w = std::min(asked, width());
    // The height follows the asked width, not the bounded one. A 1600 px window asks for 900; in
    // an area of 1000 × 600 the view gets 1000 × 600.
    const int h = std::min(asked * 9 / 16, height());
    _view->setGeometry((width() - w) / 2, 0, w, h);
}

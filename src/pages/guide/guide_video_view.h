#pragma once
// The intro video: the quick-start film in the common dialog frame (1050 × 708, "QUICK_STARTER_VIDEO",
// close icon) with our playback controls. Each opening makes a new player that streams the film from
// the start; closing disposes it at once. The film does not loop.
#include <QWidget>
#include <memory>

#include "platform/video_player.h"

class VideoView;
class DialogCommonContentWidget;

class GuideVideoView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDialogWidth = 1050;
    static constexpr int kDialogHeight = 708;

    explicit GuideVideoView(const VideoPlayerFactory& players, QWidget* parent = nullptr);
    ~GuideVideoView() override;

    // The film's address: the content-storage root followed by the film's path.
    static QString filmUrl();
    // The dialog frame around a new view; its close button disposes the player and closes the dialog.
    static DialogCommonContentWidget* dialog(const VideoPlayerFactory& players);

    VideoPlayer* player() const { return _player.get(); }
    VideoView* videoWidget() const { return _view; }
    void dispose();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    std::unique_ptr<VideoPlayer> _player;
    VideoController* _controller = nullptr;
    VideoView* _view = nullptr;
};

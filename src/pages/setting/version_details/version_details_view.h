#pragma once
// The release notes dialog (640 x 540, "NEW_FEATURES"): the current release's picture from the
// content storage, 452 wide (a spinner while it loads, the failure picture when it cannot), and a
// link to the application's help page.
#include <QPointer>

#include "platform/screen_controller.h"
#include "widgets/dialog_content/dialog_common_content_widget.h"

class NetworkImageView;
class QLabel;

class VersionDetailsController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kVersionDetailsPage = QStringLiteral("versionDetailsPage");
    static constexpr const char* kReleasePicturePath = "/prod-us/software/desktop/release/new_features.png";
    // The content storage root's setting (shared with the tour's films).
    static constexpr const char* kContentRootKey = "server_content_root";
    static constexpr const char* kDefaultContentRoot = "https://content.penwick.example";
    using ScreenController::ScreenController;

    static QString releasePictureUrl();
    // The help page's address (the main window's setting).
    static QString helpPageUrl();
    // Opens the help page in the browser.
    static bool openHelpPage();
};

// A small turning arc in the theme's primary colour.
class VersionLoadingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit VersionLoadingIndicator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int _angle = 0;
};

class VersionDetailsView : public DialogCommonContentWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 540;
    static constexpr int kPictureWidth = 452;
    static constexpr int kPictureHeight = 360;
    static constexpr const char* kFailedPicture = ":/assets/images/material/failed.png";

    explicit VersionDetailsView(QWidget* parent = nullptr);
    ~VersionDetailsView() override;

    VersionDetailsController* controller() const { return _controller; }
    NetworkImageView* picture() const { return _picture; }
    QWidget* loadingIndicator() const { return _loading; }
    QLabel* link() const { return _link; }

private:
    VersionDetailsController* _controller;
    NetworkImageView* _picture = nullptr;
    QWidget* _loading = nullptr;
    QLabel* _link = nullptr;
};

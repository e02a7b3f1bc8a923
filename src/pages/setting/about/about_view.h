#pragma once
// The about dialog (640 x 380, "ABOUT_NORVEL_PENWICK"): the logo, the product name, the version
// ("V0.0.0" until it is known), the declaration and the open-source notice, whose link opens the
// licence page.
#include <QPointer>
#include <functional>
#include <optional>

#include "platform/screen_controller.h"
#include "widgets/dialog_content/dialog_common_content_widget.h"

class QLabel;

class AboutController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kAboutPage = QStringLiteral("aboutPage");
    explicit AboutController(QObject* parent = nullptr);
    void onReady() override;
    // "V" and the version, "V0.0.0" while it is not known or empty.
    QString versionLine() const;

    std::optional<QString> version;
    // Seam: reads the application's version (default: AppUtils::getAppVersion).
    std::function<QString()> versionSource;
};

// The licence page: the open-source libraries the application ships with and their licences.
class LicensePage : public DialogCommonContentWidget {
    Q_OBJECT
public:
    struct Library {
        const char* name;
        const char* licence;
    };
    static const QList<Library>& libraries();
    explicit LicensePage(QWidget* parent = nullptr);
};

class AboutView : public DialogCommonContentWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 380;
    static constexpr int kLogoWidth = 208;
    static constexpr int kNoticeWidth = 480;
    static constexpr const char* kLogo = ":/assets/svg/norvellogo.svg";
    static constexpr const char* kProductName = "Norvel Penwick\u2122";

    explicit AboutView(QWidget* parent = nullptr);
    ~AboutView() override;

    AboutController* controller() const { return _controller; }
    QLabel* logo() const { return _logo; }
    QLabel* versionLabel() const { return _version; }
    QLabel* notice() const { return _notice; }
    // Opens the licence page over the dialog.
    void openLicences();

private:
    void refresh();

    AboutController* _controller;
    QLabel* _logo = nullptr;
    QLabel* _version = nullptr;
    QLabel* _notice = nullptr;
};

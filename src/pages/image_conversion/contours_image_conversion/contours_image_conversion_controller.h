#pragma once
// The contours page's state: the outline steps (preview and mask per step) with undo and redo,
// which of the two the box shows, and the busy state while a pixel job runs on a worker. Every
// change rebuilds the page (update id "contours_image_page").
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

#include "platform/screen_controller.h"

// One outline step.
struct ContourStep {
    QByteArray newImageBytes;   // the outlined preview PNG
    QByteArray lastImageBytes;  // the contour mask PNG
};

class ContoursImageConversionController : public ScreenController {
    Q_OBJECT
public:
    static constexpr const char* kContoursPageId = "contours_image_page";
    static inline const QString kTag = QStringLiteral("ContoursImageConversionController");

    ContoursImageConversionController(QByteArray imageBytes, QByteArray newImageBytes, QByteArray lastImageBytes,
                                      std::function<void()> onImported, QObject* parent = nullptr);

    void onInit() override;
    // Adds step 0 once the page is on screen.
    void onReady() override;
    void onClose() override;

    void setBytes();
    void updateAbsortPoint(bool busy, bool showLoading);
    void imagePlusTo();
    void imageDeleteTo();
    void backList();
    void nextList();
    void changeImageSource();
    void goToLastPage();
    void importOriginal();

    const ContourStep* shownStep() const;

    QByteArray imageBytes;
    QByteArray newImageBytes;
    QByteArray lastImageBytes;
    QList<ContourStep> historyList;
    int historyIndex = 0;
    bool showResult = true;
    std::function<void()> onImported;
    bool isAbsorbing = false;

    // Seams: the loading overlay and a failed job's toast.
    std::function<void(bool)> showLoading;
    std::function<void(const QString&)> showError;

private:
    void refresh();
    void runOffset(bool grow);
    void failJob(const QString& what, const QString& error);
    bool _closed = false;
    bool _loadingShown = false;
};

#pragma once
// The depict page's state: the starting picture, the depicted one with its colours, and which of
// the two the box shows. Every change rebuilds the page (update id "depict_image_page").
#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/screen_controller.h"

class DepictImageConversionController : public ScreenController {
    Q_OBJECT
public:
    static constexpr const char* kDepictPageId = "depict_image_page";
    static inline const QString kTag = QStringLiteral("DepictImageConversionController");

    DepictImageConversionController(QList<QRgb> colorList, QByteArray imageBytes, QByteArray newImageBytes,
                                    std::function<void()> onImported, QObject* parent = nullptr);

    void onInit() override;
    void onReady() override;
    void onClose() override;

    // Traces one outline per colour on a worker and puts them on the board in one folder.
    void importOriginal();
    void goToLastPage();
    void changeImageSource();
    // The page keeps no busy flag: only the overlay follows `showLoading`.
    void updateAbsortPoint(bool busy, bool showLoading);

    QList<QRgb> colorList;
    QByteArray imageBytes;
    QByteArray newImageBytes;
    bool showResult = true;
    std::function<void()> onImported;

    // Seams: the tracing job (runs on the worker), the loading overlay and a failed job's toast.
    std::function<QStringList(const QByteArray&, const QList<QRgb>&)> traceColors;
    std::function<void(bool)> showLoading;
    std::function<void(const QString&)> showError;

private:
    void refresh();
    bool _closed = false;
    bool _loadingShown = false;
    bool _importing = false;
};

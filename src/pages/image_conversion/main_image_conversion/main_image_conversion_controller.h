#pragma once
// The image conversion dialog's state: the picture, the tool tiles, the page on show and what one
// page hands to the next. The pages move the dialog on through its page operations; every change
// rebuilds the dialog (update id "main_page").
#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "core/graphic/common/layer_mixin.h"
#include "pages/image_conversion/conversion_type.h"
#include "platform/screen_controller.h"

class UserInterfaceEvent;

struct ConversionTab {
    QString tabUrl;
    QString title;
    bool select = false;
    ConversionType type;
    bool isRecommand = false;
};

class MainImageConversionController : public ScreenController, public LayerMixin {
    Q_OBJECT
public:
    static constexpr const char* kMainPageId = "main_page";
    static constexpr qint64 kMaxReplaceBytes = 5242880;
    static inline const QString kTag = QStringLiteral("MainImageConversionController");

    MainImageConversionController(QByteArray imageBytes, QVariantMap options, std::function<void()> onImported,
                                  QObject* parent = nullptr);

    void onInit() override;
    void onClose() override;

    QString getTitleByType() const;
    void goToEditPage(ConversionType page, std::optional<ConversionType> type);
    void goToContours(const QByteArray& imageBytes, const QByteArray& newImageBytes, const QByteArray& lastImageBytes);
    void goToDepictPage(const QList<QRgb>& colorList, const QByteArray& imageBytes, const QByteArray& newImageBytes);
    void changeShowPage(const QByteArray& imageBytes, ConversionType page, std::optional<ConversionType> type);
    // Replaces the picture through the file picker; the file is read off the UI thread.
    void changeImageBytes();
    // Puts the picture on the board unchanged; an undecodable picture does nothing.
    void importOriginal();
    // Every import ends here: the event dispatched, the dialog closed, the usage record sent
    // (not awaited), then `onImported`.
    void finishImport(const UserInterfaceEvent& event, int processingMethod);
    // Closes without importing.
    void closeDialog();

    QByteArray imageBytes;
    QVariantMap options;
    QList<ConversionTab> tabs;
    ConversionType showPage = ConversionType::originalDrawing;
    std::optional<ConversionType> editType;
    std::optional<QByteArray> pageImageBytes;
    std::optional<QByteArray> pageNewImageBytes;
    std::optional<QByteArray> pageLastImageBytes;
    std::optional<QList<QRgb>> pageColorList;
    std::function<void()> onImported;

    // Seams: the dialog's pop (set by the view), the command dispatcher and the usage records.
    std::function<void()> closeRoute;
    std::function<void(const UserInterfaceEvent&)> dispatchCommand;
    std::function<void(nlohmann::ordered_json)> usageRecord;

private:
    void refresh();
    bool _closed = false;
};

#pragma once
// The edit page's state: the edit history (one encoded picture per entry), the active tool, the
// magic wand's mode and tolerance, the eraser size, the zoom, and the busy state while a pixel job
// runs on a worker. Every change rebuilds the page (update id "edit_image_page").
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/extensions/text_editing_controller.h"
#include "pages/image_conversion/conversion_type.h"
#include "platform/screen_controller.h"
#include "widgets/button/toggle_switch_button.h"
#include "widgets/tool_input_button/tool_input_types.h"

struct ColorCleaningRequest;

// One history entry.
struct EditImageInfo {
    QByteArray bytes;
    double displayWidth = 0;
    double displayHeight = 0;
    double scale = 1;
    // Pixel size (empty when undecodable) and a serial for the decoded-picture cache.
    QSize pixelSize;
    quint64 id = 0;
};

enum class ColorProcessType { same, single };

// An entry of the wand mode's two-way switch.
using _ColorTypeEntry = ToggleSwitchEntry<ColorProcessType>;

enum class SliderType { color, size };
enum class WorkType { start, move, end };

class EditImageConversionController : public ScreenController {
    Q_OBJECT
public:
    static constexpr const char* kEditPageId = "edit_image_page";
    static inline const QString kTag = QStringLiteral("EditImageConversionController");
    static constexpr double kViewWidth = 376;
    static constexpr double kViewHeight = 452;
    static constexpr double kToleranceMin = 10, kToleranceMax = 255;
    static constexpr double kEraserMin = 5, kEraserMax = 150;
    static constexpr qint64 kDefaultHistoryBudget = qint64(1) << 30;

    EditImageConversionController(QByteArray imageBytes, ConversionType nextPageType, std::function<void()> onImported,
                                  QObject* parent = nullptr);
    ~EditImageConversionController() override;

    void onInit() override;
    // Makes the first entry (decoded on a worker) and rebuilds.
    void onReady() override;
    void onClose() override;

    // Fitting into the 376 x 452 view, never enlarging; with `newScale` the picture at that scale.
    static EditImageInfo getImageAttribute(const QByteArray& bytes, std::optional<double> newScale = std::nullopt);
    static EditImageInfo fitPixels(QSize pixels, std::optional<double> newScale = std::nullopt);

    struct ToolButton {
        ushort icon;
        QString text;
    };
    static QList<ToolButton> buttonList();

    void updateButton(int index);
    void changeButton(int index);
    void updateLeftBtn(bool flag);
    void updateRightBtn(bool flag);
    void amplifyScale();
    void reduceScale();
    void backList();
    void nextList();
    // The magic wand: `tap`, the picture's top left and bottom left corners, all in window
    // coordinates.
    void getImagePosition(QPointF tap, QPointF topLeft, QPointF bottomLeft, const QString& imageKey);
    void changeColorValueShow();
    void sliderValueChanged(double value, SliderType type);
    void modifyInputValue(ModifyType modifyType, SliderType type);
    void inputComplete(const QString& text, SliderType type);
    // Crop, corners in display units relative to the picture's top left corner.
    void clipImageBytes(const QByteArray& bytes, QPointF topLeft, QPointF bottomRight, double shownWidth);
    // Eraser merge: transparent mask pixels mark what is erased.
    void updateImageBytes(const QByteArray& maskBytes, const QByteArray& pictureBytes, double scale);
    // The same two on a worker, so a large picture never freezes the window: entries land in the
    // order of the calls, then `landed` runs (also when nothing was added).
    void clipImageBytes(const QByteArray& bytes, QPointF topLeft, QPointF bottomRight, double shownWidth,
                        std::function<void()> landed);
    void updateImageBytes(const QByteArray& maskBytes, const QByteArray& pictureBytes, double scale,
                          std::function<void()> landed);
    // The pixel work behind them: the new picture, or null when nothing is to be added.
    static QImage clipPixels(const QByteArray& bytes, QPointF topLeft, QPointF bottomRight, double shownWidth);
    static QImage erasePixels(const QByteArray& maskBytes, const QByteArray& pictureBytes);
    // Merges started and not landed yet.
    int pendingEdits() const { return int(_pending.size()); }
    void updateAbsortPoint(bool absorbing, std::optional<bool> modifyCursor = std::nullopt,
                           std::optional<bool> showLoading = std::nullopt);

    void goToNextPage();
    void goToLastPage();
    void doContouring();
    void doDepicting();
    void importOriginal();

    // The zoom label, "100%".
    QString scaleLabel() const;
    const EditImageInfo* currentEntry() const;
    // The decoded picture of an entry when it is at hand (the view draws it; null while decoding).
    QImage decodedImage(quint64 id) const;
    // Total bytes of the history's pictures.
    qint64 historyBytes() const;

    QByteArray imageBytes;
    ConversionType nextPageType;
    std::function<void()> onImported;
    QList<EditImageInfo> history;
    int currentIndex = 0;
    int workIndex = 0;
    int hoverIndex = -1;
    ColorProcessType colorProcessType = ColorProcessType::same;
    double colorTolerance = 35;
    double eraserSize = 40;
    TextEditingController colorValueController{QStringLiteral("35")};
    TextEditingController eraserSizeController{QStringLiteral("40")};
    bool toleranceHidden = true;
    bool absorbing = false;
    bool modifyCursor = false;
    double currentScale = 0;
    bool zoomOutHover = false;
    bool zoomInHover = false;
    // The bound of the history's bytes: the oldest undo steps after entry 0 go first.
    qint64 historyByteBudget = kDefaultHistoryBudget;

    // Seams: the magic wand's pixel job (runs on the worker), a failed job's toast and the loading
    // indicator.
    std::function<std::optional<QByteArray>(const ColorCleaningRequest&)> colorCleaning;
    std::function<void(const QString&)> showError;
    std::function<void(bool)> showLoading;

private:
    void refresh();
    void addEdit(EditImageInfo entry, QImage decoded = {});
    void boundHistory();
    void ensureDecoded(int index);
    void cacheImage(quint64 id, QImage image);
    void failJob(const QString& what, const QString& error);
    bool applyNumber(double value, SliderType type, bool showBound);

    struct PendingEdit;
    void queueEdit(std::function<QImage()> job, std::optional<double> scale, std::function<void()> landed);
    void landEdits();

    bool _closed = false;
    bool _loadingShown = false;
    QList<std::shared_ptr<PendingEdit>> _pending;
    // A few decoded pictures by entry id, newest last.
    QList<std::pair<quint64, QImage>> _decoded;
    QList<quint64> _decoding;
};

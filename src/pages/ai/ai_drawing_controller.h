#pragma once
// The AI drawing page's state and operations: the form (mode, prompt, scenario, style, the three
// numbers, the reference picture), starting a generation and polling it on two timers, the
// results, saving them to the cloud space and taking one into the image conversion dialog.
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/extensions/text_editing_controller.h"
#include "foundation/manager/ai_info_manager.h"
#include "platform/screen_controller.h"
#include "theme/app_constants.h"
#include "widgets/tool_input_button/tool_input_types.h"

class ModalRoute;
class QWidget;


// The poll and time-out timers' source; tests install one they advance by hand.
class AiTimer {
public:
    virtual ~AiTimer() = default;
};
class AiTimerSource {
public:
    virtual ~AiTimerSource() = default;
    // Fires `fire` after `ms` (again every `ms` when periodic) until the answer is destroyed.
    virtual std::unique_ptr<AiTimer> start(int ms, bool periodic, std::function<void()> fire) = 0;
};

struct AiScenarioItem {
    QString text;  // shown on the chip as it is
    QString note;  // sent as "scenePrompt"
};
struct AiScenario {
    QString glyph;
    QString title;  // translation key
    TextLabelType labelType;
    QList<AiScenarioItem> labelItem;
};

class AiDrawingController : public ScreenController {
    Q_OBJECT
public:
    enum class SliderType { size, step, effect };
    struct Parameter {
        double min, max, initial;
        int divisions;
        const char* sentAs;
    };
    static const Parameter& parameter(SliderType type);

    static constexpr const char* kViewId = "Ai_view";
    static constexpr const char* kFormViewId = "Ai_form_view";
    static constexpr const char* kImageViewId = "Ai_image_view";
    static constexpr int kPollMs = 5000;
    static constexpr int kTimeoutMs = 70000;
    static constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;
    static constexpr int kMaxPromptLength = 200;

    // Replaces the timer source of the controllers made from now on; nullptr restores Qt's timers.
    static void setTimerSource(std::shared_ptr<AiTimerSource> source);

    explicit AiDrawingController(QObject* parent = nullptr);
    ~AiDrawingController() override;

    void onInit() override;
    void onReady() override;
    void onClose() override;

    void getAIInfo();
    void getAIStyleList(std::function<void()> done = {});
    void reconmmandStyleList(const QList<int>& indexes);

    // Form.
    void changeWorkMode(AiWorkkMode m);
    void updateLabelType(int index);
    void updateLabelItemIndex(int index);
    void updateStyle(int index);
    void changeColorValueShow();
    void uploadImage();
    // The picking's second half: the chosen path and its size (none: cancelled).
    void loadReferencePicture(const std::optional<QString>& path);
    void clearImage();
    void sliderValueChanged(double value, SliderType type);
    void modifyInputValue(ModifyType direction, SliderType type);
    void inputComplete(const QString& text, SliderType type);

    // Generation and results.
    void textToImage();
    void imageToImage();
    void requestImageList(const QString& id);
    void changeImageIndex(int index);
    void downloadImageSingle(int index);
    void savaAllImage();
    void importOriginal();

    void updateAbsortPoint(bool block, std::optional<AiResultMode> resultMode = std::nullopt,
                           std::optional<bool> showLoading = std::nullopt);
    // The close button: back to the select tool when the AI session is still current.
    static void resetSession();

    // The generation fields as sent (every value text; "email" null when nobody signed in).
    nlohmann::ordered_json generationFields() const;
    bool isGenerating() const { return _activeToken != 0; }
    TextEditingController* inputOf(SliderType type);
    double valueOf(SliderType type) const;

    // State.
    AiWorkkMode mode = AiWorkkMode::textType;
    TextEditingController promptController;
    TextEditingController negativePromptController;
    TextEditingController countController{QStringLiteral("2")};
    TextEditingController stepsController{QStringLiteral("30")};
    TextEditingController strengthController{QStringLiteral("7")};
    TextLabelType labelType = TextLabelType::normal;
    int scenarioIndex = 0;
    int scenarioItemIndex = 0;
    int styleIndex = 0;
    double imageCount = 2;
    double generationSteps = 30;
    double promptStrength = 7;
    QList<AIImageInfo> results;
    bool showAdvanced = false;
    QList<AIStyleInfo> styleList;
    AiResultMode resultMode = AiResultMode::normal;
    bool pictureLoaded = false;
    std::optional<QByteArray> pictureBytes;
    QString picturePath;
    bool blocked = false;
    int imageIndex = 0;
    const QStringList exampleImages;
    const QList<AiScenario> scenarios;

    // Seams: the page's context widget, the toast, the dialog's closing, the save dialog, the
    // conversion dialog and the reference picture's file size.
    QPointer<QWidget> context;
    std::function<void(const QString& text)> toast;
    std::function<void()> closeDialog;
    std::function<void(const QList<ImageFileInfo>& records, int mode)> openSave;
    std::function<ModalRoute*(QWidget* context, const QByteArray& bytes, const QVariantMap& options,
                              std::function<void()> onClosed)>
        openConversion;

private:
    void endGeneration();
    void cancelTimers();
    void sendImageToImage(const nlohmann::ordered_json& fields, const HttpFormPart& file);
    void setParameter(SliderType type, double value);

    std::shared_ptr<AiTimerSource> _timers;
    std::unique_ptr<AiTimer> _poll;
    std::unique_ptr<AiTimer> _timeout;
    quint64 _activeToken = 0;
    quint64 _tokens = 0;
    bool _closed = false;
    bool _downloading = false;
};

/*
 * Runs the AI drawing form from its inputs to finished pictures. A start request yields an id,
 * which requestImageList() polls on a repeating timer beside a one-shot time limit;
 * endGeneration() stops both and unblocks the page. Each slider has a number and an input text,
 * which setParameter() writes together, and requests are built from the text. Answers come back
 * later, so callbacks compare the run's token or check _closed before they act on the page. The
 * dialogs and the toast are replaceable functions with defaults set in the constructor.
 */
#include "pages/ai/ai_drawing_controller.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>
#include <QTimer>
#include <cmath>

#include "core/application/application.h"
#include "core/application/user_interface_session.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/user_interface_event.h"
#include "core/provider/select_provider.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "foundation/network/http_client.h"
#include "localization/string_ext.h"
#include "pages/image_conversion/conversion_type.h"
#include "pages/image_conversion/main_image_conversion/main_image_conversion_view.h"
#include "pages/save/save_production_widget.h"
#include "platform/event_bus.h"
#include "platform/image_codec.h"
#include "theme/icon_font.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

const QString kTag = QStringLiteral("AiDrawingController");

// Stops at once when dropped; the QTimer itself goes later, as it may be the one firing.
class QtAiTimer : public AiTimer {
public:
    // The QTimer has no parent, so only the destructor below disposes of it. It is also the
    // context object of its own connection, which ends the callback together with the timer.
    QtAiTimer(int ms, bool periodic, std::function<void()> fire) : _timer(new QTimer()) {
        _timer->setSingleShot(!periodic);
        _timer->setInterval(ms);
        QObject::connect(_timer, &QTimer::timeout, _timer, std::move(fire));
        _timer->start();
    }
    ~QtAiTimer() override {
        _timer->stop();
        _timer->deleteLater();
    }

private:
    QTimer* _timer;
};

class QtAiTimerSource : public AiTimerSource {
public:
    std::unique_ptr<AiTimer> start(int ms, bool periodic, std::function<void()> fire) override {
        return std::make_unique<QtAiTimer>(ms, periodic, std::move(fire));
    }
};

// A function-local static is built on first use, so the slot does not depend on the initialisation
// order of other globals. Empty means that controllers make their own Qt timers.
std::shared_ptr<AiTimerSource>& timerSourceSlot() {
    static std::shared_ptr<AiTimerSource> source;
    return source;
}

QStringList exampleList() {
    return {QStringLiteral("assets/images/ai/ai-example-diagram3.png"), QStringLiteral("assets/images/ai/ai-example-diagram4.png"),
            QStringLiteral("assets/images/ai/ai-example-diagram1.png"), QStringLiteral("assets/images/ai/ai-example-diagram2.png")};
}

// Positions matter: updateLabelType() and generationFields() address scenarios and their items by
// index, and the controller starts with index 0 and TextLabelType::normal, which has to match the
// first entry. "Cards" appears twice with different notes, so an item's text alone does not
// identify it.
QList<AiScenario> scenarioTable() {
    const QString solidSimple = QStringLiteral("Solid background,one color,simple line");
    const QString monoline = QStringLiteral("monoline picture,monoline font");
    return {
        {IconFont::glyph(IconFont::shapeRect), QStringLiteral("STANDARD_CUT"), TextLabelType::normal,
         {{QStringLiteral("Mugs"), QStringLiteral("Solid background,letter included,simple line")},
          {QStringLiteral("Labels"), solidSimple},
          {QStringLiteral("Apparel & Accessories"), solidSimple},
          {QStringLiteral("Cards"), QStringLiteral("Solid background,monotonous color,simple line")}}},
        {IconFont::glyph(IconFont::printThenCutWarning), QStringLiteral("PRINT_THEN_CUT"), TextLabelType::print,
         {{QStringLiteral("Stickers"), QStringLiteral("Stickers")},
          {QStringLiteral("LOGO"), QStringLiteral("LOGO")},
          {QStringLiteral("Sublimation Projects"), QStringLiteral("colorful,simple picture")}}},
        {IconFont::glyph(IconFont::edit), QStringLiteral("DRAW"), TextLabelType::draw,
         {{QStringLiteral("Cards"), QStringLiteral("monoline picture,single line,monoline font,no shadow")},
          {QStringLiteral("Banners"), monoline},
          {QStringLiteral("Decorative Paintings"), monoline}}},
    };
}

// Rounds to the nearest whole number, halves away from zero: 2.5 gives "3" and 7.4 gives "7".
QString wholeText(double v) { return QString::number(std::llround(v)); }

}  // namespace

// The divisions equal max minus min, so one slider step is 1: 4 - 1 = 3, 50 - 10 = 40, 35 - 1 =
// 34. The initial numbers 2, 30 and 7 are repeated in the header as member values and input texts,
// so change them together. The statics keep the returned reference valid.
const AiDrawingController::Parameter& AiDrawingController::parameter(SliderType type) {
    static const Parameter kSize{1, 4, 2, 3, "nums"};
    static const Parameter kStep{10, 50, 30, 40, "steps"};
    static const Parameter kEffect{1, 35, 7, 34, "scale"};
    switch (type) {
    case SliderType::size: return kSize;
    case SliderType::step: return kStep;
    case SliderType::effect: break;
    }
    return kEffect;
}

void AiDrawingController::setTimerSource(std::shared_ptr<AiTimerSource> source) { timerSourceSlot() = std::move(source); }

AiDrawingController::AiDrawingController(QObject* parent)
    : ScreenController(parent), exampleImages(exampleList()), scenarios(scenarioTable()) {
    // Shared ownership keeps this controller's source alive even after setTimerSource() puts
    // another one in the slot.
    _timers = timerSourceSlot() ? timerSourceSlot() : std::make_shared<QtAiTimerSource>();
    toast = [](const QString& text) { EasyLoading::showError(text); };
    // Captures this rather than the widget, because context is still null during construction and
    // has to be read when the dialog opens.
    openSave = [this](const QList<ImageFileInfo>& records, int m) {
        SaveProductionWidget::openForAiImages(context, records, m);
    };
    openConversion = [](QWidget* ctx, const QByteArray& bytes, const QVariantMap& options, std::function<void()> onClosed) {
        return MainImageConversionView::open(ctx, bytes, options, {}, std::move(onClosed));
    };
}

// In a destructor the virtual call runs this class's onClose(), not an override of a derived
// class. The flag keeps the clean-up from running twice.
AiDrawingController::~AiDrawingController() {
    if (!_closed) onClose();
}

void AiDrawingController::onInit() {
    Log::d(kTag, QStringLiteral("onInit()"));
    getAIInfo();
}

// Also serves as the retry: textToImage() and imageToImage() call it when they find the style list
// empty.
void AiDrawingController::getAIInfo() {
    getAIStyleList([this] { update({QString::fromLatin1(kViewId)}); });
}

void AiDrawingController::getAIStyleList(std::function<void()> done) {
    AIInfoManager::instance().getStyleList(this, [this, done](const QList<AIStyleInfo>& styles) {
        styleList = styles;
        // The new list has to be marked before done() runs, since getAIInfo() uses done() to
        // repaint the page.
        reconmmandStyleList({0, 1});
        if (done) done();
    });
}

// Rewrites the flag of every style, so the given indexes replace the earlier choice instead of
// adding to it. Indexes past the end have no effect: {0, 1} on a list of one style marks just that
// style.
void AiDrawingController::reconmmandStyleList(const QList<int>& indexes) {
    for (int i = 0; i < styleList.size(); ++i) styleList[i].recommended = indexes.contains(i);
}

// The session type sent here is the one resetSession() looks for before it goes back to the select
// tool.
void AiDrawingController::onReady() {
    Log::d(kTag, QStringLiteral("onReady()"));
    EventDispatcher::dispatch(UserSessionEvent(std::make_shared<AiDrawingSession>()), context);
}

void AiDrawingController::onClose() {
    if (_closed) return;
    _closed = true;
    Log::d(kTag, QStringLiteral("onClose()"));
    // Zero stands for no run, as requestImageList() increments before it assigns and so starts at
    // 1. An answer still under way then no longer matches and is dropped.
    _activeToken = 0;
    cancelTimers();
    // Closed while a picture was downloading: its overlay must not outlive the page.
    if (_downloading) {
        _downloading = false;
        EasyLoading::dismiss();
    }
}

// ---- form ----

void AiDrawingController::changeWorkMode(AiWorkkMode m) {
    if (m == mode) return;
    mode = m;
    update({QString::fromLatin1(kFormViewId)});
}

// An index outside the table leaves the form as it was.
void AiDrawingController::updateLabelType(int index) {
    if (index < 0 || index >= scenarios.size()) return;
    labelType = scenarios[index].labelType;
    scenarioIndex = index;
    // Item lists differ in length, so the old position may not exist in the new scenario: item 3
    // is valid among the four of the first and past the end of the second, which has three.
    scenarioItemIndex = 0;
    update({QString::fromLatin1(kFormViewId)});
}

// The index is stored unchecked; generationFields() tests the range and sends an empty note when
// it does not fit. updateStyle() relies on the same kind of test for the style id.
void AiDrawingController::updateLabelItemIndex(int index) {
    scenarioItemIndex = index;
    update({QString::fromLatin1(kFormViewId)});
}

void AiDrawingController::updateStyle(int index) {
    styleIndex = index;
    update({QString::fromLatin1(kFormViewId)});
}

void AiDrawingController::changeColorValueShow() {
    showAdvanced = !showAdvanced;
    update({QString::fromLatin1(kFormViewId)});
}

void AiDrawingController::uploadImage() {
    // A loaded picture has to be removed with clearImage() before another can be picked.
    if (pictureLoaded) return;
    QPointer<AiDrawingController> self(this);
    auto future = LayerCommonOperation::pickFile({QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                  QStringLiteral("webp")});
    auto* watcher = new QFutureWatcher<std::optional<QString>>(this);
    // Connected before setFuture(), so that a future which finishes early cannot do so unnoticed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (_closed) return;
        // A cancelled future can finish without a result, and result() must not be called then;
        // nullopt takes the same path as a cancelled choice.
        loadReferencePicture(watcher->future().resultCount() ? watcher->future().result() : std::nullopt);
    });
    watcher->setFuture(future);
}

void AiDrawingController::loadReferencePicture(const std::optional<QString>& path) {
    // pictureLoaded is tested again because a second picker may have been opened before the first
    // one answered; the first picture loaded stays.
    if (!path || path->isEmpty() || pictureLoaded) return;
    picturePath = *path;
    const QFileInfo info(*path);
    // The size is checked before reading, so an oversized file never gets into memory. Exactly 5 *
    // 1024 * 1024 = 5242880 bytes still passes. A refused file does change picturePath, but
    // imageToImage() goes by pictureLoaded, which stays false.
    if (info.size() > kMaxPictureBytes) {
        toast(StringExt::localString(QStringLiteral("THE_FILE_CANNOT_BE_LARGER_THAN_5_MB")));
        return;
    }
    QFile f(*path);
    if (!f.open(QIODevice::ReadOnly)) {
        Log::e(kTag, QStringLiteral("uploadImage() cannot read ") + *path);
        return;
    }
    pictureBytes = f.readAll();
    pictureLoaded = true;
    update({QString::fromLatin1(kFormViewId)});
}

void AiDrawingController::clearImage() {
    pictureBytes.reset();
    pictureLoaded = false;
    update({QString::fromLatin1(kFormViewId)});
}

// Returns a pointer to a member, so it is valid as long as the controller and must not be deleted
// by the caller.
TextEditingController* AiDrawingController::inputOf(SliderType type) {
    switch (type) {
    case SliderType::size: return &countController;
    case SliderType::step: return &stepsController;
    case SliderType::effect: break;
    }
    return &strengthController;
}

double AiDrawingController::valueOf(SliderType type) const {
    switch (type) {
    case SliderType::size: return imageCount;
    case SliderType::step: return generationSteps;
    case SliderType::effect: break;
    }
    return promptStrength;
}

// Callers clamp the value first and repaint afterwards; neither happens here. The number keeps its
// fraction while the text is rounded, so a slider at 7.4 shows and sends "7".
void AiDrawingController::setParameter(SliderType type, double value) {
    switch (type) {
    case SliderType::size: imageCount = value; break;
    case SliderType::step: generationSteps = value; break;
    case SliderType::effect: promptStrength = value; break;
    }
    inputOf(type)->setText(wholeText(value));
}

void AiDrawingController::sliderValueChanged(double value, SliderType type) {
    const Parameter& p = parameter(type);
    setParameter(type, std::clamp(value, p.min, p.max));
    update({QString::fromLatin1(kViewId)});
}

// Steps by 1 and stops at the limits: with four images, up gives 5, which is clamped back to 4.
void AiDrawingController::modifyInputValue(ModifyType direction, SliderType type) {
    const Parameter& p = parameter(type);
    const double v = valueOf(type) + (direction == ModifyType::up ? 1 : -1);
    setParameter(type, std::clamp(v, p.min, p.max));
    update({QString::fromLatin1(kViewId)});
}

// Empty text means the minimum. Other numbers are rounded and then clamped: "12.6" for the size
// becomes 13 and then 4, while "0" becomes 1.
void AiDrawingController::inputComplete(const QString& text, SliderType type) {
    const Parameter& p = parameter(type);
    QString t = text.trimmed();
    if (t.isEmpty()) t = wholeText(p.min);
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) v = valueOf(type);  // not a number: keep the current value
    setParameter(type, std::clamp(double(std::llround(v)), p.min, p.max));
    update({QString::fromLatin1(kViewId)});
}

// ---- generation ----

nlohmann::ordered_json AiDrawingController::generationFields() const {
    // The ordered type keeps the fields in the order they are inserted here, which is
    // alphabetical; insert a new field at its place.
    nlohmann::ordered_json j;
    const auto* prefs = GlobalInstance::instance().preferences();
    const auto email = prefs ? prefs->getString(QStringLiteral("login-email")) : std::nullopt;
    // Both branches need the same type, and a default-constructed JSON value is null.
    j["email"] = email ? nlohmann::ordered_json(email->toStdString()) : nlohmann::ordered_json();
    j["imagesType"] = "url";
    j["negativePrompt"] = negativePromptController.text().toStdString();
    j["nums"] = countController.text().toStdString();
    j["prompt"] = promptController.text().toStdString();
    j["scale"] = strengthController.text().toStdString();
    QString note;
    if (scenarioIndex >= 0 && scenarioIndex < scenarios.size()) {
        const auto& items = scenarios[scenarioIndex].labelItem;
        if (scenarioItemIndex >= 0 && scenarioItemIndex < items.size()) note = items[scenarioItemIndex].note;
    }
    j["scenePrompt"] = note.toStdString();
    j["steps"] = stepsController.text().toStdString();
    // An index outside the list, or a style without an id, sends an empty "styleId".
    const QString style = styleIndex >= 0 && styleIndex < styleList.size() ? styleList[styleIndex].id.value_or(QString()) : QString();
    j["styleId"] = style.toStdString();
    return j;
}

// Any mode but normal means a generation is running, so a second press does nothing until the
// first has ended.
void AiDrawingController::textToImage() {
    if (resultMode != AiResultMode::normal) return;
    if (promptController.text().isEmpty()) {
        toast(StringExt::localString(QStringLiteral("PLEASE_ENTER_KEYWORDS")));
        return;
    }
    // Without styles (their request failed) there is nothing valid to send.
    if (styleList.isEmpty()) {
        toast(StringExt::localString(QStringLiteral("NETWORK_ERROR_PLEASE_TRY_IT_LATER")));
        getAIInfo();
        return;
    }
    // The wait mode is set before the request goes out, so the guard above already holds while the
    // answer is pending. On success it stays set through the polling until endGeneration().
    updateAbsortPoint(true, AiResultMode::wait);
    AIInfoManager::instance().getTextToImageList(generationFields(), this, [this](bool ok, const QString& id) {
        if (_closed) return;
        if (ok) requestImageList(id);
        else updateAbsortPoint(false, AiResultMode::normal);
    });
}

void AiDrawingController::imageToImage() {
    if (resultMode != AiResultMode::normal) return;
    if (!pictureLoaded) {
        toast(StringExt::localString(QStringLiteral("UPLOAD_IMAGES")));
        return;
    }
    if (promptController.text().isEmpty()) {
        toast(StringExt::localString(QStringLiteral("PLEASE_ENTER_KEYWORDS")));
        return;
    }
    if (styleList.isEmpty()) {
        toast(StringExt::localString(QStringLiteral("NETWORK_ERROR_PLEASE_TRY_IT_LATER")));
        getAIInfo();
        return;
    }
    updateAbsortPoint(true, AiResultMode::wait);
    // Fields, path and bytes are copied before the worker starts, so the worker never reads the
    // controller's members and later edits to the form do not alter this request.
    const nlohmann::ordered_json fields = generationFields();
    const QString path = picturePath;
    const QByteArray bytes = pictureBytes.value_or(QByteArray());
    QPointer<AiDrawingController> self(this);
    // Decoding, reducing and encoding a large picture takes long: a worker does it.
    QThreadPool::globalInstance()->start([self, fields, path, bytes] {
        const QString fileName = QFileInfo(path).fileName();
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? QString() : path.mid(dot + 1);
        std::optional<HttpFormPart> part;
        const auto image = ImageCodec::decode(bytes);
        // Both sides must exceed 512: 1024 x 768 goes through changeImageSize(), while 1024 x 512
        // is sent as the file stands. A picture that cannot be decoded takes the second way too.
        if (image && image->width() > 512 && image->height() > 512) {
            HttpFormPart p;
            p.fileName = fileName;
            p.data = ImageCodec::changeImageSize(*image);
            p.contentType = QStringLiteral("image/") + extension;
            part = std::move(p);
        } else {
            // Reads the file anew from its path; if it has been removed since it was loaded, part
            // stays empty and the generation ends with a log entry.
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) {
                HttpFormPart p;
                p.fileName = fileName;
                p.data = f.readAll();
                part = std::move(p);
            }
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, fields, part, path] {
                // Runs on the application's thread, the only place where self is dereferenced,
                // because the controller may be destroyed while the worker is busy. Posting to
                // qApp rather than to the controller keeps the target valid.
                if (!self || self->_closed) return;
                if (!part) {
                    Log::e(kTag, QStringLiteral("imageToImage() cannot read ") + path);
                    self->updateAbsortPoint(false, AiResultMode::normal);
                    return;
                }
                self->sendImageToImage(fields, *part);
            },
            Qt::QueuedConnection);
    });
}

// Here an empty id is the sign of failure, whereas the text request reports it in a separate flag.
void AiDrawingController::sendImageToImage(const nlohmann::ordered_json& fields, const HttpFormPart& file) {
    AIInfoManager::instance().getImageToImageList(fields, file, this, [this](const QString& id) {
        Log::d(kTag, QStringLiteral("imageToImage() id:") + id);
        if (_closed) return;
        if (!id.isEmpty()) requestImageList(id);
        else updateAbsortPoint(false, AiResultMode::normal);
    });
}

void AiDrawingController::requestImageList(const QString& id) {
    Log::d(kTag, QStringLiteral("requestImageList() id=") + id);
    // Drops the timers of an earlier run first, so two runs never poll side by side.
    cancelTimers();
    if (_closed) return;
    // Each run gets its own number, which both timers and each answer carry along; a callback
    // whose number is no longer the active one does nothing to the page.
    const quint64 token = ++_tokens;
    _activeToken = token;
    QPointer<AiDrawingController> self(this);
    // The first poll goes out after 5 seconds, and about thirteen fit in before the 70-second
    // limit. A tick does not wait for the previous answer, so several requests can be open at
    // once; the first to end the run makes the others stale.
    _poll = _timers->start(kPollMs, true, [self, token, id] {
        if (!self || self->_activeToken != token) return;
        AIInfoManager::instance().getImageListById(
            id, self.data(), [self, token, id](const std::optional<AIImageResultInfo>& result) {
                if (!self) return;
                if (self->_activeToken != token) {
                    Log::d(kTag, QStringLiteral("requestImageList() id=") + id + QStringLiteral(" answered after its end"));
                    return;
                }
                // A missing result ends the run without a toast. A status other than failed or
                // done matches no branch, and polling goes on.
                if (!result) {
                    self->endGeneration();
                } else if (result->status == AIImageResultInfo::kFailed) {
                    self->toast(result->message.value_or(QString()));
                    self->endGeneration();
                } else if (result->status == AIImageResultInfo::kDone) {
                    // The index goes back to 0 because the new list may be shorter than the old
                    // one. Both are set before endGeneration(), which repaints the page.
                    self->imageIndex = 0;
                    self->results = result->images;
                    self->endGeneration();
                }
            });
    });
    _timeout = _timers->start(kTimeoutMs, false, [self, token, id] {
        if (!self || self->_activeToken != token) return;
        // This drops the very timer whose callback is running, which works because QtAiTimer
        // leaves the deletion of its QTimer to the event loop.
        self->endGeneration();
        self->toast(StringExt::localString(QStringLiteral("REQUEST_EXCEPTION")));
        Log::d(kTag, QStringLiteral("requestImageList() id=") + id + QStringLiteral(" has timeout"));
    });
}

void AiDrawingController::endGeneration() {
    // With the token at zero isGenerating() turns false, before the repaint below.
    _activeToken = 0;
    cancelTimers();
    updateAbsortPoint(false, AiResultMode::normal);
}

void AiDrawingController::cancelTimers() {
    _poll.reset();
    _timeout.reset();
}

// Stores the index without a range check, which importOriginal() makes before it uses it. Only the
// image view is repainted, not the form.
void AiDrawingController::changeImageIndex(int index) {
    if (index == imageIndex) return;
    imageIndex = index;
    update({QString::fromLatin1(kImageViewId)});
}

void AiDrawingController::downloadImageSingle(int index) {
    if (results.isEmpty() || index < 0 || index >= results.size()) return;
    // The second argument is 1 for a single picture and 2 when savaAllImage() hands over the whole
    // list.
    openSave({results[index].toFileInfo()}, 1);
}

void AiDrawingController::savaAllImage() {
    if (results.isEmpty()) {
        toast(StringExt::localString(QStringLiteral("NO_DATA")));
        return;
    }
    QList<ImageFileInfo> records;
    for (const auto& r : results) records.push_back(r.toFileInfo());
    openSave(records, 2);
}

void AiDrawingController::importOriginal() {
    if (results.isEmpty() || imageIndex < 0 || imageIndex >= results.size()) return;
    // Passing nullopt leaves resultMode alone: the download blocks the page and shows the overlay
    // without counting as a generation.
    updateAbsortPoint(true, std::nullopt, true);
    const QUrl url(results[imageIndex].picPath.value_or(QString()));
    // The address comes from the server: only the web is fetched, never local files or resources.
    if (!MyHttpOverrides::isWebUrl(url)) {
        Log::e(kTag, QStringLiteral("importOriginal() refused address ") + url.toString());
        updateAbsortPoint(false, std::nullopt, false);
        return;
    }
    // Tells onClose() that this page has an overlay open that it must dismiss.
    _downloading = true;
    // Each download has its own manager, deleted with the reply once finished; the parent covers
    // the case that the controller goes first.
    auto* nam = MyHttpOverrides::createHttpClient(this);
    QNetworkReply* reply = nam->get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, [this, nam, reply] {
        reply->deleteLater();
        nam->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QByteArray bytes = reply->readAll();
        // The flag and the overlay are settled before any of the early returns below, so each
        // outcome leaves the page unblocked.
        _downloading = false;
        updateAbsortPoint(false, std::nullopt, false);
        if (_closed) return;
        // Without a status code no HTTP answer arrived, so the network error is logged; an answer
        // other than 200 is handled separately below.
        if (!status.isValid()) {
            Log::e(kTag, QStringLiteral("importOriginal() ") + reply->errorString());
            return;
        }
        if (status.toInt() != 200) {
            Log::d(kTag, QStringLiteral("请求图片失败，状态码：") + QString::number(status.toInt()));
            return;
        }
        // The label type is read before closeDialog() so that closing cannot change it. ctx turns
        // null by itself if its widget is destroyed along with the dialog.
        const TextLabelType label = labelType;
        QPointer<QWidget> ctx = context;
        if (closeDialog) closeDialog();
        QVariantMap options;
        // Print labels are converted by contours; normal and draw labels both use depict.
        options.insert(QStringLiteral("type"),
                       QVariant::fromValue(label == TextLabelType::print ? ConversionType::contours : ConversionType::depict));
        // The callback captures nothing and calls a static method, so it can still run after this
        // controller is gone.
        openConversion(ctx, bytes, options, [] { AiDrawingController::resetSession(); });
    });
}

// An argument left at nullopt keeps its part unchanged, whereas block is set on each call. After
// closing, the fields and the overlay still change but nothing is repainted.
void AiDrawingController::updateAbsortPoint(bool block, std::optional<AiResultMode> mode_, std::optional<bool> showLoading) {
    blocked = block;
    if (showLoading) {
        if (*showLoading) EasyLoading::show();
        else EasyLoading::dismiss();
    }
    if (mode_) resultMode = *mode_;
    if (!_closed) update({QString::fromLatin1(kViewId)});
}

void AiDrawingController::resetSession() {
    Application* app = Application::instance();
    // If another session has taken over in the meantime, it is left as it is.
    if (!app || !app->currentSessionType<AiDrawingSession>()) return;
    app->setSessionCategory(std::make_shared<SelectToolSession>(SelectorTarget::folder));
    // Fired after the switch, so that a listener reading the session finds the select tool.
    eventBus().fireNew<ToolBarItemDirtyEvent>();
}

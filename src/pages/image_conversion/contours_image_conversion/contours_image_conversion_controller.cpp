/*
 * Keeps the undo history of contour steps and runs the pixel jobs that add to it. setBytes() puts
 * in the first step, runOffset() sends the original picture and the shown step's mask to a worker
 * and appends what comes back, and importOriginal() turns the shown mask into an SVG for the
 * drawing board. A job starts only when a step is shown and none is running. Its callbacks check
 * _closed before touching state, then clear the busy flag and refresh.
 */
#include "pages/image_conversion/contours_image_conversion/contours_image_conversion_controller.h"

#include "core/event/event_dispatcher.h"
#include "core/event/layer_operation_event.h"
#include "foundation/log/log.h"
#include "localization/string_ext.h"
#include "pages/image_conversion/conversion_worker.h"
#include "pages/image_conversion/image_conversion_utils.h"
#include "pages/image_conversion/main_image_conversion/main_image_conversion_controller.h"
#include "widgets/easy_loading/easy_loading.h"

ContoursImageConversionController::ContoursImageConversionController(QByteArray image, QByteArray newImage,
                                                                     QByteArray lastImage,
                                                                     std::function<void()> imported, QObject* parent)
    : ScreenController(parent), imageBytes(std::move(image)), newImageBytes(std::move(newImage)),
      lastImageBytes(std::move(lastImage)), onImported(std::move(imported)) {
    // Dismisses only when the overlay is up, so hiding it twice does nothing.
    showLoading = [](bool show) {
        if (show) EasyLoading::show();
        else if (EasyLoading::isShow()) EasyLoading::dismiss();
    };
    showError = [](const QString& text) { EasyLoading::showError(text); };
}

void ContoursImageConversionController::onInit() { Log::d(kTag, QStringLiteral("onInit()")); }

void ContoursImageConversionController::onReady() {
    Log::d(kTag, QStringLiteral("onReady()"));
    setBytes();
}

void ContoursImageConversionController::onClose() {
    // A second call does nothing, so the overlay is released at most once.
    if (_closed) return;
    Log::d(kTag, QStringLiteral("onClose()"));
    _closed = true;
    // A job still running returns early once _closed is set and never hides the overlay, so a page
    // that put it up must take it down here.
    if (_loadingShown) {
        _loadingShown = false;
        if (showLoading) showLoading(false);
    }
}

void ContoursImageConversionController::refresh() { update({QString::fromLatin1(kContoursPageId)}); }

// Returns null while the history is empty, which is the case until onReady(). The pointer goes
// into historyList, so use it before the list changes.
const ContourStep* ContoursImageConversionController::shownStep() const {
    if (historyIndex < 0 || historyIndex >= historyList.size()) return nullptr;
    return &historyList[historyIndex];
}

void ContoursImageConversionController::setBytes() {
    Log::d(kTag, QStringLiteral("setBytes()"));
    // historyIndex already is 0, so the first append makes this the shown step. Each further call
    // would append another step without moving the index.
    historyList.append({newImageBytes, lastImageBytes});
    refresh();
}

// Sets the page's busy flag and the overlay together and remembers the overlay state for
// onClose(). The refresh at the end lets the page show or hide its pointer cover.
void ContoursImageConversionController::updateAbsortPoint(bool busy, bool loading) {
    isAbsorbing = busy;
    _loadingShown = loading;
    if (showLoading) showLoading(loading);
    refresh();
}

void ContoursImageConversionController::imagePlusTo() {
    Log::d(kTag, QStringLiteral("imagePlusTo()"));
    runOffset(true);
}

void ContoursImageConversionController::imageDeleteTo() {
    Log::d(kTag, QStringLiteral("imageDeleteTo()"));
    runOffset(false);
}

void ContoursImageConversionController::runOffset(bool grow) {
    const ContourStep* step = shownStep();
    if (!step || isAbsorbing) return;
    updateAbsortPoint(true, true);
    // The original picture always goes along with the mask, so each offset builds on the shown
    // mask but draws from the unmodified source.
    const QList<QByteArray> args{imageBytes, step->lastImageBytes};
    auto job = grow ? &ImageConversionUtils::imagePlusTo : &ImageConversionUtils::imageDeleteTo;
    const QString what = grow ? QStringLiteral("imagePlusTo()") : QStringLiteral("imageDeleteTo()");
    ConversionWorker::run(
        this, args, job,
        [this, what](QList<QByteArray> result) {
            if (_closed) return;
            updateAbsortPoint(false, false);
            // Two entries are needed, the preview first and the mask second. With fewer, the
            // history stays as it was.
            if (result.size() < 2) return failJob(what, QStringLiteral("no result"));
            // A new step drops the steps that undo passed over.
            while (historyList.size() > historyIndex + 1) historyList.removeLast();
            historyList.append({result[0], result[1]});
            // With four steps and index 1, steps 2 and 3 are dropped, the append makes the size 3
            // and the index becomes 2.
            historyIndex = int(historyList.size()) - 1;
            refresh();
        },
        [this, what](const QString& error) { failJob(what, error); });
}

void ContoursImageConversionController::backList() {
    // Index 0 also covers an empty history, so the index never turns negative here.
    if (historyIndex == 0) return;
    --historyIndex;
    refresh();
}

void ContoursImageConversionController::nextList() {
    if (historyIndex + 1 >= historyList.size()) return;
    ++historyIndex;
    refresh();
}

void ContoursImageConversionController::changeImageSource() {
    // The choice belongs to the page and not to a step, so it holds while moving through the
    // history.
    showResult = !showResult;
    refresh();
}

void ContoursImageConversionController::goToLastPage() {
    Log::d(kTag, QStringLiteral("goToLastPage()"));
    // Hands back the original picture, not the shown step. Without a registered main controller
    // nothing happens.
    if (auto* main = ControllerRegistry::instance().find<MainImageConversionController>())
        main->changeShowPage(imageBytes, ConversionType::edit, ConversionType::contours);
}

void ContoursImageConversionController::importOriginal() {
    Log::d(kTag, QStringLiteral("importOriginal()"));
    const ContourStep* step = shownStep();
    if (!step || isAbsorbing) return;
    updateAbsortPoint(true, true);
    ConversionWorker::run(
        this, step->lastImageBytes, &ImageConversionUtils::importOriginal,
        [this](QString svg) {
            if (_closed) return;
            updateAbsortPoint(false, false);
            const PushSvgAndBitmapLayerEvent event(svg, imageBytes);
            // With a main controller the import is handed to it and onImported is not called here.
            // Otherwise the event is dispatched directly and onImported follows.
            if (auto* main = ControllerRegistry::instance().find<MainImageConversionController>()) {
                main->finishImport(event, 3);  // closes the dialog: this controller goes with it
                return;
            }
            EventDispatcher::dispatch(event);
            if (onImported) onImported();
        },
        [this](const QString& error) { failJob(QStringLiteral("importOriginal()"), error); });
}

// The shared end of a failed job: the details go to the log only, the user gets one fixed message,
// and the history stays unchanged so the job can be started again.
void ContoursImageConversionController::failJob(const QString& what, const QString& error) {
    if (_closed) return;
    Log::e(kTag, what + QStringLiteral(" failed: ") + error);
    updateAbsortPoint(false, false);
    if (showError) showError(StringExt::localString(QStringLiteral("THE_FILE_FORMAT_IS_INCORRECT")));
}

/*
 * Traces the depicted picture into SVG outlines on a worker and hands them to the main conversion
 * controller, or dispatches them as an event when none is registered. importOriginal() drives
 * this: it raises the overlay, runs the job and takes the overlay down again in either callback.
 * The private flags keep the order: one import at a time, no result delivered after closing, and
 * an overlay that is still up is dismissed on close.
 */
#include "pages/image_conversion/depict_image_conversion/depict_image_conversion_controller.h"

#include "core/event/event_dispatcher.h"
#include "core/event/layer_operation_event.h"
#include "foundation/log/log.h"
#include "localization/string_ext.h"
#include "pages/image_conversion/conversion_worker.h"
#include "pages/image_conversion/image_conversion_utils.h"
#include "pages/image_conversion/main_image_conversion/main_image_conversion_controller.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

// Carries its own copies, so the trace on the worker does not read the controller's fields while
// the page may change them.
struct DepictTraceJob {
    QByteArray imageData;
    QList<QRgb> colorList;
    std::function<QStringList(const QByteArray&, const QList<QRgb>&)> trace;
};

QStringList runDepictTrace(const DepictTraceJob& job) {
    // Calling an empty std::function would throw, so an unset trace selects the
    // ImageConversionUtils routine instead.
    return job.trace ? job.trace(job.imageData, job.colorList)
                     : ImageConversionUtils::importOriginalForDepict(job.imageData, job.colorList);
}

}  // namespace

DepictImageConversionController::DepictImageConversionController(QList<QRgb> colors, QByteArray image,
                                                                 QByteArray newImage, std::function<void()> imported,
                                                                 QObject* parent)
    : ScreenController(parent), colorList(std::move(colors)), imageBytes(std::move(image)),
      newImageBytes(std::move(newImage)), onImported(std::move(imported)) {
    showLoading = [](bool show) {
        if (show) EasyLoading::show();
        else if (EasyLoading::isShow()) EasyLoading::dismiss();
    };
    showError = [](const QString& text) { EasyLoading::showError(text); };
}

void DepictImageConversionController::onInit() { Log::d(kTag, QStringLiteral("onInit()")); }

void DepictImageConversionController::onReady() { Log::d(kTag, QStringLiteral("onReady()")); }

void DepictImageConversionController::onClose() {
    if (_closed) return;
    Log::d(kTag, QStringLiteral("onClose()"));
    _closed = true;
    // Both import callbacks return early once closed, so an overlay still up has to come down here
    // or it would outlast the page.
    if (_loadingShown) {
        _loadingShown = false;
        if (showLoading) showLoading(false);
    }
}

void DepictImageConversionController::refresh() { update({QString::fromLatin1(kDepictPageId)}); }

void DepictImageConversionController::updateAbsortPoint(bool, bool loading) {
    // Remembered even when the hook is unset, since onClose() decides by it whether to dismiss.
    _loadingShown = loading;
    if (showLoading) showLoading(loading);
    refresh();
}

void DepictImageConversionController::importOriginal() {
    // One import at a time: a second press while tracing would import twice.
    if (_importing) return;
    _importing = true;
    updateAbsortPoint(true, true);
    ConversionWorker::run(
        this, DepictTraceJob{newImageBytes, colorList, traceColors}, &runDepictTrace,
        [this](QStringList svgs) {
            _importing = false;
            if (_closed) return;
            // The overlay goes down before finishImport() closes the dialog, so onClose() finds
            // nothing left to dismiss.
            updateAbsortPoint(false, false);
            const PushSvgsLayerEvent event(svgs);
            if (auto* main = ControllerRegistry::instance().find<MainImageConversionController>()) {
                main->finishImport(event, 2);  // closes the dialog: this controller goes with it
                return;
            }
            // Reached only without a main controller; onImported then tells the page's creator.
            EventDispatcher::dispatch(event);
            if (onImported) onImported();
        },
        [this](const QString& error) {
            _importing = false;
            if (_closed) return;
            Log::e(kTag, QStringLiteral("importOriginal() failed: ") + error);
            updateAbsortPoint(false, false);
            if (showError) showError(StringExt::localString(QStringLiteral("THE_FILE_FORMAT_IS_INCORRECT")));
        });
}

void DepictImageConversionController::goToLastPage() {
    // Goes back with the starting picture, not the depicted one; without a main controller nothing
    // happens.
    if (auto* main = ControllerRegistry::instance().find<MainImageConversionController>())
        main->changeShowPage(imageBytes, ConversionType::edit, ConversionType::depict);
}

void DepictImageConversionController::changeImageSource() {
    showResult = !showResult;
    refresh();
}

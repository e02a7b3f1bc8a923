/*
 * Holds the state of the image conversion dialog and carries out its commands. The page operations
 * store the page on show and its pictures, then call refresh(), which makes the view rebuild from
 * these fields. Replacing the picture takes two asynchronous steps, picking and reading, and each
 * result is checked against a dialog that may have closed meanwhile. An import goes through
 * finishImport(), which must finish with the members before closeDialog(), since the route's end
 * destroys the controller. The _closed flag ties these paths together: once it is set, imports,
 * closing and late file results do nothing.
 */
#include "pages/image_conversion/main_image_conversion/main_image_conversion_controller.h"

#include <QFile>
#include <QFuture>
#include <nlohmann/json.hpp>

#include "core/event/event_dispatcher.h"
#include "core/event/layer_operation_event.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "foundation/log/log.h"
#include "foundation/utils/public_util.h"
#include "localization/string_ext.h"
#include "pages/image_conversion/conversion_worker.h"
#include "platform/image_codec.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

struct PickedFile {
    qint64 size = -1;
    QByteArray bytes;
};

// Reads the size first and the content only when it is within the limit.
PickedFile readPickedFile(const QString& path) {
    // The limit is inclusive: 5242880 bytes are read, while 5242881 leave the content empty and
    // only the size tells the caller why.
    QFile file(path);
    PickedFile picked;
    picked.size = file.size();
    if (picked.size >= 0 && picked.size <= MainImageConversionController::kMaxReplaceBytes &&
        file.open(QIODevice::ReadOnly))
        picked.bytes = file.readAll();
    return picked;
}

// Compares the end of the path with its dot: "a.jpeg" fails the four-character tests ("jpeg") and
// passes the five-character one (".jpeg"), while "a.PNG" passes none.
bool hasPictureSuffix(const QString& path) {
    // Case-sensitive, as the picker's filter names them.
    return path.right(4) == QLatin1String(".png") || path.right(4) == QLatin1String(".jpg") ||
           path.right(5) == QLatin1String(".jpeg") || path.right(5) == QLatin1String(".webp");
}

}  // namespace

MainImageConversionController::MainImageConversionController(QByteArray bytes, QVariantMap opts,
                                                             std::function<void()> imported, QObject* parent)
    : ScreenController(parent), imageBytes(std::move(bytes)), options(std::move(opts)), onImported(std::move(imported)) {
    // The order is part of the contract: goToEditPage() and the view address the original drawing
    // tile as tabs[0], so it has to stay first.
    const struct {
        const char* title;
        const char* url;
        ConversionType type;
    } tiles[] = {
        {"ORIGINAL", "assets/images/image_conversion/tab1.jpg", ConversionType::originalDrawing},
        {"IMAGE_MATTING", "assets/images/image_conversion/tab2.jpg", ConversionType::eraser},
        {"TRACE_IMAGE", "assets/images/image_conversion/tab3.jpg", ConversionType::depict},
        {"EXTRACT_CONTOUR", "assets/images/image_conversion/tab4.jpg", ConversionType::contours},
    };
    for (const auto& t : tiles)
        tabs.append({QString::fromLatin1(t.url), StringExt::localString(QString::fromLatin1(t.title)), false, t.type});
    // Defaults that a caller may replace after construction. dispatchCommand is called without a
    // test for empty, so a replacement must be callable; usageRecord may be empty.
    dispatchCommand = [](const UserInterfaceEvent& e) { EventDispatcher::dispatch(e); };
    usageRecord = [](nlohmann::ordered_json r) { PublicUtil::deviceRecording(r); };
}

void MainImageConversionController::onInit() {
    const QVariant type = options.value(QStringLiteral("type"));
    // A missing key gives an invalid QVariant and ends here. The exact type comparison also turns
    // away values that are merely convertible, such as a plain int.
    if (!type.canConvert<ConversionType>() || type.metaType() != QMetaType::fromType<ConversionType>()) return;
    const ConversionType recommended = type.value<ConversionType>();
    for (ConversionTab& tab : tabs) {
        if (tab.type == recommended) {
            // Types without a tile, such as ConversionType::edit, match nothing and leave every
            // badge off.
            tab.isRecommand = true;
            break;
        }
    }
}

// Only marks the state; the route is not popped from here, so the view can call this while it is
// being destroyed.
void MainImageConversionController::onClose() { _closed = true; }

void MainImageConversionController::refresh() { update({QString::fromLatin1(kMainPageId)}); }

QString MainImageConversionController::getTitleByType() const {
    switch (showPage) {
    case ConversionType::edit: return StringExt::localString(QStringLiteral("IMAGE_EDITING"));
    case ConversionType::contours: return StringExt::localString(QStringLiteral("EXTRACT_CONTOUR"));
    case ConversionType::depict: return StringExt::localString(QStringLiteral("TRACE_IMAGE"));
    // Covers originalDrawing and eraser, the same values for which the view falls back to the main
    // page.
    default: return StringExt::localString(QStringLiteral("UPLOAD_IMAGES"));
    }
}

void MainImageConversionController::goToEditPage(ConversionType page, std::optional<ConversionType> type) {
    showPage = page;
    editType = type;
    if (page == ConversionType::originalDrawing) {
        // Toggles, so a second click on the tile deselects it and the import button disappears
        // with the next rebuild.
        tabs[0].select = !tabs[0].select;
    } else {
        tabs[0].select = false;
        // Taken at the moment of the click, so the edit page gets the latest replacement of the
        // picture.
        pageImageBytes = imageBytes;
    }
    refresh();
}

// All three pictures are stored before refresh(), because the rebuild passes them to the new page.
void MainImageConversionController::goToContours(const QByteArray& image, const QByteArray& newImage,
                                                 const QByteArray& lastImage) {
    showPage = ConversionType::contours;
    editType.reset();
    pageImageBytes = image;
    pageNewImageBytes = newImage;
    pageLastImageBytes = lastImage;
    tabs[0].select = false;
    refresh();
}

void MainImageConversionController::goToDepictPage(const QList<QRgb>& colorList, const QByteArray& image,
                                                   const QByteArray& newImage) {
    showPage = ConversionType::depict;
    editType.reset();
    pageColorList = colorList;
    pageImageBytes = image;
    pageNewImageBytes = newImage;
    tabs[0].select = false;
    refresh();
}

// Unlike the other page operations this leaves the first tile's selection alone. The given picture
// goes to the page only; the main page keeps showing imageBytes.
void MainImageConversionController::changeShowPage(const QByteArray& image, ConversionType page,
                                                   std::optional<ConversionType> type) {
    pageImageBytes = image;
    showPage = page;
    editType = type;
    refresh();
}

void MainImageConversionController::changeImageBytes() {
    // The picker and the read can outlast the controller, so the callbacks hold a QPointer instead
    // of this.
    QPointer<MainImageConversionController> self(this);
    LayerCommonOperation::pickFile({QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp")})
        .then(this, [self](const std::optional<QString>& path) {
            if (!self || !path || path->isEmpty()) return;
            const QString picked = *path;
            ConversionWorker::run(
                self.data(), picked, &readPickedFile,
                [self, picked](PickedFile file) {
                    // The controller lives on while the route fades out, so a live pointer is not
                    // enough and the flag is tested too.
                    if (!self || self->_closed) return;
                    if (file.size < 0) return;
                    // Must come before the assignment below, as an oversized file arrives without
                    // content. It also precedes the suffix test, so a file failing both reports
                    // its size.
                    if (file.size > kMaxReplaceBytes) {
                        EasyLoading::showError(StringExt::localString(QStringLiteral("THE_FILE_CANNOT_BE_LARGER_THAN_5_MB")));
                        return;
                    }
                    if (!hasPictureSuffix(picked)) {
                        EasyLoading::showError(StringExt::localString(QStringLiteral("THE_FILE_FORMAT_IS_INCORRECT")));
                        return;
                    }
                    self->imageBytes = file.bytes;
                    self->refresh();
                },
                [](const QString& error) { Log::e(kTag, QStringLiteral("changeImageBytes() ") + error); });
        })
        .onFailed(this, [] {});
}

void MainImageConversionController::importOriginal() {
    // Decoding serves only as a test; the event carries the original bytes, not a re-encoded
    // picture.
    if (!ImageCodec::decode(imageBytes)) return;
    finishImport(PushSvgAndBitmapLayerEvent(std::nullopt, imageBytes), 0);
}

void MainImageConversionController::finishImport(const UserInterfaceEvent& event, int processingMethod) {
    // A second import, for instance from a double click, stops here because closeDialog() has set
    // the flag.
    if (_closed) return;
    dispatchCommand(event);
    // Copies first: closing the dialog destroys this controller.
    const std::function<void()> imported = onImported;
    const auto record = usageRecord;
    // From here on only locals and parameters are used, since no member may be touched once the
    // route is gone.
    closeDialog();
    nlohmann::ordered_json r = {{"behaviorCode", "FILE_IMPORT"}, {"behaviorType", 1}, {"imageType", 1},
                                {"processingMethod", processingMethod}};
    if (record) record(r);
    if (imported) imported();
}

void MainImageConversionController::closeDialog() {
    if (_closed) return;
    // Set before the route is popped, so a call that comes back in during closing returns at once.
    _closed = true;
    if (closeRoute) closeRoute();
}

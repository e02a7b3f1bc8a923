/*
 * Keeps an undo history of encoded pictures and turns crops, eraser merges and magic-wand taps
 * into new entries. Pixel work can run through ConversionWorker on copies of its input; the
 * callback then measures the result with fitPixels, appends it with addEdit and rebuilds the page.
 * Until onReady's decode has landed the history is empty, so commands that need an entry check for
 * one first. The zoom is taken from the current entry's scale on undo, redo and append, and entry
 * ids tie the history to a small cache of decoded pictures. After onClose, late results no longer
 * reach the history.
 */
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_controller.h"

#include <QFuture>
#include <algorithm>
#include <cmath>

#include "core/event/layer_operation_event.h"
#include "foundation/config/global_instance.h"
#include "foundation/extensions/number_extensions.h"
#include "foundation/log/log.h"
#include "localization/string_ext.h"
#include "pages/image_conversion/conversion_worker.h"
#include "pages/image_conversion/image_conversion_utils.h"
#include "pages/image_conversion/main_image_conversion/main_image_conversion_controller.h"
#include "platform/image_codec.h"
#include "theme/icon_font.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

// Ids start at 1 and are not reused within the process. The counter is a plain static, so
// fitPixels, which calls this, must not be called from a worker job.
quint64 nextEntryId() {
    static quint64 id = 0;
    return ++id;
}

// The zoom moves in steps of 0.2, which binary doubles can't hold exactly; the zoom limits are
// compared on this rounded value so that drift can't add or drop a step.
double round2(double v) { return DoubleExt::toFixed(v, 2); }

// What a magic-wand job hands back: the cleaned picture and its pixels, decoded in the job so the
// page never draws a blank frame.
struct WandResult {
    // Empty when the cleaning gave nothing, and then no entry is made. Set with a null image, it
    // still becomes an entry, of size 0 x 0.
    std::optional<QByteArray> bytes;
    QImage image;
};

// Request and callable are held by value, so the job reads nothing from the controller while the
// user goes on working.
struct WandJob {
    ColorCleaningRequest request;
    std::function<std::optional<QByteArray>(const ColorCleaningRequest&)> clean;
};

// Runs on the worker. An empty `clean` selects the built-in cleaning; a set one replaces it
// altogether.
WandResult runWand(const WandJob& job) {
    WandResult r;
    r.bytes = job.clean ? job.clean(job.request) : ImageConversionUtils::doColorCleaning(job.request);
    if (r.bytes) {
        std::optional<QImage> img = ImageCodec::decode(*r.bytes);
        if (img) r.image = *img;
    }
    return r;
}

// Failure comes back as a null image and not as an error, so onReady can still make an entry for
// bytes that don't decode.
QImage decodeEntry(const QByteArray& bytes) {
    std::optional<QImage> img = ImageCodec::decode(bytes);
    return img ? *img : QImage();
}

// Counts whole decoded pictures, which the history's byte budget doesn't include: at four bytes a
// pixel, one of 4000 x 3000 takes 48 MB.
constexpr int kDecodedCacheSize = 3;
const QString kHistoryBudgetKey = QStringLiteral("image-edit-history-bytes");

}  // namespace

EditImageConversionController::EditImageConversionController(QByteArray bytes, ConversionType next,
                                                             std::function<void()> imported, QObject* parent)
    : ScreenController(parent), imageBytes(std::move(bytes)), nextPageType(next), onImported(std::move(imported)) {
    showError = [](const QString& text) { EasyLoading::showError(text); };
    showLoading = [](bool show) {
        if (show) EasyLoading::show();
        else if (EasyLoading::isShow()) EasyLoading::dismiss();
    };
    // A missing or non-positive preference, or one stored as another kind, leaves the default
    // budget of 1 GiB.
    if (Preferences* prefs = GlobalInstance::instance().preferences()) {
        try {
            if (std::optional<qint64> budget = prefs->getInt(kHistoryBudgetKey); budget && *budget > 0)
                historyByteBudget = *budget;
        } catch (const PreferenceKindError&) {
        }
    }
}

EditImageConversionController::~EditImageConversionController() = default;

void EditImageConversionController::onInit() { Log::d(kTag, QStringLiteral("onInit()")); }

// Decodes the opening picture on the worker. The history is replaced as a whole when the result
// lands, even for an undecodable picture, so that entry 0 holds the bytes handed in.
void EditImageConversionController::onReady() {
    Log::d(kTag, QStringLiteral("onReady()"));
    ConversionWorker::run(
        this, imageBytes, &decodeEntry,
        [this](QImage image) {
            if (_closed) return;
            EditImageInfo entry = fitPixels(image.isNull() ? QSize() : image.size());
            entry.bytes = imageBytes;
            history = {entry};
            currentIndex = 0;
            currentScale = entry.scale;
            if (!image.isNull()) cacheImage(entry.id, std::move(image));
            refresh();
        },
        [this](const QString& error) { failJob(QStringLiteral("onReady()"), error); });
}

void EditImageConversionController::onClose() {
    Log::d(kTag, QStringLiteral("onClose()"));
    // Set first: jobs can't be called back once started, so their callbacks test this flag before
    // they touch the history or the busy state.
    _closed = true;
    if (_loadingShown || absorbing) {
        _loadingShown = false;
        if (showLoading) showLoading(false);
    }
    _decoded.clear();
}

// Decodes on the calling thread just to learn the size; where the pixel size is known, fitPixels
// gives the same measures without that cost.
EditImageInfo EditImageConversionController::getImageAttribute(const QByteArray& bytes, std::optional<double> newScale) {
    std::optional<QImage> img = ImageCodec::decode(bytes);
    EditImageInfo entry = fitPixels(img ? img->size() : QSize(), newScale);
    entry.bytes = bytes;
    return entry;
}

// Makes an entry with a fresh id and its measures but without bytes, which the caller has to fill
// in. Without `newScale` the picture is shrunk to fit the view or left at scale 1: 300 x 200 stays
// as it is, while 300 x 904 is fitted by height at scale 0.5 and shown at 150 x 452.
EditImageInfo EditImageConversionController::fitPixels(QSize pixels, std::optional<double> newScale) {
    EditImageInfo e;
    e.id = nextEntryId();
    if (pixels.isEmpty()) return e;  // undecodable: 0 x 0 at scale 1
    e.pixelSize = pixels;
    const double w = pixels.width(), h = pixels.height();
    // A given scale is taken as it is, with no fitting, so the shown size may exceed the view: 500
    // x 300 at 1.2 gives 600 x 360.
    if (newScale) {
        e.scale = *newScale;
        e.displayWidth = w * e.scale;
        e.displayHeight = h * e.scale;
        return e;
    }
    auto byWidth = [&] {
        e.scale = kViewWidth / w;
        e.displayWidth = kViewWidth;
        e.displayHeight = h * e.scale;
    };
    auto byHeight = [&] {
        e.scale = kViewHeight / h;
        e.displayWidth = w * e.scale;
        e.displayHeight = kViewHeight;
    };
    if (w <= kViewWidth && h <= kViewHeight) {
        e.scale = 1;
        e.displayWidth = w;
        e.displayHeight = h;
    } else if (w <= kViewWidth) {
        byHeight();
    } else if (h <= kViewHeight) {
        byWidth();
    } else if (w / h > kViewWidth / kViewHeight) {
        // Both sides are too large, so the aspect ratio decides which one binds. The view's ratio
        // is about 0.83: 1000 x 1000 has ratio 1 and is fitted by width at 0.376, giving 376 x
        // 376, while 600 x 904 has about 0.66 and is fitted by height at 0.5, giving 300 x 452.
        byWidth();
    } else {
        byHeight();
    }
    return e;
}

QList<EditImageConversionController::ToolButton> EditImageConversionController::buttonList() {
    return {{IconFont::magicWand, QStringLiteral("MAGIC_WAND")},
            {IconFont::eraser, QStringLiteral("ERASE")},
            {IconFont::boxSelection, QStringLiteral("BOX_SELECTION")}};
}

void EditImageConversionController::refresh() { update({QString::fromLatin1(kEditPageId)}); }

void EditImageConversionController::updateButton(int index) {
    hoverIndex = index;
    refresh();
}

void EditImageConversionController::changeButton(int index) {
    workIndex = index;
    refresh();
}

void EditImageConversionController::updateLeftBtn(bool flag) {
    zoomOutHover = flag;
    refresh();
}

void EditImageConversionController::updateRightBtn(bool flag) {
    zoomInHover = flag;
    refresh();
}

// The pointer leads into the history list and holds only until the list is next changed. Copy what
// a job or callback needs instead of keeping it.
const EditImageInfo* EditImageConversionController::currentEntry() const {
    if (currentIndex < 0 || currentIndex >= history.size()) return nullptr;
    return &history[currentIndex];
}

// Steps the zoom up as long as the result stays below 4: from 100% the last step reached is 380%,
// as 3.8 + 0.2 rounds to 4. The new measures are written back into the entry, so undo and redo
// return to a picture at the zoom it was left with.
void EditImageConversionController::amplifyScale() {
    if (!currentEntry() || round2(currentScale + 0.2) >= 4) return;
    EditImageInfo& entry = history[currentIndex];
    const quint64 id = entry.id;
    // Without a known pixel size the bytes have to be decoded again here, on the calling thread.
    EditImageInfo remade = entry.pixelSize.isEmpty() ? getImageAttribute(entry.bytes, currentScale + 0.2)
                                                     : fitPixels(entry.pixelSize, currentScale + 0.2);
    remade.bytes = entry.bytes;
    remade.id = id;  // the same picture: its decoded pixels stay valid
    entry = remade;
    currentScale += 0.2;
    refresh();
}

void EditImageConversionController::reduceScale() {
    // From 100% the steps end at 20%. A fitted picture can start between steps and end lower:
    // 0.376 goes to 0.176 and stops there.
    if (!currentEntry() || round2(currentScale) <= 0.2) return;
    EditImageInfo& entry = history[currentIndex];
    const quint64 id = entry.id;
    EditImageInfo remade = entry.pixelSize.isEmpty() ? getImageAttribute(entry.bytes, currentScale - 0.2)
                                                     : fitPixels(entry.pixelSize, currentScale - 0.2);
    remade.bytes = entry.bytes;
    remade.id = id;
    entry = remade;
    currentScale -= 0.2;
    refresh();
}

QString EditImageConversionController::scaleLabel() const {
    return QString::number(qint64(std::llround(currentScale * 100))) + QLatin1Char('%');
}

void EditImageConversionController::backList() {
    if (currentIndex <= 0) return;
    --currentIndex;
    currentScale = history[currentIndex].scale;
    // The picture may have left the cache since it was last shown; the decode runs on the worker
    // and refreshes the page again when it lands.
    ensureDecoded(currentIndex);
    refresh();
}

void EditImageConversionController::nextList() {
    if (currentIndex + 1 >= history.size()) return;
    ++currentIndex;
    currentScale = history[currentIndex].scale;
    ensureDecoded(currentIndex);
    refresh();
}

// Makes `entry` the newest and current one. Entries after the current one are dropped first, so an
// edit made after an undo ends the chance to redo. The caller has to refresh.
void EditImageConversionController::addEdit(EditImageInfo entry, QImage decoded) {
    while (history.size() > currentIndex + 1) history.removeLast();
    history.append(entry);
    currentIndex = int(history.size()) - 1;
    // The view shows the new entry at its own scale, as undo and redo do: a crop's entry is fitted
    // anew, and a zoom left behind would show it at another size than the eraser draws on.
    currentScale = entry.scale;
    if (!decoded.isNull()) cacheImage(entry.id, std::move(decoded));
    else ensureDecoded(currentIndex);
    // Runs last because it relies on the new entry being current: that entry is the one it must
    // not remove.
    boundHistory();
}

// Counts the encoded bytes only, afresh on each call, so there is no running total to keep in step
// with the list.
qint64 EditImageConversionController::historyBytes() const {
    qint64 total = 0;
    for (const EditImageInfo& e : history) total += e.bytes.size();
    return total;
}

void EditImageConversionController::boundHistory() {
    // Entry 0 (the picture handed in) and the current entry always stay.
    while (historyBytes() > historyByteBudget && currentIndex > 1) {
        // Index 1 is the oldest step after the opening picture, and the current index moves down
        // with the list. With a budget of 100 and four entries of 40, the current one at 3, two
        // are removed: 160, 120, 80, and the current one is now at 1. Two large entries alone may
        // stay over the budget.
        history.removeAt(1);
        --currentIndex;
    }
}

QImage EditImageConversionController::decodedImage(quint64 id) const {
    for (const auto& [key, image] : _decoded)
        if (key == id) return image;
    return {};
}

// Eviction follows the order of insertion, and looking a picture up doesn't renew it: with 5, 6
// and 7 cached, adding 8 drops 5. Removing the same id first keeps one picture per entry.
void EditImageConversionController::cacheImage(quint64 id, QImage image) {
    _decoded.removeIf([id](const auto& p) { return p.first == id; });
    _decoded.append({id, std::move(image)});
    while (_decoded.size() > kDecodedCacheSize) _decoded.removeFirst();
}

void EditImageConversionController::ensureDecoded(int index) {
    if (index < 0 || index >= history.size()) return;
    const EditImageInfo& entry = history[index];
    // Nothing to do when the picture is cached, is already being decoded, or has no known size
    // because it didn't decode before.
    if (!decodedImage(entry.id).isNull() || _decoding.contains(entry.id) || entry.pixelSize.isEmpty()) return;
    // The callback keeps the id and not the index, since edits and the byte budget can shift or
    // remove entries while the decode runs.
    const quint64 id = entry.id;
    _decoding.append(id);
    ConversionWorker::run(
        this, entry.bytes, &decodeEntry,
        [this, id](QImage image) {
            // Cleared on failure as well, otherwise the entry would count as being decoded for
            // good and never be tried again.
            _decoding.removeAll(id);
            if (_closed || image.isNull()) return;
            cacheImage(id, std::move(image));
            refresh();
        },
        [this, id](const QString&) { _decoding.removeAll(id); });
}

void EditImageConversionController::getImagePosition(QPointF tap, QPointF topLeft, QPointF bottomLeft,
                                                     const QString& imageKey) {
    const EditImageInfo* entry = currentEntry();
    // One wand job at a time: `absorbing` stays set from here until the result or the failure
    // arrives.
    if (!entry || absorbing) return;
    Log::d(kTag, QStringLiteral("getImagePosition() event=(%1, %2)").arg(tap.x()).arg(tap.y()) +
                     QStringLiteral(" imageKey=") + imageKey);
    ColorCleaningRequest request;
    request.imageData = entry->bytes;
    // Subtracting the corner removes the window offset: a tap at (300, 250) with the corner at
    // (200, 150) gives (100, 100), in display units. The shown height goes along as the measure of
    // that scale.
    request.startX = tap.x() - topLeft.x();
    request.startY = tap.y() - topLeft.y();
    request.imgHeight = bottomLeft.y() - topLeft.y();
    request.threshold = int(colorTolerance);
    request.type = colorProcessType == ColorProcessType::same ? 0 : 1;
    updateAbsortPoint(true, true);
    // Taken now because the zoom can change while the job runs; the cleaned picture is entered at
    // the scale it was tapped at.
    const double scale = currentScale;
    ConversionWorker::run(
        this, WandJob{request, colorCleaning}, &runWand,
        [this, scale](WandResult result) {
            if (_closed) return;
            // The busy state ends before success is looked at, so a job without a result doesn't
            // leave the page blocked.
            updateAbsortPoint(false, false);
            const bool success = result.bytes.has_value();
            Log::d(kTag, QStringLiteral("getImagePosition() isSuccess = ") +
                             (success ? QStringLiteral("true") : QStringLiteral("false")));
            if (!success) return;
            EditImageInfo next = fitPixels(result.image.isNull() ? QSize() : result.image.size(), scale);
            next.bytes = *result.bytes;
            addEdit(next, std::move(result.image));
            refresh();
        },
        [this](const QString& error) { failJob(QStringLiteral("getImagePosition()"), error); });
}

void EditImageConversionController::changeColorValueShow() {
    toleranceHidden = !toleranceHidden;
    refresh();
}

// Clamps and stores the value for one of the two settings. The text field is rewritten when
// `showBound` asks for it or when clamping changed the value.
bool EditImageConversionController::applyNumber(double value, SliderType type, bool showBound) {
    const double lo = type == SliderType::color ? kToleranceMin : kEraserMin;
    const double hi = type == SliderType::color ? kToleranceMax : kEraserMax;
    const double clamped = std::clamp(value, lo, hi);
    (type == SliderType::color ? colorTolerance : eraserSize) = clamped;
    TextEditingController& field = type == SliderType::color ? colorValueController : eraserSizeController;
    if (showBound || clamped != value) field.setText(QString::number(qint64(std::llround(clamped))));
    return clamped != value;
}

void EditImageConversionController::sliderValueChanged(double value, SliderType type) {
    applyNumber(value, type, true);
    refresh();
}

void EditImageConversionController::modifyInputValue(ModifyType modifyType, SliderType type) {
    const double current = type == SliderType::color ? colorTolerance : eraserSize;
    // At a bound the step is clamped away: up from a tolerance of 255 stays at 255.
    applyNumber(current + (modifyType == ModifyType::up ? 1 : -1), type, true);
    refresh();
}

void EditImageConversionController::inputComplete(const QString& text, SliderType type) {
    double value = 0;
    try {
        value = StringExt::toDoubleAsFixed(text, 0);
    } catch (...) {
        return;  // not a number: the stored value stays
    }
    // Accepted text is left as typed; only an out-of-range number is replaced in the field. For
    // the tolerance, "80" stays and "300" turns into "255".
    applyNumber(value, type, false);
    refresh();
}

// Works on the full-resolution picture and touches no controller state, so it can run on either
// thread. A null image stands for undecodable bytes, a shown width of zero or less, or an empty
// rectangle.
QImage EditImageConversionController::clipPixels(const QByteArray& bytes, QPointF topLeft, QPointF bottomRight,
                                                 double shownWidth) {
    std::optional<QImage> decoded = ImageCodec::decode(bytes);
    if (!decoded || shownWidth <= 0) return {};
    // The loops below read the rows as QRgb, which needs this 32-bit layout.
    const QImage src = decoded->convertToFormat(QImage::Format_ARGB32);
    // One ratio, taken from the widths, serves both axes, so the picture must be shown with its
    // proportions kept. At 1000 pixels shown 376 wide it is about 2.66, and corners at x 100 and
    // 200 become 265 and 531, a crop 266 pixels wide.
    const double r = src.width() / shownWidth;
    const int left = int(topLeft.x() * r), top = int(topLeft.y() * r);
    const int right = int(bottomRight.x() * r), bottom = int(bottomRight.y() * r);
    if (right <= left || bottom <= top) return {};
    QImage out(right - left, bottom - top, QImage::Format_ARGB32);
    out.fill(0);  // outside the picture: (0, 0, 0, 0)
    for (int j = 0; j < out.height(); ++j) {
        const int sy = top + j;
        if (sy < 0 || sy >= src.height()) continue;
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(j));
        for (int i = 0; i < out.width(); ++i) {
            // The rectangle may reach past the picture: with `left` at -5 the first five columns
            // have no source pixel and keep the fill.
            const int sx = left + i;
            if (sx >= 0 && sx < src.width()) line[i] = in[sx];
        }
    }
    return out;
}

// The result has the picture's size; the mask may have another one and is sampled at the nearest
// lower pixel. If either doesn't decode, the result is null.
QImage EditImageConversionController::erasePixels(const QByteArray& maskBytes, const QByteArray& pictureBytes) {
    std::optional<QImage> maskImg = ImageCodec::decode(maskBytes);
    std::optional<QImage> picImg = ImageCodec::decode(pictureBytes);
    if (!maskImg || !picImg) return {};
    const QImage mask = maskImg->convertToFormat(QImage::Format_ARGB32);
    const QImage pic = picImg->convertToFormat(QImage::Format_ARGB32);
    const int W = pic.width(), H = pic.height(), Mw = mask.width(), Mh = mask.height();
    QImage out(W, H, QImage::Format_ARGB32);
    for (int y = 0; y < H; ++y) {
        // For a mask 226 high and a picture 904 high, row 903 maps to 225.75 and so to 225, the
        // mask's last row. The upper bound keeps rounding from stepping past it.
        const int my = std::min(Mh - 1, int(double(Mh) / H * y));
        const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(my));
        const auto* in = reinterpret_cast<const QRgb*>(pic.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < W; ++x) {
            const int mx = std::min(Mw - 1, int(double(Mw) / W * x));
            // Only a fully transparent mask pixel erases; with an alpha of 1 or more the picture's
            // colour is kept. Kept pixels are made opaque, whatever alpha they had.
            line[x] = qAlpha(m[mx]) == 0 ? qRgba(255, 255, 255, 0) : (in[x] | 0xFF000000);
        }
    }
    return out;
}

// Decodes, crops and encodes on the calling thread and has its entry in the history on return. The
// crop is fitted to the view anew, as its size has changed.
void EditImageConversionController::clipImageBytes(const QByteArray& bytes, QPointF topLeft, QPointF bottomRight,
                                                   double shownWidth) {
    const QImage out = clipPixels(bytes, topLeft, bottomRight, shownWidth);
    if (out.isNull()) return;
    EditImageInfo entry = fitPixels(out.size());
    entry.bytes = ImageCodec::encodeBmp(out, 4);
    addEdit(entry, out);
    refresh();
}

void EditImageConversionController::updateImageBytes(const QByteArray& maskBytes, const QByteArray& pictureBytes,
                                                     double scale) {
    const QImage out = erasePixels(maskBytes, pictureBytes);
    if (out.isNull()) return;
    // The size in pixels is the same as before, so the given scale is kept and the picture doesn't
    // jump on screen.
    EditImageInfo entry = fitPixels(out.size(), scale);
    entry.bytes = ImageCodec::encodeBmp(out, 4);
    addEdit(entry, out);
    refresh();
}

// One queued merge, shared by the queue and the callbacks of its job. A null image once `done` is
// set means there is nothing to add, and an empty scale means the result is fitted to the view.
struct EditImageConversionController::PendingEdit {
    bool done = false;
    QImage image;
    QByteArray bytes;
    std::optional<double> scale;
    std::function<void()> landed;
};

namespace {

struct EditMergeResult {
    QImage image;
    QByteArray bytes;
};

// Encodes on the worker too, so landing an edit only has to measure and append it.
EditMergeResult runEditMerge(const std::function<QImage()>& job) {
    EditMergeResult r;
    r.image = job();
    if (!r.image.isNull()) r.bytes = ImageCodec::encodeBmp(r.image, 4);
    return r;
}

}  // namespace

void EditImageConversionController::queueEdit(std::function<QImage()> job, std::optional<double> scale,
                                              std::function<void()> landed) {
    auto pending = std::make_shared<PendingEdit>();
    pending->scale = scale;
    pending->landed = std::move(landed);
    // Queued before the job starts, so the list holds the order of the calls and not the order in
    // which jobs finish.
    _pending.append(pending);
    ConversionWorker::run(
        this, std::move(job), &runEditMerge,
        [this, pending](EditMergeResult result) {
            pending->done = true;
            pending->image = std::move(result.image);
            pending->bytes = std::move(result.bytes);
            landEdits();
        },
        [this, pending](const QString& error) {
            Log::e(kTag, QStringLiteral("merge failed: ") + error);
            // A failed merge must count as done as well, or it would hold back every later one in
            // the queue.
            pending->done = true;
            landEdits();
        });
}

void EditImageConversionController::landEdits() {
    // In call order: a later merge that finished first waits for the earlier ones.
    while (!_pending.isEmpty() && _pending.first()->done) {
        // Taken off the queue before `landed` runs, so a callback that queues another edit or asks
        // for pendingEdits finds this one gone. If B finishes before A, the loop stops at A; when
        // A is done, both land in one pass, A first.
        const std::shared_ptr<PendingEdit> p = _pending.takeFirst();
        if (!_closed && !p->image.isNull()) {
            EditImageInfo entry = fitPixels(p->image.size(), p->scale);
            entry.bytes = p->bytes;
            addEdit(entry, p->image);
            refresh();
        }
        // Runs after a failure and after closing too, so the caller can always end its waiting
        // state.
        if (p->landed) p->landed();
    }
}

void EditImageConversionController::clipImageBytes(const QByteArray& bytes, QPointF topLeft, QPointF bottomRight,
                                                   double shownWidth, std::function<void()> landed) {
    // The lambda copies its arguments, which are references to the caller's objects and may be
    // gone by the time the job runs.
    queueEdit([=] { return clipPixels(bytes, topLeft, bottomRight, shownWidth); }, std::nullopt, std::move(landed));
}

void EditImageConversionController::updateImageBytes(const QByteArray& maskBytes, const QByteArray& pictureBytes,
                                                     double scale, std::function<void()> landed) {
    queueEdit([=] { return erasePixels(maskBytes, pictureBytes); }, scale, std::move(landed));
}

// An empty optional leaves that part as it is: the wand changes the cursor but not the loading
// indicator, contouring and depicting the reverse.
void EditImageConversionController::updateAbsortPoint(bool absorb, std::optional<bool> cursor,
                                                      std::optional<bool> loading) {
    absorbing = absorb;
    if (cursor) modifyCursor = *cursor;
    if (loading) {
        _loadingShown = *loading;
        if (showLoading) showLoading(*loading);
    }
    refresh();
}

// Common end of the jobs that block the page: it lifts the block, restores the cursor and ends the
// loading indicator, whichever of them the job had set. After closing it stays silent.
void EditImageConversionController::failJob(const QString& what, const QString& error) {
    if (_closed) return;
    Log::e(kTag, what + QStringLiteral(" failed: ") + error);
    updateAbsortPoint(false, false, false);
    if (showError) showError(StringExt::localString(QStringLiteral("THE_FILE_FORMAT_IS_INCORRECT")));
}

void EditImageConversionController::goToNextPage() {
    Log::d(kTag, QStringLiteral("goToNextPage()"));
    // Leaving is refused while a job blocks the page, and before the first entry exists.
    if (absorbing || !currentEntry()) return;
    switch (nextPageType) {
    case ConversionType::eraser: importOriginal(); break;
    case ConversionType::depict: doDepicting(); break;
    case ConversionType::contours: doContouring(); break;
    default: break;
    }
}

// Hands over the current entry, edits included, and not the picture the page was opened with.
void EditImageConversionController::importOriginal() {
    const EditImageInfo* entry = currentEntry();
    auto* main = ControllerRegistry::instance().find<MainImageConversionController>();
    if (!entry || !main) return;
    main->finishImport(PushSvgAndBitmapLayerEvent(std::nullopt, entry->bytes), 1);
}

void EditImageConversionController::doContouring() {
    Log::d(kTag, QStringLiteral("doContouring()"));
    const EditImageInfo* entry = currentEntry();
    if (!entry) return;
    // Copied because the history may change while the job runs, and the contour page must get the
    // same picture the contours were taken from.
    const QByteArray bytes = entry->bytes;
    updateAbsortPoint(true, std::nullopt, true);
    ConversionWorker::run(
        this, bytes, &ImageConversionUtils::extractContour,
        [this, bytes](std::pair<QByteArray, QByteArray> result) {
            if (_closed) return;
            updateAbsortPoint(false, std::nullopt, false);
            if (auto* main = ControllerRegistry::instance().find<MainImageConversionController>())
                main->goToContours(bytes, result.first, result.second);
        },
        [this](const QString& error) { failJob(QStringLiteral("doContouring()"), error); });
}

void EditImageConversionController::doDepicting() {
    Log::d(kTag, QStringLiteral("doDepicting"));
    const EditImageInfo* entry = currentEntry();
    if (!entry) return;
    updateAbsortPoint(true, std::nullopt, true);
    ConversionWorker::run(
        this, entry->bytes, &ImageConversionUtils::doDepicting,
        [this](std::pair<QByteArray, QList<QRgb>> result) {
            if (_closed) return;
            updateAbsortPoint(false, std::nullopt, false);
            // The depict page works from the picture this page was opened with.
            if (auto* main = ControllerRegistry::instance().find<MainImageConversionController>())
                main->goToDepictPage(result.second, imageBytes, result.first);
        },
        [this](const QString& error) { failJob(QStringLiteral("doDepicting"), error); });
}

void EditImageConversionController::goToLastPage() {
    Log::d(kTag, QStringLiteral("goToLastPage()"));
    const EditImageInfo* entry = currentEntry();
    if (auto* main = ControllerRegistry::instance().find<MainImageConversionController>())
        main->changeShowPage(entry ? entry->bytes : imageBytes, ConversionType::originalDrawing, std::nullopt);
}

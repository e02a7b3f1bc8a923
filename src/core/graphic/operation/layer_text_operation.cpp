/*
 * Creates text layers and changes the font, size and word spacing of existing ones on the current
 * board. Font changes arrive from the font provider or a system font map and both end in
 * updateFontLayer, which works on the texts selected at that moment. Edits of a TextLayer run
 * through editTexts, which collects the outcome over the whole list so that the user gets one
 * message at most. After an edit the selection frame is redrawn, even if a layer refused the
 * change. Without a current board the edits do nothing.
 */
#include "core/graphic/operation/layer_text_operation.h"

#include <QFuture>
#include <QCoreApplication>
#include <algorithm>
#include <functional>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/metadata/fontlist_model.h"
#include "core/provider/font_provider.h"
#include "core/utils/user_notice.h"
#include "foundation/log/log.h"
#include "graphic_plugin_ffi/graphic.h"
#include "localization/string_ext.h"
#include "theme/theme_data.h"

namespace {
// How long the "no font" hint stays.
constexpr int kNoFontToastMs = 1000;

// The selected TextLayers, then the selected NVTextLayers.
LayerList selectedTextTargets(const SelectProvider& selector) {
    // Only the selected layers themselves are looked at: a text inside a selected folder is not
    // found. Within each kind the order of the selection is kept.
    LayerList out;
    for (const LayerPtr& l : selector.selected)
        if (isExactly<TextLayer>(l)) out.push_back(l);
    for (const LayerPtr& l : selector.selected)
        if (isExactly<NVTextLayer>(l)) out.push_back(l);
    return out;
}

}  // namespace

DrawTextData LayerTextOperation::textDefaultData(QWidget*, const QPointF& position) {
    DrawTextData data;
    data.position = position;
    // drawText reads just this colour and the position, so the other style fields keep their
    // defaults.
    data.textStyle.color = ThemeDataExtension::primaryTextColor();
    return data;
}

std::shared_ptr<TextLayer> LayerTextOperation::drawText(const DrawTextData& data) {
    Application* app = Application::instance();
    PaintingBoard* board = Application::currentBoard();
    FontProvider* fonts = app ? app->fontProvider() : nullptr;
    // Both fonts must be loaded, although the new text uses the default one. This comes before the
    // board check, so the hint also shows when there is no board.
    if (!fonts || fonts->currentFontBytes.isEmpty() || fonts->defaultFontBytes.isEmpty()) {
        UserNotice::showHint(StringExt::localString(QStringLiteral("FONT_MANAGER_NOT_INITIALIZED")), kNoFontToastMs);
        return nullptr;
    }
    if (!board) return nullptr;
    const QColor c = data.textStyle.color;
    FillStyle fill = FillStyle::fromColor(c);
    fill.a = c.alpha();
    // With the even-odd rule an area enclosed by two contours stays empty, which keeps the hole in
    // the "e" open.
    fill.fillType = PathFillType::EvenOdd;
    const QString text = QStringLiteral("Text");
    Path outline = Graphic::parseFontPath(fonts->defaultFontBytes, text, kDefaultFontSize, 0, 0, 0, TextLayoutAlign::Left);
    TextLayer::Options options;
    options.fontStyle = QString();
    options.wordSpace = 0;
    options.lineSpace = 1;
    auto layer = std::make_shared<TextLayer>(std::move(outline), PathStyle{fill, std::nullopt}, fonts->defaultFontBytes,
                                             fonts->defaultFontName, kDefaultFontSize, text, options);
    layer->align = LayerTextAlign::Left;
    layer->layerHelper.needsPlacement = true;
    // Taken before the translation below, so the original bounds describe the outline as it was
    // laid out, not where the text ends up.
    if (!layer->originBounds) layer->originBounds = layer->boundingBox();
    board->layerProvider->addLayer(layer, true);
    // Exactly (0, 0) means "no position given" and skips the move.
    if (data.position != QPointF(0, 0))
        layer->transform(Matrix4::translation(data.position.x(), data.position.y()));
    return layer;
}

void LayerTextOperation::updateFontLayer(const QByteArray& bytes, const LayerList& layers, const QString& family,
                                         const QString& name) {
    PaintingBoard* board = Application::currentBoard();
    if (!board || bytes.isEmpty()) return;
    editTexts(layers, [&](TextLayer& text) { return text.setFont(bytes, name, family); });
    for (const LayerPtr& l : layers) {
        // editTexts passes over NVTextLayer, so these take the font here, and nothing is reported
        // to the user for them.
        if (isExactly<NVTextLayer>(l)) static_cast<NVTextLayer&>(*l).setFont(bytes, name, family);
    }
    board->redrawOverLayer(board->selectProvider->selected);
}

QFuture<void> LayerTextOperation::updateFontManager(std::shared_ptr<const FontData> font) {
    Application* app = Application::instance();
    PaintingBoard* board = Application::currentBoard();
    if (!app || !board || !app->fontProvider()) return QtFuture::makeReadyFuture();
    // The selection is read once the font has loaded, from the board noted now, if it still exists.
    auto apply = [board] {
        Application* app = Application::instance();
        if (!app || !app->fontProvider()) return;
        const auto& boards = app->getBoards();
        // The captured pointer may outlive its board, so it is only compared until it is found
        // among the application's boards; it is dereferenced after that.
        if (std::none_of(boards.begin(), boards.end(), [&](const auto& b) { return b.get() == board; })) return;
        FontProvider& fonts = *app->fontProvider();
        const FontListData record = fonts.currentFont ? fonts.currentFont->data : FontListData{};
        // The bytes and names come from the provider's current font, not from the argument of
        // updateFontManager, so what is applied is whatever font is current when this runs.
        LayerTextOperation().updateFontLayer(fonts.currentFontBytes, selectedTextTargets(*board->selectProvider),
                                             record.family.value_or(QString()), record.fontName.value_or(QString()));
    };
    QFuture<void> download = app->fontProvider()->downloadFont(std::move(font));
    // A font that needs no waiting is applied before this method returns. Otherwise the
    // continuation runs in the thread of the application object, since it touches layers and the
    // board.
    if (download.isFinished()) {
        apply();
        return QtFuture::makeReadyFuture();
    }
    return download.then(QCoreApplication::instance(), apply);
}

void LayerTextOperation::updateSystemFontManager(const SystemFontMap& map) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return;
    if (map.fontBytes.isEmpty()) {
        Log::e(QStringLiteral("LayerTextOperation"), QStringLiteral("system font without font bytes: ") + map.fontName);
        return;
    }
    updateFontLayer(map.fontBytes, selectedTextTargets(*board->selectProvider), map.family, map.fontName);
}

bool LayerTextOperation::updateFontSize(double size, const LayerList& layers) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return false;
    // Read once, so all the layers of the list are resized against the same zoom.
    const double zoom = board->getScale();
    const bool taken = editTexts(layers, [size, zoom](TextLayer& text) { return text.changeFontSize(size, zoom); });
    board->redrawOverLayer(board->selectProvider->selected);
    return taken;
}

bool LayerTextOperation::updateWordSpaceTextLayer(double spacing, const LayerList& layers) {
    PaintingBoard* board = Application::currentBoard();
    if (!board) return false;
    const bool taken = editTexts(layers, [spacing](TextLayer& text) { return text.changeWordSpace(spacing); });
    board->redrawOverLayer(board->selectProvider->selected);
    return taken;
}

bool LayerTextOperation::editTexts(const LayerList& layers, const std::function<bool(TextLayer&)>& edit) {
    bool taken = false;
    bool refused = false;
    bool gained = false;
    for (const LayerPtr& l : layers) {
        if (!isExactly<TextLayer>(l)) continue;
        auto& text = static_cast<TextLayer&>(*l);
        // Each text is compared with its own count from before the edit: going from 2 missing
        // letters to 3 sets gained, staying at 2 or dropping to 1 does not.
        const int lacked = text.lettersWithoutFont;
        (edit(text) ? taken : refused) = true;
        gained = gained || text.lettersWithoutFont > lacked;
    }
    // A refusal outranks missing letters. If one layer refuses and another gains missing letters,
    // only the refusal is told, and the result is still true if some layer took the edit.
    if (refused) UserNotice::showError(StringExt::localString(QStringLiteral("THE_TEXT_WOULD_BECOME_TOO_LARGE")));
    else if (gained) UserNotice::showError(StringExt::localString(QStringLiteral("SOME_LETTERS_ARE_IN_NO_FONT")));
    return taken;
}

#pragma once
// Text operations: new texts, fonts, font size and word spacing of text layers. Font changes push
// no undo record; the property inputs record size and spacing changes themselves.
#include <QByteArray>
#include <QFuture>
#include <QPointF>
#include <QString>
#include <functional>
#include <memory>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/layer/layer_data.h"
#include "theme/text_style.h"

class FontData;
class QWidget;
class TextLayer;
struct SystemFontMap;

// What a new text is made from: where it goes ((0, 0) leaves it where it is laid out, for the
// board to place) and the style whose colour fills it.
struct DrawTextData {
    QPointF position;
    TextStyle textStyle;
};

class LayerTextOperation : public LayerMixin {
public:
    static constexpr double kDefaultFontSize = 64;

    // The position with the theme's primary text colour.
    DrawTextData textDefaultData(QWidget* context, const QPointF& position);
    // "Text" at 64 in the default font, added on top with one record; none (after a short toast)
    // while no font is loaded.
    std::shared_ptr<TextLayer> drawText(const DrawTextData& data);
    // Waits for the font provider to load the font, then gives it to the text layers selected by then.
    QFuture<void> updateFontManager(std::shared_ptr<const FontData> font);
    // Gives the map's font to the selected text layers; a map without font bytes changes nothing.
    void updateSystemFontManager(const SystemFontMap& map);
    // Every TextLayer and NVTextLayer of the list takes the font; the selection frame is redrawn.
    void updateFontLayer(const QByteArray& bytes, const LayerList& layers, const QString& family, const QString& name);
    // Every layer that is exactly a TextLayer takes the size at the board's zoom (its matrix scaled
    // by size / the size it is drawn at) and is laid out again; the board redraws the selection
    // frame. True when any took it.
    bool updateFontSize(double size, const LayerList& layers);
    // Every layer that is exactly a TextLayer takes the word spacing and is laid out again. True
    // when any took it.
    bool updateWordSpaceTextLayer(double spacing, const LayerList& layers);
    // Every road that edits texts goes through here: the edit runs on each layer that is exactly a
    // TextLayer, and the user is told once, that a layer refused it (its outline would leave float)
    // and kept what it had, or else that a text gained letters no font on the machine has (they
    // draw nothing). Letters a text already lacked are not told again. True when any layer took it.
    static bool editTexts(const LayerList& layers, const std::function<bool(TextLayer&)>& edit);
};

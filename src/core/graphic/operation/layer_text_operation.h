#pragma once
// Text operations: new texts, fonts, font size and word spacing of text layers. Font changes push
// no undo record; the property inputs record size and spacing changes themselves.
#include <QByteArray>
#include <QFuture>
#include <QPointF>
#include <QString>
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
    // Every layer that is exactly a TextLayer takes the size (its matrix scaled by size / current
    // size) and is laid out again; the board redraws the selection frame. True when any took it.
    bool updateFontSize(double size, const LayerList& layers);
    // Every layer that is exactly a TextLayer takes the word spacing and is laid out again. True
    // when any took it.
    bool updateWordSpaceTextLayer(double spacing, const LayerList& layers);
    // These operations, and every other road that edits a text, tell the user with this notice
    // when a layer refused the edit (its outline would leave float) and kept what it had.
    static void refusedEditNotice();
    // ... and with this one when a layer took it but some of its letters are in no font on the
    // machine (they draw nothing).
    static void lettersWithoutFontNotice();
};

#pragma once
// Text operations: new texts, fonts, font size and word spacing of text layers. Font size and word
// spacing are here for the property inputs; new texts and font changes arrive with the text
// operations (until then they do nothing).
#include <QColor>
#include <QFuture>
#include <QPointF>
#include <memory>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/layer/layer_data.h"

class FontData;
class QWidget;
class TextLayer;
struct SystemFontMap;

// What a new text is made from: the theme's text colour and where it goes.
struct TextDefaultData {
    QColor textColor;
    QPointF position;
};

class LayerTextOperation : public LayerMixin {
public:
    TextDefaultData textDefaultData(QWidget* context, const QPointF& position);
    // The new text layer on the board, or none.
    std::shared_ptr<TextLayer> drawText(const TextDefaultData& data);
    QFuture<void> updateFontManager(std::shared_ptr<const FontData> font);
    void updateSystemFontManager(const SystemFontMap& map);
    // Every layer that is exactly a TextLayer takes the size (its matrix scaled by size / current
    // size) and is laid out again; the board redraws the selection frame.
    void updateFontSize(double size, const LayerList& layers);
    // Every layer that is exactly a TextLayer takes the word spacing and is laid out again.
    void updateWordSpaceTextLayer(double spacing, const LayerList& layers);
};

/*
 * Copies the current text style and overrides its size and weight.
 */
#include "widgets/button/pressable.h"

#include "theme/text_style.h"

QFont ButtonPaint::textFont(double pixelSize, int weight) {
    TextStyle s = getCurrentTextStyle();
    s.fontSize = pixelSize;
    s.fontWeight = weight;
    return s.toFont();
}

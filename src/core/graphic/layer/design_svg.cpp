/*
 * Joins the fixed start tag, the root layer's own SVG and the closing tag; a root that writes no
 * SVG leaves the element empty.
 */
#include "core/graphic/layer/design_svg.h"

QString DesignSvg::documentStart() {
    return QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "x=\"0px\" y=\"0px\" viewBox=\"0 0 864.00 864.00\">");
}

QString DesignSvg::designDocument(const LayerData& root) {
    QString out = documentStart();
    out += root.toSvgString().value_or(QString());
    out += QStringLiteral("</svg>\n      ");
    return out;
}

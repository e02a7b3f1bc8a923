#pragma once
// The contour tool's pixel operations: the subject's silhouette (contour mask) and its outline over
// the picture, growing and shrinking the silhouette, and tracing it. Plain values in and out, so
// callers run them on worker threads; undecodable bytes throw ImageDecodeError (the resource error
// of core/graphic/common/layer_mixin.h), which a QFuture carries to whoever waits on it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

class ImageConversionUtils {
public:
    // (outlined preview PNG, contour mask PNG).
    static std::pair<QByteArray, QByteArray> extractContour(const QByteArray& picture);
    // [picture, mask] -> [outlined preview PNG, grown mask PNG].
    static QList<QByteArray> imagePlusTo(const QList<QByteArray>& twoImages);
    // [picture, mask] -> [outlined preview PNG, shrunk mask PNG].
    static QList<QByteArray> imageDeleteTo(const QList<QByteArray>& twoImages);
    // The mask's inside traced, filled "#FFFFFF".
    static QString importOriginal(const QByteArray& mask);
};

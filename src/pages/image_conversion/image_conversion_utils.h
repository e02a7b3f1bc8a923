#pragma once
// The contour tool's pixel operations: the subject's silhouette (contour mask) and its outline over
// the picture, growing and shrinking the silhouette, and tracing it. Plain values in and out, so
// callers run them on worker threads; undecodable bytes throw ImageDecodeError (the resource error
// of core/graphic/common/layer_mixin.h), which a QFuture carries to whoever waits on it.
#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// One magic-wand click, in the picture's on-screen pixels.
struct ColorCleaningRequest {
    QByteArray imageData;
    double startX = 0;
    double startY = 0;
    double imgHeight = 0;
    int threshold = 0;
    int type = 0;  // 1: the connected area only; 0: every similar pixel; else nothing
};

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

    // The picture flattened into regions of a few colours (32-bit BMP with alpha) and its main
    // colours (at most ten, 0xFFRRGGBB, largest first).
    static std::pair<QByteArray, QList<QRgb>> doDepicting(const QByteArray& picture);
    // One SVG per colour, in the list's order: the pixels of exactly that colour traced and filled
    // with it.
    static QStringList importOriginalForDepict(const QByteArray& imageData, const QList<QRgb>& colorList);
    static QString rgbToHex(int red, int green, int blue);

    // The picture with the colour under the click removed (32-bit BMP with alpha), or nothing when
    // the click hits a removed or transparent pixel or falls outside the picture.
    static std::optional<QByteArray> doColorCleaning(const ColorCleaningRequest& request);
    // L1 distance over red, green and blue.
    static int getColorDistance(QRgb a, QRgb b);
};

#pragma once
// The application's font holder (the design workspace fills this in).
#include <QByteArray>
#include <QString>

class FontProvider {
public:
    FontProvider() = default;
    virtual ~FontProvider() = default;
    // Releases its text-input controller.
    virtual void dispose() {}

    QString defaultFontName = QStringLiteral("Aclonica");
    QByteArray defaultFontBytes;  // empty until the font asset is read
    QByteArray currentFontBytes;
};

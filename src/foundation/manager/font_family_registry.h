#pragma once
// Registers fonts from their bytes with Qt's text engine under the name the application knows them
// by (a catalogue "fontName", a system font's file name). Qt files a font under the family its
// file declares, so the name is made a substitute of that family; the same bytes registered again
// reuse the first registration.
#include <QByteArray>
#include <QString>

namespace FontFamilyRegistry {

// Makes `name` usable as a QFont family for the font in `bytes`; answers the family the font
// declares, "" when the bytes hold no font Qt can use (nothing is then registered).
QString registerFamily(const QString& name, const QByteArray& bytes);

// The declared family `name` stands for, "" when it was never registered.
QString realFamily(const QString& name);

// Fonts added to Qt's database so far (tests of the reuse rule).
int registeredFontCount();

}  // namespace FontFamilyRegistry

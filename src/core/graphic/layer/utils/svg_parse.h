#pragma once
// SVG text in, layers out: every import path ends here. The tree import keeps the SVG's groups;
// the flat import puts every drawable node straight under one folder.
//
// Both run on the main thread through the native library (one node at a time) and complete their
// future before returning. The future fails (instead of giving a response) when an embedded image
// does not decode (ImageDecodeError) or a text node finds no font bytes (SvgTextFontError).
#include <QByteArray>
#include <QException>
#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

class FolderLayer;

struct SvgParseResponse {
    // The library's parse result; -1 means that parsing failed.
    int code = -1;
    // Absent when code is -1.
    std::shared_ptr<FolderLayer> root;
    // Elements left out because their geometry (or a text's size) does not fit in float once
    // transformed, or because a text draws nothing though every letter has a font (blanks only);
    // the rest of the file is in `root`.
    int unreadable = 0;
    // Letters of the texts that came in that no font on the machine has (they draw nothing).
    int lettersWithoutFont = 0;
    // With code -1: the file was refused for its size or its number of elements (a limit of the
    // library or of the import), not for what it says.
    bool overLimit = false;

    // Parsed, and the root holds more than empty folders and groups: something an import can add.
    bool readable() const;
};

// A text node was met while no font bytes were loaded.
class SvgTextFontError : public QException {
public:
    void raise() const override { throw *this; }
    SvgTextFontError* clone() const override { return new SvgTextFontError(*this); }
    const char* what() const noexcept override { return "no font bytes to lay out SVG text"; }
};

class SvgParse {
public:
    // The most layers one import builds: past it the import answers code -1, over the limit.
    // Far above what a person works with in the layer tree, far below what memory allows.
    static constexpr int kMaxLayers = 50000;

    // The board units an inch is made of at zoom 1 (10808 / 150): what a length in in, cm, mm, pt
    // or pc of an imported file is converted with. Plain numbers and px are one unit each.
    static double userUnitsPerInch();

    // Texts are laid out with the font provider's current font bytes; a test may give its own.
    explicit SvgParse(std::optional<QByteArray> fontBytes = std::nullopt) : _fontBytes(std::move(fontBytes)) {}

    QFuture<SvgParseResponse> parseToTree(const QString& svg);
    // With `needGroup` an empty group stands at the place of every group but the outermost.
    QFuture<SvgParseResponse> parseToFlatTree(const QString& svg, bool needGroup = true);

private:
    std::optional<QByteArray> _fontBytes;
};

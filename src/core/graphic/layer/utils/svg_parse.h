#pragma once
// Parses SVG text into a layer tree: a new root FolderLayer with the document's elements as
// children (groups as GroupLayer, drawn elements as shapes). Runs on the main thread and completes
// its future before returning.
#include <QByteArray>
#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

class FolderLayer;

struct SvgParseResponse {
    // -1 on failure (then no root), 0 on success.
    int code = -1;
    std::shared_ptr<FolderLayer> root;
};

class SvgParse {
public:
    // Texts would be laid out with these font bytes.
    explicit SvgParse(std::optional<QByteArray> fontBytes = std::nullopt) : _fontBytes(std::move(fontBytes)) {}

    QFuture<SvgParseResponse> parseToTree(const QString& svg);

private:
    static SvgParseResponse parseNow(const QString& svg);
    std::optional<QByteArray> _fontBytes;
};

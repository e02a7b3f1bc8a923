#pragma once
// Parses SVG text into a layer tree: a new root FolderLayer with the document's elements as
// children (groups as GroupLayer, drawn elements as shapes). Asynchronous: the answer arrives on
// the main thread after the call has returned.
#include <QFuture>
#include <QString>
#include <memory>

class FolderLayer;

struct SvgParseResponse {
    // -1 on failure (then no root), 0 on success.
    int code = -1;
    std::shared_ptr<FolderLayer> root;
};

class SvgParse {
public:
    static QFuture<SvgParseResponse> parseToTree(const QString& svg);
    // The same work, done now.
    static SvgParseResponse parseNow(const QString& svg);
};

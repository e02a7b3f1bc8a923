#pragma once
// The road of a cloud SVG file onto the current design board, one implementation for the two
// material controllers and the cloud space: ask the service for the file's address, fetch the file
// with a plain client, check that it parses, and hand the text to the design board. Each caller
// keeps its own reactions to the result code.
#include <QString>
#include <functional>

class QObject;

namespace SvgJoinRoad {

// Outcomes of the fetch: placed on the board, not a parseable SVG or nothing in it readable, any
// other failure.
inline constexpr int kPlaced = 1;
inline constexpr int kNotSvg = -1;
inline constexpr int kFailed = 0;

// Result codes for the callers: "200" placed, "100" not parseable or nothing readable, "1" anything else.
QString resultCode(int outcome);

// The fetch's own limits: a stalled or endless file server ends as a failure.
struct Limits {
    int connectTimeoutMs = 10000;  // until the answer's head arrives
    int receiveTimeoutMs = 10000;  // between two pieces of the body
    qint64 maxBytes = 32LL * 1024 * 1024;
};

// Hands checked SVG text to the board (default: the dispatcher's DownloadSVGRenderCanvasEvent).
using Render = std::function<void(const QString& svg)>;
Render defaultRender();

// GET `endpoint` + "/" + `id` with the body {} through the shared client; a "200" reply with a
// non-empty address goes on to `downLoadSvg`. Exactly one result code reaches `onResult` (unless
// `context` is gone first); an empty `id` does nothing at all.
void requestSelectedSvg(const QString& endpoint, const QString& id, const QObject* context, const Limits& limits,
                        const Render& render, std::function<void(const QString& code)> onResult);

// Fetches `url` (http and https only) with a fresh plain client: no token, no application headers,
// body kept in memory within the limits. `done` gets the status (-1 without an answer), the body,
// and "" or why the fetch failed (a transport error, not a web address, timed out, too large).
using FetchDone = std::function<void(int status, const QByteArray& body, const QString& error)>;
void fetchBytes(const QString& url, const QObject* context, const Limits& limits, FetchDone done);

// `fetchBytes`, status 200 only, the body read as UTF-8; then the check and the render.
void downLoadSvg(const QString& url, const QObject* context, const Limits& limits, const Render& render,
                 std::function<void(int outcome)> done);

// The check and the render of fetched text: kNotSvg when the parser reports -1 or the file holds
// nothing readable, kFailed when the parse fails otherwise (an embedded picture that does not
// decode, no font bytes).
int placeSvgText(const QString& svg, const Render& render);

}  // namespace SvgJoinRoad

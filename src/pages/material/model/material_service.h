#pragma once
// The material library's calls on the shared HTTP client. Each hands the client's result to the
// callback (unless `context` is gone); the caller checks the envelope.
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

#include "foundation/network/http_types.h"

struct MaterialListRecords;

namespace MaterialService {

using Query = QList<QPair<QString, QString>>;
using Reply = std::function<void(HttpResult)>;

// An endpoint followed by "/" and the identifier as one path segment (its own "/", "?" or "#"
// cannot reach another endpoint).
QString withId(const QString& endpoint, const QString& id);

// The query of a home row: current 1, sort "create", size 21 and the row's recommendType.
Query homeRowQuery(int recommendType);

void getMaterialList(const Query& query, const QObject* context, Reply reply);
void getMaterialFilters(const QObject* context, Reply reply);
void getMaterialHotSubjectList(const QObject* context, Reply reply);
void getMaterialBannerList(const QObject* context, Reply reply);
void getMaterialDetail(const QString& id, const QObject* context, Reply reply);
// DELETE of the favourite when the record's `isCollection` is the integer 1, else its POST.
void collectMaterial(const MaterialListRecords& record, const QObject* context, Reply reply);

}  // namespace MaterialService

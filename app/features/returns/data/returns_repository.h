#pragma once
// The returns REST client of one shop: a read per list or record, and one post through which
// every write, preview and status check goes. Replies are passed on as JSON objects; a reply
// that is no object, or whose "data" is no object where "data" is read, is a failure of kind
// unknown without status. The idempotency key is added by ReturnRequest, never here.
#include "core/network/api_result.h"
#include "shared/models/json.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

inline constexpr int returnsPerPage = 20;

class ReturnsRepository {
public:
    ReturnsRepository(ApiClient& api, qint64 shopId) : api_(api), shopId_(shopId) {}

    qint64 shopId() const { return shopId_; }
    // "api/mobile/shops/{shop}/returns" and the suffix.
    QString path(QStringView suffix = {}) const;

    // The history, or with sources the documents a return can start from: the whole reply.
    QCoro::Task<ApiResult<Json>> list(std::optional<QString> kind, int page, std::optional<qint64> productId,
                                      bool sources = false);
    // Products in stock for a write-off: the whole reply.
    QCoro::Task<ApiResult<Json>> writeoffProducts(int page, QString search);
    // Without an id the page of requests between businesses (the whole reply); with one that
    // request (its "data").
    QCoro::Task<ApiResult<Json>> linked(std::optional<qint64> id = std::nullopt, int page = 1);
    // A return document: its "data".
    QCoro::Task<ApiResult<Json>> detail(qint64 id);
    // POST path(suffix) with the body as it is: the reply's "data".
    QCoro::Task<ApiResult<Json>> post(QString suffix, Json body);

private:
    ApiClient& api_;
    qint64 shopId_;
};

#pragma once
// One returns write as an idempotent request, and the one record of an unfinished write kept in
// the main store per server, user and shop. The key is made once per operation; a resend or a
// status check carries the same key and the same body text.
#include "core/network/api_result.h"
#include "core/state/result_promise.h"
#include "shared/models/json.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class LocalStorage;

// A fresh random version-4 UUID, lowercase 8-4-4-4-12, from the system's secure source.
QString makeReturnKey();

class ReturnRequest {
public:
    // A new operation: a fresh key and the body's JSON text.
    explicit ReturnRequest(const Json& body);
    // From a stored {"key", "body"}; none unless both are texts and the body is a JSON object.
    static std::optional<ReturnRequest> restore(const Json& serialized);

    const QString& key() const { return key_; }
    const QString& body() const { return body_; }
    Json serialize() const;
    // The body as it is posted: its own members, then "idempotency_key".
    Json payload() const;

    // Posts payload() once: a received reply is answered again without posting, and
    // overlapping sends of one request (or its copies) share one post. A failure is kept by
    // nobody, so the next send posts again with the same key and body.
    using Poster = std::function<QCoro::Task<ApiResult<Json>>(Json payload)>;
    QCoro::Task<ApiResult<Json>> send(Poster poster) const;

    // What the status check posts to "/operations/reconcile" for a write on this suffix; none
    // for the suffixes that are checked by resending ("/linked" and below, "/{doc}/cancel").
    std::optional<Json> reconciliation(QStringView suffix) const;

private:
    ReturnRequest(QString key, QString body);
    // What the copies of one request share: its answer once received, and the send in progress
    // with where its result lands for those who joined it.
    struct Flight {
        std::shared_ptr<const Json> reply;
        std::optional<ResultPromise> running;
        std::shared_ptr<std::optional<ApiResult<Json>>> runningResult;
    };
    QString key_;
    QString body_;
    std::shared_ptr<Flight> flight_;
};

// The record of one server, user and shop under "returns.pending.<scope>", where scope is the
// padded URL-safe Base64 of "<base URL as configured>/<user id>/<shop id>".
class ReturnPendingStore {
public:
    ReturnPendingStore(LocalStorage& storage, QString baseUrl, qint64 shopId, qint64 userId);

    static QString storageKey(const QString& baseUrl, qint64 shopId, qint64 userId);
    const QString& key() const { return key_; }

    // The stored {"suffix", "request", "shown"?}; none for a missing value or one that is no
    // JSON object. "shown" is what the screen showed of the operation (its preview), so that an
    // unresolved one can be told from another.
    std::optional<Json> read() const;
    // Replaces the record; completes once it is written. A null shown is left out.
    QCoro::Task<void> save(QString suffix, ReturnRequest request);
    QCoro::Task<void> save(QString suffix, ReturnRequest request, Json shown);
    QCoro::Task<void> clear();

private:
    LocalStorage& storage_;
    QString key_;
};

// The decimal rule of every returns quantity, amount and rate: ASCII digits, optionally "." and
// 1 to maxFraction digits, and above zero. No sign, comma, blank or exponent.
bool validReturnDecimal(QStringView text, int maxFraction);
inline bool validReturnQuantity(QStringView text) { return validReturnDecimal(text, 6); }
inline constexpr int returnQuantityPlaces = 6;
inline constexpr int returnMoneyPlaces = 2;
inline constexpr int returnRatePlaces = 12;

// The documents a line mapping posts: one per source in the order sources first occur, each
// {"kind", "source_id", "reason", "items"}. A line is {"source_id", "source_item_id",
// "proposal_source_item_id", "quantity", "unit_mode"?, "condition"?}.
struct LinkedMappingBuild {
    std::shared_ptr<const Json> documents;  // a JSON list
    QString error;                          // why not, when there are none
};
LinkedMappingBuild linkedMappingDocuments(QStringView kind, const QString& reason, const Json& lines);

// A follow-up of a linked return posted on "/linked": {"operation", "parent_proposal_id", and
// "refund" (the refund dialog's result) for a refund or "reason" for a reversal}.
Json linkedFollowUpBody(QStringView operation, const Json& parentId, const Json& dialogResult);

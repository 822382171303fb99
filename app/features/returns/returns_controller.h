#pragma once
// The returns feature's one write path: ReturnsService records every write in the main store
// before it leaves the program, lets only one be unresolved per server, user and shop, and
// settles a kept one by asking the service or by resending it unchanged. Beside it: who may do
// which kind of return, and the one text a returns screen shows for a failure.
#include "core/network/api_result.h"
#include "core/state/provider.h"
#include "features/returns/data/return_request.h"
#include "features/returns/data/returns_repository.h"
#include "shared/models/json.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

struct Capabilities;
class LocalStorage;

// Why the service did not send, or kept what it sent.
enum class ReturnRefusal {
    shopChanged,                // the service no longer speaks for the session
    unresolvedReturn,           // a record waits for its status check
    unresolvedLinkedOperation,  // the status check of a linked write got another status
    unresolvedReturnOperation,  // the status check of a create or refund got another status
    unreadableRecord,           // the stored record cannot be restored
    nothingToResend,            // a resend was asked with no record stored
};

struct ReturnError {
    std::optional<ReturnRefusal> refusal;
    std::optional<ApiFailure> failure;  // what the request met, when it was sent

    static ReturnError of(ReturnRefusal refusal) { return {refusal, std::nullopt}; }
    static ReturnError of(ApiFailure failure) { return {std::nullopt, std::move(failure)}; }
    std::optional<int> status() const { return failure ? failure->statusCode : std::nullopt; }
    // A send whose effect is unknown: no answer, a reply that could not be read, 408, 429 or
    // 5xx. The screen that sent it stays locked.
    bool unconfirmed() const;
    // For logs: the state texts in English, else the failure's message.
    QString describe() const;
};

template <class T>
class ReturnResult {
public:
    ReturnResult(T value) : value_(std::move(value)) {}            // NOLINT: implicit on purpose
    ReturnResult(ReturnError error) : error_(std::move(error)) {}  // NOLINT
    bool isSuccess() const { return value_.has_value(); }
    const T& data() const { return value_.value(); }
    const ReturnError& error() const { return error_; }

private:
    std::optional<T> value_;
    ReturnError error_;
};

enum class ReturnRecovery { completed, abandoned };

class ReturnsService : public QObject, public std::enable_shared_from_this<ReturnsService> {
    Q_OBJECT
public:
    // baseUrlNow: the base URL in force when asked; the service is current while it equals
    // baseUrl and retire() was not called.
    ReturnsService(ReturnsRepository repository, LocalStorage& storage, QString baseUrl, qint64 shopId, qint64 userId,
                   std::function<QString()> baseUrlNow);

    qint64 shopId() const { return shopId_; }
    const QString& baseUrl() const { return baseUrl_; }
    ReturnsRepository& repository() { return repository_; }
    const ReturnPendingStore& store() const { return store_; }

    // Run after an operation took effect, before its record goes.
    void setOnSuccess(std::function<void()> callback) { onSuccess_ = std::move(callback); }
    bool isCurrent() const;
    // The provider replaced this service: it refuses from now on and tells nobody of changes.
    void retire();

    // The stored record as last read, or none; pendingChanged() after every change.
    std::optional<Json> pending() const;
    // Whether the record held cannot be restored (and so never settled).
    bool pendingUnreadable() const;
    // Reads the store into pending().
    std::optional<Json> loadPending();

    // Posts body on suffix as a new operation, or with recover resends the stored one
    // unchanged (its own suffix, key and body; the arguments are then ignored). shown: what the
    // screen showed of a new operation, kept in its record.
    QCoro::Task<ReturnResult<Json>> mutate(QString suffix, Json body, bool recover = false);
    QCoro::Task<ReturnResult<Json>> mutate(QString suffix, Json body, bool recover, Json shown);
    // Refuses while a record is held or stored; else mutate.
    QCoro::Task<ReturnResult<Json>> mutateGuarded(QString suffix, Json body);
    // Settles the stored record: by the service's answer for creates, refunds, refund
    // cancellations and linked writes, by resending for the others (none then, as without a
    // record). The record stays after any failure.
    QCoro::Task<ReturnResult<std::optional<ReturnRecovery>>> recover();
    // Drops a record that can never be settled: one whose status check the service refused
    // (discardableAfter) or that cannot be restored.
    QCoro::Task<void> discard();
    static bool discardableAfter(const ReturnError& error);

signals:
    void pendingChanged();

private:
    void setPending(std::optional<Json> record);

    ReturnsRepository repository_;
    ReturnPendingStore store_;
    QString baseUrl_;
    qint64 shopId_;
    std::function<QString()> baseUrlNow_;
    std::function<void()> onSuccess_;
    std::shared_ptr<const Json> pending_;
    bool retired_ = false;
};

// The service of the selected shop for the signed-in user; none without either. Watches only
// the shop's id, the user and the REST client, so other shop fields never strand a send.
extern const Provider<std::shared_ptr<ReturnsService>> returnsServiceProvider;

// Who may do which kind ("customer_return", "supplier_return", "write_off", or "refund" for
// money back and its reversal). The owner may do all, unless writeOffOnly limits it to write-offs.
bool returnAllowed(const Capabilities& capabilities, QStringView kind, bool writeOffOnly = false);
// Who may see and act on returns between businesses.
bool returnsCanLinked(const Capabilities& capabilities);

// The one line a returns screen shows for a failed load or action.
QString returnErrorText(const ApiFailure& failure);
QString returnErrorText(const ReturnError& error);

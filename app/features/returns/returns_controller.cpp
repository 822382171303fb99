/*
 * Sends a shop's return operations so that one with an unknown outcome is never forgotten or
 * doubled. mutate() stores a record, posts the request, and drops the record on success or on a
 * definite refusal of a new operation; otherwise the record stays and blocks new ones. recover()
 * then settles it, or discard() drops it. pending_ mirrors the stored record for the screens and
 * is refreshed after these steps, while the store itself decides what may be sent. The provider
 * builds a service for the selected shop and signed-in user and retires it on disposal; the last
 * functions turn permissions and failures into yes or no and a line of text.
 */
#include "features/returns/returns_controller.h"

#include "core/config/env_provider.h"
#include "core/network/api_client_provider.h"
#include "core/permissions/capabilities.h"
#include "core/session/session.h"
#include "core/shop/ledger_reloads.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/storage/local_storage_provider.h"
#include "features/returns/returns_texts.h"
#include "shared/models/json_read.h"

#include <QtCore/QDebug>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// A definite refusal of a fresh request: it was not recorded, so its record goes.
bool returnRefusedForGood(const ApiFailure& failure) {
    // So 400, 403 and 422 drop the record, while 408, 429, 500 and a failure without a status keep
    // it, since the operation may have taken effect.
    const std::optional<int> status = failure.statusCode;
    return status && *status >= 400 && *status < 500 && *status != 408 && *status != 429;
}

std::optional<ReturnRecovery> returnRecoveryOf(const Json& reply) {
    // The type check comes first because find by key only makes sense on an object. Any status
    // other than the two known words gives none, which recover() turns into a refusal that keeps
    // the record.
    const auto it = reply.is_object() ? reply.find("status") : reply.end();
    if (!reply.is_object() || it == reply.end() || !it->is_string()) return std::nullopt;
    if (*it == "completed") return ReturnRecovery::completed;
    if (*it == "abandoned") return ReturnRecovery::abandoned;
    return std::nullopt;
}

}  // namespace

// ---- ReturnError ----

bool ReturnError::unconfirmed() const {
    // An error holding only a refusal answers false, even when it came from a status check with an
    // unexpected status. A failure without a status code counts as unconfirmed, because no usable
    // answer arrived.
    if (!failure) return false;
    const std::optional<int> s = failure->statusCode;
    return !s || *s == 408 || *s == 429 || *s >= 500;
}

QString ReturnError::describe() const {
    // A refusal wins over a failure. The switch has no default, so compilers that check enum
    // switches can point out a newly added value.
    if (refusal) {
        switch (*refusal) {
        case ReturnRefusal::shopChanged: return u"Shop changed"_s;
        case ReturnRefusal::unresolvedReturn: return u"Unresolved return"_s;
        case ReturnRefusal::unresolvedLinkedOperation: return u"Unresolved linked operation"_s;
        case ReturnRefusal::unresolvedReturnOperation: return u"Unresolved return operation"_s;
        case ReturnRefusal::unreadableRecord: return u"Unreadable return record"_s;
        case ReturnRefusal::nothingToResend: return u"No return to resend"_s;
        }
    }
    return failure ? failure->message : QString();
}

// ---- ReturnsService ----

ReturnsService::ReturnsService(ReturnsRepository repository, LocalStorage& storage, QString baseUrl, qint64 shopId,
                               qint64 userId, std::function<QString()> baseUrlNow)
    : repository_(std::move(repository)),
      store_(storage, baseUrl, shopId, userId),
      baseUrl_(std::move(baseUrl)),
      shopId_(shopId),
      baseUrlNow_(std::move(baseUrlNow)) {}

// Evaluated afresh at each call, so code that suspends has to ask again afterwards. Without a
// baseUrlNow function only retire() can make the service outdated.
bool ReturnsService::isCurrent() const { return !retired_ && (!baseUrlNow_ || baseUrlNow_() == baseUrl_); }

void ReturnsService::retire() {
    retired_ = true;
    // A send already under way still runs to its end and updates pending_, but its signal then
    // reaches no receiver connected before this point.
    disconnect(this, &ReturnsService::pendingChanged, nullptr, nullptr);
}

std::optional<Json> ReturnsService::pending() const {
    if (!pending_) return std::nullopt;
    return *pending_;
}

void ReturnsService::setPending(std::optional<Json> record) {
    // Setting none over none, or an equal record, emits nothing, so repeated loads do not wake the
    // screens. pending_ is replaced before the signal, so a slot that calls pending() sees the new
    // value.
    if (!pending_ && !record) return;
    if (pending_ && record && *pending_ == *record) return;
    pending_ = record ? std::make_shared<const Json>(std::move(*record)) : nullptr;
    emit pendingChanged();
}

bool ReturnsService::pendingUnreadable() const {
    if (!pending_) return false;
    const auto suffix = pending_->find("suffix");
    // A record without a request part is restored from a null value and fails like a damaged one.
    // With no record held the answer is false, not unreadable.
    return !ReturnRequest::restore(pending_->value("request", Json())) || suffix == pending_->end() ||
           !suffix->is_string();
}

std::optional<Json> ReturnsService::loadPending() {
    std::optional<Json> record = store_.read();
    setPending(record);
    return record;
}

QCoro::Task<ReturnResult<Json>> ReturnsService::mutate(QString suffix, Json body, bool recover) {
    return mutate(std::move(suffix), std::move(body), recover, Json());
}

QCoro::Task<ReturnResult<Json>> ReturnsService::mutate(QString suffix, Json body, bool recover, Json shown) {
    // Keeps the service alive across the suspensions below, even if the provider lets go of it
    // meanwhile. It requires that the service is owned by a shared_ptr, as the provider arranges.
    const std::shared_ptr<ReturnsService> self = shared_from_this();
    if (!isCurrent()) co_return ReturnError::of(ReturnRefusal::shopChanged);
    // Asks the store, not pending_, which may not have been loaded yet.
    const std::optional<Json> record = store_.read();
    if (record && !recover) co_return ReturnError::of(ReturnRefusal::unresolvedReturn);
    // A resend of nothing: posting the given (empty) body as a new create would record an
    // operation nobody asked for.
    if (!record && recover) co_return ReturnError::of(ReturnRefusal::nothingToResend);

    const bool fresh = !record;
    std::optional<ReturnRequest> request;
    QString used = suffix;
    if (fresh) {
        request.emplace(body);
    } else {
        request = ReturnRequest::restore(record->value("request", Json()));
        if (!request) co_return ReturnError::of(ReturnRefusal::unreadableRecord);
        // The stored values replace the arguments, so the resent operation is the one first
        // recorded, with what the screen showed then.
        shown = record->value("shown", Json());
        const auto stored = record->find("suffix");
        if (stored != record->end() && stored->is_string()) used = QString::fromStdString(stored->get<std::string>());
    }

    // The record must be stored before the request leaves: if the program ends or the answer is
    // lost after this, recover() still has something to settle. pending_ is not touched until the
    // answer is in.
    QCoro::Task<void> saving = store_.save(used, *request, std::move(shown));
    co_await std::move(saving);
    // Saving suspends, and the server or shop may have changed meanwhile. Nothing has been posted
    // yet, but the saved record stays in the store.
    if (!isCurrent()) co_return ReturnError::of(ReturnRefusal::shopChanged);

    // Holds the service and the suffix by value, so the callback does not depend on the caller's
    // variables while the send is suspended.
    ReturnRequest::Poster poster = [self, used](Json payload) {
        return self->repository_.post(used, std::move(payload));
    };
    QCoro::Task<ApiResult<Json>> sending = request->send(poster);
    const ApiResult<Json> answer = co_await std::move(sending);
    if (answer.isSuccess()) {
        if (onSuccess_) onSuccess_();
        QCoro::Task<void> clearing = store_.clear();
        co_await std::move(clearing);
        // Receivers first hear that the operation is settled. The second call changes nothing if
        // the store is empty, but brings back into view a record that is still or again stored.
        setPending(std::nullopt);
        setPending(store_.read());
        co_return answer.data();
    }
    // Only a new operation is dropped here. A resend refused with 422 keeps its record, because
    // the first attempt may have been recorded even though its answer was lost.
    if (fresh && returnRefusedForGood(answer.failure())) {
        QCoro::Task<void> clearing = store_.clear();
        co_await std::move(clearing);
    }
    // After a lost answer or a 500 this is where the kept record first reaches pending_ and the
    // screens; after a definite refusal it reads none.
    setPending(store_.read());
    co_return ReturnError::of(answer.failure());
}

QCoro::Task<ReturnResult<Json>> ReturnsService::mutateGuarded(QString suffix, Json body) {
    // Checks the held record as well as the stored one, so a screen showing an unsettled operation
    // cannot start another. mutate() repeats only the store check. Nothing of this object is used
    // after the await, since mutate() keeps the service alive itself.
    if (pending_ || store_.read()) co_return ReturnError::of(ReturnRefusal::unresolvedReturn);
    QCoro::Task<ReturnResult<Json>> mutating = mutate(std::move(suffix), std::move(body));
    ReturnResult<Json> result = co_await std::move(mutating);
    co_return result;
}

QCoro::Task<ReturnResult<std::optional<ReturnRecovery>>> ReturnsService::recover() {
    const std::shared_ptr<ReturnsService> self = shared_from_this();
    const std::optional<Json> record = store_.read();
    // A success holding none means that no outcome was learned: nothing was stored, the service is
    // no longer current, or the operation was resent. Callers must not read it as abandoned.
    if (!record) co_return std::optional<ReturnRecovery>();
    const std::optional<ReturnRequest> request = ReturnRequest::restore(record->value("request", Json()));
    const auto storedSuffix = record->find("suffix");
    if (!request || storedSuffix == record->end() || !storedSuffix->is_string())
        co_return ReturnError::of(ReturnRefusal::unreadableRecord);
    const QString suffix = QString::fromStdString(storedSuffix->get<std::string>());
    const std::optional<Json> reconcile = request->reconciliation(suffix);
    if (!isCurrent()) co_return std::optional<ReturnRecovery>();

    std::optional<ReturnRecovery> outcome;
    // Linked writes are told by their suffix, before the reconciliation body is considered. The
    // stored request itself goes to the reconcile path instead of its own, so this asks about the
    // operation and does not repeat it.
    if (suffix == u"/linked") {
        ReturnRequest::Poster poster = [self](Json payload) {
            return self->repository_.post(u"/linked/reconcile"_s, std::move(payload));
        };
        QCoro::Task<ApiResult<Json>> asking = request->send(poster);
        const ApiResult<Json> answer = co_await std::move(asking);
        if (!answer.isSuccess()) co_return ReturnError::of(answer.failure());
        outcome = returnRecoveryOf(answer.data());
        if (!outcome) co_return ReturnError::of(ReturnRefusal::unresolvedLinkedOperation);
    } else if (!reconcile) {
        // mutate() reads the record again and ignores these empty arguments. It also runs the
        // success callback, clears the store and updates pending_, hence the early return past the
        // shared ending.
        QCoro::Task<ReturnResult<Json>> resending = mutate(QString(), Json::object(), true);
        const ReturnResult<Json> resent = co_await std::move(resending);
        if (!resent.isSuccess()) co_return resent.error();
        co_return std::optional<ReturnRecovery>();
    } else {
        QCoro::Task<ApiResult<Json>> asking = repository_.post(u"/operations/reconcile"_s, *reconcile);
        const ApiResult<Json> answer = co_await std::move(asking);
        if (!answer.isSuccess()) co_return ReturnError::of(answer.failure());
        outcome = returnRecoveryOf(answer.data());
        if (!outcome) co_return ReturnError::of(ReturnRefusal::unresolvedReturnOperation);
    }
    // "completed" runs the callback because stock may have moved; "abandoned" skips it. Both then
    // clear the record, as the outcome is known.
    if (*outcome == ReturnRecovery::completed && onSuccess_) onSuccess_();
    QCoro::Task<void> clearing = store_.clear();
    co_await std::move(clearing);
    setPending(std::nullopt);
    co_return outcome;
}

bool ReturnsService::discardableAfter(const ReturnError& error) {
    if (error.refusal == ReturnRefusal::unreadableRecord) return true;
    const std::optional<int> s = error.status();
    // 404 or 422 from the status check allows a discard. 401 and 403 do not, unlike in
    // returnRefusedForGood: they concern the user's access and leave the fate of the stored
    // operation open.
    return s && *s >= 400 && *s < 500 && *s != 401 && *s != 403 && *s != 408 && *s != 429;
}

QCoro::Task<void> ReturnsService::discard() {
    const std::shared_ptr<ReturnsService> self = shared_from_this();
    // Does not test discardableAfter or whether the record is readable; the caller must decide
    // that first. The record is read only for the log, which names the suffix and leaves the body
    // out.
    const std::optional<Json> record = store_.read();
    if (record) {
        const Json suffix = record->value("suffix", Json());
        qDebug().noquote() << "Returns: discarded the unsettled operation on"
                           << (suffix.is_string() ? QString::fromStdString(suffix.get<std::string>()) : u"?"_s);
    }
    QCoro::Task<void> clearing = store_.clear();
    co_await std::move(clearing);
    setPending(std::nullopt);
}

// ---- The provider ----

const Provider<std::shared_ptr<ReturnsService>> returnsServiceProvider([](Ref ref) {
    // 0 stands for no selected shop. Selecting just the id means a change to the shop's other
    // fields does not rebuild the service in the middle of a send.
    const qint64 shopId =
        ref.watch(selectedShopProvider.select([](const std::optional<UserShop>& s) { return s ? s->id : qint64(0); }));
    const auto [signedIn, userId] = ref.watch(sessionProvider.select(&Session::signedInUser));
    // The provider then holds a null pointer, which readers have to check before use.
    if (shopId == 0 || !signedIn) return std::shared_ptr<ReturnsService>();
    ApiClient& api = ref.read(apiClientProvider);
    // Read, not watched: a changed base URL does not rebuild the service here. Instead isCurrent()
    // asks through the function below and compares with the URL taken now.
    Env& env = ref.read(envProvider);
    LocalStorage& storage = ref.read(localStorageProvider);
    Env* envAt = &env;
    auto service = std::make_shared<ReturnsService>(ReturnsRepository(api, shopId), storage, env.baseUrl(), shopId,
                                                    userId, [envAt] { return envAt->baseUrl(); });
    // An operation can finish after the provider was disposed, because the running coroutine keeps
    // the service alive. The mounted check keeps the callback from using the container then.
    service->setOnSuccess([ref] {
        // A return or a write-off moves stock: the warehouse and the point of sale show it.
        if (ref.mounted()) invalidateAfterStockMove(ref.container());
    });
    // A weak pointer, so the dispose handler does not itself prolong the service's life. If a send
    // still holds the service, lock() finds it and retires it.
    std::weak_ptr<ReturnsService> weak = service;
    ref.onDispose([weak] {
        if (auto s = weak.lock()) s->retire();
    });
    return service;
});

// ---- Access and failure text ----

bool returnAllowed(const Capabilities& capabilities, QStringView kind, bool writeOffOnly) {
    // Tested before ownership, so with writeOffOnly even the owner gets false for "refund" and
    // true for "write_off". An unknown kind is refused to sellers at the end, but the owner's
    // check lets it through.
    if (writeOffOnly && kind != u"write_off") return false;
    if (capabilities.isOwner) return true;
    const SellerPermissions& p = capabilities.permissions;
    if (kind == u"customer_return") return p.manageCustomerReturns;
    if (kind == u"supplier_return") return p.manageSupplierReturns;
    if (kind == u"write_off") return p.manageWriteOffs;
    if (kind == u"refund") return p.manageReturnRefunds;
    return false;
}

bool returnsCanLinked(const Capabilities& capabilities) {
    // The right to write-offs alone does not open this; one of the other three is enough.
    return returnAllowed(capabilities, u"customer_return") || returnAllowed(capabilities, u"supplier_return") ||
           returnAllowed(capabilities, u"refund");
}

QString returnErrorText(const ApiFailure& failure) {
    // A 403 gets the permission text whatever the body says. Only a 422 shows the service's own
    // message, and only if it is a string in a JSON object; a 500 with a message still gives the
    // general text.
    if (failure.statusCode == 403) return RS::noPermission();
    if (failure.statusCode == 422 && failure.raw && failure.raw->is_object()) {
        const auto it = failure.raw->find("message");
        if (it != failure.raw->end() && it->is_string()) return QString::fromStdString(it->get<std::string>());
    }
    return RS::error();
}

QString returnErrorText(const ReturnError& error) {
    // Refusals have no wording of their own on screen and get the general text; describe() tells
    // them apart for logs.
    if (error.failure && !error.refusal) return returnErrorText(*error.failure);
    return RS::error();
}

/*
 * Posts a return request with one post in the air at a time, and keeps the pending request in
 * local storage. Copies of a request share one flight, so overlapping sends wait for the same
 * post, and a success is answered from memory afterwards. The store holds one JSON record per base
 * URL, user and shop, which save replaces and clear removes.
 */
#include "features/returns/data/return_request.h"

#include "core/storage/local_storage.h"
#include "shared/models/json_parse.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// ---- Sending ----

QCoro::Task<ApiResult<Json>> ReturnRequest::send(Poster poster) const {
    // The local pointer keeps the shared state alive while this coroutine is suspended, even if
    // the request is gone by then.
    const std::shared_ptr<Flight> flight = flight_;
    if (flight->reply) co_return *flight->reply;
    if (flight->running) {
        // Both are copied before the wait, because the posting call resets these fields before it
        // completes the promise.
        const ResultPromise joined = *flight->running;
        const auto result = flight->runningResult;
        co_await joined;
        co_return result->value_or(ApiResult<Json>(ApiFailure::unknownFailure()));
    }
    const ResultPromise done;
    const auto result = std::make_shared<std::optional<ApiResult<Json>>>();
    flight->running = done;
    flight->runningResult = result;
    QCoro::Task<ApiResult<Json>> posting = poster(payload());
    ApiResult<Json> answer = co_await std::move(posting);
    // Cleared before the waiters wake, so a send that follows a failure starts a new post instead
    // of joining a finished one.
    flight->running.reset();
    flight->runningResult.reset();
    if (answer.isSuccess()) flight->reply = std::make_shared<const Json>(answer.data());
    *result = answer;
    // Completed last, since waiters read the result slot as soon as they resume.
    done.complete(true);
    co_return answer;
}

// ---- ReturnPendingStore ----

ReturnPendingStore::ReturnPendingStore(LocalStorage& storage, QString baseUrl, qint64 shopId, qint64 userId)
    : storage_(storage), key_(storageKey(baseUrl, shopId, userId)) {}

QString ReturnPendingStore::storageKey(const QString& baseUrl, qint64 shopId, qint64 userId) {
    // The user comes before the shop, unlike in the parameters: shop 12 and user 7 end the scope
    // in /7/12.
    const QString scope = baseUrl + u'/' + QString::number(userId) + u'/' + QString::number(shopId);
    return u"returns.pending."_s + QString::fromLatin1(scope.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

std::optional<Json> ReturnPendingStore::read() const {
    const std::optional<QString> text = storage_.read<QString>(key_);
    if (!text || text->isEmpty()) return std::nullopt;
    std::optional<Json> value = parseJson(text->toStdString());
    if (!value || !value->is_object()) return std::nullopt;
    return value;
}

QCoro::Task<void> ReturnPendingStore::save(QString suffix, ReturnRequest request) {
    return save(std::move(suffix), std::move(request), Json());
}

QCoro::Task<void> ReturnPendingStore::save(QString suffix, ReturnRequest request, Json shown) {
    Json record = Json::object();
    record["suffix"] = suffix.toStdString();
    record["request"] = request.serialize();
    if (!shown.is_null()) record["shown"] = std::move(shown);
    QCoro::Task<bool> writing = storage_.write<QString>(key_, QString::fromStdString(record.dump()));
    co_await std::move(writing);
}

QCoro::Task<void> ReturnPendingStore::clear() {
    QCoro::Task<bool> removing = storage_.remove(key_);
    co_await std::move(removing);
}

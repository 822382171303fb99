/*
 * Turns calls about rentals into HTTP requests and their answers into ApiResult values. A call
 * builds its path on rentalsBasePath(), wraps the request in a lambda that gets a RequestClient,
 * and awaits api_.call() with that lambda and a reader for the body. Reads use the model parsers,
 * while writes use a reader that passes the body through. The create and payment posts first build
 * a multipart form, and a form that fails ends the call before api_ is touched.
 */
#include "features/rentals/data/rentals_repository.h"

#include "core/network/api_client.h"
#include "features/rentals/data/rentals_requests.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// Gives the body back untouched, so a write asks nothing of the answer's shape beyond it being
// Json.
Json rentalAnswer(const Json& body) { return body; }
}  // namespace

// Shop 3 and client 5 give "api/mobile/3/rentals/5", without a closing slash, so callers add their
// own. The shop comes first here but last in the repository's methods; both are qint64, so swapped
// arguments still compile.
QString rentalsBasePath(qint64 shopId, qint64 clientId) {
    return u"api/mobile/"_s + QString::number(shopId) + u"/rentals/"_s + QString::number(clientId);
}

QCoro::Task<ApiResult<QList<RentalItem>>> RentalsRepository::getAll(qint64 clientId, std::optional<QString> documentId,
                                                                    qint64 shopId) {
    const QString path = rentalsBasePath(shopId, clientId) + u"/get-all"_s;
    Query query;
    // Only a missing or empty id drops the parameter; a text of two spaces is still sent as it is.
    if (documentId && !documentId->isEmpty()) query.push_back({u"document_id"_s, *documentId});
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<QList<RentalItem>> result = co_await api_.call(call, &rentalItemsFromBody);
    co_return result;
}

// Three qint64 arguments in a row: client, rental, shop. With 5, 17 and 3 the path is
// "api/mobile/3/rentals/5/17".
QCoro::Task<ApiResult<RentalDetails>> RentalsRepository::getDetails(qint64 clientId, qint64 rentalId, qint64 shopId) {
    const QString path = rentalsBasePath(shopId, clientId) + u'/' + QString::number(rentalId);
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<RentalDetails> result = co_await api_.call(call, &rentalDetailsFromBody);
    co_return result;
}

QCoro::Task<ApiResult<QList<RentalPayment>>> RentalsRepository::getPayments(qint64 clientId, qint64 rentalId,
                                                                            qint64 shopId) {
    const QString path = rentalsBasePath(shopId, clientId) + u'/' + QString::number(rentalId) + u"/payments"_s;
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<QList<RentalPayment>> result = co_await api_.call(call, &rentalPaymentsFromBody);
    co_return result;
}

// The rental is taken by value, so it lives in the coroutine frame and does not depend on the
// caller's object.
QCoro::Task<ApiResult<Json>> RentalsRepository::create(qint64 clientId, NewRental rental, qint64 shopId) {
    ApiResult<MultipartForm> form = rentalCreateForm(rental, clientId, shopId);
    // An attachment that cannot be read comes back the same way as a failed request, so callers
    // handle both alike.
    if (form.isFailure()) co_return form.failure();
    const QString path = rentalsBasePath(shopId, clientId);
    // The lambda owns the form and is not mutable: post() gets it as const, and calling the lambda
    // again would send the same body. The local form is not used after this.
    auto call = [path, body = form.takeData()](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(call, &rentalAnswer);
    co_return result;
}

QCoro::Task<ApiResult<Json>> RentalsRepository::createPayment(qint64 clientId, NewRentalPayment payment,
                                                              qint64 rentalId, qint64 shopId) {
    ApiResult<MultipartForm> form = rentalPaymentForm(payment);
    if (form.isFailure()) co_return form.failure();
    const QString path = rentalsBasePath(shopId, clientId) + u'/' + QString::number(rentalId) + u"/payments"_s;
    auto call = [path, body = form.takeData()](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(call, &rentalAnswer);
    co_return result;
}

QCoro::Task<ApiResult<Json>> RentalsRepository::returnRental(qint64 clientId, qint64 rentalId, QString returnedOn,
                                                             qint64 shopId) {
    const QString path = rentalsBasePath(shopId, clientId) + u'/' + QString::number(rentalId) + u"/return"_s;
    const Json body = rentalReturnBody(returnedOn);
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(call, &rentalAnswer);
    co_return result;
}

// The reason stands before the rental id here, while returnRental() takes the rental id first.
QCoro::Task<ApiResult<Json>> RentalsRepository::cancel(qint64 clientId, QString reason, qint64 rentalId,
                                                       qint64 shopId) {
    const QString path = rentalsBasePath(shopId, clientId) + u'/' + QString::number(rentalId) + u"/cancel"_s;
    const Json body = rentalCancelBody(reason);
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(call, &rentalAnswer);
    co_return result;
}

// Patches the path that getDetails() reads. The id goes out as given, with no trimming and no
// check for an empty text.
QCoro::Task<ApiResult<Json>> RentalsRepository::updateDocumentId(qint64 clientId, QString documentId, qint64 rentalId,
                                                                 qint64 shopId) {
    const QString path = rentalsBasePath(shopId, clientId) + u'/' + QString::number(rentalId);
    const Json body = rentalDocumentIdBody(documentId);
    auto call = [path, body](RequestClient& c) { return c.patch(path, body); };
    ApiResult<Json> result = co_await api_.call(call, &rentalAnswer);
    co_return result;
}

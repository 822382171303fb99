/*
 * Turns the instalment operations into HTTP requests and their answers into models. Each method is
 * a coroutine that builds its path and parameters, wraps the sending in a lambda and awaits
 * api_.call with that lambda and a parser for the answer. Two methods may finish before any
 * request: the agreement list without a client, and creation with an unreadable file. The client
 * balances are the one result that is changed after the call.
 */
#include "features/instalments/data/instalments_repository.h"

#include "core/network/api_client.h"
#include "core/network/parse_error.h"
#include "core/uploads/upload_repository.h"

#include "shared/models/json_io.h"

#include <QtCore/QMimeDatabase>

using namespace Qt::StringLiterals;

namespace {

// Paths about agreements and their payments start here; those for a shop's clients and the client
// search are spelled out in their methods.
const QString instalmentsPath = u"api/mobile/installments"_s;

// The service's confirmation message; a "message" that is there but no text fails the parse.
std::optional<QString> instalmentMessageOf(const Json& body) {
    // An answer that is no object, or has no message, still counts as a success, only without a
    // text to show.
    if (!body.is_object()) return std::nullopt;
    const auto it = body.find("message");
    if (it == body.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw ParseError("instalments: \"message\" is not a text");
    return QString::fromStdString(it->get<std::string>());
}

QByteArray instalmentContentTypeOf(const QString& path) {
    // MatchExtension goes by the file name alone and does not open the file: "photo.jpg" gives
    // image/jpeg, and an unknown extension Qt's default, application/octet-stream.
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1();
}

// The numbers travel as decimal texts. An empty description is still sent as a field, while the
// two files get a part only when a path is set.
MultipartForm instalmentForm(const CreateInstalmentRequest& r) {
    MultipartForm form;
    form.add(u"shop_id"_s, QString::number(r.shopId))
        .add(u"client_id"_s, QString::number(r.clientId))
        .add(u"currency_id"_s, QString::number(r.currencyId))
        .add(u"total_amount"_s, QString::number(r.totalAmount))
        .add(u"initial_payment"_s, QString::number(r.initialPayment))
        .add(u"installment_count"_s, QString::number(r.installmentCount))
        .add(u"due_date"_s, r.dueDate)
        .add(u"send_sms_before_deadline"_s, QString::number(r.sendSmsBeforeDeadline))
        .add(u"send_sms_after_deadline"_s, QString::number(r.sendSmsAfterDeadline))
        .add(u"client_name"_s, r.clientName)
        .add(u"description"_s, r.description);
    if (r.imagePath)
        form.addFilePath(u"image"_s, *r.imagePath, fileNameOf(*r.imagePath), instalmentContentTypeOf(*r.imagePath));
    if (r.filePath)
        form.addFilePath(u"file"_s, *r.filePath, fileNameOf(*r.filePath), instalmentContentTypeOf(*r.filePath));
    return form;
}

}  // namespace

// The query is taken by value because a coroutine copies such parameters into its frame; a
// reference could outlive the caller's object once the call suspends.
QCoro::Task<ApiResult<Paged<Instalment>>> InstalmentsRepository::getInstalments(InstalmentsQuery query, qint64 shopId) {
    // Agreements are listed for one client only, so without one the answer is an empty page, a
    // success, and nothing is sent.
    if (!query.clientId) co_return Paged<Instalment>{};
    Json body{{"shop_id", shopId}, {"client_id", *query.clientId}};
    // Without a currency the key is left out and not sent as null.
    if (query.currencyId) body["currency_id"] = *query.currencyId;
    const Query params{{u"page"_s, QString::number(query.page)}};
    // The shop, client and currency go in the body, the page in the address. The lambda holds
    // copies, so it depends on no local of this coroutine.
    auto call = [body, params](RequestClient& c) { return c.post(instalmentsPath + u"/get-all"_s, body, params); };
    ApiResult<Paged<Instalment>> result = co_await api_.call(call, &instalmentsPageFromJson);
    co_return result;
}

QCoro::Task<ApiResult<InstalmentDetails>> InstalmentsRepository::getDetails(qint64 id) {
    const QString path = instalmentsPath + u'/' + QString::number(id);
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<InstalmentDetails> result = co_await api_.call(call, &InstalmentDetails::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<Unit>> InstalmentsRepository::create(CreateInstalmentRequest request) {
    // The image is checked before the file, and the first unreadable one ends the creation with
    // its failure before a form is built or anything is sent.
    for (const std::optional<QString>& path : {request.imagePath, request.filePath})
        if (path)
            if (std::optional<ApiFailure> unreadable = unreadableFileFailure(*path)) co_return *unreadable;
    const MultipartForm form = instalmentForm(request);
    auto call = [form](RequestClient& c) {
        RequestOptions options;
        // A success is not read, whatever it holds; a refusal is, for its message.
        options.jsonText = true;
        return c.post(instalmentsPath, form, {}, options);
    };
    // Success carries no value, so no shape of the answer can turn a created agreement into a
    // parse failure.
    auto ignore = [](const Json&) { return Unit{}; };
    ApiResult<Unit> result = co_await api_.call(call, ignore);
    co_return result;
}

// paymentId is the id of a schedule entry, not of the agreement: entry 4 is paid at
// api/mobile/installments/installment/4/pay. Both arguments are qint64, so swapping them would
// compile.
QCoro::Task<ApiResult<std::optional<QString>>> InstalmentsRepository::pay(qint64 paymentAmount, qint64 paymentId) {
    const QString path = instalmentsPath + u"/installment/"_s + QString::number(paymentId) + u"/pay"_s;
    const Json body{{"payment_amount", paymentAmount}};
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<std::optional<QString>> result = co_await api_.call(call, &instalmentMessageOf);
    co_return result;
}

// Here the id is the agreement's own, and the request has no body.
QCoro::Task<ApiResult<std::optional<QString>>> InstalmentsRepository::complete(qint64 id) {
    const QString path = instalmentsPath + u'/' + QString::number(id) + u"/complete"_s;
    auto call = [path](RequestClient& c) { return c.post(path); };
    ApiResult<std::optional<QString>> result = co_await api_.call(call, &instalmentMessageOf);
    co_return result;
}

// The result has three outcomes: a failure, none when the service answers 404 or 405, and a list
// that may be empty. Callers must keep none apart from an empty list.
QCoro::Task<ApiResult<std::optional<QList<ClientInstallmentCurrency>>>> InstalmentsRepository::clientBalances(
    qint64 clientId, qint64 shopId) {
    const QString path = u"api/mobile/shops/"_s + QString::number(shopId) + u"/clients/"_s + QString::number(clientId) +
                         u"/installment-balances"_s;
    auto call = [path](RequestClient& c) { return c.get(path); };
    // The list is wrapped in an optional here so that the parsed result already has the type the
    // method returns.
    auto parse = [](const Json& body) {
        return std::optional<QList<ClientInstallmentCurrency>>(ClientInstallmentCurrency::listFromJson(body));
    };
    ApiResult<std::optional<QList<ClientInstallmentCurrency>>> result = co_await api_.call(call, parse);
    // failure() is read only after isFailure() has confirmed there is one. Other status codes pass
    // through as failures.
    if (result.isFailure() && (result.failure().statusCode == 404 || result.failure().statusCode == 405))
        co_return std::optional<QList<ClientInstallmentCurrency>>();
    co_return result;
}

QCoro::Task<ApiResult<ShopInstallmentClientsPage>> InstalmentsRepository::shopInstallmentClients(
    std::optional<qint64> currencyId, int page, qint64 shopId) {
    const QString path = u"api/mobile/shops/"_s + QString::number(shopId) + u"/installment-clients"_s;
    Query params;
    // Without a currency the parameter is omitted; the page's own currencyId then tells which
    // currency was answered.
    if (currencyId) params << qMakePair(u"currency_id"_s, QString::number(*currencyId));
    params << qMakePair(u"page"_s, QString::number(page))
           << qMakePair(u"per_page"_s, QString::number(shopClientsPerPage));
    auto call = [path, params](RequestClient& c) { return c.get(path, params); };
    ApiResult<ShopInstallmentClientsPage> result = co_await api_.call(call, &ShopInstallmentClientsPage::fromJson);
    co_return result;
}

// A GET request, so the shop id goes in the address and not in a body as for the agreement list.
QCoro::Task<ApiResult<Paged<ClientOption>>> InstalmentsRepository::searchClients(int page, QString search,
                                                                                 qint64 shopId) {
    Query params{{u"shop_id"_s, QString::number(shopId)}, {u"page"_s, QString::number(page)}};
    // An empty search text is left out and not sent as an empty parameter.
    if (!search.isEmpty()) params << qMakePair(u"search"_s, search);
    auto call = [params](RequestClient& c) { return c.get(u"api/mobile/clients/search"_s, params); };
    ApiResult<Paged<ClientOption>> result = co_await api_.call(call, &clientOptionsPageFromJson);
    co_return result;
}

/*
 * Sends the client directory's and the import's requests and turns their answers into ApiResult
 * values. Each call builds its parameters or body first, captures them by value in a request
 * lambda and awaits api_.call with a reader for the answer. Upload, preview and start take the raw
 * body and pass it through importAnswer, which demands a true "success" before anything else is
 * read. An import runs in that order, with the upload's id carried into the later calls, and is
 * then followed through importStatus.
 */
#include "features/clients/data/clients_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/path_segment.h"
#include "core/state/container.h"
#include "core/uploads/upload_repository.h"

#include <QtCore/QUrl>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// The repository keeps the ApiClient by reference and doesn't own it, so the client has to outlive
// it.
const ServiceProvider<ClientsRepository> clientsRepositoryProvider([](Ref ref) {
    return std::make_unique<ClientsRepository>(ref.read(apiClientProvider));
});

namespace {

// Hands the body on unread, so that importAnswer can check "success" and pick the service's
// message before any field is parsed.
Json passBody(const Json& body) { return body; }

// A numeric upload id goes as a number, any other as text.
Json uploadIdJson(const QString& uploadId) {
    // ok is true only when the whole text is a number that fits a qint64: "31" goes as 31, while
    // "u-7" or a number too long for the type goes as text. Leading zeros would be lost, as "007"
    // becomes 7.
    bool ok = false;
    const qint64 n = uploadId.toLongLong(&ok);
    if (ok) return n;
    return uploadId.toStdString();
}

// The import's POST answers count only with "success" exactly true.
template <class T, class Read>
ApiResult<T> importAnswer(const ApiResult<Json>& answer, const char* fallback, Read read) {
    // A failed call is passed on unchanged, and this has to come first because the body exists
    // only on success.
    if (answer.isFailure()) return answer.failure();
    const Json& body = answer.data();
    // The order of the checks matters: indexing a const object needs the key to exist, and
    // get<bool> throws on another type. The text "true" and the number 1 therefore both end as
    // failures.
    const bool ok =
        body.is_object() && body.contains("success") && body["success"].is_boolean() && body["success"].get<bool>();
    if (!ok) return ApiFailure::unknownFailure(clientimport::messageOf(body, QString::fromLatin1(fallback)));
    return read(body);
}

}  // namespace

QCoro::Task<ApiResult<Paged<ShopClient>>> ClientsRepository::getClients(ClientsQuery query, qint64 shopId) {
    Query params{{u"shop_id"_s, QString::number(shopId)}, {u"page"_s, QString::number(query.page)}};
    if (!query.search.isEmpty()) params.push_back({u"search"_s, query.search});
    // Every currency's balance, as the debtors list asks them: the balance alone is the shop's
    // currency, and a client owing only dollars would read "0 UZS".
    params.push_back({u"include_balances"_s, u"true"_s});
    auto request = [params](RequestClient& c) { return c.get(u"api/mobile/clients/search"_s, params); };
    // The reader throws on a mistyped answer, and the call reports that as a failure, not as a
    // page.
    co_return co_await api_.call(request, &shopClientPageFromJson);
}

// Parameters are taken by value here and in the other calls, because a coroutine can resume after
// the caller's temporaries are gone and a reference would then dangle.
QCoro::Task<ApiResult<std::optional<ClientCheckData>>> ClientsRepository::checkClient(
    QString phone, qint64 shopId, std::optional<qint64> sourceShopId) {
    Json body = Json::object();
    body["shop_id"] = shopId;
    body["phone_number"] = phone.toStdString();
    if (sourceShopId) body["source_shop_id"] = *sourceShopId;
    auto request = [body](RequestClient& c) { return c.post(u"api/mobile/clients/check"_s, body); };
    // A success with no value inside is a normal outcome: the answer held no client with an
    // integer id.
    ApiResult<std::optional<ClientCheckData>> result = co_await api_.call(request, &ClientCheckData::fromResponse);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<ClientCheckData>>> ClientsRepository::addClient(
    QString name, QString phone, qint64 shopId, std::optional<QString> about, QString address,
    std::optional<qint64> sourceShopId) {
    Json body = Json::object();
    body["shop_id"] = shopId;
    body["name"] = name.toStdString();
    body["phone_number"] = phone.toStdString();
    body["address"] = address.toStdString();
    // Without a value the key is left out altogether, but a text of blanks is still sent, as an
    // empty string. The address differs: it is sent even when empty.
    if (about) body["about"] = about->trimmed().toStdString();
    body["locale_id"] = "0";
    if (sourceShopId) body["source_shop_id"] = *sourceShopId;
    auto request = [body](RequestClient& c) { return c.post(u"api/mobile/clients"_s, body); };
    ApiResult<std::optional<ClientCheckData>> result = co_await api_.call(request, &ClientCheckData::fromResponse);
    co_return result;
}

QByteArray ClientsRepository::importContentType(const QString& fileName) {
    // Lower-casing first lets "Clients.XLSX" match. The order of the two Excel checks is free,
    // since a name ending in ".xlsx" doesn't end in ".xls". Any other ending gets the generic
    // binary type and isn't refused here.
    const QString name = fileName.toLower();
    if (name.endsWith(u".csv"_s)) return "text/csv";
    if (name.endsWith(u".xlsx"_s)) return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (name.endsWith(u".xls"_s)) return "application/vnd.ms-excel";
    return "application/octet-stream";
}

QCoro::Task<ApiResult<ImportUploadResult>> ClientsRepository::uploadImportFile(QString fileName, QString filePath,
                                                                               qint64 shopId) {
    // Checked before the form is built, so a file that can't be read gives its own failure and no
    // request goes out.
    if (std::optional<ApiFailure> unreadable = unreadableFileFailure(filePath)) co_return *unreadable;
    MultipartForm form;
    form.add(u"shop_id"_s, QString::number(shopId));
    form.addFilePath(u"file"_s, filePath, fileName, importContentType(fileName));
    RequestOptions options;
    options.headers.push_back({"Accept", "application/json"});
    auto request = [form, options](RequestClient& c) {
        return c.post(u"api/mobile/clients/import/upload"_s, form, {}, options);
    };
    const ApiResult<Json> answer = co_await api_.call(request, &passBody);
    co_return importAnswer<ImportUploadResult>(
        answer, "Unknown error during upload", [](const Json& body) -> ApiResult<ImportUploadResult> {
            // A true "success" isn't enough for an upload: without a "data" object there is no id
            // to continue with, so the answer becomes a failure with the service's message or the
            // fallback.
            const auto data = body.find("data");
            if (data == body.end() || !data->is_object())
                return ApiFailure::unknownFailure(clientimport::messageOf(body, u"Unknown error during upload"_s));
            return ImportUploadResult::fromData(*data);
        });
}

QCoro::Task<ApiResult<ImportPreview>> ClientsRepository::previewImport(ImportMapping mapping, QString uploadId) {
    Json body = Json::object();
    body["upload_id"] = uploadIdJson(uploadId);
    // The mapping is sent as given; required fields are not checked here, so that is up to the
    // caller.
    body["column_mappings"] = importMappingToJson(mapping);
    auto request = [body](RequestClient& c) { return c.post(u"api/mobile/clients/import/preview"_s, body); };
    const ApiResult<Json> answer = co_await api_.call(request, &passBody);
    co_return importAnswer<ImportPreview>(answer, "Preview failed", [](const Json& body) -> ApiResult<ImportPreview> {
        const auto data = body.find("data");
        if (data == body.end() || !data->is_object())
            return ApiFailure::unknownFailure(clientimport::messageOf(body, u"Preview failed"_s));
        return ImportPreview::fromData(*data);
    });
}

QCoro::Task<ApiResult<bool>> ClientsRepository::startImport(QString uploadId, ImportMapping mapping, qint64 shopId,
                                                            bool updateExisting, bool addDebtForExisting) {
    Json body = Json::object();
    body["shop_id"] = shopId;
    body["upload_id"] = uploadIdJson(uploadId);
    body["column_mappings"] = importMappingToJson(mapping);
    body["update_existing"] = updateExisting;
    body["add_debt_for_existing"] = addDebtForExisting;
    auto request = [body](RequestClient& c) { return c.post(u"api/mobile/clients/import/start"_s, body); };
    const ApiResult<Json> answer = co_await api_.call(request, &passBody);
    // Nothing is read from the body beyond "success", so the value is true whenever the result is
    // a success, and a refusal arrives as a failure, never as false. It says that the start was
    // accepted, not that the import is done.
    co_return importAnswer<bool>(answer, "Unknown error when starting import",
                                 [](const Json&) -> ApiResult<bool> { return true; });
}

QCoro::Task<ApiResult<ImportStatusResult>> ClientsRepository::importStatus(QString uploadId) {
    // The id is the service's, but it still goes into the path as one segment only.
    const QString path = u"api/mobile/clients/import/status/"_s + pathSegment(uploadId);
    auto request = [path](RequestClient& c) { return c.get(path); };
    // This answer skips importAnswer, so "success" plays no part. A body of an unexpected shape
    // reads as still importing, and a failed import is a successful call whose status is error.
    ApiResult<ImportStatusResult> result = co_await api_.call(request, &ImportStatusResult::fromJson);
    co_return result;
}

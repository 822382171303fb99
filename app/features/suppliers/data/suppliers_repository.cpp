/*
 * Carries out the supplier screens' server operations: suppliers themselves, their records, media,
 * orders and reports. A typical method builds its path, query or body as locals, wraps the request
 * in a lambda that owns copies of them, and hands that to api_ together with a function that reads
 * the JSON answer. The helpers in the anonymous namespace build the shop paths and read answers
 * leniently: a missing key reads as null, and suppliersRequiredId is the one helper that turns a
 * missing value into a ParseError. File uploads check the file first and return early, and
 * downloadFile goes past api_ and uses the clock instead.
 */
#include "features/suppliers/data/suppliers_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"
#include "core/network/plain_download.h"
#include "core/state/container.h"
#include "shared/format/number_text.h"
#include "shared/models/json_read.h"

#include <QtCore/QLocale>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

// The repository stores plain references to the client and the clock, so both must outlive the
// instance made here.
const ServiceProvider<SuppliersRepository> suppliersRepositoryProvider([](Ref ref) {
    return std::make_unique<SuppliersRepository>(ref.read(apiClientProvider), ref.read(clockProvider));
});

namespace {

// The tail brings its own leading slash and is appended as it stands, with no escaping: shop 5
// with "/suppliers" gives "api/mobile/shops/5/suppliers".
QString suppliersShopPath(qint64 shopId, QStringView tail) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + tail.toString();
}

// The middle part needs a slash at both ends, since the id follows it directly: shop 5,
// "/suppliers/", 12 and "/catalog" give "api/mobile/shops/5/suppliers/12/catalog". Without a tail
// the path ends at the id.
QString suppliersIdPath(qint64 shopId, QStringView middle, qint64 id, QStringView tail = {}) {
    return suppliersShopPath(shopId, middle) + QString::number(id) + tail.toString();
}

// One null for the whole program, so that suppliersRepoAt can return a reference even when there
// is nothing to refer to.
const Json& suppliersRepoNull() {
    static const Json null;
    return null;
}

// Lookup that does not throw on an unexpected shape: a value that is no object, or lacks the key,
// gives the shared null. Otherwise the reference points into o and lives only as long as o does,
// so a result taken from a temporary must be used up within the same expression.
const Json& suppliersRepoAt(const Json& o, const char* key) {
    if (!o.is_object()) return suppliersRepoNull();
    const auto it = o.find(key);
    return it == o.end() ? suppliersRepoNull() : *it;
}

// Takes the payload out of its "data" envelope. The result is a new value rather than a reference
// into body, so keep it in a local when more than one field is read from it.
Json suppliersRepoData(const Json& body) { return asMap(suppliersRepoAt(body, "data")); }

SupplierDetail supplierDetailOf(const Json& body) { return SupplierDetail::fromJson(suppliersRepoData(body)); }

// Reader for calls that hand the whole answer to their caller, envelope included. It expects no
// particular shape, so it cannot fail on one.
Json suppliersRawBody(const Json& body) { return body; }

// The message is read from the top level of the answer, beside "data" and not inside it.
std::optional<QString> suppliersMessageOf(const Json& body) {
    return jsonread::toText(suppliersRepoAt(body, "message"));
}

// Only a missing or unreadable integer throws; an id of 0 passes, because the test is on the
// optional and not on the number. It is called from parse functions, so the ParseError rises
// inside the api_ call that runs them.
qint64 suppliersRequiredId(const Json& o, const char* key) {
    const std::optional<qint64> id = toIntOrNull(suppliersRepoAt(o, key));
    if (!id) throw ParseError(std::string("no \"") + key + "\" in the answer");
    return *id;
}

// Writes the fewest digits that read back as the same double. The default of six significant
// digits would cut 41.311081 to 41.3111 and move the point. The decimal sign is a dot whatever the
// user's locale.
QString suppliersCoordinate(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// The values of the full dialog's records go out as texts.
Json supplierRecordBody(const SupplierRecordPosting& p, bool expense) {
    // These three keys are present in each posting, even when the amount is 0; the optional ones
    // below are added only when they hold something.
    Json body{{"supplier_id", QString::number(p.supplierId).toStdString()},
              {"currency_id", QString::number(p.currencyId).toStdString()},
              {"amount", format::doubleText(p.amount).toStdString()}};
    // An income posting drops its payment method here even if the caller filled it in.
    if (expense && !p.paymentMethod.isEmpty()) body["payment_method"] = p.paymentMethod.toStdString();
    if (!p.description.isEmpty()) body["description"] = p.description.toStdString();
    // The presence test has to come first, as reading an empty optional is undefined. An absent id
    // and an id of 0 both leave the key out.
    if (p.imageId && *p.imageId != 0) body["image_id"] = QString::number(*p.imageId).toStdString();
    if (p.voiceId && *p.voiceId != 0) body["voice_id"] = QString::number(*p.voiceId).toStdString();
    return body;
}

// The supplier's two switch settings: only the switches given are sent.
Json suppliersFlagsBody(const char* firstKey, std::optional<bool> first, const char* secondKey,
                        std::optional<bool> second) {
    // Starts as an object, not as a default Json, which is null: with neither switch given the
    // body is still {}.
    Json body = Json::object();
    // Tests whether the switch was given, not whether it is on. A first switch of false and no
    // second one gives a body with one key set to false.
    if (first) body[firstKey] = *first;
    if (second) body[secondKey] = *second;
    return body;
}

}  // namespace

// Parameters are taken by value across this class because a coroutine keeps its own copies of them
// while suspended; a reference could outlive the caller's object.
QCoro::Task<ApiResult<Paged<SupplierListItem>>> SuppliersRepository::list(SupplierListRequest request) {
    const QString path = suppliersShopPath(request.shopId, u"/suppliers");
    Query query{{u"page"_s, QString::number(request.page)}, {u"per_page"_s, QString::number(request.perPage)}};
    if (!request.search.isEmpty()) query.append({u"search"_s, request.search});
    // Only presence counts here, so a currency id of 0 would be sent.
    if (request.currencyId) query.append({u"currency_id"_s, QString::number(*request.currencyId)});
    if (request.sort && !request.sort->isEmpty()) query.append({u"sort"_s, *request.sort});
    // Sent only when wanted; when it is off the key is missing rather than "false".
    if (request.includeBalances) query.append({u"include_balances"_s, u"true"_s});
    // The captures are copies, so the request does not depend on this method's locals, wherever
    // and whenever the client runs it. The other methods do the same.
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    // The reader passed to callOffThread is a plain function without captures, so it touches
    // nothing of the repository. Keep it that way for the other callOffThread calls too.
    ApiResult<Paged<SupplierListItem>> result = co_await api_.callOffThread(call, &supplierPageFromJson);
    co_return result;
}

QCoro::Task<ApiResult<SupplierDetail>> SuppliersRepository::detail(qint64 shopId, qint64 supplierId) {
    const QString path = suppliersIdPath(shopId, u"/suppliers/", supplierId);
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<SupplierDetail> result = co_await api_.call(call, &supplierDetailOf);
    co_return result;
}

QCoro::Task<ApiResult<SupplierListItem>> SuppliersRepository::add(qint64 shopId, QString name, QString phoneNumber,
                                                                  std::optional<QString> address) {
    const QString path = suppliersShopPath(shopId, u"/suppliers");
    // Name and phone number go out even when empty; only the address is left out when absent or
    // empty. quickCreate posts to the same path but leaves an empty phone number out.
    Json body{{"name", name.toStdString()}, {"phone_number", phoneNumber.toStdString()}};
    if (address && !address->isEmpty()) body["address"] = address->toStdString();
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    auto parse = [](const Json& answer) { return SupplierListItem::fromJson(suppliersRepoData(answer)); };
    ApiResult<SupplierListItem> result = co_await api_.call(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<qint64>> SuppliersRepository::quickCreate(qint64 shopId, QString name, QString phoneNumber) {
    const QString path = suppliersShopPath(shopId, u"/suppliers");
    Json body{{"name", name.toStdString()}};
    if (!phoneNumber.isEmpty()) body["phone_number"] = phoneNumber.toStdString();
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    auto parse = [](const Json& answer) -> qint64 {
        // An integer id inside "data" wins; otherwise the top level is read, and only if that has
        // none either does the call throw. An answer with an empty "data" and a top-level id of 7
        // gives 7. The temporary from suppliersRepoData lasts until toIntOrNull has returned.
        if (const auto id = toIntOrNull(suppliersRepoAt(suppliersRepoData(answer), "id"))) return *id;
        return suppliersRequiredId(answer, "id");
    };
    ApiResult<qint64> result = co_await api_.call(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<qint64>> SuppliersRepository::addFromShop(qint64 shopId, qint64 sourceShopId) {
    const QString path = suppliersShopPath(shopId, u"/suppliers/from-shop");
    const Json body{{"source_shop_id", sourceShopId}};
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    // Unlike quickCreate, only "data" is looked at, so an id at the top level alone is not
    // accepted.
    auto parse = [](const Json& answer) { return suppliersRequiredId(suppliersRepoData(answer), "id"); };
    ApiResult<qint64> result = co_await api_.call(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<QList<DiscoveredSupplier>>> SuppliersRepository::discover(qint64 shopId, double latitude,
                                                                                double longitude) {
    const QString path = suppliersShopPath(shopId, u"/suppliers/discover");
    // Coordinates go through suppliersCoordinate to keep their full precision in the query.
    const Query query{{u"latitude"_s, suppliersCoordinate(latitude)}, {u"longitude"_s, suppliersCoordinate(longitude)}};
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<QList<DiscoveredSupplier>> result =
        co_await api_.callOffThread(call, &DiscoveredSupplier::listFromResponse);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<SupplierDetail>>> SuppliersRepository::update(qint64 shopId, qint64 supplierId,
                                                                                  SupplierUpdate changes) {
    const QString path = suppliersIdPath(shopId, u"/suppliers/", supplierId);
    Json body = Json::object();
    // Name and phone number are in the body of each update, as null when the caller gave none, so
    // a caller changing another field must decide on these two as well. The remaining fields are
    // left out when absent.
    body["name"] = changes.name ? Json(changes.name->toStdString()) : Json();
    body["phone_number"] = changes.phoneNumber ? Json(changes.phoneNumber->toStdString()) : Json();
    // An empty address is treated like an absent one: the key is not sent.
    if (changes.address && !changes.address->isEmpty()) body["address"] = changes.address->toStdString();
    // Three outcomes: clearing sends an explicit null, an id sends the number, and neither leaves
    // the key out. Clearing is tested first, so it wins when both are set.
    if (changes.clearPreferredCurrency)
        body["preferred_currency_id"] = nullptr;
    else if (changes.preferredCurrencyId)
        body["preferred_currency_id"] = *changes.preferredCurrencyId;
    if (changes.showMultiBalance) body["show_multi_balance"] = *changes.showMultiBalance;
    auto call = [path, body](RequestClient& c) { return c.put(path, body); };
    auto parse = [](const Json& answer) -> std::optional<SupplierDetail> {
        // Reads the raw member instead of using suppliersRepoData, because a missing "data" must
        // stay distinguishable: it gives an empty optional within a successful result, not a
        // ParseError.
        const Json& data = suppliersRepoAt(answer, "data");
        if (!data.is_object()) return std::nullopt;
        return SupplierDetail::fromJson(data);
    };
    ApiResult<std::optional<SupplierDetail>> result = co_await api_.call(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<QString>>> SuppliersRepository::remove(qint64 shopId, qint64 supplierId,
                                                                           bool excludeFromStatistics) {
    const QString path = suppliersIdPath(shopId, u"/suppliers/", supplierId);
    Json body = Json::object();
    // Without the flag the request still carries a body, the empty object {}.
    if (excludeFromStatistics) body["exclude_from_statistics"] = true;
    auto call = [path, body](RequestClient& c) { return c.del(path, body); };
    ApiResult<std::optional<QString>> result = co_await api_.call(call, &suppliersMessageOf);
    co_return result;
}

QCoro::Task<ApiResult<Json>> SuppliersRepository::uploadImage(qint64 shopId, qint64 supplierId, QString filePath) {
    // Returns before the form is built, so nothing is sent for a file that cannot be read.
    if (auto failure = unreadableFileFailure(filePath)) co_return *failure;
    const QString path = suppliersIdPath(shopId, u"/suppliers/", supplierId, u"/upload-image");
    MultipartForm form;
    form.addFilePath(u"image"_s, filePath, fileNameOf(filePath));
    // The request itself is a POST, since it carries a multipart form; this field is the customary
    // override asking the server to handle it as a PATCH.
    form.add(u"_method"_s, u"PATCH"_s);
    auto call = [path, form](RequestClient& c) { return c.post(path, form); };
    ApiResult<Json> result = co_await api_.call(call, &suppliersRawBody);
    co_return result;
}

QCoro::Task<ApiResult<SupplierDetail>> SuppliersRepository::updateAutoAcceptSettings(
    qint64 shopId, qint64 supplierId, std::optional<bool> autoAcceptDebts, std::optional<bool> autoAcceptRepayments) {
    const QString path = suppliersIdPath(shopId, u"/suppliers/", supplierId, u"/auto-accept-settings");
    // A switch left as nullopt is not mentioned in the request, so the caller can change one
    // without knowing the other.
    const Json body =
        suppliersFlagsBody("auto_accept_debts", autoAcceptDebts, "auto_accept_repayments", autoAcceptRepayments);
    auto call = [path, body](RequestClient& c) { return c.patch(path, body); };
    ApiResult<SupplierDetail> result = co_await api_.call(call, &supplierDetailOf);
    co_return result;
}

QCoro::Task<ApiResult<SupplierDetail>> SuppliersRepository::updateNotificationSettings(
    qint64 shopId, qint64 supplierId, std::optional<bool> smsSetting, std::optional<bool> pushSetting) {
    const QString path = suppliersIdPath(shopId, u"/suppliers/", supplierId, u"/notification-settings");
    const Json body = suppliersFlagsBody("sms_setting", smsSetting, "push_setting", pushSetting);
    auto call = [path, body](RequestClient& c) { return c.patch(path, body); };
    // Reads the full supplier from "data", as detail does, so the caller can replace its copy with
    // the result.
    ApiResult<SupplierDetail> result = co_await api_.call(call, &supplierDetailOf);
    co_return result;
}

QCoro::Task<ApiResult<Json>> SuppliersRepository::markTransactionsSeen(qint64 shopId, qint64 supplierId) {
    const QString path = suppliersIdPath(shopId, u"/suppliers/", supplierId, u"/mark-transactions-seen");
    auto call = [path](RequestClient& c) { return c.post(path); };
    ApiResult<Json> result = co_await api_.call(call, &suppliersRawBody);
    co_return result;
}

QCoro::Task<ApiResult<Json>> SuppliersRepository::answerEntryRequest(qint64 shopId, qint64 supplierId, qint64 requestId,
                                                                     bool accept) {
    // The request id comes after the fixed tail, so it is joined by hand. Accepting request 9 of
    // supplier 12 in shop 5 ends in "/suppliers/12/entry-requests/9/accept".
    const QString path = suppliersIdPath(shopId, u"/suppliers/", supplierId, u"/entry-requests/") +
                         QString::number(requestId) + (accept ? u"/accept"_s : u"/reject"_s);
    auto call = [path](RequestClient& c) { return c.post(path); };
    ApiResult<Json> result = co_await api_.call(call, &suppliersRawBody);
    co_return result;
}

QCoro::Task<ApiResult<SupplierCatalog>> SuppliersRepository::catalog(qint64 shopId, qint64 supplierId) {
    const QString path = suppliersIdPath(shopId, u"/suppliers/", supplierId, u"/catalog");
    auto call = [path](RequestClient& c) { return c.get(path); };
    // The model's reader gets the whole answer, not the content of "data", so any unwrapping is up
    // to that reader. The same holds for history, summary and transactionDetail.
    ApiResult<SupplierCatalog> result = co_await api_.callOffThread(call, &SupplierCatalog::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<SupplierHistory>> SuppliersRepository::history(qint64 shopId, qint64 supplierId,
                                                                     qint64 currencyId, bool includeCancelled) {
    const QString path = suppliersShopPath(shopId, u"/supplier-transactions/history");
    // The supplier is a query value here, not part of the path; history and summary are both asked
    // for one supplier in one currency.
    Query query{{u"supplier_id"_s, QString::number(supplierId)}, {u"currency_id"_s, QString::number(currencyId)}};
    if (includeCancelled) query.append({u"include_cancelled"_s, u"1"_s});
    query.append({u"group_sales"_s, u"1"_s});
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<SupplierHistory> result = co_await api_.callOffThread(call, &SupplierHistory::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<SupplierSummary>> SuppliersRepository::summary(qint64 shopId, qint64 supplierId,
                                                                     qint64 currencyId) {
    const QString path = suppliersShopPath(shopId, u"/supplier-transactions/summary");
    const Query query{{u"supplier_id"_s, QString::number(supplierId)}, {u"currency_id"_s, QString::number(currencyId)}};
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<SupplierSummary> result = co_await api_.call(call, &SupplierSummary::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<SupplierTransactionDetail>> SuppliersRepository::transactionDetail(qint64 shopId,
                                                                                         qint64 transactionId) {
    const QString path = suppliersIdPath(shopId, u"/supplier-transactions/", transactionId);
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<SupplierTransactionDetail> result = co_await api_.call(call, &SupplierTransactionDetail::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<QString>>> SuppliersRepository::updateTransaction(qint64 shopId,
                                                                                      qint64 transactionId, Json body) {
    const QString path = suppliersIdPath(shopId, u"/supplier-transactions/", transactionId);
    auto call = [path, body](RequestClient& c) { return c.patch(path, body); };
    ApiResult<std::optional<QString>> result = co_await api_.call(call, &suppliersMessageOf);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<QString>>> SuppliersRepository::deleteTransaction(qint64 shopId,
                                                                                      qint64 transactionId,
                                                                                      bool cancelLinkedInvoice) {
    const QString path = suppliersIdPath(shopId, u"/supplier-transactions/", transactionId);
    Json body = Json::object();
    // The flag is left out when false, while cancelTransaction sends it either way. With false the
    // body holds only "sold_lock_aware".
    if (cancelLinkedInvoice) body["cancel_linked_invoice"] = true;
    body["sold_lock_aware"] = true;
    auto call = [path, body](RequestClient& c) { return c.del(path, body); };
    ApiResult<std::optional<QString>> result = co_await api_.call(call, &suppliersMessageOf);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<QString>>> SuppliersRepository::cancelTransaction(qint64 shopId,
                                                                                      qint64 transactionId,
                                                                                      bool cancelLinkedInvoice) {
    const QString path = suppliersIdPath(shopId, u"/supplier-transactions/", transactionId, u"/cancel");
    // Both keys are sent each time, so false reaches the server as an explicit false.
    const Json body{{"cancel_linked_invoice", cancelLinkedInvoice}, {"sold_lock_aware", true}};
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<std::optional<QString>> result = co_await api_.call(call, &suppliersMessageOf);
    co_return result;
}

QCoro::Task<ApiResult<Json>> SuppliersRepository::addIncome(qint64 shopId, SupplierRecordPosting posting) {
    const QString path = suppliersShopPath(shopId, u"/supplier-transactions/income");
    const Json body = supplierRecordBody(posting, false);
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(call, &suppliersRawBody);
    co_return result;
}

QCoro::Task<ApiResult<Json>> SuppliersRepository::addExpense(qint64 shopId, SupplierRecordPosting posting) {
    const QString path = suppliersShopPath(shopId, u"/supplier-transactions/expense");
    // The true lets the payment method through; apart from that and the path, this is the same as
    // addIncome.
    const Json body = supplierRecordBody(posting, true);
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(call, &suppliersRawBody);
    co_return result;
}

QCoro::Task<ApiResult<Json>> SuppliersRepository::quickTransaction(qint64 shopId, qint64 supplierId, qint64 currencyId,
                                                                   double amount, QString description, bool income) {
    // The temporary string behind the view lasts until suppliersShopPath has copied it into the
    // path.
    const QString path =
        suppliersShopPath(shopId, income ? u"/supplier-transactions/income"_s : u"/supplier-transactions/expense"_s);
    // Supplier, amount and currency stay JSON numbers: an amount of 12.5 goes out as 12.5, where
    // addIncome and addExpense would send text.
    Json body{{"supplier_id", supplierId}, {"amount", amount}, {"currency_id", currencyId}};
    if (!description.isEmpty()) body["description"] = description.toStdString();
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(call, &suppliersRawBody);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<qint64>>> SuppliersRepository::sync(qint64 shopId, qint64 supplierId) {
    // The closing slash belongs to the path; the supplier's id goes in the body, not after it.
    const QString path = suppliersShopPath(shopId, u"/supplier-transactions/sync/");
    const Json body{{"supplier_id", supplierId}};
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    auto parse = [](const Json& answer) -> std::optional<qint64> {
        // The test is on presence, so a top-level count of 0 is returned as 0 and does not fall
        // through to "data". With no count in either place the call still succeeds, with an empty
        // optional.
        if (const auto top = toIntOrNull(suppliersRepoAt(answer, "synced_count"))) return top;
        return toIntOrNull(suppliersRepoAt(suppliersRepoData(answer), "synced_count"));
    };
    ApiResult<std::optional<qint64>> result = co_await api_.call(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<qint64>> SuppliersRepository::uploadTransactionImage(qint64 shopId, qint64 supplierId,
                                                                           QString filePath, QString model) {
    if (auto failure = unreadableFileFailure(filePath)) co_return *failure;
    MultipartForm form;
    form.addFilePath(u"image"_s, filePath, fileNameOf(filePath));
    form.add(u"model"_s, model);
    // The upload path names no shop, so the shop and the supplier travel as form fields.
    form.add(u"shop_id"_s, QString::number(shopId));
    form.add(u"supplier_id"_s, QString::number(supplierId));
    auto call = [form](RequestClient& c) { return c.post(u"api/mobile/images/upload"_s, form); };
    // An answer without an integer "image_id" inside "data" is a ParseError, because the id is the
    // whole result of this call.
    auto parse = [](const Json& answer) { return suppliersRequiredId(suppliersRepoData(answer), "image_id"); };
    ApiResult<qint64> result = co_await api_.call(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<VoiceUpload>> SuppliersRepository::uploadVoice(qint64 supplierId, qint64 userId,
                                                                     QString filePath) {
    if (auto failure = unreadableFileFailure(filePath)) co_return *failure;
    MultipartForm form;
    form.addFilePath(u"voice"_s, filePath, fileNameOf(filePath));
    form.add(u"supplier_id"_s, QString::number(supplierId));
    form.add(u"user_id"_s, QString::number(userId));
    auto call = [form](RequestClient& c) { return c.post(u"api/mobile/voice/store"_s, form); };
    auto parse = [](const Json& answer) {
        // Held in a local because two fields are read from it and suppliersRepoAt returns
        // references into it.
        const Json data = suppliersRepoData(answer);
        // The id is required and throws when missing; the text is optional and becomes an empty
        // string.
        return VoiceUpload{suppliersRequiredId(data, "id"),
                           jsonread::toText(suppliersRepoAt(data, "text")).value_or(QString())};
    };
    ApiResult<VoiceUpload> result = co_await api_.call(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<Json>> SuppliersRepository::setKassaSyncSupplierChiqim(qint64 shopId, bool enabled) {
    const QString path = suppliersShopPath(shopId, u"/kassa-sync");
    // The flag is sent for both values, so switching off is an explicit false and not a missing
    // key.
    const Json body{{"supplier_chiqim_enabled", enabled}};
    auto call = [path, body](RequestClient& c) { return c.patch(path, body); };
    ApiResult<Json> result = co_await api_.call(call, &suppliersRawBody);
    co_return result;
}

QCoro::Task<ApiResult<UserOrder>> SuppliersRepository::createOrder(qint64 shopId, qint64 supplierId,
                                                                   QList<SupplierOrderLine> lines, QString note,
                                                                   std::optional<QDateTime> deliveryAt) {
    const QString path = suppliersShopPath(shopId, u"/user-orders");
    Json body{{"supplier_id", supplierId}};
    // A note of blanks alone is not sent, and other notes lose the blanks at their ends.
    if (const QString trimmed = note.trimmed(); !trimmed.isEmpty()) body["note"] = trimmed.toStdString();
    // Sends local wall-clock time with no offset, so the text does not say which zone it is in.
    // The seconds are a fixed 00, cutting and not rounding: 14:05:37 becomes "14:05:00".
    if (deliveryAt) body["delivery_at"] = deliveryAt->toLocalTime().toString(u"yyyy-MM-dd HH:mm:00"_s).toStdString();
    // Created as an array so that an order without lines sends [] and not null.
    Json items = Json::array();
    // Lines keep the caller's order and are not merged: the same product given twice makes two
    // items.
    for (const SupplierOrderLine& line : lines)
        items.push_back(
            Json{{"product_id", line.productId}, {"quantity", jsonread::wholeOrFractionJson(line.quantity)}});
    body["items"] = std::move(items);
    auto call = [path, body](RequestClient& c) { return c.post(path, body); };
    auto parse = [](const Json& answer) { return UserOrder::fromJson(suppliersRepoData(answer)); };
    ApiResult<UserOrder> result = co_await api_.call(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<QList<UserOrder>>> SuppliersRepository::outgoingOrders(qint64 shopId, qint64 supplierId) {
    const QString path = suppliersShopPath(shopId, u"/user-orders/outgoing");
    // Asks for a single page of 50 and follows no further pages, so the list holds what that one
    // answer contains.
    const Query query{{u"supplier_id"_s, QString::number(supplierId)}, {u"per_page"_s, u"50"_s}};
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    auto parse = [](const Json& answer) {
        QList<UserOrder> orders;
        // The elements are pointers, so "data" is read by reference from the answer, which stays
        // alive through the loop. A temporary copy, such as suppliersRepoData returns, could be
        // gone before the loop body uses them.
        for (const Json* o : jsonread::objectElements(suppliersRepoAt(answer, "data")))
            orders.push_back(UserOrder::fromJson(*o));
        return orders;
    };
    ApiResult<QList<UserOrder>> result = co_await api_.callOffThread(call, parse);
    co_return result;
}

// Folds the ApiResult into the three outcomes, so callers handle one variant and no separate
// failure.
QCoro::Task<OrderKirimStart> SuppliersRepository::startOrderKirim(qint64 shopId, qint64 orderId) {
    const QString path = suppliersIdPath(shopId, u"/user-orders/", orderId, u"/kirim");
    auto call = [path](RequestClient& c) { return c.post(path); };
    auto parse = [](const Json& answer) {
        return jsonread::toText(suppliersRepoAt(suppliersRepoData(answer), "token"));
    };
    const ApiResult<std::optional<QString>> result = co_await api_.call(call, parse);
    if (result.isSuccess()) {
        const std::optional<QString>& token = result.data();
        // A successful answer without a usable token counts as failed, with no message to show.
        // OrderKirimReady therefore never carries an empty token.
        if (token && !token->isEmpty()) co_return OrderKirimReady{*token};
        co_return OrderKirimFailed{};
    }
    // Status 409, Conflict, is the one refusal with an outcome of its own, so it must be tested
    // before the general failure below.
    if (result.failure().statusCode == 409) co_return OrderKirimAlreadyReceived{};
    co_return OrderKirimFailed{result.failure().message};
}

QCoro::Task<ApiResult<Json>> SuppliersRepository::createReport(SupplierReportRequest request) {
    // The shop id is a body field here because the report path has no shop in it. Dates, type and
    // format go out exactly as the caller wrote them.
    const Json body{{"supplier_id", request.supplierId},           {"shop_id", request.shopId},
                    {"from_date", request.fromDate.toStdString()}, {"to_date", request.toDate.toStdString()},
                    {"type", request.type.toStdString()},          {"currency_id", request.currencyId},
                    {"format", request.format.toStdString()}};
    auto call = [body](RequestClient& c) { return c.post(u"api/mobile/suppliers/reports/generate"_s, body); };
    ApiResult<Json> result = co_await api_.call(call, &suppliersRawBody);
    co_return result;
}

QCoro::Task<ApiResult<Paged<SupplierReport>>> SuppliersRepository::reports(qint64 supplierId, int page) {
    // Built by hand because suppliersShopPath would put a shop prefix in front.
    const QString path = u"api/mobile/suppliers/"_s + QString::number(supplierId) + u"/reports"_s;
    const Query query{{u"page"_s, QString::number(page)}};
    auto call = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<Paged<SupplierReport>> result = co_await api_.callOffThread(call, &SupplierReport::pagedFromJson);
    co_return result;
}

QCoro::Task<ApiResult<SupplierReport>> SuppliersRepository::reportById(qint64 reportId) {
    const QString path = u"api/mobile/suppliers/reports/"_s + QString::number(reportId);
    auto call = [path](RequestClient& c) { return c.get(path); };
    // The single report is unwrapped from "data" here, whereas reports gives pagedFromJson the
    // whole answer.
    auto parse = [](const Json& answer) { return SupplierReport::fromJson(suppliersRepoData(answer)); };
    ApiResult<SupplierReport> result = co_await api_.call(call, parse);
    co_return result;
}

QCoro::Task<ApiResult<QString>> SuppliersRepository::downloadFile(QString targetPath, QString url) {
    // plainDownload takes the address before the target, the reverse of this method's own order.
    // Both are QStrings, so the compiler would not notice a swap. The parameters belong to this
    // coroutine and are not used again, so they can be moved.
    ApiResult<QString> result = co_await plainDownload(clock_, std::move(url), std::move(targetPath));
    co_return result;
}

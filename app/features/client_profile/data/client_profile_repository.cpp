/*
 * Builds HTTP requests for a client's card, debts, repayments, SMS, reports, orders and settings,
 * and turns the answers into typed results. Nearly every method follows one path: it composes a
 * relative URL and perhaps a JSON body, wraps them in a lambda that picks the HTTP verb, and
 * awaits api_.call with that lambda and a parser. Writes mostly hand back the raw JSON, while
 * reads go through model parsers, some of them behind a check of the answer's shape. File download
 * takes another route, through plainDownload and the clock. No method here changes a member, so
 * calls depend on each other only through what the server holds.
 */
#include "features/client_profile/data/client_profile_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"
#include "core/network/plain_download.h"
#include "core/shop/strict_json.h"
#include "core/state/container.h"
#include "core/uploads/upload_repository.h"
#include "shared/format/amount_input.h"
#include "shared/models/json_read.h"

#include <QtCore/QDebug>
#include <QtCore/QUrl>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
namespace profilerepo {

// Prefix of the request paths built below, with no slash at either end, so what is appended must
// begin with one. It has static storage, which is why lambdas can use it without capturing it.
const QString api = u"api/mobile"_s;

// Gives plain decimal digits without grouping, so 12345 becomes "12345" and can go straight into a
// path or query.
QString id(qint64 value) { return QString::number(value); }

// Parser for calls whose answer has no model here: it copies the body through without checking its
// shape, so callers must inspect the JSON themselves.
Json rawAnswer(const Json& body) { return body; }

// Turns an unset optional into an explicit JSON null, so assigning the result keeps the key in the
// body. Code that wants the key left out tests the optional itself instead of calling this.
template <class T>
Json orNull(const std::optional<T>& v) {
    if (!v) return nullptr;
    // The choice is made at compile time: text is converted to a UTF-8 std::string first, while
    // other types must convert to Json directly.
    if constexpr (std::is_same_v<T, QString>)
        return v->toStdString();
    else
        return *v;
}

// A reader for answers that must be objects.
template <class T>
auto objectAnswer(T (*read)(const Json&), const char* what) {
    // The lambda keeps the raw pointer behind what, not a copy of the text, so it must outlive the
    // parser. The callers here pass string literals, which live as long as the program.
    return [read, what](const Json& body) { return read(strictjson::requireObject(body, what)); };
}

// An answer object whose "data" must be an object or absent (null counts as absent).
const Json& dataObjectOrEmpty(const Json& body, const char* what) {
    // The returned reference can point inside body, so it must be used while body is alive. The
    // parsers below read it within a single expression and return a value of their own.
    const Json& answer = strictjson::requireObject(body, what);
    if (const Json* data = strictjson::find(answer, "data")) {
        if (!data->is_object()) throw ParseError(std::string(what) + ": \"data\" must be an object");
        return *data;
    }
    // Static so that the reference stays valid after the return. A local object would be gone by
    // the time the caller read it.
    static const Json empty = Json::object();
    return empty;
}

// Drops every entry that is null or the number 0; texts stay, even empty ones.
Json withoutEmpty(Json body) {
    // Erasing invalidates the current iterator, so the loop continues from the one erase returns
    // and steps forward only when the entry is kept. For example {"client_id": 5, "debt_id": null,
    // "days_passed": 0} ends as {"client_id": 5}. A boolean false is not a number and stays.
    for (auto it = body.begin(); it != body.end();) {
        if (it->is_null() || (it->is_number() && it->get<double>() == 0))
            it = body.erase(it);
        else
            ++it;
    }
    return body;
}

// Fills in all five keys, with null for whatever the target leaves unset. Both callers then pass
// the result through withoutEmpty, which removes those nulls. clientFirst changes only which of
// the first two keys is inserted first; the values are the same either way.
Json smsTargetBody(qint64 clientId, const SmsTarget& t, bool clientFirst) {
    Json body = Json::object();
    if (clientFirst) {
        body["client_id"] = clientId;
        body["template_type"] = orNull(t.templateType);
    } else {
        body["template_type"] = orNull(t.templateType);
        body["client_id"] = clientId;
    }
    body["debt_id"] = orNull(t.debtId);
    body["installment_id"] = orNull(t.installmentId);
    body["rental_agreement_id"] = orNull(t.rentalAgreementId);
    return body;
}

// The jobs of an action under "data"."jobs": a missing level is an empty list, a level of
// another kind fails the answer.
QList<SmsJob> jobsFromJson(const Json& body) {
    // The pointers taken below point into body, so the jobs are built as values before this
    // returns. An answer that isn't an object fails here, before the more lenient checks for
    // missing levels.
    const Json& answer = strictjson::requireObject(body, "sms action jobs");
    QList<SmsJob> out;
    const Json* data = strictjson::find(answer, "data");
    if (!data) return out;
    if (!data->is_object()) throw ParseError("sms action jobs: \"data\" must be an object");
    const Json* jobs = strictjson::find(*data, "jobs");
    if (!jobs) return out;
    if (!jobs->is_array()) throw ParseError("sms action jobs: \"jobs\" must be a list");
    // Jobs are appended in the order in which objectElements gives them, without sorting or
    // removing duplicates.
    for (const Json* job : jsonread::objectElements(*jobs)) out.push_back(SmsJob::fromJson(*job));
    return out;
}

}  // namespace profilerepo
}  // namespace

ClientProfileRepository::ClientProfileRepository(ApiClient& api, Clock& clock) : api_(api), clock_(clock) {}

ClientProfileRepository::~ClientProfileRepository() = default;

// ---- The card and totals ----

QCoro::Task<ApiResult<ClientInfo>> ClientProfileRepository::getClientInfo(qint64 clientId, qint64 shopId) {
    using namespace profilerepo;
    // The shop comes before the client in the path, the reverse of the parameter order: client 7
    // in shop 3 gives "api/mobile/clients/3/7". Both are qint64, so swapping them would still
    // compile.
    const QString path = api + u"/clients/"_s + id(shopId) + u'/' + id(clientId);
    // The lambda captures the path by value and so carries its own copy, independent of this
    // method's local. The other requests here capture their path, query and body the same way.
    auto request = [path](RequestClient& c) { return c.get(path); };
    auto parse = objectAnswer(&ClientInfo::fromJson, "client");
    ApiResult<ClientInfo> result = co_await api_.call(request, parse);
    co_return result;
}

QCoro::Task<ApiResult<ClientSummary>> ClientProfileRepository::clientSummary(qint64 clientId, qint64 currencyId) {
    using namespace profilerepo;
    // This path names the client alone, without the shop that the card's path needs.
    const QString path = api + u"/clients/"_s + id(clientId) + u"/summary"_s;
    const Query query{{u"currency_id"_s, id(currencyId)}};
    auto request = [path, query](RequestClient& c) { return c.get(path, query); };
    auto parse = objectAnswer(&ClientSummary::fromJson, "client summary");
    ApiResult<ClientSummary> result = co_await api_.call(request, parse);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::setDebtLimit(qint64 clientId, qint64 currencyId, qint64 shopId,
                                                                   double amount) {
    using namespace profilerepo;
    const QString path = api + u"/clients/"_s + id(shopId) + u'/' + id(clientId) + u"/debt-limit"_s;
    Json body = Json::object();
    body["currency_id"] = currencyId;
    // Amounts given as double go through format::amountJson here, as in the debt and repayment
    // bodies, so that money is written by one rule. Assigning the double directly would bypass it.
    body["debt_limit_amount"] = format::amountJson(amount);
    auto request = [path, body](RequestClient& c) { return c.put(path, body); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::updateClient(qint64 clientId, std::optional<double> latitude,
                                                                   std::optional<QString> localeId,
                                                                   std::optional<double> longitude, QString name,
                                                                   QString phoneNumber, qint64 shopId,
                                                                   ClientUpdateExtras extras) {
    using namespace profilerepo;
    // Same path as getClientInfo and deleteClient; only the verb tells the three apart.
    const QString path = api + u"/clients/"_s + id(shopId) + u'/' + id(clientId);
    Json body = Json::object();
    body["shop_id"] = shopId;
    body["name"] = name.toStdString();
    body["phone_number"] = phoneNumber.toStdString();
    // An unset locale is sent as null, unlike the optional fields further down, which are left out
    // of the body when unset.
    body["locale_id"] = orNull(localeId);
    // Clearing wins over any coordinates passed along with it and sends both keys as null. Without
    // the flag, an unset coordinate is left out, so the body tells "remove the location" from
    // "nothing given".
    if (extras.clearLocation) {
        body["latitude"] = nullptr;
        body["longitude"] = nullptr;
    } else {
        // Each coordinate is tested on its own, so a caller that passes just one sends just one.
        // Passing them as a pair is up to the caller.
        if (latitude) body["latitude"] = *latitude;
        if (longitude) body["longitude"] = *longitude;
    }
    // Three outcomes: null when clearing, the id when one is given, and no key at all otherwise.
    // The clear flag is tested first, so it wins if both are set.
    if (extras.clearPreferredCurrency)
        body["preferred_currency_id"] = nullptr;
    else if (extras.preferredCurrencyId)
        body["preferred_currency_id"] = *extras.preferredCurrencyId;
    // The test is on whether the optional is set, not on its value, so an explicit false is still
    // sent.
    if (extras.showMultiBalance) body["show_multi_balance"] = *extras.showMultiBalance;
    if (extras.sendMultipleBalancesInSms) body["send_multiple_balances_in_sms"] = *extras.sendMultipleBalancesInSms;
    if (extras.address) body["address"] = extras.address->toStdString();
    // Only about is trimmed; the address goes out as typed. A text of nothing but spaces becomes
    // "" and is still sent, because the test looks at the optional and not at the text.
    if (extras.about) body["about"] = extras.about->trimmed().toStdString();
    auto request = [path, body](RequestClient& c) { return c.put(path, body); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<ClientCheck>> ClientProfileRepository::clientCheck(QString phoneNumber, qint64 shopId) {
    using namespace profilerepo;
    Json body = Json::object();
    body["shop_id"] = shopId;
    body["phone_number"] = phoneNumber.toStdString();
    auto request = [body](RequestClient& c) { return c.post(api + u"/clients/check"_s, body); };
    // The answer goes to the model's reader as it is, without the object check that objectAnswer
    // would add in front.
    ApiResult<ClientCheck> result = co_await api_.call(request, &ClientCheck::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<bool>>> ClientProfileRepository::toggleSms(qint64 clientId, qint64 shopId,
                                                                               bool value) {
    using namespace profilerepo;
    Json body = Json::object();
    body["client_id"] = clientId;
    body["shop_id"] = shopId;
    body["sending_sms"] = value;
    auto request = [body](RequestClient& c) { return c.patch(api + u"/clients/toggle-sms"_s, body); };
    // The key looked up in the answer is the one sent in the request, so the two must be changed
    // together. The result is an optional, so callers must handle an answer that yields no value
    // as well as true and false.
    auto parse = [](const Json& answer) { return toggleValueFromJson(answer, "sending_sms"); };
    ApiResult<std::optional<bool>> result = co_await api_.call(request, parse);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<bool>>> ClientProfileRepository::toggleTelegram(qint64 clientId, qint64 shopId,
                                                                                    bool value) {
    using namespace profilerepo;
    Json body = Json::object();
    body["client_id"] = clientId;
    body["shop_id"] = shopId;
    body["sending_telegram_message"] = value;
    auto request = [body](RequestClient& c) { return c.patch(api + u"/clients/toggle-telegram"_s, body); };
    // Same pairing as in toggleSms, but with the Telegram key. The two methods differ in endpoint
    // and key alone.
    auto parse = [](const Json& answer) { return toggleValueFromJson(answer, "sending_telegram_message"); };
    ApiResult<std::optional<bool>> result = co_await api_.call(request, parse);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::toggleBlock(bool blocked, qint64 clientId, qint64 shopId) {
    using namespace profilerepo;
    Json body = Json::object();
    body["shop_id"] = shopId;
    body["client_id"] = clientId;
    body["is_client_blocked"] = blocked;
    auto request = [body](RequestClient& c) { return c.patch(api + u"/clients/toggle-block"_s, body); };
    // Unlike the two toggles above, this returns the raw answer, so the caller gets no parsed flag
    // back.
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::setTargetShop(qint64 clientId, qint64 shopId,
                                                                    std::optional<qint64> targetShopId) {
    using namespace profilerepo;
    const QString path = api + u"/clients/"_s + id(shopId) + u'/' + id(clientId) + u"/target-shop"_s;
    Json body = Json::object();
    // The two shops have different roles: the one in the path locates the client, and the one in
    // the body is the target. An unset target is sent as null rather than left out.
    body["shop_id"] = orNull(targetShopId);
    auto request = [path, body](RequestClient& c) { return c.patch(path, body); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<QList<TelegramHistoryItem>>> ClientProfileRepository::telegramHistory(qint64 clientId) {
    using namespace profilerepo;
    const QString path = api + u"/clients/"_s + id(clientId) + u"/telegram-history"_s;
    // Asks for 50 entries in one request and names no page, so this method offers no way to reach
    // further ones.
    const Query query{{u"per_page"_s, u"50"_s}};
    auto request = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<QList<TelegramHistoryItem>> result = co_await api_.call(request, &TelegramHistoryItem::listFromJson);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::uploadClientImage(qint64 clientId, QString filePath,
                                                                        qint64 shopId) {
    using namespace profilerepo;
    // The file is checked before the form is built, so an unreadable one ends the call with a
    // local failure and no request is sent.
    if (std::optional<ApiFailure> failure = unreadableFileFailure(filePath)) co_return *failure;
    const QString path = api + u"/clients/"_s + id(shopId) + u'/' + id(clientId) + u"/upload-image"_s;
    MultipartForm form;
    form.addFilePath(u"image"_s, filePath, fileNameOf(filePath));
    // The form travels as a POST and names the intended verb in a field, a method-override
    // convention known from web frameworks such as Laravel. Switching the call to PATCH would also
    // change how the multipart body is sent.
    form.add(u"_method"_s, u"PATCH"_s);
    auto request = [path, form](RequestClient& c) { return c.post(path, form); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::deleteClient(qint64 clientId, qint64 shopId) {
    using namespace profilerepo;
    const QString path = api + u"/clients/"_s + id(shopId) + u'/' + id(clientId);
    auto request = [path](RequestClient& c) { return c.del(path); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

// ---- History and entries ----

QCoro::Task<ApiResult<HistoryPage>> ClientProfileRepository::history(qint64 clientId, HistoryQuery query) {
    using namespace profilerepo;
    const QString path = api + u"/clients/history/"_s + id(clientId);
    // The page number travels in the query string while the filters travel in the JSON body, so
    // paging through a list means repeating the same filters with another page.
    const Query page{{u"page"_s, QString::number(query.page)}};
    Json body = Json::object();
    body["is_cancelled"] = query.cancelled;
    body["from_date"] = query.fromDate.toStdString();
    body["to_date"] = query.toDate.toStdString();
    // With no currency chosen the key is still present, as null. The dates are likewise always
    // sent, even when they are empty texts.
    body["currency_id"] = orNull(query.currencyId);
    // This is a GET with a body as well as a query, so it uses the general send call, unlike the
    // plain reads that use get.
    auto request = [path, page, body](RequestClient& c) { return c.send("GET", path, body, page, {}); };
    ApiResult<HistoryPage> result = co_await api_.call(request, &HistoryPage::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<TransactionDetails>> ClientProfileRepository::debtDetails(qint64 debtId) {
    using namespace profilerepo;
    const QString path = api + u"/debts/"_s + id(debtId);
    auto request = [path](RequestClient& c) { return c.get(path); };
    auto parse = objectAnswer(&TransactionDetails::fromJson, "debt");
    ApiResult<TransactionDetails> result = co_await api_.call(request, parse);
    co_return result;
}

QCoro::Task<ApiResult<TransactionDetails>> ClientProfileRepository::repaymentDetails(qint64 repaymentId) {
    using namespace profilerepo;
    const QString path = api + u"/repayments/"_s + id(repaymentId);
    auto request = [path](RequestClient& c) { return c.get(path); };
    // Repayments are read into the same type as debts; the label is what differs, so a shape error
    // names the right kind of entry.
    auto parse = objectAnswer(&TransactionDetails::fromJson, "repayment");
    ApiResult<TransactionDetails> result = co_await api_.call(request, parse);
    co_return result;
}

// Builds one body for two styles of request. With pageForm, deadline and description are always
// present, as "" when there is nothing to say; without it, an unset deadline and an empty
// description are left out. Most other optional fields are sent only when set, in both styles.
Json debtStoreBody(const DebtStoreRequest& d) {
    Json body = Json::object();
    if (d.baseAmount) body["base_amount"] = format::amountJson(*d.baseAmount);
    if (d.pageForm) body["deadline"] = d.deadline.value_or(QString()).toStdString();
    // Two levels are tested: the outer one decides whether the key is sent at all, the inner one
    // whether there is a list to send. Outer set with inner empty gives "amounts": [], and outer
    // unset gives no key. Payments work the same way.
    if (d.amounts) body["amounts"] = *d.amounts ? **d.amounts : Json::array();
    if (d.payments) body["payments"] = *d.payments ? **d.payments : Json::array();
    if (d.clientId) body["client_id"] = *d.clientId;
    if (d.pageForm) body["description"] = d.description.toStdString();
    body["currency_id"] = d.currencyId;
    if (d.salesListId) body["sales_calc_list_id"] = *d.salesListId;
    // The two tests differ: the description is skipped when its text is empty, while a deadline
    // that is set is sent even if its text is empty.
    if (!d.pageForm) {
        if (!d.description.isEmpty()) body["description"] = d.description.toStdString();
        if (d.deadline) body["deadline"] = d.deadline->toStdString();
    }
    // With a payment the type and paid_amount always go together, and an unknown amount is written
    // as null. Without a payment neither key appears.
    if (d.payment) {
        body["payment_type"] = d.payment->type.toStdString();
        if (d.payment->paidAmount)
            body["paid_amount"] = format::amountJson(*d.payment->paidAmount);
        else
            body["paid_amount"] = nullptr;
    }
    // The emptiness test also guards first(), which must not be called on an empty list. For ids 4
    // and 9 the page form sends image_ids [4, 9] and image_id 4; the other style sends image_id 4
    // alone, so the second image is not included.
    if (!d.imageIds.isEmpty()) {
        if (d.pageForm) {
            Json ids = Json::array();
            for (qint64 image : d.imageIds) ids.push_back(image);
            body["image_ids"] = ids;
        }
        body["image_id"] = d.imageIds.first();
    }
    if (d.voiceId) body["voice_id"] = *d.voiceId;
    if (d.clientShopId) body["client_shop_id"] = *d.clientShopId;
    return body;
}

// The shop id reaches the server through this path, since debtStoreBody writes no shop_id. A
// caller must therefore use the two functions together with the same shop.
QString debtStoreEndpoint(qint64 shopId) { return profilerepo::api + u"/debts/store/"_s + profilerepo::id(shopId); }

QCoro::Task<ApiResult<Json>> ClientProfileRepository::addDebt(NewDebt debt) {
    using namespace profilerepo;
    // Sets only the fields that NewDebt provides; amounts, payments, payment and the sales list
    // keep the defaults of DebtStoreRequest.
    DebtStoreRequest store;
    store.shopId = debt.shopId;
    // Selects the style that always sends deadline and description and that lists every image id.
    store.pageForm = true;
    store.baseAmount = debt.amount;
    store.clientId = debt.clientId;
    store.currencyId = debt.currencyId;
    store.description = debt.description;
    store.deadline = debt.deadline;
    store.imageIds = debt.imageIds;
    store.voiceId = debt.voiceId;
    store.clientShopId = debt.clientShopId;
    const QString path = debtStoreEndpoint(debt.shopId);
    const Json body = debtStoreBody(store);
    auto request = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::addRepayment(NewRepayment repayment) {
    using namespace profilerepo;
    const QString path = api + u"/repayments/store/"_s + id(repayment.shopId);
    Json body = Json::object();
    // The shop is sent in the body as well as in the path, unlike when storing a debt. Both come
    // from the same field, so they can't disagree.
    body["shop_id"] = repayment.shopId;
    body["amount"] = format::amountJson(repayment.amount);
    body["client_id"] = repayment.clientId;
    body["description"] = repayment.description.toStdString();
    body["currency_id"] = repayment.currencyId;
    if (repayment.imageId) body["image_id"] = *repayment.imageId;
    if (repayment.voiceId) body["voice_id"] = *repayment.voiceId;
    if (repayment.clientShopId) body["client_shop_id"] = *repayment.clientShopId;
    // An empty payment type counts as unset and is left out, so the server never receives "" for
    // it from here. The description above has no such test and is sent even when empty.
    if (repayment.paymentType && !repayment.paymentType->isEmpty())
        body["payment_type"] = repayment.paymentType->toStdString();
    if (repayment.debtId) body["debt_id"] = *repayment.debtId;
    auto request = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<SmsPreCalc>> ClientProfileRepository::smsPreCalculate(qint64 amount, qint64 clientId,
                                                                            qint64 shopId, QString templateType) {
    using namespace profilerepo;
    Json body = Json::object();
    body["shop_id"] = shopId;
    body["client_id"] = clientId;
    body["template_type"] = templateType.toStdString();
    // The amount is already a whole number here, so it goes in directly without
    // format::amountJson.
    body["amount"] = amount;
    auto request = [body](RequestClient& c) { return c.post(api + u"/sms/pre-calculate"_s, body); };
    ApiResult<SmsPreCalc> result = co_await api_.call(request, &SmsPreCalc::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::updateDebtDescription(qint64 clientId, qint64 debtId,
                                                                            std::optional<QString> description,
                                                                            qint64 shopId) {
    using namespace profilerepo;
    const QString path = api + u"/shop/"_s + id(shopId) + u"/client/"_s + id(clientId) + u"/debt/"_s + id(debtId) +
                         u"/update-description"_s;
    Json body = Json::object();
    // An unset description is sent as null and an empty one as "", so the two remain distinct in
    // the request.
    body["description"] = orNull(description);
    auto request = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::updateRepaymentDescription(qint64 clientId,
                                                                                 std::optional<QString> description,
                                                                                 qint64 repaymentId, qint64 shopId) {
    using namespace profilerepo;
    // Mirrors the debt version, with the repayment's own segment and id. The parameter order
    // differs, though: here the description comes before the entry id.
    const QString path = api + u"/shop/"_s + id(shopId) + u"/client/"_s + id(clientId) + u"/repayment/"_s +
                         id(repaymentId) + u"/update-description"_s;
    Json body = Json::object();
    body["description"] = orNull(description);
    auto request = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<QString>>> ClientProfileRepository::updateDebtDeadline(qint64 clientId,
                                                                                           qint64 debtId,
                                                                                           QString newDeadline,
                                                                                           qint64 shopId) {
    using namespace profilerepo;
    const QString path = api + u"/debts/update/deadline/"_s + id(debtId);
    Json body = Json::object();
    body["shop_id"] = shopId;
    body["client_id"] = clientId;
    // The deadline text is passed on as given, with no parsing or check of its format, so the
    // caller must supply what the server expects.
    body["new_deadline"] = newDeadline.toStdString();
    auto request = [path, body](RequestClient& c) { return c.post(path, body); };
    // The result is the optional message taken from the answer, not the new deadline, so a caller
    // that shows the date must keep its own copy or reload the debt.
    ApiResult<std::optional<QString>> result = co_await api_.call(request, &messageFromJson);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::resendDebtSms(qint64 debtId, qint64 shopId) {
    using namespace profilerepo;
    // The shop precedes the entry in the path, again the reverse of the parameter order: debt 8 in
    // shop 3 ends in "/3/8". Resending and cancelling, for debts and repayments alike, share this
    // layout and post without a body.
    const QString path = api + u"/debts/resend-sms/"_s + id(shopId) + u'/' + id(debtId);
    auto request = [path](RequestClient& c) { return c.post(path); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::resendRepaymentSms(qint64 repaymentId, qint64 shopId) {
    using namespace profilerepo;
    const QString path = api + u"/repayments/resend-sms/"_s + id(shopId) + u'/' + id(repaymentId);
    auto request = [path](RequestClient& c) { return c.post(path); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::cancelDebt(qint64 debtId, qint64 shopId) {
    using namespace profilerepo;
    const QString path = api + u"/debts/cancel/"_s + id(shopId) + u'/' + id(debtId);
    auto request = [path](RequestClient& c) { return c.post(path); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::cancelRepayment(qint64 repaymentId, qint64 shopId) {
    using namespace profilerepo;
    const QString path = api + u"/repayments/cancel/"_s + id(shopId) + u'/' + id(repaymentId);
    auto request = [path](RequestClient& c) { return c.post(path); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

// ---- SMS ----

QCoro::Task<ApiResult<QList<SmsTemplate>>> ClientProfileRepository::smsTemplates() {
    using namespace profilerepo;
    auto request = [](RequestClient& c) { return c.get(api + u"/sms/templates"_s); };
    ApiResult<QList<SmsTemplate>> result = co_await api_.call(request, &SmsTemplate::listFromJson);
    co_return result;
}

QCoro::Task<ApiResult<Paged<SmsAction>>> ClientProfileRepository::smsActions(qint64 clientId) {
    using namespace profilerepo;
    // The same path serves sendSms: a GET lists the client's actions and a POST creates one.
    const QString path = api + u"/sms/client/"_s + id(clientId) + u"/actions"_s;
    auto request = [path](RequestClient& c) { return c.get(path); };
    ApiResult<Paged<SmsAction>> result = co_await api_.call(request, &SmsAction::pagedFromJson);
    co_return result;
}

QCoro::Task<ApiResult<SmsAction>> ClientProfileRepository::smsActionDetails(qint64 actionId, qint64 clientId) {
    using namespace profilerepo;
    const QString path = api + u"/sms/client/"_s + id(clientId) + u"/actions/"_s + id(actionId);
    auto request = [path](RequestClient& c) { return c.get(path); };
    // An answer without "data" is read as an empty object, so the model's reader decides what to
    // do about the missing fields. A "data" of another kind throws instead.
    auto parse = [](const Json& body) { return SmsAction::fromJson(dataObjectOrEmpty(body, "sms action")); };
    ApiResult<SmsAction> result = co_await api_.call(request, parse);
    co_return result;
}

QCoro::Task<ApiResult<QList<SmsJob>>> ClientProfileRepository::smsActionJobs(qint64 actionId, qint64 clientId) {
    using namespace profilerepo;
    const QString path = api + u"/sms/client/"_s + id(clientId) + u"/actions/"_s + id(actionId) + u"/jobs"_s;
    auto request = [path](RequestClient& c) { return c.get(path); };
    ApiResult<QList<SmsJob>> result = co_await api_.call(request, &jobsFromJson);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::cancelSmsAction(qint64 actionId, qint64 clientId) {
    using namespace profilerepo;
    const QString path = api + u"/sms/client/"_s + id(clientId) + u"/actions/"_s + id(actionId) + u"/cancel"_s;
    auto request = [path](RequestClient& c) { return c.post(path); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::resendSmsAction(qint64 actionId, qint64 clientId) {
    using namespace profilerepo;
    const QString path = api + u"/sms/client/"_s + id(clientId) + u"/actions/"_s + id(actionId) + u"/resend"_s;
    auto request = [path](RequestClient& c) { return c.post(path); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<QList<ClientSmsDebt>>> ClientProfileRepository::smsDebts(qint64 clientId) {
    using namespace profilerepo;
    const QString path = api + u"/sms/client/"_s + id(clientId) + u"/debts"_s;
    auto request = [path](RequestClient& c) { return c.get(path); };
    ApiResult<QList<ClientSmsDebt>> result = co_await api_.call(request, &ClientSmsDebt::listFromJson);
    co_return result;
}

QCoro::Task<ApiResult<QList<ClientSmsInstallment>>> ClientProfileRepository::smsInstallments(qint64 clientId) {
    using namespace profilerepo;
    const QString path = api + u"/sms/client/"_s + id(clientId) + u"/installments"_s;
    auto request = [path](RequestClient& c) { return c.get(path); };
    ApiResult<QList<ClientSmsInstallment>> result = co_await api_.call(request, &ClientSmsInstallment::listFromJson);
    co_return result;
}

QCoro::Task<ApiResult<QList<ClientSmsRental>>> ClientProfileRepository::smsRentalAgreements(qint64 clientId) {
    using namespace profilerepo;
    const QString path = api + u"/sms/client/"_s + id(clientId) + u"/rental-agreements"_s;
    auto request = [path](RequestClient& c) { return c.get(path); };
    ApiResult<QList<ClientSmsRental>> result = co_await api_.call(request, &ClientSmsRental::listFromJson);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::sendSms(qint64 clientId, SmsTarget target) {
    using namespace profilerepo;
    const QString path = api + u"/sms/client/"_s + id(clientId) + u"/actions"_s;
    // Unset links are removed rather than sent as null, and an id of 0 counts as unset too. A
    // target with just a debt id of 12 and a template type yields template_type, client_id and
    // debt_id.
    const Json body = withoutEmpty(smsTargetBody(clientId, target, false));
    auto request = [path, body](RequestClient& c) { return c.post(path, body); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<QString>>> ClientProfileRepository::previewSms(qint64 clientId,
                                                                                   SmsPreviewRequest preview) {
    using namespace profilerepo;
    const QString path = api + u"/sms/client/"_s + id(clientId) + u"/preview"_s;
    Json body = smsTargetBody(clientId, preview.target, true);
    body["days_to_deadline"] = orNull(preview.daysToDeadline);
    body["days_passed"] = orNull(preview.daysPassed);
    // Stripping must come after the two day counts are added, or their nulls would stay in the
    // body. A numeric day count of 0 is dropped just like an unset one.
    body = withoutEmpty(std::move(body));
    auto request = [path, body](RequestClient& c) { return c.post(path, body); };
    auto parse = [](const Json& answer) {
        // The text is read from "data"."preview" into a value of its own, so nothing refers to the
        // answer once the parser returns.
        return jsonread::readOptText(dataObjectOrEmpty(answer, "sms preview"), "preview");
    };
    ApiResult<std::optional<QString>> result = co_await api_.call(request, parse);
    co_return result;
}

QCoro::Task<ApiResult<ShopSmsSettings>> ClientProfileRepository::shopSmsSettings(qint64 shopId) {
    using namespace profilerepo;
    const QString path = api + u"/shops/"_s + id(shopId) + u"/sms-settings"_s;
    auto request = [path](RequestClient& c) { return c.get(path); };
    ApiResult<ShopSmsSettings> result = co_await api_.call(request, &ShopSmsSettings::fromJson);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::updateShopSmsSettings(ShopSmsSettingsUpdate settings) {
    using namespace profilerepo;
    const QString path = api + u"/shops/"_s + id(settings.shopId) + u"/sms-settings"_s;
    Json body = Json::object();
    body["send_sms_before_deadline"] = settings.sendSmsBeforeDeadline;
    body["send_sms_on_deadline"] = settings.sendSmsOnDeadline;
    body["send_sms_after_deadline"] = settings.sendSmsAfterDeadline;
    // Unset values stay in this body as nulls, and a 0 is sent too, because withoutEmpty is not
    // applied here. Adding it would change what the server receives for a cleared setting.
    body["days_to_deadline"] = orNull(settings.daysToDeadline);
    body["days_passed"] = orNull(settings.daysPassed);
    body["sms_time"] = orNull(settings.smsTime);
    auto request = [path, body](RequestClient& c) { return c.put(path, body); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

// ---- Reports ----

QCoro::Task<ApiResult<Paged<ClientReport>>> ClientProfileRepository::reports(qint64 clientId, int page) {
    using namespace profilerepo;
    const QString path = api + u"/clients/"_s + id(clientId) + u"/reports"_s;
    // The page is forwarded without a range check, so the caller chooses valid numbers.
    const Query query{{u"page"_s, QString::number(page)}};
    auto request = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<Paged<ClientReport>> result = co_await api_.call(request, &ClientReport::pagedFromJson);
    co_return result;
}

QCoro::Task<ApiResult<ClientReport>> ClientProfileRepository::reportById(qint64 reportId) {
    using namespace profilerepo;
    const QString path = api + u"/clients/reports/"_s + id(reportId);
    auto request = [path](RequestClient& c) { return c.get(path); };
    // Unwraps "data" in the same way as smsActionDetails: a missing or null level gives the reader
    // an empty object.
    auto parse = [](const Json& body) { return ClientReport::fromJson(dataObjectOrEmpty(body, "report")); };
    ApiResult<ClientReport> result = co_await api_.call(request, parse);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::createReport(NewReport report) {
    using namespace profilerepo;
    Json body = Json::object();
    body["client_id"] = report.clientId;
    body["shop_id"] = report.shopId;
    body["from_date"] = report.fromDate.toStdString();
    body["to_date"] = report.toDate.toStdString();
    body["type"] = report.type.toStdString();
    // The currency is the one optional field here, and it is sent as null when unset. The other
    // fields are always written, with empty texts passed on unchanged.
    body["currency_id"] = orNull(report.currencyId);
    body["format"] = report.format.toStdString();
    auto request = [body](RequestClient& c) { return c.post(api + u"/clients/reports/generate"_s, body); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<std::optional<QString>>> ClientProfileRepository::reportDownloadUrl(qint64 reportId) {
    using namespace profilerepo;
    const QString path = api + u"/clients/reports/"_s + id(reportId) + u"/details"_s;
    auto request = [path](RequestClient& c) { return c.get(path); };
    // Gives an optional link, so the caller must check that there is one before passing it to
    // downloadFile.
    ApiResult<std::optional<QString>> result = co_await api_.call(request, &downloadUrlFromJson);
    co_return result;
}

QCoro::Task<ApiResult<QString>> ClientProfileRepository::downloadFile(QString targetPath, QString url) {
    // Bypasses api_ and its parsers. The argument order flips between the two calls, and since
    // both are QString a mix-up would compile. Moving is fine because the coroutine owns its
    // by-value parameters and doesn't use them again.
    co_return co_await plainDownload(clock_, std::move(url), std::move(targetPath));
}

// ---- Orders and linked-client settings ----

QCoro::Task<ApiResult<QList<ClientOrder>>> ClientProfileRepository::clientOrders(qint64 clientId, qint64 shopId) {
    using namespace profilerepo;
    const QString path = api + u"/shops/"_s + id(shopId) + u"/user-orders/incoming"_s;
    // The orders come from the shop's incoming list, narrowed to one client by client_id. The four
    // statuses and page 1 are fixed, so orders on later pages are not fetched.
    const Query query{
        {u"status"_s, u"pending,accepted,rejected,cancelled"_s}, {u"page"_s, u"1"_s}, {u"client_id"_s, id(clientId)}};
    auto request = [path, query](RequestClient& c) { return c.get(path, query); };
    ApiResult<QList<ClientOrder>> result = co_await api_.call(request, &ClientOrder::listFromJson);
    co_return result;
}

QCoro::Task<ApiResult<Json>> ClientProfileRepository::setOrderStatus(OrderStatusChange change) {
    using namespace profilerepo;
    const QString path =
        api + u"/shops/"_s + id(change.shopId) + u"/user-orders/"_s + id(change.orderId) + u"/status"_s;
    Json body = Json::object();
    body["status"] = change.status.toStdString();
    // Payment type and comment are left out when unset, but an empty text that is set is still
    // sent.
    if (change.paymentType) body["payment_type"] = change.paymentType->toStdString();
    if (change.comment) body["comment"] = change.comment->toStdString();
    auto request = [path, body](RequestClient& c) { return c.patch(path, body); };
    ApiResult<Json> result = co_await api_.call(request, &rawAnswer);
    co_return result;
}

QCoro::Task<ApiResult<ClientTransactionSettings>> ClientProfileRepository::transactionSettings(
    qint64 clientId, qint64 shopId, TransactionSettingsChange change) {
    using namespace profilerepo;
    const QString path = api + u"/shops/"_s + id(shopId) + u"/clients/"_s + id(clientId) + u"/transaction-settings"_s;
    // One method covers three actions, tested in this order: cancelling a request, reading when no
    // key is given, and changing one setting. If cancelRequest is set, any key and value in the
    // change are ignored. All three answers are parsed into the same settings type, so callers can
    // handle them alike.
    if (change.cancelRequest) {
        auto request = [path](RequestClient& c) { return c.del(path + u"/request"_s); };
        ApiResult<ClientTransactionSettings> result = co_await api_.call(request, &ClientTransactionSettings::fromJson);
        co_return result;
    }
    if (!change.key) {
        auto request = [path](RequestClient& c) { return c.get(path); };
        ApiResult<ClientTransactionSettings> result = co_await api_.call(request, &ClientTransactionSettings::fromJson);
        co_return result;
    }
    Json body = Json::object();
    // The key's name comes from the caller, so the body holds exactly one setting per call. An
    // unset value is sent as null: a key "x" without a value gives {"x": null}.
    body[change.key->toStdString()] = orNull(change.value);
    auto request = [path, body](RequestClient& c) { return c.patch(path, body); };
    ApiResult<ClientTransactionSettings> result = co_await api_.call(request, &ClientTransactionSettings::fromJson);
    co_return result;
}

const ServiceProvider<ClientProfileRepository> clientProfileRepositoryProvider([](Ref ref) {
    // The API client and the clock are read from the container when the repository is built, and
    // the new object is handed over as a unique_ptr.
    return std::make_unique<ClientProfileRepository>(ref.read(apiClientProvider), ref.read(clockProvider));
});

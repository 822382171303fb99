/*
 * Fetches the operation reports and the seller's permission map of one shop and turns the answers
 * into records or a failure. A sales page comes from a single request, read inside the API call.
 * Returns and write-offs take two requests, list and totals, which are combined only once both
 * have succeeded. The path and query helpers hold the wire format, so the loading coroutines deal
 * only with order and errors.
 */
#include "features/operation_reports/data/operation_reports_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_client_provider.h"
#include "core/network/parse_error.h"
#include "core/state/container.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace opreports {

namespace {

// Checks only the outer shape and keeps a copy of its own, because the list and the totals are
// read together later, after both calls have finished.
std::shared_ptr<const Json> reportObjectBody(const Json& body) {
    if (!body.is_object()) throw ParseError("report: the answer is no object");
    return std::make_shared<Json>(body);
}

// Expects {"data":{"permissions":{…}}} and returns the inner map. A missing map throws, so it is
// not mistaken for a seller with no rights; an empty map passes.
std::shared_ptr<const Json> reportPermissionsOf(const Json& body) {
    const auto data = body.is_object() ? body.find("data") : body.end();
    // The order of the tests matters: the iterator may be dereferenced only after it is known not
    // to be the end.
    if (!body.is_object() || data == body.end() || !data->is_object()) throw ParseError("permissions: no data");
    const auto map = data->find("permissions");
    if (map == data->end() || !map->is_object()) throw ParseError("permissions: no permissions object");
    return std::make_shared<Json>(*map);
}

}  // namespace

QString OperationReportsRepository::salesPath(qint64 shopId) {
    return u"api/mobile/monitoring/"_s + QString::number(shopId) + u"/product-statistics/sales"_s;
}
QString OperationReportsRepository::returnsPath(qint64 shopId) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + u"/returns"_s;
}
// Built on returnsPath, so a change there moves the summary address too.
QString OperationReportsRepository::returnsSummaryPath(qint64 shopId) { return returnsPath(shopId) + u"/summary"_s; }
QString OperationReportsRepository::permissionsPath(qint64 shopId) {
    return u"api/mobile/shops/"_s + QString::number(shopId) + u"/permissions"_s;
}

// The part shared by all report requests. An optional filter that is not set leaves its key out
// altogether.
Query OperationReportsRepository::query(qint64 currencyId, const QString& startDate, const QString& endDate, int page,
                                        const std::optional<QString>& kind,
                                        const std::optional<QString>& paymentMethod) {
    Query q{{u"currency_id"_s, QString::number(currencyId)},
            {u"start_date"_s, startDate},
            {u"end_date"_s, endDate},
            {u"page"_s, QString::number(page)},
            {u"per_page"_s, QString::number(reportPageSize)}};
    if (kind) q.append({u"kind"_s, *kind});
    // The service's name for the "other" payment key is "unknown"; the remaining keys, such as
    // "bank_account", go out unchanged.
    if (paymentMethod) q.append({u"payment_method"_s, *paymentMethod == u"other" ? u"unknown"_s : *paymentMethod});
    return q;
}

// The texts are taken by value so that the coroutine owns them while it is suspended.
// currencyOption and paymentMethod affect sales only; the other types ignore them.
QCoro::Task<ApiResult<OperationReportPageData>> OperationReportsRepository::load(
    qint64 shopId, OperationReportType type, qint64 currencyId, std::optional<QString> currencyOption,
    std::optional<QString> paymentMethod, QString startDate, QString endDate, int page) {
    if (type == OperationReportType::sales) {
        Query q = query(currencyId, startDate, endDate, page, std::nullopt, paymentMethod);
        // Totals are requested with the first page only; page 2 sends "0".
        q.append({u"include_summary"_s, page == 1 ? u"1"_s : u"0"_s});
        if (currencyOption) q.append({u"currency_option"_s, *currencyOption});
        const QString path = salesPath(shopId);
        // Captures copies, so the request does not depend on the locals around it.
        auto call = [path, q](RequestClient& c) { return c.get(path, q); };
        ApiResult<OperationReportPageData> result = co_await api_.call(call, &OperationReportPageData::fromSalesJson);
        co_return result;
    }
    const Query q = query(currencyId, startDate, endDate, page, reportKind(type), std::nullopt);
    const QString listPath = returnsPath(shopId);
    const QString summaryPath = returnsSummaryPath(shopId);
    auto listCall = [listPath, q](RequestClient& c) { return c.get(listPath, q); };
    // Uses the same query as the list, so kind, currency and dates agree between rows and totals.
    auto summaryCall = [summaryPath, q](RequestClient& c) { return c.get(summaryPath, q); };
    // Both go out before either is awaited.
    QCoro::Task<ApiResult<std::shared_ptr<const Json>>> listing = api_.call(listCall, &reportObjectBody);
    QCoro::Task<ApiResult<std::shared_ptr<const Json>>> totalling = api_.call(summaryCall, &reportObjectBody);
    ApiResult<std::shared_ptr<const Json>> list = co_await std::move(listing);
    ApiResult<std::shared_ptr<const Json>> summary = co_await std::move(totalling);
    // Both answers are in by now; if both failed, the list's failure is the one reported.
    if (list.isFailure()) co_return ApiResult<OperationReportPageData>::fail(list.failure());
    if (summary.isFailure()) co_return ApiResult<OperationReportPageData>::fail(summary.failure());
    // Read like the sales page: a document without a numeric id or a text in an integer field
    // fails the page with the general message.
    try {
        // Done here and not in a call's reader, since each reader sees one answer and the rows
        // need the currency of the totals.
        co_return ApiResult<OperationReportPageData>::success(
            OperationReportPageData::fromReturnsJson(*list.data(), *summary.data()));
    } catch (const std::exception&) {
        co_return ApiResult<OperationReportPageData>::fail(ApiFailure::unknownFailure());
    }
}

// Hands back the raw map; OperationReportsAccess::fromPermissions is what reads rights from such a
// map.
QCoro::Task<ApiResult<std::shared_ptr<const Json>>> OperationReportsRepository::sellerPermissions(qint64 shopId) {
    const QString path = permissionsPath(shopId);
    auto call = [path](RequestClient& c) { return c.get(path); };
    ApiResult<std::shared_ptr<const Json>> result = co_await api_.call(call, &reportPermissionsOf);
    co_return result;
}

const ServiceProvider<OperationReportsRepository> operationReportsRepositoryProvider([](Ref ref) {
    return std::make_unique<OperationReportsRepository>(ref.read(apiClientProvider));
});

}  // namespace opreports

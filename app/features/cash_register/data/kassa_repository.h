#pragma once
// The cash register's REST client: one coroutine per endpoint on ApiClient::call, reading with
// the cash register's models. It keeps nothing between calls; the shop id is the caller's.
// Every request body is built here; on the wire the expense kind of a "type" is "expence".
#include "core/network/api_result.h"
#include "core/network/request_types.h"
#include "core/state/provider.h"
#include "features/cash_register/data/kassa_models.h"
#include "features/cash_register/data/kassa_period.h"

#include <qcoro/qcorotask.h>

#include <optional>

class ApiClient;

inline constexpr int kassaPerPage = 20;

// A page of the incomes or expenses; a category's rows carry neither group nor period.
struct KassaListRequest {
    qint64 currencyId = 1;
    bool incomes = false;
    int page = 1;
    qint64 shopId = 0;
    std::optional<qint64> categoryId;
    std::optional<QString> paymentGroup;
    Query periodQuery;  // KassaRange::toListQuery
};

// What the entry form sends for a new or changed income or expense.
struct KassaEntry {
    double amount = 0;
    qint64 currencyId = 1;
    qint64 categoryId = 0;
    QString description;  // trimmed here
    QString paymentType = QStringLiteral("cash");
    bool operator==(const KassaEntry&) const = default;
};

// The two kinds a backfill books into the cash register.
inline constexpr QStringView kassaBackfillRepayments = u"repayments";
inline constexpr QStringView kassaBackfillSupplierPayments = u"supplier-chiqim";

class KassaRepository {
public:
    explicit KassaRepository(ApiClient& api) : api_(api) {}

    QCoro::Task<ApiResult<KassaPage>> getTransactions(KassaListRequest request);
    QCoro::Task<ApiResult<IncomesBalance>> getIncomesBalance(qint64 currencyId, std::optional<QString> paymentGroup,
                                                             Query periodQuery, qint64 shopId);
    QCoro::Task<ApiResult<ExpensesBalance>> getExpensesBalance(qint64 currencyId, std::optional<QString> paymentGroup,
                                                               Query periodQuery, qint64 shopId);
    // period: "week", "month" or "year"; date: the anchor day, "yyyy-MM-dd".
    QCoro::Task<ApiResult<KassaTimeline>> getTimeline(qint64 currencyId, QString date, QString period, qint64 shopId);
    QCoro::Task<ApiResult<KassaSummary>> getCategoriesSummary(qint64 currencyId, bool incomes, KassaStatsQuery query,
                                                              qint64 shopId);
    QCoro::Task<ApiResult<KassaChart>> getChart(qint64 currencyId, bool incomes, KassaStatsQuery query, qint64 shopId);
    QCoro::Task<ApiResult<KassaShopInfo>> getShopInfo(qint64 shopId);
    // The rights object, empty when the answer holds none: read it with KassaPermissions::fromJson.
    QCoro::Task<ApiResult<Json>> getPermissions(qint64 shopId);
    QCoro::Task<ApiResult<QList<KassaCategory>>> getIncomeCategories(qint64 shopId);
    QCoro::Task<ApiResult<QList<KassaCategory>>> getExpenseCategoriesExpenses(qint64 shopId);
    // color: "#RRGGBB", empty to send none. None: done, but the answer named no category.
    QCoro::Task<ApiResult<std::optional<KassaCategory>>> createCategory(QString color, bool income, QString name,
                                                                        qint64 shopId);
    QCoro::Task<ApiResult<std::optional<KassaCategory>>> updateCategory(qint64 categoryId, QString color, bool income,
                                                                        QString name, qint64 shopId);
    QCoro::Task<ApiResult<Unit>> deleteCategory(qint64 categoryId, bool income, qint64 shopId);
    QCoro::Task<ApiResult<Unit>> create(KassaEntry entry, bool income, qint64 shopId);
    // None: done, but the answer held no record.
    QCoro::Task<ApiResult<std::optional<KassaDetail>>> update(KassaEntry entry, qint64 recordId, bool income,
                                                              qint64 shopId);
    QCoro::Task<ApiResult<std::optional<KassaDetail>>> getDetail(qint64 recordId, bool income, qint64 shopId);
    // The service's message, when it sent one.
    QCoro::Task<ApiResult<std::optional<QString>>> remove(qint64 recordId, bool income, qint64 shopId);
    // Only the switches given are sent.
    QCoro::Task<ApiResult<Unit>> updateKassaSync(std::optional<bool> repaymentsEnabled, qint64 shopId,
                                                 std::optional<bool> supplierChiqimEnabled);
    // How many records were booked; 0 unless the answer's "synced" is a number.
    QCoro::Task<ApiResult<qint64>> backfillKassaSync(QString kind, qint64 shopId);

private:
    ApiClient& api_;
};

extern const ServiceProvider<KassaRepository> kassaRepositoryProvider;

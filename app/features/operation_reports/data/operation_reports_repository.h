#pragma once
// The report pages of one shop: sales from the monitoring endpoint in one call, returns and
// write-offs from the returns list and its totals, asked at once; and a seller's rights.
#include "core/network/api_result.h"
#include "core/network/request_types.h"
#include "core/state/provider.h"
#include "features/operation_reports/data/operation_reports_models.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiClient;

namespace opreports {

inline constexpr int reportPageSize = 20;

class OperationReportsRepository {
public:
    explicit OperationReportsRepository(ApiClient& api) : api_(api) {}

    // The payment method goes only with sales; "other" is sent as "unknown".
    QCoro::Task<ApiResult<OperationReportPageData>> load(qint64 shopId, OperationReportType type, qint64 currencyId,
                                                         std::optional<QString> currencyOption,
                                                         std::optional<QString> paymentMethod, QString startDate,
                                                         QString endDate, int page);
    // The "data"."permissions" object.
    QCoro::Task<ApiResult<std::shared_ptr<const Json>>> sellerPermissions(qint64 shopId);

    static Query query(qint64 currencyId, const QString& startDate, const QString& endDate, int page,
                       const std::optional<QString>& kind, const std::optional<QString>& paymentMethod);
    static QString salesPath(qint64 shopId);
    static QString returnsPath(qint64 shopId);
    static QString returnsSummaryPath(qint64 shopId);
    static QString permissionsPath(qint64 shopId);

private:
    ApiClient& api_;
};

extern const ServiceProvider<OperationReportsRepository> operationReportsRepositoryProvider;

}  // namespace opreports

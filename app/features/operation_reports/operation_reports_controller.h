#pragma once
// The reports' state: one holder per report view (its period and type) that reads the first
// page with its totals and appends further pages, only the newest answer landing; the user's
// report rights in the selected shop; and the hook that opens a sale's receipt.
#include "core/network/api_result.h"
#include "core/state/notifier.h"
#include "features/operation_reports/data/operation_reports_repository.h"
#include "features/transactions_feed/transactions_feed_controller.h"

#include <functional>
#include <optional>

class ProviderContainer;
class QWidget;

namespace opreports {

using feed::FeedDateRange;
using feed::FeedPeriod;

struct ReportKey {
    FeedPeriod period = FeedPeriod::thisMonth;
    OperationReportType type = OperationReportType::sales;
    bool operator==(const ReportKey&) const = default;
};
size_t qHash(const ReportKey& key, size_t seed = 0);

struct OperationReportState {
    OperationReportType type = OperationReportType::sales;
    FeedPeriod period = FeedPeriod::thisMonth;
    std::optional<FeedDateRange> customRange;
    qint64 currencyId = 1;
    std::optional<QString> paymentMethod;
    std::optional<QString> currencyOption;
    std::optional<OperationReportSummary> summary;
    QList<OperationReportCurrencyOption> currencyOptions;
    QList<OperationReportCurrencySummary> currencySummaries;
    QList<OperationReportRow> rows;
    int page = 1;
    bool hasMore = false;
    bool loading = true;
    bool loadingMore = false;
    std::optional<QString> error;
    std::optional<int> errorStatus;

    // The picked days while custom has them, else the period's days ending today (custom
    // without a range reads this month).
    FeedDateRange range(QDate today) const;
    bool operator==(const OperationReportState&) const = default;
};

class OperationReportController : public Notifier<OperationReportState> {
public:
    explicit OperationReportController(ReportKey key) : key_(key) {}

    const ReportKey& key() const { return key_; }
    std::optional<qint64> shopId() const { return shopId_; }
    QDate today() const;

    // The first page again, or (more) the next one when one exists and nothing loads.
    QCoro::Task<void> load(bool more = false);
    // custom without a range: nothing; the same period reloads.
    QCoro::Task<void> setPeriod(FeedPeriod period, std::optional<FeedDateRange> custom = std::nullopt);
    // The same type: nothing.
    QCoro::Task<void> setType(OperationReportType type);
    QCoro::Task<void> setCurrency(qint64 currencyId);
    // An option of exactly one currency also reads that currency.
    QCoro::Task<void> setCurrencyOption(QString key);
    // The method set again clears the filter.
    QCoro::Task<void> togglePaymentMethod(QString method);

protected:
    OperationReportState build(Ref ref) override;

private:
    ReportKey key_;
    quint64 loads_ = 0;
    std::optional<qint64> shopId_;
};

// Released once no view watches it.
extern const NotifierProviderFamily<OperationReportController, ReportKey> operationReportProvider;

// All four rights when the capabilities say the user owns the selected shop; anyone else
// reads that shop's permissions, a failed read failing the value. None without a shop.
extern const FutureProvider<OperationReportsAccess> operationReportsAccessProvider;

// Shows a sale's receipt over context and completes when it closes. Bound at start-up to the
// point of sale's receipt dialog; empty (nothing opens) in a container without it.
using SaleReceiptOpener = std::function<QCoro::Task<>(ProviderContainer& container, QWidget* context, qint64 debtId)>;
extern const Provider<SaleReceiptOpener> saleReceiptOpenerProvider;

}  // namespace opreports

#pragma once
// The cash register's state: the main page's filter, the statistics periods, the loaders of
// lists, balances, timeline, statistics, categories, the shop's view and the rights, the one
// reload after a write (invalidateKassa), the writes themselves and the path builders.
// Every shop-bound loader watches only the selected shop's id.
#include "core/network/settled_write.h"
#include "core/shop/ledger_reloads.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/cash_register/data/kassa_models.h"
#include "features/cash_register/data/kassa_period.h"
#include "features/cash_register/data/kassa_permissions.h"
#include "features/cash_register/data/kassa_repository.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QUrlQuery>

#include <functional>
#include <optional>

class ProviderContainer;
class Ref;
struct ApiFailure;
struct UnsettledWrite;

// The selected shop's id, 0 without one.
extern const Provider<qint64> kassaShopIdProvider;

// The shop's view of the cash register; none without a shop.
extern const FutureProvider<std::optional<KassaShopInfo>> kassaShopInfoProvider;

// The main page's filter. Starts from the shop information's currency, else the selected shop's,
// else 1, all time, every payment group, page 1 of both tabs; starts over when the selected
// shop's record or the information's currency changes. Each change gives the new filter.
class KassaFilterController : public Notifier<KassaFilter> {
public:
    // Both pages back to 1.
    KassaFilter setRange(KassaRange range);
    KassaFilter setCurrency(qint64 currencyId);
    KassaFilter setPaymentGroup(std::optional<QString> group);
    // That tab's page alone.
    KassaFilter setPage(bool incomes, int page);

protected:
    KassaFilter build(Ref ref) override;

private:
    KassaFilter apply(const KassaFilter::Change& change);
};
extern const NotifierProvider<KassaFilterController> kassaFilterProvider;

// The statistics period of one kind (true: incomes); this month again when the shop changes.
class KassaStatsRangeController : public Notifier<KassaRange> {
public:
    explicit KassaStatsRangeController(bool /*incomes*/) {}
    void set(KassaRange range) { setState(range); }
    // The range of the last statistics load that succeeded; none before the first.
    const std::optional<KassaRange>& lastAccepted() const { return lastAccepted_; }
    void recordAccepted(const KassaRange& range) { lastAccepted_ = range; }
    // After the service refused a period: the last accepted one, else this month.
    void restoreLastAccepted() { setState(lastAccepted_.value_or(KassaRange::thisMonth())); }

protected:
    KassaRange build(Ref ref) override;

private:
    std::optional<KassaRange> lastAccepted_;
};
extern const NotifierProviderFamily<KassaStatsRangeController, bool> kassaStatsRangeProvider;

// By kind (true: incomes): the filter's page of it; the empty page without a shop.
extern const FutureProviderFamily<KassaPage, bool> kassaListProvider;
// In the filter's currency, group and period; none without a shop.
extern const FutureProvider<std::optional<IncomesBalance>> kassaIncomesBalanceProvider;
extern const FutureProvider<std::optional<ExpensesBalance>> kassaExpensesBalanceProvider;

struct KassaTimelineKey {
    QString date;    // the anchor day, "yyyy-MM-dd"
    QString period;  // "week", "month" or "year"
    bool operator==(const KassaTimelineKey&) const = default;
};
inline size_t qHash(const KassaTimelineKey& k, size_t seed = 0) { return qHashMulti(seed, k.date, k.period); }
// In the filter's currency alone.
extern const FutureProviderFamily<KassaTimeline, KassaTimelineKey> kassaTimelineProvider;

struct KassaCategoryPageKey {
    qint64 categoryId = 0;
    bool incomes = false;
    int page = 1;
    bool operator==(const KassaCategoryPageKey&) const = default;
};
inline size_t qHash(const KassaCategoryPageKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.categoryId, k.incomes, k.page);
}
// A category's rows of all time in every payment type, in the filter's currency.
extern const FutureProviderFamily<KassaPage, KassaCategoryPageKey> kassaCategoryTransactionsProvider;

// By kind: chart and summary of the kind's statistics period, asked at once. A 422 of either
// fails with kassaPeriodRejected; another failure of one only marks that part missing.
extern const FutureProviderFamily<KassaStats, bool> kassaStatsProvider;
// The failure of a statistics load whose period the service refused.
ApiFailure kassaPeriodRejected();
bool isKassaPeriodRejected(const ApiFailure& failure);

// Whether the user owns the selected shop, by the rule of the shop's capabilities.
extern const Provider<bool> kassaIsOwnerProvider;
// All true for the owner without asking; else the shop's rights, all false when they failed
// (nothing is shown) or without a shop.
extern const FutureProvider<KassaPermissions> kassaPermissionsProvider;
// The loaded rights; all false while they load or after an error.
extern const Provider<KassaPermissions> kassaPermsProvider;

// By kind; empty without a shop.
extern const FutureProviderFamily<QList<KassaCategory>, bool> kassaCategoriesProvider;

// After an entry was added, changed or deleted, or records were booked in: the lists, both
// balances, the statistics, every category's rows and every timeline load again. The filter,
// the statistics periods, the categories, the shop's view and the rights stay.
void invalidateKassa(const ReloadTarget& target);

// ---- Writes, in the selected shop ----
// Each invalidates what it changed once it succeeded, and nothing after a failure.

// The kept new entries' families (core/storage/unsettled_writes.h), one a kind.
inline const QString kassaExpenseFamily = QStringLiteral("kassa_expense");
inline const QString kassaIncomeFamily = QStringLiteral("kassa_income");
inline const QString& kassaEntryFamily(bool income) { return income ? kassaIncomeFamily : kassaExpenseFamily; }

// What the check needs to find a new entry whose answer was lost in the register's list of its
// kind, currency and category: the same amount, note and payment type, made since it was sent.
struct KassaEntrySent {
    qint64 shopId = 0;
    bool income = false;
    KassaEntry entry;
    qint64 sentAtMs = 0;  // the program's clock just before sending

    // The service's clock may run a little behind the program's.
    static constexpr qint64 clockSlackMs = 2 * 60 * 1000;

    bool matches(const KassaTransaction& row) const;
    QByteArray toJson() const;
    static std::optional<KassaEntrySent> fromJson(const QByteArray& json);
};

struct KassaAddResult {
    WriteState state = WriteState::refused;
    std::optional<ApiFailure> failure;  // refused: the service's; notMade, unsettled: the lost answer's

    // done, or found after a lost answer.
    bool saved() const { return state == WriteState::done || state == WriteState::found; }
};

// Sent once. A lost answer is settled by reading the register's newest entries, never by
// sending again (settling is called as that read starts); found counts as saved. One that
// cannot be settled is kept under its kind's family, named by title, for the page's band.
// Saved: invalidateKassa.
QCoro::Task<KassaAddResult> addKassaEntry(ProviderContainer& container, KassaEntry entry, bool income,
                                          QString title = {}, std::function<void()> settling = {});
// The band's check of a kept entry: reads the register again. found reloads as a save does.
QCoro::Task<WriteState> checkUnsettledKassaEntry(ProviderContainer& container, UnsettledWrite write);
QCoro::Task<ApiResult<std::optional<KassaDetail>>> updateKassaEntry(ProviderContainer& container, KassaEntry entry,
                                                                    qint64 recordId, bool income);
// The service's message, when it sent one.
QCoro::Task<ApiResult<std::optional<QString>>> deleteKassaEntry(ProviderContainer& container, qint64 recordId,
                                                                bool income);

// The kind's categories load again.
QCoro::Task<ApiResult<std::optional<KassaCategory>>> createKassaCategory(ProviderContainer& container, QString name,
                                                                         QString color, bool income);
// The kind's categories and statistics load again.
QCoro::Task<ApiResult<std::optional<KassaCategory>>> updateKassaCategory(ProviderContainer& container,
                                                                         qint64 categoryId, QString name, QString color,
                                                                         bool income);
QCoro::Task<ApiResult<Unit>> deleteKassaCategory(ProviderContainer& container, qint64 categoryId, bool income);

enum class KassaSyncSwitch { repayments, supplierPayments };
// One switch; the shop's view loads again (and with it the rights).
QCoro::Task<ApiResult<Unit>> setKassaSync(ProviderContainer& container, KassaSyncSwitch which, bool enabled);
// Books the kind's past records into the cash register; how many. invalidateKassa.
QCoro::Task<ApiResult<qint64>> backfillKassa(ProviderContainer& container, KassaSyncSwitch which);

// ---- Paths ----

struct KassaRoutes {
    static constexpr auto page = u"/kassa";
    static constexpr auto balanceChart = u"/kassa/balance-chart";
    static constexpr auto statisticsPattern = u"/kassa/statistics/:kind";
    static constexpr auto categoryPattern = u"/kassa/category/:kind/:id";

    // "/kassa/statistics/income" or ".../expense".
    static QString statistics(bool incomes);
    // "/kassa/category/income/12" or ".../expense/12".
    static QString category(qint64 categoryId, bool incomes);
    // A path's kind segment: incomes for "income", expenses for anything else.
    static bool isIncomeKind(QStringView segment) { return segment == u"income"; }
    // A category path's id: a decimal integer, else none.
    static std::optional<qint64> categoryIdOf(QStringView segment);

    // What "/kassa" opens with: the incomes tab (1) for "tab=income", else the expenses tab (0);
    // the add dialog of that tab once for "add=1" (for a user who may add that kind).
    struct MainArgs {
        int initialTab = 0;
        bool openAdd = false;
        bool operator==(const MainArgs&) const = default;
    };
    static MainArgs mainArgsOf(const QUrlQuery& query);
};

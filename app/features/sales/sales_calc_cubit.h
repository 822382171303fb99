#pragma once
// The sales calculator's state: the shop's recent sheets, the active sheet and its lines, the
// two view settings, and whether the active sheet holds edits the service does not have yet.
// Line edits apply at once and only mark the sheet dirty; the whole sheet goes to the service as
// one batch when the user saves, before another sheet is opened, created or deleted, before a
// sale, on a refresh and when the page closes. One batch is on the wire at a time: a save asked
// for meanwhile waits for it, then sends the lines of that moment if they still need sending.
//
// The page holds the cubit in a shared_ptr; every operation keeps it alive until it completes,
// so close() may run on after the page is gone.
#include "core/network/api_result.h"
#include "features/sales/data/sales_calc_models.h"
#include "features/sales/data/sales_repository.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>

class Clock;
class LocalStorage;

namespace sales {

enum class SalesCalcStatus { initial, loading, loaded, error };
// "SalesCalcStatus.loaded".
QString salesCalcStatusName(SalesCalcStatus status);

// One total per currency, in the order the currencies first appear; none is a key of its own.
using SalesCalcTotals = QList<std::pair<std::optional<qint64>, double>>;

struct SalesCalcState {
    // The errorMessage of an operation whose synchronisation failed; the page words it from
    // SalesCalcCubit::lastSyncError().
    static inline const QString syncFailed = QStringLiteral("sync_failed");

    SalesCalcStatus status = SalesCalcStatus::initial;
    QList<SalesCalcList> lists;  // a sheet created here comes first
    std::optional<qint64> activeListId;
    QList<SalesCalcItem> items;  // the active sheet's lines, in display order
    bool showLabels = true;
    bool deductStock = true;
    // One-shot: a state that does not set it carries none.
    std::optional<QString> errorMessage;
    bool syncing = false;  // a save the user asked for runs

    const SalesCalcList* activeList() const;
    SalesCalcTotals totalsByCurrency() const;
    bool hasMixedCurrencies() const { return totalsByCurrency().size() > 1; }
    // 0 when the lines are in more than one currency.
    double total() const;
    bool hasStructuredItems() const;
    bool operator==(const SalesCalcState&) const = default;
};

// The batch that writes the sheet: its non-blank lines in order; the caller gives what the
// lines do not carry (the stock setting and the currency of a line without one).
Json salesCalcBatchItems(const QList<SalesCalcItem>& items, bool deductStock, std::optional<qint64> defaultCurrencyId);

// Outside the class: g++ 12 refuses a nested struct with member initializers as the `= {}`
// default of a member function of the class that encloses it.
struct SalesCalcLoadOptions {
    bool startWithNewList = false;
    std::optional<qint64> initialListId;
    bool refresh = false;
};

class SalesCalcCubit : public QObject, public std::enable_shared_from_this<SalesCalcCubit> {
    Q_OBJECT
public:
    using LoadOptions = SalesCalcLoadOptions;

    // Reads the two view settings from the store.
    static std::shared_ptr<SalesCalcCubit> create(SalesCalcRepository repository, LocalStorage& store, Clock& clock,
                                                  qint64 shopId, std::optional<qint64> defaultCurrencyId);

    const SalesCalcState& state() const { return state_; }
    bool dirty() const { return dirty_; }
    // What the last failed synchronisation raised; cleared when one starts.
    const std::optional<ApiFailure>& lastSyncError() const { return lastSyncError_; }
    qint64 shopId() const { return shopId_; }
    bool isClosed() const { return closed_; }

    QCoro::Task<void> loadLists(LoadOptions options = {});
    QCoro::Task<void> selectList(qint64 listId);
    QCoro::Task<void> createList();
    QCoro::Task<void> renameList(qint64 listId, QString name);
    // The active sheet's edits are saved first when another sheet goes; when that fails,
    // nothing is deleted.
    QCoro::Task<void> deleteList(qint64 listId);
    QCoro::Task<void> loadItems();

    void createItem(QString expression, std::optional<QString> label, std::optional<qint64> productId, double result);
    // Free lines only.
    void updateExpression(qint64 itemId, QString expression);
    // Free lines only; none unlinks. The label stays unless one is given.
    void updateProduct(qint64 itemId, std::optional<qint64> productId, std::optional<QString> label = std::nullopt);
    void updateLabel(qint64 itemId, std::optional<QString> label);
    void deleteItem(qint64 itemId);

    // At most 20 products for a line's name, from a catalog kept up to 5 minutes; empty when
    // the catalog cannot be had.
    QCoro::Task<QList<ShopProduct>> suggestions(QString query);

    // The user's save: true when the sheet is saved.
    QCoro::Task<bool> sync();
    // The save before a sale; force sends the sheet even when it has no edits.
    QCoro::Task<bool> syncBeforeExit(bool force);
    // False, changing nothing, while the sheet holds unit lines.
    bool toggleDeductStock();
    void toggleShowLabels();
    // Saves a dirty sheet, then emits no more states.
    QCoro::Task<void> close();

    static constexpr int maxSuggestions = 20;
    static constexpr qint64 catalogMaxAgeMs = 300'000;

signals:
    // Every new state; previous is the one it replaced.
    void stateChanged(const sales::SalesCalcState& previous);
    // A batch came back (either way); a save waiting for the wire goes next.
    void batchSettled();
    void catalogSettled();

private:
    SalesCalcCubit(SalesCalcRepository repository, LocalStorage& store, Clock& clock, qint64 shopId,
                   std::optional<qint64> defaultCurrencyId);

    void emitState(SalesCalcState next);
    // The state with the one-shot fields cleared, to change and emit.
    SalesCalcState next() const;
    void setItems(QList<SalesCalcItem> items);
    QCoro::Task<bool> synchronise(bool force);
    QCoro::Task<std::optional<QList<ShopProduct>>> catalog();
    void refetchCatalog();
    void dropCatalog();

    SalesCalcRepository repository_;
    LocalStorage& store_;
    Clock& clock_;
    qint64 shopId_ = 0;
    std::optional<qint64> defaultCurrencyId_;
    SalesCalcState state_;
    qint64 nextTempId_ = -1;
    bool dirty_ = false;
    bool closed_ = false;
    std::optional<ApiFailure> lastSyncError_;
    quint64 itemsVersion_ = 0;  // bumped whenever the line list is replaced
    bool batchInFlight_ = false;
    std::optional<QList<ShopProduct>> catalogCache_;
    qint64 catalogFetchedAtMs_ = 0;
    bool catalogLoading_ = false;
    std::optional<QList<ShopProduct>> catalogAnswer_;  // what the last request gave, for its waiters
};

}  // namespace sales

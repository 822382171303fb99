#pragma once
// The debtors home's state: the server query, the client-side view of the loaded rows, the
// row selection, the loaders keyed by the selected shop (list, directory, total, folders) and
// the helper that reloads them all after a write. Query, view and selection go back to their
// defaults when another shop is selected.
#include "core/network/write_outcome.h"
#include "core/shop/ledger_reloads.h"
#include "core/state/notifier.h"
#include "features/debtors/data/debtor_models.h"

#include <QtCore/QDate>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <optional>

class ProviderContainer;

class DebtorsQueryController : public Notifier<DebtorsQuery> {
public:
    // The changed query, on page 1.
    void update(const std::function<DebtorsQuery(DebtorsQuery)>& change);
    void setSearch(const QString& text);
    void setPage(int page);
    void setFolder(std::optional<qint64> folderId);
    // Back to page 1 without sort, flags and bounds; search and folder stay.
    void clearFilters();

protected:
    DebtorsQuery build(Ref ref) override;
};

struct DebtorsView {
    QString sortKey = QStringLiteral("activity");  // "activity", "deadline", "amount"; "": the server's order
    bool asc = false;
    std::optional<QDate> dateFrom;  // first day of the window
    std::optional<QDate> dateTo;    // last day of the window, whole
    bool directoryMode = false;

    bool operator==(const DebtorsView&) const = default;
};

class DebtorsViewController : public Notifier<DebtorsView> {
public:
    void setDates(std::optional<QDate> from, std::optional<QDate> to);
    void toggleDirectory();
    // A pill's cycle: descending, ascending, then the server's order.
    void cycleSort(const QString& key);
    // The whole view at once (a saved filter brings its order and mode together).
    void setView(DebtorsView view) { setState(std::move(view)); }

protected:
    DebtorsView build(Ref ref) override;
};

// Client ids in the order they were selected, each once.
class DebtorSelection : public Notifier<QList<qint64>> {
public:
    void clear();
    void toggle(qint64 id);
    void setAll(const QList<qint64>& ids, bool add);

protected:
    QList<qint64> build(Ref ref) override;
};

// An add-debt dialog that a client QR scan asked for, kept until that client's page opens.
struct PendingDebtRequest {
    std::optional<double> amount;  // a scan never sets one
    std::optional<qint64> sourceShopId;

    bool operator==(const PendingDebtRequest&) const = default;
};

class PendingDebtDialogController : public Notifier<QMap<qint64, PendingDebtRequest>> {
public:
    // Replaces an earlier request for the same client.
    void request(qint64 clientId, std::optional<qint64> sourceShopId);
    // The client's request, removed so that it is honoured once; none when there is none.
    std::optional<PendingDebtRequest> take(qint64 clientId);

protected:
    QMap<qint64, PendingDebtRequest> build(Ref ref) override;
};

extern const NotifierProvider<DebtorsQueryController> debtorsQueryProvider;
extern const NotifierProvider<DebtorsViewController> debtorsViewProvider;
extern const NotifierProvider<DebtorSelection> debtorSelectionProvider;
// Never disposed on its own: a request survives the navigation to the client page.
extern const NotifierProvider<PendingDebtDialogController> pendingDebtDialogProvider;
// The shop shows a balance per currency in its lists (asks the list for them); none until the
// shop's settings first answer.
extern const Provider<std::optional<bool>> debtorsDualBalanceProvider;

// Held while the page reads the saved filter it applies as it opens: the list's first request
// waits for it rather than being asked again at once. Each hold() is released once.
class DebtorsListHold : public Notifier<int> {
public:
    void hold() { setState(state() + 1); }
    void release() { setState(std::max(0, state() - 1)); }

protected:
    int build(Ref) override { return 0; }
};
extern const NotifierProvider<DebtorsListHold> debtorsListHoldProvider;

// Empty values without a selected shop, and no request.
extern const FutureProvider<Paged<Debtor>> debtorsProvider;
// Reloads with the shop and the query's folder only.
extern const FutureProvider<ClientDirectory> debtorsDirectoryProvider;
// The whole shop's debt in its main currency; none without a shop or a currency.
extern const FutureProvider<std::optional<ShopDebtTotal>> shopDebtTotalProvider;
// The same in every currency of the shop, the main one first; empty without a shop or a currency.
// One failed currency fails the whole (readers keep the last totals).
extern const FutureProvider<QList<ShopDebtTotal>> shopDebtTotalsProvider;
// The totals as the total card shows them: each one not at zero, or the main one when all are,
// so that a shop owed only dollars never reads "0 UZS".
QStringList shownDebtTotals(const QList<ShopDebtTotal>& totals);
// The shop's folders by sort order.
extern const FutureProvider<QList<ClientFolder>> clientFoldersProvider;

// The debtor lists as a whole: the list, the directory, the total and the folders (which carry
// client counts). After a client transaction or a change of the clients: the list and the total; after a
// card change: the list.
void addDebtorsLedgerReloads(LedgerReloads& reloads);

// The rows in the order the list shows them: the view's date window and sort, then the rows
// with an open order first. The rows given are left as they are.
QList<Debtor> applyDebtorsView(const QList<Debtor>& rows, const DebtorsView& view);
// The rows with an open order first, each group in its incoming order.
QList<Debtor> pinOpenOrders(const QList<Debtor>& rows);

// ---- Client-list exports ----

// The selected shop's earlier exports; empty without a shop.
extern const FutureProvider<QList<ShopExport>> shopExportsProvider;

// ---- the debtor lists' writes ----

// closed: the screen that asked went meanwhile; the answer is dropped and nothing reloads.
enum class DebtorsWriteResult { done, failed, closed };
template <class Value = Unit>
using DebtorsWriteOutcome = WriteOutcome<DebtorsWriteResult, Value>;

// A new export; its id comes back when the service gave one (the exports reload then).
QCoro::Task<DebtorsWriteOutcome<std::optional<qint64>>> createClientExport(ProviderContainer& container, qint64 shopId,
                                                                           QPointer<QObject> screen);
QCoro::Task<ApiResult<ExportStatus>> fetchExportStatus(ProviderContainer& container, qint64 exportId);
// The saved file's path.
QCoro::Task<ApiResult<QString>> downloadClientExport(ProviderContainer& container, QString savePath, QString url);

// The filter a folder keeps (the whole list's without one).
QCoro::Task<ApiResult<std::optional<DebtorFolderFilter>>> fetchDebtorFolderFilter(ProviderContainer& container,
                                                                                  std::optional<qint64> folderId,
                                                                                  qint64 shopId);
QCoro::Task<DebtorsWriteOutcome<>> saveDebtorFolderFilter(ProviderContainer& container, DebtorFolderFilterSave filter,
                                                          qint64 shopId);

// The folder writes; the folders reload after each. A new folder without folderId.
QCoro::Task<DebtorsWriteOutcome<>> saveClientFolder(ProviderContainer& container, std::optional<qint64> folderId,
                                                    QString name, std::optional<QString> icon,
                                                    std::optional<QString> color, qint64 shopId,
                                                    QPointer<QObject> screen);
QCoro::Task<DebtorsWriteOutcome<>> reorderClientFolders(ProviderContainer& container, QList<qint64> folderIds,
                                                        qint64 shopId, QPointer<QObject> screen);
// A filter on the deleted folder is dropped.
QCoro::Task<DebtorsWriteOutcome<>> deleteClientFolder(ProviderContainer& container, qint64 folderId, qint64 shopId,
                                                      QPointer<QObject> screen);
// The folders a client is in.
QCoro::Task<ApiResult<QList<qint64>>> fetchClientFolderIds(ProviderContainer& container, qint64 clientId,
                                                           qint64 shopId);
// Puts the clients into the folder or takes them out; the debtors reload too.
QCoro::Task<DebtorsWriteOutcome<>> setClientsInFolder(ProviderContainer& container, QList<qint64> clientIds,
                                                      qint64 folderId, bool inFolder, qint64 shopId,
                                                      QPointer<QObject> screen);

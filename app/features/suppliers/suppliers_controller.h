#pragma once
// The suppliers' state: the list query, the loaders of the list, of one supplier and of its
// history, the currencies supplier pages and goods receipt start from, and the reload that
// follows a write elsewhere (goods receipt posting, changing or cancelling a receipt).
// Every shop-bound loader watches only the selected shop's id. The order models between shops
// come with it, for the features that handle orders.
#include "core/shop/ledger_reloads.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/suppliers/data/supplier_models.h"
#include "features/suppliers/data/suppliers_repository.h"
#include "features/suppliers/data/user_order_models.h"

#include <optional>

class ProviderContainer;
class Ref;
struct Capabilities;

// The selected shop's id, 0 without one.
extern const Provider<qint64> supplierShopIdProvider;

// Page, search and sort of the list; back to the start when the selected shop changes.
class SuppliersQueryController : public Notifier<SuppliersQuery> {
public:
    // Keeps search and sort.
    void setPage(int page);
    // Trimmed, from page 1.
    void setSearch(const QString& text);
    // From page 1.
    void setSort(SupplierSort sort);

protected:
    SuppliersQuery build(Ref ref) override;
};
extern const NotifierProvider<SuppliersQueryController> suppliersQueryProvider;

// The shop information's currency (the last loaded one while it reloads or after it failed),
// else the selected shop's; 1 when neither gives one above 0.
extern const Provider<qint64> supplierShopCurrencyIdProvider;
// The shop information's default supplier currency when above 0, else the shop currency.
extern const Provider<qint64> kirimDefaultCurrencyIdProvider;

// With balances, 15 a page in the shop currency. Empty without a shop, and nothing is asked.
extern const FutureProvider<Paged<SupplierListItem>> suppliersListProvider;
// By supplier id.
extern const FutureProviderFamily<SupplierDetail, qint64> supplierDetailProvider;

// The currency picked on a supplier's pages; none at first.
class SupplierCurrencyController : public Notifier<std::optional<qint64>> {
public:
    explicit SupplierCurrencyController(qint64 /*supplierId*/) {}
    void set(std::optional<qint64> currencyId) { setState(currencyId); }

protected:
    std::optional<qint64> build(Ref) override { return std::nullopt; }
};
extern const NotifierProviderFamily<SupplierCurrencyController, qint64> supplierSelectedCurrencyProvider;

// Whether a supplier's history shows cancelled records; off at first.
class SupplierShowCancelledController : public Notifier<bool> {
public:
    explicit SupplierShowCancelledController(qint64 /*supplierId*/) {}
    void toggle() { setState(!state()); }

protected:
    bool build(Ref) override { return false; }
};
extern const NotifierProviderFamily<SupplierShowCancelledController, qint64> supplierShowCancelledProvider;

// The currency a supplier's pages show: the picked one, else the supplier's preferred one (of
// the last loaded detail), else the shop currency.
extern const ProviderFamily<qint64, qint64> supplierCurrencyIdProvider;
// By supplier id, in its page currency.
extern const FutureProviderFamily<SupplierHistory, qint64> supplierHistoryProvider;

// By (currency, supplier).
struct SupplierCurrencyKey {
    qint64 currencyId = 0;
    qint64 supplierId = 0;
    bool operator==(const SupplierCurrencyKey&) const = default;
};
inline size_t qHash(const SupplierCurrencyKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.currencyId, k.supplierId);
}

// The reports tab's page of a supplier; 1 at first.
class SupplierReportsPageController : public Notifier<int> {
public:
    explicit SupplierReportsPageController(qint64 /*supplierId*/) {}
    void setPage(int page) { setState(page); }

protected:
    int build(Ref) override { return 1; }
};
extern const NotifierProviderFamily<SupplierReportsPageController, qint64> supplierReportsPageProvider;

extern const FutureProviderFamily<SupplierSummary, SupplierCurrencyKey> supplierSummaryProvider;
// By record id.
extern const FutureProviderFamily<SupplierTransactionDetail, qint64> supplierTransactionDetailProvider;
// By supplier id: this shop's orders to it.
extern const FutureProviderFamily<QList<UserOrder>, qint64> supplierOrdersProvider;
extern const FutureProviderFamily<SupplierCatalog, qint64> supplierCatalogProvider;
// By supplier id, on its reports page; no shop is involved.
extern const FutureProviderFamily<Paged<SupplierReport>, qint64> supplierReportsProvider;
extern const FutureProviderFamily<SupplierReport, qint64> supplierReportByIdProvider;

// The list, every supplier's detail and every supplier's history load again: what a write that
// the service books on suppliers (a goods receipt) calls.
void invalidateSupplierLoaders(const ReloadTarget& target);

// After a record of the supplier was saved, changed, cancelled or deleted: its detail and
// history, every summary and every record's detail, and the list, in that order.
void invalidateSupplierData(const ReloadTarget& target, qint64 supplierId);
// After the supplier's card changed (name, phone, photo, settings): its detail and the list.
void invalidateSupplierCard(const ReloadTarget& target, qint64 supplierId);
// A supplier's book changed, whoever wrote it: that supplier's data (invalidateSupplierData), or
// without a supplier every supplier's loaders (invalidateSupplierLoaders); and after a decided
// transaction confirmation (the service books some on suppliers) every supplier's loaders.
void addSuppliersLedgerReloads(LedgerReloads& reloads);

// May record an income (goods received) or an expense (a payment): the owner, or a seller
// with "add-supplier-income" or "add-supplier-expense".
bool canRecordSupplierTransaction(const Capabilities& capabilities, bool income);
// Either of the two.
bool canRecordAnySupplierTransaction(const Capabilities& capabilities);

// ---- Writes, in the selected shop (0 without one) ----

struct NewSupplier {
    QString name;                    // trimmed
    QString phone;                   // as sent; empty without one
    std::optional<QString> address;  // trimmed; none when blank
};
// The list loads again.
QCoro::Task<ApiResult<SupplierListItem>> addSupplier(ProviderContainer& container, NewSupplier supplier);

struct SupplierCardChange {
    qint64 supplierId = 0;
    QString name;
    QString phone;  // as sent
    QString address;
};
// Name, phone and address only. The supplier's detail and the list load again.
QCoro::Task<ApiResult<std::optional<SupplierDetail>>> updateSupplierCard(ProviderContainer& container,
                                                                         SupplierCardChange change);
// Replaces the supplier's photo. Its detail and the list load again.
QCoro::Task<ApiResult<Json>> uploadSupplierPhoto(ProviderContainer& container, qint64 supplierId, QString filePath);

// A supplier from a name and a phone (empty: none); its id. The list loads again.
QCoro::Task<ApiResult<qint64>> quickCreateSupplier(ProviderContainer& container, QString name, QString phone);

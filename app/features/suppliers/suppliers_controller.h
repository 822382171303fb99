#pragma once
// The suppliers' state: the list query, the loaders of the list, of one supplier and of its
// history, the currencies supplier pages and goods receipt start from, and the reload that
// follows a write elsewhere (goods receipt posting, changing or cancelling a receipt).
// Every shop-bound loader watches only the selected shop's id. The order models between shops
// come with it, for the features that handle orders.
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/suppliers/data/supplier_models.h"
#include "features/suppliers/data/suppliers_repository.h"
#include "features/suppliers/data/user_order_models.h"

#include <optional>

class ProviderContainer;
class Ref;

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

// The list, every supplier's detail and every supplier's history load again: what a write that
// the service books on suppliers (a goods receipt) calls.
void invalidateSupplierLoaders(ProviderContainer& container);
void invalidateSupplierLoaders(const Ref& ref);

// Feeds service JSON of any shape to the suppliers' readers: the list, one supplier, its
// history, totals and records, its catalog and reports, the shops found nearby and the orders
// between shops. Beyond "no crash" it checks what they promise: a list key of the wrong kind is
// the only way a reading fails, every amount is a finite number, a catalog product always has a
// name to show and a stock cap above zero, the shops found come nearest first, and an order's
// totals are never empty.
#include "features/suppliers/data/supplier_catalog_models.h"
#include "features/suppliers/data/supplier_models.h"
#include "features/suppliers/data/user_order_models.h"
#include "shared/models/fuzz_test_support.h"

using namespace fuzzkit;

namespace {

void checkSale(const SupplierSaleSummary& s) {
    expect(!s.reference.isEmpty());
    expect(finiteNumber(s.goodsAmount) && finiteNumber(s.paidAmount) && finiteNumber(s.remainingAmount));
    for (const SupplierSalePayment& p : s.payments) expect(finiteNumber(p.amount));
    for (const SupplierSaleItem& i : s.items)
        expect(finiteNumber(i.amount) && finiteNumber(i.quantity) && finiteNumber(i.unitPrice));
    for (const SupplierSaleTotal& t : s.saleTotals) expect(finiteNumber(t.amount));
}

void checkProduct(const CatalogProduct& p) {
    expect(finiteNumber(p.price) && finiteNumber(p.wholesalePrice) && finiteNumber(p.clientWholesaleMinQuantity) &&
           finiteNumber(p.quantity));
    expect(!p.displayName().trimmed().isEmpty());
    if (const std::optional<double> cap = p.stockCap()) expect(*cap > 0);
    for (const double q : {0.0, 1.0, p.clientWholesaleMinQuantity.value_or(2.0)}) {
        const auto [wholesale, price] = p.unitPriceFor(q);
        expect(!wholesale || p.hasWholesaleTier());
        expect(finiteNumber(price));
    }
}

void readAll(const Json& v) {
    (void)toIntOrNull(v);
    expect(finiteNumber(toDoubleOrNull(v)) && finiteNumber(toDouble(v)));
    expect(asMap(v).is_object());
    tolerated([&] {
        for (const SupplierListItem& s : supplierPageFromJson(v).data) {
            expect(finiteNumber(s.totalAmount));
            for (const SupplierCurrencyBalance& b : s.balances.value_or(QList<SupplierCurrencyBalance>()))
                expect(finiteNumber(b.balance));
        }
    });
    tolerated([&] { (void)SupplierDetail::fromJson(v); });
    tolerated([&] {
        const SupplierHistory h = SupplierHistory::fromJson(v);
        expect(finiteNumber(h.totalExpense) && finiteNumber(h.totalIncome) && finiteNumber(h.balance));
        for (const SupplierTransaction& t : h.transactions) {
            expect(finiteNumber(t.amount));
            if (t.saleSummary) checkSale(*t.saleSummary);
        }
        for (const SupplierReturnAdjustment& r : h.returnAdjustments) expect(finiteNumber(r.amount));
    });
    tolerated([&] { checkSale(SupplierSaleSummary::fromJson(v)); });
    const SupplierSummary sum = SupplierSummary::fromJson(v);
    expect(finiteNumber(sum.totalIncome) && finiteNumber(sum.totalExpense) && finiteNumber(sum.balance));
    const SupplierTransactionDetail d = SupplierTransactionDetail::fromJson(v);
    expect(finiteNumber(d.amount));
    tolerated([&] {
        const SupplierCatalog c = SupplierCatalog::fromJson(v);
        for (const CatalogProduct& p : c.products) checkProduct(p);
    });
    checkProduct(CatalogProduct::fromJson(v));
    tolerated([&] { (void)SupplierReport::pagedFromJson(v); });
    const QList<DiscoveredSupplier> near = DiscoveredSupplier::listFromResponse(v);
    for (qsizetype i = 0; i < near.size(); ++i) {
        expect(finiteNumber(near[i].distanceKm) && finiteNumber(near[i].latitude) && finiteNumber(near[i].longitude));
        if (i > 0) expect(near[i - 1].distanceKm <= near[i].distanceKm);
    }
    const UserOrder order = UserOrder::fromJson(v);
    expect(!order.currencyTotals().isEmpty() && !order.totalText().isEmpty());
    for (const UserOrderTotal& t : order.currencyTotals()) expect(finiteNumber(t.total));
    for (const UserOrderItem& i : order.items)
        expect(finiteNumber(i.quantity) && finiteNumber(i.price) && finiteNumber(i.lineTotal));
    if (const std::optional<QString> by = order.orderedByName()) expect(!by->trimmed().isEmpty());
    expect(!order.source.isEmpty());
    const CatalogOrderSettings settings = CatalogOrderSettings::fromJson(v);
    expect(settings.outOfStockDisplay == u"hide" || settings.outOfStockDisplay == u"unavailable");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return run(data, size, readAll); }

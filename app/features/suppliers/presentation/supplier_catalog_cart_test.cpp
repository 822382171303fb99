/*
 * Pins down the cart rules and the two models that show the catalog. The first two tests call the
 * suppliercatalog functions on hand-made products, with no widget involved: the totals text, the
 * limits on a quantity, and the clean-up against a new catalog. The last one stacks the filter
 * model on the list model and reads product ids through both, so it covers the roles, the search
 * texts and the signals together.
 */
#include "features/suppliers/presentation/supplier_catalog_cart.h"

#include "features/suppliers/presentation/supplier_catalog_filter_model.h"
#include "features/suppliers/presentation/supplier_catalog_list_model.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
// Sets just the fields the tests rely on. The currency defaults to UZS, so a call with an id and a
// price gives a UZS product, while nullopt has to be passed for one without a currency.
CatalogProduct sccProduct(qint64 id, std::optional<double> price, std::optional<QString> currency = u"UZS"_s) {
    CatalogProduct p;
    p.id = id;
    p.name = u"Mahsulot "_s + QString::number(id);
    p.price = price;
    p.currency = std::move(currency);
    return p;
}
}  // namespace

class SupplierCatalogCartTest : public QObject {
    Q_OBJECT
private slots:
    // Sums per currency in the order met (codes trimmed, upper case; none is its own), the
    // wholesale price from its minimum, products without price left out.
    void totals_data() {
        // Quantities go by position: the number at index i is for the product with id i + 1.
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QString>("totals");
        QTest::newRow("empty") << QList<double>{0, 0, 0, 0, 0} << u"0"_s;
        // 2 × 1500 gives 3 000 and 3 × 2.5 gives 7.5; the code stored as " uzs " comes out as UZS.
        QTest::newRow("two currencies") << QList<double>{2, 3, 0, 0, 0} << u"3 000 UZS · 7.5 USD"_s;
        QTest::newRow("priceless only") << QList<double>{0, 0, 4, 0, 0} << u"0"_s;
        // 3 × 2.5 gives 7.5 USD, and 2 × 100 gives 200 with no code after it.
        QTest::newRow("no currency") << QList<double>{0, 3, 0, 2, 0} << u"7.5 USD · 200"_s;
        // 10 reaches the wholesale minimum, so the sum is 10 × 800, not 10 × 1000.
        QTest::newRow("wholesale at 10") << QList<double>{0, 0, 0, 0, 10} << u"8 000 UZS"_s;
        // 1 × 1500 plus 9 × 1000 makes one sum of 10 500: " uzs " and "UZS" count as the same
        // currency.
        QTest::newRow("plain at 9") << QList<double>{1, 0, 0, 0, 9} << u"10 500 UZS"_s;
    }
    void totals() {
        QFETCH(QList<double>, quantities);
        QFETCH(QString, totals);
        SupplierCatalog catalog;
        catalog.products = {sccProduct(1, 1500, u" uzs "_s), sccProduct(2, 2.5, u"USD"_s), sccProduct(3, std::nullopt),
                            sccProduct(4, 100, std::nullopt), sccProduct(5, 1000)};
        catalog.products[4].wholesalePrice = 800;
        catalog.products[4].clientWholesaleMinQuantity = 10;
        SupplierCatalogCart cart;
        for (qsizetype i = 0; i < quantities.size(); ++i)
            suppliercatalog::setCartQuantity(cart, catalog.products[i], quantities[i]);
        QCOMPARE(suppliercatalog::cartTotalsText(catalog, cart), totals);
        // Products without a price still become order lines: in "priceless only" the total is 0
        // while the cart and the lines both hold one entry.
        QCOMPARE(suppliercatalog::cartLines(catalog, cart).size(), cart.size());
    }

    // Capped to the stock above 0, removed at 0 or when unavailable; a new catalog removes
    // what left or became unavailable and lowers what is above the new stock.
    void quantitiesAndSync() {
        CatalogProduct capped = sccProduct(1, 10);
        capped.quantity = 20;
        CatalogProduct half = sccProduct(2, 10);
        half.quantity = 0.5;
        CatalogProduct none = sccProduct(3, 10);
        none.quantity = 0;
        CatalogProduct gone = sccProduct(4, 10);
        SupplierCatalogCart cart;
        suppliercatalog::setCartQuantity(cart, capped, 100);
        suppliercatalog::setCartQuantity(cart, none, 7);
        suppliercatalog::setCartQuantity(cart, gone, 2);
        // 100 is cut to the stock of 20. A stock of 0 does not cap, so 7 stays, and so does the 2
        // of the product whose stock was never set.
        QCOMPARE(cart, (SupplierCatalogCart{{1, 20.0}, {3, 7.0}, {4, 2.0}}));
        // The first quantity is the whole stock when that is under one piece, here 0.5; a stock of
        // 0 gives the usual 1.
        QCOMPARE(suppliercatalog::firstQuantity(half), 0.5);
        QCOMPARE(suppliercatalog::firstQuantity(none), 1.0);
        suppliercatalog::setCartQuantity(cart, capped, 0);
        QVERIFY(!cart.contains(1));
        CatalogProduct unavailable = capped;
        unavailable.isAvailable = false;
        suppliercatalog::setCartQuantity(cart, unavailable, 5);
        QVERIFY(!cart.contains(1));

        // Written straight into the map, so that the cart holds more than the new stock of 12 and
        // the sync has something to lower.
        cart.insert(1, 15);
        SupplierCatalog next;
        capped.quantity = 12;
        none.isAvailable = false;
        next.products = {capped, none};
        QVERIFY(suppliercatalog::syncCart(cart, next));
        // 15 became 12, product 3 went because it is unavailable now, and product 4 because the
        // new catalog lacks it.
        QCOMPARE(cart, (SupplierCatalogCart{{1, 12.0}}));
        // The result tells whether the cart changed, so a second pass over the same catalog gives
        // false.
        QVERIFY(!suppliercatalog::syncCart(cart, next));
    }

    // Folder and query (trimmed, any case) over shown name, name and code, in catalog order;
    // a cart change touches its rows only.
    void modelAndFilter() {
        SupplierCatalog catalog;
        catalog.products = {sccProduct(1, 1), sccProduct(2, 1), sccProduct(3, 1)};
        catalog.products[0].title = u"Coca-Cola 1L"_s;
        catalog.products[0].folderIds = {5};
        catalog.products[1].code = u"SK-777"_s;
        catalog.products[1].folderIds = {5, 6};
        SupplierCatalogListModel model;
        // The testers check the model contract at each signal and fail the test by themselves,
        // also during the reset and the filter changes below.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        SupplierCatalogFilterModel filter(&model);
        QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setCatalog(catalog);
        const auto shown = [&filter] {
            QList<qint64> ids;
            for (int r = 0; r < filter.rowCount(); ++r)
                ids << filter.index(r, 0).data(SupplierCatalogListModel::ProductIdRole).toLongLong();
            return ids;
        };
        QCOMPARE(shown(), (QList<qint64>{1, 2, 3}));
        filter.setQuery(u"  COLA "_s);
        QCOMPARE(shown(), QList<qint64>{1});
        filter.setQuery(u"sk-7"_s);
        QCOMPARE(shown(), QList<qint64>{2});
        // Product 1 is shown as "Coca-Cola 1L", yet it is found here by the name behind that
        // title.
        filter.setQuery(u"mahsulot"_s);
        QCOMPARE(shown(), (QList<qint64>{1, 2, 3}));
        // The query "mahsulot" stays set and fits all three products, so from here the folder
        // alone decides.
        filter.setFolder(5);
        QCOMPARE(shown(), (QList<qint64>{1, 2}));
        filter.setFolder(6);
        QCOMPARE(shown(), QList<qint64>{2});

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setCart({{2, 3.0}});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), 1);
        QCOMPARE(model.index(1).data(SupplierCatalogListModel::QuantityRole).toDouble(), 3.0);
        // Product 2 keeps its 3.0 and must stay silent; the one new signal belongs to product 3 in
        // row 2.
        model.setCart({{2, 3.0}, {3, 1.0}});
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed[1][0].toModelIndex().row(), 2);
    }
};

BEXLORA_TEST(SupplierCatalogCartTest)
#include "supplier_catalog_cart_test.moc"

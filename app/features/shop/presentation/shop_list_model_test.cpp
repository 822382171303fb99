// The shop list's model: rows in the list's order, the mark moving without a reset, and the
// shown texts of a shop without a name or currency.
#include "features/shop/presentation/shop_list_model.h"

#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
UserShop shopListShop(qint64 id, std::optional<QString> name, std::optional<Currency> currency = std::nullopt) {
    UserShop s;
    s.id = id;
    s.name = std::move(name);
    s.currency = std::move(currency);
    return s;
}
}  // namespace

class ShopListModelTest : public QObject {
    Q_OBJECT
private slots:
    void rowsAndMark() {
        ShopListModel model;
        // The tester watches the model through the changes below and turns an inconsistent index
        // or row signal into a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setShops({shopListShop(3, u"Bir"_s), shopListShop(4, std::nullopt)});
        QCOMPARE(model.rowCount(), 2);
        // A shop without a name is shown by its id.
        QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(), u"#4"_s);
        // The spies start after the first setShops, so its reset is not counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setSelectedId(4);
        QVERIFY(model.data(model.index(1), ShopListModel::SelectedRole).toBool());
        QVERIFY(!model.data(model.index(0), ShopListModel::SelectedRole).toBool());
        // A renamed shop changes in place; another list resets.
        model.setShops({shopListShop(3, u"Bir yangi"_s), shopListShop(4, std::nullopt)});
        QCOMPARE(resets.size(), 0);
        // One signal comes from moving the mark to shop 4 and one from the rename; each covers
        // both rows at once.
        QCOMPARE(changes.size(), 2);
        model.setShops({shopListShop(4, std::nullopt)});
        // The ids go from 3, 4 to 4 alone, so the rows are replaced and shop 4 moves from row 1 to
        // row 0.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowOf(4), 0);
        QCOMPARE(model.rowOf(3), -1);
        model.setShops({});
        QCOMPARE(model.rowCount(), 0);
    }

    void currencyText_data() {
        QTest::addColumn<std::optional<Currency>>("currency");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << std::optional<Currency>() << QString();
        // The initialiser takes the id, the name and then the code, while the text puts the code
        // first.
        QTest::newRow("both") << std::optional(Currency{1, u"O'zbek so'mi"_s, u"UZS"_s}) << u"UZS · O'zbek so'mi"_s;
        QTest::newRow("code only") << std::optional(Currency{1, std::nullopt, u"USD"_s}) << u"USD"_s;
        // A code of one space is trimmed to nothing and left out, so no separator stands before
        // the name.
        QTest::newRow("blank code") << std::optional(Currency{1, u"Yevro"_s, u" "_s}) << u"Yevro"_s;
    }
    void currencyText() {
        QFETCH(std::optional<Currency>, currency);
        QFETCH(QString, text);
        QCOMPARE(shopCurrencyText(currency), text);
    }
};

BEXLORA_TEST(ShopListModelTest)
#include "shop_list_model_test.moc"

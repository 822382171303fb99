/*
 * Drives SuppliersListModel through a series of setPage calls and checks the roles, the columns
 * and which signals each call emits. The steps share one model, so each expectation depends on the
 * pages set before it.
 */
#include "features/suppliers/presentation/suppliers_list_model.h"

#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
// Leaves phone, address and creator unset, so a test fills in only those it checks.
SupplierListItem listModelSupplier(qint64 id, std::optional<QString> name, QList<SupplierCurrencyBalance> balances) {
    SupplierListItem s;
    s.id = id;
    s.name = std::move(name);
    s.balances = std::move(balances);
    return s;
}
}  // namespace

class SuppliersListModelTest : public QObject {
    Q_OBJECT
private slots:
    void onePageAndItsColumns() {
        SuppliersListModel model;
        // Checks the model's consistency as it changes and reports a violation as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        SupplierListItem anvar = listModelSupplier(5, u"Anvar"_s, {{u"UZS"_s, -1500.5}});
        anvar.phoneNumber = u"998901234567"_s;
        // Empty rather than missing: together with the nameless supplier below, this covers both
        // ways a text turns into a dash.
        anvar.address = u""_s;
        SupplierListItem nameless = listModelSupplier(6, std::nullopt, {{u"eur"_s, 12}});
        nameless.creatorName = u"Aziz"_s;
        model.setPage({anvar, nameless});
        QCOMPARE(model.rowCount(), 2);
        // USD is a column though neither supplier holds it, and the lower-case "eur" appears as
        // EUR.
        QCOMPARE(model.columns(), (QStringList{u"UZS"_s, u"USD"_s, u"EUR"_s}));
        const QModelIndex first = model.index(0);
        QCOMPARE(model.data(first).toString(), u"Anvar"_s);
        QCOMPARE(model.data(first, SuppliersListModel::IdRole).toLongLong(), 5);
        QCOMPARE(model.data(first, SuppliersListModel::PhoneRole).toString(), u"+998 90 123 45 67"_s);
        QCOMPARE(model.data(first, SuppliersListModel::AddressRole).toString(), u"—"_s);
        QCOMPARE(model.data(first, SuppliersListModel::CreatorRole).toString(), u"—"_s);
        QCOMPARE(model.data(first, SuppliersListModel::BalancesRole).toStringList(),
                 (QStringList{u"-1 500.5"_s, u"—"_s, u"—"_s}));
        const QModelIndex second = model.index(1);
        QCOMPARE(model.data(second).toString(), u"—"_s);
        QCOMPARE(model.data(second, SuppliersListModel::PhoneRole).toString(), u"—"_s);
        QCOMPARE(model.data(second, SuppliersListModel::CreatorRole).toString(), u"Aziz"_s);
        // The balance stored under "eur" is found in the EUR column, so the lookup accepts the
        // other case.
        QCOMPARE(model.data(second, SuppliersListModel::BalancesRole).toStringList(),
                 (QStringList{u"—"_s, u"—"_s, u"12"_s}));

        // A reload of the same suppliers changes the rows in place; an equal one says nothing.
        const qsizetype resetsBefore = resets.size();
        anvar.balances = QList<SupplierCurrencyBalance>{{u"UZS"_s, 300}};
        model.setPage({anvar, nameless});
        // resetsBefore already includes the reset from the first page, so an equal count means the
        // rows stayed.
        QCOMPARE(resets.size(), resetsBefore);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(model.data(first, SuppliersListModel::BalancesRole).toStringList().first(), u"300"_s);
        model.setPage({anvar, nameless});
        // Still one: the equal page returned before dataChanged.
        QCOMPARE(changes.size(), 1);
        // A new column, or other suppliers, replace them.
        nameless.balances = QList<SupplierCurrencyBalance>{{u"RUB"_s, 1}};
        // The ids are the same, but RUB takes the place of EUR, and the changed columns alone
        // force the reset.
        model.setPage({anvar, nameless});
        QCOMPARE(resets.size(), resetsBefore + 1);
        QCOMPARE(model.columns(), (QStringList{u"UZS"_s, u"USD"_s, u"RUB"_s}));
        // One supplier fewer makes the row counts differ, so the ids no longer match and the rows
        // are replaced.
        model.setPage({nameless});
        QCOMPARE(resets.size(), resetsBefore + 2);
        QCOMPARE(model.data(model.index(0), SuppliersListModel::IdRole).toLongLong(), 6);
        model.setPage({});
        QCOMPARE(model.rowCount(), 0);
        // UZS and USD remain even with no suppliers, while RUB goes with the row that held it.
        QCOMPARE(model.columns(), (QStringList{u"UZS"_s, u"USD"_s}));
    }
};

BEXLORA_TEST(SuppliersListModelTest)
#include "suppliers_list_model_test.moc"

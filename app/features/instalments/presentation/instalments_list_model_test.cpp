/*
 * Checks the agreement list model's choice between changing in place and resetting, the text of
 * the next payment column, and the model of the shop's clients. The models are filled directly
 * with built rows, without a page or a server, and the day is passed in, so the results do not
 * depend on the date of the run.
 */
#include "features/instalments/presentation/instalments_list_model.h"

#include "features/instalments/presentation/instalment_table.h"
#include "features/instalments/presentation/shop_installment_client_row_delegate.h"
#include "features/instalments/presentation/shop_installment_clients_list_model.h"
#include "testkit/test_registry.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
// An agreement due on 9 June 2024 with no next payment date. The spaces around the name are there
// to show that the model trims it.
Instalment listModelRow(qint64 id, std::optional<bool> completed = std::nullopt) {
    Instalment i;
    i.id = id;
    i.clientName = u"  Aziz  "_s;
    i.remainingAmount = u"500"_s;
    i.dueDate = QDateTime(QDate(2024, 6, 9), QTime(0, 0));
    i.isCompleted = completed;
    return i;
}
}  // namespace

class InstalmentsListModelTest : public QObject {
    Q_OBJECT
private slots:
    void rowsChangeInPlaceOrAreReplaced() {
        InstalmentsListModel model;
        // Checks the model's signals and indexes against Qt's rules during the whole test and
        // reports a breach as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // The model starts empty, so the ids differ and this first call is a reset.
        model.setRows({listModelRow(1), listModelRow(2)}, QDate(2024, 6, 10));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), u"Aziz"_s);
        // Due on the 9th and judged on the 10th: one day late.
        QCOMPARE(model.statusAt(0), InstalmentStatus::expired);
        // The same agreements: in place, judged by the new day.
        model.setRows({listModelRow(1), listModelRow(2, true)}, QDate(2024, 6, 9));
        // Ids 1 and 2 are unchanged, so the count of resets stays at the one from the first call
        // and a single dataChanged covers both rows.
        QCOMPARE(int(resets.size()), 1);
        QCOMPARE(int(changes.size()), 1);
        // Judged on the due day itself, the agreement is not late yet.
        QCOMPARE(model.statusAt(0), InstalmentStatus::active);
        QCOMPARE(model.data(model.index(1), InstalmentsListModel::StatusRole).toInt(),
                 int(InstalmentStatus::completed));
        // Another id means another list, hence the second reset.
        model.setRows({listModelRow(3)}, QDate(2024, 6, 9));
        QCOMPARE(int(resets.size()), 2);
        QCOMPARE(model.data(model.index(0), InstalmentsListModel::IdRole).toLongLong(), 3);
    }

    // A completed agreement shows "Tugallangan" whatever dates it has; else the next payment,
    // else the due date.
    void theNextPaymentColumn() {
        Instalment i = listModelRow(1, true);
        i.nextPaymentDate = QDateTime(QDate(2024, 7, 1), QTime(0, 0));
        QCOMPARE(instalmenttable::nextPaymentText(i, InstalmentStatus::completed), u"Tugallangan"_s);
        // The status passed in decides, not the agreement's own completed flag, which is still set
        // here.
        QCOMPARE(instalmenttable::nextPaymentText(i, InstalmentStatus::active), u"01.07.2024"_s);
        i.nextPaymentDate.reset();
        QCOMPARE(instalmenttable::nextPaymentText(i, InstalmentStatus::expired), u"09.06.2024"_s);
        i.dueDate.reset();
        QCOMPARE(instalmenttable::nextPaymentText(i, InstalmentStatus::active), u"—"_s);
    }

    void shopClients() {
        ShopInstallmentClientsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ShopInstallmentClient a{7, u"Aziz"_s, std::nullopt, 100, 3, 0, std::nullopt};
        ShopInstallmentClient b{8, u"Vali"_s, std::nullopt, 200, 4, 2, std::nullopt};
        model.setPage({a, b}, u"UZS"_s);
        QCOMPARE(model.data(model.index(1), ShopInstallmentClientsListModel::ClientIdRole).toLongLong(), 8);
        QCOMPARE(model.currencyCode(), u"UZS"_s);
        QCOMPARE(shopclientstable::agreementsText(a), u"3"_s);
        // The second count is added in brackets only when it is not zero: 3 and 0 give "3", 4 and
        // 2 give "4 (2!)".
        QCOMPARE(shopclientstable::agreementsText(b), u"4 (2!)"_s);
        model.setPage({}, std::nullopt);
        QCOMPARE(model.rowCount(), 0);
    }
};

// The test class is declared in a source file, so the moc output for its Q_OBJECT has to be
// included below it.
BEXLORA_TEST(InstalmentsListModelTest)
#include "instalments_list_model_test.moc"

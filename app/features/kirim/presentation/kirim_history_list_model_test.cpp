/*
 * Exercises the grouping of receipts into deliveries and the answers a delivery's row gives
 * through the model's roles. The receipts are built by hand with khReceipt and fed to
 * groupKirimHistory directly or to a KirimHistoryListModel through setReceipts, with no window or
 * service involved. Expected texts are Uzbek until a test switches the language itself, and
 * cleanup puts Uzbek back afterwards.
 */
#include "features/kirim/presentation/kirim_history_list_model.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using kirim::KirimHistoryListModel;

namespace {

// Only what the tests look at is filled in: kirimAt and items stay unset, so such a receipt has no
// date and no lines until a test adds them. With the defaults it is paid and not cancelled.
SupplierInvoice khReceipt(qint64 id, std::optional<qint64> group, double total = 1000, double remaining = 0,
                          bool cancelled = false) {
    SupplierInvoice r;
    r.id = id;
    r.deliveryGroupId = group;
    r.supplierName = u"Baraka"_s;
    r.totalAmount = total;
    r.remainingAmount = remaining;
    r.isCancelled = cancelled;
    r.currencyId = 1;
    r.currencyCode = u"UZS"_s;
    return r;
}

QList<qint64> khIds(const kirim::KirimHistoryGroup& g) {
    QList<qint64> ids;
    for (const SupplierInvoice& r : g.receipts) ids << r.id;
    return ids;
}

}  // namespace

class KirimHistoryListModelTest : public QObject {
    Q_OBJECT
private slots:
    // The language is shared by the whole process, and QtTest runs cleanup after each test
    // function, even one that failed half-way, so Russian does not leak into the next.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // A delivery keeps the place of its first receipt; a receipt without one stands alone.
    void receiptsGroupByDeliveryInFirstSeenOrder() {
        // Delivery 7 comes first and third: receipt 3 joins receipt 1 across the lone receipt 2,
        // so six receipts make four groups.
        const auto groups = kirim::groupKirimHistory({khReceipt(1, 7), khReceipt(2, std::nullopt), khReceipt(3, 7),
                                                      khReceipt(4, std::nullopt), khReceipt(5, 8), khReceipt(6, 8)});
        QCOMPARE(groups.size(), 4);
        QCOMPARE(khIds(groups[0]), (QList<qint64>{1, 3}));
        QCOMPARE(khIds(groups[1]), QList<qint64>{2});
        QCOMPARE(khIds(groups[2]), QList<qint64>{4});
        QCOMPARE(khIds(groups[3]), (QList<qint64>{5, 6}));
        QVERIFY(kirim::groupKirimHistory({}).isEmpty());
    }

    void aRowShowsItsDelivery_data() {
        QTest::addColumn<QList<SupplierInvoice>>("receipts");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariantList>("struck");
        QTest::addColumn<bool>("openable");
        // Receipt 2 still has 500 remaining, yet the row reads as cancelled: that is tested before
        // owing.
        QTest::newRow("all cancelled") << QList<SupplierInvoice>{khReceipt(1, 7, 1000, 0, true),
                                                                 khReceipt(2, 7, 500, 500, true)}
                                       << u"Bekor qilingan"_s << QVariantList{true, true} << false;
        // The remaining amount of a cancelled receipt still counts.
        QTest::newRow("cancelled but owing beside paid")
            << QList<SupplierInvoice>{khReceipt(1, 7, 1000, 400, true), khReceipt(2, 7, 500, 0)} << u"Qarz"_s
            << QVariantList{true, false} << true;
        // A remaining amount of 1 is enough to owe.
        QTest::newRow("owing") << QList<SupplierInvoice>{khReceipt(1, std::nullopt, 1000, 1)} << u"Qarz"_s
                               << QVariantList{false} << true;
        // One receipt still stands, so the delivery can be opened although an amount is struck.
        QTest::newRow("paid, one cancelled") << QList<SupplierInvoice>{khReceipt(1, 7), khReceipt(2, 7, 9, 0, true)}
                                             << u"To'langan"_s << QVariantList{false, true} << true;
    }
    void aRowShowsItsDelivery() {
        QFETCH(QList<SupplierInvoice>, receipts);
        QFETCH(QString, status);
        QFETCH(QVariantList, struck);
        QFETCH(bool, openable);
        KirimHistoryListModel model;
        // Attached before setReceipts, so the reset itself is checked against the rules of item
        // models as well as the final rows.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setReceipts(receipts);
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex row = model.index(0);
        QCOMPARE(row.data(KirimHistoryListModel::StatusTextRole).toString(), status);
        QCOMPARE(row.data(KirimHistoryListModel::StruckRole).toList(), struck);
        QCOMPARE(row.data(KirimHistoryListModel::OpenableRole).toBool(), openable);
        // One amount per receipt, so that it lines up with the flags of StruckRole.
        QCOMPARE(row.data(KirimHistoryListModel::AmountLinesRole).toStringList().size(), receipts.size());
    }

    // Colours and texts as the list paints them, Russian too; a receipt without a currency code
    // names its currency by id.
    void rowTextsAndColours() {
        // Two receipts of delivery 7 and two lone ones make the three rows; the goods of the
        // delivery add up to 2 + 1 = 3.
        SupplierInvoice dollars = khReceipt(1, 7, 1500.5);
        dollars.currencyCode.reset();
        dollars.currencyId = 3;
        dollars.items = {SupplierInvoiceLine{}, SupplierInvoiceLine{}};
        SupplierInvoice sums = khReceipt(2, 7, 12500, 100);
        sums.items = {SupplierInvoiceLine{}};
        SupplierInvoice nameless = khReceipt(3, std::nullopt, 10, 0, true);
        nameless.supplierName.clear();
        SupplierInvoice paid = khReceipt(4, std::nullopt);
        paid.kirimAt = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
        KirimHistoryListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setReceipts({dollars, sums, nameless, paid});
        QCOMPARE(model.rowCount(), 3);
        const QModelIndex first = model.index(0);
        QCOMPARE(first.data(KirimHistoryListModel::SupplierRole).toString(), u"Baraka"_s);
        // No kirimAt was set, which shows as a dash.
        QCOMPARE(first.data(KirimHistoryListModel::DateRole).toString(), u"\u2014"_s);
        QCOMPARE(first.data(KirimHistoryListModel::GoodsRole).toString(), u"3 ta"_s);
        QCOMPARE(first.data(KirimHistoryListModel::AmountLinesRole).toStringList(),
                 (QStringList{u"1 500.5 3"_s, u"12 500 UZS"_s}));
        QCOMPARE(first.data(KirimHistoryListModel::StatusColorRole).value<QColor>(), QColor(0xEF, 0x6C, 0x00));
        QCOMPARE(model.index(1).data(KirimHistoryListModel::SupplierRole).toString(), u"\u2014"_s);
        QCOMPARE(model.index(1).data(KirimHistoryListModel::StatusColorRole).value<QColor>(), AppColors::errorColor());
        QCOMPARE(model.index(2).data(KirimHistoryListModel::StatusColorRole).value<QColor>(), QColor(0x17, 0xB2, 0x6A));
        QCOMPARE(model.index(2).data(KirimHistoryListModel::DateRole).toString(), u"05.03.2024 14:07"_s);

        // No reset and no signal: the same index answers in Russian at once, because data builds
        // its texts on each call.
        l10n::setLanguage(u"ru");
        QCOMPARE(first.data(KirimHistoryListModel::GoodsRole).toString(), u"3 шт."_s);
        QCOMPARE(first.data(KirimHistoryListModel::StatusTextRole).toString(), u"Долг"_s);
        QCOMPARE(model.index(1).data(KirimHistoryListModel::StatusTextRole).toString(), u"Отменён"_s);
        QCOMPARE(model.index(2).data(KirimHistoryListModel::StatusTextRole).toString(), u"Оплачено"_s);
    }
};

BEXLORA_TEST(KirimHistoryListModelTest)
#include "kirim_history_list_model_test.moc"

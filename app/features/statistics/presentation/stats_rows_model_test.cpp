/*
 * Checks the row builders, the model and the delegate from the outside. The builder tests fill
 * plain items and compare the texts, tones and flags of the cells by position, so moving a column
 * means changing the indexes here. The model tests count reset and change signals, because whether
 * a view keeps its scroll position depends on which one is sent. The last test paints into an
 * image and samples a single pixel.
 */
#include "features/statistics/presentation/stats_rows_model.h"

#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionViewItem>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace stats;

namespace {
QStringList textsOf(const StatsListRow& row) {
    QStringList out;
    for (const StatsCell& c : row.cells) out << c.text;
    return out;
}
}  // namespace

class StatsRowsModelTest : public QObject {
    Q_OBJECT
private slots:
    void debtorRows() {
        ShopDebtor d;
        d.id = 7;
        d.balance = u"-150000"_s;
        d.currencyCode = u"UZS"_s;
        d.hasOverdueDebt = true;
        d.date = QDateTime(QDate(2026, 3, 5), QTime(10, 0));
        const StatsListRow row = debtorRow(d);
        // Name, phone and creator are unset and show dashes; the date cell falls back to the plain
        // date, as no end date is set yet.
        QCOMPARE(textsOf(row), (QStringList{u"—"_s, u"—"_s, u"—"_s, u"05.03.2026"_s, u"-150 000 UZS"_s}));
        QVERIFY(row.cells[0].clock && row.cells[0].avatar);
        QCOMPARE(row.cells[4].tone, StatsTone::error);
        QCOMPARE(row.clientId, std::optional<qint64>(7));
        d.balance = u"0"_s;
        d.hasOverdueDebt = false;
        d.endActionDate = QDateTime(QDate(2026, 4, 1), QTime(9, 0));  // wins over the date
        // Zero is neither a debt nor a credit, so it takes the normal tone.
        QCOMPARE(debtorRow(d).cells[4].tone, StatsTone::normal);
        QCOMPARE(debtorRow(d).cells[3].text, u"01.04.2026"_s);
        QVERIFY(!debtorRow(d).cells[0].clock);
    }

    void installmentRows() {
        ShopInstallmentClient c;
        c.clientId = 3;
        c.name = u"Ali"_s;
        c.agreementsCount = 2;
        c.remainingAmount = 120000;
        StatsListRow row = installmentRow(c, u"UZS"_s);
        QCOMPARE(textsOf(row), (QStringList{u"Ali"_s, u"—"_s, u"2 ta shartnoma"_s, u"—"_s, u"120 000 UZS"_s}));
        // overdueCount has not been set yet, so no second line is expected.
        QVERIFY(row.cells[2].second.isEmpty());
        c.overdueCount = 1;
        QCOMPARE(installmentRow(c, u"UZS"_s).cells[2].second, u"1 ta kechikkan"_s);
    }

    void transactionRows_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("money");
        // The tone travels as an int, which a test data column can hold without registering the
        // enum as a metatype.
        QTest::addColumn<int>("tone");
        // The two rows differ in input only by the sign of the amount; label, tone, sign shown and
        // seller must all follow from it.
        QTest::newRow("debt") << u"-250000"_s << u"Qarz"_s << u"-250 000 UZS"_s << int(StatsTone::error);
        QTest::newRow("repayment") << u"250000"_s << u"To'lov"_s << u"+250 000 UZS"_s << int(StatsTone::positive);
    }
    void transactionRows() {
        QFETCH(QString, amount);
        QFETCH(QString, type);
        QFETCH(QString, money);
        QFETCH(int, tone);
        ShopTransaction t;
        t.amount = amount;
        t.currencyCode = u"UZS"_s;
        // Both sellers are filled in, so the check on cell 4 shows which one is picked for each
        // sign.
        t.debtUserName = u"Debt seller"_s;
        t.repaymentUserName = u"Cash seller"_s;
        const StatsListRow row = transactionRow(t);
        QCOMPARE(row.cells[3].text, type);
        QVERIFY(row.cells[3].pill);
        QCOMPARE(row.cells[5].text, money);
        QCOMPARE(int(row.cells[5].tone), tone);
        QCOMPARE(row.cells[4].text, amount.contains(u'-') ? u"Debt seller"_s : u"Cash seller"_s);
        QCOMPARE(row.clientId, std::nullopt);  // no client: no tap
        // A client known by name but without an id shows the name and still gives no id to open.
        t.client = TransactionClient{std::nullopt, u"Vali"_s, std::nullopt};
        QCOMPARE(transactionRow(t).clientId, std::nullopt);
        QCOMPARE(transactionRow(t).cells[1].text, u"Vali"_s);
    }

    void modelHoldsOnePage() {
        StatsRowsModel model;
        // The tester listens to the model's signals and fails the test if they break the item
        // model contract, for example by an unbalanced reset.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        ShopDebtor a;
        a.id = 1;
        a.name = u"anvar"_s;
        ShopDebtor b;
        b.id = 2;
        model.setRows({debtorRow(a), debtorRow(b)});
        QCOMPARE(model.rowCount(), 2);
        // The initial is upper-cased from "anvar"; a missing name gives a question mark.
        QCOMPARE(model.index(0).data(StatsRowsModel::InitialRole).toString(), u"A"_s);
        QCOMPARE(model.index(1).data(StatsRowsModel::InitialRole).toString(), u"?"_s);
        QCOMPARE(model.index(1).data(StatsRowsModel::ClientIdRole).toLongLong(), 2);
        QCOMPARE(model.index(0).data(StatsRowsModel::RowRole).value<StatsListRow>(), debtorRow(a));
        model.setRows({debtorRow(a), debtorRow(b)});  // the same page again
        // The one reset is from the first call; the equal page must add none.
        QCOMPARE(resets.size(), 1);
        model.setRows({});
        QCOMPARE(model.rowCount(), 0);
        // index() checks the row against rowCount, so an empty model gives an invalid index even
        // for row 0.
        QVERIFY(!model.index(0).isValid());
        QVERIFY(!model.rowAt(0));
    }

    // A page of the answer's own items: rows made as asked for, the same page again keeps the
    // rows (no reset, so the scroll stays) and only repaints them, a new page replaces them.
    void modelMakesRowsFromTheItems() {
        StatsRowsModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QList<ShopDebtor> page;
        for (int i = 1; i <= 3; ++i) {
            ShopDebtor d;
            d.id = i;
            d.name = u"Mijoz %1"_s.arg(i);
            // Gives balances of -1000, -2000 and -3000, so a row made from the wrong item would
            // not compare equal.
            d.balance = QString::number(-1000 * i);
            page << d;
        }
        model.setItems(page, &debtorRow);
        QCOMPARE(model.rowCount(), 3);
        for (int i = 0; i < 3; ++i) QCOMPARE(*model.rowAt(i), debtorRow(page[i]));
        QCOMPARE(model.index(2).data(StatsRowsModel::ClientIdRole).toLongLong(), 3);
        QVERIFY(!model.rowAt(3));
        QCOMPARE(resets.size(), 1);

        // Another list object with equal items: the model must compare contents and maker, not the
        // identity of the list.
        model.setItems(QList<ShopDebtor>(page), &debtorRow);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(changes.size(), 1);
        // Argument 1 of dataChanged is the bottom-right index, so row 2 means the change covers
        // the page to its end.
        QCOMPARE(changes.first().at(1).toModelIndex().row(), 2);

        // QList shares its data until written to, so this write detaches the test's copy and the
        // model still holds the old balance. The next setItems therefore sees a different page and
        // resets.
        page[1].balance = u"-5"_s;
        model.setItems(page, &debtorRow);
        QCOMPARE(resets.size(), 2);
        QCOMPARE(*model.rowAt(1), debtorRow(page[1]));
        // Goes from a source back to a formatted list, which has to drop the source: one row is
        // left, and a third reset is counted.
        model.setRows({debtorRow(page[0])});  // formatted rows take over again
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(resets.size(), 3);
    }

    // The avatar's tint stands at the row's left; a row without cells paints only its divider.
    void delegatePaintsTheAvatar() {
        StatsRowsModel model;
        ShopDebtor d;
        d.id = 1;
        d.name = u"Ali"_s;
        d.hasOverdueDebt = true;
        model.setRows({debtorRow(d), StatsListRow{}});
        StatsRowDelegate delegate;
        QStyleOptionViewItem option;
        const QSize size = delegate.sizeHint(option, model.index(0));
        QVERIFY(size.height() >= 2 * 16);
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        option.rect = QRect(QPoint(0, 0), size);
        {
            // The inner scope ends the painter before the image's pixels are read and filled
            // again.
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0));
        }
        // The point (24, 22) for a 56 px row: the circle's centre is near (32, 27) with a radius
        // of 16, so the point lies inside the tint, yet to the side of the initial drawn in the
        // middle.
        const QColor tint = image.pixelColor(16 + 8, size.height() / 2 - 6);
        QVERIFY2(tint != QColor(Qt::white), "no avatar circle");
        // Holds for a bluish primary colour; a theme with a red or grey one would need another
        // check.
        QVERIFY(tint.blue() > tint.red());  // the primary colour at 10 %
        // Wipes the first row's avatar, which would otherwise still be there when the empty row is
        // checked at the same point.
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(1));
        }
        QCOMPARE(image.pixelColor(16 + 8, size.height() / 2 - 6), QColor(Qt::white));
    }
};

BEXLORA_TEST(StatsRowsModelTest)
#include "stats_rows_model_test.moc"

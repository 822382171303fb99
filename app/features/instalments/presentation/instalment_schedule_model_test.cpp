/*
 * Checks the status look of a payment and the roles and row count of the schedule model. The look
 * is tested from a data table against a fixed day, so results do not change with the calendar, and
 * each row is checked in two languages. The model test runs under Qt's model tester, which follows
 * the model's signals while entries are set and then cleared.
 */
#include "features/instalments/presentation/instalment_schedule_model.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"
#include "theme/app_colors.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
// The flags stay optional so that a test can tell a missing value from false. The due date is set
// at midnight, and the number is left out for the caller to fill in.
InstalmentPayment scheduleEntry(qint64 id, std::optional<bool> paid, std::optional<bool> partly,
                                std::optional<qint64> percentage, QDate due) {
    InstalmentPayment p;
    p.id = id;
    p.amount = u"100000"_s;
    p.isPaid = paid;
    p.isPartiallyPaid = partly;
    p.paymentPercentage = percentage;
    p.dueDate = QDateTime(due, QTime(0, 0));
    return p;
}
}  // namespace

// A Q_OBJECT class defined in a .cpp file needs the generated .moc included at the end of that
// file.
class InstalmentScheduleModelTest : public QObject {
    Q_OBJECT
private slots:
    // Today is 10 June 2024: paid wins, then overdue, then partly paid, else waiting.
    void anEntrysLook_data() {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("partly");
        QTest::addColumn<int>("percentage");  // -1: none
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QColor>("color");
        // These two days stand on either side of the limit: the day before the reference day is
        // overdue, the reference day itself is not.
        const QDate yesterday(2024, 6, 9);
        const QDate today(2024, 6, 10);
        // Both flags are true and the date is past, so this row fails if either later test is
        // moved ahead of the paid one.
        QTest::newRow("paid, though past")
            << true << true << -1 << yesterday << u"To'langan"_s << u"Оплачен"_s << AppColors::positive();
        QTest::newRow("due yesterday") << false << false << -1 << yesterday << u"Muddati o'tgan"_s << u"Просрочен"_s
                                       << AppColors::errorColor();
        // The 40 must not show up in the label here, because overdue is tested before partly paid.
        QTest::newRow("overdue, partly paid")
            << false << true << 40 << yesterday << u"Muddati o'tgan"_s << u"Просрочен"_s << AppColors::errorColor();
        QTest::newRow("partly paid at 40")
            << false << true << 40 << today << u"40%"_s << u"40%"_s << AppColors::attention();
        QTest::newRow("partly paid, no percentage")
            << false << true << -1 << today << u"Qisman"_s << u"Частично"_s << AppColors::attention();
        QTest::newRow("due today") << false << false << -1 << today << u"Kutilmoqda"_s << u"Ожидается"_s
                                   << AppColors::primaryColor();
    }
    void anEntrysLook() {
        QFETCH(bool, paid);
        QFETCH(bool, partly);
        QFETCH(int, percentage);
        QFETCH(QDate, due);
        QFETCH(QString, label);
        QFETCH(QString, russian);
        QFETCH(QColor, color);
        const InstalmentPayment entry =
            scheduleEntry(1, paid, partly, percentage < 0 ? std::nullopt : std::optional<qint64>(percentage), due);
        const StatusLook look = instalmentschedule::entryLook(entry, QDate(2024, 6, 10));
        // Compared before any language is set, so this relies on Uzbek being the current language
        // when the test starts.
        QCOMPARE(look.label, label);
        QCOMPARE(look.color, color);
        l10n::setLanguage(u"ru");
        // QCOMPARE returns from the function when it fails; the guard still restores the language
        // then, so later rows do not run in Russian.
        const auto restore = qScopeGuard([] { l10n::setLanguage(u"uz"); });
        QCOMPARE(instalmentschedule::entryLook(entry, QDate(2024, 6, 10)).label, russian);
    }

    void entries() {
        InstalmentScheduleModel model;
        // Declared after the model, so it is destroyed first and does not outlive what it watches.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        InstalmentPayment numbered = scheduleEntry(5, true, std::nullopt, std::nullopt, QDate(2024, 1, 1));
        numbered.number = 7;
        // The first entry has number 7 at row 0 and the second has none at row 1, which separates
        // the stored number from the fallback.
        model.setEntries({numbered, scheduleEntry(6, false, std::nullopt, std::nullopt, QDate(2030, 1, 1))},
                         QDate(2024, 6, 10), u"UZS"_s);
        QCOMPARE(model.rowCount(), 2);
        // The number, else the position from 1.
        QCOMPARE(model.data(model.index(0)).toString(), u"7"_s);
        QCOMPARE(model.data(model.index(1)).toString(), u"2"_s);
        QVERIFY(model.data(model.index(0), InstalmentScheduleModel::PaidRole).toBool());
        QCOMPARE(model.data(model.index(1), InstalmentScheduleModel::StatusTextRole).toString(), u"Kutilmoqda"_s);
        // The ids change from 5 and 6 to none, so this takes the reset path under the tester's
        // eye.
        model.setEntries({}, QDate(2024, 6, 10), u"UZS"_s);
        QCOMPARE(model.rowCount(), 0);
    }
};

BEXLORA_TEST(InstalmentScheduleModelTest)
#include "instalment_schedule_model_test.moc"

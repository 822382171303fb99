#include "features/employees/presentation/salary_dialog.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace employees;

namespace {
EmployeeSalary salary(const char* period, double amount, int day, bool active, const char* code = nullptr) {
    EmployeeSalary s;
    s.period = QString::fromLatin1(period);
    s.amount = amount;
    s.dayOfMonth = day;
    s.isActive = active;
    if (code) s.currencyCode = QString::fromLatin1(code);
    return s;
}
}  // namespace

class SalarySummaryTest : public QObject {
    Q_OBJECT
private slots:
    void summarises_data() {
        QTest::addColumn<EmployeeSalary>("s");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("line");
        QTest::newRow("monthly, not automatic")
            << salary("monthly", 1500000, 5, false) << u"UZS"_s
            << u"1 500 000 UZS · Har oyning 5-kuni · Avtomatik yozish o‘chirilgan"_s;
        QTest::newRow("daily, the salary's code")
            << salary("daily", 2500, 1, true, "USD") << QString() << u"2 500 USD · Kunlik"_s;
        QTest::newRow("given code wins") << salary("monthly", 10, 30, true, "USD") << u"UZS"_s
                                         << u"10 UZS · Har oyning 30-kuni"_s;
        QTest::newRow("no code") << salary("monthly", 10, 1, true) << QString() << u"10 · Har oyning 1-kuni"_s;
    }
    void summarises() {
        QFETCH(EmployeeSalary, s);
        QFETCH(QString, code);
        QFETCH(QString, line);
        QCOMPARE(employeeSalarySummary(s, code), line);
    }
};

BEXLORA_TEST(SalarySummaryTest)
#include "salary_dialog_test.moc"

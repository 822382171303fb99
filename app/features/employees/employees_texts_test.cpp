/*
 * Checks the wording in both languages, first through a table of language codes and then through
 * single pairs. The language is kept by l10n and not by EmpText, so the tests share it and one
 * object can be asked before and after a switch.
 */
#include "features/employees/employees_texts.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace employees;

class EmployeesTextsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, so Russian can't leak into
    // the next one, even after a failed check.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void languagePicksTheText_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("noAccess");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("monthly");
        QTest::addColumn<QString>("reminder");
        QTest::newRow("uz") << u"uz"_s << u"Xodimlarni ko'rish uchun ruxsat yo'q"_s << u"1500 ta xodim"_s
                            << u"1 000 UZS · Har oyning 5-kuni"_s << u"Har 3 kunda"_s;
        // A code that is neither language gets Uzbek.
        QTest::newRow("another code") << u"en"_s << u"Xodimlarni ko'rish uchun ruxsat yo'q"_s << u"1500 ta xodim"_s
                                      << u"1 000 UZS · Har oyning 5-kuni"_s << u"Har 3 kunda"_s;
        QTest::newRow("ru") << u"ru"_s << u"Нет доступа к просмотру сотрудников"_s << u"1500 сотр."_s
                            << u"1 000 UZS · 5-го числа каждого месяца"_s << u"Каждые 3 дн."_s;
    }
    void languagePicksTheText() {
        QFETCH(QString, language);
        l10n::setLanguage(language);
        const EmpText t;
        QTEST(t.noAccess(), "noAccess");
        QTEST(t.employeesCount(1500), "count");
        QTEST(t.salaryMonthlySummary(u"1 000 UZS"_s, 5), "monthly");
        QTEST(t.salaryReminderEveryN(3), "reminder");
        // Not a table column: the expected text is chosen here by the row's language code.
        QCOMPARE(t.salaryDailySummary(u"X"_s), language == u"ru" ? u"X · Ежедневно"_s : u"X · Kunlik"_s);
    }

    // Pairs written the wrong way round would show Russian by default.
    void eachPairInItsLanguage() {
        // No language is set first, so these checks rely on Uzbek being the starting one.
        const EmpText t;
        QCOMPARE(t.addEmployee(), u"Xodim qo'shish"_s);
        QCOMPARE(t.deleteLabel(), u"O'chirish"_s);
        // The escape is the typographic mark in the text itself, not the straight one of
        // "O'chirish".
        QCOMPARE(t.salaryAutoDisabled(), u"Avtomatik yozish o\u2018chirilgan"_s);
        l10n::setLanguage(u"ru");
        QCOMPARE(t.addEmployee(), u"Добавить сотрудника"_s);
        QCOMPARE(t.employeeDeleted(), u"Сотрудник удалён"_s);
    }
};

BEXLORA_TEST(EmployeesTextsTest)
#include "employees_texts_test.moc"

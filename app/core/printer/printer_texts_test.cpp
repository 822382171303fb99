/*
 * Checks the receipt words and the failure sentences by switching the application language and
 * comparing the exact strings. The language is state shared by the whole process, so the tests
 * depend on cleanup() putting Uzbek back between them. A change of wording in the text functions
 * has to be repeated here.
 */
#include "core/printer/printer_texts.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class PrinterTextsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and after each data row. Without it, a row of
    // failureTexts would leave Russian set and the Uzbek comparison of the next row would fail.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void receiptWordsByLanguage() {
        l10n::setLanguage(u"ru");
        ReceiptPrintTexts t = receiptPrintTexts();
        QCOMPARE(t.total, u"Итого"_s);
        QCOMPARE(t.name, u"Наименование"_s);
        QCOMPARE(t.number, u"№"_s);
        QCOMPARE(t.paymentLabels.value(u"bank_account"_s), u"Банковский счёт"_s);
        QCOMPARE(testReceiptTexts().title, u"ТЕСТОВЫЙ ЧЕК"_s);

        // English has no wording of its own in these pairs, so the Uzbek one is expected.
        l10n::setLanguage(u"en");
        t = receiptPrintTexts();
        QCOMPARE(t.total, u"Jami"_s);
        QCOMPARE(t.balanceBefore, u"Avvalgi balans"_s);
        QCOMPARE(t.paymentLabels.value(u"transfer"_s), u"O'tkazma"_s);
        // The exact count makes a payment label added without a look at this test fail here.
        QCOMPARE(t.paymentLabels.size(), 6);
        QVERIFY(!t.paymentLabels.contains(u"nasiya"_s));
        QCOMPARE(testReceiptTexts().paperWidth, u"Qog'oz eni"_s);
    }

    void failureTexts_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("uz");
        QTest::addColumn<QString>("ru");
        QTest::newRow("write_failed") << u"write_failed"_s
                                      << u"Ma'lumot printerga to'liq yetmadi. Qayta urinib ko'ring."_s
                                      << u"Данные не дошли до принтера полностью. Повторите."_s;
        QTest::newRow("not_configured") << u"not_configured"_s
                                        << u"Printer tanlanmagan. Sozlamalar → Printer bo'limida tanlang."_s
                                        << u"Принтер не выбран. Выберите его в Настройки → Принтер."_s;
        QTest::newRow("connect_failed") << u"connect_failed"_s
                                        << u"Printerga ulanib bo'lmadi. IP manzil va tarmoqni tekshiring."_s
                                        << u"Не удалось подключиться к принтеру. Проверьте IP и сеть."_s;
        QTest::newRow("queued") << u"queued"_s
                                << u"Vazifa chop etish navbatida, lekin hali chop etilmadi. Printer yoqilgani va "
                                   u"navbat to'xtatilmaganini tekshiring."_s
                                << u"Задание в очереди печати, но ещё не напечатано. Проверьте, что принтер включён и "
                                   u"очередь не остановлена."_s;
        // A code that no branch knows gets the generic sentence.
        QTest::newRow("unknown code") << u"paper_out"_s << u"Chop etishda xatolik yuz berdi"_s << u"Ошибка печати"_s;
        // A null QString becomes an empty view, which equals none of the codes.
        QTest::newRow("not a printer failure")
            << QString() << u"Chop etishda xatolik yuz berdi"_s << u"Ошибка печати"_s;
    }
    void failureTexts() {
        QFETCH(QString, code);
        QFETCH(QString, uz);
        QFETCH(QString, ru);
        // Uzbek is compared first because it is the language cleanup() leaves; the switch to
        // Russian must come after it.
        QCOMPARE(printerErrorText(code), uz);
        l10n::setLanguage(u"ru");
        QCOMPARE(printerErrorText(code), ru);
    }
};

BEXLORA_TEST(PrinterTextsTest)
#include "printer_texts_test.moc"

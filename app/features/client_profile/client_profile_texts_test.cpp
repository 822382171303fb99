/*
 * Checks the labels, colours and phrases of the client screens against literal Uzbek and Russian
 * texts. The chosen language outlives the test that sets it, so cleanup restores Uzbek before the
 * next one runs. The SMS statuses are table driven, and the other tests compare texts directly.
 */
#include "features/client_profile/client_profile_texts.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

class ClientTextsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot after every test function and every data row, also when a check in it
    // failed.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void smsStatuses_data() {
        // Column names and types must match the QFETCH lines of smsStatuses, which look them up by
        // name at run time.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        QTest::newRow("delivered, any case") << "DeLiVeReD"
                                             << "Yetkazildi" << QColor(0xFF17B26A);
        // The invalid QColor() marks a row whose colour is not compared; only its label is
        // checked.
        QTest::newRow("failed is an error") << "failed"
                                            << "Xatolik" << QColor();
        QTest::newRow("pending") << "pending"
                                 << "Kutilmoqda" << QColor(0xFFFF8F00);
        QTest::newRow("unknown as written") << "queued"
                                            << "queued" << QColor(0xFF868686);
        // An empty status stands for nullopt here, because smsStatuses converts it before the
        // call.
        QTest::newRow("none") << ""
                              << "—" << QColor(0xFF868686);
    }
    void smsStatuses() {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        const StatusLabel info = smsStatusInfo(status.isEmpty() ? std::nullopt : std::optional<QString>(status));
        QCOMPARE(info.label, label);
        if (color.isValid()) QCOMPARE(info.color, color);
    }

    void russianAndUzbekAreNotSwapped() {
        l10n::setLanguage(u"ru");
        QCOMPARE(transactionTitle(true), u"Расход"_s);
        QCOMPARE(smsTypeName(u"pay_debt_now"_s), u"Срок оплаты долга сегодня"_s);
        QCOMPARE(client_profile_texts::sms_cost_deduction_from_limit(u"2"_s),
                 u"За этот расход будет списано 2 SMS из вашего лимита SMS"_s);
        // Switching in mid-test checks that transactionTitle follows the language current at each
        // call.
        l10n::setLanguage(u"uz");
        QCOMPARE(transactionTitle(false), u"Kirim"_s);
        QCOMPARE(client_profile_texts::sms_cost_deduction_from_balance(u"150"_s),
                 u"Bu chiqim uchun asosiy hisobingizdan 150 UZS yechiladi"_s);
        QCOMPARE(client_profile_texts::currency_default_pin_confirm(u"USD"_s),
                 u"USD bu mijoz uchun standart valyuta sifatida belgilansinmi?"_s);
        QCOMPARE(smsTypeName(std::nullopt), u"—"_s);
        QCOMPARE(smsTypeName(u"custom_notice"_s), u"custom_notice"_s);
    }

    void confirmationsOnlyForTheThreeStates() {
        QCOMPARE(confirmationStatusInfo(u"accepted"_s)->label, u"Mijoz tasdiqladi"_s);
        QCOMPARE(confirmationStatusInfo(u"pending"_s)->label, u"Mijoz tasdig'i kutilmoqda"_s);
        // An unknown state gives no label at all, unlike smsStatusInfo, which shows it as written.
        QVERIFY(!confirmationStatusInfo(u"unknown"_s));
        QVERIFY(!confirmationStatusInfo(std::nullopt));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below.
BEXLORA_TEST(ClientTextsTest)
#include "client_profile_texts_test.moc"

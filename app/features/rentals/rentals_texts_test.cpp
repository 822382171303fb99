/*
 * Checks the rental texts against literal strings in both languages. One test samples fixed texts,
 * chiefly those that coincide in one language and differ in the other; the data-driven one runs
 * the wire value labels row by row. Each starts in Uzbek, switches to Russian halfway and leaves
 * it so, which is why cleanup() matters.
 */
#include "features/rentals/rentals_texts.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class RentalsTextsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row, also when a comparison failed
    // and returned early. Without it the row after "daily" would start in Russian and fail its
    // Uzbek comparison.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void eachTextInItsLanguage() {
        namespace t = rentals_texts;
        QCOMPARE(t::dismiss(), u"Bekor qilish"_s);
        QCOMPARE(t::cancelAgreement(), u"Bekor qilish"_s);
        QCOMPARE(t::periodChoice(), u"Muddati"_s);
        QCOMPARE(t::period(), u"Muddat"_s);
        // The apostrophes as typed.
        QCOMPARE(t::notSaved(), u"Saqlanmadi. Qayta urinib ko‘ring."_s);
        QCOMPARE(t::openEndedNote(), u"Qaytarilgan kun ham qo‘shiladi. Har bir boshlangan davr to‘liq hisoblanadi."_s);
        QCOMPARE(t::addImage(), u"Rasm qo'shish"_s);
        QCOMPARE(t::detailsTitleFor(17), u"Ijara tafsilotlari №17"_s);
        l10n::setLanguage(u"ru");
        QCOMPARE(t::dismiss(), u"Отмена"_s);
        QCOMPARE(t::cancelAgreement(), u"Отменить аренду"_s);
        // In Uzbek these two differ, as checked above, so they may be equal only after the switch.
        QCOMPARE(t::periodChoice(), t::period());
        QCOMPARE(t::searchByDocumentId(), u"Поиск по ID документа"_s);
        QCOMPARE(t::date(), u"Время"_s);
        QCOMPARE(t::detailsTitleFor(17), u"Детали аренды №17"_s);
    }

    void wireValueLabels_data() {
        QTest::addColumn<int>("kind");  // 0 frequency, 1 method, 2 reminder, 3 status
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("uz");
        QTest::addColumn<QString>("ru");
        QTest::newRow("daily") << 0 << u"daily"_s << u"Kunlik"_s << u"Ежедневно"_s;
        QTest::newRow("yearly") << 0 << u"yearly"_s << u"Yillik"_s << u"Ежегодно"_s;
        // An unknown value must come back unchanged in both languages.
        QTest::newRow("other frequency") << 0 << u"hourly"_s << u"hourly"_s << u"hourly"_s;
        QTest::newRow("no frequency") << 0 << QString() << QString() << QString();
        QTest::newRow("bank") << 1 << u"bank_transfer"_s << u"O'tkazma"_s << u"Перевод"_s;
        QTest::newRow("card") << 1 << u"card"_s << u"Karta"_s << u"Карта"_s;
        QTest::newRow("other method") << 1 << u"crypto"_s << u"crypto"_s << u"crypto"_s;
        QTest::newRow("start") << 2 << u"start"_s << u"Muddat boshida"_s << u"В начале срока"_s;
        QTest::newRow("end") << 2 << u"end"_s << u"Muddat oxirida"_s << u"В конце срока"_s;
        QTest::newRow("no reminder") << 2 << QString() << QString() << QString();
        QTest::newRow("cancelled") << 3 << u"cancelled"_s << u"Bekor qilingan"_s << u"Отменено"_s;
        QTest::newRow("completed") << 3 << u"completed"_s << u"Yakunlangan"_s << u"Завершён"_s;
        QTest::newRow("active") << 3 << u"active"_s << u"Faol"_s << u"Активный"_s;
        // A missing status still has a label, while a missing frequency or reminder gives the
        // empty text.
        QTest::newRow("no status") << 3 << QString() << u"Faol"_s << u"Активный"_s;
    }
    void wireValueLabels() {
        QFETCH(int, kind);
        QFETCH(QString, value);
        QFETCH(QString, uz);
        QFETCH(QString, ru);
        // The column holds a QString, so a null one stands for the absent value; an empty but
        // non-null text would be passed on as a present value.
        const std::optional<QString> v = value.isNull() ? std::nullopt : std::optional<QString>(value);
        // Calls the function anew each time, so the second comparison sees the changed language; a
        // stored result would stay Uzbek.
        const auto label = [&] {
            switch (kind) {
            case 0: return rentals_texts::frequencyText(v);
            case 1: return rentals_texts::paymentMethodText(v);
            case 2: return rentals_texts::reminderText(v);
            default: return rentals_texts::statusText(v);
            }
        };
        QCOMPARE(label(), uz);
        l10n::setLanguage(u"ru");
        QCOMPARE(label(), ru);
    }
};

BEXLORA_TEST(RentalsTextsTest)
#include "rentals_texts_test.moc"

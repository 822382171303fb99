/*
 * Checks the sales wording against literal Russian and Uzbek strings, first through a table of
 * languages and then through the texts that take a parameter. The language is set globally through
 * l10n, so each test picks the one it needs before asking for a text, and cleanup puts Uzbek back
 * for whatever runs next.
 */
#include "features/sales/sales_texts.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class SalesTextsTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this after every data row as well, so a comparison that fails and leaves the
    // test early cannot leak its language.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void languagePicksTheText_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("stockBlocked");
        QTest::addColumn<QString>("scanNotFound");
        QTest::addColumn<QString>("applied");
        // The amount carries U+2212, the minus sign, not the ASCII hyphen; the two do not compare
        // equal.
        QTest::newRow("ru") << u"ru"_s << u"Недостаточно остатка на складе. Сначала оформите приход."_s
                            << u"Такой товар не найден"_s << u"Скидка: \u2212500 (5%)"_s;
        QTest::newRow("uz") << u"uz"_s << u"Omborda yetarli qoldiq yo'q. Avval kirim qiling."_s
                            << u"Bunday mahsulot topilmadi"_s << u"Chegirma: \u2212500 (5%)"_s;
        // A language without its own wording falls back to Uzbek: the strings equal those of the
        // "uz" row.
        QTest::newRow("another language") << u"en"_s << u"Omborda yetarli qoldiq yo'q. Avval kirim qiling."_s
                                          << u"Bunday mahsulot topilmadi"_s << u"Chegirma: \u2212500 (5%)"_s;
    }
    void languagePicksTheText() {
        QFETCH(QString, language);
        QFETCH(QString, stockBlocked);
        QFETCH(QString, scanNotFound);
        QFETCH(QString, applied);
        l10n::setLanguage(language);
        QCOMPARE(sales_texts::stockBlocked(), stockBlocked);
        QCOMPARE(sales_texts::scanNotFound(), scanNotFound);
        QCOMPARE(sales_texts::discountApplied(u"500"_s, u"5"_s), applied);
    }

    void parameterTexts() {
        l10n::setLanguage(u"ru");
        QCOMPARE(sales_texts::paymentLabel(u"nasiya"), u"В долг"_s);
        // A type without a label comes back as its own code, whereas the reason "other" below
        // gives an empty text.
        QCOMPARE(sales_texts::paymentLabel(u"crypto"), u"crypto"_s);
        QCOMPARE(sales_texts::tgReason(u"other"), QString());
        QCOMPARE(sales_texts::tgReason(u"not_connected"), u"Клиент не подключён к "_s + sales_texts::clientBotHandle());
        QStringList types;
        for (const auto& [type, label] : sales_texts::paymentLabels()) types << type;
        // The order is part of the check, and "nasiya" is not in this list although paymentLabel
        // has a text for it.
        QCOMPARE(types,
                 (QStringList{u"cash"_s, u"card"_s, u"terminal"_s, u"bank_account"_s, u"transfer"_s, u"mixed"_s}));
        QCOMPARE(sales_texts::syncFailedCode(u"E1"_s), u"Не сохранено (ошибка E1). Попробуйте снова."_s);
    }
};

BEXLORA_TEST(SalesTextsTest)
#include "sales_texts_test.moc"

/*
 * Checks the Uzbek and Russian wording of the operation reports. texts() sets the language,
 * collects nine texts into one list and compares it whole, so the expected lists must keep the
 * order of its ReportStrings calls. The language is shared state and is set back after each data
 * row.
 */
#include "features/operation_reports/report_strings.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace opreports;

class ReportStringsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { l10n::setLanguage(u"uz"); }

    void texts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        // The fourth and fifth texts are equal: an unknown payment method and an empty one get the
        // same word.
        const QStringList uz{
            u"Operatsiya hisobotlari"_s, u"Ta’minotchiga"_s, u"Nasiya / Qarz"_s, u"Boshqa"_s,        u"Boshqa"_s,
            u"Mijozdan qaytarish"_s,     u"Oxirgi 14 kun"_s, u"To‘lov"_s,        u"Bekor qilingan"_s};
        QTest::newRow("uz") << u"uz"_s << uz;
        // A language without texts of its own, here "en", falls back to Uzbek.
        QTest::newRow("another language") << u"en"_s << uz;
        // The region does not matter: ru_RU gives the Russian texts.
        QTest::newRow("ru")
            << u"ru_RU"_s
            << QStringList{u"Отчёты по операциям"_s, u"Поставщику"_s,        u"В долг"_s, u"Другое"_s,  u"Другое"_s,
                           u"Возврат от клиента"_s,  u"Последние 14 дней"_s, u"Оплата"_s, u"Отменено"_s};
    }
    void texts() {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        l10n::setLanguage(language);
        const QStringList shown{ReportStrings::pageTitle(),
                                ReportStrings::supplierSegment(),
                                ReportStrings::paymentMethod(u"credit"),
                                ReportStrings::paymentMethod(u"unknown"),
                                ReportStrings::paymentMethod(u""),
                                ReportStrings::typeTitle(OperationReportType::customerReturn),
                                ReportStrings::period(feed::FeedPeriod::last14d),
                                ReportStrings::payment(),
                                ReportStrings::cancelled()};
        QCOMPARE(shown, texts);
    }
};

BEXLORA_TEST(ReportStringsTest)
#include "report_strings_test.moc"

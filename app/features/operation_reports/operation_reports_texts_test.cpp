/*
 * Checks a sample of the report texts in three languages, one data row for a language. The row
 * sets the language, collects the texts in a fixed order and compares the whole list, so the
 * expected lists and the collected one must keep the same order. The language is global state,
 * which is why it is reset after a row.
 */
#include "features/operation_reports/operation_reports_texts.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace opreports;

class OperationReportsTextsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each data row, also after a failed one, so Russian doesn't leak into the next
    // test.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void texts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        const QStringList uz{
            u"Operatsiya hisobotlari"_s, u"Ta’minotchiga"_s, u"Nasiya / Qarz"_s, u"Boshqa"_s,        u"Boshqa"_s,
            u"Mijozdan qaytarish"_s,     u"Oxirgi 14 kun"_s, u"To‘lov"_s,        u"Bekor qilingan"_s};
        QTest::newRow("uz") << u"uz"_s << uz;
        // A language that is not Russian falls back to the Uzbek list.
        QTest::newRow("another language") << u"en"_s << uz;
        // The region suffix must not matter: "ru_RU" counts as Russian.
        QTest::newRow("ru")
            << u"ru_RU"_s
            << QStringList{u"Отчёты по операциям"_s, u"Поставщику"_s,        u"В долг"_s, u"Другое"_s,  u"Другое"_s,
                           u"Возврат от клиента"_s,  u"Последние 14 дней"_s, u"Оплата"_s, u"Отменено"_s};
    }
    void texts() {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        l10n::setLanguage(language);
        // The unknown and the empty payment key both give the text for other, hence the repeated
        // entry in the lists.
        const QStringList shown{operation_reports_texts::pageTitle(),
                                operation_reports_texts::supplierSegment(),
                                operation_reports_texts::paymentMethod(u"credit"),
                                operation_reports_texts::paymentMethod(u"unknown"),
                                operation_reports_texts::paymentMethod(u""),
                                operation_reports_texts::typeTitle(OperationReportType::customerReturn),
                                operation_reports_texts::period(feed::FeedPeriod::last14d),
                                operation_reports_texts::payment(),
                                operation_reports_texts::cancelled()};
        QCOMPARE(shown, texts);
    }
};

BEXLORA_TEST(OperationReportsTextsTest)
#include "operation_reports_texts_test.moc"

/*
 * Checks a sample of the statistics texts in three languages by switching the program's language
 * and comparing the results with the expected wording. The data function gives one row per
 * language, and the test function runs once for each row. The language is shared by the whole
 * process, so cleanup puts it back after each run.
 */
#include "features/statistics/statistics_texts.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class StatisticsTextsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row, also after a failed one, so the Russian row can't
    // leak into the next row or another test.
    void cleanup() { l10n::setLanguage(u"uz"); }

    // Russian only for "ru"; every other language reads Uzbek.
    void texts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        // The expected texts stand in the order in which the test builds its list, since the lists
        // are compared item by item.
        QTest::newRow("uz") << u"uz"_s
                            << QStringList{u"1 ta mahsulot"_s,
                                           u"2 ta kechikkan"_s,
                                           u"3 kun oldin: 1 500"_s,
                                           u"1 000 dona sotilgan"_s,
                                           u"Muddati o'tgan: 4 ta"_s,
                                           u"Sizda bu bo'limni ko'rish uchun ruxsat yo'q"_s,
                                           u"Haqdorlar"_s,
                                           u"Hammasi"_s};
        // The language comes with a region here, so the row also covers that "ru_RU" counts as
        // Russian.
        QTest::newRow("ru") << u"ru_RU"_s
                            << QStringList{u"1 товаров"_s,          u"просрочено: 2"_s,
                                           u"3 дн. назад: 1 500"_s, u"Продано 1 000 шт"_s,
                                           u"Просрочено: 4"_s,      u"У вас нет доступа к этому разделу"_s,
                                           u"Кредиторы"_s,          u"Всё время"_s};
        QTest::newRow("en reads Uzbek") << u"en"_s
                                        << QStringList{u"1 ta mahsulot"_s,
                                                       u"2 ta kechikkan"_s,
                                                       u"3 kun oldin: 1 500"_s,
                                                       u"1 000 dona sotilgan"_s,
                                                       u"Muddati o'tgan: 4 ta"_s,
                                                       u"Sizda bu bo'limni ko'rish uchun ruxsat yo'q"_s,
                                                       u"Haqdorlar"_s,
                                                       u"Hammasi"_s};
    }
    void texts() {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        l10n::setLanguage(language);
        // The outer parentheses keep the commas inside the braces from being read as further
        // arguments of the macro. The amounts passed already have a space in them, which shows
        // that they come through unchanged.
        QCOMPARE((QStringList{StatsStrings::productsCount(1), StatsStrings::installmentOverdue(2),
                              StatsStrings::sumDaysAgo(3, u"1 500"_s), StatsStrings::unitsSold(u"1 000"_s),
                              StatsStrings::sumOverdue(4), StatsStrings::noPermission(), StatsStrings::creditors(),
                              StatsStrings::allTime()}),
                 texts);
    }
};

BEXLORA_TEST(StatisticsTextsTest)
#include "statistics_texts_test.moc"

/*
 * Compares a sample of the feed's texts with their exact wording in Uzbek and in Russian. Each row
 * sets the language, fetches the texts anew and compares them as one list, so the order in the
 * table and in texts() must agree.
 */
#include "features/transactions_feed/transactions_feed_texts.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace feed;

class TransactionsFeedTextsTest : public QObject {
    Q_OBJECT
private slots:
    // The language is shared by the whole process. QtTest runs cleanup after each row, so the
    // Russian row does not leave its language to later tests.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void texts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("uz") << u"uz"_s
                            << QStringList{u"Kirim-chiqim"_s,
                                           u"Iltimos, biznes egasidan Statistikani ko'rish ruxsatini so'rang."_s,
                                           u"Iltimos, biznes egasidan Xodimlarni ko'rish ruxsatini so'rang."_s,
                                           u"Davrni tanlash"_s,
                                           u"Bu davrda kirim-chiqim yo'q"_s,
                                           u"Bu davrda chiqim yo'q"_s,
                                           u"Ta'minotchilar"_s};
        // A language code with a region is used on purpose: "ru_RU" must give Russian just as a
        // bare code would.
        QTest::newRow("ru") << u"ru_RU"_s
                            << QStringList{u"Приход и расход"_s,
                                           u"Попросите владельца бизнеса дать доступ к разделу «Статистика»."_s,
                                           u"Попросите владельца бизнеса дать доступ к разделу «Сотрудники»."_s,
                                           u"Выбрать период"_s,
                                           u"В этом периоде нет операций"_s,
                                           u"В этом периоде нет расходов"_s,
                                           u"Поставщики"_s};
    }
    void texts() {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        l10n::setLanguage(language);
        // The sample takes in the branches: both owner hints, the empty feed with and without a
        // direction, and one case of each switch. A text added here needs its wording at the same
        // place in both rows.
        const QStringList shown{FeedStrings::title(),
                                FeedStrings::askOwner(FeedSource::supplier),
                                FeedStrings::askOwner(FeedSource::employee),
                                FeedStrings::period(FeedPeriod::custom),
                                FeedStrings::empty(std::nullopt),
                                FeedStrings::empty(u"chiqim"_s),
                                FeedStrings::tab(FeedSource::supplier)};
        QCOMPARE(shown, texts);
    }
};

BEXLORA_TEST(TransactionsFeedTextsTest)
#include "transactions_feed_texts_test.moc"

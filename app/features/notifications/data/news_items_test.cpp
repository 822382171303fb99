/*
 * Checks the release notes in two layers: the texts built from a key in both languages, and the
 * read state kept by the notifications controller in the store. The text tests call the functions
 * directly and depend only on the global language. The read state tests use a rig with a store and
 * providers, and compare the unread count with the raw JSON saved under one key. Counts start from
 * the 12 notes in the list, so adding a note changes the expected numbers here.
 */
#include "features/notifications/data/news_items.h"

#include "features/notifications/notifications_controller.h"
#include "features/notifications/notifications_test_support.h"
#include "features/notifications/notifications_texts.h"
#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace notificationstest;
using namespace notifications;

class NewsItemsTest : public QObject {
    Q_OBJECT
private slots:
    // Several tests end in Russian, so the language is put back to Uzbek before the next one.
    void cleanup() { l10n::setLanguage(u"uz"); }

    void lines() {
        // Covers a blank line, extra spaces after the dash and a line without a dash, which is
        // kept as it is.
        QCOMPARE(newsLines(u"- a\n\n-   b \n c"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        // Only one leading dash is removed, so "--x" keeps its second one, and a lone "-" leaves
        // no bullet.
        QCOMPARE(newsLines(u"--x\n-"_s), QStringList{u"-x"_s});
    }

    void lookups() {
        QCOMPARE(notifications_texts::notificationWarningDays(7),
                 u"Kelgan bildirishnomalar 7 kundan keyin o'chiriladi"_s);
        l10n::setLanguage(u"ru");
        QCOMPARE(notifications_texts::notificationWarningDays(30), u"Входящие уведомления удаляются через 30 дней"_s);
        QCOMPARE(notifications_texts::notificationOpenClient(), u"Страница клиента"_s);
    }

    void entries() {
        // The size and both ends pin the display order: newest first, with news_title2 after
        // news_title.
        QCOMPARE(newsItems().size(), 12);
        QCOMPARE(newsItems().front().key, u"news_title_12"_s);
        QCOMPARE(newsItems().back().key, u"news_title2"_s);
        // Notes 9 and 8 read from the text table, while 5, 3 and news_title2 use the texts beside
        // the list, so both sources are covered. The lookups are dereferenced without a null
        // check, so a renamed key would crash here instead of failing a comparison.
        QCOMPARE(newsItemFor(u"news_title_9"_s)->title(), u"Ovozli xabarlar va sotuvchi huquqlari qo'shildi 🚀"_s);
        QCOMPARE(newsItemFor(u"news_title_8"_s)->summary(),
                 u"Sizga yangi funksiyalar va yaxshilanishlarni taqdim etishdan mamnunmiz"_s);
        QCOMPARE(newsItemFor(u"news_title_8"_s)->bullets().size(), 7);
        QCOMPARE(newsItemFor(u"news_title_8"_s)->bullets().front(),
                 u"Mijozlarni papkalarga ajratib, alifbo bo'yicha tez topasiz"_s);
        QCOMPARE(newsItemFor(u"news_title_5"_s)->title(), u"Bexlora mijozlar uchun yangiliklar tayyorladi 🚀"_s);
        QCOMPARE(newsItemFor(u"news_title_3"_s)->title(), u"Bexlorada endi multi-valyuta bor 🚀"_s);
        // The stored bullet starts with "- "; the comparison shows that it is removed.
        QCOMPARE(newsItemFor(u"news_title2"_s)->bullets().front(),
                 u"mijozlaringizga ularning qarzlari haqida, SMS eslatmalar yubora olasiz"_s);
        QCOMPARE(newsItemFor(u"news_title_7"_s)->links().size(), 4);
        QCOMPARE(*newsItemFor(u"news_title_7"_s)->links()[0].route, u"/settings/devices"_s);
        // Only the start is compared, since the host and the bot name come from configuration.
        QVERIFY(newsItemFor(u"news_title_4"_s)->links()[0].url->startsWith(u"https://"_s));
        // The same notes are looked up again without rebuilding anything, which shows that texts
        // follow the language at the time of the call.
        l10n::setLanguage(u"ru");
        QCOMPARE(newsItemFor(u"news_title_7"_s)->summary(), u"В Bexlora теперь есть аренда и закупки:"_s);
        QCOMPARE(newsItemFor(u"news_title_4"_s)->summary(),
                 u"Отдельные номера для каждого бизнеса, бот для должников, значения .00 и отчёты между клиентами."_s);
        QCOMPARE(newsItemFor(u"news_title_4"_s)->bullets()[1], u"Бот для должников"_s);
        QCOMPARE(newsItemFor(u"news_title_7"_s)->links()[1].label(), u"Закупки"_s);
        QCOMPARE(NewsItem::signature(), u"Благодарим вас, и продолжайте развивать свой бизнес с Bexlora."_s);
    }

    // Opening an entry once writes it; again writes nothing; logout forgets them all.
    void readState() {
        Rig rig;
        // The subscription is held to the end of the test, so the unread count has a listener the
        // whole time.
        Subscription keep = rig.container().listen(unreadNewsCountProvider, [](int) {});
        QCOMPARE(rig.container().read(unreadNewsCountProvider), 12);
        ReadNewsController& news = rig.container().notifier(readNewsProvider);
        rig.run(news.markRead(u"news_title_9"_s));
        rig.tc->settle();
        QCOMPARE(rig.container().read(unreadNewsCountProvider), 11);
        // Read notes are saved as a JSON array of keys, so one opened note gives one string and
        // the count drops from 12 to 11.
        QCOMPARE(rig.store().read<Json>(u"notifications.read_news"_s)->dump(), R"(["news_title_9"])");

        // A second opening must not write: a store value changed behind its back stays.
        rig.run(rig.store().write(u"notifications.read_news"_s, Json::array({"x"})));
        // The key is already among the read ones, so the array with "x" must survive. A write
        // would have replaced it.
        rig.run(news.markRead(u"news_title_9"_s));
        QCOMPARE(rig.store().read<Json>(u"notifications.read_news"_s)->dump(), R"(["x"])");

        rig.run(rig.container().notifier(sessionProvider).logout());
        rig.tc->settle();
        // The saved value is gone altogether, not left as an empty array, and all 12 notes count
        // as unread again.
        QVERIFY(!rig.store().read<Json>(u"notifications.read_news"_s));
        QCOMPARE(rig.container().read(unreadNewsCountProvider), 12);
    }

    // Values of an unexpected shape must not break loading. A bare string or an object counts as
    // nothing read, even when it contains a known key; in a list, the number is skipped and the
    // valid key still counts, which gives 12 - 1 = 11.
    void storedValues_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("unread");
        QTest::newRow("text") << QByteArray(R"("news_title")") << 12;
        QTest::newRow("mixed list") << QByteArray(R"([1,"news_title"])") << 11;
        QTest::newRow("object") << QByteArray(R"({"news_title":1})") << 12;
    }
    void storedValues() {
        QFETCH(QByteArray, stored);
        QFETCH(int, unread);
        Rig rig;
        // Written before the rig starts and signs in, so the count read below comes from loading
        // this value and not from markRead.
        rig.run(rig.store().write(u"notifications.read_news"_s, Json::parse(stored.toStdString())));
        rig.start();
        rig.signIn(7);
        QCOMPARE(rig.container().read(unreadNewsCountProvider), unread);
    }
};

BEXLORA_TEST(NewsItemsTest)
#include "news_items_test.moc"

// The SMS history's records and calls: the usage summary, the purchases and the sent pages.
#include "features/settings/data/profile_repository.h"

#include "core/state/container.h"
#include "features/settings/settings_controller.h"
#include "features/settings/settings_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

// Checks how SMS history answers are turned into records, first by handing JSON text straight to
// the parsers, then by running repository calls against a Rig whose service gives prepared
// replies. The model tests need no sign-in or service. Each repository test signs in and sets up
// its reply before the call, then looks at the parsed value, the query that was sent, or the
// failure. The last test goes through the providers instead, and counts requests to see which
// loaders ran.
class SmsHistoryModelsTest : public QObject {
    Q_OBJECT
private slots:
    // The presence of "period" decides which number counts. Here it is set, so data.total_sms is
    // used: the text "1200" reads as 1200 and the month's 7 is passed over.
    void usageSummary_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("total");
        QTest::newRow("with period") << R"({"data":{"period":"all_time","total_sms":"1200",
            "current_month":{"total_sms":7}}})"_ba
                                     << qint64(1200);
        // Without a period the total comes from current_month, giving 41. The total_jobs value of
        // 3 plays no part.
        QTest::newRow("current month") << R"({"data":{"total_jobs":3,"current_month":{"total_sms":41}}})"_ba
                                       << qint64(41);
        // A total_sms of 9 with neither a period nor a current_month is not used, so the result is
        // 0.
        QTest::newRow("neither") << R"({"data":{"total_sms":9}})"_ba << qint64(0);
        QTest::newRow("no data") << R"({"total_sms":9})"_ba << qint64(0);
        // A body that is an array gives 0 here and does not throw, unlike the page parsers in
        // unreadable().
        QTest::newRow("not an object") << R"([1])"_ba << qint64(0);
    }
    void usageSummary() {
        QFETCH(QByteArray, body);
        QFETCH(qint64, total);
        QCOMPARE(SmsUsageSummary::fromJson(Json::parse(body.toStdString())).totalSms, total);
    }

    void purchasesPage() {
        const Json body = Json::parse(R"({"total_sms":"350","pagination":{"last_page":4},"sms_orders":[
            {"id":1,"price":"150000","sms_count":300,"created_at":"2026-02-01T10:00:00Z","source":"combo",
             "tariff_name":"Biznes"},
            {"id":2,"price":null,"sms_count":50,"source":7,"tariff_name":null},
            5]})");
        const SmsPurchasesPage page = SmsPurchasesPage::fromJson(body);
        // The numbers may arrive as text: "350" reads as 350, and the price "150000" below as
        // 150000.
        QCOMPARE(page.totalSms, 350);
        QCOMPARE(page.lastPage, 4);
        // The list holds three entries, but the bare 5 is no object and is dropped without failing
        // the page.
        QCOMPARE(page.orders.size(), 2);
        QCOMPARE(page.orders[0].price, 150000);
        QCOMPARE(page.orders[0].source, std::optional<QString>(u"combo"_s));
        QCOMPARE(page.orders[0].tariffName, std::optional<QString>(u"Biznes"_s));
        QVERIFY(page.orders[0].createdAt.has_value());
        // A null price becomes 0, while a null tariff name stays empty, so only the text field
        // keeps the difference between absent and present.
        QCOMPARE(page.orders[1].price, 0);
        // A number where a text is expected reads as its text.
        QCOMPARE(page.orders[1].source, std::optional<QString>(u"7"_s));
        QCOMPARE(page.orders[1].tariffName, std::nullopt);
        // No pagination: one page.
        QCOMPARE(SmsPurchasesPage::fromJson(Json::parse(R"({"sms_orders":[]})")).lastPage, 1);
    }

    void sentPage() {
        const Json body = Json::parse(R"({"data":[
            {"id":1,"text":"Salom","phone_number":"+998901234567","status":"DELIVERED",
             "sent_at":"2026-02-01T10:00:00Z","delivered_at":"2026-02-01T10:01:00Z","shop_name":"Bir",
             "client_name":"Ali","sms_limit_spent":"2","created_at":"2026-02-01T09:59:00Z"},
            {"id":2}],"pagination":{"current_page":1,"last_page":"3","total":45}})");
        const SentSmsPage page = SentSmsPage::fromJson(body);
        QCOMPARE(page.lastPage, 3);
        QCOMPARE(page.items.size(), 2);
        // The reference points into page.items, so page has to stay alive and unchanged while s is
        // used.
        const SentSms& s = page.items[0];
        QCOMPARE(s.text, std::optional<QString>(u"Salom"_s));
        QCOMPARE(s.status, std::optional<QString>(u"DELIVERED"_s));
        QCOMPARE(s.clientName, std::optional<QString>(u"Ali"_s));
        QCOMPARE(s.shopName, std::optional<QString>(u"Bir"_s));
        QCOMPARE(s.smsLimitSpent, std::optional<qint64>(2));
        QVERIFY(s.sentAt && s.createdAt);
        // The second item carries only an id. Its missing limit stays empty and does not turn into
        // 0, so "not told" can be told apart from "nothing spent".
        QCOMPARE(page.items[1].smsLimitSpent, std::nullopt);
        QCOMPARE(page.items[1].status, std::nullopt);
        QCOMPARE(SentSmsPage::fromJson(Json::parse(R"({"data":[]})")).lastPage, 1);
    }

    // A text field of another type, or a body that is no object, makes the page unreadable.
    void unreadable() {
        // Stricter than a purchase's source, where the number 7 is accepted and read as "7".
        QVERIFY_THROWS_EXCEPTION(std::exception, SentSmsPage::fromJson(Json::parse(R"({"data":[{"text":12}]})")));
        QVERIFY_THROWS_EXCEPTION(std::exception, SentSmsPage::fromJson(Json::parse(R"([])")));
        // The body is a valid JSON string, so parsing the text succeeds and it is fromJson that
        // throws.
        QVERIFY_THROWS_EXCEPTION(std::exception, SmsPurchasesPage::fromJson(Json::parse(R"("x")")));
    }
};

class SmsHistoryRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void calls() {
        Rig rig;
        rig.signIn();
        // The nested braces build an array with one object in it, which is why one order is
        // expected below.
        rig.service.reply("GET", u"api/mobile/sms/purchase-history"_s,
                          devserver::Reply::json(200, Json{{"sms_orders", Json::array({{{"sms_count", 10}}})}}));
        rig.service.reply("GET", u"api/mobile/users/my-sms-history"_s,
                          devserver::Reply::json(200, Json{{"data", Json::array({{{"text", "a"}}})}}));
        rig.service.reply("GET", u"api/mobile/users/my-sms-usage-summary"_s,
                          devserver::Reply::json(200, Json{{"data", {{"period", "this_year"}, {"total_sms", 77}}}}));

        // The caller gives only the page and the period. The per_page=20 in the query is added by
        // the repository.
        const auto bought = rig.run(rig.repo().getSmsPurchases(2, u"all_time"_s));
        QCOMPARE(bought->data().orders.size(), 1);
        // Lists are compared in order, so this fixes the order of the parameters as well as their
        // values.
        QCOMPARE(rig.queryOf("GET", u"api/mobile/sms/purchase-history"_s),
                 (QStringList{u"page=2"_s, u"per_page=20"_s, u"period=all_time"_s}));

        const auto sent = rig.run(rig.repo().getMySmsHistory(3));
        QCOMPARE(sent->data().items.size(), 1);
        QCOMPARE(rig.queryOf("GET", u"api/mobile/users/my-sms-history"_s),
                 (QStringList{u"page=3"_s, u"per_page=20"_s}));

        // The summary has no pages, so the period is its whole query. The reply names a period
        // too, which makes data.total_sms the source of the 77.
        const auto summary = rig.run(rig.repo().getMySmsUsageSummary(u"this_year"_s));
        QCOMPARE(summary->data().totalSms, 77);
        QCOMPARE(rig.queryOf("GET", u"api/mobile/users/my-sms-usage-summary"_s), QStringList{u"period=this_year"_s});
    }

    // An error status comes back as a failed result and does not throw, and its message is the
    // text the service sent.
    void failureIsAValue() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", u"api/mobile/users/my-sms-history"_s,
                          devserver::Reply::json(500, Json{{"message", "Ichki xato"}}));
        const auto sent = rig.run(rig.repo().getMySmsHistory(1));
        // QVERIFY leaves the test when it fails, so failure() is read only from a result that is
        // one.
        QVERIFY(sent->isFailure());
        QCOMPARE(sent->failure().message, u"Ichki xato"_s);
    }

    // One invalidation reloads every period's summary.
    void summaryLoaderPerPeriod() {
        Rig rig;
        rig.signIn();
        // The reply repeats the period asked for and bases its total on the number of requests, so
        // a reload brings a different total. The handler holds rig by reference and must not
        // outlive it.
        rig.service.handle("GET", u"api/mobile/users/my-sms-usage-summary"_s, [&](const devserver::Request& r) {
            const QString period = r.query.queryItemValue(u"period"_s);
            const int asked = rig.service.count("GET", u"api/mobile/users/my-sms-usage-summary"_s);
            return devserver::Reply::json(
                200, Json{{"data", {{"period", period.toStdString()}, {"total_sms", asked * 100}}}});
        });
        ProviderContainer& c = rig.container();
        // Both subscriptions are kept to the end of the test, so each period still has a listener
        // when the invalidation comes.
        auto month = c.listen(smsUsageSummaryProvider(u"current_month"_s), [] {});
        auto all = c.listen(smsUsageSummaryProvider(u"all_time"_s), [] {});
        // Both first loads must finish before the invalidation, otherwise the count below would
        // not tell loads from reloads.
        QVERIFY(rig.tc->runUntil([&] {
            return c.read(smsUsageSummaryProvider(u"current_month"_s)).hasValue() &&
                   c.read(smsUsageSummaryProvider(u"all_time"_s)).hasValue();
        }));
        QCOMPARE(rig.queryOf("GET", u"api/mobile/users/my-sms-usage-summary"_s).size(), 1);
        c.invalidate(smsUsageSummaryProvider);
        // Two periods, each loaded once and reloaded once, make 4 requests. If only one were
        // reloaded, the count would stop at 3.
        QVERIFY(rig.tc->runUntil(
            [&] { return rig.service.count("GET", u"api/mobile/users/my-sms-usage-summary"_s) == 4; }));
    }
};

// The moc include has to come after both classes, because they are declared with Q_OBJECT inside a
// .cpp file.
BEXLORA_TEST(SmsHistoryModelsTest)
BEXLORA_TEST(SmsHistoryRepositoryTest)
#include "sms_history_test.moc"

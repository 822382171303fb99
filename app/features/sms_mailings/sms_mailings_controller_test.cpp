/*
 * Checks the SMS mailing providers against a scripted fake service, and the template merge and the
 * page paths by direct calls. A provider test scripts its replies by route on a Rig, signs in,
 * waits for the provider to settle, then compares the value, the error or the requests the service
 * recorded. The replies are in place before the provider that needs them is read. Rigs are local
 * to their test, so scripted replies and request counts do not carry over to the next one.
 */
#include "features/sms_mailings/sms_mailings_controller.h"

#include "core/permissions/capabilities.h"
#include "features/sms_mailings/sms_mailings_routes.h"
#include "features/sms_mailings/sms_mailings_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace smsmailingstest;
using namespace mailings;

namespace {
Json smsTemplatesJson(std::initializer_list<std::pair<int, const char*>> templates) {
    // Starts as an array, not null, so that no templates still gives "data": []. The
    // failing-own-templates test sends exactly that.
    Json list = Json::array();
    for (const auto& [id, name] : templates) list.push_back(Json{{"id", id}, {"name", name}});
    return Json{{"data", list}};
}
QStringList smsNamesOf(const QList<SmsTemplate>& templates) {
    QStringList names;
    // A template without a name becomes an empty string, so the result keeps one entry per
    // template and positions stay comparable.
    for (const SmsTemplate& t : templates) names << t.name.value_or(QString());
    return names;
}
}  // namespace

// Qt Test runs each private slot as a test of its own; a slot ending in _data only supplies the
// rows for the slot it is named after.
class SmsMailingsControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Own templates come before the service's, and id 2, which both answers carry, keeps the own
    // name: own 1, 2 and service 3, 2, 4 give own1, own2, svc3, svc4. The order of the remaining
    // service templates is kept.
    void templateMerge() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", userTemplatesRoute, Reply::json(200, smsTemplatesJson({{1, "own1"}, {2, "own2"}})));
        rig.service.reply("GET", serviceTemplatesRoute,
                          Reply::json(200, smsTemplatesJson({{3, "svc3"}, {2, "svc2"}, {4, "svc4"}})));
        const auto merged = rig.tc->waitForSettled(smsTemplatesProvider(3));
        QCOMPARE(smsNamesOf(merged.value()), (QStringList{u"own1"_s, u"own2"_s, u"svc3"_s, u"svc4"_s}));
        QCOMPARE(rig.pathOf("GET", userTemplatesRoute), u"api/mobile/sms-templates/user/3"_s);
    }

    // Each id once: a later own template with the same id keeps the first place.
    void mergeRules() {
        // Wraps plain id and name pairs as a successful answer, so the merge can be called without
        // a service.
        auto list = [](QList<std::pair<qint64, QString>> items) {
            QList<SmsTemplate> out;
            for (const auto& [id, name] : items) {
                SmsTemplate t;
                t.id = id;
                t.name = name;
                out << t;
            }
            return ApiResult<QList<SmsTemplate>>(out);
        };
        // The two failures differ in kind, message and status, so a comparison tells which side's
        // failure came through.
        const ApiFailure down{ApiFailureKind::server, u"Server"_s, 500, {}};
        const ApiFailure own{ApiFailureKind::network, u"Tarmoq"_s, {}, {}};
        const ApiResult<QList<SmsTemplate>> serviceDown(down);
        const ApiResult<QList<SmsTemplate>> ownDown(own);
        // The service's answer is the first argument, the own one the second. Own ids 1, 2, 1 give
        // c, b: the second entry with id 1 replaces a's content but stays at a's position. The
        // service's s follows.
        QCOMPARE(
            smsNamesOf(mergeSmsTemplates(list({{5, u"s"_s}}), list({{1, u"a"_s}, {2, u"b"_s}, {1, u"c"_s}})).data()),
            (QStringList{u"c"_s, u"b"_s, u"s"_s}));
        // The own failure surfaces only when the service's side has nothing to show; when both
        // sides fail, the service's failure is the one reported.
        QCOMPARE(mergeSmsTemplates(list({}), ownDown).failure(), own);
        QCOMPARE(mergeSmsTemplates(serviceDown, ownDown).failure(), down);
        // With templates on one side, the other side's failure is dropped and the list counts as a
        // success.
        QCOMPARE(smsNamesOf(mergeSmsTemplates(list({{5, u"s"_s}}), ownDown).data()), QStringList{u"s"_s});
        QCOMPARE(smsNamesOf(mergeSmsTemplates(serviceDown, list({{1, u"a"_s}})).data()), QStringList{u"a"_s});
        // Two empty answers are an empty success, not a failure.
        QVERIFY(mergeSmsTemplates(list({}), list({})).data().isEmpty());
    }

    void ownTemplatesFailing_data() {
        QTest::addColumn<bool>("serviceTemplates");
        QTest::newRow("service templates empty: fails") << false;
        QTest::newRow("service templates shown: silent") << true;
    }
    // Runs once per row. The own templates fail with 422 both times; what decides is whether the
    // service's list has an entry. If it has, the failure stays silent, otherwise the message of
    // the 422 answer reaches the caller unchanged.
    void ownTemplatesFailing() {
        QFETCH(bool, serviceTemplates);
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", userTemplatesRoute, Reply::json(422, Json{{"message", "Ruxsat yo'q"}}));
        rig.service.reply("GET", serviceTemplatesRoute,
                          Reply::json(200, serviceTemplates ? smsTemplatesJson({{3, "svc3"}}) : smsTemplatesJson({})));
        const auto merged = rig.tc->waitForSettled(smsTemplatesProvider(3));
        QCOMPARE(merged.hasError(), !serviceTemplates);
        if (serviceTemplates)
            QCOMPARE(smsNamesOf(merged.value()), QStringList{u"svc3"_s});
        else
            QCOMPARE(merged.error().message, u"Ruxsat yo'q"_s);
    }

    // A 500 for the variables ends as an empty value without an error, so a caller cannot tell a
    // failed load from a type that has no variables.
    void variablesHideFailures() {
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", variablesRoute, Reply::json(500, Json{{"message", "x"}}));
        const auto vars = rig.tc->waitForSettled(smsTemplateVariablesProvider(u"debt"_s));
        QVERIFY(!vars.hasError());
        QVERIFY(vars.value().isEmpty());
    }

    void statisticsFollowTheSelectedShop() {
        Rig rig;
        rig.signIn();
        // Signed in but with no shop selected, the provider settles on zeroed statistics and sends
        // no request at all.
        QCOMPARE(rig.tc->waitForSettled(smsStatisticsProvider).value(), SmsMailingStatistics{});
        QVERIFY(!rig.service.lastRequest("GET", statisticsRoute));

        Rig shop;
        shop.service.reply("GET", statisticsRoute, Reply::json(200, Json{{"total", 7}, {"failed", 1}}));
        shop.selectOwnedShop();
        // Counts missing from the answer read as 0: total 7 and failed 1 give {7, 0, 0, 1}. The
        // path then shows that the selected shop's id, 3, was asked for.
        QCOMPARE(shop.tc->waitForSettled(smsStatisticsProvider).value(), (SmsMailingStatistics{7, 0, 0, 1}));
        QCOMPARE(shop.pathOf("GET", statisticsRoute), u"api/mobile/shops/3/sms-mailings/statistics"_s);
    }

    // Statistics, every mailings page and every history page load again; details stay.
    void refreshReloadsTheLists() {
        Rig rig;
        rig.service.reply("GET", mailingRoute, Reply::json(200, Json{{"sms_mailing", {{"id", 6}}}}));
        rig.service.reply("GET", statisticsRoute, Reply::json(200, Json{{"total", 1}}));
        rig.service.reply("GET", mailingsRoute, Reply::json(200, Json{{"sms_mailings", Json::array()}}));
        rig.service.reply("GET", historyRoute, Reply::json(200, Json{{"sms_jobs", Json::array()}}));
        rig.selectOwnedShop();
        ProviderContainer& c = rig.container();
        // Holds the subscriptions until the test ends, so that all these providers are still
        // listened to when the refresh comes.
        Subscriptions keep;
        keep += c.listen(smsStatisticsProvider, [] {});
        keep += c.listen(smsMailingsPageProvider({1, 3}), [] {});
        keep += c.listen(smsMailingsPageProvider({2, 3}), [] {});
        keep += c.listen(smsHistoryPageProvider({1, 3, std::nullopt}), [] {});
        keep += c.listen(smsHistoryPageProvider({1, 3, u"failed"_s}), [] {});
        keep += c.listen(smsMailingDetailProvider({6, 3}), [] {});
        rig.tc->settle();
        rig.tc->waitForSettled(smsMailingDetailProvider({6, 3}));
        // Baselines, taken once the first loads have settled. The checks after the refresh compare
        // against them, so they measure only what the refresh caused.
        const int stats = rig.service.count("GET", statisticsRoute);
        const int pages = rig.service.count("GET", mailingsRoute);
        const int history = rig.service.count("GET", historyRoute);
        // Counted by its full path: the last segment of the mailingRoute pattern is a placeholder,
        // and the statistics and actions paths have the same shape.
        const int detail = rig.service.count("GET", u"api/mobile/shops/3/sms-mailings/6"_s);
        // One request per listened page: pages 1 and 2 of the mailings, and the history with and
        // without the "failed" filter.
        QCOMPARE(pages, 2);
        QCOMPARE(history, 2);

        refreshSmsMailings(c);
        rig.tc->settle();
        rig.tc->waitForSettled(smsHistoryPageProvider({1, 3, u"failed"_s}));
        // Statistics grow by one and both paged lists by two, one per listened page, while mailing
        // 6 is not asked for again.
        QCOMPARE(rig.service.count("GET", statisticsRoute), stats + 1);
        QCOMPARE(rig.service.count("GET", mailingsRoute), pages + 2);
        QCOMPARE(rig.service.count("GET", historyRoute), history + 2);
        QCOMPARE(rig.service.count("GET", u"api/mobile/shops/3/sms-mailings/6"_s), detail);
    }

    // The built path and the route pattern must keep the same prefix, or a link to a mailing would
    // match no route.
    void detailPath() {
        QCOMPARE(SmsMailingsPaths::detail(42), u"/sms-mailings/42"_s);
        QCOMPARE(QStringView(SmsMailingsPaths::detailPattern), u"/sms-mailings/:id");
    }
};

// The .moc include below brings in the meta-object code for the Q_OBJECT class declared in this
// .cpp; the test does not link without it.
BEXLORA_TEST(SmsMailingsControllerTest)
#include "sms_mailings_controller_test.moc"

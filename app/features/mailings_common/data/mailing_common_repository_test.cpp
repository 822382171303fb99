#include "features/mailings_common/data/mailing_common_repository.h"

#include "core/permissions/capabilities.h"
#include "features/sms_mailings/sms_mailings_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace smsmailingstest;
using namespace mailings;

namespace {
// These are route patterns: a call for shop 3 is answered by the {shop} entry, and pathOf gives
// back the path with the number filled in.
const QString gatewayRoute = u"api/mobile/shops/{shop}/sms-gateway"_s;
const QString clientsRoute = u"api/mobile/shops/{shop}/clients/all-for-selection"_s;
const QString phoneRoute = u"api/mobile/shops/{shop}/check-phone"_s;
const QString foldersRoute = u"api/mobile/shops/{shop}/client-folders"_s;
const QString smsStatusRoute = u"api/mobile/sms-mailings/service-status"_s;
const QString ownerStatusRoute = u"api/mobile/shops/{shop}/owner-status"_s;
}  // namespace

class MailingCommonRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void calls() {
        Rig rig;
        rig.signIn();
        rig.service.reply(
            "GET", gatewayRoute,
            Reply::json(200, Json{{"data", {{"reminder_provider", "mobsms"}, {"sender_number", "+99890"}}}}));
        // The bare 5 is no object and is skipped, so two clients are expected. The list sits under
        // "clients" here, which covers the key used when there is no "data".
        rig.service.reply("GET", clientsRoute, Reply::json(200, Json{{"clients", {{{"id", 1}}, 5, {{"id", 2}}}}}));
        rig.service.reply("GET", phoneRoute, Reply::json(200, Json{{"has_valid_phone", true}}));
        rig.service.reply("GET", foldersRoute, Reply::json(200, Json{{"data", {{{"id", 4}, {"name", "VIP"}}}}}));
        // The number 1 is not JSON true, so the status check at the end of this test must come out
        // as no.
        rig.service.reply("GET", smsStatusRoute, Reply::json(200, Json{{"service_available", 1}}));

        QVERIFY(rig.run(rig.common().getShopGateway(3))->data().isMobsms());
        QCOMPARE(rig.pathOf("GET", gatewayRoute), u"api/mobile/shops/3/sms-gateway"_s);
        QCOMPARE(rig.run(rig.common().getAllClients(std::nullopt, 3))->data().size(), 2);
        // Without a folder the query must be empty, with no blank folder_id in it.
        QVERIFY(rig.queryOf("GET", clientsRoute).isEmpty());
        (void)rig.run(rig.common().getAllClients(4, 3));
        QCOMPARE(rig.queryOf("GET", clientsRoute), QStringList{u"folder_id=4"_s});
        QVERIFY(rig.run(rig.common().checkShopPhone(3))->data());
        QCOMPARE(rig.run(rig.common().getFolders(3))->data().value(0).name, u"VIP"_s);
        QVERIFY(!rig.run(rig.common().serviceStatus(QStringView(smsServiceStatusPath).toString()))->data());
    }

    void clientsWithDataAsAnObjectFail() {
        Rig rig;
        rig.signIn();
        // These braces build the single object {"id": 1} and not a list holding one client, so
        // mailingClientsFromJson throws.
        rig.service.reply("GET", clientsRoute, Reply::json(200, Json{{"data", {{"id", 1}}}}));
        // Qt Test also fails the test if this message never comes, so the line checks that the
        // failure really was a parse error.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        const auto clients = rig.tc->waitForSettled(mailingClientsProvider({std::nullopt, 3}));
        // The user sees the general error text, not the wording of the ParseError.
        QCOMPARE(clients.error().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
    }

    // Only the recipients report a failure; the rest fall back to safe values.
    void failuresBecomeSafeValues() {
        Rig rig;
        rig.signIn();
        // clientsRoute is left out because its provider passes the failure on instead of replacing
        // it.
        for (const QString& route : {gatewayRoute, phoneRoute, foldersRoute, smsStatusRoute})
            rig.service.reply("GET", route, Reply::json(500, Json{{"message", "x"}}));
        QCOMPARE(rig.tc->waitForSettled(shopGatewayProvider(3)).value(), std::nullopt);
        QCOMPARE(rig.tc->waitForSettled(shopPhoneValidProvider(3)).value(), true);
        QVERIFY(rig.tc->waitForSettled(mailingFoldersProvider(3)).value().isEmpty());
        // This route has no {shop} part, so the same text serves as the pattern and as the real
        // path.
        QCOMPARE(rig.tc->waitForSettled(mailingServiceStatusProvider(smsStatusRoute)).value(), true);
    }

    void statusBodiesThatAreNoObject() {
        Rig rig;
        rig.signIn();
        // A bare text is no object, so it counts as yes. The phone's body is an object whose flag
        // is the text "true" and not a boolean, so it counts as no.
        rig.service.reply("GET", smsStatusRoute, Reply::json(200, Json("ok")));
        rig.service.reply("GET", phoneRoute, Reply::json(200, Json{{"has_valid_phone", "true"}}));
        QVERIFY(rig.run(rig.common().serviceStatus(smsStatusRoute))->data());
        QVERIFY(!rig.run(rig.common().checkShopPhone(3))->data());
    }

    // The quota comes from the owner's status the capabilities carry, and stays while they reload.
    void quotaFromTheCapabilities() {
        Rig rig;
        rig.service.reply("GET", ownerStatusRoute,
                          Reply::json(200, Json{{"data", {{"sms_count", 100}, {"used_sms", 30}}}}));
        rig.selectOwnedShop();
        ProviderContainer& c = rig.container();
        Subscriptions keep;
        // The quota provider is auto-disposed, so a listener is held to keep it alive between the
        // reads below.
        keep += c.listen(mailingQuotaProvider, [] {});
        rig.tc->waitForSettled(capabilitiesProvider);
        // 100 credits less 30 used.
        QCOMPARE(c.read(mailingQuotaProvider)->remainingSms(), 70);

        // The delay keeps the second answer back until the service's clock has moved 1000 ms,
        // which leaves time to look at the quota during the reload.
        rig.service.reply("GET", ownerStatusRoute,
                          Reply::json(200, Json{{"data", {{"sms_count", 100}, {"used_sms", 40}}}}).after(1000));
        c.invalidate(capabilitiesProvider);
        rig.tc->settle();
        // Confirms that the reload is still running. Without this the next check could pass on a
        // finished load and prove nothing about keeping the old 70.
        QVERIFY(c.read(capabilitiesProvider).isLoading());
        QCOMPARE(c.read(mailingQuotaProvider)->remainingSms(), 70);
        rig.serviceClock.advance(1000);
        rig.tc->waitForSettled(capabilitiesProvider);
        // The new answer has arrived: 100 - 40 = 60.
        QCOMPARE(c.read(mailingQuotaProvider)->remainingSms(), 60);

        // A status that cannot be read leaves no quota.
        rig.service.reply("GET", ownerStatusRoute, Reply::json(500, Json{{"message", "x"}}));
        c.invalidate(capabilitiesProvider);
        rig.tc->waitForSettled(capabilitiesProvider);
        QCOMPARE(c.read(mailingQuotaProvider), std::nullopt);
    }

    void noQuotaBeforeTheCapabilities() {
        Rig rig;
        // Nothing is signed in, selected or waited for, so the first read itself has to give none.
        QCOMPARE(rig.container().read(mailingQuotaProvider), std::nullopt);
    }
};

BEXLORA_TEST(MailingCommonRepositoryTest)
#include "mailing_common_repository_test.moc"

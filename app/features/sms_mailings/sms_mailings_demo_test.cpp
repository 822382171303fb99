/*
 * Walks one SMS mailing from start to end over the demo service instead of scripted replies. It
 * reads what a sender needs first (quota, gateway, service status, clients, templates), sends a
 * batch of 12, moves the service's clock on and then reads the outcome back through the detail,
 * history and statistics providers. The order matters: the batch is built from the clients and
 * templates read before it, and the detail needs the id that the send returns.
 */
#include "features/sms_mailings/sms_mailings_controller.h"

#include "core/permissions/capabilities.h"
#include "devserver/demo/mailings.h"
#include "features/sms_mailings/data/sms_failure.h"
#include "features/sms_mailings/sms_mailings_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace smsmailingstest;
using namespace mailings;

// The readers over what the demo service answers: the road a later screen walks.
class SmsMailingsDemoTest : public QObject {
    Q_OBJECT
private slots:
    void aMailingOnTheDemo() {
        Rig rig(true);
        rig.signIn();
        rig.selectShop(1);
        ProviderContainer& c = rig.container();
        Subscriptions keep;
        keep += c.listen(mailingQuotaProvider, [] {});
        // The read below takes the quota as it stands, without waiting, and dereferences it at
        // once, so the capabilities are loaded first.
        rig.tc->waitForSettled(capabilitiesProvider);
        QCOMPARE(c.read(mailingQuotaProvider)->remainingSms(), devserver::demoSmsCredits);
        // The demo covers both gateway cases: shop 1 does not use mobsms, shop 2 does.
        QVERIFY(!rig.tc->waitForSettled(shopGatewayProvider(1)).value()->isMobsms());
        QVERIFY(rig.tc->waitForSettled(shopGatewayProvider(2)).value()->isMobsms());
        QVERIFY(
            rig.tc->waitForSettled(mailingServiceStatusProvider(QStringView(smsServiceStatusPath).toString())).value());
        QVERIFY(rig.tc->waitForSettled(shopPhoneValidProvider(1)).value());
        (void)rig.tc->waitForSettled(mailingFoldersProvider(1));

        const QList<MailingClient> clients = rig.tc->waitForSettled(mailingClientsProvider({std::nullopt, 1})).value();
        QVERIFY(clients.size() > 10);
        QVERIFY(std::any_of(clients.begin(), clients.end(), [](const MailingClient& m) { return m.isDebtor(); }));

        // The shop's own template first, and only sendable ones go out.
        const QList<SmsTemplate> templates = rig.tc->waitForSettled(smsTemplatesProvider(1)).value();
        QVERIFY(templates.size() >= 5);
        QVERIFY(templates.first().isCustom);
        QVERIFY(!std::all_of(templates.begin(), templates.end(), [](const SmsTemplate& t) { return t.isSendable(); }));

        BatchMailingPayload payload;
        payload.templateId = templates.first().id;
        for (int i = 0; i < 12; ++i) payload.clientIds << clients[i].id;
        const auto sent = rig.run(sendSmsMailing(c, payload, 1));
        QCOMPARE(sent->state, WriteState::done);
        // Moves the service's clock instead of sleeping: the send delay, the delivery time and one
        // step for each of the 12 recipients. Read earlier, the mailing might not be "completed"
        // yet.
        rig.serviceClock.advance(devserver::demoSmsSendDelayMs + devserver::demoSmsDeliveryMs +
                                 12 * devserver::demoSmsStepMs);
        const SmsMailingDetail detail = rig.tc->waitForSettled(smsMailingDetailProvider({*sent->value, 1})).value();
        QCOMPARE(detail.smsMailing.status, u"completed"_s);
        QCOMPARE(detail.jobs.size(), 12);
        int inactive = 0;
        for (const SmsMailingJob& j : detail.jobs) {
            if (j.status != u"failed") continue;
            // Every failed job must map to a known failure reason; the line after it counts those
            // caused by an inactive number, and exactly one is expected.
            QVERIFY(classifySmsFailure(j.errorCode, j.errorMessage));
            inactive += isInactiveNumberFailure(j.errorMessage);
        }
        QCOMPARE(inactive, 1);
        const auto history = rig.tc->waitForSettled(smsHistoryPageProvider({1, 1, u"failed"_s})).value();
        QCOMPARE(history.items.size(), 3);
        // The total counts messages whatever their outcome, so it equals the 12 recipients of the
        // batch, failed ones included.
        QCOMPARE(rig.tc->waitForSettled(smsStatisticsProvider).value().total, 12);
    }
};

BEXLORA_TEST(SmsMailingsDemoTest)
#include "sms_mailings_demo_test.moc"

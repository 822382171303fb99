/*
 * Walks the mailing providers and writes over the demo service instead of scripted replies. The
 * first test follows one mailing from the choice of clients through sending, progress and the
 * reloaded list; the second goes through what can be done for a single client. Time on the service
 * stands still until a test advances its clock, so each stage of a mailing can be read before the
 * next begins. The steps build on each other: later positions and totals count what was sent and
 * cancelled earlier.
 */
#include "features/telegram_mailings/telegram_mailings_controller.h"

#include "devserver/demo/telegram_mailings.h"
#include "features/telegram_mailings/telegram_mailings_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace telegrammailingstest;
using namespace mailings;

// The readers over what the demo service answers: the road the screens walk.
class TelegramMailingsDemoTest : public QObject {
    Q_OBJECT
private slots:
    void aMailingOnTheDemo() {
        Rig rig(true);
        rig.signIn();
        rig.selectShop(1);
        ProviderContainer& c = rig.container();
        const QList<EligibleClient> clients =
            rig.tc->waitForSettled(telegramEligibleClientsProvider({QString(), 1})).value();
        // Three clients are needed below, where the mailing takes the first three by index.
        QVERIFY(clients.size() >= 3);
        // Searches by the first four characters of a known name; left(4) gives the whole name when
        // it is shorter, so the client has to be among the results.
        const QList<EligibleClient> found =
            rig.tc->waitForSettled(telegramEligibleClientsProvider({clients.first().name.left(4), 1})).value();
        QVERIFY(found.contains(clients.first()));

        QStringList types;
        for (const TelegramTemplateModel& t : rig.tc->waitForSettled(telegramTemplatesProvider(1)).value())
            types << t.type;
        QCOMPARE(types, (QStringList{u"current_balance"_s, u"repayment_created"_s, u"debt_created"_s, u"pay_debt_now"_s,
                                     u"custom"_s}));

        // The seeded ones: a planned mailing first, then a finished one.
        MailingPage<TelegramMailing> page = rig.tc->waitForSettled(telegramMailingsPageProvider({1, 1})).value();
        // These two are the starting point for the total of 3 checked at the end.
        QCOMPARE(page.items.size(), 2);
        QCOMPARE(page.items.at(0).status, u"scheduled"_s);
        QCOMPARE(page.items.at(1).status, u"completed"_s);

        // The fields go by position: shop 1, three recipients, template 3, then no template title,
        // no own text and no planned time.
        const auto settled = rig.run(sendTelegramMailing(
            c, TelegramMailingSend{1, {clients[0].id, clients[1].id, clients[2].id}, 3, {}, {}, {}}));
        QCOMPARE(settled->state, WriteState::done);
        const std::optional<TelegramMailing> sent = settled->value;
        QCOMPARE(sent->status, u"pending"_s);
        // One message for each recipient.
        QCOMPARE(sent->totalMessages, 3);
        // Until the clock moves the mailing stays pending; this delay takes it to processing.
        rig.serviceClock.advance(devserver::demoTelegramMailingDelayMs);
        Json detail = rig.tc->waitForSettled(telegramMailingDetailProvider({sent->id, 1})).value();
        QCOMPARE(TelegramMailing::fromJson(detail["telegram_mailing"]).status, u"processing"_s);
        // Two further message steps are enough for all three messages to be completed.
        rig.serviceClock.advance(2 * devserver::demoTelegramMessageStepMs);
        // The detail under this key has already been read as processing, so it is invalidated to
        // make the next read ask the service again.
        c.invalidate(telegramMailingDetailProvider({sent->id, 1}));
        detail = rig.tc->waitForSettled(telegramMailingDetailProvider({sent->id, 1})).value();
        const TelegramMailing done = TelegramMailing::fromJson(detail["telegram_mailing"]);
        QCOMPARE(done.status, u"completed"_s);
        QCOMPARE(done.completedMessages, 3);
        QCOMPARE(done.progressPercentage, 100.0);

        // The planned one can be cancelled once, the finished one not.
        QVERIFY(rig.run(cancelTelegramMailing(c, page.items.at(0).id, 1))->isSuccess());
        // The same id a second time: the mailing is already cancelled, so the service refuses.
        QVERIFY(rig.run(cancelTelegramMailing(c, page.items.at(0).id, 1))->isFailure());
        // Drops the page read at the start; without it the list would still be the one from before
        // the send.
        refreshTelegramMailings(c);
        page = rig.tc->waitForSettled(telegramMailingsPageProvider({1, 1})).value();
        // The mailing just sent now stands first, which moves the planned one from position 0 to
        // 1.
        QCOMPARE(page.items.at(1).status, u"cancelled"_s);
        const Json stats = rig.tc->waitForSettled(telegramStatisticsProvider).value();
        // Two seeded and one sent; the cancelled mailing still counts.
        QVERIFY(stats["total"] == 3);
        QVERIFY(stats["eligible_clients"] == clients.size());
    }

    void oneClientOnTheDemo() {
        Rig rig(true);
        rig.signIn();
        rig.selectShop(1);
        ProviderContainer& c = rig.container();
        const EligibleClient client =
            rig.tc->waitForSettled(telegramEligibleClientsProvider({QString(), 1})).value().first();
        // The preview is the template filled in for this client: the name is there and no opening
        // braces of a placeholder are left.
        const auto preview = rig.run(previewTelegramTemplate(c, client.id, 1, 1));
        QVERIFY(preview->data().contains(client.name));
        QVERIFY(!preview->data().contains(u"{{"_s));
        // The previewed text goes out together with the id of its template.
        QVERIFY(rig.run(sendTelegramToClient(c, client.id, 1, 1, preview->data()))->isSuccess());
        const auto invite = rig.run(generateTelegramInvite(c, client.id, 1));
        // The invitation carries a ready SMS text with the bot's link, and the phone number in
        // international form.
        QVERIFY(invite->data().smsBody.contains(u"t.me/"_s));
        QVERIFY(invite->data().recipientPhone.startsWith(u"+998"_s));
        QVERIFY(rig.run(markTelegramInviteSent(c, client.id, 1))->isSuccess());
        // A text without a template, and one to nobody, are refused.
        QCOMPARE(rig.run(sendTelegramMailing(c, TelegramMailingSend{1, {}, {}, {}, u"x"_s, {}}))->state,
                 WriteState::refused);
        // There is a recipient here, but the text is present and empty and no template stands in
        // for it.
        QCOMPARE(rig.run(sendTelegramMailing(c, TelegramMailingSend{1, {client.id}, {}, {}, QString(), {}}))->state,
                 WriteState::refused);
    }
};

BEXLORA_TEST(TelegramMailingsDemoTest)
#include "telegram_mailings_demo_test.moc"

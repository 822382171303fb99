/*
 * Runs one scenario on two rigs: the first sends a mailing, cancels it and writes a message by
 * hand, then the second takes over its state. The two must answer the list and history requests
 * alike, and new records in the second must carry on the numbering. Everything goes through the
 * service's routes except the client ids, which are read straight from the ledger.
 */
#include "devserver/demo/telegram_mailings.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::LedgerRig;

namespace {

struct TelegramDemoRig : LedgerRig {
    TelegramDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoTelegramMailings(kit);
    }
    static QString shop() { return u"api/mobile/shops/"_s + QString::number(shopId); }
    // Keeps just the shop's clients with a chat id, in the ledger's own order.
    QList<qint64> connected() const {
        QList<qint64> ids;
        for (const auto& [id, c] : world->ledger.data().clients)
            if (c.shopId == shopId && !c.telegramChatId.isEmpty()) ids << id;
        return ids;
    }
};

}  // namespace

class DemoTelegramMailingsTest : public QObject {
    Q_OBJECT
private slots:
    // A restart finds the mailings, their cancels and the messages written by hand as they were
    // left, and numbers the next ones after them.
    void mailingsAndMessagesOutliveARestart() {
        TelegramDemoRig rig;
        const QList<qint64> clients = rig.connected();
        // The test indexes the first two ids below, so it stops here if the ledger offers fewer.
        QVERIFY(clients.size() >= 2);
        const auto sent = rig.send("POST", TelegramDemoRig::shop() + u"/telegram-mailings/send-batch"_s,
                                   Json{{"client_ids", {clients[0], clients[1]}}, {"text", "Salom"}});
        QCOMPARE(sent.status, 200);
        const qint64 mailing = sent.body["telegram_mailing"]["id"].get<qint64>();
        QCOMPARE(rig.send("POST",
                          TelegramDemoRig::shop() + u"/telegram-mailings/"_s + QString::number(mailing) + u"/cancel"_s)
                     .status,
                 200);
        const QString messages =
            TelegramDemoRig::shop() + u"/clients/"_s + QString::number(clients[0]) + u"/telegram-messages"_s;
        const qint64 message =
            rig.send("POST", messages, Json{{"text", "Qarzingizni to'lang"}}).body["message_id"].get<qint64>();

        TelegramDemoRig again;
        again.restoreFrom(rig);
        // Messages go out as the clock runs, so both rigs must stand at the same moment before
        // their answers are compared.
        again.clock.setNowMs(rig.clock.nowMs());
        const QString history =
            u"api/mobile/clients/"_s + QString::number(clients[0]) + u"/telegram-history?shop_id=1"_s;
        // Two identical error answers would also pass the comparison below, so the history must
        // first be shown to load.
        QCOMPARE(rig.get(history).status, 200);
        for (const QString& path : {TelegramDemoRig::shop() + u"/telegram-mailings"_s, history})
            QCOMPARE(again.get(path).body.dump(), rig.get(path).body.dump());
        QVERIFY(again.get(TelegramDemoRig::shop() + u"/telegram-mailings"_s).body["data"][0]["status"] == "cancelled");
        QVERIFY(again.get(history).body["data"][0]["content"] == "Qarzingizni to'lang");

        const auto next = again.send("POST", TelegramDemoRig::shop() + u"/telegram-mailings/send-batch"_s,
                                     Json{{"client_ids", {clients[0]}}, {"text", "Yana"}});
        // The second rig counts on from the restored number; a counter left at its starting value
        // would not follow the cancelled mailing.
        QCOMPARE(next.body["telegram_mailing"]["id"].get<qint64>(), mailing + 1);
        QCOMPARE(again.send("POST", messages, Json{{"text", "Rahmat"}}).body["message_id"].get<qint64>(), message + 1);
    }
};

BEXLORA_TEST(DemoTelegramMailingsTest)
#include "telegram_mailings_test.moc"

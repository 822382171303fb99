/*
 * Runs the demo's mailing calls against an in-process server and a clock moved by hand, so that
 * sending, moderation and a restart are checked without waiting. A test usually posts something,
 * reads its first status, advances the clock by the constants from the header and reads the status
 * again. Each test builds its own rig, so ids, clients and time do not carry over between tests.
 * The expected counts rest on the clients and templates that the demo world starts with.
 */
#include "devserver/demo/mailings.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

// Adds the mailing routes to the server and world that LedgerRig sets up. The kit is a local of
// the constructor and is gone when it ends, while the routes installed through it go on answering.
struct MailingsDemoRig : LedgerRig {
    MailingsDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoMailings(kit);
    }
    static QString shop(qint64 id = devserver::demoOwnedShopId) { return u"api/mobile/shops/"_s + QString::number(id); }
    // Takes clients in the order the ledger iterates them, at most count of them. A shop with
    // fewer clients gives a shorter list without any error, so a test that expects 12 SMS needs at
    // least 12 clients in the shop.
    QList<qint64> clientIds(int count, qint64 shopId = devserver::demoOwnedShopId) const {
        QList<qint64> ids;
        for (const auto& [id, c] : world->ledger.data().clients)
            if (c.shopId == shopId && ids.size() < count) ids << id;
        return ids;
    }
    // Hides LedgerRig::send, which is why other requests in these tests name the base class. The
    // client list starts as an empty array, so sending to nobody posts [] rather than leaving the
    // key out, and extra is merged last, so it can add keys or replace the two set here.
    DemoAnswer send(QList<qint64> ids, qint64 templateId = 1, Json extra = Json::object()) {
        Json body{{"template_id", templateId}, {"client_ids", Json::array()}};
        for (qint64 id : ids) body["client_ids"].push_back(id);
        for (const auto& [k, v] : extra.items()) body[k] = v;
        return LedgerRig::send("POST", shop() + u"/sms-mailings/send-batch"_s, body);
    }
    Json detail(qint64 id) { return get(shop() + u"/sms-mailings/"_s + QString::number(id)).body; }
    QStringList jobStatuses(qint64 id) {
        QStringList out;
        // The answer is held in a local because the loop walks a part of it; ranging straight over
        // detail(id)["sms_jobs"] could leave the loop with a reference into a destroyed temporary.
        const Json d = detail(id);
        for (const Json& j : d["sms_jobs"]) out << QString::fromStdString(j["status"].get<std::string>());
        return out;
    }
};

}  // namespace

class DemoMailingsTest : public QObject {
    Q_OBJECT
private slots:
    void sharedCalls() {
        MailingsDemoRig rig;
        const Json own = rig.get(MailingsDemoRig::shop() + u"/sms-gateway"_s).body["data"];
        QVERIFY(own["reminder_provider"] == "eskiz");
        const Json served =
            rig.get(MailingsDemoRig::shop(devserver::demoServedShopId) + u"/sms-gateway"_s).body["data"];
        QVERIFY(served["reminder_provider"] == "mobsms");
        QVERIFY(!served["sender_number"].get<std::string>().empty());
        QVERIFY(rig.get(u"api/mobile/sms-mailings/service-status"_s).body["service_available"] == true);
        QVERIFY(rig.get(u"api/mobile/voice-mailings/service-status"_s).body["service_available"] == true);
        QVERIFY(rig.get(MailingsDemoRig::shop() + u"/check-phone"_s).body["has_valid_phone"] == true);
        const Json status = rig.get(MailingsDemoRig::shop() + u"/owner-status"_s).body["data"];
        QVERIFY(status["sms_count"] == devserver::demoSmsCredits);
        QVERIFY(status["used_sms"] == 0);
        QVERIFY(status["owner"].contains("wallet_balance"));
        QVERIFY(status["tariff"].contains("voice_rate"));
        // No shop has the id 99, and the owner's status must say so with a 404 rather than answer
        // with zeros.
        QCOMPARE(rig.get(MailingsDemoRig::shop(99) + u"/owner-status"_s).status, 404);

        // A shop opened in the demo is out of credits, with nothing in the wallet.
        devserver::DemoShop opened = *rig.world->shop(devserver::demoOwnedShopId);
        // Works on a copy of the owned shop, so the new one differs from it in id and name alone.
        // The zero credits and the empty wallet below must therefore follow from those and not
        // from some other field.
        opened.id = 77;
        opened.name = u"Yangi filial"_s;
        rig.world->shops.push_back(opened);
        const qint64 newShop = opened.id;
        const Json empty = rig.get(MailingsDemoRig::shop(newShop) + u"/owner-status"_s).body["data"];
        QVERIFY(empty["sms_count"] == 0);
        QVERIFY(empty["owner"]["wallet_balance"] == "0.00");
    }

    void recipientsWithBalancesPerCurrency() {
        MailingsDemoRig rig;
        const qint64 debtor = rig.plantClient(u"Qarzdor"_s, u"+998901110011"_s);
        // One debt in each of two currencies, 5000 in so'm and 20 in dollars, to show that they
        // are kept apart and not added up.
        rig.plantEntry(debtor, true, 5000, 3);
        rig.plantEntry(debtor, true, 20, 2, std::nullopt, false, devserver::demoDollarId);
        const Json all = rig.get(MailingsDemoRig::shop() + u"/clients/all-for-selection"_s).body["data"];
        QVERIFY(all.size() > 1);
        const auto it = std::find_if(all.begin(), all.end(), [debtor](const Json& c) { return c["id"] == debtor; });
        QVERIFY(it != all.end());
        // The signs differ by field: a debt is negative in "in_balances" and positive in
        // "balance". The dollar debt stays out of "balance", which is 5000 and not 5020.
        QCOMPARE((*it)["in_balances"]["UZS"].get<double>(), -5000.0);
        QCOMPARE((*it)["in_balances"]["USD"].get<double>(), -20.0);
        QCOMPARE((*it)["balance"].get<double>(), 5000.0);
        QVERIFY((*it)["out_balances"].empty());
        // Looks each offered client up under the owned shop, so a client of another shop in the
        // list would fail the test.
        for (const Json& c : all) QVERIFY(rig.world->ledger.client(devserver::demoOwnedShopId, c["id"].get<qint64>()));
        // An unknown folder is a 404, so that it can be told from a folder that exists and has no
        // clients.
        QCOMPARE(rig.get(MailingsDemoRig::shop() + u"/clients/all-for-selection?folder_id=999"_s).status, 404);

        devserver::DemoFolder folder;
        folder.id = 900;
        folder.shopId = devserver::demoOwnedShopId;
        folder.name = u"VIP"_s;
        folder.clients = {debtor};
        // Puts the folder straight into the ledger under its own id, without a request. It holds
        // the debtor alone, so the filter must cut the list of several clients down to one.
        rig.world->ledger.change().folders[folder.id] = folder;
        const Json inFolder =
            rig.get(MailingsDemoRig::shop() + u"/clients/all-for-selection?folder_id=900"_s).body["data"];
        QCOMPARE(inFolder.size(), std::size_t(1));
        QCOMPARE(inFolder[0]["id"].get<qint64>(), debtor);
    }

    // SMS leave a few seconds after the send, one a second, and arrive ten seconds later; some fail.
    void smsMoveAsTimePasses() {
        MailingsDemoRig rig;
        // Twelve is the number the counts below are built on: 3 failed and 9 delivered.
        const QList<qint64> ids = rig.clientIds(12);
        const DemoAnswer sent = rig.send(ids);
        QCOMPARE(sent.status, 201);
        const qint64 id = sent.body["sms_mailing"]["id"].get<qint64>();
        QVERIFY(sent.body["sms_mailing"]["status"] == "pending");
        QCOMPARE(rig.jobStatuses(id), QStringList(12, u"pending"_s));

        // This is 7000 ms after the send. By the header's delays the first SMS have left, the last
        // ones are still waiting and none has had its 10 000 ms to arrive, so the mailing as a
        // whole is "processing".
        rig.clock.advance(devserver::demoSmsSendDelayMs + 2 * devserver::demoSmsStepMs);
        QVERIFY(rig.detail(id)["sms_mailing"]["status"] == "processing");
        // Brings the total to 29 000 ms. The twelfth SMS leaves at 5000 + 11 * 1000 = 16 000 ms
        // and arrives at 26 000 ms, so all of them have reached their end state with 3000 ms to
        // spare.
        rig.clock.advance(devserver::demoSmsDeliveryMs + 12 * devserver::demoSmsStepMs);
        const Json done = rig.detail(id);
        QVERIFY(done["sms_mailing"]["status"] == "completed");
        QStringList failures;
        int delivered = 0;
        for (const Json& j : done["sms_jobs"]) {
            if (j["status"] == "delivered") ++delivered;
            // Leaves before the error text is read, since reading it as a string would throw for
            // an SMS that has none.
            if (j["status"] != "failed") continue;
            failures << QString::fromStdString(j["error_message"].get<std::string>());
            QVERIFY(!j["failed_at"].is_null());
        }
        // Twelve clients in a row meet each kind of failure once.
        QCOMPARE(failures.size(), 3);
        QVERIFY(failures.contains(u"Raqam faol emas."_s));
        QVERIFY(failures.contains(u"SMS delivery failed"_s));
        QVERIFY(failures.contains(u"Failed to send SMS: HTTP 503 Service Unavailable"_s));
        QCOMPARE(delivered, 9);
        QVERIFY(done["sms_mailing"]["failed_sms"] == 3);

        const Json stats = rig.get(MailingsDemoRig::shop() + u"/sms-mailings/statistics"_s).body["statistics"];
        // The statistics count SMS and not mailings: one mailing to twelve clients gives a total
        // of 12.
        QVERIFY(stats == (Json{{"total", 12}, {"delivered", 9}, {"scheduled", 0}, {"failed", 3}}));
        // Failed SMS use up credits as well, so 12 are used although only 9 arrived.
        QVERIFY(rig.get(MailingsDemoRig::shop() + u"/owner-status"_s).body["data"]["used_sms"] == 12);
        const Json failedOnly =
            rig.get(MailingsDemoRig::shop() + u"/sms-mailings?page=1&per_page=20&source=all&status=failed"_s).body;
        QCOMPARE(failedOnly["sms_jobs"].size(), std::size_t(3));
        // Twelve SMS at five a page make pages of 5, 5 and 2.
        const Json fives = rig.get(MailingsDemoRig::shop() + u"/sms-mailings?page=1&per_page=5"_s).body;
        QCOMPARE(fives["pagination"]["last_page"].get<int>(), 3);
    }

    void scheduledAndCancelled() {
        MailingsDemoRig rig;
        // One hour ahead of the rig's clock, not of the machine's, since the service measures time
        // by the former.
        const QDateTime later = QDateTime::fromMSecsSinceEpoch(rig.clock.nowMs() + 3'600'000).toUTC();
        const DemoAnswer sent =
            rig.send(rig.clientIds(2), 2, Json{{"scheduled_at", later.toString(Qt::ISODateWithMs).toStdString()}});
        const qint64 id = sent.body["sms_mailing"]["id"].get<qint64>();
        QVERIFY(sent.body["sms_mailing"]["status"] == "scheduled");
        QCOMPARE(rig.jobStatuses(id), QStringList(2, u"scheduled"_s));
        // This list has one row per mailing, while "sms-mailings" without "actions" has one row
        // per SMS.
        const Json page = rig.get(MailingsDemoRig::shop() + u"/sms-mailings/actions?page=1&per_page=20"_s).body;
        QVERIFY(page["sms_mailings"][0]["id"] == id);
        QVERIFY(page["pagination"]["last_page"] == 1);

        const QString cancel = MailingsDemoRig::shop() + u"/sms-mailings/"_s + QString::number(id) + u"/cancel"_s;
        QCOMPARE(rig.LedgerRig::send("POST", cancel).status, 200);
        QVERIFY(rig.detail(id)["sms_mailing"]["status"] == "cancelled");
        // Goes an hour past the planned time, so an SMS that the cancel had missed would have left
        // by now.
        rig.clock.advance(2 * 3'600'000);
        QCOMPARE(rig.jobStatuses(id), QStringList(2, u"cancelled"_s));
        // A mailing can be cancelled once; the second try is refused and does not pass as a
        // success.
        QCOMPARE(rig.LedgerRig::send("POST", cancel).status, 422);
    }

    void refusedSends() {
        MailingsDemoRig rig;
        QVERIFY(rig.send({}).body["errors"].contains("client_ids") == true);
        // An id that belongs to no client refuses the whole send.
        QCOMPARE(rig.send({999999}).status, 422);
        QVERIFY(rig.send(rig.clientIds(1), 777).body["errors"].contains("template_id"));
        // Inactive, and still in moderation.
        QCOMPARE(rig.send(rig.clientIds(1), 5).status, 422);
        QCOMPARE(rig.send(rig.clientIds(1), devserver::demoQueuedServiceTemplateId).status, 422);
        // Exactly 30 000 ms is enough: the template counts as ready at the limit and not only
        // beyond it.
        rig.clock.advance(devserver::demoTemplateModerationMs);
        QCOMPARE(rig.send(rig.clientIds(1), devserver::demoQueuedServiceTemplateId).status, 201);
        QCOMPARE(rig.get(MailingsDemoRig::shop() + u"/sms-mailings/999"_s).status, 404);
    }

    void templatesPassModeration() {
        MailingsDemoRig rig;
        const Json service = rig.get(MailingsDemoRig::shop() + u"/sms-templates/mailings"_s).body["data"];
        QVERIFY(service.size() >= 4);
        const QString own = u"api/mobile/sms-templates/user/"_s + QString::number(devserver::demoOwnedShopId);
        // One own template in each state a moderation ends in or is stuck at.
        QStringList states;
        const Json owned = rig.get(own).body["data"];
        for (const Json& t : owned) states << QString::fromStdString(t["status"].get<std::string>());
        // The order matters too: a template written below comes after these three and is read at
        // index 3.
        QCOMPARE(states, (QStringList{u"ready"_s, u"declined"_s, u"moderating"_s}));
        QCOMPARE(rig.LedgerRig::send("POST", own, Json{{"name", ""}, {"content_uz", "x"}}).status, 422);
        const DemoAnswer created = rig.LedgerRig::send("POST", own,
                                                       Json{{"name", "Aksiya"},
                                                            {"type", "custom"},
                                                            {"content_uz", "Salom {{client_name}}"},
                                                            {"is_for_mailing", true}});
        QCOMPARE(created.status, 201);
        QVERIFY(created.body["data"]["status"] == "queued");
        QVERIFY(created.body["data"]["is_custom"] == true);
        const qint64 id = created.body["data"]["id"].get<qint64>();
        // A template of the shop's own is bound by the same rule as the service's: it cannot be
        // sent until it is "ready".
        QCOMPARE(rig.send(rig.clientIds(1), id).status, 422);
        // Moderation has two halves: at 15 000 ms the template has moved from "queued" to
        // "moderating", and at 30 000 ms it is "ready".
        rig.clock.advance(devserver::demoTemplateModerationMs / 2);
        QVERIFY(rig.get(own).body["data"][3]["status"] == "moderating");
        rig.clock.advance(devserver::demoTemplateModerationMs / 2);
        QVERIFY(rig.get(own).body["data"][3]["status"] == "ready");
        QCOMPARE(rig.send(rig.clientIds(1), id).status, 201);

        // The same path takes a different id by method: the shop's for listing and creating, the
        // template's for changing and deleting.
        const QString one = u"api/mobile/sms-templates/user/"_s + QString::number(id);
        const DemoAnswer changed =
            rig.LedgerRig::send("PUT", one, Json{{"name", "Aksiya 2"}, {"type", "custom"}, {"content_uz", "Yangi"}});
        // Changing a template that was already "ready" sends it back to the start of moderation.
        QVERIFY(changed.body["data"]["status"] == "queued");
        QVERIFY(changed.body["data"]["name"] == "Aksiya 2");
        QCOMPARE(rig.LedgerRig::send("DELETE", one).status, 200);
        QCOMPARE(rig.get(own).body["data"].size(), std::size_t(3));
        QCOMPARE(rig.LedgerRig::send("DELETE", one).status, 404);

        const Json vars = rig.get(u"api/mobile/sms-templates/variables/debt_reminder"_s).body["data"];
        QVERIFY(
            std::any_of(vars.begin(), vars.end(), [](const Json& v) { return v["variable"] == "{{debt_amount}}"; }));
    }

    // A restart finds the mailings, their cancels and the own templates as they were left, lets
    // the clock carry the SMS on, and numbers what comes next after what was there.
    void mailingsOutliveARestart() {
        MailingsDemoRig rig;
        // Leaves one mailing under way and one cancelled, so the restart has to carry over both
        // kinds.
        const qint64 first = rig.send(rig.clientIds(3)).body["sms_mailing"]["id"].get<qint64>();
        const QDateTime later = QDateTime::fromMSecsSinceEpoch(rig.clock.nowMs() + 3'600'000).toUTC();
        const qint64 planned =
            rig.send(rig.clientIds(2), 2, Json{{"scheduled_at", later.toString(Qt::ISODateWithMs).toStdString()}})
                .body["sms_mailing"]["id"]
                .get<qint64>();
        QCOMPARE(rig.LedgerRig::send(
                        "POST", MailingsDemoRig::shop() + u"/sms-mailings/"_s + QString::number(planned) + u"/cancel"_s)
                     .status,
                 200);
        const QString own = u"api/mobile/sms-templates/user/"_s + QString::number(devserver::demoOwnedShopId);
        const qint64 written =
            rig.LedgerRig::send("POST", own, Json{{"name", "Aksiya"}, {"content_uz", "Salom {{client_name}}"}})
                .body["data"]["id"]
                .get<qint64>();
        // Deletes a template that was there from the start. A restart that merely set the demo up
        // again would bring it back.
        QCOMPARE(rig.LedgerRig::send("DELETE", u"api/mobile/sms-templates/user/1002"_s).status, 200);
        rig.clock.advance(devserver::demoSmsSendDelayMs);

        // The second rig is built with its own fresh demo data, which restoreFrom then has to
        // replace. The clock is set to the first rig's time, because statuses depend on it and the
        // answers are compared as text.
        MailingsDemoRig again;
        again.restoreFrom(rig);
        again.clock.setNowMs(rig.clock.nowMs());
        for (const QString& path :
             {MailingsDemoRig::shop() + u"/sms-mailings/actions"_s, MailingsDemoRig::shop() + u"/sms-mailings"_s, own,
              MailingsDemoRig::shop() + u"/sms-templates/mailings"_s})
            QCOMPARE(again.get(path).body.dump(), rig.get(path).body.dump());
        // Three at the start, one written and one deleted leave three.
        QCOMPARE(again.get(own).body["data"].size(), std::size_t(3));
        QVERIFY(again.detail(planned)["sms_mailing"]["status"] == "cancelled");

        // Now 18 000 ms after the send. The third SMS leaves at 7000 ms and arrives at 17 000 ms,
        // so the mailing is complete.
        again.clock.advance(devserver::demoSmsDeliveryMs + 3 * devserver::demoSmsStepMs);
        QVERIFY(again.detail(first)["sms_mailing"]["status"] == "completed");
        // The planned mailing was the last one made before the restart, so the next id follows it
        // even though it was cancelled.
        QCOMPARE(again.send(again.clientIds(1)).body["sms_mailing"]["id"].get<qint64>(), planned + 1);
        const DemoAnswer next = again.LedgerRig::send("POST", own, Json{{"name", "Yana"}, {"content_uz", "Salom"}});
        QCOMPARE(next.body["data"]["id"].get<qint64>(), written + 1);
    }
};

BEXLORA_TEST(DemoMailingsTest)
#include "mailings_test.moc"

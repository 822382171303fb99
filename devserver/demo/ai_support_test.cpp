/*
 * Sends requests to the assistant's routes on a test server with a clock the tests move
 * themselves, then checks the JSON that comes back. One rig only installs the assistant; the other
 * adds a ledger with known debts, so expected sums can be worked out by hand. Questions are
 * answered at once or queued until the clock has been advanced, and the tests cover both paths
 * along with limits, capabilities and restoring a chat.
 */
#include "devserver/demo/ai_support.h"

#include "devserver/demo/accounts.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::LedgerRig;

namespace {
struct AiDemoRig : LedgerRig {
    // The kit lives only as long as this constructor; the routes it installs stay on the server
    // and serve the later requests.
    AiDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoAiSupport(kit);
    }
    demotest::DemoAnswer ask(const char* text, const char* language = "uz") {
        return send("POST", u"api/mobile/ai-support"_s, Json{{"message", text}, {"language", language}});
    }
    // Returns a copy fetched anew, so a list taken earlier can be compared with a later one.
    Json messages() { return get(u"api/mobile/ai-support/messages"_s).body["data"]["messages"]; }
};

// A shop of four clients: two owe so'm, one has paid everything back, one owes dollars only.
struct AiLedgerRig : AiDemoRig {
    // The amounts given to plantEntry are whole units, unlike the hundredths used for sale prices
    // below. True adds to what the client owes, false pays it back.
    AiLedgerRig() {
        world->ledger.seedShop(shopId, devserver::demoSumId, devserver::demoDollarId, 0, 1, u"Seller"_s, day);
        // Drops any sales left by the seeding, so the weekly report adds up only what a test
        // records.
        world->ledger.change().sales.clear();
        aziza = plantClient(u"Aziza Karimova"_s, u"+998901110001"_s);
        plantEntry(aziza, true, 4'900'000, 20);
        bobur = plantClient(u"Bobur Aliyev"_s, u"+998901110002"_s);
        // 5 000 000 less the 261 000 repaid below leaves 4 739 000. This client borrowed more than
        // the first one but owes less, so ranking by debts taken instead of by balance would fail
        // the tests.
        plantEntry(bobur, true, 5'000'000, 15);
        plantEntry(bobur, false, 261'000, 3);
        const qint64 paid = plantClient(u"Dilshod Rahimov"_s, u"+998901110003"_s);
        // Borrowed and repaid in full: counted as a client, not as a debtor.
        plantEntry(paid, true, 9'000'000, 30);
        plantEntry(paid, false, 9'000'000, 2);
        const qint64 dollars = plantClient(u"Elyor Usmonov"_s, u"+998901110004"_s);
        // A debt outside the shop's main currency, which must appear in no debt answer.
        plantEntry(dollars, true, 700, 5, {}, false, devserver::demoDollarId);
    }
    qint64 aziza = 0;
    qint64 bobur = 0;
};

QString answerText(const demotest::DemoAnswer& a) {
    return QString::fromStdString(a.body["data"]["answer"].get<std::string>());
}

// The client every action of the answer is about; 0 when they differ or there are none.
qint64 actionsClient(const demotest::DemoAnswer& a) {
    qint64 id = 0;
    for (const Json& action : a.body["data"]["actions"]) {
        // An action without client_id reads as 0, so after one that names a client it counts as a
        // difference too.
        const qint64 of = action["params"].value("client_id", qint64(0));
        if (id && of != id) return 0;
        id = of;
    }
    return id;
}
}  // namespace

// Each test builds its own rig, so question limits, ledger entries and chat history don't carry
// over from one to the next.
class AiSupportDemoServiceTest : public QObject {
    Q_OBJECT
private slots:
    void unreadIsReadAndAnswersCarryActions() {
        AiDemoRig rig;
        const auto unread = rig.get(u"api/mobile/ai-support/unread"_s);
        // A new chat starts with two unread messages, the greeting and the operator's.
        QCOMPARE(unread.body["data"]["unread_count"].get<int>(), 2);
        QCOMPARE(rig.send("POST", u"api/mobile/ai-support/read"_s, Json::object()).status, 200);
        QCOMPARE(rig.get(u"api/mobile/ai-support/unread"_s).body["data"]["unread_count"].get<int>(), 0);

        const auto debt = rig.ask("qarz qancha?");
        QCOMPARE(debt.status, 200);
        QCOMPARE(debt.body["data"]["actions"].size(), 2u);
        const auto history = rig.get(u"api/mobile/ai-support/messages"_s);
        QCOMPARE(history.body["data"]["messages"].size(), 4u);  // greeting, operator, question, answer
        // after_id is exclusive: the messages are numbered 1 to 4, so asking after 3 returns the
        // answer alone.
        const auto newer = rig.get(u"api/mobile/ai-support/messages?after_id=3"_s);
        QCOMPARE(newer.body["data"]["messages"].size(), 1u);
    }

    void limitsAndSwitch() {
        AiDemoRig rig;
        // The clock stands still here, so all these questions fall within the same minute and the
        // next one is over the limit.
        for (int i = 0; i < devserver::demoAiQuestionsPerMinute; ++i) QCOMPARE(rig.ask("salom").status, 200);
        const auto limited = rig.ask("salom");
        QCOMPARE(limited.status, 429);
        // A refused question must still come back with a message id.
        QVERIFY(limited.body["data"]["user_message_id"].is_number_integer());
        // Needs a rig of its own, because the first has used up its questions for the minute.
        const auto queued = AiDemoRig().ask("hisobot kerak");
        QCOMPARE(queued.body["data"]["status"].get<std::string>(), std::string("queued"));

        rig.send("POST", devserver::demoAiSupportSwitchRoute, Json{{"down", true}});
        QCOMPARE(rig.get(u"api/mobile/ai-support/messages"_s).status, 503);
        rig.send("POST", devserver::demoAiSupportSwitchRoute, Json{{"down", false}});
        QCOMPARE(rig.get(u"api/mobile/ai-support/messages"_s).status, 200);
    }

    // Files and actions are the demo account's; another account asks without them.
    void filesAndActionsAreTheDemoAccountsOnly() {
        AiDemoRig rig;
        const Json mine = rig.get(u"api/mobile/ai-support/messages"_s).body["data"]["capabilities"];
        // Compares the whole object, so an added or missing capability fails as well.
        QVERIFY(mine == (Json{{"files", true}, {"actions", true}}));
        qint64 second = 0;
        // Users are keyed by id, so finding one by phone takes a walk over them.
        for (auto it = rig.world->users.cbegin(); it != rig.world->users.cend(); ++it)
            if (it->phone == QString::fromLatin1(devserver::DemoAccounts::secondPhone)) second = it.key();
        QVERIFY(second > 0);
        // Requests sent by the rig from here on are made as the second account.
        rig.token = rig.world->issueToken(second);
        const Json theirs = rig.get(u"api/mobile/ai-support/messages"_s).body["data"]["capabilities"];
        QVERIFY(theirs == (Json{{"files", false}, {"actions", false}}));
    }

    // Debts and clients are worked out from the shop's ledger, in its main currency; the client
    // actions open the client the answer names.
    void debtAnswersComeFromTheLedger_data() {
        // Rows name the client by a word, since the ids exist only once the test has built its
        // rig. "says" is a part of the answer, not all of it.
        QTest::addColumn<QByteArray>("question");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("client");
        QTest::newRow("largest")
            << QByteArray("Eng katta qarzdorim kim?") << QByteArray("uz")
            << u"1. **Aziza Karimova** — *4 900 000 so'm*\n2. **Bobur Aliyev** — *4 739 000 so'm*\n"_s << u"aziza"_s;
        QTest::newRow("largest ru") << QByteArray("Кто мой самый большой должник?") << QByteArray("ru")
                                    << u"1. **Aziza Karimova** — *4 900 000 сум*"_s << u"aziza"_s;
        QTest::newRow("one client") << QByteArray("Bobur menga qancha qarz?") << QByteArray("uz")
                                    << u"**Bobur Aliyev** sizga *4 739 000 so'm* qarz."_s << u"bobur"_s;
        // 4 900 000 + 4 739 000 = 9 639 000; the dollar debt stays out. The actions belong to the
        // largest debtor even though the question names nobody.
        QTest::newRow("totals") << QByteArray("qarz qancha?") << QByteArray("uz")
                                << u"**2** mijoz sizga jami *9 639 000 so'm* qarz."_s << u"aziza"_s;
        // All four clients count, including the settled one and the one with dollars. The empty
        // client column means that no client actions are expected.
        QTest::newRow("clients") << QByteArray("Nechta mijozim bor?") << QByteArray("uz")
                                 << u"**4** mijoz bor, ulardan **2** tasi qarzdor"_s << QString();
    }
    void debtAnswersComeFromTheLedger() {
        QFETCH(QByteArray, question);
        QFETCH(QByteArray, language);
        QFETCH(QString, says);
        QFETCH(QString, client);
        AiLedgerRig rig;
        const demotest::DemoAnswer a = rig.ask(question.constData(), language.constData());
        QCOMPARE(a.status, 200);
        QVERIFY2(answerText(a).contains(says), qPrintable(answerText(a)));
        // actionsClient gives 0 for an answer without actions, which is what an empty client
        // column asks for.
        QCOMPARE(actionsClient(a), client == u"aziza" ? rig.aziza : client == u"bobur" ? rig.bobur : 0);
    }

    // A repayment moves the answer with it.
    void theLargestDebtorFollowsTheLedger() {
        AiLedgerRig rig;
        // 4 900 000 − 4 000 000 leaves 900 000, which moves this client from first place to
        // second.
        rig.plantEntry(rig.aziza, false, 4'000'000, 0);
        const demotest::DemoAnswer a = rig.ask("Eng katta qarzdorim kim?");
        QVERIFY(answerText(a).contains(
            u"1. **Bobur Aliyev** — *4 739 000 so'm*\n2. **Aziza Karimova** — *900 000 so'm*"_s));
        QCOMPARE(actionsClient(a), rig.bobur);
        // Both so'm debts are now paid to the last unit. The dollar debt is still open and must
        // not keep the list from being empty.
        rig.plantEntry(rig.bobur, false, 4'739'000, 0);
        rig.plantEntry(rig.aziza, false, 900'000, 0);
        const demotest::DemoAnswer none = rig.ask("Eng katta qarzdorim kim?");
        QCOMPARE(answerText(none), u"Hozir sizga hech kim qarzdor emas."_s);
        QVERIFY(none.body["data"]["actions"].empty());
    }

    // The queued report gives the week's sales as recorded when it is answered.
    void theQueuedReportSumsTheWeeksSales() {
        AiLedgerRig rig;
        // Sales are stamped in seconds, the clock counts milliseconds.
        const qint64 now = rig.clock.nowMs() / 1000;
        const auto sale = [&rig](qint64 at, qint64 currency, devserver::DemoCents price) {
            devserver::DemoSale s;
            // Unique as long as sales are only added, which holds after the rig has cleared them.
            s.id = rig.world->ledger.data().sales.size() + 1;
            s.shopId = rig.shopId;
            s.currencyId = currency;
            s.at = at;
            // Two pieces per sale, so its total is twice the price: 25 000 becomes 50 000.
            s.lines = {devserver::DemoSaleLine{u"Choy"_s, 2, u"dona"_s, price}};
            rig.world->ledger.change().sales[s.id] = s;
        };
        sale(now - 3600, devserver::demoSumId, 25'000'00);
        QCOMPARE(rig.ask("hisobot kerak").body["data"]["status"].get<std::string>(), std::string("queued"));
        // Recorded after the question but before the answer, and it must be counted: 2 × 1 000 000
        // + 50 000 = 2 050 000 from two sales.
        sale(now - 60, devserver::demoSumId, 1'000'000'00);
        // Eight days old, so outside the week; the dollar sale after it is recent but in the wrong
        // currency.
        sale(now - 8 * 24 * 3600, devserver::demoSumId, 7'000'00);
        sale(now - 60, devserver::demoDollarId, 10'00);
        // Moves the clock by the full wait, after which the report must be the last message.
        rig.clock.advance(devserver::demoAiQueuedAnswerMs);
        const Json last = rig.messages().back();
        QCOMPARE(last["role"].get<std::string>(), std::string("assistant"));
        QVERIFY2(QString::fromStdString(last["content"].get<std::string>())
                     .contains(u"Haftalik savdo: **2 050 000 so'm**, 2 ta savdo."_s),
                 last["content"].get<std::string>().c_str());
    }

    // A restart finds the chat as it was left: messages, unread count, the answer still awaited
    // (it comes when due), and the next message numbered after the last.
    void theChatOutlivesARestart() {
        AiDemoRig rig;
        QCOMPARE(rig.ask("qarz qancha?").status, 200);
        // Left unanswered on purpose, so the state carried over includes an answer still to come.
        QCOMPARE(rig.ask("hisobot kerak").status, 200);
        const Json before = rig.messages();

        // Plays the restarted server: a new world that knows the chat only through restoreFrom.
        AiDemoRig again;
        again.restoreFrom(rig);
        QVERIFY(again.messages() == before);
        QCOMPARE(again.get(u"api/mobile/ai-support/unread"_s).body["data"]["unread_count"].get<int>(), 2);
        // The last message before the restart is the queued question, so that is the one awaiting
        // a reply.
        QVERIFY(again.get(u"api/mobile/ai-support/messages"_s).body["data"]["awaiting_reply_to"] ==
                before.back()["id"]);
        again.clock.advance(devserver::demoAiQueuedAnswerMs);
        const Json after = again.messages();
        QCOMPARE(after.size(), before.size() + 1);
        // Numbering must go on from the restored messages, not start again.
        QCOMPARE(after.back()["id"].get<qint64>(), before.back()["id"].get<qint64>() + 1);
        // Given outside a request, the answer is kept with the world at once.
        QVERIFY(
            again.world->kept.value(u"ai_support"_s).contains(after.back()["rating_token"].get<std::string>().c_str()));
        QVERIFY(again.get(u"api/mobile/ai-support/messages"_s).body["data"]["awaiting_reply_to"].is_null());
    }

    void everyActionIsOffered() {
        AiDemoRig rig;
        QStringList actions;
        for (const char* q : {"mahsulot qo'shaman", "ta'minotchi kerak", "mijozlar ro'yxati", "qarz qancha?"}) {
            const demotest::DemoAnswer answer = rig.ask(q);
            for (const Json& a : answer.body["data"]["actions"])
                actions << QString::fromStdString(a["action"].get<std::string>());
        }
        // Order matters in this comparison: the first three questions bring one action each, the
        // debt question brings two.
        QCOMPARE(actions, (QStringList{u"create_product"_s, u"create_supplier"_s, u"import_clients"_s, u"add_debt"_s,
                                       u"open_client"_s}));
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so its generated .moc has to be included
// after it.
BEXLORA_TEST(AiSupportDemoServiceTest)
#include "ai_support_test.moc"

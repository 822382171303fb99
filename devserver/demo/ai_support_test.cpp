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
    AiDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoAiSupport(kit);
    }
    demotest::DemoAnswer ask(const char* text) {
        return send("POST", u"api/mobile/ai-support"_s, Json{{"message", text}, {"language", "uz"}});
    }
};
}  // namespace

class AiSupportDemoServiceTest : public QObject {
    Q_OBJECT
private slots:
    void unreadIsReadAndAnswersCarryActions() {
        AiDemoRig rig;
        const auto unread = rig.get(u"api/mobile/ai-support/unread"_s);
        QCOMPARE(unread.body["data"]["unread_count"].get<int>(), 2);
        QCOMPARE(rig.send("POST", u"api/mobile/ai-support/read"_s, Json::object()).status, 200);
        QCOMPARE(rig.get(u"api/mobile/ai-support/unread"_s).body["data"]["unread_count"].get<int>(), 0);

        const auto debt = rig.ask("qarz qancha?");
        QCOMPARE(debt.status, 200);
        QCOMPARE(debt.body["data"]["actions"].size(), 2u);
        const auto history = rig.get(u"api/mobile/ai-support/messages"_s);
        QCOMPARE(history.body["data"]["messages"].size(), 4u);  // greeting, operator, question, answer
        const auto newer = rig.get(u"api/mobile/ai-support/messages?after_id=3"_s);
        QCOMPARE(newer.body["data"]["messages"].size(), 1u);
    }

    void limitsAndSwitch() {
        AiDemoRig rig;
        for (int i = 0; i < devserver::demoAiQuestionsPerMinute; ++i) QCOMPARE(rig.ask("salom").status, 200);
        const auto limited = rig.ask("salom");
        QCOMPARE(limited.status, 429);
        QVERIFY(limited.body["data"]["user_message_id"].is_number_integer());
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
        QVERIFY(mine == (Json{{"files", true}, {"actions", true}}));
        qint64 second = 0;
        for (auto it = rig.world->users.cbegin(); it != rig.world->users.cend(); ++it)
            if (it->phone == QString::fromLatin1(devserver::DemoAccounts::secondPhone)) second = it.key();
        QVERIFY(second > 0);
        rig.token = rig.world->issueToken(second);
        const Json theirs = rig.get(u"api/mobile/ai-support/messages"_s).body["data"]["capabilities"];
        QVERIFY(theirs == (Json{{"files", false}, {"actions", false}}));
    }

    void everyActionIsOffered() {
        AiDemoRig rig;
        QStringList actions;
        for (const char* q : {"mahsulot qo'shaman", "ta'minotchi kerak", "mijozlar ro'yxati", "qarz qancha?"}) {
            const demotest::DemoAnswer answer = rig.ask(q);
            for (const Json& a : answer.body["data"]["actions"])
                actions << QString::fromStdString(a["action"].get<std::string>());
        }
        QCOMPARE(actions, (QStringList{u"create_product"_s, u"create_supplier"_s, u"import_clients"_s, u"add_debt"_s,
                                       u"open_client"_s}));
    }
};

BEXLORA_TEST(AiSupportDemoServiceTest)
#include "ai_support_test.moc"

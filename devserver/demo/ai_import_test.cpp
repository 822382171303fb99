#include "devserver/demo/ai_import.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::LedgerRig;

namespace {
const QString draftPath = u"api/mobile/ai-support/drafts/42"_s;

struct AiImportDemoRig : LedgerRig {
    AiImportDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoAiImport(kit);
    }
    int clientsNamed(const char* name) const {
        int n = 0;
        for (const auto& [id, c] : world->ledger.data().clients)
            if (c.name == QLatin1String(name)) ++n;
        return n;
    }
};
}  // namespace

class AiImportDemoServiceTest : public QObject {
    Q_OBJECT
private slots:
    void reviewAndConfirm() {
        AiImportDemoRig r;
        const auto first = r.get(draftPath);
        QCOMPARE(first.status, 200);
        QCOMPARE(first.body["data"]["rows"].size(), 4u);
        QVERIFY(first.body["data"]["summary"] == (Json{{"create", 3}, {"update", 0}, {"skip", 0}, {"error", 1}}));
        QCOMPARE(r.get(u"api/mobile/ai-support/drafts/7"_s).status, 404);

        // A stale version is refused; the switch makes the next save a conflict.
        QCOMPARE(r.send("PATCH", draftPath, Json{{"version", 0}}).status, 409);
        const int version = r.get(draftPath).body["data"]["version"].get<int>();
        QCOMPARE(r.send("POST", devserver::demoAiImportSwitchRoute, Json{{"conflict", true}}).status, 200);
        QCOMPARE(r.send("PATCH", draftPath, Json{{"version", version}}).status, 409);

        const int now = r.get(draftPath).body["data"]["version"].get<int>();
        const auto saved = r.send(
            "PATCH", draftPath,
            Json{{"version", now},
                 {"rows", {{{"index", 0}, {"fields", {{"phone", "+998901234500"}}}}, {{"index", 2}, {"skip", true}}}},
                 {"include_debts", true}});
        QCOMPARE(saved.status, 200);
        const Json& d = saved.body["data"];
        QCOMPARE(d["version"].get<int>(), now + 1);
        QCOMPARE(d["rows"][0]["fields"]["phone"].get<std::string>(), std::string("+998901234500"));
        QCOMPARE(d["rows"][2]["status"].get<std::string>(), std::string("skip"));
        QVERIFY(d["options"]["include_debts"] == true);

        // A raised price first, then the import; it ends 3 s later with the clients added.
        QCOMPARE(r.send("POST", devserver::demoAiImportSwitchRoute, Json{{"price_change", true}}).status, 200);
        const Json confirm{{"version", now + 1}, {"request_id", "a"}, {"max_charge", 1500}};
        QCOMPARE(r.send("POST", draftPath + u"/confirm"_s, confirm).status, 402);
        QCOMPARE(r.send("POST", draftPath + u"/confirm"_s, confirm).status, 402);  // still the old price
        const Json repriced{{"version", now + 1}, {"request_id", "b"}, {"max_charge", 2000}};
        const auto started = r.send("POST", draftPath + u"/confirm"_s, repriced);
        QCOMPARE(started.status, 200);
        QCOMPARE(started.body["data"]["status"].get<std::string>(), std::string("confirming"));
        r.clock.advance(devserver::demoAiImportConfirmMs - 1);
        QCOMPARE(r.get(draftPath).body["data"]["status"].get<std::string>(), std::string("confirming"));
        QCOMPARE(r.clientsNamed("Aziz Karimov"), 0);
        r.clock.advance(1);
        const auto done = r.get(draftPath);
        QCOMPARE(done.body["data"]["status"].get<std::string>(), std::string("done"));
        QVERIFY(done.body["data"]["result"]["created"] == 2);
        QVERIFY(done.body["data"]["result"]["skipped"] == 1);
        QVERIFY(done.body["data"]["result"]["failed"] == 1);
        QCOMPARE(r.clientsNamed("Aziz Karimov"), 1);
        QCOMPARE(r.clientsNamed("Bekzod Aliyev"), 0);
        // Read again: nothing is added twice.
        (void)r.get(draftPath);
        QCOMPARE(r.clientsNamed("Aziz Karimov"), 1);
    }
};

BEXLORA_TEST(AiImportDemoServiceTest)
#include "ai_import_test.moc"

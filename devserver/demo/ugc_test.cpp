#include "devserver/demo/ugc.h"

#include "devserver/demo/demo_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::LedgerRig;

namespace {

struct UgcDemoRig : LedgerRig {
    UgcDemoRig() {
        devserver::DemoKit kit(server, world);
        devserver::installDemoUgc(kit);
    }
    demotest::DemoAnswer upload() {
        return http->sendForm(u"api/mobile/ugc/submissions"_s,
                              {{"template_type", "with_face"},
                               {"ugc_campaign_template_id", "11"},
                               {"duration_sec", "21"},
                               {"consent_to_showcase", "1"},
                               {"is_18_plus", "1"}},
                              {{"video", "v.mp4", "MP4DATA"}}, token);
    }
    // An answer without this service's own address, which differs from one run to the next.
    QString addressFree(const demotest::DemoAnswer& a) const {
        return QString::fromStdString(a.body.dump()).replace(server.baseUrl(), u"/"_s);
    }
};

}  // namespace

class DemoUgcTest : public QObject {
    Q_OBJECT
private slots:
    // A restart finds the videos sent with their share proofs, and the showcase with its views,
    // marks and withdrawn consents; the next video is numbered after them.
    void videosAndTheShowcaseOutliveARestart() {
        UgcDemoRig rig;
        const auto sent = rig.upload();
        QCOMPARE(sent.status, 201);
        const qint64 id = sent.body["data"]["id"].get<qint64>();
        QCOMPARE(rig.send("POST", u"api/mobile/ugc/submissions/801/share-proof"_s,
                          Json{{"share_proof_link", "https://t.me/x/1"}})
                     .status,
                 200);
        QCOMPARE(rig.send("PUT", u"api/mobile/ugc/showcase/702/useful"_s, Json{{"is_useful", true}}).status, 200);
        QCOMPARE(rig.send("POST", u"api/mobile/ugc/showcase/703/view"_s).status, 200);
        QCOMPARE(rig.send("DELETE", u"api/mobile/ugc/submissions/801/showcase-consent"_s).status, 200);

        UgcDemoRig again;
        again.restoreFrom(rig);
        again.clock.setNowMs(rig.clock.nowMs());
        for (const QString& path :
             {u"api/mobile/ugc/submissions"_s, u"api/mobile/ugc/showcase"_s, u"api/mobile/ugc/active-campaign"_s})
            QCOMPARE(again.addressFree(again.get(path)), rig.addressFree(rig.get(path)));
        const Json showcase = again.get(u"api/mobile/ugc/showcase"_s).body["data"];
        QCOMPARE(showcase.size(), std::size_t(3));
        QVERIFY(showcase[1]["is_useful"] == true);
        QVERIFY(again.get(u"api/mobile/ugc/active-campaign"_s).body["data"]["eligibility"]["is_eligible"] == false);

        // The proof sent before the restart is still reviewed on the clock.
        again.clock.advance(60'000);
        QVERIFY(again.get(u"api/mobile/ugc/submissions"_s).body["data"][2]["share_proof_status"] == "approved");
        QCOMPARE(again.send("PUT", u"api/mobile/ugc/showcase/702/useful"_s, Json{{"is_useful", false}}).status, 200);
        QVERIFY(again.get(u"api/mobile/ugc/showcase"_s).body["data"][1]["useful_count"] ==
                showcase[1]["useful_count"].get<qint64>() - 1);
        // Another account's video is numbered after the ones before the restart.
        again.token = again.world->issueToken(2);
        QCOMPARE(again.upload().body["data"]["id"].get<qint64>(), id + 1);
    }
};

BEXLORA_TEST(DemoUgcTest)
#include "ugc_test.moc"

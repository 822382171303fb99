/*
 * Feeds small hand-built JSON values straight to the campaign, submission and showcase readers,
 * with no network in between. One helper wraps a value in the "data" envelope, the other turns a
 * ParseError into a bool, so defaults and failures can be checked side by side. Inside a record an
 * absent optional key falls back to a default, while a present value of the wrong type fails the
 * read. Envelopes are judged function by function: a wrong shape gives nothing in some and fails
 * in others.
 */
#include "features/engagement/ugc/data/ugc_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ugc;

namespace {
Json answer(Json data) { return Json{{"data", std::move(data)}}; }
// Other exception types pass through uncaught, so a case succeeds only if the reader reports the
// mismatch as a ParseError.
bool fails(const std::function<void()>& read) {
    try {
        read();
    } catch (const ParseError&) {
        return true;
    }
    return false;
}
}  // namespace

// QtTest runs the private slots, and a slot ending in _data supplies the rows for its namesake.
// Q_OBJECT in a .cpp file needs the .moc include at the end.
class UgcModelsTest : public QObject {
    Q_OBJECT
private slots:
    void activeCampaignShapes() {
        QCOMPARE(UgcActiveCampaign::fromJson(Json::array()), UgcActiveCampaign::empty);
        QCOMPARE(UgcActiveCampaign::fromJson(Json{{"x", 1}}), UgcActiveCampaign::empty);
        QCOMPARE(UgcActiveCampaign::fromJson(answer("text")), UgcActiveCampaign::empty);
        // Null and the number 5 both stand where a map belongs; here that leaves the part unset
        // instead of failing.
        const UgcActiveCampaign none = UgcActiveCampaign::fromJson(answer({{"campaign", nullptr}, {"eligibility", 5}}));
        QVERIFY(!none.campaign && !none.eligibility);

        // Covers several fallbacks at once: 15.9 seconds is cut to 15, the absent maximum becomes
        // 0 (no upper limit), and of the three list entries only the map with id 4 is kept, since
        // 1 and "x" are no maps.
        const Json campaign{{"id", 7},
                            {"name", "Yoz"},
                            {"min_duration_sec", 15.9},
                            {"templates", Json::array({1, Json{{"id", 4}, {"template_type", "with_face"}}, "x"})}};
        const UgcActiveCampaign read = UgcActiveCampaign::fromJson(
            answer({{"campaign", campaign}, {"eligibility", {{"is_eligible", true}, {"days_until_eligible", 2}}}}));
        QVERIFY(read.campaign && read.eligibility);
        QCOMPARE(read.campaign->name, u"Yoz"_s);
        QCOMPARE(read.campaign->minDurationSec, 15);
        QCOMPARE(read.campaign->maxDurationSec, 0);
        QCOMPARE(read.campaign->templates.size(), 1);
        const UgcCampaignTemplate& t = read.campaign->templates.first();
        QVERIFY(t.isWithFace());
        QCOMPARE(t.rewardAmount, 0);
        QVERIFY(t.script.isEmpty() && !t.exampleVideoUrl);
        QVERIFY(read.eligibility->isEligible);
        QCOMPARE(read.eligibility->daysUntilEligible, 2);
        QVERIFY(!read.eligibility->reason);
        QCOMPARE(read.eligibility->cooldownRemainingDays, 0);

        // An id alone is enough for a campaign; absent templates read as an empty list.
        const Json bare{{"id", 1}};
        QVERIFY(UgcActiveCampaign::fromJson(answer({{"campaign", bare}})).campaign->templates.isEmpty());
    }

    // Any value of the wrong type fails the whole answer.
    void wrongTypesFail_data() {
        // "where" picks the map to spoil, "key" the entry to overwrite, and "value" is JSON text,
        // so a string needs its own quotes: "3" with quotes is text, 5 without them a number.
        QTest::addColumn<QByteArray>("where");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("campaign id as text") << QByteArray("campaign") << QByteArray("id") << QByteArray(R"("3")");
        // The id is overwritten with null rather than removed; unlike the optional keys, it has no
        // fallback.
        QTest::newRow("campaign without id") << QByteArray("campaign") << QByteArray("id") << QByteArray("null");
        QTest::newRow("minimum as text") << QByteArray("campaign") << QByteArray("min_duration_sec")
                                         << QByteArray(R"("15")");
        QTest::newRow("name as number") << QByteArray("campaign") << QByteArray("name") << QByteArray("5");
        QTest::newRow("templates not a list") << QByteArray("campaign") << QByteArray("templates") << QByteArray("{}");
        // The struct keeps no title, yet its type is still checked.
        QTest::newRow("template title as number") << QByteArray("template") << QByteArray("title") << QByteArray("1");
        QTest::newRow("template id as text") << QByteArray("template") << QByteArray("id") << QByteArray(R"("1")");
        QTest::newRow("reward as text") << QByteArray("template") << QByteArray("reward_amount")
                                        << QByteArray(R"("50000")");
        QTest::newRow("flag as number") << QByteArray("eligibility") << QByteArray("is_eligible") << QByteArray("1");
        QTest::newRow("days as text") << QByteArray("eligibility") << QByteArray("days_until_eligible")
                                      << QByteArray(R"("3")");
    }
    void wrongTypesFail() {
        QFETCH(QByteArray, where);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        // All three maps start out valid, so a failure can come only from the one value replaced
        // below.
        Json templ{{"id", 1}, {"template_type", "with_face"}};
        Json campaign{{"id", 3}, {"name", "Yoz"}};
        Json eligibility{{"is_eligible", false}};
        // A reference, so the write below changes the chosen map itself; an "eligibility" row
        // falls through to the last choice.
        Json& target = where == "template" ? templ : where == "campaign" ? campaign : eligibility;
        target[key.toStdString()] = Json::parse(value.toStdString());
        // Has to follow the overwrite, because the list takes a copy of templ. The check keeps the
        // wrong "templates" value of the row that sets it to {}.
        if (!campaign.contains("templates")) campaign["templates"] = Json::array({templ});
        QVERIFY(fails([&] {
            UgcActiveCampaign::fromJson(answer({{"campaign", campaign}, {"eligibility", eligibility}}));
        }));
    }

    void submissionDefaults() {
        // The fraction is dropped, 9.7 to 9, and a date text that cannot be parsed gives no date
        // rather than a failure.
        const UgcSubmission s = UgcSubmission::fromJson(Json{{"id", 9.7}, {"submitted_at", "yesterday"}});
        QCOMPARE(s.id, 9);
        QCOMPARE(s.status, u"pending"_s);
        QCOMPARE(s.shareProofStatus, u"none"_s);
        QVERIFY(!s.submittedAt && !s.rewardAmount && !s.bonusAmount && !s.isShowcased);
        // The proof status is "none" here, but a pending submission still may not send a proof:
        // both conditions are needed.
        QVERIFY(!s.isApproved() && !s.isRejected() && !s.canSubmitShareProof());

        const UgcSubmission approved = UgcSubmission::fromJson(Json{
            {"id", 1}, {"status", "approved"}, {"submitted_at", "2025-03-01T10:00:00Z"}, {"reward_amount", 50000}});
        QVERIFY(approved.canSubmitShareProof());
        QVERIFY(approved.submittedAt.has_value());
        QCOMPARE(approved.rewardAmount, 50000);
        QVERIFY(!UgcSubmission::fromJson(Json{{"id", 1}, {"status", "approved"}, {"share_proof_status", "submitted"}})
                     .canSubmitShareProof());
        QVERIFY(UgcSubmission::fromJson(Json{{"id", 1}, {"status", "rejected"}}).isRejected());

        // share_platform is not kept in the struct either, but a number in it fails the read.
        QVERIFY(fails([] { UgcSubmission::fromJson(Json{{"id", 1}, {"share_platform", 2}}); }));
        QVERIFY(fails([] { UgcSubmission::fromJson(Json{{"id", 1}, {"is_showcased", "true"}}); }));
        QVERIFY(fails([] { UgcSubmission::fromJson(Json{{"id", 1}, {"bonus_amount", "10"}}); }));
    }

    void listAndSingle() {
        QVERIFY(listOf(Json::array({1})).isEmpty());
        QVERIFY(listOf(Json::object()).isEmpty());
        QVERIFY(listOf(answer(nullptr)).isEmpty());
        // Entries that are no maps are skipped without failing: of four, the maps with ids 1 and 3
        // remain.
        QCOMPARE(listOf(answer(Json::array({Json{{"id", 1}}, 2, "x", Json{{"id", 3}}}))).size(), 2);
        QVERIFY(fails([] { listOf(answer(Json::object())); }));
        QVERIFY(fails([] { listOf(answer("list")); }));
        // Skipping stops at the maps: one with a text id fails the whole list.
        QVERIFY(fails([] { ugc::submissionsFromJson(answer(Json::array({Json{{"id", "1"}}}))); }));

        // singleOf gives nothing for a wrong shape, where dataMapOf below fails on the same input.
        QVERIFY(!singleOf(Json::array()).has_value());
        QVERIFY(!singleOf(answer(Json::array())).has_value());
        QCOMPARE(singleOf(answer({{"id", 4}}))->id, 4);

        QVERIFY(fails([] { dataMapOf(answer(Json::array())); }));
        QVERIFY(fails([] { dataMapOf(Json::array()); }));
        QCOMPARE(dataMapOf(answer({{"views_count", 3}}))["views_count"].get<int>(), 3);
    }

    void showcaseEngagement() {
        const UgcShowcaseItem item = UgcShowcaseItem::fromJson(
            Json{{"id", 5}, {"views_count", 10}, {"useful_count", 2}, {"is_useful", false}, {"city", "Xiva"}});
        QCOMPARE(item.city, u"Xiva"_s);
        // The update returns a copy, so item still has 10 views when the next update starts from
        // it.
        const UgcShowcaseItem views = item.withEngagement(Json{{"views_count", 11}});
        QCOMPARE(views.viewsCount, 11);
        QCOMPARE(views.usefulCount, 2);
        QVERIFY(!views.isUseful);
        const UgcShowcaseItem useful = item.withEngagement(Json{{"useful_count", 3}, {"is_useful", true}});
        QCOMPARE(useful.viewsCount, 10);
        QCOMPARE(useful.usefulCount, 3);
        QVERIFY(useful.isUseful);
        QCOMPARE(useful.city, item.city);
        // An optional field may be absent, but not of another type.
        QVERIFY(fails([] { UgcShowcaseItem::fromJson(Json{{"id", 1}, {"poster_url", 3}}); }));
    }
};

BEXLORA_TEST(UgcModelsTest)
#include "ugc_models_test.moc"

/*
 * Checks how a banner is read from JSON, mostly by taking one full, valid banner and changing a
 * single key. The cases fall into three groups: values that are read or defaulted, keys whose bad
 * value is merely dropped, and keys whose wrong type fails the whole banner. Where a row needs a
 * value of arbitrary type, it holds JSON text that is parsed inside the test.
 */
#include "features/engagement/in_app_banner/data/in_app_banner_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtCore/QTimeZone>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace inappbanner;

namespace {
// The valid starting point for the other tests. Both external_url and modal are null here, so a
// test that needs one puts it in itself.
Json fullBannerJson() {
    return Json{{"id", 7},
                {"title", "Savollaringiz bormi?"},
                {"cta_label", "Ko'rish"},
                {"deep_link", "bexlora://faq"},
                {"external_url", nullptr},
                {"severity", "warning"},
                {"is_dismissible", false},
                {"dismiss_after_seconds", 5},
                {"ends_at", "2030-01-01T10:00:00Z"},
                {"slug", "faq"},
                {"engagement_enabled", true},
                {"modal", nullptr}};
}

// True only for ParseError; another type of exception passes through to the caller.
bool readFails(const Json& j) {
    try {
        (void)InAppBanner::fromJson(j);
        return false;
    } catch (const ParseError&) {
        return true;
    }
}
}  // namespace

class InAppBannerModelsTest : public QObject {
    Q_OBJECT
private slots:
    void aFullBannerIsRead() {
        const InAppBanner b = InAppBanner::fromJson(fullBannerJson());
        QCOMPARE(b.id, 7);
        QCOMPARE(b.title, u"Savollaringiz bormi?"_s);
        QCOMPARE(b.ctaLabel, u"Ko'rish"_s);
        QCOMPARE(b.deepLink, std::optional<QString>(u"bexlora://faq"_s));
        QCOMPARE(b.severity, u"warning"_s);
        QVERIFY(!b.isDismissible);
        QCOMPARE(b.dismissAfterSeconds, 5);
        QVERIFY(b.engagementEnabled);
        QVERIFY(b.endsAt);
        // Compared in UTC so that the result does not depend on the zone the parsed date carries.
        QCOMPARE(b.endsAt->toUTC(), QDateTime(QDate(2030, 1, 1), QTime(10, 0), QTimeZone::utc()));
        QVERIFY(!b.modal);
    }

    void aBareBannerTakesTheDefaults() {
        // Fractions are cut, not rounded: 12.9 gives 12 and 3.9 gives 3.
        const InAppBanner b = InAppBanner::fromJson(Json{{"id", 12.9}, {"dismiss_after_seconds", 3.9}});
        QCOMPARE(b.id, 12);
        QCOMPARE(b.dismissAfterSeconds, 3);
        QVERIFY(b.isDismissible);
        QCOMPARE(b.severity, u"info"_s);
        QVERIFY(b.title.isEmpty() && b.ctaLabel.isEmpty() && !b.deepLink && !b.externalUrl && !b.endsAt);
        QVERIFY(!b.engagementEnabled);
        // A null counts as a missing key, so the defaults hold; "soon" is text but no date, which
        // drops the end without failing the banner.
        const InAppBanner nulls = InAppBanner::fromJson(
            Json{{"id", 1}, {"is_dismissible", nullptr}, {"dismiss_after_seconds", nullptr}, {"ends_at", "soon"}});
        QVERIFY(nulls.isDismissible);
        QCOMPARE(nulls.dismissAfterSeconds, 0);
        QVERIFY(!nulls.endsAt);
    }

    void onlyTheBooleanTrueTurnsEngagementOn_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("true") << QByteArray("true") << true;
        // A number or a text that looks true is turned down without failing the banner, unlike
        // is_dismissible, where 1 is an error.
        QTest::newRow("1") << QByteArray("1") << false;
        QTest::newRow("text") << QByteArray("\"true\"") << false;
        QTest::newRow("false") << QByteArray("false") << false;
    }
    void onlyTheBooleanTrueTurnsEngagementOn() {
        QFETCH(QByteArray, value);
        QFETCH(bool, on);
        Json j = fullBannerJson();
        j["engagement_enabled"] = Json::parse(value.toStdString());
        QCOMPARE(InAppBanner::fromJson(j).engagementEnabled, on);
    }

    // An empty kept value means the address was dropped while the banner itself was still read.
    void theExternalUrlIsKeptOnlyAsHttpsWithAHost_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("kept");
        QTest::newRow("https") << QByteArray("\"https://example.org/a?b=1\"") << u"https://example.org/a?b=1"_s;
        QTest::newRow("http") << QByteArray("\"http://example.org\"") << QString();
        // Three slashes leave the host empty, with the rest in the path.
        QTest::newRow("no host") << QByteArray("\"https:///path\"") << QString();
        QTest::newRow("other scheme") << QByteArray("\"ftp://example.org\"") << QString();
        QTest::newRow("not a text") << QByteArray("5") << QString();
        QTest::newRow("unparsable") << QByteArray("\"https://exa mple.org\"") << QString();
    }
    void theExternalUrlIsKeptOnlyAsHttpsWithAHost() {
        QFETCH(QByteArray, value);
        QFETCH(QString, kept);
        Json j = fullBannerJson();
        j["external_url"] = Json::parse(value.toStdString());
        const InAppBanner b = InAppBanner::fromJson(j);
        QCOMPARE(b.externalUrl.value_or(QString()), kept);
    }

    // Each row spoils one key of the full banner, so the failure can only come from that key.
    void aWrongTypeFailsTheBanner_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("title a number") << QByteArray("title") << QByteArray("5");
        QTest::newRow("label a list") << QByteArray("cta_label") << QByteArray("[]");
        QTest::newRow("deep link a number") << QByteArray("deep_link") << QByteArray("1");
        QTest::newRow("severity a bool") << QByteArray("severity") << QByteArray("true");
        QTest::newRow("ends_at a number") << QByteArray("ends_at") << QByteArray("1700000000");
        // The slug is not stored in the banner, but its type is still checked.
        QTest::newRow("slug a number") << QByteArray("slug") << QByteArray("3");
        QTest::newRow("dismissible as 1") << QByteArray("is_dismissible") << QByteArray("1");
        QTest::newRow("delay as text") << QByteArray("dismiss_after_seconds") << QByteArray("\"5\"");
        QTest::newRow("id as text") << QByteArray("id") << QByteArray("\"7\"");
        // The one null in this list: id has no default, so null fails like a missing key.
        QTest::newRow("id null") << QByteArray("id") << QByteArray("null");
    }
    void aWrongTypeFailsTheBanner() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        Json j = fullBannerJson();
        j[key.toStdString()] = Json::parse(value.toStdString());
        QVERIFY(readFails(j));
        // A banner with no id at all fails as well; this part does not depend on the row.
        Json missingId = fullBannerJson();
        missingId.erase("id");
        QVERIFY(readFails(missingId));
    }

    void theModalTaskIsReadOnlyFromAnObjectAndNeverFailsTheBanner() {
        Json j = fullBannerJson();
        // The task id 4.7 is cut to 4, while the reward keeps its fraction. Null for
        // how_to_video_url and icon_slug is accepted as absent.
        j["modal"] = Json{{"social_task_id", 4.7},          {"title", "Kanal"},
                          {"description", "Obuna bo'ling"}, {"how_to_video_url", nullptr},
                          {"target_url", "https://t.me/x"}, {"reward_amount", 5000.5},
                          {"task_type", "telegram"},        {"icon_slug", nullptr}};
        const InAppBanner b = InAppBanner::fromJson(j);
        QVERIFY(b.modal);
        QCOMPARE(b.modal->socialTaskId, 4);
        QCOMPARE(b.modal->title, u"Kanal"_s);
        QCOMPARE(b.modal->targetUrl.value_or(QString()), u"https://t.me/x"_s);
        QVERIFY(!b.modal->howToVideoUrl);
        QCOMPARE(b.modal->rewardAmount, 5000.5);

        // One task lacks its id, one has a wrong type in a key that is not kept, and one has its
        // reward as text; each loses the task and leaves the banner.
        for (const Json& bad : {Json{{"title", "no id"}}, Json{{"social_task_id", 1}, {"icon_slug", 3}},
                                Json{{"social_task_id", 1}, {"reward_amount", "5"}}}) {
            j["modal"] = bad;
            const InAppBanner without = InAppBanner::fromJson(j);
            QCOMPARE(without.id, 7);
            QVERIFY(!without.modal);
        }
        // An array is turned away before the task is read at all.
        j["modal"] = Json::array({1});
        QVERIFY(!InAppBanner::fromJson(j).modal);
    }

    // A missing, null or non-object "data" and a body that is an array give no banner rather than
    // an error.
    void aResponseWithoutADataObjectHoldsNoBanner() {
        QVERIFY(!InAppBanner::fromResponse(Json::object()));
        QVERIFY(!InAppBanner::fromResponse(Json{{"data", nullptr}}));
        QVERIFY(!InAppBanner::fromResponse(Json{{"data", Json::array()}}));
        QVERIFY(!InAppBanner::fromResponse(Json::array()));
        const auto b = InAppBanner::fromResponse(Json{{"data", fullBannerJson()}});
        QVERIFY(b);
        QCOMPARE(b->id, 7);
        // The other side of the rule: a banner object with a wrong type throws instead of passing
        // for no banner.
        QVERIFY(readFails(Json{{"id", 1}, {"title", 5}}));
    }
};

BEXLORA_TEST(InAppBannerModelsTest)
#include "in_app_banner_models_test.moc"

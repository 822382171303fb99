// The referral programme's writes against the fake service: what each sends, its outcome when
// the service takes it, refuses it in words of its own, or the connection breaks, and what
// each outcome reloads.
#include "features/settings/profile_controller.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/subscription.h"
#include "features/settings/settings_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace settingstest;
using namespace settings;

namespace {

// The braces are placeholders: replies and counts go by this template, while pathOf gives the path
// that was really asked, with the id filled in.
const QString rwStatusRoute = u"api/mobile/shops/{shop}/owner-status"_s;
const QString rwCreateRoute = u"api/mobile/users/create-referal"_s;
const QString rwInviteRoute = u"api/mobile/users/send-ivite-link"_s;
const QString rwChooseRoute = u"api/mobile/users/referral-rewards/{id}/choose"_s;
const QString rwRewardsRoute = u"api/mobile/users/referral-rewards"_s;
const QString rwTotalRoute = u"api/mobile/users/balance-summary"_s;
const QString rwHistoryRoute = u"api/mobile/users/balance-history"_s;
const QString rwInvitedRoute = u"api/mobile/users/invited-users"_s;

// An owner in shop 3 with every referral loader watched, so that an invalidation asks again.
struct RwRig {
    Rig rig;
    // Declared after rig, so it is destroyed first, while the container it listens on still
    // exists.
    Subscriptions watched;

    RwRig() {
        auto& s = rig.service;
        // The replies are set before the shop is selected and the listeners attached, because the
        // loaders start asking from then on.
        s.reply("GET", rwStatusRoute, devserver::Reply::json(200, Json{{"data", {{"owner", {{"id", 1}}}}}}));
        s.reply("GET", rwRewardsRoute,
                devserver::Reply::json(200, Json{{"data", {{"pending", Json::array()}, {"history", Json::array()}}}}));
        s.reply("GET", rwTotalRoute, devserver::Reply::json(200, Json{{"total_balance", 100}}));
        s.reply("GET", rwHistoryRoute, devserver::Reply::json(200, Json{{"total_balance", 100}}));
        s.reply("GET", rwInvitedRoute, devserver::Reply::json(200, Json{{"invited_users", Json::array()}}));
        // The session has to take part in the referral programme: for a seller or a signed-out
        // user the rewards, total and history loaders answer without a request, and their counts
        // would stay at zero.
        rig.selectShop3();
        ProviderContainer& c = rig.container();
        // The callbacks are empty because the tests count requests and never look at the loaded
        // values; listening alone keeps these loaders alive.
        watched += c.listen(capabilitiesProvider, [] {});
        watched += c.listen(referralRewardsProvider, [] {});
        watched += c.listen(referralTotalProvider, [] {});
        watched += c.listen(balanceHistoryProvider, [] {});
        watched += c.listen(invitedUsersProvider, [] {});
        // Lets the first loads finish, so that a later asked() already contains them and they are
        // not taken for reloads.
        rig.tc->settle();
    }
    // The write's outcome; an unfinished write throws rather than reading as a default.
    template <class T>
    T finish(QCoro::Task<T> task) {
        return rig.run(std::move(task)).value();
    }
    // How often each loader asked: status, rewards, total, history, invited.
    QList<int> asked() const {
        QList<int> counts;
        // The order here fixes the positions in every expected list below: {1, 0, 0, 0, 0} means
        // that only the owner's status was asked again.
        for (const QString& route : {rwStatusRoute, rwRewardsRoute, rwTotalRoute, rwHistoryRoute, rwInvitedRoute})
            counts << rig.service.count("GET", route);
        return counts;
    }
    // Which loaders asked again since before.
    QList<int> askedAgainSince(const QList<int>& before) {
        // Reloads run asynchronously, so they must settle before counting; without this a zero
        // could mean no more than "not yet".
        rig.tc->settle();
        QList<int> now = asked();
        // Turns totals into differences: with {1, 1, 1, 1, 1} before and {2, 1, 1, 1, 1} now, the
        // result is {1, 0, 0, 0, 0}.
        for (qsizetype i = 0; i < now.size(); ++i) now[i] -= before[i];
        return now;
    }
};

// The words stand under a field name inside errors, so the tests that expect "Rad etildi" as the
// failure's message also check that it is found there.
const devserver::Reply rwRefusal = devserver::Reply::json(422, Json{{"errors", {{"field", {"Rad etildi"}}}}});

}  // namespace

// Every slot builds its own RwRig, so counts and replies do not carry over between slots. Within a
// slot they do: a new reply for a route takes over from the earlier one, and counts keep growing,
// which is why before is taken again ahead of a step that checks reloads.
class ReferralWritesTest : public QObject {
    Q_OBJECT
private slots:
    // Too short after trimming: nothing goes out. Taken: sent upper-cased, the owner's status
    // (which carries the code) reloads. Refused or cut off: the failure, nothing reloads.
    void createCode() {
        RwRig rw;
        // Nine characters as typed but five once trimmed, so the minimum of six has to be measured
        // after trimming.
        ReferralCodeOutcome outcome = rw.finish(createReferralCode(rw.rig.container(), u"  abc12  "_s));
        QCOMPARE(outcome.status, ReferralCodeOutcome::Status::tooShort);
        QCOMPARE(rw.rig.service.count("POST", rwCreateRoute), 0);

        // The reply names no code, so the code in the outcome can only be the one that was sent.
        rw.rig.service.reply("POST", rwCreateRoute, devserver::Reply::json(200, Json{{"success", true}}));
        QList<int> before = rw.asked();
        // Exactly six characters after trimming: the shortest code that is accepted.
        outcome = rw.finish(createReferralCode(rw.rig.container(), u" dokon7 "_s));
        QCOMPARE(outcome.status, ReferralCodeOutcome::Status::created);
        QCOMPARE(outcome.code, u"DOKON7"_s);
        // Compared as text, so key order and spacing count too; user_id is the signed-in user's,
        // as the call itself passes no id.
        QCOMPARE(rw.rig.bodyOf("POST", rwCreateRoute), std::string(R"({"referal_code":"DOKON7","user_id":1})"));
        QCOMPARE(rw.askedAgainSince(before), (QList<int>{1, 0, 0, 0, 0}));

        rw.rig.service.reply("POST", rwCreateRoute, rwRefusal);
        before = rw.asked();
        outcome = rw.finish(createReferralCode(rw.rig.container(), u"BUSY77"_s));
        QCOMPARE(outcome.status, ReferralCodeOutcome::Status::failed);
        QCOMPARE(outcome.failure->message, u"Rad etildi"_s);
        QCOMPARE(rw.askedAgainSince(before), (QList<int>{0, 0, 0, 0, 0}));

        rw.rig.service.reply("POST", rwCreateRoute, devserver::Reply::disconnect());
        outcome = rw.finish(createReferralCode(rw.rig.container(), u"BUSY77"_s));
        QCOMPARE(outcome.status, ReferralCodeOutcome::Status::failed);
        QCOMPARE(outcome.failure->kind, ApiFailureKind::network);
        // When the connection breaks, the caller cannot know whether the service took the code,
        // and the failure has to say so.
        QVERIFY(outcome.failure->uncertain);
    }

    // Nine digits whatever else was typed; the service's words when it has any; the invited
    // users reload only after an invitation went out.
    void inviteFriend() {
        RwRig rw;
        // Eight digits once the spaces are dropped. The call is qualified because the slot has the
        // same name and hides the free function inside this class.
        InviteOutcome outcome = rw.finish(settings::inviteFriend(rw.rig.container(), u"90 123 45 6"_s));
        QCOMPARE(outcome.status, InviteOutcome::Status::incomplete);
        // Ten digits are turned down as well, not cut to nine, which could invite a stranger.
        outcome = rw.finish(settings::inviteFriend(rw.rig.container(), u"9012345678"_s));
        QCOMPARE(outcome.status, InviteOutcome::Status::incomplete);
        QCOMPARE(rw.rig.service.count("POST", rwInviteRoute), 0);

        rw.rig.service.reply("POST", rwInviteRoute, devserver::Reply::json(200, Json{{"message", "Taklif yuborildi"}}));
        QList<int> before = rw.asked();
        // Spaces and dashes drop out, leaving 901234567; the country code +998 is put in front
        // only for sending.
        outcome = rw.finish(settings::inviteFriend(rw.rig.container(), u"90 123-45-67"_s));
        QCOMPARE(outcome.status, InviteOutcome::Status::sent);
        QCOMPARE(outcome.message, std::optional<QString>(u"Taklif yuborildi"_s));
        QCOMPARE(rw.rig.bodyOf("POST", rwInviteRoute), std::string(R"({"phone_number":"+998901234567"})"));
        QCOMPARE(rw.askedAgainSince(before), (QList<int>{0, 0, 0, 0, 1}));

        rw.rig.service.reply("POST", rwInviteRoute, devserver::Reply::json(200, Json{{"message", ""}}));
        outcome = rw.finish(settings::inviteFriend(rw.rig.container(), u"901234567"_s));
        QCOMPARE(outcome.status, InviteOutcome::Status::sent);
        // An invitation can be sent without any words from the service, so a caller must check
        // message before showing it.
        QCOMPARE(outcome.message, std::nullopt);

        rw.rig.service.reply("POST", rwInviteRoute, rwRefusal);
        before = rw.asked();
        outcome = rw.finish(settings::inviteFriend(rw.rig.container(), u"901234567"_s));
        QCOMPARE(outcome.status, InviteOutcome::Status::failed);
        QCOMPARE(outcome.failure->message, u"Rad etildi"_s);
        QCOMPARE(rw.askedAgainSince(before), (QList<int>{0, 0, 0, 0, 0}));

        rw.rig.service.reply("POST", rwInviteRoute, devserver::Reply::disconnect());
        outcome = rw.finish(settings::inviteFriend(rw.rig.container(), u"901234567"_s));
        QCOMPARE(outcome.status, InviteOutcome::Status::failed);
        QCOMPARE(outcome.failure->kind, ApiFailureKind::network);
    }

    // The rewards are asked again whatever the answer; a granted reward reloads the balance,
    // its history and the capabilities besides.
    void chooseReward() {
        RwRig rw;
        rw.rig.service.reply("POST", rwChooseRoute, devserver::Reply::json(200, Json{{"success", true}}));
        QList<int> before = rw.asked();
        // The reward's id travels in the path and the choice in the body, which the next checks
        // take separately.
        AccountWriteOutcome outcome = rw.finish(settings::chooseReward(rw.rig.container(), u"balance"_s, 41));
        QVERIFY(outcome.succeeded());
        QCOMPARE(rw.rig.pathOf("POST", rwChooseRoute), u"api/mobile/users/referral-rewards/41/choose"_s);
        QCOMPARE(rw.rig.bodyOf("POST", rwChooseRoute), std::string(R"({"choice":"balance"})"));
        // The leading 1 is the capabilities loader, which asks for the owner's status; the last 0
        // shows that the invited users are left alone by a reward.
        QCOMPARE(rw.askedAgainSince(before), (QList<int>{1, 1, 1, 1, 0}));

        rw.rig.service.reply("POST", rwChooseRoute, rwRefusal);
        before = rw.asked();
        outcome = rw.finish(settings::chooseReward(rw.rig.container(), u"balance"_s, 41));
        QVERIFY(!outcome.succeeded());
        QCOMPARE(outcome.failure->message, u"Rad etildi"_s);
        // Only the pending rewards are asked again: nothing was granted, so balance, history and
        // capabilities stay as loaded.
        QCOMPARE(rw.askedAgainSince(before), (QList<int>{0, 1, 0, 0, 0}));

        // After a broken connection the choice may or may not have been taken; asking for the
        // rewards again is what shows which.
        rw.rig.service.reply("POST", rwChooseRoute, devserver::Reply::disconnect());
        before = rw.asked();
        outcome = rw.finish(settings::chooseReward(rw.rig.container(), u"balance"_s, 41));
        QCOMPARE(outcome.failure->kind, ApiFailureKind::network);
        QCOMPARE(rw.askedAgainSince(before), (QList<int>{0, 1, 0, 0, 0}));
    }

    // The section's refresh asks every referral loader again.
    void refreshAsksEverything() {
        RwRig rw;
        // RwRig does not watch the paid users, so they get a listener of their own and are counted
        // apart from the five.
        Subscriptions paid;
        paid += rw.rig.container().listen(paidUsersProvider, [] {});
        // The first load must be over before paidAsked is read, or it would be counted as the
        // refresh's request.
        rw.rig.tc->settle();
        const int paidAsked = rw.rig.service.count("GET", u"api/mobile/users/paid-invited-users"_s);
        const QList<int> before = rw.asked();
        reloadReferrals(rw.rig.container(), ReferralChange::everything);
        // This check has to come before the next one: askedAgainSince settles the container, and
        // the paid users' reload completes in that same pass.
        QCOMPARE(rw.askedAgainSince(before), (QList<int>{1, 1, 1, 1, 1}));
        QCOMPARE(rw.rig.service.count("GET", u"api/mobile/users/paid-invited-users"_s), paidAsked + 1);
    }
};

// Qt Test finds the private slots through the moc data, which is included below because the
// Q_OBJECT class stands in a .cpp.
BEXLORA_TEST(ReferralWritesTest)
#include "referral_writes_test.moc"

/*
 * Drives the switcher against a scripted service and checks three places after each step: the main
 * store, the vault and the requests the service received. Most cases start from a rig with the
 * first account signed in, add the second, and switch back so that the first is active and the
 * second waits. Replies can be replaced per path or delayed on the service's clock, which is how
 * refusals, outages and overlapping operations are produced. Sign-outs that the switcher doesn't
 * wait for are checked with runUntil.
 */
#include "features/linked_accounts/account_switcher.h"

#include "core/session/session.h"
#include "core/state/spawn.h"
#include "features/linked_accounts/linked_accounts_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace accountstest;
using testkit::Reply;

namespace {
// Keeps the order, so comparisons also check that the active account is listed first.
QList<qint64> ids(const QList<SavedAccount>& list) {
    QList<qint64> out;
    for (const SavedAccount& a : list) out << a.userId;
    return out;
}
const QString promotePath = u"api/mobile/linked-accounts/promote"_s;
const QString logoutPath = u"api/mobile/logout"_s;
}  // namespace

class AccountSwitcherTest : public QObject {
    Q_OBJECT
private slots:
    // A → B → A gives A back exactly; pending returns never leave the main container.
    void addThenSwitchBackAndForth() {
        AccountsRig rig;
        rig.run(rig.store().setSelectedShopId(5));
        rig.run(rig.store().write<QString>(u"statistics.tab"_s, u"debtors"_s));
        rig.run(rig.store().write<Json>(u"returns.pending.r1"_s, Json{{"suffix", "s"}, {"request", {{"a", 1}}}}));
        // Taken after the shop and tab are written, so the comparison after the return covers them
        // as well as the keys from signing in.
        const QMap<QString, QByteArray> aKeys = rig.accountKeys();
        const QString aToken = rig.store().token();
        // Records session changes from here on, to show that the change callback reached the
        // session provider.
        auto sessions = rig.tc->record(sessionProvider);

        const AddResult added = rig.addSecond();
        QCOMPARE(added.outcome, AddOutcome::added);
        QCOMPARE(added.name, std::optional<QString>(QString::fromUtf8(devserver::DemoAccounts::secondName)));
        QCOMPARE(rig.store().getID(), secondId);
        QCOMPARE(rig.store().getSelectedShopId(), 0);  // a new account starts with no shop
        QCOMPARE(rig.container().read(sessionProvider).id, secondId);
        QVERIFY(sessions->count() >= 1);
        QCOMPARE(ids(rig.switcher().accounts()), (QList<qint64>{secondId, firstId}));
        QVERIFY(rig.vault().find(firstId)->isPrimary);
        QVERIFY(!rig.vault().find(secondId)->isPrimary);
        // The first account's token moved to the vault when it was stashed; it must be the same
        // one, not a newly issued one.
        QCOMPARE(rig.vault().readToken(firstId), std::optional<QString>(aToken));
        QVERIFY(rig.store().contains(u"returns.pending.r1"_s));
        QCOMPARE(ids(rig.container().read(savedAccountsProvider)), (QList<qint64>{secondId, firstId}));
        // Kept to show below that the second account's token survives being stashed in its turn.
        const QString bToken = rig.store().token();

        QCOMPARE(rig.run(rig.switcher().switchTo(firstId)), std::optional(SwitchOutcome::switched));
        QCOMPARE(rig.accountKeys(), aKeys);
        QCOMPARE(rig.store().token(), aToken);
        // An active account's token lives in the main store alone, so activation must have deleted
        // the vault's copy.
        QVERIFY(!rig.vault().readToken(firstId));
        QCOMPARE(rig.vault().readToken(secondId), std::optional<QString>(bToken));
        QVERIFY(rig.store().contains(u"returns.pending.r1"_s));
        QCOMPARE(rig.container().read(sessionProvider).id, firstId);

        QCOMPARE(rig.run(rig.switcher().switchTo(firstId)), std::optional(SwitchOutcome::alreadyActive));
        // No account 555 was saved, so the switch ends before the store is touched.
        QCOMPARE(rig.run(rig.switcher().switchTo(555)), std::optional(SwitchOutcome::notSaved));
        // Nothing of the service was signed out on the way.
        QCOMPARE(rig.service.count("GET", logoutPath), 0);
    }

    void addingTheOpenAccountIsRefused() {
        AccountsRig rig;
        const QString active = rig.store().token();
        const AddResult r = *rig.run(rig.switcher().addAccount(password, firstDigits));
        QCOMPARE(r.outcome, AddOutcome::alreadyActive);
        const auto logout = rig.service.lastRequest("GET", logoutPath);
        QVERIFY(logout);
        // The login issued a new token for the account already open. That new one must be signed
        // out; ending the active one would throw the user out.
        QVERIFY(logout->header("Authorization") != "Bearer " + active.toUtf8());
        QCOMPARE(rig.store().token(), active);
        QVERIFY(rig.vault().accounts().isEmpty());  // refused before anything was saved
    }

    void addingASavedAccountReplacesItsToken() {
        AccountsRig rig;
        QCOMPARE(rig.addSecond().outcome, AddOutcome::added);
        const QString oldB = rig.store().token();
        // The second account has to be waiting, not active, or adding it again would end as
        // alreadyActive.
        rig.run(rig.switcher().switchTo(firstId));
        const AddResult again = rig.addSecond();
        QCOMPARE(again.outcome, AddOutcome::switchedToSaved);
        QCOMPARE(rig.store().getID(), secondId);
        QVERIFY(rig.store().token() != oldB);
        // The replaced token is signed out in the background, so the request may arrive after
        // addAccount has returned.
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", logoutPath) == 1; }));
        QCOMPARE(rig.service.lastRequest("GET", logoutPath)->header("Authorization"), "Bearer " + oldB.toUtf8());
    }

    void theServiceDecidesWhatCanBeAdded() {
        AccountsRig rig;
        // A 404 for the link code is how a service without linked accounts shows itself; the login
        // is not reached.
        rig.service.reply("POST", u"api/mobile/linked-accounts/link-code"_s, Reply::json(404, Json::object()));
        QCOMPARE(rig.addSecond().outcome, AddOutcome::unsupported);

        rig.service.reply("POST", u"api/mobile/linked-accounts/link-code"_s,
                          Reply::json(200, Json{{"data", {{"code", "111111"}}}}));
        // The password was right but the link was refused: a token is issued with linked false.
        // The outcome must be linkExpired, and the token must not stay open.
        rig.service.reply("POST", u"api/mobile/login"_s,
                          Reply::json(200, Json::parse(R"({"data":{"token":"fresh","user":{"id":100},"linked":false,
                                                          "link_error":"link_code_invalid"}})")));
        QCOMPARE(rig.addSecond().outcome, AddOutcome::linkExpired);
        // No runUntil is needed, because addAccount awaits this logout before it returns.
        QCOMPARE(rig.service.lastRequest("GET", logoutPath)->header("Authorization"), QByteArray("Bearer fresh"));

        rig.service.reply("POST", u"api/mobile/login"_s,
                          Reply::json(422, Json{{"message", "Telefon raqam yoki parol noto'g'ri"}}));
        const AddResult wrong = rig.addSecond();
        QCOMPARE(wrong.outcome, AddOutcome::failed);
        // The service's own text must reach the caller unchanged, since it is what tells the user
        // what was wrong.
        QCOMPARE(wrong.message, std::optional<QString>(u"Telefon raqam yoki parol noto'g'ri"_s));
        QCOMPARE(rig.store().getID(), firstId);
    }

    void anAccountWithoutTokenIsDropped() {
        AccountsRig rig;
        rig.addSecond();
        // Leaves the entry in place without its token, a state in which the account is listed but
        // can't be opened.
        rig.run(rig.vault().deleteToken(firstId));
        QCOMPARE(rig.run(rig.switcher().switchTo(firstId)), std::optional(SwitchOutcome::failed));
        QVERIFY(!rig.vault().find(firstId));
        // The missing token is noticed before the active account is stashed, so the second account
        // stays open.
        QCOMPARE(rig.store().getID(), secondId);
    }

    // The primary leaves: the service is asked once and names the new primary; while it cannot
    // be reached, the hand-over stays pending until a retry gets through.
    void handOverOfThePrimary_data() {
        QTest::addColumn<bool>("serviceUp");
        QTest::newRow("service answers") << true;
        QTest::newRow("service down") << false;
    }
    void handOverOfThePrimary() {
        QFETCH(bool, serviceUp);
        AccountsRig rig;
        rig.addSecond();
        rig.run(rig.switcher().switchTo(firstId));
        // A third account with a token of its own gives the hand-over two possible heirs; it is
        // written straight to the vault without a login.
        SavedAccount third;
        third.userId = 300;
        third.name = u"Uchinchi"_s;
        third.baseUrl = rig.service.baseUrl();
        rig.run(rig.vault().upsert(third));
        rig.run(rig.vault().saveToken(300, u"token-c"_s));
        // A 503 stands for a service that can't do the hand-over now, as opposed to one that
        // doesn't know it.
        if (!serviceUp) rig.service.reply("POST", promotePath, Reply::json(503, Json::object()));
        rig.run(rig.store().write<Json>(u"returns.pending.r2"_s, Json{{"suffix", "s"}}));

        QCOMPARE(rig.run(rig.switcher().logoutActive()), std::optional(true));
        QVERIFY(rig.store().contains(u"returns.pending.r2"_s));  // a return waiting to be sent stays
        // One request although two waiting accounts have tokens: promoteAfter stops after the
        // first it asks, whatever the answer.
        QCOMPARE(rig.service.count("POST", promotePath), 1);
        QCOMPARE(rig.store().getID(), secondId);
        QVERIFY(!rig.vault().find(firstId));
        // The same result in both rows: named by the service when it answers, the first of the
        // remaining accounts when it doesn't.
        QCOMPARE(rig.vault().primary()->userId, secondId);
        QCOMPARE(rig.vault().pendingPromoteFrom(), serviceUp ? std::nullopt : std::optional<qint64>(firstId));
        if (serviceUp) return;

        // The service is still down, so the retry must leave the pending id where it is.
        rig.run(rig.switcher().retryPendingPromote());
        QCOMPARE(rig.vault().pendingPromoteFrom(), std::optional<qint64>(firstId));
        // The service now names 300 and not the second account chosen locally, which shows that
        // its answer overrides the local choice.
        rig.service.reply("POST", promotePath, Reply::json(200, Json{{"data", {{"primary_user_id", 300}}}}));
        rig.run(rig.switcher().retryPendingPromote());
        QVERIFY(!rig.vault().pendingPromoteFrom());
        QCOMPARE(rig.vault().primary()->userId, 300);
        const Json sent = rig.service.lastRequest("POST", promotePath)->json();
        // The id sent is the one remembered from the sign-out, though that account has left the
        // vault by now.
        QCOMPARE(sent["previous_primary_id"].get<qint64>(), firstId);
    }

    void signingOutAloneIsNotAHandOver() {
        AccountsRig rig;
        // Drops what the rig's own sign-in sent, so that the count below covers logoutActive
        // alone.
        rig.service.clearRequests();
        QCOMPARE(rig.run(rig.switcher().logoutActive()), std::optional(false));
        QCOMPARE(rig.service.requests().size(), 0);
        // With nobody to take over, logoutActive returns before doing anything, and the session
        // stays as it was.
        QVERIFY(rig.container().read(sessionProvider).isLoggedIn);
    }

    // One operation at a time: while a removal waits for the service, others return at once.
    void oneOperationAtATime() {
        AccountsRig rig;
        rig.addSecond();
        rig.run(rig.switcher().switchTo(firstId));
        // Holds back the logout reply, so the removal stays suspended halfway with the flag taken
        // until the service's clock moves.
        rig.service.reply("GET", logoutPath, Reply::json(200, Json::object()).after(5000));
        // Shared with the callback, which runs later; an empty value means the removal hasn't
        // finished.
        auto removing = std::make_shared<std::optional<bool>>();
        spawn(rig.switcher().removeInactive(secondId), nullptr, [removing](bool r) { *removing = r; });
        rig.tc->settle();
        QVERIFY(rig.switcher().isBusy());
        // The second account is still in the vault, because its removal follows the logout. The
        // switch therefore gets as far as the flag and isn't answered with notSaved.
        QCOMPARE(rig.run(rig.switcher().switchTo(secondId)), std::optional(SwitchOutcome::busy));
        QCOMPARE(rig.run(rig.switcher().addAccount(password, secondDigits))->outcome, AddOutcome::failed);
        QCOMPARE(rig.run(rig.switcher().logoutActive()), std::optional(false));
        // Lets the delayed reply through; the removal must then finish normally and give the flag
        // back, undisturbed by the refused calls.
        rig.serviceClock.advance(5000);
        QVERIFY(rig.tc->runUntil([&] { return removing->has_value(); }));
        QCOMPARE(**removing, true);
        QVERIFY(!rig.switcher().isBusy());
        QVERIFY(!rig.vault().find(secondId));
    }

    // The flag belongs to one program's container: another container's switcher is free.
    void theBusyFlagIsTheContainers() {
        AccountsRig rig;
        rig.addSecond();
        rig.run(rig.switcher().switchTo(firstId));
        rig.service.reply("GET", logoutPath, Reply::json(200, Json::object()).after(5000));
        spawn(rig.switcher().removeInactive(secondId), nullptr);
        rig.tc->settle();
        QVERIFY(rig.switcher().isBusy());

        AccountsRig other;
        QVERIFY(!other.switcher().isBusy());
        // A full add, not just a look at the flag: it has to take the second container's flag
        // while the first one's is held.
        QCOMPARE(other.addSecond().outcome, AddOutcome::added);
        // Lets the first rig's removal finish before the test ends, so it isn't left suspended.
        rig.serviceClock.advance(5000);
        QVERIFY(rig.tc->runUntil([&] { return !rig.switcher().isBusy(); }));
    }

    // Saved accounts survive a sign-out for the same user only: somebody else signing in on
    // the device finds them removed and their tokens signed out.
    void aStrangerSigningInRemovesTheSavedAccounts() {
        AccountsRig rig;
        rig.addSecond();
        rig.run(rig.switcher().switchTo(firstId));
        // Read while the second account waits; this is the token expected to be signed out once
        // the stranger arrives.
        const QString bToken = *rig.vault().readToken(secondId);
        SessionController& session = rig.container().notifier(sessionProvider);
        AuthController& auth = rig.container().read(authControllerProvider);

        // The same user signing back in (say after a 401) keeps the links.
        rig.run(session.logout());
        QVERIFY(rig.run(auth.signIn(firstDigits, password)));
        QCOMPARE(ids(rig.vault().accounts()), (QList<qint64>{firstId, secondId}));
        QCOMPARE(rig.vault().readToken(secondId), std::optional<QString>(bToken));

        rig.run(session.logout());
        // User 555 matches no saved account, so the sign-in guard has to empty the vault.
        rig.service.reply("POST", u"api/mobile/login"_s,
                          Reply::json(200, Json::parse(R"({"data":{"token":"stranger","user":{"id":555}}})")));
        QVERIFY(rig.run(auth.signIn(u"909999999"_s, u"x"_s)));
        QCOMPARE(rig.container().read(sessionProvider).id, 555);
        QVERIFY(rig.vault().accounts().isEmpty());
        QVERIFY(!rig.vault().readToken(secondId));
        // The guard spawns its sign-outs, so the request is waited for.
        QVERIFY(rig.tc->runUntil([&] { return rig.service.count("GET", logoutPath) >= 1; }));
        QCOMPARE(rig.service.lastRequest("GET", logoutPath)->header("Authorization"), "Bearer " + bToken.toUtf8());
        // The vault is empty, yet the list has one entry: accounts() builds the active account's
        // from the main store.
        QCOMPARE(rig.container().read(savedAccountsProvider).size(), 1);  // only the stranger
    }
};

BEXLORA_TEST(AccountSwitcherTest)
#include "account_switcher_test.moc"

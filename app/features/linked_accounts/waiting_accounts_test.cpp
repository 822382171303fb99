// What becomes of the waiting accounts when they are signed out, removed one by one, or handed
// the device: checked on the service (which tokens still work, which link went) and in the vault.
#include "features/linked_accounts/account_switcher.h"

#include "features/linked_accounts/linked_accounts_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {
const QString unlinkRoute = u"api/mobile/linked-accounts/{id}"_s;
constexpr qint64 thirdId = 300;

// Whether the service still takes token.
bool signedInOnService(accountstest::AccountsRig& rig, const QString& token) {
    LinkedAccountsRepository& repository = rig.container().read(linkedAccountsRepositoryProvider);
    const auto info = rig.run(repository.userInfo(token));
    return info && info->isOk();
}

// A third saved account that the service does not know; its token, if any, is only ours.
void saveThird(accountstest::AccountsRig& rig, bool withToken) {
    SavedAccount third;
    third.userId = thirdId;
    third.name = u"Uchinchi"_s;
    third.baseUrl = rig.service.baseUrl();
    rig.run(rig.vault().upsert(third));
    if (withToken) rig.run(rig.vault().saveToken(thirdId, u"token-c"_s));
}
}  // namespace

class WaitingAccountsTest : public QObject {
    Q_OBJECT
private slots:
    // Every waiting account is unlinked and its token signed out; the open account's stays.
    void signingOutTheWaitingAccountsEndsTheirTokens_data() {
        QTest::addColumn<bool>("primaryOpen");
        QTest::newRow("the primary is open") << true;
        QTest::newRow("a linked account is open") << false;
    }
    void signingOutTheWaitingAccountsEndsTheirTokens() {
        QFETCH(bool, primaryOpen);
        accountstest::AccountsRig rig;
        QCOMPARE(rig.addSecond().outcome, AddOutcome::added);
        if (primaryOpen) rig.run(rig.switcher().switchTo(accountstest::firstId));
        const qint64 waitingId = primaryOpen ? accountstest::secondId : accountstest::firstId;
        const QString waiting = *rig.vault().readToken(waitingId);
        const QString open = rig.store().token();
        QVERIFY(signedInOnService(rig, waiting));

        rig.run(rig.switcher().logoutAllInactive());
        QVERIFY(!signedInOnService(rig, waiting));
        QVERIFY(signedInOnService(rig, open));
        QVERIFY(rig.vault().accounts().isEmpty());
        QVERIFY(!rig.vault().readToken(waitingId));
        // The link itself is gone too, whichever side ended it.
        const auto unlink = rig.service.lastRequest("DELETE", unlinkRoute);
        QVERIFY(unlink);
        QCOMPARE(unlink->header("Authorization"), "Bearer " + open.toUtf8());
        QCOMPARE(unlink->params.value(u"id"_s).toLongLong(),
                 primaryOpen ? accountstest::secondId : accountstest::firstId);
    }

    // Removing a waiting account that is not primary unlinks that very account, asked with
    // the primary's token, then signs its own token out.
    void removingALinkedAccountUnlinksThatAccount_data() {
        QTest::addColumn<bool>("primaryOpen");
        QTest::newRow("from the primary") << true;
        QTest::newRow("from another linked account") << false;
    }
    void removingALinkedAccountUnlinksThatAccount() {
        QFETCH(bool, primaryOpen);
        accountstest::AccountsRig rig;
        const QString primary = rig.store().token();
        QCOMPARE(rig.addSecond().outcome, AddOutcome::added);
        if (primaryOpen) rig.run(rig.switcher().switchTo(accountstest::firstId));
        saveThird(rig, true);
        const qint64 removed = primaryOpen ? accountstest::secondId : thirdId;
        const QString removedToken = *rig.vault().readToken(removed);
        rig.service.clearRequests();

        QCOMPARE(rig.run(rig.switcher().removeInactive(removed)), std::optional(true));
        const auto unlink = rig.service.lastRequest("DELETE", unlinkRoute);
        QVERIFY(unlink);
        QCOMPARE(rig.service.count("DELETE", unlinkRoute), 1);
        QCOMPARE(unlink->params.value(u"id"_s).toLongLong(), removed);
        QCOMPARE(unlink->header("Authorization"), "Bearer " + primary.toUtf8());
        QCOMPARE(rig.service.lastRequest("GET", u"api/mobile/logout"_s)->header("Authorization"),
                 "Bearer " + removedToken.toUtf8());
        QVERIFY(!rig.vault().find(removed));
    }

    // The account that would take over has no token: it is dropped on the way, and the next one
    // with a token opens.
    void aHandOverDropsAccountsWithoutAToken_data() {
        QTest::addColumn<bool>("primaryLeaves");
        QTest::newRow("a linked account leaves, the primary has no token") << false;
        QTest::newRow("the primary leaves, the service is down") << true;
    }
    void aHandOverDropsAccountsWithoutAToken() {
        QFETCH(bool, primaryLeaves);
        accountstest::AccountsRig rig;
        if (primaryLeaves) saveThird(rig, false);  // first in the list, so the first choice
        QCOMPARE(rig.addSecond().outcome, AddOutcome::added);
        qint64 tokenless = accountstest::firstId;
        qint64 next = thirdId;
        if (primaryLeaves) {
            rig.run(rig.switcher().switchTo(accountstest::firstId));
            rig.service.reply("POST", u"api/mobile/linked-accounts/promote"_s, Reply::json(503, Json::object()));
            tokenless = thirdId;
            next = accountstest::secondId;
        } else {
            saveThird(rig, true);
            rig.run(rig.vault().deleteToken(accountstest::firstId));
        }

        QCOMPARE(rig.run(rig.switcher().logoutActive()), std::optional(true));
        QCOMPARE(rig.store().getID(), next);
        QVERIFY(!rig.vault().find(tokenless));
        QVERIFY(!rig.switcher().hasOtherAccounts());
    }
};

BEXLORA_TEST(WaitingAccountsTest)
#include "waiting_accounts_test.moc"

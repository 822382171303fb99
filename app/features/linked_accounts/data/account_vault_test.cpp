/*
 * Runs the vault against a real store in a temporary directory, inside a test container whose base
 * URL each test picks. VaultRig drives the coroutines to their end and can reopen the same
 * directory under another base URL, which is how the tests switch servers and check what survives
 * a restart. Some expected values are literal hashes and key names, because data already stored
 * depends on them. The tests cover key scoping, the split between account and device keys, stash
 * and restore, the install id, the hand-over mark and forgetting.
 */
#include "features/linked_accounts/data/account_vault.h"

#include "core/config/env_provider.h"
#include "core/network/network_test_support.h"
#include "core/storage/local_storage_provider.h"
#include "testkit/test_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {

// A store whose resolved base URL the test chooses; restart() opens it again over another.
struct VaultRig {
    explicit VaultRig(const QString& baseUrl = u"abc/"_s) { restart(baseUrl); }

    template <class T>
    auto run(QCoro::Task<T> task) {
        // Drives the task with the container's own clock. A task that yields a value comes back as
        // an optional, which is why the forget() checks compare against std::optional.
        return nettest::finish(std::move(task), tc->clock());
    }

    void restart(const QString& baseUrl) {
        // The old container is destroyed before a new one opens the same directory, so two stores
        // never work on it at once.
        tc.reset();
        const EnvUrls urls{QString(), QString(), baseUrl};
        tc = std::make_unique<testkit::TestContainer>(
            std::vector<Override>{storeDirectoryProvider.overrideWithValue(dir.path()),
                                  envProvider.overrideWith([urls](Ref) { return std::make_unique<Env>(urls); })});
        run(store().init());
    }
    // Looked up afresh on each call, since restart() replaces the container; a reference kept
    // across a restart would dangle.
    LocalStorage& store() { return tc->container().read(localStorageProvider); }
    AccountVault& vault() { return tc->container().read(accountVaultProvider); }
    // The raw bytes on disk, for checking what the store's own reads cannot show; empty when the
    // file cannot be opened.
    QByteArray file() const {
        QFile f(dir.filePath(u"bexlora.json"_s));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared before the container so that it is destroyed after it: the directory outlives the
    // store that writes there.
    QTemporaryDir dir;
    std::unique_ptr<testkit::TestContainer> tc;
};

SavedAccount account(qint64 id, const QString& baseUrl, bool primary = false) {
    SavedAccount a;
    a.userId = id;
    a.name = u"User "_s + QString::number(id);
    a.baseUrl = baseUrl;
    a.addedAt = QDateTime(QDate(2024, 1, 1), QTime(8, 0));
    a.isPrimary = primary;
    return a;
}

// Keeps the stored order, so comparisons check order as well as membership.
QList<qint64> vaultIds(const QList<SavedAccount>& list) {
    QList<qint64> out;
    for (const SavedAccount& a : list) out << a.userId;
    return out;
}

}  // namespace

class AccountVaultTest : public QObject {
    Q_OBJECT
private slots:
    void theScopeHashAndKeysNeverChange() {
        // Fixed results, so that any change to the mixing fails here. Both fit the 30-bit range,
        // which ends at 1073741823.
        QCOMPARE(AccountVault::scopeHash(u"abc"), 756227931u);
        QCOMPARE(AccountVault::scopeHash(u""), 1u);
        // The base URL is hashed as the program holds it, trailing slash included.
        VaultRig rig(u"abc"_s);
        // The rig was given "abc" without a slash, yet the scope equals the one the stash test
        // gets from "abc/": the slash is in place before hashing.
        QCOMPARE(rig.vault().scope(7), u"226714090.7"_s);
        QCOMPARE(rig.vault().tokenKey(7), u"linked_accounts.token.226714090.7"_s);
        QCOMPARE(rig.vault().boxKey(7), u"linked_accounts.box.226714090.7"_s);
        rig.restart(u"https://other.example/"_s);
        QVERIFY(rig.vault().tokenKey(7) != u"linked_accounts.token.226714090.7"_s);
    }

    void accountKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("travels");
        // Keys that stay with the device: the five exact names, then one example for each excluded
        // prefix.
        for (const char* k : {"lang", "theme", "server_url", "printer_settings", "token", "linked_accounts.saved_v1",
                              "app_lock.pin_hash", "returns.pending.abc"})
            QTest::newRow(k) << QString::fromLatin1(k) << false;
        // Keys that travel. "token_server" shows that the name "token" is matched whole and not as
        // a prefix.
        for (const char* k : {"id", "name", "phone", "user_type", "token_server", "shop_id", "app.last_location",
                              "window.state", "background.autostart", "settings.font_scale", "statistics.tab"})
            QTest::newRow(k) << QString::fromLatin1(k) << true;
    }
    void accountKeys() {
        QFETCH(QString, key);
        QFETCH(bool, travels);
        QCOMPARE(AccountVault::isAccountKey(key), travels);
    }

    void accountsAreBoundToTheirServer() {
        VaultRig rig(u"abc/"_s);
        rig.run(rig.vault().upsert(account(1, u"abc/"_s)));
        rig.run(rig.vault().upsert(account(2, QString())));
        rig.run(rig.vault().upsert(account(3, u"other/"_s)));
        // The same user under another base URL text is another entry.
        rig.run(rig.vault().upsert(account(1, u"other/"_s)));
        // Four entries are stored, in the order 1 (abc/), 2 (no server), 3 (other/), 1 (other/).
        // Only the first two are visible from here.
        QCOMPARE(vaultIds(rig.vault().accounts()), (QList<qint64>{1, 2}));
        SavedAccount renamed = account(1, u"abc/"_s);
        renamed.name = u"Yangi"_s;
        rig.run(rig.vault().upsert(renamed));
        QCOMPARE(rig.vault().find(1)->name, u"Yangi"_s);

        // setPrimary touches only this server; an unknown id leaves no primary here.
        rig.run(rig.vault().setPrimary(2));
        QCOMPARE(rig.vault().primary()->userId, 2);
        rig.run(rig.vault().setPrimary(99));
        QVERIFY(!rig.vault().primary());

        rig.restart(u"other/"_s);
        // The same four entries seen from the other server: 2 belongs everywhere, and the second
        // entry of user 1 was appended last.
        QCOMPARE(vaultIds(rig.vault().accounts()), (QList<qint64>{2, 3, 1}));
        rig.run(rig.vault().setPrimary(3));
        rig.run(rig.vault().remove(2));  // an account of no server goes everywhere
        rig.restart(u"abc/"_s);
        QCOMPARE(vaultIds(rig.vault().accounts()), (QList<qint64>{1}));
        // Still none: setPrimary(99) cleared the flags here, and the flag since given to 3 belongs
        // to the other server.
        QVERIFY(!rig.vault().primary());
        rig.restart(u"other/"_s);
        QCOMPARE(rig.vault().primary()->userId, 3);
    }

    void tokensAreSealedAndEmptyMeansNone() {
        VaultRig rig;
        rig.run(rig.vault().saveToken(7, u"secret-token-7"_s));
        QCOMPARE(rig.vault().readToken(7), std::optional<QString>(u"secret-token-7"_s));
        // The read above gives the plain token back, while the file must not contain it.
        QVERIFY(!rig.file().contains("secret-token-7"));
        rig.run(rig.vault().saveToken(7, QString()));
        QVERIFY(!rig.vault().readToken(7));
    }

    // The active account's keys go into its box and come back exactly; the device's stay.
    void stashAndRestoreMoveOnlyAccountKeys() {
        VaultRig rig;
        LocalStorage& s = rig.store();
        rig.run(s.setToken(u"tok"_s));
        rig.run(s.setID(7));
        rig.run(s.setUserName(u"Aziz"_s));
        rig.run(s.setSelectedShopId(5));
        rig.run(s.setLang(u"ru"_s));
        rig.run(s.write<Json>(u"window.state"_s, Json{{"w", 1280}}));
        rig.run(s.write<bool>(u"app_lock.enabled"_s, true));
        rig.run(s.write<Json>(u"returns.pending.x1"_s, Json{{"suffix", "1"}}));
        // Records each account key with its JSON text, so the comparison after restore covers
        // values as well as names, including keys the setters write without being named here.
        QMap<QString, QByteArray> before;
        for (const QString& k : s.keys())
            if (AccountVault::isAccountKey(k)) before[k] = QByteArray::fromStdString(s.read<Json>(k)->dump());

        rig.run(rig.vault().stashActive(7));
        // Sorted so that the check does not depend on the order in which the store lists its keys.
        QStringList left = s.keys();
        left.sort();
        // Besides the device's keys only the new box is left. The main token is still in place, as
        // stashing does not touch it.
        QCOMPARE(left, (QStringList{u"app_lock.enabled"_s, u"lang"_s, u"linked_accounts.box.226714090.7"_s,
                                    u"returns.pending.x1"_s, u"token"_s}));

        rig.run(rig.vault().restore(7));
        QMap<QString, QByteArray> after;
        for (const QString& k : s.keys())
            if (AccountVault::isAccountKey(k)) after[k] = QByteArray::fromStdString(s.read<Json>(k)->dump());
        QCOMPARE(after, before);
        QVERIFY(!s.contains(rig.vault().boxKey(7)));
        QVERIFY(s.contains(u"returns.pending.x1"_s));

        // Without a box the account keys are emptied and nothing is written.
        rig.run(rig.vault().restore(8));
        for (const QString& k : s.keys()) QVERIFY2(!AccountVault::isAccountKey(k), qPrintable(k));
        QCOMPARE(s.getLang(), u"ru"_s);
    }

    void theInstallIdIsMadeOnceAndKept() {
        VaultRig rig;
        // An empty stored id must count as none; otherwise installId() would hand back the empty
        // text.
        rig.run(rig.store().write<QString>(u"linked_accounts.install_id"_s, QString()));
        const QString id = rig.vault().installId();
        // The version 4 form: the third group starts with 4 and the fourth with 8, 9, a or b.
        QVERIFY(QRegularExpression(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s)
                    .match(id)
                    .hasMatch());
        // installId() does not wait for its write, so the write has to finish before the restart
        // reads the file again.
        rig.tc->settle();
        rig.restart(u"abc/"_s);
        QCOMPARE(rig.vault().installId(), id);
        QVERIFY(AccountVault::uuidV4() != AccountVault::uuidV4());
    }

    void pendingPromotion() {
        VaultRig rig;
        QVERIFY(!rig.vault().pendingPromoteFrom());
        rig.run(rig.vault().setPendingPromoteFrom(4));
        QCOMPARE(rig.vault().pendingPromoteFrom(), std::optional<qint64>(4));
        rig.run(rig.vault().setPendingPromoteFrom(std::nullopt));
        // Checks the key itself, since clearing must remove it and not merely store an empty
        // value.
        QVERIFY(!rig.store().contains(u"linked_accounts.pending_promote_from"_s));
    }

    // Forgetting this server's accounts leaves other servers'; forgetting every server leaves
    // only the install id.
    void forgetThisServerOrEveryServer() {
        VaultRig rig(u"abc/"_s);
        rig.run(rig.vault().upsert(account(1, u"abc/"_s)));
        rig.run(rig.vault().upsert(account(2, u"other/"_s)));
        rig.run(rig.vault().saveToken(1, u"t1"_s));
        rig.run(rig.store().write<Json>(rig.vault().boxKey(1), Json::object()));
        // A token of another server, written by hand: its scope hash is 1, while that of "abc/" is
        // 226714090. It has no entry in the list, so only the prefix search can find it.
        rig.run(rig.store().write<QString>(u"linked_accounts.token.1.2"_s, u"t2"_s));
        rig.run(rig.vault().setPendingPromoteFrom(1));
        const QString install = rig.vault().installId();

        // Only the token of this server is returned, although another one is in the store.
        QCOMPARE(rig.run(rig.vault().forget(false)), std::optional<QStringList>(QStringList{u"t1"_s}));
        QVERIFY(rig.vault().accounts().isEmpty());
        QVERIFY(!rig.store().contains(rig.vault().tokenKey(1)));
        QVERIFY(!rig.store().contains(rig.vault().boxKey(1)));
        QVERIFY(rig.store().contains(u"linked_accounts.token.1.2"_s));
        // The mark is cleared even when only one server is forgotten.
        QVERIFY(!rig.vault().pendingPromoteFrom());

        // "t2" is removed this time but not returned, because its scope is not the current
        // server's.
        QCOMPARE(rig.run(rig.vault().forget(true)), std::optional<QStringList>(QStringList{}));
        QStringList left;
        for (const QString& k : rig.store().keys())
            if (k.startsWith(u"linked_accounts.")) left << k;
        QCOMPARE(left, QStringList{u"linked_accounts.install_id"_s});
        QCOMPARE(rig.vault().installId(), install);
    }
};

BEXLORA_TEST(AccountVaultTest)
#include "account_vault_test.moc"

// Linux only (moc does not see Q_OS_*, so the guard is the compiler's own).
#ifndef _WIN32
#include "core/storage/sealing.h"

#include "core/storage/storage_test_support.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusVariant>
#include <QtDBus/QDBusVirtualObject>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {
using FakeSecretAttributes = QMap<QString, QString>;

// The member order is the wire order: both stream operators below walk the four fields in this
// sequence, so the structure travels as object path, bytes, bytes, string. Moving a field means
// changing both operators.
struct FakeSecretValue {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};
}  // namespace

// This macro specialises a Qt template and has to stand at global scope, so the unnamed namespace
// is closed before it and opened again after it.
Q_DECLARE_METATYPE(FakeSecretValue)

namespace {
// Together with the reading operator below, this is what qDBusRegisterMetaType picks up in
// initTestCase; without the pair the type could not be put into a message or taken out of one.
QDBusArgument& operator<<(QDBusArgument& out, const FakeSecretValue& s) {
    out.beginStructure();
    out << s.session << s.parameters << s.value << s.contentType;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, FakeSecretValue& s) {
    in.beginStructure();
    in >> s.session >> s.parameters >> s.value >> s.contentType;
    in.endStructure();
    return in;
}

// The fake is registered at this path with SubPath, so the session, prompt, collection and item
// paths must all begin with it to reach handleMessage.
const QString fakeSecretsRoot = u"/org/freedesktop/secrets"_s;
const QString fakePromptPath = u"/org/freedesktop/secrets/prompt/1"_s;
const QString fakeCollectionPath = u"/org/freedesktop/secrets/collection/login"_s;
const QString keeperService = u"Bexlora-test"_s;
const QString keeperAccount = u"local-store-key"_s;
// The keeper and the fake each get a named connection of their own to the same bus, so calls and
// signals really cross the daemon. The cleanup code finds the connections again by these names.
const QString keyringClient = u"bexlora-test-keyring-client"_s;
const QString keyringServer = u"bexlora-test-keyring-service"_s;

// The Secret Service as far as the keeper uses it, with a user who answers prompts as told.
class FakeSecretService : public QDBusVirtualObject {
public:
    // With never, the Prompt call is answered but no Completed signal follows, so the prompt stays
    // up until the client sends Dismiss.
    enum class Answer { unlock, dismiss, never };
    struct Item {
        FakeSecretAttributes attributes;
        QByteArray secret;
        bool locked = false;
    };

    explicit FakeSecretService(QDBusConnection bus) : bus_(std::move(bus)) {}

    // An item's index decides its object path, so removing one from the middle would give the
    // later ones new paths.
    QList<Item> items;
    bool hasDefaultKeyring = true;
    Answer answer = Answer::unlock;
    // Filled before a call is examined, so calls the fake refuses are listed too.
    QStringList calls;  // the methods asked for, in order
    // OpenSession raises it and Close lowers it; cleanup demands that it comes back to zero.
    int openSessions = 0;
    // Raised by Prompt and lowered in complete(), whether the prompt ended by an answer or by
    // Dismiss.
    int promptsOnScreen = 0;

    // Paths count from 1: index 0 becomes ".../login/1". indexOf() is the way back.
    static QString itemPath(int i) { return fakeCollectionPath + u"/"_s + QString::number(i + 1); }

    QString introspect(const QString&) const override { return {}; }

    // Tells calls apart by member name alone, whatever the interface. Branches that only fill out
    // share the reply at the end; Prompt and Dismiss send their own, because a signal has to
    // follow it. Returning false leaves the call unhandled, and QtDBus then answers the caller
    // with an error.
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& connection) override {
        const QString member = m.member();
        calls << member;
        QVariantList out;
        if (member == u"OpenSession") {
            ++openSessions;
            // Each session gets the same path, so sessions are counted but not told apart.
            out = {QVariant::fromValue(QDBusVariant(QString())),
                   QVariant::fromValue(QDBusObjectPath(fakeSecretsRoot + u"/session/1"_s))};
        } else if (member == u"Close") {
            --openSessions;
        } else if (member == u"SearchItems") {
            // The map arrives still marshalled inside a QDBusArgument; qdbus_cast unpacks it.
            const auto wanted = qdbus_cast<FakeSecretAttributes>(m.arguments().value(0));
            QList<QDBusObjectPath> unlocked, locked;
            for (int i = 0; i < items.size(); ++i) {
                // An item matches when it carries each wanted pair; further attributes do no harm.
                // An entry saved with "xdg:schema" is therefore still found by server, user and
                // type.
                bool match = true;
                for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
                    match = match && items[i].attributes.value(it.key()) == it.value();
                if (match) (items[i].locked ? locked : unlocked) << QDBusObjectPath(itemPath(i));
            }
            out = {QVariant::fromValue(unlocked), QVariant::fromValue(locked)};
        } else if (member == u"Unlock") {
            // Nothing is unlocked yet: the paths are remembered for the Prompt call, and the empty
            // list with a prompt path tells the client that the user has to be asked first.
            unlocking_ = qdbus_cast<QList<QDBusObjectPath>>(m.arguments().value(0));
            out = {QVariant::fromValue(QList<QDBusObjectPath>()), QVariant::fromValue(QDBusObjectPath(fakePromptPath))};
        } else if (member == u"Prompt") {
            // Counted first, then answered, then completed: the client gets the reply to its call
            // before the Completed signal can arrive.
            ++promptsOnScreen;
            connection.send(m.createReply());
            if (answer == Answer::unlock) {
                // The items are opened before the signal goes out, so a GetSecret sent in response
                // to it already succeeds.
                for (const QDBusObjectPath& p : unlocking_) items[indexOf(p.path())].locked = false;
                complete(false, QVariant::fromValue(unlocking_));
            } else if (answer == Answer::dismiss) {
                complete(true, QString());
            }
            return true;
        } else if (member == u"Dismiss") {
            // Ends a prompt left standing by Answer::never, and reports it as dismissed.
            connection.send(m.createReply());
            complete(true, QString());
            return true;
        } else if (member == u"GetSecret") {
            const int i = indexOf(m.path());
            // A locked or unknown item yields an error instead of its secret, so a keeper that
            // skipped the unlocking could not pass the tests.
            if (i < 0 || items[i].locked) return false;
            out = {QVariant::fromValue(FakeSecretValue{
                m.arguments().value(0).value<QDBusObjectPath>(), {}, items[i].secret, u"text/plain"_s})};
        } else if (member == u"ReadAlias") {
            // The path "/" is how the Secret Service says that the alias points to no collection.
            out = {QVariant::fromValue(QDBusObjectPath(hasDefaultKeyring ? fakeCollectionPath : u"/"_s))};
        } else if (member == u"CreateItem") {
            // Always appends and looks at the first two arguments only, so saving twice leaves two
            // items.
            const auto properties = qdbus_cast<QVariantMap>(m.arguments().value(0));
            Item item;
            item.attributes =
                qdbus_cast<FakeSecretAttributes>(properties.value(u"org.freedesktop.Secret.Item.Attributes"_s));
            item.secret = qdbus_cast<FakeSecretValue>(m.arguments().value(1)).value;
            items << item;
            // The new item is the last one: with one item in the list, index 0 gives
            // ".../login/1". The "/" in place of a prompt means that no prompt is needed.
            out = {QVariant::fromValue(QDBusObjectPath(itemPath(int(items.size()) - 1))),
                   QVariant::fromValue(QDBusObjectPath(u"/"_s))};
        } else {
            return false;
        }
        connection.send(m.createReply(out));
        return true;
    }

private:
    // Gives -1 for a path that belongs to no item.
    int indexOf(const QString& path) const {
        for (int i = 0; i < items.size(); ++i)
            if (itemPath(i) == path) return i;
        return -1;
    }
    // The count drops before the signal is sent, so whoever reacts to Completed already sees the
    // prompt gone. The result is wrapped in a QDBusVariant because the signal carries a boolean
    // and a variant.
    void complete(bool dismissed, const QVariant& result) {
        --promptsOnScreen;
        QDBusMessage signal =
            QDBusMessage::createSignal(fakePromptPath, u"org.freedesktop.Secret.Prompt"_s, u"Completed"_s);
        signal.setArguments({dismissed, QVariant::fromValue(QDBusVariant(result))});
        bus_.send(signal);
    }

    // A QDBusConnection is a shared handle, so this copy uses the connection the fake is
    // registered on and opens no other.
    QDBusConnection bus_;
    // Carries the paths from Unlock to the Prompt that follows; a later Unlock replaces them.
    QList<QDBusObjectPath> unlocking_;
};

// The attributes the keeper searches by. Another server gives an entry that looks alike but must
// not be found.
FakeSecretAttributes keeperEntry(const QString& server = keeperService) {
    return {{u"server"_s, server}, {u"user"_s, keeperAccount}, {u"type"_s, u"base64"_s}};
}
}  // namespace

class KeychainKeyKeeperTest : public QObject {
    Q_OBJECT

    QProcess daemon_;
    QString address_;
    // Made anew in init for each test, so items, calls and counters start from nothing.
    std::unique_ptr<FakeSecretService> service_;

    // Kept alive by the caller: a keeper that goes abandons its calls.
    static std::unique_ptr<KeychainKeyKeeper> keeper() {
        return std::make_unique<KeychainKeyKeeper>(keeperService, keeperAccount, keyringClient);
    }

private slots:
    void initTestCase() {
        // Both types must be registered before the first message that carries them is marshalled.
        qDBusRegisterMetaType<FakeSecretValue>();
        qDBusRegisterMetaType<FakeSecretAttributes>();
        // A private bus keeps the tests away from the user's own session and keyring. With
        // --nofork the daemon stays the child process that cleanupTestCase can kill, and
        // --print-address writes the address that is read below.
        daemon_.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address"_s});
        // A skip here passes over all tests of the class, so a machine without dbus-daemon reports
        // no failure.
        if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) QSKIP("dbus-daemon is not available");
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    void cleanupTestCase() {
        // The connections are given up while the daemon still runs, so neither is cut off by its
        // end.
        QDBusConnection::disconnectFromBus(keyringClient);
        QDBusConnection::disconnectFromBus(keyringServer);
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    void init() {
        // For a name already in use connectToBus hands back the existing connection, so the two
        // opened for the first test serve the later ones as well.
        QDBusConnection server = QDBusConnection::connectToBus(address_, keyringServer);
        QVERIFY(QDBusConnection::connectToBus(address_, keyringClient).isConnected());
        service_ = std::make_unique<FakeSecretService>(server);
        // SubPath sends calls for any path below the root to this one object. It is registered
        // before the service name is taken, so a client that sees the name finds the object behind
        // it.
        QVERIFY(server.registerVirtualObject(fakeSecretsRoot, service_.get(), QDBusConnection::SubPath));
        QVERIFY(server.registerService(u"org.freedesktop.secrets"_s));
    }
    void cleanup() {
        // Every session the keeper opened is closed again.
        QVERIFY(testkit::waitFor([&] { return service_->openSessions == 0; }, 5000));
        // Looks up the open connection by its name; no new one is made.
        QDBusConnection server(keyringServer);
        server.unregisterService(u"org.freedesktop.secrets"_s);
        server.unregisterObject(fakeSecretsRoot, QDBusConnection::UnregisterTree);
        // Destroyed only after the name and the paths are withdrawn, so no call can be delivered
        // to it.
        service_.reset();
    }

    void findsTheKeyUnlockingItIfNeeded_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<FakeSecretService::Answer>("answer");
        QTest::addColumn<QString>("server");
        QTest::addColumn<SecretKeyKeeper::Status>("status");
        using A = FakeSecretService::Answer;
        using S = SecretKeyKeeper::Status;
        QTest::newRow("unlocked") << false << A::unlock << keeperService << S::found;
        QTest::newRow("locked, the user unlocks it") << true << A::unlock << keeperService << S::found;
        // A refusal is not the same as an absent key: the entry exists but could not be read,
        // hence unavailable and not notFound.
        QTest::newRow("locked, the user dismisses the prompt") << true << A::dismiss << keeperService << S::unavailable;
        QTest::newRow("only another program's entry") << false << A::unlock << u"Other"_s << S::notFound;
    }
    void findsTheKeyUnlockingItIfNeeded() {
        QFETCH(bool, locked);
        QFETCH(FakeSecretService::Answer, answer);
        QFETCH(QString, server);
        QFETCH(SecretKeyKeeper::Status, status);
        const QByteArray key = sealing::newKey();
        // The secret is stored as base64 text, in keeping with the "type" attribute of the entry.
        service_->items << FakeSecretService::Item{keeperEntry(server), key.toBase64(), locked};
        service_->answer = answer;

        const auto keys = keeper();
        const auto found = storagetest::finishReal(keys->load());
        QVERIFY(found);
        QCOMPARE(found->status, status);
        // Only a found key is handed out; in the other outcomes the field must be empty.
        QCOMPARE(found->key, status == SecretKeyKeeper::Status::found ? key : QByteArray());
        // A locked entry costs exactly one prompt, and an open or foreign one must not disturb the
        // user at all.
        QCOMPARE(service_->calls.count(u"Prompt"_s), locked ? 1 : 0);
        QCOMPARE(service_->promptsOnScreen, 0);
    }

    // Written as QtKeychain wrote it, so that keys stored before are found and the other way
    // round; without a default keyring nothing is created (that would ask for a password).
    void savesIntoTheDefaultKeyringOnly() {
        const QByteArray key = sealing::newKey();
        const auto keys = keeper();
        QCOMPARE(storagetest::finishReal(keys->save(key)), std::optional(true));
        QCOMPARE(service_->items.size(), 1);
        // The whole map is compared, so an attribute too many fails as surely as a missing one.
        FakeSecretAttributes expected = keeperEntry();
        expected.insert(u"xdg:schema"_s, u"org.qt.keychain"_s);
        QCOMPARE(service_->items[0].attributes, expected);
        // A fresh keeper reads the entry back. The temporary lives to the end of this statement,
        // so the load is over before its destructor could abandon it.
        const auto found = storagetest::finishReal(keeper()->load());
        QCOMPARE(found->status, SecretKeyKeeper::Status::found);
        QCOMPARE(found->key, key);

        service_->items.clear();
        // Emptied so that the check for CreateItem below sees the second save only.
        service_->calls.clear();
        service_->hasDefaultKeyring = false;
        // Must come before the save; the test also fails if the message never appears.
        QTest::ignoreMessage(QtDebugMsg, "Credential store has no default keyring");
        QCOMPARE(storagetest::finishReal(keys->save(key)), std::optional(false));
        QVERIFY(service_->items.isEmpty());
        QVERIFY(!service_->calls.contains(u"CreateItem"_s));
    }

    // Nobody answers the unlock prompt: at the time-out the key goes to the file and the
    // prompt is dismissed, so no window outlives the attempt.
    void aPromptNobodyAnswersIsDismissedAtTheTimeOut() {
        service_->items << FakeSecretService::Item{keeperEntry(), sealing::newKey().toBase64(), true};
        service_->answer = FakeSecretService::Answer::never;
        ManualClock clock;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"store.key"_s);
        SealingKeySource source(std::make_unique<KeychainKeyKeeper>(keeperService, keeperAccount, keyringClient),
                                std::make_unique<FileKeyKeeper>(path), clock);

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"did not answer within 5000 ms"_s));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"kept in an owner-only file"_s));
        const qint64 start = clock.nowMs();
        bool prompted = false;
        const auto key = storagetest::finishBy(source.key(), [&](const std::function<bool()>& done) {
            // Waits in real time for the prompt before the manual clock moves; otherwise the
            // time-out could strike before there was a prompt to dismiss.
            prompted = testkit::waitFor([&] { return service_->promptsOnScreen == 1; }, 5000);
            // Checks both sides of the limit. With 5000 ms the clock stops at 4999, where the key
            // must not be ready yet; if it is, the early return leaves 4999 elapsed and the
            // comparison below fails. One more millisecond sets off the time-out.
            clock.advance(SealingKeySource::credentialStoreTimeoutMs - 1);
            if (done()) return;
            clock.advance(1);
            testkit::waitFor(done, 5000);
        });
        QVERIFY(prompted);
        QVERIFY(key);
        QCOMPARE(clock.nowMs() - start, SealingKeySource::credentialStoreTimeoutMs);
        // A second keeper reads the file itself, which proves that the returned key was really
        // written there.
        QCOMPARE(*key, storagetest::finishReal(FileKeyKeeper(path).load())->key);
        // Dismiss crosses the bus in real time, so the prompt may vanish only after the key is
        // there.
        QVERIFY(testkit::waitFor([&] { return service_->promptsOnScreen == 0; }, 5000));
        QCOMPARE(service_->calls.count(u"Dismiss"_s), 1);
    }
};

BEXLORA_TEST(KeychainKeyKeeperTest)
#include "keychain_key_keeper_test.moc"
#endif

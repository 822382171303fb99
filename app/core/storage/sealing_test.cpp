/*
 * Checks that sealed text opens only under the key that made it, and that one key is found, kept
 * and reused in the right place. The key tests run a SealingKeySource over a FakeKeeper, or over
 * no credential store, with a real key file in a temporary folder and a ManualClock, so a time-out
 * costs no real waiting. Results are checked from outside the source, through the fake's shared
 * State and a second FileKeyKeeper on the same path. The session bus tests feed made-up
 * environments to sessionbus::inEnvironment, whose answer is then handed to standard().
 */
#include "core/storage/sealing.h"

#include "core/desktop/session_bus.h"
#include "core/storage/storage_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalServer>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using storagetest::FakeKeeper;

// Qt Test runs each private slot as one test. A slot ending in _data fills the table for the slot
// of the same name without the suffix, which then runs once per row.
class SealingTest : public QObject {
    Q_OBJECT

private slots:
    void sealedTextOpensOnlyUnderItsKey() {
        const QByteArray key = sealing::newKey();
        const QByteArray plain = "\"session-token\"";
        const QString a = sealing::seal(plain, key);
        const QString b = sealing::seal(plain, key);
        QVERIFY(sealing::isSealed(a));
        QVERIFY(a != b);  // a fresh nonce each time
        QVERIFY(!a.contains(u"session"_s));
        QCOMPARE(sealing::open(a, key), plain);
        QCOMPARE(sealing::open(b, key), plain);

        // The fifth character from the end lies before the last base64 group of four, so it is not
        // padding and the change alters real bytes of the box. Swapping A for B, or anything else
        // for A, keeps the text valid base64, so it is the authentication that has to refuse it.
        QString tampered = a;
        tampered[tampered.size() - 5] = tampered[tampered.size() - 5] == u'A' ? u'B' : u'A';
        QVERIFY(!sealing::open(tampered, key));
        QVERIFY(!sealing::open(a, sealing::newKey()));
        // A key of the wrong length must give nothing rather than fail harder; seal() answers the
        // same case below with an empty string.
        QVERIFY(!sealing::open(a, QByteArray(5, 'k')));
        QVERIFY(!sealing::open(u"session-token"_s, key));
        // These have the prefix but no usable body: the first is not base64, and AAAA decodes to 3
        // bytes, fewer than the 24 of a secretbox nonce alone.
        QVERIFY(!sealing::open(u"sealed:v1:###"_s, key));
        QVERIFY(!sealing::open(u"sealed:v1:AAAA"_s, key));
        QVERIFY(sealing::seal(plain, QByteArray(5, 'k')).isEmpty());
    }

    void theKeyComesFromTheCredentialStoreElseTheFile_data() {
        QTest::addColumn<QString>("store");  // found, empty, unavailable, never
        QTest::addColumn<bool>("storeTakesWrites");
        QTest::addColumn<bool>("keyInFile");
        QTest::addColumn<QString>("expected");  // the key used: store, file or new
        QTest::addColumn<bool>("storeHasKeyAfter");
        QTest::addColumn<bool>("fileAfter");
        QTest::addColumn<qint64>("answersAtMs");

        // The columns after the name follow the order of addColumn: store, storeTakesWrites,
        // keyInFile, expected, storeHasKeyAfter, fileAfter, answersAtMs. In these rows the key
        // ends up in exactly one place, so the last two flags are opposites.
        QTest::newRow("the store has it") << u"found"_s << true << false << u"store"_s << true << false << 0LL;
        QTest::newRow("a first start") << u"empty"_s << true << false << u"new"_s << true << false << 0LL;
        QTest::newRow("a file key moves into the store")
            << u"empty"_s << true << true << u"file"_s << true << false << 0LL;
        QTest::newRow("the store refuses the write")
            << u"empty"_s << false << false << u"new"_s << false << true << 0LL;
        QTest::newRow("refused, the file key stays")
            << u"empty"_s << false << true << u"file"_s << false << true << 0LL;
        QTest::newRow("no store on the bus") << u"unavailable"_s << true << false << u"new"_s << false << true << 0LL;
        QTest::newRow("no store, a file key") << u"unavailable"_s << true << true << u"file"_s << false << true << 0LL;
        // 5000 is credentialStoreTimeoutMs, the default the source is built with. The load is
        // given up at that moment and the file key is used, without being moved into the store.
        QTest::newRow("the store never answers") << u"never"_s << true << true << u"file"_s << false << true << 5000LL;
    }
    void theKeyComesFromTheCredentialStoreElseTheFile() {
        QFETCH(QString, store);
        QFETCH(bool, storeTakesWrites);
        QFETCH(bool, keyInFile);
        QFETCH(QString, expected);
        QFETCH(bool, storeHasKeyAfter);
        QFETCH(bool, fileAfter);
        QFETCH(qint64, answersAtMs);

        ManualClock clock;
        const qint64 start = clock.nowMs();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"store.key"_s);
        const QByteArray storeKey = sealing::newKey();
        const QByteArray fileKey = sealing::newKey();
        // Written through a separate keeper before the source exists, so the source meets the key
        // as one left by an earlier run.
        if (keyInFile) QVERIFY(storagetest::finish(FileKeyKeeper(path).save(fileKey), clock).value_or(false));

        // The fake is moved into the source below; this shared state is how the test still sets
        // its answers and reads its counters.
        auto state = std::make_shared<FakeKeeper::State>();
        // "never" also ends up as notFound here, but the never flag keeps that status from being
        // reported: the call waits until it is abandoned and then answers unavailable.
        state->status = store == u"found"         ? SecretKeyKeeper::Status::found
                        : store == u"unavailable" ? SecretKeyKeeper::Status::unavailable
                                                  : SecretKeyKeeper::Status::notFound;
        state->key = store == u"found" ? storeKey : QByteArray();
        state->never = store == u"never";
        state->saveOk = storeTakesWrites;
        SealingKeySource source(std::make_unique<FakeKeeper>(clock, state), std::make_unique<FileKeyKeeper>(path),
                                clock);

        // Also an assertion: Qt Test fails a test whose expected message does not arrive, so the
        // source must report the use of the file in these rows.
        if (fileAfter) QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"kept in an owner-only file"_s));
        const auto key = storagetest::finish(source.key(), clock);
        QVERIFY(key);
        // The manual clock moves only when the test drives it, so the difference is exact: 0 where
        // the store answers at once, 5000 where it never does.
        QCOMPARE(clock.nowMs() - start, answersAtMs);
        QCOMPARE(key->size(), SealingKeySource::keySize);
        if (expected == u"store") QCOMPARE(*key, storeKey);
        if (expected == u"file") QCOMPARE(*key, fileKey);
        if (expected == u"new") QVERIFY(*key != storeKey && *key != fileKey);
        // The status is checked with the key because a refused save leaves the fake at notFound
        // with an empty key.
        QCOMPARE(state->status == SecretKeyKeeper::Status::found && state->key == *key, storeHasKeyAfter);
        QCOMPARE(QFile::exists(path), fileAfter);
        if (fileAfter) {
            const auto inFile = storagetest::finish(FileKeyKeeper(path).load(), clock);
            QCOMPARE(inFile->key, *key);
            // The mask drops Qt's separate owner bits and keeps user, group and other, so any
            // access for group or others fails the comparison.
            QCOMPARE(QFile(path).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
        }

        // A call that did not answer in time was abandoned: none is left waiting.
        QCOMPARE(state->waiting, 0);
        QCOMPARE(state->abandons, store == u"never" ? 1 : 0);

        // Found once, then answered from memory.
        const int loads = state->loads;
        QCOMPARE(storagetest::finish(source.key(), clock), key);
        QCOMPARE(state->loads, loads);
    }

    // The credential store answers in real time, from another process: while it is asked, the
    // lookup marks real work, so that a test moving its clock lets the answer beat the time-out.
    void anAskedCredentialStoreHoldsTheClock() {
        ManualClock clock;
        QTemporaryDir dir;
        const QByteArray storeKey = sealing::newKey();
        auto state = std::make_shared<FakeKeeper::State>();
        state->status = SecretKeyKeeper::Status::found;
        state->key = storeKey;
        state->byHand = true;
        SealingKeySource source(std::make_unique<FakeKeeper>(clock, state),
                                std::make_unique<FileKeyKeeper>(dir.filePath(u"store.key"_s)), clock);
        // Starts at -1, a value no count can have, so the check below fails if the pump never ran.
        int markedWhileAsked = -1;
        const auto key = storagetest::finishBy(source.key(), [&](const std::function<bool()>& done) {
            // Lets the lookup reach the fake and wait there before the count is read. finishBy is
            // used instead of finish because finish would move the clock by itself.
            testkit::settle();
            markedWhileAsked = clock.realWorkInFlight();
            state->answer.set(true);
            testkit::waitFor(done);
        });
        QCOMPARE(markedWhileAsked, 1);
        QCOMPARE(key, std::optional<QByteArray>(storeKey));
        QCOMPARE(clock.realWorkInFlight(), 0);
    }

    // Asking the credential store where no session bus is named would launch a bus (and a
    // keyring daemon that opens a window): without one, the key goes straight to the file.
    void withoutASessionBusTheKeyFileIsUsed_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("bus");
        QTest::newRow("no bus variable") << QStringList{u"HOME=/nowhere"_s} << false;
        QTest::newRow("an empty one") << QStringList{u"DBUS_SESSION_BUS_ADDRESS="_s} << false;
        QTest::newRow("the one that blocks a launch") << QStringList{u"DBUS_SESSION_BUS_ADDRESS=disabled:"_s} << false;
        // Naming a runtime folder is not enough; the socket has to be in it, as
        // theUserBusSocketCountsAsABus shows.
        QTest::newRow("a runtime folder without a bus") << QStringList{u"XDG_RUNTIME_DIR=/tmp"_s} << false;
        QTest::newRow("a bus address") << QStringList{u"DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1/bus"_s} << true;
    }
    void withoutASessionBusTheKeyFileIsUsed() {
        QFETCH(QStringList, environment);
        QFETCH(bool, bus);
        QProcessEnvironment env;
        // Only the first = splits the pair, so DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1/bus
        // keeps unix:path=/run/user/1/bus as its whole value.
        for (const QString& pair : environment) env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        QCOMPARE(sessionbus::inEnvironment(env), bus);
        // The row with a bus ends here: going on would build a source over the real credential
        // store of the machine running the test.
        if (bus) return;

        ManualClock clock;
        QTemporaryDir dir;
        const auto source = SealingKeySource::standard(dir.path(), clock, sessionbus::inEnvironment(env));
        QVERIFY(!source->usesCredentialStore());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"kept in an owner-only file: .*store.key"_s));
        const qint64 start = clock.nowMs();
        const auto key = storagetest::finish(source->key(), clock);
        QCOMPARE(clock.nowMs(), start);  // no time-out waited for
        QCOMPARE(key->size(), SealingKeySource::keySize);
        QCOMPARE(storagetest::finish(FileKeyKeeper(dir.filePath(u"store.key"_s)).load(), clock)->key, *key);
    }

    // The user bus in the runtime folder is reached without a launch, so it counts as a bus.
    void theUserBusSocketCountsAsABus() {
        QTemporaryDir runtime;
        QLocalServer server;
        QVERIFY(server.listen(runtime.filePath(u"bus"_s)));
        QProcessEnvironment env;
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        QVERIFY(sessionbus::inEnvironment(env));
        // The environment stays the same while the socket goes away, which shows that the answer
        // depends on the socket and not on the variable alone.
        server.close();
        QVERIFY(!sessionbus::inEnvironment(env));
    }

    void aDamagedKeyFileIsReplaced() {
        ManualClock clock;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"store.key"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Nine bytes cannot hold a 32-byte key. The file is closed before the source is built so
        // that the bytes are on disk when it looks.
        f.write("not a key");
        f.close();
        // With a null credential store the file is the only keeper, so the replacement must be
        // written back to the same path; the last check reads it from there.
        SealingKeySource source(nullptr, std::make_unique<FileKeyKeeper>(path), clock);
        const auto key = storagetest::finish(source.key(), clock);
        QCOMPARE(key->size(), SealingKeySource::keySize);
        QCOMPARE(storagetest::finish(FileKeyKeeper(path).load(), clock)->key, *key);
    }
};

BEXLORA_TEST(SealingTest)
#include "sealing_test.moc"

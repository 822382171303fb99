/*
 * Checks which stored sessions dropTornSession clears and which it leaves alone, against a real
 * store in a temporary directory. Each row gives the raw JSON put on disk, the token expected
 * afterwards and the keys that must remain. The test runs the cleanup on one store, then opens
 * another on the same directory to see what was kept on disk.
 */
#include "core/session/session.h"

#include "core/config/env.h"
#include "core/storage/local_storage.h"
#include "core/storage/sealing.h"
#include "core/storage/storage_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class TornSessionTest : public QObject {
    Q_OBJECT

    ManualClock clock_;
    Env env_{EnvUrls{QString(), QString(), u"http://127.0.0.1:8765/"_s}};

    // Uses the same data directory and key path at each call, so a second open reads what the
    // first store left. Gives null when init does not finish successfully.
    std::unique_ptr<LocalStorage> open(const QTemporaryDir& dir) {
        auto keys = std::make_shared<SealingKeySource>(
            nullptr, std::make_unique<FileKeyKeeper>(dir.filePath(u"store.key"_s)), clock_);
        auto store = std::make_unique<LocalStorage>(dir.path(), env_, std::move(keys));
        if (!storagetest::finish(store->init(), clock_)) return nullptr;
        return store;
    }

private slots:
    void whatACrashLeftHalfWrittenIsSignedOut_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QStringList>("keys");
        // Only the session's keys go: "token_server" is removed with the token, while "lang"
        // stays.
        QTest::newRow("a token without an id")
            << QByteArray(R"({"lang":"ru","token":"t","token_server":"https:\/\/x\/"})") << u""_s
            << QStringList{u"lang"_s};
        QTest::newRow("a token with id 0")
            << QByteArray(R"({"token":"t","id":0,"name":"N","shop_id":3})") << u""_s << QStringList{u"shop_id"_s};
        // An id of the wrong type counts as no id, so the token is dropped with it.
        QTest::newRow("a token with an id as text")
            << QByteArray(R"({"token":"t","id":"5"})") << u""_s << QStringList();
        QTest::newRow("a user without a token")
            << QByteArray(R"({"id":5,"name":"N","phone":"p","user_type":"seller","app_lock.enabled":true})") << u""_s
            << QStringList{u"app_lock.enabled"_s};
        QTest::newRow("a name alone") << QByteArray(R"({"token":"","name":"N"})") << u""_s << QStringList();
        // An empty name does not make a session torn; a token and an id above 0 are enough.
        QTest::newRow("a whole session") << QByteArray(R"({"token":"t","id":5,"name":"","lang":"ru"})") << u"t"_s
                                         << QStringList{u"token"_s, u"id"_s, u"name"_s, u"lang"_s};
        QTest::newRow("signed out") << QByteArray(R"({"lang":"ru","theme":"dark"})") << u""_s
                                    << QStringList{u"lang"_s, u"theme"_s};
    }
    void whatACrashLeftHalfWrittenIsSignedOut() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, token);
        QFETCH(QStringList, keys);
        QTemporaryDir dir;
        {
            // The inner scope closes the file, so its content is written out before the store
            // opens it.
            QFile f(dir.filePath(u"bexlora.json"_s));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(stored);
        }
        auto store = open(dir);
        QVERIFY(store);
        QVERIFY(storagetest::finish(dropTornSession(*store), clock_));
        QCOMPARE(store->token(), token);
        QCOMPARE(Session::fromStore(*store).isLoggedIn, !token.isEmpty());
        // The lists are compared in order, so a row names its keys in the order of its JSON.
        QCOMPARE(store->keys(), keys);

        // And so it stays on disk.
        store = open(dir);
        QCOMPARE(store->token(), token);
        QCOMPARE(store->keys(), keys);
    }
};

BEXLORA_TEST(TornSessionTest)
#include "session_test.moc"

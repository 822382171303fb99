/*
 * Exercises LocalStorage over a real temporary folder: typed defaults, key order, sealing, logout,
 * damaged files and refused writes. Most tests follow one path: seed() or the setters put the
 * container file in place, openStore() builds and initialises a store over it, and a second
 * openStore() plays the next process, so that the values compared come from the disk and not from
 * memory. The helpers share the folder, the environment and a manual clock. Tasks run through
 * finish() with that clock, except in the test that may talk to a real credential store, which
 * uses finishReal().
 */
#include "core/storage/local_storage.h"

#include "core/config/env.h"
#include "core/storage/storage_test_support.h"
#include "core/storage/store_container.h"
#include "testkit/test_registry.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using storagetest::finish;
using storagetest::finishReal;

namespace {
// The address setToken() and setSession() are expected to record under token_server; the
// comparison is exact, trailing slash included.
const QString baseUrl = u"http://127.0.0.1:8765/"_s;

Env testEnv() { return Env(EnvUrls{QString(), QString(), baseUrl}); }

// With no credential store the source goes straight to the key file, and no time-out comes into
// play. Each call makes a source with nothing cached, so a store reopened through it has to load
// store.key from the folder again; the test that deletes that file relies on this.
std::shared_ptr<SealingKeySource> fileKeys(const QString& dir, Clock& clock) {
    return std::make_shared<SealingKeySource>(nullptr, std::make_unique<FileKeyKeeper>(dir + u"/store.key"_s), clock);
}

// A file that cannot be opened gives the same empty array as an empty file, so callers that need
// to tell the two apart check for existence separately.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY returns from the function it stands in, so a failure here is recorded against the test
// but the calling test goes on. Truncate matters when a test writes over a container that a store
// has already saved.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every file under dir, read whole: what a thief with the disk would see.
QByteArray everythingOnDisk(const QString& dir) {
    QByteArray all;
    // Hidden files and subfolders are searched too, so that a secret left behind in a temporary or
    // side file is found and not just one in the container itself.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) all += fileBytes(it.next());
    return all;
}
}  // namespace

class LocalStorageTest : public QObject {
    Q_OBJECT

    ManualClock clock_;
    Env env_ = testEnv();
    std::unique_ptr<QTemporaryDir> dir_;

    // Gives null when init() does not finish. Without an argument the store gets a new file-backed
    // key source; a test passes its own source to control the keeper or to keep a cached key
    // across a reopen. In "store = openStore()" the new store is built and initialised before the
    // old one is destroyed, so whatever is to be read back must already be written by then.
    std::unique_ptr<LocalStorage> openStore(std::shared_ptr<SealingKeySource> keys = {}) {
        if (!keys) keys = fileKeys(dir_->path(), clock_);
        auto store = std::make_unique<LocalStorage>(dir_->path(), env_, std::move(keys));
        if (!finish(store->init(), clock_)) return nullptr;
        return store;
    }

    // A container as a signed-in user leaves it, written straight to the file.
    void seed(const char* json) { writeFile(dir_->filePath(u"bexlora.json"_s), json); }

private slots:
    // QtTest runs init() and cleanup() around each test function and, for data-driven tests,
    // around each row, so no row sees the files of another.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
    void cleanup() { dir_.reset(); }

    void typedAccessorsGiveDefaultsThenWhatWasStored() {
        auto store = openStore();
        QVERIFY(store);
        QCOMPARE(store->token(), u""_s);
        QCOMPARE(store->getLang(), u"uz"_s);
        QCOMPARE(store->getTheme(), u"light"_s);
        QCOMPARE(store->getID(), 0);
        QCOMPARE(store->getSelectedShopId(), 0);
        QCOMPARE(store->getUserName(), u""_s);
        QCOMPARE(store->getTokenServer(), u""_s);
        QVERIFY(store->getPrinterSettings().empty());
        // Reading the defaults above must not have stored them: the key list is still empty.
        QVERIFY(store->keys().isEmpty());

        QVERIFY(finish(store->setID(42), clock_));
        QVERIFY(finish(store->setUserName(u"Дилноза"_s), clock_));
        QVERIFY(finish(store->setPhoneNumber(u"998901234567"_s), clock_));
        QVERIFY(finish(store->setUserType(u"OWNER"_s), clock_));
        QVERIFY(finish(store->setLang(u"ru"_s), clock_));
        QVERIFY(finish(store->setTheme(u"dark"_s), clock_));
        QVERIFY(finish(store->setSelectedShopId(7), clock_));
        QVERIFY(finish(store->setPrinterSettings(Json{{"paper", 80}, {"name", "XP-80"}}), clock_));
        QVERIFY(finish(store->setID(std::nullopt), clock_));  // absent stores 0
        // A finished task is enough for the setters, which give no result. write() resolves to a
        // bool, so the star also checks that the value reached the disk.
        QVERIFY(*finish(store->write<double>(u"settings.font_scale"_s, 1.25), clock_));

        // What a new process finds.
        store = openStore();
        // The earlier 42 is gone, and contains() shows that the absent id was stored as 0 instead
        // of the key being removed; getID() alone gives 0 in both cases.
        QCOMPARE(store->getID(), 0);
        QVERIFY(store->contains(u"id"_s));
        QCOMPARE(store->getUserName(), u"Дилноза"_s);
        QCOMPARE(store->getPhoneNumber(), u"998901234567"_s);
        QCOMPARE(store->getUserType(), u"OWNER"_s);
        QCOMPARE(store->getLang(), u"ru"_s);
        QCOMPARE(store->getTheme(), u"dark"_s);
        QCOMPARE(store->getSelectedShopId(), 7);
        // The dump is compared as text, so it also pins the order of the members: "paper" stays
        // before "name", as written and not alphabetical.
        QCOMPARE(store->getPrinterSettings().dump(), std::string(R"({"paper":80,"name":"XP-80"})"));
        QCOMPARE(store->read<double>(u"settings.font_scale"_s).value_or(0), 1.25);
        // Keys come back in the order of their first write. id was written twice, first 42 and
        // then 0, and still leads the list.
        QCOMPARE(store->keys(), (QStringList{u"id"_s, u"name"_s, u"phone"_s, u"user_type"_s, u"lang"_s, u"theme"_s,
                                             u"shop_id"_s, u"printer_settings"_s, u"settings.font_scale"_s}));
    }

    // Follows the key order through a replacement and a removal. After z, a, m are written,
    // replacing z leaves it first, while removing a and writing it again puts it last: z, m, a.
    // Removing m then leaves z, a, which is what the reopened store must list.
    void keysKeepOrderAndNumbersKeepTheirKind() {
        auto store = openStore();
        QVERIFY(*finish(store->write<Json>(u"z"_s, Json::parse("12.0")), clock_));
        QVERIFY(*finish(store->write<Json>(u"a"_s, Json::parse("12")), clock_));
        QVERIFY(*finish(store->write<QStringList>(u"m"_s, {u"x"_s, u"y"_s}), clock_));
        QVERIFY(*finish(store->write<Json>(u"z"_s, Json::parse("2500.0")), clock_));  // replaced in place
        QVERIFY(*finish(store->remove(u"a"_s), clock_));
        QVERIFY(*finish(store->write<Json>(u"a"_s, Json::parse("12")), clock_));

        const QStringList snapshot = store->keys();
        QVERIFY(*finish(store->remove(u"m"_s), clock_));
        QCOMPARE(snapshot.size(), 3);  // a snapshot, not a view

        store = openStore();
        QCOMPARE(store->keys(), (QStringList{u"z"_s, u"a"_s}));
        // 2500.0 and 12 must come back as a float and an integer, so saving may not shorten 2500.0
        // to 2500. Reading the float as an int still works, because it has no fraction.
        QVERIFY(store->read<Json>(u"z"_s)->is_number_float());
        QVERIFY(store->read<Json>(u"a"_s)->is_number_integer());
        QCOMPARE(store->read<int>(u"z"_s).value_or(0), 2500);
    }

    void aValueOfAnotherKindReadsAsAbsent_data() {
        QTest::addColumn<QString>("stored");
        // Holds the accessor to call and the expected text in one string, split at the first
        // colon: "id:12" means getID() must give 12.
        QTest::addColumn<QString>("read");

        QTest::newRow("printer settings as a list") << uR"({"printer_settings":[1,2]})"_s << u"printer:{}"_s;
        QTest::newRow("printer settings as text") << uR"({"printer_settings":"x"})"_s << u"printer:{}"_s;
        QTest::newRow("id as text") << uR"({"id":"12"})"_s << u"id:0"_s;
        // This row and the next mark the boundary for numbers: 12.5 has a fraction and reads as
        // the default 0, while 12.0 is whole and reads as 12.
        QTest::newRow("id as a fraction") << uR"({"id":12.5})"_s << u"id:0"_s;
        QTest::newRow("id as a whole float") << uR"({"id":12.0})"_s << u"id:12"_s;
        QTest::newRow("lang as a number") << uR"({"lang":5})"_s << u"lang:uz"_s;
        QTest::newRow("theme as null") << uR"({"theme":null})"_s << u"theme:light"_s;
        // 9007199254740993 is 2^53 + 1, which a double cannot hold; a detour through double would
        // give ...992. The row therefore shows that the number stays an integer all the way from
        // the file to the accessor.
        QTest::newRow("shop id too big for int") << uR"({"shop_id":9007199254740993})"_s << u"shop:9007199254740993"_s;
    }
    void aValueOfAnotherKindReadsAsAbsent() {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        seed(stored.toUtf8());
        auto store = openStore();
        QVERIFY(store);
        const QString what = read.section(u':', 0, 0);
        // Stays empty if no branch below matches, so a row with a misspelt accessor name fails the
        // comparison instead of passing unnoticed.
        QString got;
        if (what == u"printer") got = QString::fromStdString(store->getPrinterSettings().dump());
        if (what == u"id") got = QString::number(store->getID());
        if (what == u"lang") got = store->getLang();
        if (what == u"theme") got = store->getTheme();
        if (what == u"shop") got = QString::number(store->getSelectedShopId());
        QCOMPARE(what + u':' + got, read);
        // The value is well beyond the range of int, so the narrower read must report it absent
        // and not hand back a truncated number.
        if (what == u"shop") QVERIFY(!store->read<int>(u"shop_id"_s));
    }

    // A token is stored together with the server it belongs to, and emptying the token must empty
    // the server too. The null row expects the same as the empty one.
    void setTokenRecordsWhereTheTokenBelongs_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("server");
        QTest::newRow("a token") << u"tok-1"_s << baseUrl;
        QTest::newRow("empty") << u""_s << u""_s;
        QTest::newRow("null counts as empty") << QString() << u""_s;
    }
    void setTokenRecordsWhereTheTokenBelongs() {
        QFETCH(QString, token);
        QFETCH(QString, server);
        auto store = openStore();
        // An earlier token is stored first so that the empty rows have a recorded server to clear;
        // on a new store token_server would be empty anyway.
        QVERIFY(finish(store->setToken(u"old"_s), clock_));
        QVERIFY(finish(store->setToken(token), clock_));
        QCOMPARE(store->token(), token.isNull() ? u""_s : token);
        // Needs its own check, since QString compares null and empty as equal and the comparison
        // above would accept either.
        QVERIFY(!store->token().isNull());
        QCOMPARE(store->getTokenServer(), server);

        store = openStore();
        QCOMPARE(store->token(), token.isNull() ? u""_s : token);
        // The "?" fallback tells a stored empty token from a missing one: in the empty rows the
        // key must still exist and hold empty text.
        QCOMPARE(store->read<QString>(u"token"_s).value_or(u"?"_s), token.isNull() ? u""_s : token);
        QCOMPARE(store->getTokenServer(), server);
    }

    // A sign-in's keys reach the disk together: a kill leaves all of them or none.
    void setSessionStoresTheWholeSessionInOneWrite() {
        auto store = openStore();
        QVERIFY(finish(store->setLang(u"ru"_s), clock_));
        int writes = 0;
        // Hooked up only after the language has been written, so the count covers setSession()
        // alone. Splitting the session over several writes would raise it above 1.
        store->container().setOnWritten([&writes] { ++writes; });
        QVERIFY(finish(
            store->setSession(
                {.token = u"tok"_s, .id = 9, .name = u"B"_s, .phone = u"+998901112233"_s, .userType = u"seller"_s}),
            clock_));
        QCOMPARE(writes, 1);
        QCOMPARE(store->token(), u"tok"_s);

        store = openStore();
        // lang was there before and keeps its place; the session's six keys follow in this order,
        // with token_server directly after the token.
        QCOMPARE(store->keys(), (QStringList{u"lang"_s, u"token"_s, u"token_server"_s, u"id"_s, u"name"_s, u"phone"_s,
                                             u"user_type"_s}));
        QCOMPARE(store->token(), u"tok"_s);
        QCOMPARE(store->getTokenServer(), baseUrl);
        QCOMPARE(store->getID(), 9);
        QCOMPARE(store->getUserName(), u"B"_s);
        QCOMPARE(store->getPhoneNumber(), u"+998901112233"_s);
        QCOMPARE(store->getUserType(), u"seller"_s);
    }

    void logoutKeepsTheDeviceAndErasesTheUser() {
        // Mixes device keys with user keys and adds near misses: settings.font_scale_old is kept
        // along with settings.font_scale, while settings.other goes. A new stored key that must
        // outlive a logout belongs both here and in the expected list.
        seed(R"({
            "token": "t", "token_server": "https:\/\/x\/", "id": 5, "name": "N", "phone": "p", "user_type": "OWNER",
            "window.state": {"maximized": true, "x": 1},
            "shop_id": 3, "app.last_location": "/clients", "update.resume_pending": true,
            "app_lock.enabled": true, "app_lock.pin_hash": "abc", "app_lock.idle_minutes": 5,
            "lang": "ru",
            "linked_accounts.saved_v1": [{"user_id": 9}], "linked_accounts.token.1.9": "linked-token-nine-9",
            "linked_accounts.box.1.9": {"shop_id": 4},
            "client_profile.table_view": true, "sales.calc_list_days": 7,
            "returns.pending.YWJj": {"suffix": "s", "request": {}},
            "background.autostart": true, "background.close_to_tray": false, "statistics.tab": 2,
            "settings.font_scale": 1.1, "settings.font_scale_old": 1, "settings.other": 1,
            "sklad.catalog_import_x_1_2": {}, "notifications.read_news": [1],
            "printer_settings": {"paper": 58}
        })");
        auto store = openStore();
        QCOMPARE(store->token(), u"t"_s);
        QVERIFY(finish(store->logout(), clock_));
        QCOMPARE(store->token(), u""_s);

        // The order is part of the check. Device keys come first, in the order they had in the
        // file; lang, theme, server_url and printer_settings follow, which is why lang moves from
        // the middle of the seed to a place after settings.font_scale_old.
        const QStringList expected{u"window.state"_s,
                                   u"app_lock.enabled"_s,
                                   u"app_lock.pin_hash"_s,
                                   u"app_lock.idle_minutes"_s,
                                   u"linked_accounts.saved_v1"_s,
                                   u"linked_accounts.token.1.9"_s,
                                   u"linked_accounts.box.1.9"_s,
                                   u"returns.pending.YWJj"_s,
                                   u"background.autostart"_s,
                                   u"background.close_to_tray"_s,
                                   u"settings.font_scale"_s,
                                   u"settings.font_scale_old"_s,
                                   u"lang"_s,
                                   u"theme"_s,
                                   u"server_url"_s,
                                   u"printer_settings"_s};
        QCOMPARE(store->keys(), expected);
        // The reopened store must agree with the one in memory, so the logout has to reach the
        // file and not just the loaded values.
        store = openStore();
        QCOMPARE(store->keys(), expected);
        QCOMPARE(store->token(), u""_s);
        QCOMPARE(store->read<QString>(u"app_lock.pin_hash"_s).value_or(QString()), u"abc"_s);
        // The seed held this token in the clear. It must still read back as the same text after
        // being loaded, carried through the logout and loaded once more.
        QCOMPARE(store->read<QString>(u"linked_accounts.token.1.9"_s).value_or(QString()), u"linked-token-nine-9"_s);
        QCOMPARE(store->read<Json>(u"window.state"_s)->dump(), std::string(R"({"maximized":true,"x":1})"));
        QCOMPARE(store->getLang(), u"ru"_s);
        QCOMPARE(store->getTheme(), u"light"_s);  // absent before: written with its default
        QCOMPARE(store->getServerUrl(), u""_s);
        QCOMPARE(store->getPrinterSettings().dump(), std::string(R"({"paper":58})"));
    }

    // The rows are three ways of having no usable printer settings. Each must leave the key out
    // after a logout instead of storing an empty object.
    void logoutDropsEmptyPrinterSettings_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty map") << uR"({"printer_settings":{}})"_s;
        QTest::newRow("a list") << uR"({"printer_settings":[1]})"_s;
        QTest::newRow("absent") << uR"({})"_s;
    }
    void logoutDropsEmptyPrinterSettings() {
        QFETCH(QString, stored);
        seed(stored.toUtf8());
        auto store = openStore();
        QVERIFY(finish(store->logout(), clock_));
        // lang, theme and server_url are written even though the seed had none of them, so a
        // logout leaves exactly these three keys, with lang at its default "uz".
        QCOMPARE(store->keys(), (QStringList{u"lang"_s, u"theme"_s, u"server_url"_s}));
        QCOMPARE(store->getLang(), u"uz"_s);
    }

    // Until the slow credential store answers, every write that holds a secret waits; the
    // logouts and writes below all land while the first is still on its way to the disk.
    void racingLogoutsAndWritesLoseNoDeviceKey() {
        auto keeper = std::make_shared<storagetest::FakeKeeper::State>();
        // The delay runs on the manual clock, so the keeper's answer is held back until the test
        // moves the time on.
        keeper->delayMs = 300;
        // There is no file keeper here, so the key can come from the slow credential store alone.
        auto keys = std::make_shared<SealingKeySource>(std::make_unique<storagetest::FakeKeeper>(clock_, keeper),
                                                       nullptr, clock_);
        seed(R"({"id": 5, "app_lock.pin_hash": "abc", "linked_accounts.saved_v1": [{"user_id": 9}],
                 "returns.pending.QQ": {"suffix": "s"}, "theme": "dark", "lang": "ru", "shop_id": 3})");
        auto store = openStore(keys);
        // The race depends on this: the seed holds no token, so opening the store has not fetched
        // the key, and the first secret written below has to start the lookup.
        QVERIFY(!keys->hasKey());

        QStringList order;
        // Records the order in which the tasks finish. The task and the name are taken by value
        // and so live in the coroutine's frame, but order is reached through the lambda's capture,
        // so track has to stay alive until the last task is done.
        auto track = [&order](QCoro::Task<void> t, QString name) -> QCoro::Task<void> {
            co_await std::move(t);
            order << name;
        };
        auto ignore = [](bool) {};
        const QString linkedToken = u"linked-token-nine-9"_s;
        // write() gives a bool and track() takes a task without a result; then(ignore) bridges the
        // two.
        auto linked =
            track(store->write<QString>(u"linked_accounts.token.1.9"_s, linkedToken).then(ignore), u"linked"_s);
        // A QCoro task starts running when it is called, so the order of these lines is the order
        // in which the operations enter the store: a linked token before both logouts, a session
        // token between them, a language and a new PIN hash after them.
        auto first = track(store->logout(), u"first"_s);
        auto tokenWrite = track(store->setToken(u"late-session-token"_s), u"token"_s);
        auto second = track(store->logout(), u"second"_s);
        auto langWrite = track(store->setLang(u"ru"_s), u"lang"_s);
        auto pin = track(store->write<QString>(u"app_lock.pin_hash"_s, u"def"_s).then(ignore), u"pin"_s);
        // Confirms that the calls really overlap: at least one of the six is still waiting before
        // the clock moves.
        QVERIFY(order.size() < 6);
        QVERIFY(testkit::runUntil(clock_, [&] { return order.size() == 6; }));
        QVERIFY(order.indexOf(u"first"_s) < order.indexOf(u"second"_s));
        QCOMPARE(keeper->loads, 1);  // one lookup shared by every waiting write

        // The first round looks at the store that took the racing calls, the second at one
        // reopened from the disk with the same key source. Both must show the same end state.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(store->token(), u""_s);
            // The session token was set between the logouts, so the second one has to remove it
            // even though its write was still waiting for the key.
            QVERIFY(!store->contains(u"token"_s));
            QVERIFY(!store->contains(u"id"_s));
            QVERIFY(!store->contains(u"shop_id"_s));
            // "def" was written after both logouts were called. Finding "abc" would mean that a
            // logout had put back the values it saw when it started.
            QCOMPARE(store->read<QString>(u"app_lock.pin_hash"_s).value_or(QString()), u"def"_s);
            // Written before the first logout while the key was still on its way; a logout that
            // kept only what was already on the disk would lose it.
            QCOMPARE(store->read<QString>(u"linked_accounts.token.1.9"_s).value_or(QString()), linkedToken);
            QVERIFY(store->contains(u"linked_accounts.saved_v1"_s));
            QVERIFY(store->contains(u"returns.pending.QQ"_s));
            QCOMPARE(store->getLang(), u"ru"_s);
            QCOMPARE(store->getTheme(), u"dark"_s);
            store = openStore(keys);
        }
        const QByteArray disk = everythingOnDisk(dir_->path());
        QVERIFY(!disk.contains("late-session-token"));
        QVERIFY(!disk.contains(linkedToken.toUtf8()));
    }

    void secretsNeverReachTheDiskInTheClear_data() {
        QTest::addColumn<bool>("credentialStore");
        QTest::newRow("key file") << false;
        QTest::newRow("credential store") << true;
    }
    void secretsNeverReachTheDiskInTheClear() {
        QFETCH(bool, credentialStore);
        std::shared_ptr<SealingKeySource> keys;
        if (credentialStore) {
            // A random account name keeps repeated or parallel runs from finding each other's keys
            // in the user's credential store.
            const QString account = u"test-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
            // Tries a real save under an account of its own, so the account used by the test still
            // starts without a key. A session bus alone does not prove that a credential service
            // takes writes.
            KeychainKeyKeeper probe(u"Bexlora-test"_s, account + u"-probe"_s);
            if (!finishReal(probe.save(sealing::newKey())).value_or(false))
                QSKIP("no Secret Service takes writes on this session bus");
            // D-Bus answers in real time, so the time-out runs on a clock nobody advances.
            keys = std::make_shared<SealingKeySource>(std::make_unique<KeychainKeyKeeper>(u"Bexlora-test"_s, account),
                                                      nullptr, clock_);
        } else {
            keys = fileKeys(dir_->path(), clock_);
        }
        // Reports only that the task finished; the search of the disk and the reopened store below
        // show what was written.
        auto run = [](auto task) { return bool(finishReal(std::move(task))); };

        const QString token = u"eyJhbGciOiJIUzI1NiJ9.secret-session-token"_s;
        const QString linked = u"linked-account-token-77"_s;
        auto store = std::make_unique<LocalStorage>(dir_->path(), env_, keys);
        QVERIFY(run(store->init()));
        QVERIFY(run(store->setToken(token)));
        QVERIFY(run(store->write<QString>(u"linked_accounts.token.5.7"_s, linked)));
        QVERIFY(run(store->setUserName(u"visible"_s)));

        const QByteArray disk = everythingOnDisk(dir_->path());
        // The user name is not a secret and is stored as it is. Without this check, an empty or
        // wrong folder would satisfy the "not found" checks that follow.
        QVERIFY(disk.contains("visible"));  // the grep does see the files
        QVERIFY(!disk.contains(token.toUtf8()));
        QVERIFY(!disk.contains(linked.toUtf8()));
        // Looks for a piece of the token as well, which the search for the whole text would miss
        // if just a part were written.
        QVERIFY(!disk.contains("secret-session"));
        // The key file must exist exactly when no credential store is used; with one, the key may
        // not also be left in the folder.
        QCOMPARE(QFile(dir_->filePath(u"store.key"_s)).exists(), !credentialStore);
        // Qt gives user, group and others one hex digit each, and the mask leaves out the owner's
        // digit above them. The expected value is 0x0600, so a single group or other bit fails the
        // check.
        if (!credentialStore)
            QCOMPARE(QFile(dir_->filePath(u"store.key"_s)).permissions() & 0x0777,
                     QFileDevice::ReadUser | QFileDevice::WriteUser);

        // The same key source is passed on, so the second store is served the key cached there.
        store = std::make_unique<LocalStorage>(dir_->path(), env_, keys);
        QVERIFY(run(store->init()));
        QCOMPARE(store->token(), token);
        QCOMPARE(store->read<QString>(u"linked_accounts.token.5.7"_s).value_or(QString()), linked);
    }

    void aTokenFoundInTheClearIsSealedAtOnce() {
        seed(R"({"token": "older-clear-token", "linked_accounts.token.1.2": "older-linked-token", "lang": "ru"})");
        // No setter is called between opening the store and searching the disk, so init() itself
        // has to seal what it finds and replace the clear text in the file.
        auto store = openStore();
        QCOMPARE(store->token(), u"older-clear-token"_s);  // still signed in
        const QByteArray disk = everythingOnDisk(dir_->path());
        QVERIFY(!disk.contains("older-clear-token"));
        QVERIFY(!disk.contains("older-linked-token"));
        store = openStore();
        QCOMPARE(store->read<QString>(u"linked_accounts.token.1.2"_s).value_or(QString()), u"older-linked-token"_s);
        // Sealing replaces the values in place: both tokens keep their positions ahead of lang.
        QCOMPARE(store->keys(), (QStringList{u"token"_s, u"linked_accounts.token.1.2"_s, u"lang"_s}));
    }

    void aSealedValueThatDoesNotOpenCountsAsAbsent_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("key file gone") << u"key"_s;
        QTest::newRow("value tampered") << u"value"_s;
    }
    void aSealedValueThatDoesNotOpenCountsAsAbsent() {
        QFETCH(QString, damage);
        auto store = openStore();
        QVERIFY(finish(store->setToken(u"tok"_s), clock_));
        QVERIFY(finish(store->setUserName(u"N"_s), clock_));
        QVERIFY(*finish(store->write<QString>(u"linked_accounts.token.1.2"_s, u"lt"_s), clock_));
        // The store is closed before its files are changed underneath it, so the damage is found
        // by a store that loads them anew.
        store.reset();

        const QString file = dir_->filePath(u"bexlora.json"_s);
        if (damage == u"key") {
            // The next store's key source finds no file and makes a new key, which cannot open
            // boxes sealed with the old one.
            QVERIFY(QFile::remove(dir_->filePath(u"store.key"_s)));
        } else {
            // Editing through the parser keeps the container valid JSON, so the test reaches the
            // handling of single values and not that of an unreadable file.
            Json j = Json::parse(fileBytes(file).toStdString());
            for (const char* k : {"token", "linked_accounts.token.1.2"}) {
                std::string v = j[k].get<std::string>();
                v[v.size() - 3] = v[v.size() - 3] == 'A' ? 'B' : 'A';
                j[k] = v;
            }
            writeFile(file, QByteArray::fromStdString(j.dump()));
        }
        // QtTest fails the test if an announced message does not arrive, so both values must be
        // reported. The "$" makes this pattern match the session token alone, since the linked key
        // ends in ".1.2".
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"does not open.*token$"_s));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"does not open.*linked_accounts.token.1.2"_s));
        store = openStore();
        QCOMPARE(store->token(), u""_s);  // signed out
        QVERIFY(!store->contains(u"linked_accounts.token.1.2"_s));
        // Only the values that do not open are dropped. The name and the token's server were
        // stored in the clear and must still be there.
        QCOMPARE(store->getUserName(), u"N"_s);
        QCOMPARE(store->getTokenServer(), baseUrl);
        // The store works on with a fresh key.
        QVERIFY(finish(store->setToken(u"new"_s), clock_));
        store = openStore();
        QCOMPARE(store->token(), u"new"_s);
    }

    void anUnreadableFileOpensEmpty_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cut short") << QByteArray(R"({"lang":"ru","theme":)");
        // Valid JSON, but not an object with keys, so it counts as unreadable just like broken
        // text.
        QTest::newRow("a list") << QByteArray("[1,2]");
        QTest::newRow("empty") << QByteArray();
        // The length is given because the bytes contain a zero, at which a plain string literal
        // would be cut off.
        QTest::newRow("binary") << QByteArray("\xff\xfe\x00\x01", 4);
    }
    void anUnreadableFileOpensEmpty() {
        QFETCH(QByteArray, bytes);
        writeFile(dir_->filePath(u"bexlora.json"_s), bytes);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"unreadable, opened empty"_s));
        auto store = openStore();
        QVERIFY(store);
        QVERIFY(store->keys().isEmpty());
        // The unreadable bytes must be set aside unchanged under the .bad name, so that the write
        // below, which creates a new container, does not destroy them.
        QCOMPARE(fileBytes(dir_->filePath(u"bexlora.json.bad"_s)), bytes);
        QVERIFY(finish(store->setLang(u"ru"_s), clock_));
        store = openStore();
        QCOMPARE(store->getLang(), u"ru"_s);
    }

    void aFailedWriteIsReportedAndMemoryKeepsTheValue() {
        // The container's directory cannot be made (a plain file is in the way), even for root.
        const QString notADir = dir_->filePath(u"plain-file"_s);
        writeFile(notADir, "x");
        // The key file goes to the ordinary test folder, so the container's own path is the one
        // thing in the way.
        LocalStorage store(notADir + u"/sub"_s, env_, fileKeys(dir_->path(), clock_));
        // A container that does not exist yet is no error: init() finishes, and the trouble shows
        // at the first write.
        QVERIFY(finish(store.init(), clock_));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"write failed"_s));
        // The fallback is true on purpose: a task that never finished would give true and fail the
        // comparison, so this passes only for a write that completed and reported false.
        QCOMPARE(finish(store.write<QString>(u"lang"_s, u"ru"_s), clock_).value_or(true), false);
        QCOMPARE(store.getLang(), u"ru"_s);
        QCOMPARE(fileBytes(notADir), QByteArray("x"));
    }

    void theStoreRefusesUseBeforeInit() {
        LocalStorage store(dir_->path(), env_, fileKeys(dir_->path(), clock_));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"used before it was opened"_s));
        QCOMPARE(finish(store.write<QString>(u"lang"_s, u"ru"_s), clock_).value_or(true), false);
        // Unlike after a failed write, a refused one leaves nothing in memory either: the language
        // is still the default.
        QCOMPARE(store.getLang(), u"uz"_s);
        QVERIFY(!QFile::exists(dir_->filePath(u"bexlora.json"_s)));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing at link time.
BEXLORA_TEST(LocalStorageTest)
#include "local_storage_test.moc"

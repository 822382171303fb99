/*
 * Checks the linked-accounts repository against a scripted service: a test queues a reply for a
 * method and path, runs one call to its end through the rig, then looks at both the returned value
 * and the request the service recorded. The first tests cover how HTTP statuses and a dead
 * connection turn into a LinkedApiStatus. The next ones cover which token a request carries and
 * that a failure has no effect on the stored session. The last ones cover how answer bodies are
 * read and how request bodies are written.
 */
#include "features/linked_accounts/data/linked_accounts_repository.h"

#include "core/session/session.h"
#include "features/auth/auth_test_support.h"
#include "testkit/test_registry.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

// The enum is a column type in the data table below; QTest carries column values in a QVariant,
// which needs the type known to the meta-type system.
Q_DECLARE_METATYPE(LinkedApiStatus)

namespace {
// The replies come from the tests themselves. repo() resolves the repository through its provider,
// so the tests use the same wiring as the program.
struct RepoRig : authtest::Rig {
    RepoRig() : authtest::Rig(false) {}
    LinkedAccountsRepository& repo() { return container().read(linkedAccountsRepositoryProvider); }
};
}  // namespace

class LinkedAccountsRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // A 404 or 405 means "unsupported" only while the body has no "error" or a null one; with a
    // real "error" the same 404 is an ordinary failure. The message "x" is dropped in the first
    // row and kept in the third, because an unsupported outcome carries no message.
    void failuresAreClassified_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<LinkedApiStatus>("expected");
        QTest::addColumn<QString>("message");
        QTest::newRow("404 without error")
            << 404 << QByteArray(R"({"message":"x"})") << LinkedApiStatus::unsupported << QString();
        QTest::newRow("405 with null error")
            << 405 << QByteArray(R"({"error":null})") << LinkedApiStatus::unsupported << QString();
        QTest::newRow("404 with error") << 404 << QByteArray(R"({"message":"x","error":"gone"})")
                                        << LinkedApiStatus::failed << u"x"_s;
        QTest::newRow("401 without message")
            << 401 << QByteArray(R"({})") << LinkedApiStatus::unauthorized << QString();
        QTest::newRow("401 with message") << 401 << QByteArray(R"({"message":"Unauthenticated."})")
                                          << LinkedApiStatus::unauthorized << u"Unauthenticated."_s;
        QTest::newRow("422 message") << 422 << QByteArray(R"({"message":"Kod noto'g'ri"})") << LinkedApiStatus::failed
                                     << u"Kod noto'g'ri"_s;
    }
    // Sends each row through summary(), so the classification is tested on a whole call and not on
    // classify() alone.
    void failuresAreClassified() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(LinkedApiStatus, expected);
        QFETCH(QString, message);
        RepoRig rig;
        rig.service.reply("GET", u"api/mobile/linked-accounts"_s, Reply::json(status, Json::parse(body)));
        const auto r = rig.run(rig.repo().summary(u"tok-b"_s));
        QVERIFY(r);
        QCOMPARE(r->status, expected);
        // A null QString in the table stands for "no message", since a column cannot hold an
        // optional here. It is turned back into nullopt before comparing.
        QCOMPARE(r->message, message.isNull() ? std::optional<QString>() : std::optional<QString>(message));
        // The body must be present and an object in each row, the one that answered an empty
        // object included.
        QVERIFY(r->body && r->body->is_object());
    }

    // The body gives no text, so the message has to come from the client. Only its presence is
    // checked, which keeps the test independent of the wording.
    void aServerErrorWithoutMessageGivesTheClientsText() {
        RepoRig rig;
        rig.service.reply("POST", u"api/mobile/linked-accounts/link-code"_s, Reply::json(500, Json::object()));
        const auto r = rig.run(rig.repo().mintLinkCode(u"tok"_s));
        QCOMPARE(r->status, LinkedApiStatus::failed);
        QVERIFY(r->message && !r->message->isEmpty());
    }

    void aConnectionErrorIsOffline() {
        RepoRig rig;
        // Closed before the call, so the request meets no listener and there is no HTTP status to
        // classify.
        rig.service.close();
        const auto r = rig.run(rig.repo().logout(u"tok"_s));
        QCOMPARE(r->status, LinkedApiStatus::offline);
    }

    // Every call carries the account's own token and no retry; its 401 signs nobody out.
    void callsSpeakForTheirAccount() {
        RepoRig rig;
        // The token is stored before the session is read, so that there is a logged-in session
        // which the 401 below could wrongly end.
        rig.run(rig.store().setToken(u"active-token"_s));
        (void)rig.container().read(sessionProvider);
        rig.service.reply("GET", u"api/mobile/users/info"_s, Reply::json(401, Json::object()));
        const auto r = rig.run(rig.repo().userInfo(u"other-token"_s));
        QCOMPARE(r->status, LinkedApiStatus::unauthorized);
        // Lets pending work finish first: a retry or a sign-out that is merely queued would
        // otherwise escape the checks below.
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", u"api/mobile/users/info"_s), 1);
        QCOMPARE(rig.service.lastRequest("GET", u"api/mobile/users/info"_s)->header("Authorization"),
                 QByteArray("Bearer other-token"));
        // Both places are checked, the session state in memory and the token in the store, since a
        // sign-out could show in either.
        QVERIFY(rig.container().read(sessionProvider).isLoggedIn);
        QCOMPARE(rig.store().token(), u"active-token"_s);
    }

    // A picture address gets no token, not even the active one, and a failure is not retried.
    void avatarsComeWithoutAnyToken() {
        RepoRig rig;
        rig.run(rig.store().setToken(u"active-token"_s));
        // Width and height differ, so a picture read with its sides swapped would not pass the
        // size check.
        QImage red(3, 2, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(red.save(&buffer, "PNG"));
        // avatar() takes a full address rather than a path under the API, so the test builds one
        // on the scripted service.
        const QString url = rig.service.baseUrl() + u"avatars/a.png"_s;

        rig.service.reply("GET", u"avatars/a.png"_s, Reply::text(200, png, "image/png"));
        const auto image = rig.run(rig.repo().avatar(url));
        QVERIFY(image && image->isSuccess());
        QCOMPARE(image->data().size(), QSize(3, 2));
        QCOMPARE(image->data().pixelColor(1, 1), QColor(Qt::red));
        // An active token is in the store at this point, so a missing header shows that the call
        // left it out and not that there was none to send.
        QVERIFY(!rig.service.lastRequest("GET", u"avatars/a.png"_s)->hasHeader("Authorization"));

        // A 200 whose bytes are no picture is still a success, with a null image. Callers
        // therefore have to check isNull() as well as isSuccess().
        rig.service.reply("GET", u"avatars/a.png"_s, Reply::text(200, "no picture"));
        const auto notAPicture = rig.run(rig.repo().avatar(url));
        QVERIFY(notAPicture && notAPicture->isSuccess() && notAPicture->data().isNull());

        // Forgets the two requests made above, so the count at the end covers the failing fetch
        // alone: 1 means no retry after the 502.
        rig.service.clearRequests();
        rig.service.reply("GET", u"avatars/a.png"_s, Reply::empty(502));
        const auto failed = rig.run(rig.repo().avatar(url));
        QVERIFY(failed && failed->isFailure());
        rig.tc->settle();
        QCOMPARE(rig.service.count("GET", u"avatars/a.png"_s), 1);
    }

    // Covers loosely typed answers: numbers sent as text, text sent as numbers, and fields that
    // are absent.
    void answersAreRead() {
        RepoRig rig;
        // The replies are served in this order: no "data", "data" without "code", then a numeric
        // code. The expected values in the loop follow the same order, so the two lists must be
        // changed together.
        rig.service.sequence("POST", u"api/mobile/linked-accounts/link-code"_s,
                             {Reply::json(200, Json::object()), Reply::json(200, Json{{"data", Json::object()}}),
                              Reply::json(200, Json{{"data", {{"code", 123456}}}})});
        for (const std::optional<QString>& expected :
             {std::optional<QString>(), std::optional<QString>(), std::optional<QString>(u"123456"_s)}) {
            const auto r = rig.run(rig.repo().mintLinkCode(u"p"_s));
            // A missing code is not a failure: the status stays ok and data is none. The number
            // 123456 arrives as the text "123456".
            QCOMPARE(r->status, LinkedApiStatus::ok);
            QCOMPARE(r->data, expected);
        }

        // "user_type" stands in two places with different values, which shows that the one at the
        // top of the body wins: OWNER, not seller. The id "9" is text and is read as the number 9.
        rig.service.reply("GET", u"api/mobile/users/info"_s,
                          Reply::json(200, Json::parse(R"({"user_type":"OWNER","data":{"id":"9","name":"B",
                                                          "phone_number":"+998907654321","user_type":"seller"}})")));
        const auto info = rig.run(rig.repo().userInfo(u"t"_s));
        QVERIFY(info->data);
        QCOMPARE(info->data->id, 9);
        QCOMPARE(info->data->userType, std::optional<QString>(u"OWNER"_s));
        QCOMPARE(info->data->image, std::optional<QString>());

        // The new primary's id comes as the text "12" and must be read as the number 12.
        rig.service.reply("POST", u"api/mobile/linked-accounts/promote"_s,
                          Reply::json(200, Json{{"data", {{"primary_user_id", "12"}}}}));
        const auto promoted = rig.run(rig.repo().promote(u"t"_s, u"install"_s, 4));
        QCOMPARE(promoted->data, std::optional<qint64>(12));
        const Json sent = rig.service.lastRequest("POST", u"api/mobile/linked-accounts/promote"_s)->json();
        // Comparing the dumped text pins more than the values: the order of the keys, and that the
        // previous primary goes out as the number 4 rather than as text.
        QCOMPARE(QByteArray::fromStdString(sent.dump()),
                 QByteArray(R"({"install_id":"install","previous_primary_id":4})"));

        // The scripted path is a pattern with {id}, and the recorded request holds the real path,
        // so the last check shows that the user id 31 was put into it.
        rig.service.reply("DELETE", u"api/mobile/linked-accounts/{id}"_s, Reply::json(200, Json::object()));
        QCOMPARE(rig.run(rig.repo().revoke(u"t"_s, 31))->status, LinkedApiStatus::ok);
        QCOMPARE(rig.service.lastRequest("DELETE", u"api/mobile/linked-accounts/{id}"_s)->path,
                 u"api/mobile/linked-accounts/31"_s);
    }

    void theLinkSignIn() {
        RepoRig rig;
        // The sign-in succeeds while the linking does not. The result is a success with a token,
        // linked is false and linkError holds the reason, so a caller must look at linked and not
        // just at isSuccess().
        rig.service.reply("POST", u"api/mobile/login"_s,
                          Reply::json(200, Json::parse(R"({"data":{"token":"n","user":{"id":5},"linked":false,
                                                          "link_error":"link_code_invalid"}})")));
        const auto r = rig.run(rig.repo().loginWithLinkCode(u"inst"_s, u"777"_s, u"pw"_s, u"901234567"_s));
        QVERIFY(r && r->isSuccess());
        QCOMPARE(r->data().linked, std::optional<bool>(false));
        QCOMPARE(r->data().linkError, std::optional<QString>(u"link_code_invalid"_s));
        QCOMPARE(r->data().response.token, std::optional<QString>(u"n"_s));
        const auto sent = rig.service.lastRequest("POST", u"api/mobile/login"_s);
        // The nine digits 901234567 go out as +998901234567. The text comparison also fixes the
        // order of the keys.
        QCOMPARE(
            QByteArray::fromStdString(sent->json().dump()),
            QByteArray(
                R"({"phone_number":"+998901234567","password":"pw","fcm_token":"","link_code":"777","install_id":"inst"})"));
        QVERIFY(!sent->hasHeader("Authorization"));

        // A 200 with an array for a body cannot be read as a sign-in, so it becomes a failure in
        // spite of its status.
        rig.service.reply("POST", u"api/mobile/login"_s, Reply::json(200, Json::array()));
        const auto bad = rig.run(rig.repo().loginWithLinkCode(u"i"_s, u"c"_s, u"p"_s, u"901234567"_s));
        QVERIFY(bad->isFailure());
        QCOMPARE(bad->failure().kind, ApiFailureKind::unknown);
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class has no meta-object code to link.
BEXLORA_TEST(LinkedAccountsRepositoryTest)
#include "linked_accounts_repository_test.moc"

/*
 * Checks the shop chat's REST client against a service whose replies each test sets up beforehand.
 * A test builds a ChatRig, signs in, registers a reply for a method and route, runs a repository
 * call to its end, then looks at the result and at the request the service recorded. Two tables
 * drive the bulk of it: one lists calls with the request they must produce, the other lists
 * answers with the result they must give. The remaining tests cover the reading of bodies, the
 * multipart photo form, and an answer that arrives after the repository is gone.
 */
#include "features/shop_chat/data/shop_chat_repository.h"

#include "core/shop/shop_test_support.h"
#include "devserver/demo/sheet_reader.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <optional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using testkit::Reply;

namespace {

// The repository is read from the rig's container instead of being built here, so it lives and
// goes with that container; the late-answer test below depends on this. Demo and realtime are both
// off.
struct ChatRig : shoptest::Rig {
    ChatRig() : shoptest::Rig(shoptest::RigOptions{.demo = false, .realtime = false}) {}
    ShopChatRepository& repository() { return container().read(shopChatRepositoryProvider); }
    std::string bodyOf(QByteArrayView method, const QString& route) const {
        // The fallback text is not valid JSON, so a request that never went out cannot match an
        // expected body.
        const auto r = service.lastRequest(method, route);
        return r ? r->json().dump() : std::string("<none>");
    }
};

// One call: what it sends, and whether its answer reads into a value.
struct ChatCall {
    // Names the row in a failure, since one test function runs the whole table. The route below is
    // the pattern the reply is registered under, such as "shops/{s}/chats", while the path is the
    // concrete one that was sent, such as "shops/3/chats".
    const char* name;
    QByteArray method;
    QString route;
    QString path;
    std::string body;  // compact JSON; empty: no body checked
    QString query;
    std::function<bool(ShopChatRepository&, ChatRig&)> run;  // true on success
};

// Keeps what a call ended with, whenever it ends.
template <class T>
QCoro::Task<void> chatKeepEnd(QCoro::Task<ShopChatResult<T>> task, std::shared_ptr<std::optional<bool>> succeeded) {
    // Both parameters are taken by value, so the suspended coroutine itself holds the task and a
    // share of the flag, and neither depends on the caller's locals. The flag has three states:
    // empty while the call runs, then true or false.
    const ShopChatResult<T> result = co_await std::move(task);
    *succeeded = result.isSuccess();
}

// Starts one call whose end is kept in the flag.
using ChatStart = std::function<QCoro::Task<void>(ShopChatRepository&, std::shared_ptr<std::optional<bool>>)>;

// Runs one call to its end and reduces its result to a yes or no, which lets calls with different
// result types share one table.
template <class T>
bool chatOk(ChatRig& rig, QCoro::Task<ShopChatResult<T>> task) {
    // What the rig hands back can itself be empty, so it is tested before the result inside it.
    const auto result = rig.run(std::move(task));
    // The last term asks whether data is present, not what it holds: a ShopChatResult<bool>
    // carrying false would still pass here.
    return result && result->isSuccess() && result->data;
}

}  // namespace

// Qt needs the type registered to store it in a test data column and fetch it again. This
// specializes a Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(ChatStart)

class ShopChatRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // Every call's method, path, query and body as the service expects them.
    void callsSendWhatTheServiceExpects() {
        // The ids differ within a row so that swapped arguments show up in the path. That matters
        // because every id is a qint64 and the order varies: messages(3, 8, …) takes the shop
        // first, while info(8, 40, 3) takes the chat first and the shop last, and both must give
        // "shops/3/chats/8".
        const QList<ChatCall> calls{
            {"preview",
             "GET",
             u"api/mobile/chat-invitations/{i}/preview"_s,
             u"api/mobile/chat-invitations/5/preview"_s,
             {},
             u"shop_id=3"_s,
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.preview(5, 3)); }},
            {"preview without shop",
             "GET",
             u"api/mobile/chat-invitations/{i}/preview"_s,
             u"api/mobile/chat-invitations/5/preview"_s,
             {},
             QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.preview(5, std::nullopt)); }},
            {"agreed accept", "POST", u"api/mobile/chat-invitations/{i}/accept"_s,
             u"api/mobile/chat-invitations/5/accept"_s, R"({"shop_id":3,"terms_version":"v1","platform":"desktop"})",
             QString(),
             [](ShopChatRepository& r, ChatRig& g) {
                 // An absent basis and token leave their keys out of the body altogether; they are
                 // not sent as null. "platform" is expected although no argument carries it.
                 return chatOk(g, r.accept(5, std::nullopt, std::nullopt, 3, u"v1"_s));
             }},
            {"accept with a basis", "POST", u"api/mobile/chat-invitations/{i}/accept"_s,
             u"api/mobile/chat-invitations/5/accept"_s,
             R"({"terms_version":"v2","opening_basis":"mine","opening_token":"t","platform":"desktop"})", QString(),
             [](ShopChatRepository& r, ChatRig& g) {
                 // The reverse case: without a shop there is no "shop_id" key, and the basis and
                 // token stand between the terms version and the platform.
                 return chatOk(g, r.accept(5, u"mine"_s, u"t"_s, std::nullopt, u"v2"_s));
             }},
            {"decline, empty reason", "POST", u"api/mobile/chat-invitations/{i}/decline"_s,
             u"api/mobile/chat-invitations/5/decline"_s, "{}", QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.decline(5, QString())); }},
            {"decline with a reason", "POST", u"api/mobile/chat-invitations/{i}/decline"_s,
             u"api/mobile/chat-invitations/5/decline"_s, R"({"reason":"Tanimayman"})", QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.decline(5, u"Tanimayman"_s)); }},
            {"link preview",
             "GET",
             u"api/mobile/shops/{s}/chats/{c}/links/{l}/preview"_s,
             u"api/mobile/shops/3/chats/8/links/2/preview"_s,
             {},
             QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.linkPreview(8, 2, 3)); }},
            {"accept link", "POST", u"api/mobile/shops/{s}/chats/{c}/links/{l}/accept"_s,
             u"api/mobile/shops/3/chats/8/links/2/accept"_s, R"({"opening_token":"t"})", QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.acceptLink(8, 2, std::nullopt, u"t"_s, 3)); }},
            {"decline link", "POST", u"api/mobile/shops/{s}/chats/{c}/links/{l}/decline"_s,
             u"api/mobile/shops/3/chats/8/links/2/decline"_s, "null", QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.declineLink(8, 2, 3)); }},
            {"info",
             "GET",
             u"api/mobile/shops/{s}/chats/{c}/messages/{m}/info"_s,
             u"api/mobile/shops/3/chats/8/messages/40/info"_s,
             {},
             QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.info(8, 40, 3)); }},
            {"changes",
             "GET",
             u"api/mobile/shops/{s}/chats/{c}/messages/{m}/changes"_s,
             u"api/mobile/shops/3/chats/8/messages/40/changes"_s,
             {},
             QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.changes(8, 40, 3)); }},
            {"chats",
             "GET",
             u"api/mobile/shops/{s}/chats"_s,
             u"api/mobile/shops/3/chats"_s,
             {},
             QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.chats(3)); }},
            {"entry",
             "GET",
             u"api/mobile/shops/{s}/chats/entry"_s,
             u"api/mobile/shops/3/chats/entry"_s,
             {},
             u"type=supplier&id=12"_s,
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.entry(3, u"supplier"_s, 12)); }},
            {"summary",
             "GET",
             u"api/mobile/shops/{s}/chats/{c}"_s,
             u"api/mobile/shops/3/chats/8"_s,
             {},
             QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.summary(3, 8)); }},
            {"newest messages",
             "GET",
             u"api/mobile/shops/{s}/chats/{c}/messages"_s,
             u"api/mobile/shops/3/chats/8/messages"_s,
             {},
             u"limit=30"_s,
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.messages(3, 8, 30, std::nullopt)); }},
            {"older messages",
             "GET",
             u"api/mobile/shops/{s}/chats/{c}/messages"_s,
             u"api/mobile/shops/3/chats/8/messages"_s,
             {},
             u"limit=30&cursor=c2"_s,
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.messages(3, 8, 30, u"c2"_s)); }},
            {"send text", "POST", u"api/mobile/shops/{s}/chats/{c}/messages"_s,
             u"api/mobile/shops/3/chats/8/messages"_s, R"({"client_id":"u-1","body":"hi","reply_to_id":null})",
             QString(),
             [](ShopChatRepository& r, ChatRig& g) {
                 // Unlike the optional fields of accept, a missing reply is written out as an
                 // explicit null.
                 return chatOk(g, r.sendText(3, 8, u"u-1"_s, u"hi"_s, std::nullopt));
             }},
            {"send a reply", "POST", u"api/mobile/shops/{s}/chats/{c}/messages"_s,
             u"api/mobile/shops/3/chats/8/messages"_s, R"({"client_id":"u-2","body":"ok","reply_to_id":41})", QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.sendText(3, 8, u"u-2"_s, u"ok"_s, 41)); }},
            {"read", "POST", u"api/mobile/shops/{s}/chats/{c}/read"_s, u"api/mobile/shops/3/chats/8/read"_s,
             R"({"message_ids":[41,42]})", QString(),
             [](ShopChatRepository& r, ChatRig& g) {
                 // The ids travel together in one request as an array, in the order given.
                 return chatOk(g, r.markRead(3, 8, {41, 42}));
             }},
            {"listened", "POST", u"api/mobile/shops/{s}/chats/{c}/attachments/{a}/listened"_s,
             u"api/mobile/shops/3/chats/8/attachments/77/listened"_s, "null", QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.markListened(3, 8, 77)); }},
            {"mode", "PATCH", u"api/mobile/shops/{s}/chats/{c}/settings"_s, u"api/mobile/shops/3/chats/8/settings"_s,
             R"({"mode":"supplier"})", QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.setMode(3, 8, u"supplier"_s)); }},
            {"mute", "PATCH", u"api/mobile/shops/{s}/chats/{c}/settings"_s, u"api/mobile/shops/3/chats/8/settings"_s,
             R"({"muted_until":"2025-03-07T17:30:00Z"})", QString(),
             [](ShopChatRepository& r, ChatRig& g) {
                 // The expected text has whole seconds and a trailing Z. The next row shows that
                 // unmuting sends the key with null, since leaving it out would not tell the
                 // service to clear anything.
                 return chatOk(g, r.setMute(3, 8, QDateTime(QDate(2025, 3, 7), QTime(17, 30), Qt::UTC)));
             }},
            {"unmute", "PATCH", u"api/mobile/shops/{s}/chats/{c}/settings"_s, u"api/mobile/shops/3/chats/8/settings"_s,
             R"({"muted_until":null})", QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.setMute(3, 8, std::nullopt)); }},
            {"share photos", "POST", u"api/mobile/shops/{s}/chats/{c}/share-photos"_s,
             u"api/mobile/shops/3/chats/8/share-photos"_s, R"({"message_id":41})", QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.sharePhotos(3, 8, 41)); }},
            {"delete",
             "DELETE",
             u"api/mobile/shops/{s}/chats/{c}/messages/{m}"_s,
             u"api/mobile/shops/3/chats/8/messages/41"_s,
             {},
             QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.deleteMessage(3, 8, 41)); }},
            {"report", "POST", u"api/mobile/shops/{s}/chats/{c}/messages/{m}/report"_s,
             u"api/mobile/shops/3/chats/8/messages/41/report"_s, R"({"reason":"spam"})", QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.report(3, 8, 41, u"spam"_s)); }},
            {"action", "POST", u"api/mobile/shops/{s}/chats/{c}/messages/{m}/actions/{k}"_s,
             u"api/mobile/shops/3/chats/8/messages/41/actions/accept"_s, R"({"reason":null,"expected_version":2})",
             QString(),
             [](ShopChatRepository& r, ChatRig& g) {
                 // The reason is given but empty, and must go out as null. Decline treats the same
                 // input differently: its row with an empty reason expects the key to be missing,
                 // so the body is "{}".
                 return chatOk(g, r.runAction(3, 8, 41, u"accept"_s, QString(), 2));
             }},
            {"action key as one segment", "POST", u"api/mobile/shops/{s}/chats/{c}/messages/{m}/actions/{k}"_s,
             u"api/mobile/shops/3/chats/8/messages/41/actions/a%2Fb"_s, R"({"reason":"late","expected_version":null})",
             QString(),
             [](ShopChatRepository& r, ChatRig& g) {
                 // The slash in the key must be sent as %2F. Left as it is, "a/b" would add a path
                 // segment, giving ".../actions/a/b" in place of ".../actions/a%2Fb".
                 return chatOk(g, r.runAction(3, 8, 41, u"a/b"_s, u"late"_s, std::nullopt));
             }},
            {"invitations",
             "GET",
             u"api/mobile/chat-invitations"_s,
             u"api/mobile/chat-invitations"_s,
             {},
             QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.invitations()); }},
            {"invite", "POST", u"api/mobile/shops/{s}/chat-invitations"_s, u"api/mobile/shops/3/chat-invitations"_s,
             R"({"counterparty_type":"client","counterparty_id":12})", QString(),
             [](ShopChatRepository& r, ChatRig& g) { return chatOk(g, r.invite(3, u"client"_s, 12)); }},
        };
        // Several rows share a method and route, for example the newest and older messages or
        // mode, mute and unmute. A new rig for each row keeps one row's recorded request from
        // being taken for another's.
        for (const ChatCall& call : calls) {
            ChatRig rig;
            rig.signIn();
            // The same null data answers every row, and chatOk asks for a value, so each reader
            // has to turn null into some value: a list, a summary, an id or a bool.
            rig.service.reply(call.method, call.route, Reply::json(200, Json{{"success", true}, {"data", Json()}}));
            ShopChatRepository& repository = rig.repository();
            QVERIFY2(call.run(repository, rig), call.name);
            const std::optional<testkit::Request> sent = rig.service.lastRequest(call.method, call.route);
            QVERIFY2(sent, call.name);
            QCOMPARE(sent->path, call.path);
            // Decoded text keeps the expected strings readable, and their order counts: "limit"
            // comes before "cursor". A row with an empty query does check that nothing was sent
            // there.
            QCOMPARE(sent->query.toString(QUrl::FullyDecoded), call.query);
            // An empty expected body means no check, as the GET and DELETE rows use it; the text
            // "null" is compared like any other. The comparison is between strings, so the order
            // of keys matters too.
            if (!call.body.empty()) QCOMPARE(rig.bodyOf(call.method, call.route), call.body);
        }
    }

    // Success only without error and message, at status 200; "success" true makes any answer
    // 200, and "success" false fails even at 200.
    void resultRule_data() {
        // Qt Test calls resultRule once for each row added here, and the QFETCH names and types
        // there must match these columns.
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<bool>("success");
        // The status the result reports, which can differ from the one the service sent.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");  // "*": any text
        // There is no "success" key here: a plain 200 with neither error nor message is enough.
        QTest::newRow("data alone") << Reply::json(200, Json{{"data", {{"chat_id", 4}}}}) << true << 200 << QString()
                                    << QString();
        // The flag turns the reported status from 201 into 200, which isSuccess() requires. In the
        // next row the same data comes without the flag, so the status stays 201 and the call
        // fails.
        QTest::newRow("success at 201") << Reply::json(201, Json{{"success", true}, {"data", {{"chat_id", 4}}}}) << true
                                        << 200 << QString() << QString();
        QTest::newRow("201 without success")
            << Reply::json(201, Json{{"data", {{"chat_id", 4}}}}) << false << 201 << QString() << u"*"_s;
        QTest::newRow("success false at 200")
            << Reply::json(200, Json{{"success", false}}) << false << 200 << QString() << u"*"_s;
        QTest::newRow("success false with text") << Reply::json(200, Json{{"success", false}, {"message", "Yo'q"}})
                                                 << false << 200 << QString() << u"Yo'q"_s;
        // The data is readable and the status is 200, but a message alone makes the call a
        // failure, and its data must then be absent.
        QTest::newRow("a message at 200") << Reply::json(200, Json{{"message", "Diqqat"}, {"data", {{"chat_id", 4}}}})
                                          << false << 200 << QString() << u"Diqqat"_s;
        QTest::newRow("machine code") << Reply::json(409, Json{{"success", false},
                                                               {"error", "opening_changed"},
                                                               {"message", "O'zgardi"}})
                                      << false << 409 << u"opening_changed"_s << u"O'zgardi"_s;
        // The error may also be an object, whose "code" is then taken as the machine code. As no
        // message came, the result must supply a text of its own.
        QTest::newRow("code in an object") << Reply::json(422, Json{{"error", {{"code", "opening_basis_required"}}}})
                                           << false << 422 << u"opening_basis_required"_s << u"*"_s;
        QTest::newRow("server error without body") << Reply::empty(500) << false << 500 << QString() << u"*"_s;
        // The connection drops without a response, so there is no HTTP status to report and 0
        // stands in its place.
        QTest::newRow("no answer") << Reply::disconnect() << false << 0 << QString() << u"*"_s;
    }
    void resultRule() {
        QFETCH(Reply, answer);
        QFETCH(bool, success);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(QString, message);
        ChatRig rig;
        rig.signIn();
        rig.service.reply("POST", u"api/mobile/chat-invitations/{i}/accept"_s, answer);
        // Accept suits this table because its data is a single number: "chat_id" 4 in the body
        // must come out as the value 4.
        const auto result = rig.run(rig.repository().accept(5, std::nullopt, std::nullopt, 3, u"v1"_s));
        QVERIFY(result);
        QCOMPARE(result->isSuccess(), success);
        QCOMPARE(result->status, status);
        // An absent code and an empty one compare equal here, so rows without a code use an empty
        // string.
        QCOMPARE(result->error.value_or(QString()), error);
        if (message == u"*")
            QVERIFY(result->message && !result->message->isEmpty());
        else
            QCOMPARE(result->message.value_or(QString()), message);
        // Data is present exactly when the call succeeded, including the rows where a failed
        // answer did carry data.
        QCOMPARE(result->data.has_value(), success);
        if (success) QCOMPARE(*result->data, 4);
    }

    // What the readers make of the answers the thread and the sheets use.
    void answersRead() {
        ChatRig rig;
        rig.signIn();
        rig.service.reply("GET", u"api/mobile/shops/{s}/chats/{c}/messages"_s,
                          Reply::json(200, Json::parse(R"({"data": [{"id": 9, "kind": "sale"}, {"id": 8}],
                                                           "next_cursor": "8", "first_unread_id": 9})")));
        const auto page = rig.run(rig.repository().messages(3, 8, 30, std::nullopt));
        QVERIFY(page && page->isSuccess());
        // The second message has nothing but an id and must still be read; missing fields do not
        // drop it from the page.
        QCOMPARE(page->data->messages.size(), 2);
        QCOMPARE(page->data->messages[0].kind, u"sale"_s);
        QCOMPARE(page->data->nextCursor, u"8"_s);
        QCOMPARE(page->data->firstUnreadId, 9);

        rig.service.reply(
            "GET", u"api/mobile/shops/{s}/chats/{c}/messages/{m}/changes"_s,
            Reply::json(200, Json::parse(R"({"data": [{"action": "b"}, {"action": "a", "before": 3}]})")));
        const auto changes = rig.run(rig.repository().changes(8, 40, 3));
        QVERIFY(changes && changes->isSuccess());
        QCOMPARE(changes->data->size(), 2);
        // The changes keep the order of the answer, "b" before "a", with no sorting by the reader.
        QCOMPARE(changes->data->at(0).action, u"b"_s);
        // The body gives "before" as the bare number 3. The reader is expected to yield an empty
        // collection for it, and the rest of the list still reads.
        QVERIFY(changes->data->at(1).before->empty());

        rig.service.reply("GET", u"api/mobile/shops/{s}/chats/{c}/links/{l}/preview"_s,
                          Reply::json(200, Json::parse(R"({"success": true, "data": {"agreed": true,
                                                           "opening_token": "t9", "terms_version": "v3"}})")));
        const auto preview = rig.run(rig.repository().linkPreview(8, 2, 3));
        QVERIFY(preview && preview->isSuccess());
        QVERIFY(preview->data->agreed);
        QCOMPARE(preview->data->openingToken, u"t9"_s);
        QCOMPARE(preview->data->termsVersion, u"v3"_s);

        rig.service.reply("POST", u"api/mobile/shops/{s}/chats/{c}/messages/{m}/actions/{k}"_s,
                          Reply::json(200, Json::parse(R"({"success": true, "data": {"changed": true,
                                                           "notice": "Boshqa", "message": {"id": 41}}})")));
        const auto action = rig.run(rig.repository().runAction(3, 8, 41, u"accept"_s, std::nullopt, 1));
        QVERIFY(action && action->isSuccess());
        // The names differ between the body and the outcome: "changed" becomes messageChanged,
        // "notice" becomes message, and the object under "message" becomes updated.
        QVERIFY(action->data->messageChanged);
        QCOMPARE(action->data->message, u"Boshqa"_s);
        QCOMPARE(action->data->updated->id, 41);
    }

    // A request still out when the repository's container goes (a page closed, a test torn
    // down) answers later: the call ends as a failure and reads nothing of what went with it.
    void anAnswerAfterTheRepositoryWentIsDropped_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("route");
        // The three calls return different result types, so a column cannot hold them directly.
        // Each is wrapped by chatKeepEnd into a Task<void> that reports through the flag.
        QTest::addColumn<ChatStart>("start");
        // Listing and sending share this route and differ only by method, which is why the method
        // has its own column.
        const QString messages = u"api/mobile/shops/{s}/chats/{c}/messages"_s;
        QTest::newRow("messages") << QByteArray("GET") << messages
                                  << ChatStart([](ShopChatRepository& r, std::shared_ptr<std::optional<bool>> end) {
                                         return chatKeepEnd(r.messages(3, 8, 30, std::nullopt), std::move(end));
                                     });
        QTest::newRow("text") << QByteArray("POST") << messages
                              << ChatStart([](ShopChatRepository& r, std::shared_ptr<std::optional<bool>> end) {
                                     return chatKeepEnd(r.sendText(3, 8, u"u-1"_s, u"Salom"_s, std::nullopt),
                                                        std::move(end));
                                 });
        QTest::newRow("action") << QByteArray("POST") << u"api/mobile/shops/{s}/chats/{c}/messages/{m}/actions/{k}"_s
                                << ChatStart([](ShopChatRepository& r, std::shared_ptr<std::optional<bool>> end) {
                                       return chatKeepEnd(r.runAction(3, 8, 41, u"accept"_s, std::nullopt, 1),
                                                          std::move(end));
                                   });
    }
    void anAnswerAfterTheRepositoryWentIsDropped() {
        QFETCH(QByteArray, method);
        QFETCH(QString, route);
        QFETCH(ChatStart, start);
        ChatRig rig;
        rig.signIn();
        // The body claims success and carries fields for a stored message as well as for an
        // action, so that in those rows the failure has to come from the repository being gone and
        // not from the answer.
        const Json answer =
            Json::parse(R"({"success": true, "data": {"id": 41, "changed": true, "message": {"id": 41}}})");
        rig.service.reply(method, route, Reply::json(200, answer).after(1000));
        auto ended = std::make_shared<std::optional<bool>>();
        QCoro::Task<void> running = start(rig.repository(), ended);
        // The request must have reached the service before the reset below; otherwise nothing
        // would be in flight and the late answer would not be tested.
        QVERIFY(testkit::waitFor([&] { return rig.service.count(method, route) == 1; }));
        rig.tc.reset();
        // The reply is held back by 1000 on the service's clock, so advancing by the same amount
        // releases it, and it does so after the reset.
        rig.serviceClock.advance(1000);
        QVERIFY(testkit::waitFor([&] { return ended->has_value(); }));
        // The first star reaches the optional and the second the bool in it. With one star less,
        // this would ask whether the call is still running.
        QVERIFY(!**ended);
    }

    // Photos go as one multipart form; an unreadable one stops the send before anything goes out.
    void photos() {
        ChatRig rig;
        rig.signIn();
        QTemporaryDir dir;
        const QString path = dir.filePath(u"shelf.png"_s);
        QFile file(path);
        // The file needs to be readable but not a real picture: the width and height sent are the
        // 640 and 480 passed in the call.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PNGDATA");
        file.close();
        const QString route = u"api/mobile/shops/{s}/chats/{c}/messages"_s;
        rig.service.reply("POST", route, Reply::json(200, Json{{"success", true}, {"data", {{"id", 50}}}}));
        // Starts below zero so that even a report of 0 bytes sent counts as progress.
        qint64 progress = -1;
        const auto sent = rig.run(rig.repository().sendPhotos(3, 8, u"u-9"_s, {{path, 640, 480}}, u"Mana"_s, 41,
                                                              [&progress](qint64 done, qint64) { progress = done; }));
        QVERIFY(sent && sent->isSuccess());
        QCOMPARE(sent->data->id, 50);
        QVERIFY2(progress >= 0, "no upload progress reported");
        const auto request = rig.service.lastRequest("POST", route);
        QVERIFY(request);
        QStringList parts;
        // Each part becomes "name=value", with the file name standing in for the bytes of a photo.
        // The list is then compared in order: the text fields come first, then the photo with its
        // width and height.
        for (const devserver::DemoFormPart& p :
             devserver::demoFormParts(request->header("Content-Type"), request->body))
            parts << p.name + u'=' + (p.fileName.isEmpty() ? QString::fromUtf8(p.data) : p.fileName);
        QCOMPARE(parts, (QStringList{u"client_id=u-9"_s, u"caption=Mana"_s, u"reply_to_id=41"_s,
                                     u"photos[]=shelf.png"_s, u"widths[]=640"_s, u"heights[]=480"_s}));

        // This file was never created, so reading it fails. The result has the status 0 of a call
        // without an answer, and its message names the file.
        const auto refused = rig.run(
            rig.repository().sendPhotos(3, 8, u"u-10"_s, {{dir.filePath(u"gone.jpg"_s)}}, QString(), std::nullopt));
        QVERIFY(refused && !refused->isSuccess());
        QCOMPARE(refused->status, 0);
        QVERIFY(refused->message->contains(u"gone.jpg"_s));
        // The count is still the 1 from the successful send above, which shows that the refused
        // call sent no request.
        QCOMPARE(rig.service.count("POST", route), 1);
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so the moc output is included below, after the
// full class definition.
BEXLORA_TEST(ShopChatRepositoryTest)
#include "shop_chat_repository_test.moc"

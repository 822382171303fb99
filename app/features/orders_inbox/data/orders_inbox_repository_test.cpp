/*
 * Runs OrdersInboxRepository against a Rig whose service gives prepared replies, and checks both
 * directions: the path, query and body that went out, and the value or failure that came back.
 * Each test makes its own Rig, signs in, registers the reply and only then runs the coroutine, so
 * no state passes from one test or data row to the next. Where a row needs an absent value it
 * holds a mark, such as "-", which the test turns into std::nullopt before the call. Tests of
 * failures announce the expected debug message before they run the request.
 */
#include "features/orders_inbox/data/orders_inbox_repository.h"

#include "features/orders_inbox/orders_inbox_test_support.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace ordersinboxtest;

class OrdersInboxRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    void incomingQuery_data() {
        QTest::addColumn<QString>("status");  // "-": none
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("none") << u"-"_s << 2 << QStringList{u"page=2"_s};
        // Unlike the row above, the status is given here but holds no text; it is left out of the
        // query all the same.
        QTest::newRow("empty") << QString() << 1 << QStringList{u"page=1"_s};
        // The sent list is compared in order, so "status" has to go out before "page".
        QTest::newRow("several") << u"pending,accepted"_s << 3
                                 << QStringList{u"status=pending,accepted"_s, u"page=3"_s};
    }
    void incomingQuery() {
        QFETCH(QString, status);
        QFETCH(int, page);
        QFETCH(QStringList, sent);
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", incomingRoute, Reply::json(200, Json{{"data", Json::array()}}));
        const std::optional<QString> asked = status == u"-" ? std::nullopt : std::optional<QString>(status);
        const auto result = rig.run(rig.repository().incoming(page, 3, asked));
        QVERIFY(result->isSuccess());
        QCOMPARE(rig.service.lastRequest("GET", incomingRoute)->path, u"api/mobile/shops/3/user-orders/incoming"_s);
        QCOMPARE(rig.queryOf("GET", incomingRoute), sent);
    }

    void incomingReads_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<qint64>>("ids");  // -1: an order without id
        QTest::addColumn<int>("lastPage");
        // Without "meta" the page keeps its default last page, 1.
        QTest::newRow("no meta") << R"({"data":[{"id":5}]})"_ba << QList<qint64>{5} << 1;
        QTest::newRow("last page") << R"({"data":[],"meta":{"last_page":3}})"_ba << QList<qint64>{} << 3;
        // The last page is read from text as well, and an absent "data" is an empty page, not an
        // error.
        QTest::newRow("as text") << R"({"meta":{"last_page":"2"}})"_ba << QList<qint64>{} << 2;
        QTest::newRow("not a number") << R"({"data":[],"meta":{"last_page":"many"}})"_ba << QList<qint64>{} << 1;
        // A list has no "last_page" to look up, so the fallback 1 is used.
        QTest::newRow("meta not an object") << R"({"meta":[4]})"_ba << QList<qint64>{} << 1;
        // 7, "x" and null are skipped, while {"status":"pending"} is an object and stays as an
        // order without id. Five elements thus give two orders, read as 8 and -1.
        QTest::newRow("elements that are not objects")
            << R"({"data":[7,{"id":8},"x",{"status":"pending"},null]})"_ba << QList<qint64>{8, -1} << 1;
        // The order inside a bare list is not picked up: the answer must be an object for "data"
        // to be found.
        QTest::newRow("not an object") << R"([{"id":1}])"_ba << QList<qint64>{} << 1;
    }
    void incomingReads() {
        QFETCH(QByteArray, body);
        QFETCH(QList<qint64>, ids);
        QFETCH(int, lastPage);
        Rig rig;
        rig.signIn();
        // The body is sent as written, typed as JSON, so that each row decides the exact shape the
        // parser meets.
        rig.service.reply("GET", incomingRoute, Reply::text(200, body, "application/json"));
        const auto result = rig.run(rig.repository().incoming(1, 3, std::nullopt));
        QVERIFY(result->isSuccess());
        QList<qint64> read;
        for (const UserOrder& o : result->data().items) read << o.id.value_or(-1);
        QCOMPARE(read, ids);
        QCOMPARE(result->data().lastPage, lastPage);
    }

    void dataAsAnObjectFails() {
        Rig rig;
        rig.signIn();
        // The nested braces make "data" the object {"id":1}. Unlike an absent "data", this is a
        // ParseError rather than an empty page.
        rig.service.reply("GET", incomingRoute, Reply::json(200, Json{{"data", {{"id", 1}}}}));
        // Has to stand before the call that logs the message. QtTest also fails the test if no
        // such message comes, so this checks the logging too.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Parse error: "_s));
        const auto result = rig.run(rig.repository().incoming(1, 3, std::nullopt));
        QVERIFY(result->isFailure());
        // The caller sees a ParseError as kind unknown with the general message; what was wrong
        // with the body is not in that message.
        QCOMPARE(result->failure().kind, ApiFailureKind::unknown);
        QCOMPARE(result->failure().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);
    }

    void badge_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        // Both counts are present and the outer one wins: 4, not 9.
        QTest::newRow("number") << R"({"count":4,"data":{"count":9}})"_ba << 4;
        QTest::newRow("text") << R"({"count":"7"})"_ba << 7;
        // The count inside "data" is not looked at, so the badge shows 0 instead of failing.
        QTest::newRow("none") << R"({"data":{"count":9}})"_ba << 0;
        QTest::newRow("unreadable") << R"({"count":"seven"})"_ba << 0;
    }
    void badge() {
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", countRoute, Reply::text(200, body, "application/json"));
        const auto result = rig.run(rig.repository().badge(3));
        QCOMPARE(result->data().count, count);
        QCOMPARE(rig.service.lastRequest("GET", countRoute)->path, u"api/mobile/shops/3/user-orders/incoming/count"_s);
    }

    void updateStatusBodies_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("payment");  // empty: none
        QTest::addColumn<QString>("comment");  // "-": none
        QTest::addColumn<QByteArray>("sent");
        // The bodies are compared as exact text, which also fixes the order of the keys: status,
        // payment_type, comment, as updateStatus() sets them. Sorted keys would break these rows.
        QTest::newRow("rejection") << u"rejected"_s << QString() << u"-"_s << R"({"status":"rejected"})"_ba;
        QTest::newRow("on credit") << u"fulfilled"_s << u"nasiya"_s << u"-"_s
                                   << R"({"status":"fulfilled","payment_type":"nasiya"})"_ba;
        QTest::newRow("with a comment") << u"fulfilled"_s << u"cash"_s << u"Eshikda"_s
                                        << R"({"status":"fulfilled","payment_type":"cash","comment":"Eshikda"})"_ba;
    }
    void updateStatusBodies() {
        QFETCH(QString, status);
        QFETCH(QString, payment);
        QFETCH(QString, comment);
        QFETCH(QByteArray, sent);
        Rig rig;
        rig.signIn();
        // The reply is the same for each row, whatever status was sent.
        rig.service.reply("PATCH", statusRoute, Reply::json(200, Json{{"data", order(12, "fulfilled")}}));
        const auto result = rig.run(rig.repository().updateStatus(
            3, 12, status, payment.isEmpty() ? std::nullopt : std::optional<QString>(payment),
            comment == u"-" ? std::nullopt : std::optional<QString>(comment)));
        QCOMPARE(result->data().id, 12);
        // Shows that the order is read from the answer and not echoed from the request: the
        // "rejection" row sends "rejected" and still gets "fulfilled".
        QCOMPARE(result->data().status, u"fulfilled"_s);
        QCOMPARE(rig.service.lastRequest("PATCH", statusRoute)->path, u"api/mobile/shops/3/user-orders/12/status"_s);
        QCOMPARE(QByteArray::fromStdString(rig.bodyOf("PATCH", statusRoute)), sent);
    }

    // A 200 without "data" is a success, so callers that need the order itself have to look at its
    // id.
    void anAnswerWithoutDataIsAnOrderWithoutId() {
        Rig rig;
        rig.signIn();
        rig.service.reply("PATCH", statusRoute, Reply::json(200, Json{{"message", "ok"}}));
        const auto result = rig.run(rig.repository().updateStatus(3, 12, u"accepted"_s, std::nullopt, std::nullopt));
        QCOMPARE(result->data().id, std::nullopt);
        QCOMPARE(result->data().status, QString());
    }

    void theSheetComesAsBytes() {
        Rig rig;
        rig.signIn();
        // The length is given because the content has a zero byte in the middle, where a
        // QByteArray made without a length would stop. The bytes 0x00 and 0xff would also show any
        // detour through text.
        const QByteArray file("PK\x03\x04\x00\xff sheet", 13);
        rig.service.reply("GET", sheetRoute, Reply::text(200, file, "application/octet-stream"));
        const auto result = rig.run(rig.repository().sheet(u"xlsx"_s, u"ru"_s, {9, 2, 5}, 3));
        QCOMPARE(result->data(), file);
        // The ids go out in the order given, 9, 2, 5, and are not sorted.
        QCOMPARE(rig.queryOf("GET", sheetRoute), (QStringList{u"ids=9,2,5"_s, u"format=xlsx"_s, u"lang=ru"_s}));
        // A list of byte values is the same file.
        rig.service.reply("GET", sheetRoute, Reply::json(200, Json::array({37, 80, 68, 70})));
        // 37, 80, 68 and 70 are the ASCII codes of "%PDF".
        QCOMPARE(rig.run(rig.repository().sheet(u"pdf"_s, u"uz"_s, {1}, 3))->data(), "%PDF"_ba);
    }

    // The error answer of a sheet is read for its message whatever it came typed as.
    void sheetFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("message");
        // Typed as bytes, the error body arrives as one string; its message is found only because
        // sheet() parses that string afterwards.
        QTest::newRow("JSON as bytes") << 404 << R"({"data":{"message":"Buyurtma topilmadi"}})"_ba
                                       << "application/octet-stream"_ba << u"Buyurtma topilmadi"_s;
        QTest::newRow("JSON") << 422 << R"({"data":{"message":"Yaroqsiz"}})"_ba
                              << "application/json"_ba << u"Yaroqsiz"_s;
        // 0xff cannot occur in UTF-8, so the body is not parsed and the failure keeps its first
        // message, the body as text with replacement characters.
        QTest::newRow("bytes that are not UTF-8") << 500 << "\xff\xfe{}"_ba
                                                  << "application/octet-stream"_ba << QString::fromUtf8("\xff\xfe{}");
        // The request itself succeeds here; the failure comes from inboxSheetBytes(), which takes
        // no file of zero length.
        QTest::newRow("an empty file") << 200 << QByteArray() << "application/octet-stream"_ba
                                       << u"Kechirasiz, noma'lum xatolik yuz berdi"_s;
    }
    void sheetFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(QString, message);
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", sheetRoute, Reply::text(status, body, type));
        // The pattern accepts both prefixes because the rows fail in different places: by their
        // status or in the parse step.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^(API|Parse) error: "_s));
        const auto result = rig.run(rig.repository().sheet(u"pdf"_s, u"uz"_s, {1}, 3));
        QVERIFY(result->isFailure());
        if (status == 200) {
            QCOMPARE(result->failure().kind, ApiFailureKind::unknown);
        } else {
            QCOMPARE(result->failure().statusCode, status);
        }
        if (status == 404) {
            QCOMPARE(result->failure().kind, ApiFailureKind::notFound);
            // raw is an object now, not the string that came in, which proves that the bytes were
            // decoded.
            QVERIFY(result->failure().raw && result->failure().raw->is_object());
        }
        QCOMPARE(result->failure().message, message);
    }

    void catalogOrderSettings_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("requireStock");
        QTest::addColumn<QString>("display");
        QTest::newRow("off, unavailable")
            << R"({"data":{"require_stock":false,"out_of_stock_display":"unavailable"}})"_ba << false
            << u"unavailable"_s;
        // The number 0 is not taken for false, so stock stays required, and the unknown display
        // "grey" becomes "hide".
        QTest::newRow("only false turns it off")
            << R"({"data":{"require_stock":0,"out_of_stock_display":"grey"}})"_ba << true << u"hide"_s;
        // Settings outside "data" are ignored, which leaves the defaults: stock required and
        // "hide".
        QTest::newRow("no data") << R"({"require_stock":false})"_ba << true << u"hide"_s;
    }
    void catalogOrderSettings() {
        QFETCH(QByteArray, body);
        QFETCH(bool, requireStock);
        QFETCH(QString, display);
        Rig rig;
        rig.signIn();
        rig.service.reply("GET", settingsRoute, Reply::text(200, body, "application/json"));
        const auto result = rig.run(rig.repository().catalogOrderSettings(3));
        QCOMPARE(result->data(), (CatalogOrderSettings{requireStock, display}));
    }

    void updateCatalogOrderSettingsSendsOnlyWhatIsGiven() {
        Rig rig;
        rig.signIn();
        // One reply serves both calls below; the second is checked only by the body it sends.
        rig.service.reply(
            "PATCH", settingsRoute,
            Reply::json(200, Json{{"data", {{"require_stock", false}, {"out_of_stock_display", "hide"}}}}));
        auto result = rig.run(rig.repository().updateCatalogOrderSettings(std::nullopt, false, 3));
        QCOMPARE(result->data(), (CatalogOrderSettings{false, u"hide"_s}));
        // false has to appear in the body: it is a given value, while the display, which is
        // absent, must not be sent even as null.
        QCOMPARE(rig.bodyOf("PATCH", settingsRoute), std::string(R"({"require_stock":false})"));
        QCOMPARE(rig.service.lastRequest("PATCH", settingsRoute)->path, u"api/mobile/shops/3/catalog-order-settings"_s);
        result = rig.run(rig.repository().updateCatalogOrderSettings(u"unavailable"_s, std::nullopt, 3));
        QCOMPARE(rig.bodyOf("PATCH", settingsRoute), std::string(R"({"out_of_stock_display":"unavailable"})"));
    }
};

// The .moc file has to be included after the class, because a Q_OBJECT class declared in a source
// file gets its meta-object code from there.
BEXLORA_TEST(OrdersInboxRepositoryTest)
#include "orders_inbox_repository_test.moc"

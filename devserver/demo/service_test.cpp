/*
 * Drives the demo service over HTTP and checks three things: a bearer token works from sign-in
 * until sign-out, a state file carries one run's world into the next, and texts follow the
 * language a request names. The restart tests make records in a first DemoRun inside a scope of
 * its own, then open a second one over the same file and compare what the two answer. What passes
 * between the runs is the file, the token and the ids and paths the test noted. The keptFeatures
 * table holds one pair of functions per feature, and a single data-driven test runs them all.
 */
#include "devserver/demo/service.h"

#include "core/time/clock.h"
#include "devserver/demo/auth.h"
#include "devserver/demo/catalog_import.h"
#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/suppliers.h"
#include "testkit/fake_service.h"
#include "testkit/pump.h"
#include "testkit/test_registry.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using devserver::DemoAuth;

namespace {

using demotest::DemoAnswer;
using DemoClient = demotest::DemoHttp;

// The demo server as bexlora-devserver runs it, optionally over a state file.
struct DemoRun {
    // The state file is attached before the server listens, so the first request already meets the
    // loaded world. Listening comes before the client is made because the client needs the base
    // URL with the port in it. A failed listen ends the whole process through qFatal, while a
    // refused state file only leaves kept false, and the run goes on.
    explicit DemoRun(const QString& stateFile = {}) {
        if (!stateFile.isEmpty()) kept = demo.keepStateIn(stateFile, &error);
        if (!server.listen()) qFatal("demo test: cannot listen");
        demo.install(server);
        client = std::make_unique<DemoClient>(server.baseUrl());
    }
    // The order of these members matters. The server is constructed from the clock, so the clock
    // must be declared above it. Destruction runs the other way: the client goes first, then the
    // server, and the service whose handlers the server runs goes after it.
    ManualClock clock;
    devserver::DemoService demo;
    devserver::FakeServer server{clock};
    std::unique_ptr<DemoClient> client;
    // False both when no path was given and when the file was refused; in the second case error
    // holds the reason.
    bool kept = false;
    QString error;
};

// A file that cannot be opened reads as empty, so a comparison with non-empty expected bytes fails
// for a missing file too.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a feature made before a restart: the reads that must answer the same after it, and what
// its check after the restart needs.
struct KeptRecords {
    // Paths relative to the server's base URL, as the client's send() takes them. Each one must
    // answer 200 to a signed-in GET in both runs, and the list may not be empty.
    QStringList reads;
    // The order is an agreement between a feature's make and its after alone: the warehouse, for
    // one, puts product, folder and unit here, and its after reads them back by position.
    QList<qint64> ids;
    QString url;  // an uploaded file's address
};

// Both functions are plain pointers, so the lambdas in the table cannot capture; whatever after
// needs from make has to travel in KeptRecords. A QCOMPARE or QVERIFY that fails inside them
// returns from the lambda only, and the caller has to ask whether the test has failed.
struct KeptFeature {
    const char* name;
    // Records made through the routes.
    void (*make)(DemoClient& c, const QString& token, KeptRecords& made);
    // After the restart: what was made is still there and a new record does not take an old id.
    void (*after)(DemoClient& c, const QString& token, const KeptRecords& made);
};

// The data of an answer that must have this status; an empty object, and a warning, for another.
Json answered(const DemoAnswer& a, int status) {
    // A wrong status does not fail the test here. The empty object leaves that to the caller:
    // value("id", 0) then gives 0, while get<qint64>() on the absent id throws.
    if (a.status != status) {
        qWarning("demo test: answered %d, not %d: %s", a.status, status, a.bytes.constData());
        return Json::object();
    }
    // Unwraps the "data" envelope when there is one and otherwise gives the whole body, so callers
    // index straight into the record or list.
    return a.body.is_object() && a.body.contains("data") ? a.body["data"] : a.body;
}

// Drops the scheme, host and port and then the leading slash, so the path "/a/b.png" becomes
// "a/b.png". The port has to go because the second run listens on another one, and send() wants a
// path without the slash.
QString pathOf(const QString& url) { return QUrl(url).path().mid(1); }

const QString skladProducts = u"api/mobile/shops/1/inventory/products"_s;

// The first of the owned shop's products (in stock, when asked), as the warehouse lists it.
Json firstProduct(DemoClient& c, const QString& token, bool inStock = false) {
    // One record per page is enough, as only the first is taken. An empty list makes at(0) throw,
    // so a caller never goes on with a product that is not there.
    const QString query = inStock ? u"?per_page=1&in_stock=true"_s : u"?per_page=1"_s;
    return answered(c.send("GET", skladProducts + query, nullptr, token), 200).at(0);
}

// Asks the list for one id instead of opening the product itself. A deleted product then answers
// 200 with an empty list, which lets it stand among the reads that must answer 200.
QString productRead(qint64 id) { return skladProducts + u"?ids="_s + QString::number(id); }

// A sheet of one line of this product; the copy a sale is recorded against.
qint64 saleSheet(DemoClient& c, const QString& token, const Json& product) {
    // Works in three steps: a new list is created, its one line is put in by the batch route, and
    // the list is cloned. The id returned is the clone's, not the live list's, and it is 0 if the
    // clone was not answered with 201.
    const QString lists = u"api/mobile/shops/1/sales-calc-lists"_s;
    const qint64 live = answered(c.send("POST", lists, Json{{"name", nullptr}}, token), 201).value("id", qint64(0));
    const QString path = lists + u'/' + QString::number(live);
    // The product must come with at least one unit: it is const here, and indexing a const JSON
    // value does not create what is missing. The reference points into the caller's product, which
    // outlives this call.
    const Json& unit = product["product_units"][0];
    // The cast drops any fraction, so a price of 7000.0 gives the expression "1*7000" and the unit
    // price "7000". The result field carries the price as the product has it, a number and not a
    // text.
    const Json line{{"expression", "1*" + std::to_string(qint64(product["price"].get<double>()))},
                    {"label", product["name"]},
                    {"result", product["price"]},
                    {"position", 1},
                    {"product_id", product["id"]},
                    {"quantity", "1"},
                    {"currency_id", product["currency_id"]},
                    {"product_unit_id", unit["id"]},
                    {"unit_version", unit["version"]},
                    {"unit_price", std::to_string(qint64(product["price"].get<double>()))}};
    c.send("PUT", path + u"/items/batch"_s, Json{{"items", Json::array({line})}, {"structured_units_aware", true}},
           token);
    return answered(c.send("POST", path + u"/clone"_s, nullptr, token), 201).value("id", qint64(0));
}

// A walk-in sale of the sheet, paid in full in cash; its debt.
qint64 walkInSale(DemoClient& c, const QString& token, qint64 sheet, const Json& product) {
    // The body names no client, which is what makes this a walk-in sale; the feature's make
    // confirms it on the receipt. Paid and base amount are the same price, so nothing stays owed.
    const Json sale{{"base_amount", product["price"]},
                    {"currency_id", product["currency_id"]},
                    {"sales_calc_list_id", sheet},
                    {"payment_type", "cash"},
                    {"paid_amount", product["price"]}};
    // Gives 0 when the sale is refused, which the callers' checks for an id above 0 or above an
    // earlier one turn into a failure.
    return answered(c.send("POST", u"api/mobile/debts/store/1"_s, sale, token), 200).value("debt_id", qint64(0));
}

const QString userPath = u"api/mobile/users/"_s + QString::number(DemoAuth::demoUserId);
// The _method field names the verb the form stands for, a usual convention for multipart forms.
// The phone number sent is the demo user's own, so the upload leaves the number used for signing
// in as it was.
const QList<std::pair<QByteArray, QByteArray>> profileForm{
    {"name", "Aziz"}, {"phone_number", DemoAuth::demoPhone}, {"_method", "PUT"}};

// One entry per feature. Its name becomes the test's row tag, its make runs against the first run
// and its after against the second. A new entry needs no other change, as long as make fills
// reads.
const KeptFeature keptFeatures[] = {
    {"warehouse",
     [](DemoClient& c, const QString& token, KeptRecords& made) {
         // A seeded product taken away stays away.
         const qint64 seeded = firstProduct(c, token)["id"].get<qint64>();
         // The id is noted before the deletion, since the list no longer gives this product
         // afterwards. It is then read by id in both runs and has to stay absent.
         QCOMPARE(c.send("DELETE", u"api/mobile/shops/products/"_s + QString::number(seeded), nullptr, token).status,
                  200);
         const qint64 folder =
             answered(c.send("POST", u"api/mobile/shops/1/product-folders"_s, Json{{"name", "Qayta papka"}}, token),
                      201)["id"]
                 .get<qint64>();
         const qint64 product = answered(c.send("POST", u"api/mobile/shops/1/products"_s,
                                                Json{{"name", "Qayta tovar"}, {"price", 7000}}, token),
                                         201)["id"]
                                    .get<qint64>();
         const QString one = u"api/mobile/shops/1/products/"_s + QString::number(product);
         // The inner braces make folder_ids a JSON array with one number in it; without them a
         // bare number would be sent.
         QCOMPARE(c.send("PUT", u"api/mobile/shops/1/product-folders/product/"_s + QString::number(product),
                         Json{{"folder_ids", {folder}}}, token)
                      .status,
                  200);
         // The answer is the product with its whole list of units, and the one just added is taken
         // from the end of that list below.
         const Json units =
             answered(c.send("PUT", one + u"/units/5"_s,
                             Json{{"base_units_numerator", "12"}, {"base_units_denominator", "1"}}, token),
                      200)["product_units"];
         QCOMPARE(c.send("PATCH", u"api/mobile/shops/products/"_s + QString::number(product),
                         Json{{"description", "Qayta tavsif"}}, token)
                      .status,
                  200);
         // These reads are listed after the folder, unit and description were all set, so the
         // product's answer has to bring every one of those changes back after the restart.
         made.reads = {productRead(seeded), productRead(product), u"api/mobile/shops/1/product-folders"_s,
                       one + u"/unit-prices"_s};
         made.ids = {product, folder, units.back()["id"].get<qint64>()};
     },
     [](DemoClient& c, const QString& token, const KeptRecords& made) {
         // Equal bytes before and after would also hold if the deletion had never worked in either
         // run, so the list is checked to be empty as well.
         QCOMPARE(answered(c.send("GET", made.reads[0], nullptr, token), 200).size(), std::size_t(0));
         const Json product = answered(
             c.send("POST", u"api/mobile/shops/1/products"_s, Json{{"name", "Yana tovar"}, {"price", 1}}, token), 201);
         // Greater, not merely different: the numbering has to go on from where the first run left
         // it. A counter that began again from the seeded records would hand out an id already
         // taken.
         QVERIFY(product["id"].get<qint64>() > made.ids[0]);
         // Unit ids run on across products: the first unit of the new product must be above the
         // unit that was added to another product before the restart.
         QVERIFY(product["product_units"][0]["id"].get<qint64>() > made.ids[2]);
         const Json folder =
             answered(c.send("POST", u"api/mobile/shops/1/product-folders"_s, Json{{"name", "Yana"}}, token), 201);
         QVERIFY(folder["id"].get<qint64>() > made.ids[1]);
     }},
    {"product card pictures",
     [](DemoClient& c, const QString& token, KeptRecords& made) {
         const qint64 id = firstProduct(c, token)["id"].get<qint64>();
         const Json record = answered(c.upload(u"api/mobile/shops/products/"_s + QString::number(id) + u"/raw-image"_s,
                                               {}, "image", "rasm-1", token),
                                      200);
         made.url = QString::fromStdString(record["raw_image"]["url"].get<std::string>());
         // Both the product record, whose answer contains the picture's full address, and the
         // picture itself are read again after the restart.
         made.reads = {productRead(id), pathOf(made.url)};
         made.ids = {id};
     },
     [](DemoClient& c, const QString& token, const KeptRecords& made) {
         // Fetched without a token: the address alone is enough to get a picture.
         QCOMPARE(c.send("GET", pathOf(made.url)).bytes, QByteArray("rasm-1"));
         const Json record =
             answered(c.upload(u"api/mobile/shops/products/"_s + QString::number(made.ids[0]) + u"/raw-image"_s, {},
                               "image", "rasm-2", token),
                      200);
         const QString url = QString::fromStdString(record["raw_image"]["url"].get<std::string>());
         // The second upload for the same product must get an address of its own. If the naming
         // started afresh with the run, "rasm-2" could take the first picture's place, which is
         // why the old address is read once more below.
         QVERIFY(pathOf(url) != pathOf(made.url));
         QCOMPARE(c.send("GET", pathOf(made.url)).bytes, QByteArray("rasm-1"));
     }},
    {"walk-in sale and its sheets",
     [](DemoClient& c, const QString& token, KeptRecords& made) {
         // Asked for in stock because the sale takes one piece of it.
         const Json product = firstProduct(c, token, true);
         const qint64 sheet = saleSheet(c, token, product);
         const qint64 debt = walkInSale(c, token, sheet, product);
         QVERIFY(debt > 0);
         const QString receipt = u"api/mobile/debts/"_s + QString::number(debt);
         QVERIFY(answered(c.send("GET", receipt, nullptr, token), 200)["client"]["is_walk_in"] == Json(true));
         // The product is among the reads because the sale touches it too: what the warehouse says
         // of it after the sale must be the same after the restart.
         made.reads = {receipt, u"api/mobile/shops/1/sales-calc-lists"_s,
                       u"api/mobile/shops/1/sales-calc-lists/"_s + QString::number(sheet) + u"/items"_s,
                       productRead(product["id"].get<qint64>())};
         made.ids = {sheet, debt, product["id"].get<qint64>()};
     },
     [](DemoClient& c, const QString& token, const KeptRecords& made) {
         // Read anew instead of being carried over, so the new sheet's line has the price and the
         // unit version that the second run itself reports.
         const Json product = answered(c.send("GET", productRead(made.ids[2]), nullptr, token), 200).at(0);
         const qint64 sheet = saleSheet(c, token, product);
         QVERIFY(sheet > made.ids[0]);
         QVERIFY(walkInSale(c, token, sheet, product) > made.ids[1]);
     }},
    {"printers",
     [](DemoClient& c, const QString& token, KeptRecords& made) {
         const Json printer{
             {"identifier", "usb-7"}, {"paper_size", "80mm"}, {"connection_type", "usb"}, {"name", "Kassa"}};
         QCOMPARE(c.send("POST", u"api/mobile/shops/1/printers"_s, printer, token).status, 201);
         made.reads = {u"api/mobile/shops/1/printers"_s};
     },
     [](DemoClient& c, const QString& token, const KeptRecords&) {
         // The comparison of bytes would pass for two empty lists, so the printer is looked for by
         // its name.
         QVERIFY(answered(c.send("GET", u"api/mobile/shops/1/printers"_s, nullptr, token), 200)[0]["name"] ==
                 Json("Kassa"));
     }},
    {"order inbox settings",
     [](DemoClient& c, const QString& token, KeptRecords& made) {
         const QString settings = u"api/mobile/shops/1/catalog-order-settings"_s;
         QCOMPARE(
             c.send("PATCH", settings, Json{{"require_stock", false}, {"out_of_stock_display", "unavailable"}}, token)
                 .status,
             200);
         made.reads = {settings};
     },
     [](DemoClient& c, const QString& token, const KeptRecords& made) {
         // Asks for the value that was set. Two runs that had both ignored the change would still
         // agree with each other.
         QVERIFY(answered(c.send("GET", made.reads[0], nullptr, token), 200)["require_stock"] == Json(false));
     }},
    {"folder filters and exports",
     [](DemoClient& c, const QString& token, KeptRecords& made) {
         const QString filter = u"api/mobile/shops/1/client-folder-filter"_s;
         const Json saved{{"folder_id", nullptr},     {"sort_value", "Eski"}, {"sort_key", ""},
                          {"sort_asc", true},         {"from_amount", "100"}, {"to_amount", ""},
                          {"is_contacts_mode", false}};
         QCOMPARE(c.send("POST", filter, saved, token).status, 200);
         const DemoAnswer started = c.send("POST", u"api/mobile/shops/1/exports"_s, nullptr, token);
         QCOMPARE(started.status, 202);
         made.reads = {filter, u"api/mobile/shops/1/exports"_s};
         // The export's id is at the top of the body and not under "data", and it is text, so it
         // is turned into a number to be compared by order. Text that does not start with a number
         // makes stoll throw.
         made.ids = {std::stoll(started.body["export_id"].get<std::string>())};
     },
     [](DemoClient& c, const QString& token, const KeptRecords& made) {
         const DemoAnswer next = c.send("POST", u"api/mobile/shops/1/exports"_s, nullptr, token);
         QVERIFY(std::stoll(next.body["export_id"].get<std::string>()) > made.ids[0]);
     }},
    {"client picture",
     [](DemoClient& c, const QString& token, KeptRecords& made) {
         const qint64 client =
             answered(c.send("POST", u"api/mobile/clients"_s,
                             Json{{"shop_id", 1}, {"name", "Rasmli"}, {"phone_number", "+998907770011"}}, token),
                      201)["id"]
                 .get<qint64>();
         // The first number in the path is the shop, the same 1 as in the body above, and the
         // second is the client.
         const QString upload = u"api/mobile/clients/1/"_s + QString::number(client) + u"/upload-image"_s;
         made.url = QString::fromStdString(
             answered(c.upload(upload, {}, "image", "yuz-1", token), 200)["image_url"].get<std::string>());
         made.reads = {u"api/mobile/clients/1/"_s + QString::number(client), pathOf(made.url)};
         made.ids = {client};
     },
     [](DemoClient& c, const QString& token, const KeptRecords& made) {
         QCOMPARE(c.send("GET", pathOf(made.url)).bytes, QByteArray("yuz-1"));
         const QString upload = u"api/mobile/clients/1/"_s + QString::number(made.ids[0]) + u"/upload-image"_s;
         const Json next = answered(c.upload(upload, {}, "image", "yuz-2", token), 200);
         // As with the product pictures, a new picture for the same client gets a new address, and
         // the old address goes on giving the old bytes.
         QVERIFY(pathOf(QString::fromStdString(next["image_url"].get<std::string>())) != pathOf(made.url));
         QCOMPARE(c.send("GET", pathOf(made.url)).bytes, QByteArray("yuz-1"));
     }},
    {"profile photo",
     [](DemoClient& c, const QString& token, KeptRecords& made) {
         QCOMPARE(c.upload(userPath, profileForm, "image", "men-1", token).status, 200);
         // The photo's address is taken from the user's record instead of from the upload's
         // answer, so this also shows that the upload reached the record.
         made.url = QString::fromStdString(
             answered(c.send("GET", u"api/mobile/users/info"_s, nullptr, token), 200)["image"].get<std::string>());
         made.reads = {u"api/mobile/users/info"_s, pathOf(made.url)};
     },
     [](DemoClient& c, const QString& token, const KeptRecords& made) {
         QCOMPARE(c.send("GET", pathOf(made.url)).bytes, QByteArray("men-1"));
         QCOMPARE(c.upload(userPath, profileForm, "image", "men-2", token).status, 200);
         const Json info = answered(c.send("GET", u"api/mobile/users/info"_s, nullptr, token), 200);
         QVERIFY(pathOf(QString::fromStdString(info["image"].get<std::string>())) != pathOf(made.url));
         QCOMPARE(c.send("GET", pathOf(made.url)).bytes, QByteArray("men-1"));
     }},
};

}  // namespace

// Every endpoint that needs a signed-in user asks the same question: is this a token the
// service gave out and still honours?
class DemoTokenTest : public QObject {
    Q_OBJECT
private slots:
    // Each row is one request that a signed-in demo user may make with success. An empty body
    // stands for a request without JSON.
    void onlyALiveTokenSignsIn_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("users/info") << QByteArray("GET") << u"api/mobile/users/info"_s << QByteArray();
        QTest::newRow("terms") << QByteArray("PUT") << u"api/mobile/users/update-terms/1"_s << QByteArray();
        QTest::newRow("quiz content") << QByteArray("GET") << u"api/mobile/onboarding/quiz/content"_s << QByteArray();
        QTest::newRow("linked accounts") << QByteArray("GET") << u"api/mobile/linked-accounts"_s << QByteArray();
        QTest::newRow("user shops") << QByteArray("GET") << u"api/mobile/shops/user-shops"_s << QByteArray();
        QTest::newRow("shop") << QByteArray("GET") << u"api/mobile/shops/1"_s << QByteArray();
        QTest::newRow("shop units") << QByteArray("GET") << u"api/mobile/shops/1/units"_s << QByteArray();
        QTest::newRow("currencies") << QByteArray("GET") << u"api/mobile/currencies"_s << QByteArray();
        QTest::newRow("debtors") << QByteArray("GET") << u"api/mobile/shops/1/shop-clients"_s << QByteArray();
        QTest::newRow("client card") << QByteArray("GET") << u"api/mobile/clients/1/1"_s << QByteArray();
        QTest::newRow("client history") << QByteArray("GET") << u"api/mobile/clients/history/1"_s << QByteArray();
        QTest::newRow("notification counts")
            << QByteArray("GET") << u"api/mobile/notifications/get-all-count"_s << QByteArray();
        // The channel has to belong to the user that signIn() signs in, since a token is accepted
        // for its own user's channels only and this row, like the others, expects success.
        QTest::newRow("realtime channel")
            << QByteArray("POST") << u"api/mobile/notifications/broadcasting/auth"_s
            << QByteArray(R"({"socket_id":"1.2","channel_name":"private-user-notifications.1"})");
    }
    // The same request is sent four times, with no token, an invented one, a live one and the same
    // one after signing out. Only the token's standing differs between them, so a 401 cannot come
    // from a wrong path or body. Each row has its own service, because the sign-out ends its
    // token.
    void onlyALiveTokenSignsIn() {
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        ManualClock clock;
        testkit::FakeService service(clock);
        service.installDemo();
        (void)service.realtime();
        DemoClient client(service.baseUrl());
        const Json json = body.isEmpty() ? Json(nullptr) : Json::parse(body.toStdString());

        const QString token = client.signIn();
        QVERIFY(!token.isEmpty());
        QCOMPARE(client.send(verb, path, json).status, 401);
        QCOMPARE(client.send(verb, path, json, u"made-up-token"_s).status, 401);
        const int live = client.send(verb, path, json, token).status;
        // Any 2xx will do: the rows differ in what they ask for, and this test is about the token
        // alone.
        QVERIFY2(live >= 200 && live < 300, qPrintable(QString::number(live)));
        // Signed out: the token is gone for every endpoint alike.
        QCOMPARE(client.send("GET", u"api/mobile/logout"_s, nullptr, token).status, 200);
        QCOMPARE(client.send(verb, path, json, token).status, 401);
    }
};

// The demo server over a state file goes on where its last run stopped.
class DemoStateTest : public QObject {
    Q_OBJECT
private slots:
    void aSecondRunGoesOnWhereTheFirstStopped() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"demo-state.json"_s);
        QString token;
        {
            // The inner scope ends the first run before the second opens the file, so the two
            // never hold it at the same time.
            DemoRun first(file);
            QVERIFY2(first.kept, qPrintable(first.error));
            DemoClient& c = *first.client;
            token = c.signIn();
            QCOMPARE(c.send("POST", u"api/mobile/shops/1/units"_s, Json{{"name", "Yashik"}}, token).status, 201);
            QCOMPARE(c.send("POST", u"api/mobile/onboarding/quiz"_s, Json{{"account_type", "biznes"}}, token).status,
                     200);
            const Json signUp{{"name", "Yangi"},
                              {"phone_number", "+998931112233"},
                              {"password", "secret1"},
                              {"password_confirmation", "secret1"}};
            QCOMPARE(c.send("POST", u"api/mobile/register"_s, signUp).status, 200);
            // The code completes the registration, so that the second run can let this user in
            // with the password alone.
            QCOMPARE(c.send("POST", u"api/mobile/otp/login"_s, Json{{"phone_number", "+998931112233"}, {"otp", "1234"}})
                         .status,
                     200);
        }
        DemoRun second(file);
        QVERIFY2(second.kept, qPrintable(second.error));
        DemoClient& c = *second.client;
        // The token comes from the first run and nobody has signed in to this one, so a 200 here
        // means that the session itself was kept.
        const DemoAnswer info = c.send("GET", u"api/mobile/users/info"_s, nullptr, token);
        QCOMPARE(info.status, 200);
        QCOMPARE(info.body["data"]["id"].get<qint64>(), DemoAuth::demoUserId);
        QCOMPARE(info.body["data"]["onboarding_quiz"]["should_show_quiz"].get<bool>(), false);
        QCOMPARE(c.send("GET", u"api/mobile/shops/user-shops"_s, nullptr, token).status, 200);
        const DemoAnswer units = c.send("GET", u"api/mobile/shops/1/units"_s, nullptr, token);
        QCOMPARE(units.body["data"].back()["name"].get<std::string>(), std::string("Yashik"));
        // Signing in with the password shows that the new account was kept whole, not only its
        // open session.
        QVERIFY(!c.signIn("+998931112233", "secret1").isEmpty());

        // Without the file (a fresh start) the seeded demo knows none of it.
        DemoRun fresh;
        QCOMPARE(fresh.client->send("GET", u"api/mobile/users/info"_s, nullptr, token).status, 401);
        QVERIFY(fresh.client->signIn("+998931112233", "secret1").isEmpty());
        // Seven units are what the seed gives the shop. Had the unit added in the first run leaked
        // into this one, there would be eight.
        QCOMPARE(fresh.client->send("GET", u"api/mobile/shops/1/units"_s, nullptr, fresh.client->signIn())
                     .body["data"]
                     .size(),
                 std::size_t(7));
    }

    // A catalog import draft, its edits and the next draft's number outlive a restart, as the
    // service's would: the program's copy of the draft still matches the service's.
    void catalogDraftsAreKept() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"demo-state.json"_s);
        const QString imports = u"api/mobile/shops/1/catalog-imports"_s;
        QString token;
        std::string id;
        {
            DemoRun first(file);
            DemoClient& c = *first.client;
            token = c.signIn();
            // A draft of three lines is made through the demo's seeding route, so no file has to
            // be imported. An empty object is sent as the body; the count is in the query.
            const DemoAnswer seeded = c.send(
                "POST", QString::fromLatin1(devserver::demoCatalogSeedPath) + u"?lines=3"_s, Json::object(), token);
            QCOMPARE(seeded.status, 201);
            id = seeded.body["data"]["id"].get<std::string>();
            const DemoAnswer draft = c.send("GET", imports + u"/"_s + QString::fromStdString(id), nullptr, token);
            const Json line = draft.body["data"]["lines"][0];
            // The version is the one this edit is based on: a new draft is at 1, and the accepted
            // edit takes it to 2. The innermost braces make one object and the pair around them an
            // array, so lines is a list holding one changed line. The line's id is sent as text
            // although the draft gives it as a number.
            const Json patch{{"version", 1},
                             {"lines", {{{"id", std::to_string(line["id"].get<qint64>())}, {"name", "Qayta nom"}}}}};
            QCOMPARE(c.send("PATCH", imports + u"/"_s + QString::fromStdString(id), patch, token).status, 200);
        }
        DemoRun second(file);
        QVERIFY2(second.kept, qPrintable(second.error));
        DemoClient& c = *second.client;
        const DemoAnswer draft = c.send("GET", imports + u"/"_s + QString::fromStdString(id), nullptr, token);
        QCOMPARE(draft.status, 200);
        // Version 2 is the first version plus the one edit. A draft kept without its edit would be
        // at 1 still, and a program holding version 2 would no longer match it.
        QCOMPARE(draft.body["data"]["version"].get<qint64>(), qint64(2));
        QCOMPARE(draft.body["data"]["lines"].size(), std::size_t(3));
        QCOMPARE(draft.body["data"]["lines"][0]["name"].get<std::string>(), std::string("Qayta nom"));
        const DemoAnswer list = c.send("GET", imports, nullptr, token);
        QCOMPARE(list.body["data"].size(), std::size_t(1));
        const DemoAnswer next =
            c.send("POST", QString::fromLatin1(devserver::demoCatalogSeedPath) + u"?lines=1"_s, Json::object(), token);
        // The numbering of drafts must be kept along with the drafts, or the first one made after
        // the restart could take the id of the one already there.
        QVERIFY(next.body["data"]["id"].get<std::string>() != id);
    }

    // A restart changes nothing: the world a run saved, read back by a fresh service and saved
    // again, is the same in every key, the ledger and every feature's kept records included.
    void aRestartChangesNothing() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"demo-state.json"_s);
        QByteArray before;
        {
            DemoRun first(file);
            const QString token = first.client->signIn();
            QCOMPARE(first.client->send("POST", u"api/mobile/shops/1/units"_s, Json{{"name", "Yashik"}}, token).status,
                     201);
            // An order with the supplier shop lands in that shop's orders as well as in the book.
            const Json order{{"supplier_id", devserver::demoSupplierShop},
                             {"items", {{{"product_id", 7001}, {"quantity", 2}}}}};
            QCOMPARE(first.client->send("POST", u"api/mobile/shops/1/user-orders"_s, order, token).status, 201);
            // Taken as the last step of the run, so that the unit and the order are both in it.
            before = first.demo.savedText();
        }
        DemoRun second(file);
        QVERIFY2(second.kept, qPrintable(second.error));
        // Both texts are parsed, so what is compared is the values and not the spacing or the
        // order of keys.
        const Json a = Json::parse(before.toStdString());
        const Json b = Json::parse(second.demo.savedText().toStdString());
        // Without any kept part the second loop would have nothing to compare and would pass.
        QVERIFY(!a["kept"].empty());
        // Compared key by key so that a failure names the key that differs. The check that the key
        // exists comes first because b is const and may not be indexed by a key it lacks. The
        // "kept" part is left to the loop below, which names the feature in the same way.
        for (const auto& [key, value] : a.items()) {
            QVERIFY2(b.contains(key), key.c_str());
            if (key == "kept") continue;
            QVERIFY2(b[key] == value, key.c_str());
        }
        // The loop shows that all of a's keys are in b; equal sizes then rule out a key that only
        // b has.
        QCOMPARE(b.size(), a.size());
        for (const auto& [part, text] : a["kept"].items()) {
            QVERIFY2(b["kept"].contains(part), part.c_str());
            QVERIFY2(b["kept"][part] == text, part.c_str());
        }
        QCOMPARE(b["kept"].size(), a["kept"].size());
    }

    // A feature's records outlive a restart over the file: every read answers the same, and what
    // is made next takes new ids. Each run listens on a port of its own: the addresses of the
    // files kept from the first run name the second's.
    void aFeaturesRecordsOutliveARestart_data() {
        QTest::addColumn<int>("feature");
        // The row carries the index into the table and not the entry itself, which spares
        // declaring KeptFeature to Qt's meta-type system.
        for (int i = 0; i < int(std::size(keptFeatures)); ++i) QTest::newRow(keptFeatures[i].name) << i;
    }
    void aFeaturesRecordsOutliveARestart() {
        QFETCH(int, feature);
        const KeptFeature& f = keptFeatures[feature];
        QTemporaryDir dir;
        const QString file = dir.filePath(u"demo-state.json"_s);
        KeptRecords made;
        QString token;
        QString firstBase;
        QList<QByteArray> before;
        {
            DemoRun first(file);
            token = first.client->signIn();
            f.make(*first.client, token, made);
            // A check that failed inside make has returned from make only. Going on from there
            // would read half-filled records and bury the first failure under others.
            if (QTest::currentTestFailed()) return;
            // With no reads the loops below would check nothing and the test would pass.
            QVERIFY(!made.reads.isEmpty());
            firstBase = first.server.baseUrl();
            // Read only after make is done, so each answer shows the final state, later changes by
            // the same make included.
            for (const QString& read : made.reads) {
                const DemoAnswer a = first.client->send("GET", read, nullptr, token);
                QCOMPARE(a.status, 200);
                before << a.bytes;
            }
        }
        DemoRun second(file);
        QVERIFY2(second.kept, qPrintable(second.error));
        for (qsizetype i = 0; i < made.reads.size(); ++i) {
            const DemoAnswer a = second.client->send("GET", made.reads[i], nullptr, token);
            QCOMPARE(a.status, 200);
            // Answers may contain full addresses, and those name the port of the run that gave
            // them. The first run's base is replaced by the second's in a copy of the old bytes;
            // everything else has to be equal byte for byte.
            QCOMPARE(a.bytes, QByteArray(before[i]).replace(firstBase.toUtf8(), second.server.baseUrl().toUtf8()));
        }
        // Comes last because it makes new records, which would change the answers compared above.
        f.after(*second.client, token, made);
    }

    // The seller's rights changed through the test hook are kept as well.
    void rightsSetFromOutsideAreKept() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"demo-state.json"_s);
        {
            DemoRun first(file);
            // Reaches the shops through the server instead of over HTTP, so this change passes
            // through no route and has to get into the file all the same.
            devserver::DemoShops* shops = devserver::DemoShops::of(first.server);
            // The whole set is read, one right is changed and the whole set is put back, so the
            // other rights stay as they were.
            Json rights = shops->sellerPermissions(devserver::DemoShops::servedShopId);
            rights["use-chats"] = true;
            shops->setSellerPermissions(devserver::DemoShops::servedShopId, rights);
        }
        DemoRun second(file);
        const Json rights =
            devserver::DemoShops::of(second.server)->sellerPermissions(devserver::DemoShops::servedShopId);
        QCOMPARE(rights["use-chats"].get<bool>(), true);
        // This right was not touched. Its value shows that the full set came back and not just the
        // one that was changed.
        QCOMPARE(rights["add-debt"].get<bool>(), true);
    }

    // Four ways for a file to be refused: text cut off in the middle, version 99, a known version
    // with parts left out, and a known version where a list is a text.
    void anUnreadableFileIsLeftAlone_data() {
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("not JSON") << QByteArray("{\"version\": 1, \"users\": [");
        QTest::newRow("another version") << QByteArray(R"({"version": 99})");
        QTest::newRow("a part missing") << QByteArray(R"({"version": 1, "users": []})");
        QTest::newRow("a wrong type") << QByteArray(R"({"version": 1, "users": "none"})");
    }
    void anUnreadableFileIsLeftAlone() {
        QFETCH(QByteArray, saved);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"demo-state.json"_s);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(saved);
        }
        // The run goes on after the refusal and serves the seeded world, which is why the demo
        // user can still sign in below.
        DemoRun run(file);
        QVERIFY(!run.kept);
        QVERIFY(!run.error.isEmpty());
        // Nothing replaced, nothing written over.
        QVERIFY(!run.client->signIn().isEmpty());
        // Makes a change that a run with a kept file would save, so the comparison of bytes that
        // follows would show any write to the refused file.
        QCOMPARE(run.client->send("POST", u"api/mobile/shops/1/units"_s, Json{{"name", "Yashik"}}, run.client->signIn())
                     .status,
                 201);
        QCOMPARE(readAll(file), saved);
    }
};

// The service speaks the language the request asks for.
class DemoLanguageTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the request and a JSON pointer to the one text to compare: "/errors/otp/0" is
    // the first message in the list for the field otp, and "/data/1/name" the name of the second
    // currency.
    void answersInTheRequestsLanguage_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("expected");
        const QByteArray wrongPassword = R"({"phone_number":"+998901234567","password":"nope"})";
        QTest::newRow("ru") << QByteArray("ru") << QByteArray("POST") << u"api/mobile/login"_s << wrongPassword << false
                            << u"/message"_s << u"Неверный номер телефона или пароль"_s;
        QTest::newRow("uz") << QByteArray("uz") << QByteArray("POST") << u"api/mobile/login"_s << wrongPassword << false
                            << u"/message"_s << u"Telefon raqam yoki parol noto'g'ri"_s;
        QTest::newRow("none: uz") << QByteArray() << QByteArray("POST") << u"api/mobile/login"_s << wrongPassword
                                  << false << u"/message"_s << u"Telefon raqam yoki parol noto'g'ri"_s;
        // Russian and Uzbek are the languages answered in here; a request that names another one,
        // or none as in the row above, gets Uzbek.
        QTest::newRow("other: uz") << QByteArray("en") << QByteArray("POST") << u"api/mobile/login"_s << wrongPassword
                                   << false << u"/message"_s << u"Telefon raqam yoki parol noto'g'ri"_s;
        // A browser-like list with weights: Russian comes first and has the highest weight, so the
        // English at the end does not turn the answer to the default.
        QTest::newRow("weighted ru") << QByteArray("ru-RU,ru;q=0.9,en;q=0.8") << QByteArray("POST")
                                     << u"api/mobile/login"_s << wrongPassword << false << u"/message"_s
                                     << u"Неверный номер телефона или пароль"_s;
        QTest::newRow("field error") << QByteArray("ru") << QByteArray("POST") << u"api/mobile/otp/login"_s
                                     << QByteArray(R"({"phone_number":"+998901234567","otp":"0000"})") << false
                                     << u"/errors/otp/0"_s << u"Неверный SMS-код"_s;
        QTest::newRow("document") << QByteArray("ru") << QByteArray("GET") << u"api/mobile/get-policy"_s << QByteArray()
                                  << false << u"/data/title"_s << u"Политика конфиденциальности"_s;
        QTest::newRow("signed-in error") << QByteArray("ru") << QByteArray("GET") << u"api/mobile/shops/99"_s
                                         << QByteArray() << true << u"/message"_s << u"Магазин не найден"_s;
        QTest::newRow("catalogue") << QByteArray("ru") << QByteArray("GET") << u"api/mobile/currencies"_s
                                   << QByteArray() << true << u"/data/1/name"_s << u"Доллар США"_s;
        QTest::newRow("catalogue uz") << QByteArray("uz") << QByteArray("GET") << u"api/mobile/currencies"_s
                                      << QByteArray() << true << u"/data/1/name"_s << u"AQSH dollari"_s;
    }
    void answersInTheRequestsLanguage() {
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, signedIn);
        QFETCH(QString, pointer);
        QFETCH(QString, expected);
        ManualClock clock;
        testkit::FakeService service(clock);
        service.installDemo();
        DemoClient client(service.baseUrl());
        // Rows that are not signed in send an empty token. The language goes with the tested
        // request only, not with the sign-in before it.
        const QString token = signedIn ? client.signIn() : QString();
        const Json json = body.isEmpty() ? Json(nullptr) : Json::parse(body.toStdString());
        const DemoAnswer a = client.send(verb, path, json, token, language);
        const Json::json_pointer at(pointer.toStdString());
        // Checked before the text is taken, so a missing field fails with the whole body printed
        // instead of an exception.
        QVERIFY2(a.body.contains(at), a.body.dump().c_str());
        QCOMPARE(QString::fromStdString(a.body[at].get<std::string>()), expected);
    }
};

// The classes with Q_OBJECT are defined in a .cpp, so the moc output has to be included at the
// end, after their definitions; without it their meta-objects would be missing at link time.
BEXLORA_TEST(DemoTokenTest)
BEXLORA_TEST(DemoStateTest)
BEXLORA_TEST(DemoLanguageTest)
#include "service_test.moc"

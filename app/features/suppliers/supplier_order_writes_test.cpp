/*
 * Drives receiveOrderIntoWarehouse against a fake service and a recorded navigator. The rig keeps
 * the supplier's orders watched, so a reload appears as one more request to the outgoing route,
 * and it stores the outcome once the task completes. The cases cover the answers that end early,
 * the full path through the form, and the two ways in which nothing is reloaded because there is
 * no id or no screen.
 */
#include "features/suppliers/supplier_order_writes.h"

#include "features/kirim/data/kirim_line.h"
#include "features/kirim/kirim_routes.h"
#include "features/suppliers/presentation/suppliers_page_test_support.h"
#include "features/suppliers/suppliers_controller.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using supplierstest::Reply;

namespace {
const QString orderWritesKirimRoute = u"api/mobile/shops/{shop}/user-orders/{id}/kirim"_s;
const QString orderWritesOutgoingRoute = u"api/mobile/shops/{shop}/user-orders/outgoing"_s;
const QString orderWritesWaybillRoute = u"api/mobile/shops/{shop}/supplier-invoices/nakladnoy/{token}"_s;

// Passing nullopt gives the order without an id that must be skipped.
UserOrder orderWritesFulfilled(std::optional<qint64> id = 41) {
    UserOrder o;
    o.id = id;
    o.status = u"fulfilled"_s;
    return o;
}

// The suppliers page rig in shop 3 with a screen to receive from and the supplier's orders
// watched, as the tab watches them.
struct OrderWritesRig : supplierspagetest::PageRig {
    // The reply is set before listening, because fireImmediately starts the first load at once.
    // Settling here lets that load finish, so tests can take their baseline right after
    // construction.
    OrderWritesRig() {
        service.reply("GET", orderWritesOutgoingRoute, Reply::json(200, Json{{"data", Json::array()}}));
        // The screen belongs to the window, yet a test may delete it earlier to play a user who
        // has left.
        screen = new QWidget(window.get());
        window->layout()->addWidget(screen);
        orders = container().listen(supplierOrdersProvider(7), [] {}, {.fireImmediately = true});
        settle();
    }
    int outgoing() const { return service.count("GET", orderWritesOutgoingRoute); }
    // Starts receiving; the outcome lands in got once it completes.
    void start(UserOrder order) {
        auto task = receiveOrderIntoWarehouse(container(), screen, std::move(order), 7);
        // The window is the context, not the screen: a callback tied to the screen would be
        // dropped along with it, and the outcome "gone" would never arrive in got.
        QCoro::connect(std::move(task), window.get(), [this](OrderReceiveOutcome o) { got = o; });
    }

    QWidget* screen = nullptr;
    Subscription orders;
    std::optional<OrderReceiveOutcome> got;
};
}  // namespace

class SupplierOrderWritesTest : public QObject {
    Q_OBJECT
private slots:
    // What each answer of the service gives, and whether the orders load again.
    void theAnswers_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("reloads");
        using S = OrderReceiveOutcome::Status;
        // The service's "Oldin" is not passed on: alreadyReceived carries no message, but it does
        // reload the orders.
        QTest::newRow("409: received before")
            << 409 << uR"({"message":"Oldin"})"_s << int(S::alreadyReceived) << QString() << 1;
        // A 200 alone is not success. Without a token there is no form to open, so the outcome is
        // failed and has no words to show.
        QTest::newRow("no token") << 200 << uR"({"data":{"token":""}})"_s << int(S::failed) << QString() << 0;
        QTest::newRow("refused") << 422 << uR"({"message":"Hali bajarilmagan"})"_s << int(S::failed)
                                 << u"Hali bajarilmagan"_s << 0;
    }
    void theAnswers() {
        QFETCH(int, code);
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, reloads);
        OrderWritesRig rig;
        rig.service.reply("POST", orderWritesKirimRoute, Reply::json(code, Json::parse(body.toStdString())));
        const int before = rig.outgoing();
        // An expected message that never comes fails the test, so it is announced only for the
        // error codes and not for the 200 row.
        if (code != 200) QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        rig.start(orderWritesFulfilled());
        rig.settle();
        QVERIFY(rig.got);
        QCOMPARE(int(rig.got->status), status);
        QCOMPARE(rig.got->message.value_or(QString()), message);
        QCOMPARE(rig.outgoing(), before + reloads);
        const auto sent = rig.service.lastRequest("POST", orderWritesKirimRoute);
        // The selected shop and the order's id must both end up in the request's path.
        QCOMPARE(sent->params.value(u"shop"_s), u"3"_s);
        QCOMPARE(sent->params.value(u"id"_s), u"41"_s);
        // None of these answers may open the form.
        QVERIFY(rig.nav.calls.empty());
    }

    // A token opens the form filled from its waybill, and the write waits until the form is left.
    void aTokenOpensTheFormAndWaitsForIt() {
        OrderWritesRig rig;
        rig.service.reply("POST", orderWritesKirimRoute, Reply::json(200, Json{{"data", {{"token", "so41abc"}}}}));
        rig.service.reply(
            "GET", orderWritesWaybillRoute,
            Reply::json(200, Json{{"data",
                                   {{"supplier_name", "Ulgurji Savdo"},
                                    {"products", {{{"name", "Un"}, {"quantity", 2}, {"unit_price", "5"}}}}}}}));
        const int before = rig.outgoing();
        rig.start(orderWritesFulfilled());
        rig.settle();
        QCOMPARE(rig.service.lastRequest("GET", orderWritesWaybillRoute)->params.value(u"token"_s), u"so41abc"_s);
        // The form is pushed on top, so the calling screen stays alive underneath while the write
        // waits.
        QCOMPARE(rig.nav.moves(), QStringList{u"push /kirim/new"_s});
        const auto args = rig.nav.calls.back().extra.value<KirimFormArgs>();
        QCOMPARE(args.source, u"qr_import"_s);
        QCOMPARE(args.scan->nakladnoyToken, u"so41abc"_s);
        QCOMPARE(args.scan->lines.size(), 1);
        // The waybill has loaded but the form is still open, so there is neither an outcome nor a
        // reload yet.
        QVERIFY(!rig.got);
        QCOMPARE(rig.outgoing(), before);

        // Completing the pushed route with true stands for leaving the form after posting, and
        // that value becomes posted.
        rig.nav.calls.back().result->complete(QVariant(true));
        rig.settle();
        QVERIFY(rig.got);
        QCOMPARE(rig.got->status, OrderReceiveOutcome::Status::handedOver);
        QVERIFY(rig.got->posted);
        QCOMPARE(rig.outgoing(), before + 1);
    }

    // An order without id sends nothing; a screen gone meanwhile drops the answer.
    void nothingToDoOrNobodyToShow() {
        OrderWritesRig rig;
        // A 409 would normally reload the orders, which makes it the telling answer for both
        // halves: the first must not ask for it, and the second must ignore it.
        rig.service.reply("POST", orderWritesKirimRoute, Reply::json(409, Json{{"message", "Oldin"}}));
        rig.start(orderWritesFulfilled(std::nullopt));
        rig.settle();
        QCOMPARE(rig.got->status, OrderReceiveOutcome::Status::skipped);
        QCOMPARE(rig.service.count("POST", orderWritesKirimRoute), 0);

        const int before = rig.outgoing();
        // Cleared so that the skipped outcome of the first half cannot pass for the result of the
        // second.
        rig.got.reset();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^API error: "_s));
        rig.start(orderWritesFulfilled());
        // Deleted after the start but before settling, so the screen disappears while the task is
        // still waiting for its answer.
        delete rig.screen;
        rig.settle();
        QCOMPARE(rig.got->status, OrderReceiveOutcome::Status::gone);
        // With the screen alive the 409 would have added one request; the check for the screen
        // comes first and prevents it.
        QCOMPARE(rig.outgoing(), before);
    }
};

BEXLORA_TEST(SupplierOrderWritesTest)
#include "supplier_order_writes_test.moc"

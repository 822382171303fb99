/*
 * Drives a real SalesCalcCubit over a manual clock and an in-memory service, then checks the
 * cubit's state, the requests it sent and the lines the service ended with. Each test builds its
 * own CubitRig, sets up sheets, products or delays, calls start to load them, and then edits,
 * switches, deletes or saves. Unsaved edits live in the cubit until a batch replaces the sheet's
 * lines in the rig's map, so most checks set what the cubit shows against what that map holds.
 * Overlapping calls are staged by holding back answers and moving the clock, never by real
 * waiting.
 */
#include "features/sales/sales_calc_cubit.h"

#include "core/network/network_test_support.h"
#include "features/sales/data/sale_models.h"
#include "features/sales/presentation/sale_edit_dialog.h"
#include "features/sales/presentation/sales_calc_page.h"
#include "features/sales/sales_calc_prefs.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using sales::SalesCalcCubit;
using sales::SalesCalcState;
using testkit::Reply;
using testkit::Request;

namespace {

// The {listId} part is a placeholder: handlers read it through r.params. Counting requests by such
// a path therefore takes in every sheet, so a count alone does not tell which sheet was meant.
const QString cubitListsPath = u"api/mobile/shops/3/sales-calc-lists"_s;
const QString cubitListPath = u"api/mobile/shops/3/sales-calc-lists/{listId}"_s;
const QString cubitItemsPath = u"api/mobile/shops/3/sales-calc-lists/{listId}/items"_s;
const QString cubitBatchPath = u"api/mobile/shops/3/sales-calc-lists/{listId}/items/batch"_s;
const QString cubitProductsPath = u"api/mobile/shops/3/products"_s;

// A line as the service would return it. With no currency the key is left out rather than set to
// null, which is how a test gets a line that must take the shop's currency.
Json cubitLine(const QString& expression, double result, std::optional<qint64> currency = 1) {
    Json line{{"expression", expression.toStdString()}, {"label", nullptr}, {"result", result}};
    if (currency) line["currency_id"] = *currency;
    return line;
}

// The sheets of shop 3 as a small service keeps them: a batch replaces a sheet's lines, and
// the answers of chosen requests can be held back a while.
struct CubitRig : nettest::Rig {
    // The order matters: the list request answers in it, and the cubit's tabs and its default
    // choice of sheet follow from that.
    QList<qint64> sheetIds;
    QHash<qint64, Json> lines;  // sheet id -> its lines
    // A sheet made during a test gets 100, well away from the ids the tests set up, so an expected
    // 100 proves that a new sheet was asked for.
    qint64 nextSheetId = 100;
    qint64 nextLineId = 1000;
    QList<qint64> batchDelays;  // taken in order, one per batch
    std::vector<Timer> slowBatches;
    // Sheet id to the milliseconds its lines are held back; a sheet without an entry is answered
    // at once, since value gives 0.
    QHash<qint64, qint64> itemsDelay;
    Json products = Json::array();
    std::shared_ptr<SalesCalcCubit> cubit;
    // Every state signalled since the end of start, in order, unless a test clears the list again.
    QList<SalesCalcState> states;

    explicit CubitRig(QList<qint64> sheets = {1, 2}) : sheetIds(std::move(sheets)) {
        for (qint64 id : sheetIds) lines[id] = Json::array();
        service.handle("GET", cubitListsPath, [this](const Request&) {
            Json data = Json::array();
            // The count is taken from the stored lines at each request, so a sheet is reported
            // empty or used according to the last batch carried out.
            for (qint64 id : sheetIds)
                data.push_back({{"id", id}, {"name", nullptr}, {"items_count", lines[id].size()}});
            return Reply::json(200, Json{{"data", data}});
        });
        service.handle("POST", cubitListsPath, [this](const Request&) {
            // The new sheet goes in front, as the tabs {100, 1, 2} expected after making one over
            // sheets 1 and 2 show.
            const qint64 id = nextSheetId++;
            sheetIds.prepend(id);
            lines[id] = Json::array();
            return Reply::json(200, Json{{"data", {{"id", id}, {"name", nullptr}, {"items_count", 0}}}});
        });
        service.handle("PUT", cubitListPath, [](const Request& r) {
            // The name is only echoed in the answer and not stored, so a later list request still
            // gives null for it.
            const qint64 id = r.params.value(u"listId"_s).toLongLong();
            return Reply::json(200, Json{{"data", {{"id", id}, {"name", r.json().value("name", Json())}}}});
        });
        service.handle("DELETE", cubitListPath, [this](const Request& r) {
            // The sheet leaves the list, but its lines stay in the map; opening it by id would
            // still find them.
            sheetIds.removeAll(r.params.value(u"listId"_s).toLongLong());
            return Reply::json(200, Json::object());
        });
        service.handle("GET", cubitItemsPath, [this](const Request& r) {
            const qint64 id = r.params.value(u"listId"_s).toLongLong();
            // The lines are read when the request arrives and only the answer is delayed, so a
            // late answer carries the sheet as it was when asked for.
            return Reply::json(200, Json{{"data", lines.value(id, Json::array())}}).after(itemsDelay.value(id));
        });
        service.handle("PUT", cubitBatchPath, [this](const Request& r) {
            const qint64 id = r.params.value(u"listId"_s).toLongLong();
            Json stored = Json::array();
            const Json body = r.json();
            for (Json line : body.value("items", Json::array())) {
                // Each stored line gets a fresh id from 1000 up, replacing one that was sent.
                // After a save and a read back, an item can no longer be found by its former id.
                line["id"] = nextLineId++;
                stored.push_back(std::move(line));
            }
            // A slow batch is carried out when it is answered: two batches on the wire may
            // land in either order.
            const qint64 delay = batchDelays.isEmpty() ? 0 : batchDelays.takeFirst();
            // Captures the id and the lines by value, because a delayed batch runs after this
            // handler has returned.
            auto apply = [this, id, stored] { lines[id] = stored; };
            if (delay > 0)
                slowBatches.push_back(clock.after(delay, apply));
            else
                apply();
            return Reply::json(200, Json::object()).after(delay);
        });
        service.handle("GET", cubitProductsPath, [this](const Request&) {
            return Reply::json(200, Json{{"data", products}});
        });
    }

    // Can be called twice on one rig: the second call puts a new cubit over the same service and
    // storage, as when the calculator is opened again after another writer.
    void start(sales::SalesCalcLoadOptions options = {}) {
        cubit = SalesCalcCubit::create(sales::SalesCalcRepository(api), storage(), clock, 3, 1);
        QObject::connect(cubit.get(), &SalesCalcCubit::stateChanged, cubit.get(),
                         [this](const SalesCalcState&) { states << cubit->state(); });
        QVERIFY(run(cubit->loadLists(options)));
        // Drops the states that loading produced, so a test counts just those caused by its own
        // calls.
        states.clear();
    }
    const SalesCalcState& state() const { return cubit->state(); }
    QStringList expressionsOn(qint64 sheet) {
        QStringList out;
        for (const Json& line : lines.value(sheet)) out << QString::fromStdString(line.value("expression", ""));
        return out;
    }
    // The request log as "METHOD path" lines without the shop's prefix.
    QStringList log() const {
        QStringList out;
        // Product requests are left out because the cubit also makes them unasked, after loading
        // and after a save, and they could fall anywhere between the sheet requests a test puts in
        // order.
        for (const Request& r : service.requests())
            if (!r.path.endsWith(u"/products"_s))
                out << QString::fromLatin1(r.method) + u' ' + QString(r.path).remove(u"api/mobile/shops/3/"_s);
        return out;
    }
};

// Without a code the key is absent, so such a product can be found by its name alone.
Json cubitProduct(qint64 id, const QString& name, std::optional<QString> code = std::nullopt) {
    Json p{{"id", id}, {"name", name.toStdString()}};
    if (code) p["code"] = code->toStdString();
    return p;
}

// Who wrote a line of 3 pieces at 11200 onto sheet 1.
enum class CubitWriter { Calculator, PointOfSale, SaleEdit };
// How that line reaches the calculator: its sheet opened, opened and its pieces retyped (3 to
// 4, in the line's own order), or its product picked on another sheet with the line's text.
enum class CubitPath { Sheet, Retyped, Suggestion };

// Leaves one line of product 7 on sheet 1, worth 3 * 11200 = 33600, through the code each writer
// really uses. A failed check in here returns from this function only, so the caller has to ask
// whether the test has failed before going on.
void cubitWrite(CubitRig& rig, CubitWriter writer) {
    switch (writer) {
    case CubitWriter::Calculator:
        rig.start({.initialListId = 1});
        rig.cubit->createItem(u"11200*3"_s, u"Choy"_s, 7, 33600);
        // The save has to be finished before the caller reads sheet 1, as the line exists only in
        // the cubit until then.
        QCOMPARE(rig.run(rig.cubit->syncBeforeExit(true)), std::optional<bool>(true));
        break;
    case CubitWriter::PointOfSale: {
        sales::PosCartLine line;
        line.product.id = 7;
        line.product.name = u"Choy"_s;
        line.product.price = 11200;
        line.quantity = 3;
        sales::PosCartState cart;
        cart.lines.put(line.lineKey(), line);
        // No cubit takes part: the cart becomes sheet lines and goes through the repository to the
        // same batch handler, which stores them on sheet 1 of shop 3.
        const auto sent =
            rig.run(sales::SalesCalcRepository(rig.api).batchSync(3, 1, sales::cartSheet(cart).lines, u"retail"_s));
        QVERIFY(sent && sent->isSuccess());
        break;
    }
    case CubitWriter::SaleEdit: {
        ReceiptItem sold;
        sold.label = u"Choy"_s;
        sold.productId = 7;
        // The sale starts at 2 pieces for 22400 and is edited to 3 at 11200. A line that kept the
        // old quantity or sum would thus show up as 2 pieces or 22400.
        sold.quantity = 2;
        sold.result = 22400;
        const std::optional<sales::SaleEditLine> edited = sales::saleEditLine(sold, 0, u"3", u"11200");
        QVERIFY(edited);
        // The service rewrites the sold sheet's lines with the edit.
        Json stored = edited->toJson();
        stored["id"] = rig.nextLineId++;
        rig.lines[1] = Json::array({stored});
        break;
    }
    }
}

// Keeps the order of the products, so comparing the names also checks how the suggestions are
// ranked.
QStringList cubitNames(const QList<sales::ShopProduct>& products) {
    QStringList out;
    for (const auto& p : products) out << p.name;
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one named before it. Nothing is kept in members, so the tests can run in any order.
class SalesCalcCubitTest : public QObject {
    Q_OBJECT
private slots:
    void loadListsPicksTheActiveSheet_data() {
        QTest::addColumn<QList<qint64>>("sheets");
        QTest::addColumn<bool>("firstHasLines");
        QTest::addColumn<bool>("startNew");
        QTest::addColumn<std::optional<qint64>>("initial");
        QTest::addColumn<qint64>("active");
        QTest::addColumn<QList<qint64>>("tabs");
        // The ids are written with LL because a value must have exactly the type of its column,
        // here qint64; a plain int would be refused at run time.
        QTest::newRow("the first sheet") << QList<qint64>{1, 2} << true << false << std::optional<qint64>() << 1LL
                                         << QList<qint64>{1, 2};
        // The given id wins over the wish for a new sheet. Sheet 5 is opened although the list
        // lacks it, and it is not added to the tabs.
        QTest::newRow("a given sheet, listed or not")
            << QList<qint64>{1, 2} << true << true << std::optional<qint64>(5) << 5LL << QList<qint64>{1, 2};
        QTest::newRow("no sheets: one is made")
            << QList<qint64>{} << false << false << std::optional<qint64>() << 100LL << QList<qint64>{100};
        // Sheet 1 has a line, so a new sheet is made and opened. In the next row sheet 1 is empty
        // and is used again, which leaves the tabs as they were.
        QTest::newRow("new sheet over a used one")
            << QList<qint64>{1, 2} << true << true << std::optional<qint64>() << 100LL << QList<qint64>{100, 1, 2};
        QTest::newRow("new sheet over an empty one")
            << QList<qint64>{1, 2} << false << true << std::optional<qint64>() << 1LL << QList<qint64>{1, 2};
    }
    void loadListsPicksTheActiveSheet() {
        QFETCH(QList<qint64>, sheets);
        QFETCH(bool, firstHasLines);
        QFETCH(bool, startNew);
        QFETCH(std::optional<qint64>, initial);
        QFETCH(qint64, active);
        QFETCH(QList<qint64>, tabs);
        CubitRig rig(sheets);
        if (firstHasLines) rig.lines[1] = Json::array({cubitLine(u"12000*3"_s, 36000)});
        // Gives the unlisted sheet 5 one line, so its row also proves that the lines are fetched
        // by the given id.
        rig.lines[5] = Json::array({cubitLine(u"7"_s, 7)});
        rig.start({.startWithNewList = startNew, .initialListId = initial});
        QCOMPARE(rig.state().status, sales::SalesCalcStatus::loaded);
        QCOMPARE(rig.state().activeListId, std::optional<qint64>(active));
        QList<qint64> shown;
        for (const auto& l : rig.state().lists) shown << l.id;
        QCOMPARE(shown, tabs);
        // The expected number comes from the rig: 1 for a filled sheet 1 or sheet 5, 0 for an
        // empty sheet 1 or the new sheet 100.
        QCOMPARE(rig.state().items.size(), qsizetype(rig.lines.value(active).size()));
    }

    // Each writer's line, read back by the calculator and sold with stock deduction, takes off
    // the pieces its writer meant, whichever side of "*" they stand on.
    void aLineSellsThePiecesItsWriterMeant_data() {
        QTest::addColumn<CubitWriter>("writer");
        QTest::addColumn<CubitPath>("path");
        QTest::addColumn<int>("pieces");
        const std::pair<const char*, CubitWriter> writers[] = {{"calculator", CubitWriter::Calculator},
                                                               {"point of sale", CubitWriter::PointOfSale},
                                                               {"sale edit", CubitWriter::SaleEdit}};
        // Three writers by three paths give nine rows. Only the retyped ones expect 4 pieces; the
        // others must bring back the 3 that were written.
        for (const auto& [name, writer] : writers) {
            QTest::addRow("%s, its sheet", name) << writer << CubitPath::Sheet << 3;
            QTest::addRow("%s, retyped", name) << writer << CubitPath::Retyped << 4;
            QTest::addRow("%s, as a suggestion", name) << writer << CubitPath::Suggestion << 3;
        }
    }
    void aLineSellsThePiecesItsWriterMeant() {
        QFETCH(CubitWriter, writer);
        QFETCH(CubitPath, path);
        QFETCH(int, pieces);
        CubitRig rig;
        cubitWrite(rig, writer);
        // A QVERIFY or QCOMPARE that fails inside cubitWrite does not end this test, and the next
        // line would then read a line that may not be there.
        if (QTest::currentTestFailed()) return;
        const Json written = rig.lines[1].at(0);
        const QString expression = QString::fromStdString(written.value("expression", ""));

        // The product carries the written text and sum as its latest line. It is picked on sheet
        // 2, which is empty, so the new item is the first one in the batch that follows.
        if (path == CubitPath::Suggestion) {
            Json product = cubitProduct(7, u"Choy"_s);
            product["price"] = 11200;
            product["last_expression"] = written["expression"];
            product["last_result"] = written["result"];
            rig.products = Json::array({product});
            rig.start({.initialListId = 2});
            const auto offered = rig.run(rig.cubit->suggestions(u"choy"_s));
            QVERIFY(offered && offered->size() == 1);
            const QString picked = sales::salesCalcProductExpression(offered->first());
            rig.cubit->createItem(picked, u"Choy"_s, 7, sales::ExpressionEvaluator::evaluate(picked));
        } else {
            rig.start({.initialListId = 1});
            QCOMPARE(rig.state().items.size(), 1);
            // Changes the pieces whichever side they are on: "11200*3" becomes "11200*4" and
            // "3*11200" becomes "4*11200". The price has no digit 3, so it stays the same.
            if (path == CubitPath::Retyped)
                rig.cubit->updateExpression(rig.state().items[0].id, QString(expression).replace(u'3', u'4'));
        }
        // The sheet must go out even when it was only opened. In the sale edit row without
        // retyping this is the sole batch, and the next line reads it.
        QCOMPARE(rig.run(rig.cubit->syncBeforeExit(true)), std::optional<bool>(true));
        const Json sent = rig.service.lastRequest("PUT", cubitBatchPath)->json()["items"].at(0);
        // Compared as JSON text, so the quantity has to be a whole number: 3.0 would give "3.0"
        // and a missing quantity "null", and both fail.
        QCOMPARE(QString::fromStdString(sent.value("quantity", Json()).dump()), QString::number(pieces));
        // 33600 for 3 pieces and 44800 for 4, so a retyped line must also have its sum worked out
        // again.
        QCOMPARE(sent["result"].get<double>(), 11200.0 * pieces);
    }

    void aCleanSheetIsNotSentAndADirtyOneOnce() {
        CubitRig rig;
        rig.start();
        // Saving a clean sheet counts as success, yet it signals no state and sends nothing.
        QCOMPARE(rig.run(rig.cubit->sync()), std::optional<bool>(true));
        QVERIFY(rig.states.isEmpty());
        QCOMPARE(rig.service.count("PUT", cubitBatchPath), 0);

        rig.cubit->createItem(u"12000*3"_s, u"Olma"_s, 7, 36000);
        // A blank line takes its place on the sheet and an id of its own, but the batch expected
        // below holds one item: blank lines are not sent.
        rig.cubit->createItem(u"  "_s, std::nullopt, std::nullopt, 0);
        // Items not yet read back from the service have negative ids counting down from -1, which
        // cannot clash with the service's positive ones.
        QCOMPARE(rig.state().items[0].id, -1);
        QCOMPARE(rig.state().items[1].id, -2);
        QVERIFY(rig.cubit->dirty());
        rig.states.clear();
        QCOMPARE(rig.run(rig.cubit->sync()), std::optional<bool>(true));
        // One state as the save begins and one as it ends, so the syncing flag is seen to go on
        // and off again.
        QCOMPARE(rig.states.size(), 2);
        QVERIFY(rig.states[0].syncing);
        QVERIFY(!rig.states[1].syncing);
        QVERIFY(!rig.cubit->dirty());
        // Compared as text, which fixes the order of the keys as well as the values. The quantity
        // 3 was not passed to createItem; it is taken from "12000*3".
        QCOMPARE(rig.service.lastRequest("PUT", cubitBatchPath)->json().dump(),
                 R"({"items":[{"expression":"12000*3","label":"Olma","result":36000.0,"position":0,"product_id":7,)"
                 R"("quantity":3}],"structured_units_aware":true})");
    }

    void anEditDuringABatchKeepsTheSheetDirty() {
        CubitRig rig;
        rig.start();
        rig.cubit->createItem(u"5000"_s, std::nullopt, std::nullopt, 5000);
        // Holds the batch back for a second, which leaves time to edit the line while the save is
        // under way.
        rig.batchDelays = {1000};
        std::optional<bool> outcome;
        // The relay stores the result when the save ends, so the test can go on meanwhile. It must
        // stay a named local: the coroutine uses the lambda's captures after the call has
        // returned.
        auto relay = [&](QCoro::Task<bool> t) -> QCoro::Task<void> { outcome = co_await std::move(t); };
        QCoro::Task<void> running = relay(rig.cubit->sync());
        // The edit must come after the batch has gone out with 5000; made earlier, it would simply
        // be part of that batch.
        testkit::runUntil(rig.clock, [&] { return rig.service.count("PUT", cubitBatchPath) == 1; });
        rig.cubit->updateExpression(-1, u"6000"_s);
        testkit::runUntil(rig.clock, [&] { return outcome.has_value(); });
        // The service now holds 5000 while the sheet shows 6000, so the save reports false and the
        // sheet stays dirty for the next one.
        QCOMPARE(outcome, std::optional<bool>(false));
        QVERIFY(rig.cubit->dirty());
        QCOMPARE(rig.state().errorMessage, std::optional<QString>(SalesCalcState::syncFailed));
        QVERIFY(!rig.cubit->lastSyncError());  // the batch itself went through
    }

    // Two saves asked for while the first batch is slow: the second waits, so the service
    // ends with the newest lines even when the first answer comes last.
    void oneBatchAtATime() {
        CubitRig rig;
        rig.start();
        rig.cubit->createItem(u"1000"_s, std::nullopt, std::nullopt, 1000);
        // The first batch takes 1000 ms and the second none. Sent side by side, the second would
        // store "2000" at once and the first would put "1000" back over it a second later.
        rig.batchDelays = {1000, 0};
        int done = 0;
        auto relay = [&](QCoro::Task<bool> t) -> QCoro::Task<void> {
            co_await std::move(t);
            ++done;
        };
        QCoro::Task<void> first = relay(rig.cubit->sync());
        testkit::runUntil(rig.clock, [&] { return rig.service.count("PUT", cubitBatchPath) == 1; });
        rig.cubit->updateExpression(-1, u"2000"_s);
        QCoro::Task<void> second = relay(rig.cubit->sync());
        // Half of the first delay: long enough for a second batch to show if it did not wait, too
        // short for the first to be answered.
        testkit::advance(rig.clock, 500);
        QCOMPARE(rig.service.count("PUT", cubitBatchPath), 1);  // still waiting for the first
        testkit::runUntil(rig.clock, [&] { return done == 2; });
        QCOMPARE(rig.service.count("PUT", cubitBatchPath), 2);
        // Both saves have ended and the newer text is the one stored, which also leaves nothing
        // dirty.
        QCOMPARE(rig.expressionsOn(1), QStringList{u"2000"_s});
        QVERIFY(!rig.cubit->dirty());
    }

    void anotherSheetGoesOnlyAfterTheActiveOneIsSaved() {
        CubitRig rig({1, 2, 3});
        rig.start();
        rig.cubit->createItem(u"12000"_s, std::nullopt, std::nullopt, 12000);
        // Clears the requests made while loading, so the log begins with what deleteList sends.
        rig.service.clearRequests();
        QVERIFY(rig.run(rig.cubit->deleteList(2)));
        // Only the first two requests are compared, as the reloads that follow the deletion are no
        // concern here. The active sheet's edit has to be stored before sheet 2 goes, because its
        // lines are read again afterwards.
        QCOMPARE(rig.log().mid(0, 2),
                 (QStringList{u"PUT sales-calc-lists/1/items/batch"_s, u"DELETE sales-calc-lists/2"_s}));
        QCOMPARE(rig.expressionsOn(1), QStringList{u"12000"_s});
        QCOMPARE(rig.state().activeListId, std::optional<qint64>(1));
        QCOMPARE(rig.state().items.size(), 1);  // read back from the service

        // A failed save deletes nothing.
        rig.cubit->createItem(u"500"_s, std::nullopt, std::nullopt, 500);
        rig.service.reply("PUT", cubitBatchPath, Reply::empty(502));
        // The run succeeds because the call finishes, not because the sheet was deleted; that it
        // was refused is seen from the requests and the state below.
        QVERIFY(rig.run(rig.cubit->deleteList(3)));
        // The one DELETE is that of sheet 2 from before, since the requests have not been cleared
        // in between.
        QCOMPARE(rig.service.count("DELETE", cubitListPath), 1);
        QCOMPARE(rig.state().errorMessage, std::optional<QString>(SalesCalcState::syncFailed));
        QCOMPARE(rig.cubit->lastSyncError()->statusCode, std::optional<int>(502));
        QVERIFY(rig.cubit->dirty());
        // The saved line of 12000 and the unsaved one of 500 are both still there.
        QCOMPARE(rig.state().items.size(), 2);

        // The active sheet itself goes without being sent.
        rig.service.clearRequests();
        // The batch route still answers 502, so trying to save first would block this deletion.
        // The unsaved line goes with its sheet, and of the sheets left, 3 becomes the active one.
        QVERIFY(rig.run(rig.cubit->deleteList(1)));
        QCOMPARE(rig.log().first(), u"DELETE sales-calc-lists/1"_s);
        QCOMPARE(rig.state().activeListId, std::optional<qint64>(3));
        QVERIFY(!rig.cubit->dirty());
    }

    void deletingTheLastSheetMakesANewOne() {
        CubitRig rig({1});
        rig.start();
        // The calculator does not stay without a sheet: when the list is empty a new one is made,
        // which gets id 100, and opened.
        QVERIFY(rig.run(rig.cubit->deleteList(1)));
        QCOMPARE(rig.state().lists.size(), 1);
        QCOMPARE(rig.state().lists[0].id, 100);
        QCOMPARE(rig.state().activeListId, std::optional<qint64>(100));
    }

    void aSaveThatFailsKeepsTheSheet() {
        CubitRig rig;
        rig.start();
        rig.cubit->createItem(u"12000"_s, std::nullopt, std::nullopt, 12000);
        // This answer stays in force for the three calls that follow. Choosing a sheet, making one
        // and reloading each have to save first, and each must leave the unsaved line alone.
        rig.service.reply("PUT", cubitBatchPath, Reply::empty(502));
        QVERIFY(rig.run(rig.cubit->selectList(2)));
        QCOMPARE(rig.state().activeListId, std::optional<qint64>(1));
        QCOMPARE(rig.state().errorMessage, std::optional<QString>(SalesCalcState::syncFailed));
        QVERIFY(rig.cubit->dirty());
        QVERIFY(rig.run(rig.cubit->createList()));
        // No sheet was asked for, so a failed save does not leave an empty new one behind on the
        // service.
        QCOMPARE(rig.service.count("POST", cubitListsPath), 0);
        QVERIFY(rig.run(rig.cubit->loadLists({.refresh = true})));
        QCOMPARE(rig.state().items.size(), 1);
        // A refused reload is told through the error message; the status stays loaded, so the
        // lines remain on show.
        QCOMPARE(rig.state().status, sales::SalesCalcStatus::loaded);
        // The reload a period choice makes saves the sheet too, rather than dropping the edit.
        rig.service.removeRoute("PUT", cubitBatchPath);
        rig.service.handle("PUT", cubitBatchPath, [&](const Request& r) {
            // Stores straight onto sheet 1, the only sheet saved in this test.
            rig.lines[1] = r.json().value("items", Json::array());
            return Reply::json(200, Json::object());
        });
        QVERIFY(rig.run(rig.cubit->loadLists()));
        QCOMPARE(rig.expressionsOn(1), QStringList{u"12000"_s});
        QCOMPARE(rig.state().items.size(), 1);
    }

    void theLinesOfASheetLeftMeanwhileAreDropped() {
        CubitRig rig;
        rig.lines[1] = Json::array({cubitLine(u"1"_s, 1)});
        // Two lines against one on sheet 1, so the number of items tells whose lines are on show.
        rig.lines[2] = Json::array({cubitLine(u"2"_s, 2), cubitLine(u"3"_s, 3, std::nullopt)});
        rig.start({.initialListId = 2});
        // Set after start, so only the later switch to sheet 1 is slow.
        rig.itemsDelay[1] = 1000;
        bool firstDone = false;
        auto relay = [&](QCoro::Task<void> t) -> QCoro::Task<void> {
            co_await std::move(t);
            firstDone = true;
        };
        QCoro::Task<void> toFirst = relay(rig.cubit->selectList(1));
        // Sheet 2 was read once by start, so the second request is the one for sheet 1, now
        // waiting for its answer.
        testkit::runUntil(rig.clock, [&] { return rig.service.count("GET", cubitItemsPath) == 2; });
        QVERIFY(rig.run(rig.cubit->selectList(2)));
        // Lets the late answer for sheet 1 arrive after sheet 2 is active again. It must be
        // dropped, or sheet 2 would show the single line of sheet 1.
        testkit::runUntil(rig.clock, [&] { return firstDone; });
        QCOMPARE(rig.state().activeListId, std::optional<qint64>(2));
        QCOMPARE(rig.state().items.size(), 2);
        // A line without a currency takes the shop's.
        QCOMPARE(rig.state().items[1].currencyId, std::optional<qint64>(1));
    }

    void stockDeductionStaysOnBesideUnitLines() {
        CubitRig rig;
        Json unitLine = cubitLine(u"2"_s, 24000);
        unitLine["product_unit_id"] = 9;
        rig.lines[1] = Json::array({unitLine});
        rig.start();
        // While a line has a product unit the switch is refused: the call gives false, and the
        // state, the stored setting and the dirty flag all stay as they were.
        QVERIFY(!rig.cubit->toggleDeductStock());
        QVERIFY(rig.state().deductStock);
        QVERIFY(!rig.storage().contains(sales::SalesCalcPrefs::deductStockKey));
        QVERIFY(!rig.cubit->dirty());

        // With the only unit line gone the same call is accepted and turns deduction from its
        // default of true to false.
        rig.cubit->deleteItem(rig.state().items[0].id);
        QVERIFY(rig.cubit->toggleDeductStock());
        // The toggle returns before its value is in the store, so the test waits for the key
        // before reading it.
        testkit::runUntil(rig.clock, [&] { return rig.storage().contains(sales::SalesCalcPrefs::deductStockKey); });
        QVERIFY(!rig.state().deductStock);
        QCOMPARE(sales::SalesCalcPrefs::deductStock(rig.storage()), false);
        rig.cubit->toggleShowLabels();
        testkit::runUntil(rig.clock, [&] { return !sales::SalesCalcPrefs::showLabels(rig.storage()); });
        QVERIFY(!rig.state().showLabels);
    }

    void suggestionsComeFromOneCatalog() {
        CubitRig rig;
        // With the four below this makes 29 products, more than the 20 a blank search gives back.
        for (int i = 1; i <= 25; ++i) rig.products.push_back(cubitProduct(i, u"Tovar %1"_s.arg(i)));
        rig.products.push_back(cubitProduct(40, u"Non"_s, u"OLMA"_s));
        rig.products.push_back(cubitProduct(41, u"Olma qizil"_s));
        rig.products.push_back(cubitProduct(42, u"Yashil olma"_s));
        rig.products.push_back(cubitProduct(43, u"Olmaxon"_s));
        rig.start();
        // The catalog is fetched after loading without any search, so the first suggestions need
        // no request of their own.
        testkit::runUntil(rig.clock, [&] { return rig.service.count("GET", cubitProductsPath) == 1; });
        QCOMPARE(rig.service.lastRequest("GET", cubitProductsPath)->query.toString(), u"limit=500"_s);

        // The text is trimmed and its case ignored. Names that begin with it come first in catalog
        // order, then product 40, found by its code, then the name that has it further in.
        QCOMPARE(cubitNames(*rig.run(rig.cubit->suggestions(u"  OLMA "_s))),
                 (QStringList{u"Olma qizil"_s, u"Olmaxon"_s, u"Non"_s, u"Yashil olma"_s}));
        const auto blank = *rig.run(rig.cubit->suggestions(u"   "_s));
        QCOMPARE(blank.size(), 20);
        QCOMPARE(blank.first().name, u"Tovar 1"_s);
        QCOMPARE(rig.service.count("GET", cubitProductsPath), 1);

        // Past five minutes one request serves the callers that ask together.
        rig.clock.advance(SalesCalcCubit::catalogMaxAgeMs);
        // Both calls are started before either is run to its end, so they find the list out of
        // date together and have to share one request.
        auto a = rig.cubit->suggestions(u"tovar 2"_s);
        auto b = rig.cubit->suggestions(u"non"_s);
        QCOMPARE(cubitNames(*rig.run(std::move(b))), QStringList{u"Non"_s});
        // "Tovar 2" and "Tovar 20" to "Tovar 25" make 7.
        QCOMPARE(rig.run(std::move(a))->size(), 7);
        QCOMPARE(rig.service.count("GET", cubitProductsPath), 2);

        // A save drops the list: what it sold changes the products' latest lines.
        rig.cubit->createItem(u"5"_s, std::nullopt, std::nullopt, 5);
        rig.run(rig.cubit->sync());
        // No search is made here: the third request follows from the save itself.
        testkit::runUntil(rig.clock, [&] { return rig.service.count("GET", cubitProductsPath) == 3; });

        rig.clock.advance(SalesCalcCubit::catalogMaxAgeMs);
        rig.service.reply("GET", cubitProductsPath, Reply::empty(500));
        // The earlier list did hold "Non", so an empty answer shows that an outdated list is not
        // used when the new request fails.
        QVERIFY(rig.run(rig.cubit->suggestions(u"non"_s))->isEmpty());
    }

    void totalsPerCurrency() {
        SalesCalcState s;
        QCOMPARE(s.total(), 0.0);
        QVERIFY(s.totalsByCurrency().isEmpty());
        auto line = [](std::optional<qint64> currency, double result) {
            sales::SalesCalcItem i;
            i.currencyId = currency;
            i.result = result;
            return i;
        };
        // One currency throughout, so the plain total is 100 + 50.5 = 150.5.
        s.items = {line(1, 100), line(1, 50.5)};
        QCOMPARE(s.total(), 150.5);
        QVERIFY(!s.hasMixedCurrencies());
        // A line without a currency counts as a currency of its own. The sheet is now mixed and
        // the plain total is 0, because sums in different currencies cannot be added.
        s.items << line(std::nullopt, 5);
        QVERIFY(s.hasMixedCurrencies());
        QCOMPARE(s.total(), 0.0);
        // The last line joins the sum its currency already has: 100 + 50.5 + 1 = 151.5.
        s.items << line(2, 7) << line(1, 1);
        QCOMPARE(s.totalsByCurrency(), (sales::SalesCalcTotals{{1, 151.5}, {std::nullopt, 5.0}, {2, 7.0}}));
        QCOMPARE(sales::salesCalcStatusName(sales::SalesCalcStatus::loaded), u"SalesCalcStatus.loaded"_s);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in this .cpp and
// not in a header.
BEXLORA_TEST(SalesCalcCubitTest)
#include "sales_calc_cubit_test.moc"

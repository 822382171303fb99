/*
 * Exercises the demo server's supplier routes by sending requests and checking the status and JSON
 * that come back. Each slot builds its own rig, where the warehouse, goods receipt and supplier
 * routes are installed over one supplier book, so a change made through one route can be read back
 * through another. A typical slot posts something, then asks the summary, history or list for its
 * effect. The expected amounts and positions come from the seeded data, so a change to the seeds
 * means changing the numbers here as well.
 */
#include "devserver/demo/suppliers.h"

#include "devserver/demo/demo_test_support.h"
#include "devserver/demo/kirim.h"
#include "devserver/demo/orders_inbox.h"
#include "devserver/demo/sklad.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <algorithm>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using demotest::DemoAnswer;
using demotest::LedgerRig;

namespace {

// Request paths here carry no leading slash. Shop 1 is the buying side in these tests; shop 2
// appears as the supplier's side of an order.
const QString suppliersShop = u"api/mobile/shops/1"_s;
// Built from suppliersShop while the program's static objects are set up. Within one source file
// that happens in the order of definition, so this line has to stay below the one it reads.
const QString suppliersPath = suppliersShop + u"/suppliers"_s;

// Gives the serialised JSON, so the type is compared along with the value: the number 6 dumps as
// 6, the text 6 as "6" with its quotes. That is why expected texts are written as raw strings with
// quotes inside.
QString suppliersDump(const Json& j) { return QString::fromStdString(j.dump()); }

// The owned shop's seeded suppliers with goods receipt over the same book.
struct SuppliersRig : LedgerRig {
    // The default argument is evaluated on each construction, so two rigs made without one do not
    // share a book. A test that needs more data seeds a book first and hands it in.
    explicit SuppliersRig(std::shared_ptr<devserver::DemoSupplierBook> seeded = devserver::makeDemoSupplierBook())
        : book(std::move(seeded)) {
        // One warehouse goes to both the stock and the goods receipt routes, and one book to both
        // goods receipt and suppliers. Giving any of them its own copy would cut the link that the
        // receipt tests rely on.
        auto warehouse = devserver::makeDemoWarehouse();
        // The kit is a local and ends with the constructor, while the server and world it works on
        // belong to the rig and stay.
        devserver::DemoKit kit(server, world);
        devserver::installDemoSklad(kit, warehouse);
        devserver::installDemoKirim(kit, warehouse, book);
        devserver::installDemoSuppliers(kit, book);
    }
    // The query is passed without its question mark, already percent-encoded. An empty one leaves
    // the path bare.
    DemoAnswer list(const QString& query = {}) {
        return get(suppliersPath + (query.isEmpty() ? u""_s : u"?"_s + query));
    }
    // Names come in the order of the answer, so the first and last entries can be used to check
    // sorting. One page is read, not the whole list.
    QStringList names(const QString& query = {}) {
        QStringList out;
        // Held in a named variable for the loop's sake: looping over list(query).body["data"]
        // directly would walk through an answer already destroyed, unless the language version
        // extends the life of such temporaries.
        const DemoAnswer answer = list(query);
        for (const Json& row : answer.body["data"]) out << QString::fromStdString(row["name"].get<std::string>());
        return out;
    }
    // The supplier's balance in a currency, as its summary tells it.
    double balance(qint64 supplier, qint64 currency) {
        // The amount travels as text, such as "-1250000.00", and is parsed to a number for
        // arithmetic. A negative balance is what the shop owes: an income of 150 takes -300 to
        // -450, an expense moves it back up.
        const DemoAnswer a =
            get(suppliersShop +
                u"/supplier-transactions/summary?supplier_id=%1&currency_id=%2"_s.arg(supplier).arg(currency));
        return QString::fromStdString(a.body["data"]["balance"].get<std::string>()).toDouble();
    }
    // The extra part is appended as it stands, so it must begin with an ampersand. By default
    // sales are grouped; an empty text leaves the sale and its payment as separate rows. The whole
    // body is returned because the rows and totals sit at its top level, not under "data".
    Json history(qint64 supplier, qint64 currency, const QString& extra = u"&group_sales=1"_s) {
        return get(suppliersShop +
                   u"/supplier-transactions/history?supplier_id=%1&currency_id=%2"_s.arg(supplier).arg(currency) +
                   extra)
            .body;
    }
    // Kept so that a test can find a seeded order's id by its place in the book instead of
    // hard-coding it. The constructor's body relies on it being set already, which the initialiser
    // list sees to.
    std::shared_ptr<devserver::DemoSupplierBook> book;
};

}  // namespace

// Qt Test runs each private slot as a test of its own. Since no slot keeps state in the class,
// they can be reordered or run alone.
class DemoSuppliersTest : public QObject {
    Q_OBJECT
private slots:
    // Covers the currency rule of the list: with no currency asked for, Baraka's amount is told in
    // UZS; with currency_id=2 the amounts and codes switch to dollars.
    void theListWithItsBalances() {
        SuppliersRig rig;
        const DemoAnswer plain = rig.list();
        QCOMPARE(plain.status, 200);
        QCOMPARE(suppliersDump(plain.body["meta"]["total"]), uR"(6)"_s);
        QCOMPARE(suppliersDump(plain.body["meta"]["per_page"]), uR"(15)"_s);
        // Index 0 depends on the list's default order, which puts Baraka Savdo first. The same
        // holds for the fixed indexes further down.
        const Json baraka = plain.body["data"][0];
        QCOMPARE(suppliersDump(baraka["name"]), uR"("Baraka Savdo")"_s);
        QCOMPARE(suppliersDump(baraka["phone_number"]), uR"("+998901112233")"_s);
        QCOMPARE(suppliersDump(baraka["total_amount"]), uR"("-1250000.00")"_s);
        QCOMPARE(suppliersDump(baraka["currency_code"]), uR"("UZS")"_s);
        // The separate balances are sent on request; a plain list leaves the key out altogether,
        // which differs from sending an empty array.
        QVERIFY(!baraka.contains("balances"));

        // Both options are asked for together, so the row's single amount can be checked against
        // the matching entry among its balances.
        const Json inDollars = rig.list(u"currency_id=2&include_balances=true"_s).body["data"];
        QCOMPARE(suppliersDump(inDollars[0]["total_amount"]), uR"("-300.00")"_s);
        QCOMPARE(suppliersDump(inDollars[0]["currency_code"]), uR"("USD")"_s);
        // Two currencies, so index 1 is the second entry. It must tell the same -300.00 as the
        // row's total_amount above.
        QCOMPARE(int(inDollars[0]["balances"].size()), 2);
        QCOMPARE(suppliersDump(inDollars[0]["balances"][1]["balance"]), uR"("-300.00")"_s);
        // A supplier without balances still gets the key, as an empty array, and an amount of
        // "0.00" rather than null. The program can then read both without a special case.
        QCOMPARE(suppliersDump(inDollars[1]["balances"]), uR"([])"_s);
        QCOMPARE(suppliersDump(inDollars[1]["total_amount"]), uR"("0.00")"_s);
        // The supplier shop: a user of the service, with balances in three currencies.
        const Json shop = inDollars[3];
        QCOMPARE(suppliersDump(shop["is_bexlora_user"]), uR"(true)"_s);
        QCOMPARE(int(shop["balances"].size()), 3);
        QCOMPARE(suppliersDump(shop["unseen_transactions_count"]), uR"(2)"_s);
    }

    // Uses the names helper where the order or the match matters, and the raw answer where amounts
    // or page counts do.
    void searchSortAndPages() {
        SuppliersRig rig;
        // A lower-case "nur" has to find "Nur Distribution", so the name search ignores case.
        QCOMPARE(rig.names(u"search=nur"_s), QStringList{u"Nur Distribution"_s});
        QCOMPARE(rig.names(u"search=93%20555"_s), QStringList{u"Nur Distribution"_s});
        // The plus is sent as %2B because a bare one may be read as a space in a query. The search
        // has to see +998977 once decoded.
        QCOMPARE(rig.names(u"search=%2B998977"_s), QStringList{u"Oqtepa Non"_s});
        // No match is an empty list, not an error.
        QCOMPARE(rig.names(u"search=yo'q"_s), QStringList());
        // Both currencies are tried because the amount to sort by depends on the one asked for, so
        // the same suppliers may come in a different order.
        for (const char* currency : {"1", "2"}) {
            QList<double> up, down;
            const QString query = u"&currency_id="_s + QString::fromLatin1(currency);
            const DemoAnswer ascending = rig.list(u"sort=total_amount_asc"_s + query);
            const DemoAnswer descending = rig.list(u"sort=total_amount_desc"_s + query);
            // Amounts are turned into numbers before comparing. As text, "-300.00" would stand
            // before "-5000.00", although -5000 is the smaller amount.
            for (const Json& row : ascending.body["data"])
                up << QString::fromStdString(row["total_amount"].get<std::string>()).toDouble();
            // Prepending turns the descending answer round: 3, 2, 1 is collected as 1, 2, 3. It
            // should then equal the ascending list exactly.
            for (const Json& row : descending.body["data"])
                down.prepend(QString::fromStdString(row["total_amount"].get<std::string>()).toDouble());
            QVERIFY(std::is_sorted(up.begin(), up.end()));
            QCOMPARE(down, up);
            // Guards the two checks above: if the amounts were all equal, any order would pass as
            // sorted.
            QVERIFY(up.first() < up.last());
        }
        QCOMPARE(rig.names(u"sort=alphabetical"_s).first(), u"Baraka Savdo"_s);
        QCOMPARE(rig.names(u"sort=alphabetical"_s).last(), u"Ulgurji Savdo"_s);
        // Six seeded suppliers at two a page make three pages, and the second is full.
        const DemoAnswer second = rig.list(u"page=2&per_page=2"_s);
        QCOMPARE(int(second.body["data"].size()), 2);
        QCOMPARE(suppliersDump(second.body["meta"]["last_page"]), uR"(3)"_s);
    }

    // A supplier invited from goods receipt joins the list; another shop's list does not hold it.
    void invitedSuppliersJoinTheirShopsList() {
        // The invitation goes through the goods receipt side, and the list is served by the
        // supplier routes. The new name shows up there because both work on the rig's one book.
        SuppliersRig rig;
        const DemoAnswer invited = rig.send("POST", suppliersShop + u"/supplier-invite-requests"_s,
                                            Json{{"name", "Yangi Ta'minot"}, {"phone_number", "+998901234567"}});
        QCOMPARE(invited.status, 201);
        QCOMPARE(rig.names(u"search=yangi"_s), QStringList{u"Yangi Ta'minot"_s});
        // The six seeded suppliers plus the invited one. Shop 2 below stays at 0, so the supplier
        // was filed under the shop that invited it.
        QCOMPARE(suppliersDump(rig.list().body["meta"]["total"]), uR"(7)"_s);
        QCOMPARE(suppliersDump(rig.get(u"api/mobile/shops/2/suppliers"_s).body["meta"]["total"]), uR"(0)"_s);
    }

    // Each call answers in the shape the program reads: the status and the keys it looks at.
    void everyCallAnswersInItsShape() {
        // One rig serves the whole table, so the calls run in order and leave their changes
        // behind. Mind that when adding or moving a case.
        SuppliersRig rig;
        // The expected value is serialised JSON: a text needs its own quotes, and null is written
        // out as the word. A key holding null therefore counts as present, and an empty value text
        // skips the comparison.
        struct Case {
            QByteArray verb;
            QString path;
            Json body;
            int status;
            const char* pointer;  // a key the program reads, as a JSON pointer
            QString value;        // its value; empty: only present
        };
        const QString tx = suppliersShop + u"/supplier-transactions"_s;
        // The seeded orders by their place: pending, accepted, fulfilled, received, ...
        const auto order = [&rig](int at) {
            // Steps to a place in the book's orders and builds the path that starts receiving that
            // order. Place 2 is fulfilled and answers 200, place 3 is already received and answers
            // 409, place 0 is still pending and answers 422.
            return suppliersShop + u"/user-orders/%1/kirim"_s.arg(std::next(rig.book->orders.begin(), at)->first);
        };
        // Some cases lean on earlier state. The phone 90 111 22 33 is refused because supplier 1
        // holds +998901112233, so that case must stay before the PUT that sets supplier 1's phone
        // to null. The number ending in 44 is free and comes back normalised, with +998 in front
        // and no spaces. Refusals of bad input name the field under "/errors", as with month 13 in
        // business_date or a from_date later than to_date.
        const QList<Case> cases{
            {"GET", suppliersPath + u"/1"_s, nullptr, 200, "/data/supplier_phonenumbers/0/name", u"\"Omborchi\""_s},
            {"GET", suppliersPath + u"/4"_s, nullptr, 200, "/data/pending_entry_request/client_income_enabled",
             u"false"_s},
            {"GET", suppliersPath + u"/99"_s, nullptr, 404, "/message", {}},
            {"POST", suppliersPath, Json{{"name", "Yangi"}, {"phone_number", "90 111 22 44"}}, 201,
             "/data/phone_number", u"\"+998901112244\""_s},
            {"POST",
             suppliersPath,
             Json{{"name", "Ikkinchi"}, {"phone_number", "90 111 22 33"}},
             422,
             "/errors/phone_number",
             {}},
            {"POST", suppliersPath, Json{{"name", "Telefonsiz"}}, 201, "/data/id", {}},
            {"POST", suppliersPath, Json{{"phone_number", "901234567"}}, 422, "/errors/name", {}},
            {"POST", suppliersPath + u"/from-shop"_s, Json{{"source_shop_id", 201}}, 201, "/data/is_bexlora_user",
             u"true"_s},
            {"POST", suppliersPath + u"/from-shop"_s, Json{{"source_shop_id", 2}}, 422, "/errors/source_shop_id", {}},
            {"GET", suppliersPath + u"/discover?latitude=41.31&longitude=69.28"_s, nullptr, 200, "/data/0/shop_id",
             u"2"_s},
            {"PUT", suppliersPath + u"/1"_s,
             Json{{"name", "Baraka"}, {"phone_number", nullptr}, {"preferred_currency_id", nullptr}}, 200,
             "/data/preferred_currency_id", u"null"_s},
            {"PATCH", suppliersPath + u"/4/auto-accept-settings"_s, Json{{"auto_accept_debts", true}}, 200,
             "/data/auto_accept_debts", u"true"_s},
            {"PATCH", suppliersPath + u"/4/notification-settings"_s, Json{{"push_setting", false}}, 200,
             "/data/push_setting", u"false"_s},
            {"POST", suppliersPath + u"/4/mark-transactions-seen"_s, nullptr, 200, "/message", {}},
            {"POST", suppliersPath + u"/4/entry-requests/7/accept"_s, nullptr, 404, "/message", {}},
            {"GET", suppliersPath + u"/4/catalog"_s, nullptr, 200, "/meta/folders/0/products_count", u"15"_s},
            {"GET", suppliersPath + u"/1/catalog"_s, nullptr, 404, "/message", {}},
            {"GET", tx + u"/1"_s, nullptr, 200, "/data/image/image_url", {}},
            {"GET", tx + u"/2"_s, nullptr, 200, "/data/voice/text", {}},
            {"GET", tx + u"/1"_s, nullptr, 200, "/data/currency/code", u"\"UZS\""_s},
            {"GET", tx + u"/9999"_s, nullptr, 404, "/message", {}},
            {"PATCH", tx + u"/3"_s, Json{{"business_date", "2026-13-01"}}, 422, "/errors/business_date", {}},
            {"POST", tx + u"/sync/"_s, Json{{"supplier_id", 4}}, 200, "/data/synced_count", u"1"_s},
            {"POST", tx + u"/sync/"_s, Json{{"supplier_id", 1}}, 422, "/message", {}},
            {"GET", suppliersShop + u"/user-orders/outgoing?supplier_id=4&per_page=50"_s, nullptr, 200,
             "/data/5/status", u"\"pending\""_s},
            {"POST", order(2), nullptr, 200, "/data/token", {}},
            {"POST", order(3), nullptr, 409, "/message", {}},
            {"POST", order(0), nullptr, 422, "/message", {}},
            {"GET", u"api/mobile/suppliers/1/reports?page=1"_s, nullptr, 200, "/data/2/status", u"\"ready\""_s},
            {"GET", u"api/mobile/suppliers/reports/2"_s, nullptr, 200, "/data/error_message", {}},
            {"POST",
             u"api/mobile/suppliers/reports/generate"_s,
             Json{{"supplier_id", 1},
                  {"shop_id", 1},
                  {"from_date", "2026-01-01"},
                  {"to_date", "2025-01-01"},
                  {"type", "all"},
                  {"currency_id", 1},
                  {"format", "pdf"}},
             422,
             "/errors/from_date",
             {}},
        };
        for (const Case& c : cases) {
            const DemoAnswer a = rig.send(c.verb, c.path, c.body);
            // Names the call in the failure text. Without it a failure would point at a line
            // shared by the whole table and not tell which case broke.
            const QString what = QString::fromLatin1(c.verb) + u' ' + c.path;
            QVERIFY2(a.status == c.status, qPrintable(what + u" answered "_s + QString::number(a.status)));
            // A JSON pointer walks keys and array indexes alike: "/data/0/shop_id" is the shop_id
            // of the first element of data.
            const Json::json_pointer pointer(c.pointer);
            // Presence is checked before the value is read below. QVERIFY2 leaves the slot on
            // failure, so a missing key never reaches the comparison, and the cases after it are
            // not run.
            QVERIFY2(a.body.contains(pointer), qPrintable(what + u" lacks "_s + QString::fromLatin1(c.pointer)));
            if (!c.value.isEmpty()) QCOMPARE(suppliersDump(a.body[pointer]), c.value);
        }
    }

    // Records move the supplier's balance in their own currency; taking one back undoes it.
    void recordsMoveTheBalanceInTheirCurrency() {
        // Follows one supplier through income, expense, edit and cancellation, checking the
        // balance after each step so that a wrong sign or a wrong currency shows at once.
        SuppliersRig rig;
        const QString tx = suppliersShop + u"/supplier-transactions"_s;
        // The starting UZS balance, kept to prove two things later: that a dollar income leaves it
        // alone, and that cancelling the expense brings it back.
        const double sums = rig.balance(1, devserver::demoSumId);
        QCOMPARE(sums, -1250000.0);
        // An income as the dialog sends it: texts, with a photo and a voice note.
        const DemoAnswer income = rig.send("POST", tx + u"/income"_s,
                                           Json{{"supplier_id", "1"},
                                                {"currency_id", "2"},
                                                {"amount", "150.0"},
                                                {"description", "Choy"},
                                                {"image_id", "777"},
                                                {"voice_id", "778"}});
        QCOMPARE(income.status, 201);
        // Baraka starts at -300 dollars; the income of 150 adds to what is owed, giving -450. The
        // UZS balance on the next line must not move.
        QCOMPARE(rig.balance(1, devserver::demoDollarId), -450.0);
        QCOMPARE(rig.balance(1, devserver::demoSumId), sums);
        // Reads the record back by its new id. The ids sent for the photo and the voice note must
        // come back as objects with a URL, which the answer to the income itself is not asked for.
        const Json detail =
            rig.get(tx + u"/"_s + QString::number(income.body["data"]["id"].get<qint64>())).body["data"];
        QVERIFY(detail["image"]["image_url"].is_string());
        QVERIFY(detail["voice"]["voice_url"].is_string());
        // A quick payment sends numbers.
        QCOMPARE(rig.send("POST", tx + u"/expense"_s, Json{{"supplier_id", 1}, {"amount", 250000}, {"currency_id", 1}})
                     .status,
                 201);
        // -1250000 + 250000 = -1000000: an expense pays off part of the debt.
        QCOMPARE(rig.balance(1, devserver::demoSumId), -1000000.0);
        // An amount of zero is refused as invalid input, even when it comes as text.
        QCOMPARE(
            rig.send("POST", tx + u"/expense"_s, Json{{"supplier_id", 1}, {"amount", "0"}, {"currency_id", 1}}).status,
            422);
        // An edit of the amount and a cancellation.
        const qint64 expense = rig.history(1, devserver::demoSumId)["transactions"][0]["transaction_id"].get<qint64>();
        QCOMPARE(rig.send("PATCH", tx + u"/"_s + QString::number(expense), Json{{"amount", 200000}}).status, 200);
        // The edit replaces the old amount rather than adding to it: -1250000 + 200000 = -1050000.
        QCOMPARE(rig.balance(1, devserver::demoSumId), -1050000.0);
        QCOMPARE(rig.send("POST", tx + u"/"_s + QString::number(expense) + u"/cancel"_s,
                          Json{{"cancel_linked_invoice", false}, {"sold_lock_aware", true}})
                     .status,
                 200);
        QCOMPARE(rig.balance(1, devserver::demoSumId), sums);
        // The record is cancelled by now, so taking it back a second time is refused. Otherwise
        // its 200000 could be undone twice.
        QCOMPARE(rig.send("DELETE", tx + u"/"_s + QString::number(expense), Json{{"sold_lock_aware", true}}).status,
                 422);
        // The list tells the same.
        QCOMPARE(suppliersDump(rig.list(u"currency_id=2"_s).body["data"][0]["total_amount"]), uR"("-450.00")"_s);
    }

    // A posted goods receipt owes the supplier what it left unpaid, as a record of the receipt;
    // cancelling that record with its receipt cancels the receipt too.
    void goodsReceiptPostsAreRecords() {
        // Ties the goods receipt routes to the supplier's records in both directions: the posting
        // creates a record, and deleting the record reaches back to the invoice.
        SuppliersRig rig;
        // The product is looked up in a second, freshly made warehouse, not the rig's own. This
        // works as long as makeDemoWarehouse seeds the same ids and versions on each call.
        const auto product = devserver::demoSaleProducts(*devserver::makeDemoWarehouse(), rig.shopId).first();
        // Two units at 5000 with nothing paid make a debt of 10000, which the balance shows as
        // -10000. The double braces around the item make "items" an array with one object in it.
        const DemoAnswer posted = rig.send("POST", suppliersShop + u"/supplier-delivery-groups"_s,
                                           Json{{"idempotency_key", "sup-1"},
                                                {"supplier_id", 3},
                                                {"payment_method", "nasiya"},
                                                {"items",
                                                 {{{"product_id", product.id},
                                                   {"product_unit_id", product.unitRowId},
                                                   {"unit_version", product.unitVersion},
                                                   {"quantity", 2},
                                                   {"unit_price", "5000"},
                                                   {"currency_id", 1}}}}});
        // Prints the server's answer on failure, since the status alone would not tell which field
        // was refused.
        QVERIFY2(posted.status == 201, posted.bytes.constData());
        QCOMPARE(rig.balance(3, devserver::demoSumId), -10000.0);
        const Json row = rig.history(3, devserver::demoSumId)["transactions"][0];
        QCOMPARE(suppliersDump(row["type"]), uR"("kirim")"_s);
        // Checked first because the id is read as a number on the next line, and a null there
        // would throw instead of failing the check.
        QVERIFY(row["supplier_invoice_id"].is_number());
        const qint64 invoice = row["supplier_invoice_id"].get<qint64>();
        // The linked invoice is cancelled only because cancel_linked_invoice is true here; the
        // earlier test sends false for a record without a receipt.
        QCOMPARE(rig.send("DELETE",
                          suppliersShop + u"/supplier-transactions/"_s +
                              QString::number(row["transaction_id"].get<qint64>()),
                          Json{{"cancel_linked_invoice", true}, {"sold_lock_aware", true}})
                     .status,
                 200);
        QCOMPARE(rig.balance(3, devserver::demoSumId), 0.0);
        // The cancelled invoice can still be opened by its id; it is marked, not removed.
        const Json inv = rig.get(suppliersShop + u"/supplier-invoices/"_s + QString::number(invoice)).body["data"];
        QCOMPARE(suppliersDump(inv["is_cancelled"]), uR"(true)"_s);
    }

    // The history: newest first, cancelled records only when asked, a sale of the supplier shop as
    // one row with its payments, and the returns beside.
    void theHistoryGroupsSales() {
        // Reads the seeded histories of suppliers 1 and 4 without changing them, so the numbers
        // are those of the seed.
        SuppliersRig rig;
        const Json baraka = rig.history(1, devserver::demoSumId);
        QCOMPARE(suppliersDump(baraka["balance"]), uR"("-1250000.00")"_s);
        QCOMPARE(suppliersDump(baraka["total_income"]), uR"("2000000.00")"_s);
        QCOMPARE(int(baraka["transactions"].size()), 4);
        // One more row than the four above: the seed holds one cancelled UZS record for this
        // supplier, left out unless asked for.
        QCOMPARE(
            int(rig.history(1, devserver::demoSumId, u"&group_sales=1&include_cancelled=1"_s)["transactions"].size()),
            5);
        // Supplier 4 is the supplier shop, whose sale arrives with its goods and payments folded
        // into sale_summary.
        const Json shop = rig.history(4, devserver::demoSumId);
        QCOMPARE(int(shop["transactions"].size()), 1);
        const Json sale = shop["transactions"][0]["sale_summary"];
        QCOMPARE(suppliersDump(sale["goods_amount"]), uR"("564000.00")"_s);
        // 564000 of goods with 264000 still open means 300000 is settled, and the sale carries a
        // single payment.
        QCOMPARE(suppliersDump(sale["remaining_amount"]), uR"("264000.00")"_s);
        QCOMPARE(int(sale["items"].size()), 3);
        QCOMPARE(int(sale["payments"].size()), 1);
        // The same history without grouping: the one row splits into two records.
        QCOMPARE(int(rig.history(4, devserver::demoSumId, u""_s)["transactions"].size()), 2);
        QCOMPARE(int(shop["return_adjustments"].size()), 1);
        // The balance differs from the sale's open 264000 by 45000, so the row's remainder cannot
        // stand in for the balance. A return adjustment is listed beside the rows.
        QCOMPARE(suppliersDump(shop["balance"]), uR"("-219000.00")"_s);
    }

    // Ordering from the supplier shop's catalog: the price tier by quantity, an answer the
    // checkout recognises when stock runs short, and receiving a fulfilled order into goods receipt.
    void ordersFromTheCatalog() {
        // Goes from catalog to order to receipt on supplier 4. Products are taken from the catalog
        // answer itself, so the prices compared are the ones a buyer would have seen.
        SuppliersRig rig;
        const Json catalog = rig.get(suppliersPath + u"/4/catalog"_s).body;
        QCOMPARE(int(catalog["data"].size()), devserver::demoSupplierCatalogProducts);
        const Json wholesale = catalog["data"][0];  // a tier from 10, plenty in stock
        const Json scarce = catalog["data"][1];     // 3 left
        const QString orders = suppliersShop + u"/user-orders"_s;
        // Ten units just reach the wholesale tier, which makes the boundary part of the test. The
        // second line asks for 2 of the 3 left, so the order can go through.
        const DemoAnswer placed = rig.send("POST", orders,
                                           Json{{"supplier_id", 4},
                                                {"note", "Tezroq"},
                                                {"delivery_at", "2026-03-05 09:07:00"},
                                                {"items",
                                                 {{{"product_id", wholesale["id"]}, {"quantity", 10}},
                                                  {{"product_id", scarce["id"]}, {"quantity", 2}}}}});
        QVERIFY2(placed.status == 201, placed.bytes.constData());
        QCOMPARE(suppliersDump(placed.body["data"]["status"]), uR"("pending")"_s);
        QCOMPARE(suppliersDump(placed.body["data"]["delivery_at"]), uR"("2026-03-05 09:07:00")"_s);
        QCOMPARE(suppliersDump(placed.body["data"]["items"][0]["is_wholesale"]), uR"(true)"_s);
        // The price on the order line must be the catalog's wholesale price, down to its text
        // form.
        QCOMPARE(suppliersDump(placed.body["data"]["items"][0]["price"]), suppliersDump(wholesale["wholesale_price"]));

        // Four is more than the 3 seeded, so this runs short whether or not the order above has
        // already taken its 2. The answer carries a code and the product id, so the checkout can
        // point at the line concerned.
        const DemoAnswer short_ = rig.send(
            "POST", orders, Json{{"supplier_id", 4}, {"items", {{{"product_id", scarce["id"]}, {"quantity", 4}}}}});
        QCOMPARE(short_.status, 422);
        QCOMPARE(suppliersDump(short_.body["error"]["code"]), uR"("out_of_stock")"_s);
        QCOMPARE(suppliersDump(short_.body["error"]["product_id"]), suppliersDump(scarce["id"]));

        // Takes the seeded fulfilled order by its place in the book, not the one just placed,
        // which is still pending and could not be received.
        const QString fulfilled = orders + u"/%1/kirim"_s.arg(std::next(rig.book->orders.begin(), 2)->first);
        const QString token =
            QString::fromStdString(rig.send("POST", fulfilled).body["data"]["token"].get<std::string>());
        // Starting the receipt hands out a token, and the token opens the waybill that goods
        // receipt is filled from.
        const DemoAnswer waybill = rig.get(suppliersShop + u"/supplier-invoices/nakladnoy/"_s + token);
        QCOMPARE(waybill.status, 200);
        QCOMPARE(suppliersDump(waybill.body["data"]["supplier_name"]), uR"("Ulgurji Savdo")"_s);
        QVERIFY(!waybill.body["data"]["products"].empty());
        // Starting the same receipt again is a conflict, which keeps one order from being received
        // twice.
        QCOMPARE(rig.send("POST", fulfilled).status, 409);
    }

    // One order, seen by both shops: placed from the owned shop, it reaches the supplier shop's
    // inbox, whose seller accepts and fulfils it; the buyer then receives it once.
    void anOrderTravelsBetweenTheShops() {
        // Plays both sides on one server: shop 1 orders, shop 2 works through its inbox, and each
        // step is checked from the other side.
        SuppliersRig rig;
        // The rig does not install the inbox, so it is added here through a second kit over the
        // same server and world. It gets no supplier book as an argument, unlike the routes in the
        // rig.
        devserver::DemoKit kit(rig.server, rig.world);
        devserver::installDemoOrdersInbox(kit);
        const Json product = rig.get(suppliersPath + u"/4/catalog"_s).body["data"][0];  // plenty in stock
        const DemoAnswer placed = rig.send(
            "POST", suppliersShop + u"/user-orders"_s,
            Json{
                {"supplier_id", 4}, {"note", "Yo'lda"}, {"items", {{{"product_id", product["id"]}, {"quantity", 2}}}}});
        QVERIFY2(placed.status == 201, placed.bytes.constData());
        const qint64 id = placed.body["data"]["id"].get<qint64>();
        const QString inbox = u"api/mobile/shops/2/user-orders"_s;
        // Picks the order by id, since both lists also hold seeded ones. When it is not there the
        // result is null, so the checks that follow fail instead of reading a neighbouring order.
        const auto find = [id](const DemoAnswer& list) {
            for (const Json& o : list.body["data"])
                if (o["id"] == id) return o;
            return Json();
        };
        // These two ask the server anew on each call. Keeping an earlier answer would hide the
        // status changes made in between.
        const auto sellerSees = [&] { return find(rig.get(inbox + u"/incoming?status=pending,accepted,fulfilled"_s)); };
        const auto buyerSees = [&] { return find(rig.get(suppliersShop + u"/user-orders/outgoing?supplier_id=4"_s)); };
        const Json incoming = sellerSees();
        QCOMPARE(suppliersDump(incoming["buyer_shop"]["name"]), u"\"Demo Do'kon\""_s);
        QCOMPARE(suppliersDump(incoming["note"]), u"\"Yo'lda\""_s);
        QCOMPARE(incoming["items"].size(), std::size_t(1));
        const QString receive = suppliersShop + u"/user-orders/%1/kirim"_s.arg(id);
        // Still pending, so receiving is refused as 422. The 409 further down means something
        // else: already received.
        QCOMPARE(rig.send("POST", receive).status, 422);

        const QString status = inbox + u"/%1/status"_s.arg(id);
        QCOMPARE(rig.send("PATCH", status, Json{{"status", "accepted"}}).status, 200);
        QCOMPARE(suppliersDump(buyerSees()["status"]), uR"("accepted")"_s);
        // Fulfilling also states how the goods are paid for, which accepting did not need.
        QCOMPARE(rig.send("PATCH", status, Json{{"status", "fulfilled"}, {"payment_type", "nasiya"}}).status, 200);
        QCOMPARE(suppliersDump(buyerSees()["status"]), uR"("fulfilled")"_s);
        // Fulfilled by the seller is not received by the buyer: the time stays null until the
        // receipt is started below.
        QVERIFY(buyerSees()["received_at"].is_null());

        const DemoAnswer started = rig.send("POST", receive);
        QCOMPARE(started.status, 200);
        const QString token = QString::fromStdString(started.body["data"]["token"].get<std::string>());
        const DemoAnswer waybill = rig.get(suppliersShop + u"/supplier-invoices/nakladnoy/"_s + token);
        QCOMPARE(waybill.status, 200);
        QCOMPARE(suppliersDump(waybill.body["data"]["products"][0]["name"]), suppliersDump(product["name"]));
        QCOMPARE(suppliersDump(waybill.body["data"]["nakladnoy_token"]), suppliersDump(Json(token.toStdString())));
        // Starting the receipt is what sets received_at. From then on another start answers 409.
        QVERIFY(!buyerSees()["received_at"].is_null());
        QCOMPARE(rig.send("POST", receive).status, 409);
        // The seller's order is the same one: it shows fulfilled there too, once.
        QCOMPARE(suppliersDump(sellerSees()["status"]), uR"("fulfilled")"_s);
    }

    // The entry request: accepting applies what the supplier asks for and clears it.
    void theEntryRequest() {
        // The request is addressed by both supplier and request id. A wrong request id under the
        // same supplier answers 404, which the table of calls checks with 7.
        SuppliersRig rig;
        const QString request =
            suppliersPath + u"/4/entry-requests/"_s + QString::number(devserver::demoSupplierEntryRequest);
        QCOMPARE(rig.send("POST", request + u"/accept"_s).status, 200);
        const Json detail = rig.get(suppliersPath + u"/4"_s).body["data"];
        QCOMPARE(suppliersDump(detail["client_income_enabled"]), uR"(false)"_s);
        QVERIFY(detail["pending_entry_request"].is_null());
        // Accepting used the request up, so rejecting it afterwards finds nothing.
        QCOMPARE(rig.send("POST", request + u"/reject"_s).status, 404);
        // The accepted change takes effect on other routes too: with client_income_enabled now
        // false, the shop may no longer enter an income for this supplier and gets 403.
        QCOMPARE(rig.send("POST", suppliersShop + u"/supplier-transactions/income"_s,
                          Json{{"supplier_id", 4}, {"amount", 10}, {"currency_id", 1}})
                     .status,
                 403);
    }

    // Makes a report, downloads it from the address given and finds it at the head of the
    // supplier's list.
    void reportsAreMadeAndFetched() {
        SuppliersRig rig;
        const DemoAnswer made = rig.send("POST", u"api/mobile/suppliers/reports/generate"_s,
                                         Json{{"supplier_id", 1},
                                              {"shop_id", 1},
                                              {"from_date", "2020-01-01"},
                                              {"to_date", "2030-01-01"},
                                              {"type", "all"},
                                              {"currency_id", 1},
                                              {"format", "xlsx"}});
        QCOMPARE(made.status, 201);
        const QString url = QString::fromStdString(made.body["data"]["download_url"].get<std::string>());
        QVERIFY(url.startsWith(rig.server.baseUrl()));
        // The download address is absolute, while this client is given the part after the server's
        // base, so the base is cut off first. The check above makes sure the cut falls in the
        // right place.
        const DemoAnswer file = rig.http->send("GET", url.mid(rig.server.baseUrl().size()));
        QCOMPARE(file.status, 200);
        // An xlsx file is a zip archive, and those begin with the letters PK.
        QVERIFY(file.bytes.startsWith("PK"));
        QCOMPARE(suppliersDump(rig.get(u"api/mobile/suppliers/1/reports?page=1"_s).body["data"][0]["id"]),
                 suppliersDump(made.body["data"]["id"]));
    }

    // A restart finds the book as it was left: suppliers, records, orders with the supplier shop
    // and reports read back the same, and what is added afterwards takes new ids.
    void theBookOutlivesARestart() {
        // Puts one new entry of each kind into the first rig, then compares a second rig restored
        // from it, answer by answer.
        SuppliersRig before;
        const Json newSupplier{{"name", "Yangi Ta'minot"}, {"phone_number", "+998935550011"}};
        const DemoAnswer added = before.send("POST", suppliersPath, newSupplier);
        QCOMPARE(added.status, 201);
        const qint64 supplier = added.body["data"]["id"].get<qint64>();
        const QString income = suppliersShop + u"/supplier-transactions/income"_s;
        // No currency is given for this income, and none for the report further down. Both are
        // accepted, so the field is optional on these routes.
        const Json goods{{"supplier_id", supplier}, {"amount", 125000}, {"description", "Un"}};
        const DemoAnswer record = before.send("POST", income, goods);
        QCOMPARE(record.status, 201);
        const QString orders = suppliersShop + u"/user-orders"_s;
        const Json cart{{"supplier_id", devserver::demoSupplierShop},
                        {"items", {{{"product_id", 7001}, {"quantity", 2}}}}};
        const DemoAnswer order = before.send("POST", orders, cart);
        QCOMPARE(order.status, 201);
        const QString reports = u"api/mobile/suppliers/reports/generate"_s;
        const Json asked{{"supplier_id", supplier}, {"shop_id", 1},  {"from_date", "2020-01-01"},
                         {"to_date", "2030-01-01"}, {"type", "all"}, {"format", "pdf"}};
        const DemoAnswer report = before.send("POST", reports, asked);
        QCOMPARE(report.status, 201);

        SuppliersRig after;
        // The second rig starts with a fresh seed of its own, which the restored state has to
        // replace. If a part were not kept, its answers would show the bare seed and differ below.
        after.restoreFrom(before);
        const QString id = QString::number(supplier);
        // Whole bodies are compared, so a field lost in saving shows up even if no other test
        // reads it. The first rig must not be changed between the restore and this loop.
        for (const QString& path :
             {suppliersPath + u"?include_balances=true&currency_id=1"_s, suppliersPath + u"/"_s + id,
              suppliersShop + u"/supplier-transactions/history?currency_id=1&supplier_id="_s + id,
              suppliersShop + u"/supplier-transactions/history?currency_id=1&group_sales=1&supplier_id=4"_s,
              orders + u"/outgoing"_s, u"api/mobile/suppliers/"_s + id + u"/reports"_s})
            QVERIFY2(after.get(path).body == before.get(path).body, qPrintable(path));

        const auto newId = [](const DemoAnswer& a) { return a.body["data"]["id"].get<qint64>(); };
        // The id counters have to survive as well. If they began again from the seed, a new entry
        // could take an id already in use and overwrite or shadow the old one.
        QVERIFY(newId(after.send("POST", suppliersPath, Json{{"name", "Ikkinchi"}})) > supplier);
        QVERIFY(newId(after.send("POST", income, goods)) > newId(record));
        QVERIFY(newId(after.send("POST", orders, cart)) > newId(order));
        QVERIFY(newId(after.send("POST", reports, asked)) > newId(report));
    }

    // The switches' counts: a long history and a large catalog.
    void theSeedsTakeTheirCounts() {
        // The book is filled before the rig takes it over, the way a start with larger counts
        // would do it.
        auto book = devserver::makeDemoSupplierBook();
        devserver::seedDemoSupplierRecords(*book, 5000);
        devserver::seedDemoSupplierProducts(*book, 3000);
        SuppliersRig rig(book);
        // Supplier 5 gets the long history but is not a shop with a catalog, hence 404. The added
        // products belong to supplier 4, whose catalog comes whole in one answer.
        QCOMPARE(int(rig.get(suppliersPath + u"/5/catalog"_s).status), 404);
        QCOMPARE(int(rig.get(suppliersPath + u"/4/catalog"_s).body["data"].size()), 3000);
        const int sums = int(rig.history(5, devserver::demoSumId)["transactions"].size());
        const int dollars = int(rig.history(5, devserver::demoDollarId)["transactions"].size());
        // How the 5000 records split between the currencies is left open; only their sum is fixed.
        QCOMPARE(sums + dollars, 5000);
        // The balance is what the records add up to.
        const Json h = rig.history(5, devserver::demoSumId);
        const double expense = QString::fromStdString(h["total_expense"].get<std::string>()).toDouble();
        const double income = QString::fromStdString(h["total_income"].get<std::string>()).toDouble();
        // Expenses count up and incomes down. Baraka shows the same rule: incomes of 2000000 and a
        // balance of -1250000 leave 750000 of expenses.
        QCOMPARE(rig.balance(5, devserver::demoSumId), expense - income);
        // The others keep theirs.
        QCOMPARE(rig.balance(1, devserver::demoSumId), -1250000.0);
    }
};

// Registers the class with the test runner. The moc include after it is needed because a Q_OBJECT
// class is defined in this source file and not in a header.
BEXLORA_TEST(DemoSuppliersTest)
#include "suppliers_test.moc"

/*
 * Checks how the service's JSON becomes shopping-list values: which fields fall back to a default,
 * which accept a number or flag in another form, and which fail the whole record when their type
 * is wrong. Small helpers parse a literal and hand it to one reader, with a fixed moment of
 * reading where the reader needs one. Slots ending in _data fill a table of rows, and Qt Test then
 * runs the slot of the same name once per row. Everything stays in memory, so a failure here
 * points at the readers or the JSON helpers beneath them and not at a request.
 */
#include "features/shopping_list/data/shopping_list_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
namespace sl = shoppinglist;

namespace {
// A fixed moment makes the fallback of a missing "created_at" predictable. It is built in UTC
// while the readers store its local form; QDateTime compares the instant, so the checks hold in
// whatever zone the machine uses.
const QDateTime slReadAt = QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);

// A malformed literal throws the JSON library's own exception, not ParseError, so a typo in a test
// can't pass for a record that was refused.
Json slJson(const char* text) { return Json::parse(text); }
sl::ShoppingList slList(const char* text) { return sl::ShoppingList::fromJson(slJson(text), slReadAt); }
sl::ShoppingListItem slItem(const char* text) { return sl::ShoppingListItem::fromJson(slJson(text)); }
sl::SupplierPendingShare slPending(const char* text) {
    return sl::SupplierPendingShare::fromJson(slJson(text), slReadAt);
}

// Whether reading the record fails.
template <class Read>
bool slFails(Read read) {
    // Only ParseError counts as a refused record. Another exception passes through and stops the
    // test instead of being taken for the expected failure.
    try {
        read();
    } catch (const ParseError&) {
        return true;
    }
    return false;
}
}  // namespace

class ShoppingListModelsTest : public QObject {
    Q_OBJECT
private slots:
    // The two ends of the list reader: a record with almost nothing in it, and one whose fields
    // arrive in mixed JSON types.
    void listDefaultsAndOwner() {
        // With no "uuid" the id's decimal text takes its place, so id 4 gives "4" and the reader's
        // check for an empty uuid passes.
        const sl::ShoppingList bare = slList(R"({"id":4})");
        QCOMPARE(bare.name, u"Bozorlik"_s);
        QCOMPARE(bare.color, u"6938EF"_s);
        QCOMPARE(bare.uuid, u"4"_s);
        QVERIFY(bare.isOwner);
        QVERIFY(bare.items.isEmpty());
        QCOMPARE(bare.createdAt, slReadAt.toLocalTime());

        // Ownership is dropped only by a JSON false. The text "false" and the number 0 are not
        // flags to this reader, so both keep the default of true.
        QVERIFY(slList(R"({"is_owner":"false"})").isOwner);
        QVERIFY(slList(R"({"is_owner":0})").isOwner);
        QVERIFY(!slList(R"({"is_owner":false})").isOwner);

        // The id "9" and the count "3" are parsed from text, the uuid 77 is turned into text, and
        // 1.9 is cut to 1. The array has three elements, but "junk" is no object and is skipped,
        // which leaves two items.
        const sl::ShoppingList full = slList(
            R"({"id":"9","uuid":77,"name":"Haftalik","color":"FF0000", "status":"active","notes":null,"items_count":"3","completed_items_count":1.9, "created_at":"2024-03-05 14:30:00","items":[{"id":1},"junk",{"id":2}]})");
        QCOMPARE(full.id, 9);
        QCOMPARE(full.uuid, u"77"_s);
        QCOMPARE(full.status, u"active"_s);
        QVERIFY(!full.notes);
        QCOMPARE(full.itemsCount, 3);
        QCOMPARE(full.completedItemsCount, 1);
        QCOMPARE(full.items.size(), 2);
        // A date without a zone is taken as local time, one ending in Z as UTC; the next check
        // covers the second case.
        QCOMPARE(full.createdAt, QDateTime(QDate(2024, 3, 5), QTime(14, 30), Qt::LocalTime));
        QCOMPARE(slList(R"({"created_at":"2024-03-05T14:30:00Z"})").createdAt,
                 QDateTime(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC));
        // A date that can't be read acts like a missing one and gives the moment of reading; it
        // does not fail the list.
        QCOMPARE(slList(R"({"created_at":"5 March"})").createdAt, slReadAt.toLocalTime());
        // The number 1.9 is truncated, but the text "12.5" is no decimal integer and gives 0, not
        // 12.
        QCOMPARE(slList(R"({"id":"12.5"})").id, 0);
    }

    // Each row sets one field and leaves the rest to the defaults that the "bare" row shows, so a
    // wrong value points at the field named in the row.
    void itemReaders_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("purchased");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("unit");   // "-" for none
        QTest::addColumn<qint64>("unitId");  // -1 for none
        QTest::newRow("bare") << QByteArray("{}") << false << 1.0 << u"-"_s << qint64(-1);
        // The number 1 and the text "true" tick an item, yet the text "1" in the row after them
        // does not.
        QTest::newRow("number 1") << QByteArray(R"({"is_purchased":1})") << true << 1.0 << u"-"_s << qint64(-1);
        QTest::newRow("text true") << QByteArray(R"({"is_purchased":"true"})") << true << 1.0 << u"-"_s << qint64(-1);
        QTest::newRow("text 1") << QByteArray(R"({"is_purchased":"1"})") << false << 1.0 << u"-"_s << qint64(-1);
        QTest::newRow("quantity text") << QByteArray(R"({"quantity":"2.5"})") << false << 2.5 << u"-"_s << qint64(-1);
        // An unreadable quantity falls back to 1, the same as a missing one, and not to 0.
        QTest::newRow("quantity junk") << QByteArray(R"({"quantity":"abc"})") << false << 1.0 << u"-"_s << qint64(-1);
        QTest::newRow("quantity number") << QByteArray(R"({"quantity":3})") << false << 3.0 << u"-"_s << qint64(-1);
        // "unit_id" accepts a JSON integer only. The text "7" gives no unit id, although the
        // item's own "id" would be parsed from such a text.
        QTest::newRow("unit id text") << QByteArray(R"({"unit_id":"7"})") << false << 1.0 << u"-"_s << qint64(-1);
        QTest::newRow("unit id") << QByteArray(R"({"unit_id":7})") << false << 1.0 << u"-"_s << qint64(7);
        // When "unit" is an object its short name is shown, and its full name only if the short
        // one is missing. A plain text is shown as it is.
        QTest::newRow("unit short") << QByteArray(R"({"unit":{"short_name":"kg","name":"Kilogramm"}})") << false << 1.0
                                    << u"kg"_s << qint64(-1);
        QTest::newRow("unit name") << QByteArray(R"({"unit":{"name":"Kilogramm"}})") << false << 1.0 << u"Kilogramm"_s
                                   << qint64(-1);
        QTest::newRow("unit text") << QByteArray(R"({"unit":"dona"})") << false << 1.0 << u"dona"_s << qint64(-1);
    }
    void itemReaders() {
        QFETCH(QByteArray, json);
        QFETCH(bool, purchased);
        QFETCH(double, quantity);
        QFETCH(QString, unit);
        QFETCH(qint64, unitId);
        // An empty optional is mapped to the "-" or -1 that the rows use. No row carries a name,
        // so each of them also checks the default name.
        const sl::ShoppingListItem item = slItem(json.constData());
        QCOMPARE(item.isPurchased, purchased);
        QCOMPARE(item.quantity, quantity);
        QCOMPARE(item.unit.value_or(u"-"_s), unit);
        QCOMPARE(item.unitId.value_or(-1), unitId);
        QCOMPARE(item.name, u"No Name"_s);
    }

    // The two flags lean opposite ways: is_default becomes true only for true or 1, is_system
    // becomes false only for false or 0. The texts "1" and "0" therefore change neither.
    void unitFlags() {
        const sl::Unit bare = sl::Unit::fromJson(slJson("{}"));
        QVERIFY(bare.isSystem && !bare.isDefault);
        QCOMPARE(bare.name, QString());
        QVERIFY(!sl::Unit::fromJson(slJson(R"({"is_system":0})")).isSystem);
        QVERIFY(!sl::Unit::fromJson(slJson(R"({"is_system":false})")).isSystem);
        QVERIFY(sl::Unit::fromJson(slJson(R"({"is_system":"0"})")).isSystem);
        QVERIFY(sl::Unit::fromJson(slJson(R"({"is_default":1})")).isDefault);
        QVERIFY(!sl::Unit::fromJson(slJson(R"({"is_default":"1"})")).isDefault);
    }

    // Amounts sent as text are parsed, so "1250.50" gives 1250.5. The missing status reads as
    // "pending", which is why isPending() holds for a record that never states it.
    void quoteReader() {
        const sl::Quote q = sl::Quote::fromJson(slJson(
            R"({"id":5,"total_amount":"1250.50","currency":{"code":"UZS"}, "created_at":"garbage","items":[{"share_item_id":"3","price":"1500"}]})"));
        QVERIFY(q.isPending());
        QCOMPARE(q.totalAmount, 1250.5);
        QCOMPARE(q.currencyCode, u"UZS"_s);
        // A quote has no moment of reading to fall back on, so an unreadable date leaves createdAt
        // empty.
        QVERIFY(!q.createdAt);
        QCOMPARE(q.items.size(), 1);
        QCOMPARE(q.items[0].shareItemId, 3);
        QCOMPARE(q.items[0].price, 1500.0);
        // A number is refused before date parsing is tried, even when its digits look like a date.
        QVERIFY(!sl::Quote::fromJson(slJson(R"({"created_at":20240305})")).createdAt);
        // A currency that is not an object is ignored and does not fail the quote; only a wrong
        // type of "code" inside the object would.
        QVERIFY(!sl::Quote::fromJson(slJson(R"({"currency":"UZS"})")).currencyCode);
        QCOMPARE(sl::Quote::fromJson(slJson(R"({"status":"accepted"})")).isPending(), false);
    }

    // The reader tries "quote_id", "active_quote_id" and "supplier_quote_id" in that order, and
    // looks at "quote" only when none of them gave an id.
    void pendingShareQuoteReference_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("quoteId");  // -1 for none
        QTest::newRow("none") << QByteArray("{}") << qint64(-1);
        QTest::newRow("quote object") << QByteArray(R"({"quote":{"id":7}})") << qint64(7);
        // Both references are present, and the direct key wins: 3, not the 7 inside "quote".
        QTest::newRow("quote_id first") << QByteArray(R"({"quote":{"id":7},"quote_id":3})") << qint64(3);
        // Null counts as missing, so the search moves past "quote_id" and the absent
        // "active_quote_id" to reach 4.
        QTest::newRow("null then next") << QByteArray(R"({"quote_id":null,"supplier_quote_id":4})") << qint64(4);
        QTest::newRow("quote integer") << QByteArray(R"({"quote":9})") << qint64(9);
        QTest::newRow("quote null id") << QByteArray(R"({"quote":{"id":null}})") << qint64(-1);
    }
    void pendingShareQuoteReference() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, quoteId);
        const sl::SupplierPendingShare s = slPending(json.constData());
        QCOMPARE(s.quoteId.value_or(-1), quoteId);
    }

    // The list's id and name are lifted out of the nested "shopping_list" object into the share
    // itself; when that value is no object, as with 5, the id stays 0.
    void pendingShareFields() {
        const sl::SupplierPendingShare s = slPending(
            R"({"id":2,"shopping_list":{"id":"8","name":"Bozor"}, "shop_name":"Bir","items":[{"id":11,"item_name":"Tuz","quantity":"2"}],"share_url":"x"})");
        QCOMPARE(s.shoppingListId, 8);
        QCOMPARE(s.name, u"Bozor"_s);
        QCOMPARE(s.status, u"active"_s);
        QCOMPARE(s.createdAt, slReadAt.toLocalTime());
        QCOMPARE(s.items.size(), 1);
        QCOMPARE(s.items[0].quantity, 2.0);
        QCOMPARE(slPending(R"({"shopping_list":5})").shoppingListId, 0);
    }

    // A text of another JSON type fails the whole record, kept fields and dropped ones alike.
    void strictTextsFail_data() {
        // The "type" column names the reader that gets the JSON, since one table serves seven of
        // them.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("share uuid") << u"share"_s << QByteArray(R"({"uuid":12})");
        QTest::newRow("share type") << u"share"_s << QByteArray(R"({"type":1})");
        QTest::newRow("supplier address") << u"supplier"_s << QByteArray(R"({"address":{}})");
        QTest::newRow("pending share_url") << u"pending"_s << QByteArray(R"({"share_url":false})");
        QTest::newRow("pending quote_id text") << u"pending"_s << QByteArray(R"({"quote_id":"3"})");
        // 2.0 is a floating-point number in JSON, so it fails the integer rule although its value
        // is whole.
        QTest::newRow("pending later key") << u"pending"_s << QByteArray(R"({"active_quote_id":2.0})");
        QTest::newRow("pending quote.id") << u"pending"_s << QByteArray(R"({"quote":{"id":"7"}})");
        QTest::newRow("quote name") << u"quote"_s << QByteArray(R"({"supplier_name":5})");
        // The error arises while one line is read and leaves through the list helper, so a bad
        // line fails the whole quote.
        QTest::newRow("quote line") << u"quote"_s << QByteArray(R"({"items":[{"item_name":[]}]})");
        QTest::newRow("unit short name") << u"unit"_s << QByteArray(R"({"short_name":1})");
        QTest::newRow("lookup phone") << u"lookup"_s << QByteArray(R"({"phone_number":998})");
        // This uuid has the right type but is empty, and the list reader refuses that too. The id
        // is not used instead, because it replaces only a missing or null uuid.
        QTest::newRow("list empty uuid") << u"list"_s << QByteArray(R"({"id":4,"uuid":"","name":"Haftalik"})");
    }
    void strictTextsFail() {
        QFETCH(QString, type);
        QFETCH(QByteArray, json);
        const Json j = slJson(json.constData());
        // Only the branch matching the row's type runs. A misspelt type would run none, nothing
        // would throw, and the check would fail.
        QVERIFY(slFails([&] {
            if (type == u"share") sl::Share::fromJson(j);
            if (type == u"supplier") sl::Supplier::fromJson(j);
            if (type == u"pending") sl::SupplierPendingShare::fromJson(j, slReadAt);
            if (type == u"quote") sl::Quote::fromJson(j);
            if (type == u"unit") sl::Unit::fromJson(j);
            if (type == u"lookup") sl::LookupShop::fromJson(j);
            if (type == u"list") sl::ShoppingList::fromJson(j, slReadAt);
        }));
    }

    void otherReaders() {
        const sl::Share share = sl::Share::fromJson(slJson(R"({"id":1,"type":"link","sms_text":"Salom"})"));
        QCOMPARE(share.status, u"active"_s);
        QCOMPARE(share.smsText, u"Salom"_s);
        QVERIFY(!sl::LookupShop::fromJson(slJson(R"({"supplier_id":"4"})")).supplierId);
        QCOMPARE(sl::LookupShop::fromJson(slJson(R"({"supplier_id":4})")).supplierId, 4);
        // The list reader takes these texts in lenient form, so a number or an array does not fail
        // it: 5 becomes "5". The same name in a supplier record would be refused.
        QVERIFY(!slFails([] { sl::ShoppingList::fromJson(slJson(R"({"name":5,"notes":[1]})"), slReadAt); }));
        QCOMPARE(sl::ShoppingList::fromJson(slJson(R"({"name":5})"), slReadAt).name, u"5"_s);
        // A colour is six hex digits; anything else, the empty colour a list is created with
        // included, reads as the default.
        for (const Json& color :
             {Json(""), Json("#FF0000"), Json("FF00"), Json("GG0000"), Json("FF0000 "), Json(16711680)})
            QCOMPARE(sl::ShoppingList::fromJson(Json{{"id", 4}, {"color", color}}, slReadAt).color, u"6938EF"_s);
        // Lower-case digits are valid and kept as sent; the reader does not change their case.
        QCOMPARE(sl::ShoppingList::fromJson(slJson(R"({"id":4,"color":"f04438"})"), slReadAt).color, u"f04438"_s);
        // "note" is only a fallback: it is read when "notes" is missing and ignored when both are
        // there.
        QCOMPARE(slItem(R"({"note":"x"})").notes, u"x"_s);
        QCOMPARE(slItem(R"({"notes":"y","note":"x"})").notes, u"y"_s);
    }

    // Equality over the fields that count: a share compares four.
    void equality() {
        // The url and the message differ and the shares stay equal, because neither is compared;
        // the status is, so changing it ends the equality.
        sl::Share a = sl::Share::fromJson(slJson(R"({"id":1,"uuid":"u","url":"a"})"));
        sl::Share b = a;
        b.url = u"b"_s;
        b.smsText = u"x"_s;
        QVERIFY(a == b);
        b.status = u"revoked"_s;
        QVERIFY(!(a == b));
        sl::LookupShop s1, s2;
        s2.address = u"Chorsu"_s;
        QVERIFY(s1 == s2);
        // An item compares all its fields, so the tick alone makes two differ. This one starts
        // unticked, so withPurchased(false) gives an equal copy.
        sl::ShoppingListItem i = slItem(R"({"id":3})");
        QVERIFY(!(i == i.withPurchased(true)));
        QVERIFY(i == i.withPurchased(false));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the generated moc code must be included after
// it; without that its meta-object members would be undefined at link time.
BEXLORA_TEST(ShoppingListModelsTest)
#include "shopping_list_models_test.moc"

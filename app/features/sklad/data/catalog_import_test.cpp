/*
 * Checks the draft model on its own, with no service behind it: reading lines, drafts and options
 * from JSON, turning edits into patches, and sorting failures into kinds. A line keeps the JSON it
 * was read from beside its editable fields; tests set those fields directly and then look at what
 * the line derives from both. Moving a line to another unit or currency writes the typed price
 * back into that JSON, so the order of edits and moves decides the outcome. A draft can be read in
 * the service's form or in the local one, which also preserves half-typed prices.
 */
#include "features/sklad/data/catalog_import.h"

#include "shared/l10n/l10n.h"
#include "testkit/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using namespace catalog_import;

namespace {

// A line priced in shop unit 1 and currency 2, with a stored price in currency 3.
Json pricedLine(const char* action) {
    // The first price has the line's own unit and currency, so it is the one being edited; the
    // second differs in currency and counts as another price. Only the first carries a ratio,
    // which lets a test see whether an edit keeps it.
    return Json{{"id", 7},
                {"name", "Cola 1L"},
                {"action", action},
                {"unit_id", 1},
                {"currency_id", 2},
                {"barcode", "4780000000017"},
                {"sale_prices",
                 {{{"unit_id", 1},
                   {"currency_id", 2},
                   {"amount", "9000"},
                   {"base_units_numerator", "6"},
                   {"base_units_denominator", "1"}},
                  {{"unit_id", 1}, {"currency_id", 3}, {"amount", "0.75"}}}}};
}

}  // namespace

// These tests need no rig: they work on values built from JSON literals.
class CatalogImportModelTest : public QObject {
    Q_OBJECT
private slots:
    void createLinePrices_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("sent");  // the edited price's amount; empty: no edited price
        QTest::newRow("comma") << u"12,5"_s << true << u"12.5"_s;
        // Thirteen whole digits is the longest accepted; the next row, with fourteen, is refused.
        QTest::newRow("13 digits") << u"1234567890123"_s << true << u"1234567890123"_s;
        QTest::newRow("14 digits") << u"12345678901234"_s << false << u"12345678901234"_s;
        // Refused by valid(), yet the patch still carries the text as typed: checking a create
        // line is valid()'s job, not toPatch()'s.
        QTest::newRow("7 decimals") << u"1.1234567"_s << false << u"1.1234567"_s;
        QTest::newRow("zero is free") << u"0"_s << true << u"0"_s;
        // Empty is allowed and means no price, unlike "0", which is a price and is sent.
        QTest::newRow("empty") << u""_s << true << QString();
        QTest::newRow("spaces only") << u"  "_s << true << QString();
        QTest::newRow("two points") << u"1.2.3"_s << false << u"1.2.3"_s;
        QTest::newRow("trimmed") << u" 5 "_s << true << u"5"_s;
    }
    void createLinePrices() {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(QString, sent);
        CatalogImportLine line = CatalogImportLine::fromJson(pricedLine("create"));
        // Taken from the stored entry whose unit and currency equal the line's.
        QCOMPARE(line.price, u"9000"_s);
        // The field holds the raw text. Trimming and the change from comma to point show up in the
        // patch: " 5 " is sent as "5" and "12,5" as "12.5".
        line.price = typed;
        QCOMPARE(line.valid(), valid);
        const Json patch = line.toPatch();
        const Json& prices = patch.at("sale_prices");
        // The other currency's stored price always travels.
        const Json& last = prices.back();
        QCOMPARE(last.at("currency_id").get<int>(), 3);
        // With nothing typed the edited entry is left out altogether, so only the price in
        // currency 3 remains. Otherwise the edited one comes first and the other follows.
        if (sent.isEmpty()) {
            QCOMPARE(prices.size(), size_t(1));
        } else {
            QCOMPARE(prices.size(), size_t(2));
            QCOMPARE(QString::fromStdString(prices[0].at("amount").get<std::string>()), sent);
            // The ratio is the stored price's.
            QCOMPARE(prices[0].at("base_units_numerator").get<std::string>(), std::string("6"));
        }
    }

    void editedValuesKeepTheirOrder() {
        CatalogImportLine line = CatalogImportLine::fromJson(pricedLine("link"));
        line.productId = 44;
        line.name = u"  Cola  "_s;
        const Json v = line.editingValues();
        QStringList keys;
        for (const auto& [k, _] : v.items()) keys << QString::fromStdString(k);
        // Lists are compared, not sets, so moving a key in editingValues() fails here as surely as
        // dropping one.
        QCOMPARE(keys, (QStringList{u"id"_s, u"action"_s, u"name"_s, u"barcode"_s, u"product_id"_s, u"unit_id"_s,
                                    u"currency_id"_s, u"sale_prices"_s}));
        // The line was read with the number 7; its id is written as text.
        QCOMPARE(v.at("id").get<std::string>(), std::string("7"));
        QCOMPARE(v.at("name").get<std::string>(), std::string("Cola"));
        QCOMPARE(v.at("product_id").get<int>(), 44);
        // productId still holds 44, but a create line makes a new product, so the key stays and
        // its value becomes null.
        line.action = u"create"_s;
        QVERIFY(line.editingValues().at("product_id").is_null());
    }

    void namesAndUnpricedTuples() {
        CatalogImportLine line = CatalogImportLine::fromJson(pricedLine("create"));
        // One character over the limit of 255, which is tried from the other side below.
        line.name = QString(256, u'a');
        QVERIFY(!line.valid());
        QVERIFY(line.toPatch().contains("name"));  // a create line sends what it has
        // A skipped line is valid whatever its fields hold; instead, its patch leaves out the
        // values that would not pass. The same overlong name is thus sent by a create line and
        // withheld by a skip line.
        line.action = u"skip"_s;
        QVERIFY(line.valid());
        QVERIFY(!line.toPatch().contains("name"));
        line.name = QString(255, u'a');
        QVERIFY(line.toPatch().contains("name"));
        line.action = u"create"_s;
        QVERIFY(line.valid());
        // The length is judged after trimming, so a name of spaces counts as empty.
        line.name = u"   "_s;
        QVERIFY(!line.valid());

        // A price without a unit: the create line is invalid, the skip line leaves its prices out.
        CatalogImportLine bare = CatalogImportLine::fromJson(Json{{"id", 1}, {"name", "X"}, {"action", "create"}});
        // A price needs both a unit and a currency. Neither is set here, and adding the currency
        // alone is not enough.
        bare.price = u"100"_s;
        QVERIFY(!bare.valid());
        bare.currencyId = 2;
        QVERIFY(!bare.valid());
        bare.action = u"skip"_s;
        QVERIFY(!bare.toPatch().contains("sale_prices"));
        // Unit 1, currency 2 and the price 100 now make a complete entry, so even the skip line
        // sends it.
        bare.unitId = 1;
        QVERIFY(bare.toPatch().contains("sale_prices"));
        // The pair is complete but the text is no number, and the skip line withholds its prices
        // again.
        bare.price = u"1,5x"_s;
        QVERIFY(!bare.toPatch().contains("sale_prices"));
    }

    void linesReadWithDefaults() {
        const CatalogImportLine line = CatalogImportLine::fromJson(Json{{"id", 3}, {"name", "A"}});
        // A line without an action starts as pending: not selected, and waiting for review.
        QCOMPARE(line.action, u"pending"_s);
        QVERIFY(!line.selected());
        QVERIFY(line.needsReview());
        QVERIFY(line.price.isEmpty());
        // An absent pair equals the price entry that has none.
        const CatalogImportLine unpaired =
            CatalogImportLine::fromJson(Json{{"sale_prices", {{{"amount", "5"}}, {{"unit_id", 1}, {"amount", "6"}}}}});
        // Line and first entry both lack a unit and a currency, so they match at index 0. The
        // second entry has unit 1 and becomes the one other price.
        QCOMPARE(unpaired.editablePriceIndex(), 0);
        QCOMPARE(unpaired.price, u"5"_s);
        QCOMPARE(unpaired.otherPrices().size(), size_t(1));
        QVERIFY(unpaired.hasOtherPrices());
        QVERIFY(!line.hasOtherPrices());
        // Only the editable price: nothing else to show.
        QVERIFY(!CatalogImportLine::fromJson(Json{{"sale_prices", {{{"amount", "5"}}}}}).hasOtherPrices());
        // Suggestions count only as objects.
        QVERIFY(!CatalogImportLine::fromJson(Json{{"suggestions", {1, "x"}}}).hasSuggestions());
        // The bare 1 is passed over and the object with id 4 is enough.
        QVERIFY(CatalogImportLine::fromJson(Json{{"suggestions", {1, {{"id", 4}}}}}).hasSuggestions());
        // "3" is not 3.
        const CatalogImportLine text = CatalogImportLine::fromJson(
            Json{{"unit_id", 1}, {"currency_id", 2}, {"sale_prices", {{{"unit_id", "1"}, {"currency_id", 2}}}}});
        // The entry's unit is the text "1" and the line's is the number 1; without a match the
        // index is -1.
        QCOMPARE(text.editablePriceIndex(), -1);

        // The 5 among the lines is no object and is dropped, leaving two. "has_image" counts only
        // when it is a real boolean, so neither 1 nor "1" sets it.
        const CatalogImportDraft d = CatalogImportDraft::fromJson(
            Json{{"id", 12}, {"has_image", 1}, {"lines", {pricedLine("create"), 5, Json{{"action", "link"}}}}});
        QCOMPARE(d.id, u"12"_s);
        // An absent version reads as 1 and an absent status as "draft".
        QCOMPARE(d.version, 1);
        QCOMPARE(d.status, u"draft"_s);
        QVERIFY(!d.hasImage);
        QVERIFY(!CatalogImportDraft::fromJson(Json{{"has_image", "1"}}).hasImage);
        QVERIFY(CatalogImportDraft::fromJson(Json{{"has_image", true}}).hasImage);
        QCOMPARE(d.lines.size(), 2);
        // Create and link both count as selected, even though the link line still lacks its
        // product; that line is the one counted for review below.
        QCOMPARE(d.selectedCount(), 2);
        QVERIFY(!d.canConfirm());  // the link line has no product
        QCOMPARE(d.reviewCount(), 1);
    }

    void selectingAndCounting() {
        Json suggested = pricedLine("skip");
        // One object and one stray number: only the object survives as a suggestion.
        suggested["suggestions"] = Json::array({Json{{"id", 9}, {"name", "Cola"}}, 4});
        suggested["warnings"] = Json::array({"blurry"});
        CatalogImportDraft d = CatalogImportDraft::fromJson(Json{{"lines", {suggested, pricedLine("skip")}}});
        QCOMPARE(d.lines[0].suggestions().size(), size_t(1));
        // Selecting does not lead to the same action for both. A line with suggestions becomes
        // pending, so that a choice can be made, while one without them goes straight to create.
        d.lines[0].select(true);
        d.lines[1].select(true);
        QCOMPARE(d.lines[0].action, u"pending"_s);
        QCOMPARE(d.lines[1].action, u"create"_s);
        QVERIFY(d.lines[0].expanded && d.lines[1].expanded);
        // The pending line is not counted as selected until its action is settled.
        QCOMPARE(d.selectedCount(), 1);
        QCOMPARE(d.matchedCount(), 1);
        QCOMPARE(d.reviewCount(), 1);
        // One pending line does not hold up the draft: the create line is selected and valid, and
        // that suffices.
        QVERIFY(d.canConfirm());
        d.lines[1].select(false);
        QCOMPARE(d.lines[1].action, u"skip"_s);
        // One line is pending and the other skipped, so nothing is selected and there is nothing
        // to confirm.
        QVERIFY(!d.canConfirm());
        d.status = u"confirmed"_s;
        d.lines[1].select(true);
        // A valid line is selected again, so it is the status alone that refuses here.
        QVERIFY(!d.canConfirm());
    }

    void changingTheCurrencyKeepsTheTypedPrice() {
        CatalogImportLine line = CatalogImportLine::fromJson(pricedLine("create"));
        line.price = u"9500,5"_s;
        // An absent argument leaves that half of the pair alone: the unit stays 1 and only the
        // currency moves from 2 to 3.
        line.changeTuple(std::nullopt, 3);
        QCOMPARE(line.currencyId, std::optional<qint64>(3));
        QCOMPARE(line.price, u"0.75"_s);  // the stored price of the new currency
        // Before the move the typed "9500,5" was written over the stored 9000 of currency 2, with
        // a point for the comma. The entry was replaced and not added, so there are still two.
        const Json stored = line.raw().at("sale_prices");
        QCOMPARE(stored.size(), size_t(2));
        QCOMPARE(stored[0].at("amount").get<std::string>(), std::string("9500.5"));
        QCOMPARE(stored[0].at("currency_id").get<int>(), 2);
        // Back again: the typed price returns from where it was kept.
        line.changeTuple(std::nullopt, 2);
        // It comes back in its stored spelling, not as "9500,5" was typed.
        QCOMPARE(line.price, u"9500.5"_s);

        // A currency with no stored price empties the field; an invalid typed one stays unstored.
        line.price = u"1.2.3"_s;
        // The text "1.2.3" belonged to currency 2. It is discarded, and the last good price of
        // that currency, 9500.5, stays.
        line.changeTuple(std::nullopt, 5);
        QVERIFY(line.price.isEmpty());
        QCOMPARE(line.raw().at("sale_prices").size(), size_t(2));
        // The entry is second now: a move puts the price it stores in front, and the move back to
        // currency 2 stored the one of currency 3.
        QCOMPARE(line.raw().at("sale_prices")[1].at("amount").get<std::string>(), std::string("9500.5"));
        // Emptied, then moved: the old pair's price is dropped.
        CatalogImportLine emptied = CatalogImportLine::fromJson(pricedLine("create"));
        emptied.price.clear();
        // An empty field is a deliberate removal, unlike an invalid one: the 9000 of currency 2
        // goes and only the 0.75 of currency 3 is left.
        emptied.changeTuple(std::nullopt, 3);
        QCOMPARE(emptied.raw().at("sale_prices").size(), size_t(1));
        // Without a pair before, nothing is cleared.
        CatalogImportLine fresh = CatalogImportLine::fromJson(Json{{"action", "create"}, {"name", "N"}});
        fresh.price = u"10"_s;
        // The line had neither unit nor currency, so the typed 10 belongs to no earlier pair and
        // stays in the field while the unit is filled in.
        fresh.changeTuple(1, std::nullopt);
        QCOMPARE(fresh.price, u"10"_s);
    }

    void theLocalFormReadsBack() {
        CatalogImportDraft d = CatalogImportDraft::fromJson(Json{{"id", "d1"},
                                                                 {"version", 4},
                                                                 {"status", "draft"},
                                                                 {"language", "ru"},
                                                                 {"billing", {{"rate", "500"}}},
                                                                 {"lines", {pricedLine("create")}}});
        d.lines[0].name = u"Cola 1.5L"_s;
        d.lines[0].price = u"12,"_s;  // half-typed: kept exactly
        d.lines[0].action = u"link"_s;
        d.lines[0].productId = 77;
        Json local = d.toLocal();
        // The local form builds on the line's JSON, so fields this test never edits travel along.
        QVERIFY(local.at("lines")[0].contains("barcode"));
        // The flag selects the local form, in which "local_price" gives the price field exactly as
        // it was typed.
        const CatalogImportDraft back = CatalogImportDraft::fromJson(local, true);
        QCOMPARE(back.id, u"d1"_s);
        QCOMPARE(back.version, 4);
        QCOMPARE(back.language, u"ru"_s);
        QCOMPARE(back.lines[0].name, u"Cola 1.5L"_s);
        QCOMPARE(back.lines[0].price, u"12,"_s);
        QCOMPARE(back.lines[0].action, u"link"_s);
        QCOMPARE(back.lines[0].productId, std::optional<qint64>(77));
        QCOMPARE(back.lines[0].unitId, std::optional<qint64>(1));
        // Read as the service's, "local_price" is not looked at.
        QCOMPARE(CatalogImportDraft::fromJson(local).lines[0].price, u"12."_s);
    }

    // A draft taken over from its answer reads as the copied one, in the service's form and the
    // local one, the lines in order and no other field lost.
    void aTakenDraftReadsAsACopiedOne() {
        Json local = pricedLine("create");
        // Differs from the stored 9000, so the price shows which of the two was read.
        local["local_price"] = "12,";
        const Json answer{{"id", "d2"},
                          {"version", 3},
                          {"status", "draft"},
                          {"language", "ru"},
                          {"has_image", true},
                          {"billing", {{"rate", "500"}}},
                          {"lines", {pricedLine("link"), 5, local, Json{{"name", "B"}}}}};
        // Both forms are tried, since each takes the price from a different place.
        for (const bool isLocal : {false, true}) {
            const CatalogImportDraft copied = CatalogImportDraft::fromJson(answer, isLocal);
            // The move may empty its source, so a fresh copy is given away in each round and the
            // answer itself stays whole for the next.
            Json owned = answer;
            const CatalogImportDraft taken = CatalogImportDraft::fromJson(std::move(owned), isLocal);
            QCOMPARE(taken.id, copied.id);
            QCOMPARE(taken.version, copied.version);
            QCOMPARE(taken.language, copied.language);
            QCOMPARE(taken.hasImage, copied.hasImage);
            // Compared through the pointers: the contents must agree, not the addresses.
            QVERIFY(*taken.billing == *copied.billing);
            // Four entries went in and the 5 was dropped, so the line with the local price is at
            // index 1 below.
            QCOMPARE(taken.lines.size(), 3);
            for (int i = 0; i < copied.lines.size(); ++i) {
                // The whole JSON of the line is compared, which catches a lost field that has no
                // member of its own.
                QVERIFY(taken.lines[i].raw() == copied.lines[i].raw());
                QCOMPARE(taken.lines[i].name, copied.lines[i].name);
                QCOMPARE(taken.lines[i].action, copied.lines[i].action);
                QCOMPARE(taken.lines[i].price, copied.lines[i].price);
                QCOMPARE(taken.lines[i].unitId, copied.lines[i].unitId);
            }
            QCOMPARE(taken.lines[1].price, isLocal ? u"12,"_s : u"9000"_s);
        }
    }

    void requestIdsAreVersion4() {
        // The third group must begin with 4, the version, and the fourth with 8, 9, a or b, the
        // variant. Only lower-case hex digits pass.
        static const QRegularExpression shape(
            u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
        QSet<QString> seen;
        for (int i = 0; i < 1000; ++i) {
            const QString id = newRequestId();
            QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        // A set drops duplicates, so a size of 1000 means no id came twice.
        QCOMPARE(seen.size(), 1000);
    }

    void languagesAndOptions() {
        QCOMPARE(catalogLanguages().size(), 8);
        QCOMPARE(catalogLanguages().front().label, u"O‘zbekcha"_s);
        QCOMPARE(initialLanguage(u"ru"_s), u"ru"_s);
        QCOMPARE(initialLanguage(u"kaa"_s), u"kaa"_s);
        // A language that is not offered falls back to "uz".
        QCOMPARE(initialLanguage(u"de"_s), u"uz"_s);

        // Ids are read leniently here: 1.9 is cut to 1 and the text "2" becomes 2, while a line's
        // price entry with the unit "1" does not match 1. The "x" is skipped.
        const auto o = CatalogImportOptions::fromJson(
            Json{{"units", {{{"id", 1.9}, {"name", "dona"}}, "x"}}, {"currencies", {{{"id", "2"}, {"code", "UZS"}}}}});
        QVERIFY(o);
        QCOMPARE(o->units, (QList<CatalogOption>{{1, u"dona"_s}}));
        QCOMPARE(o->currencyLabel(2), u"UZS"_s);
        // The input has no "billing", yet the pointer can be followed and leads to an object.
        QVERIFY(o->billing->is_object());
        // An object without a usable id makes the whole read fail, whereas an entry that is no
        // object is merely passed over.
        QVERIFY(!CatalogImportOptions::fromJson(Json{{"units", {{{"id", "one"}, {"name", "dona"}}}}}));
        QVERIFY(!CatalogImportOptions::fromJson(Json{{"currencies", {{{"code", "UZS"}}}}}));
    }

    void failuresSortedInOrder_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        const auto k = [](CatalogImportErrorKind e) { return int(e); };
        // The message is looked at before the status; by status alone this row would be a
        // permission failure.
        QTest::newRow("version wins over 403")
            << 403 << u"draft_version_changed"_s << k(CatalogImportErrorKind::conflict);
        QTest::newRow("403") << 403 << u"no"_s << k(CatalogImportErrorKind::permission);
        QTest::newRow("402") << 402 << u""_s << k(CatalogImportErrorKind::billing);
        QTest::newRow("422") << 422 << u"no_products_found"_s << k(CatalogImportErrorKind::request);
        QTest::newRow("no status") << 0 << u""_s << k(CatalogImportErrorKind::request);
    }
    void failuresSortedInOrder() {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, kind);
        // A 0 in the row stands for no status. The failure's own kind and text are the same for
        // each row, so the status and the message in the body are what decide.
        ApiFailure f{ApiFailureKind::validation, u"x"_s, status ? std::optional<int>(status) : std::nullopt,
                     std::make_shared<const Json>(Json{{"message", message.toStdString()}})};
        QCOMPARE(int(errorKindOf(f)), kind);
    }

    void errorTexts() {
        // errorText() takes no language, so the one set here governs the calls below until the
        // next switch.
        l10n::setLanguage(u"ru");
        QCOMPARE(errorText(CatalogImportErrorKind::billing),
                 u"Стоимость или баланс изменились. Проверьте новую цену."_s);
        // A message passed in replaces the general text for a request failure.
        QCOMPARE(errorText(CatalogImportErrorKind::request, u"Boom"_s), u"Boom"_s);
        QCOMPARE(errorText(CatalogImportErrorKind::request),
                 u"Не удалось выполнить. Проверьте соединение и повторите."_s);
        l10n::setLanguage(u"uz");
        QCOMPARE(errorText(CatalogImportErrorKind::cache),
                 u"Telefonga saqlanmadi. Chiqishdan oldin qoralamani saqlang."_s);
        // The first message calls for a new request id, so the current one is finished; a changed
        // version does not end it.
        QVERIFY(endsRequestId(u"scan_failed_use_new_request_id"_s));
        QVERIFY(!endsRequestId(u"draft_version_changed"_s));
    }
};

BEXLORA_TEST(CatalogImportModelTest)
#include "catalog_import_test.moc"

/*
 * Feeds small hand-written JSON answers to the client profile readers and checks what comes out:
 * which loose values are accepted, which are dropped and which make the reading fail. A test
 * parses its text, usually through ledgerJson, passes it to a reader such as ClientInfo::fromJson
 * and compares the resulting fields or the methods computed from them. Table-driven tests come in
 * pairs: Qt Test runs the slot ending in _data first to fill the rows, then runs the slot of the
 * same name once per row. The tests share no state, so they don't depend on each other's order.
 * The checks turn on the difference between an absent value, an empty one and a false or zero one,
 * which is why so many expectations are std::optional.
 */
#include "features/client_profile/data/client_profile_models.h"

#include "core/network/parse_error.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
// Parses the answer exactly as written, so a caller that needs the "data" wrapper must put it in
// the text; cardOf adds it for the card tests.
Json ledgerJson(const char* text) { return Json::parse(text); }

// Puts the given fields under "data", the place ClientInfo reads them from, so a test names only
// the fields it is about.
ClientInfo cardOf(const Json& data) { return ClientInfo::fromJson(Json{{"data", data}}); }
}  // namespace

// Covers the client card, the balance summary, the history pages and the transaction details. Qt
// Test finds the private slots by name through the meta-object, so a test and its _data slot must
// be renamed together or the test loses its rows.
class ClientLedgerModelsTest : public QObject {
    Q_OBJECT
private slots:
    // The same card mixes JSON types on purpose: the text "17" becomes the number 17, the texts
    // "1" and "TRUE" switch a flag on, and the number 0 leaves it off.
    void clientInfoReadsTextFlagsAndNumbers() {
        const ClientInfo c = ClientInfo::fromJson(ledgerJson(
            R"({"data": {"id": "17", "sending_sms": "1", "is_client_blocked": "TRUE", "show_multi_balance": 0}})"));
        QCOMPARE(c.id, 17);
        QVERIFY(c.sendingSms);
        QVERIFY(c.isClientBlocked);
        QVERIFY(!c.showMultiBalance);

        // An answer without "data" yields a default card instead of an error. The plain shop list
        // is merely empty, while the optional lists stay unset, so callers can tell "not sent"
        // from "sent empty".
        const ClientInfo empty = ClientInfo::fromJson(ledgerJson(R"({"message": "ok"})"));
        QCOMPARE(empty.id, 0);
        QVERIFY(!empty.sendingSms && !empty.isClientBlocked && !empty.isBexloraUser && !empty.showMultiBalance);
        QVERIFY(empty.bexloraUserShops.isEmpty());
        QCOMPARE(empty.allowedTransactionShops, std::nullopt);
        QCOMPARE(empty.debtLimits, std::nullopt);
    }

    // The flag rule: a boolean, a number unless 0, the text "1" or "true" in any case.
    void flagsTakeNumbersAndTrueText_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("flag");
        // The values are JSON source, so 1 and "1" in quotes are different rows. The number 2 is
        // true because it isn't 0, but the text "2" is false because only "1" and "true" count as
        // text.
        const std::pair<const char*, bool> rows[] = {
            {"true", true},      {"false", false},    {"1", true},       {"2", true},           {"-1", true},
            {"0.5", true},       {"0", false},        {"0.0", false},    {R"("1")", true},      {R"("true")", true},
            {R"("TRUE")", true}, {R"("True")", true}, {R"("0")", false}, {R"("yes")", false},   {R"("")", false},
            {R"("2")", false},   {"null", false},     {"[1]", false},    {R"({"a": 1})", false}};
        // The JSON source is also the row name, so a failing row shows the value that caused it.
        for (const auto& [value, flag] : rows) QTest::newRow(value) << QByteArray(value) << flag;
    }
    void flagsTakeNumbersAndTrueText() {
        QFETCH(QByteArray, value);
        QFETCH(bool, flag);
        const Json v = Json::parse(value.toStdString());
        // One value goes through two readers, a plain bool on the card and an optional one on a
        // history entry, so the two can't drift apart unnoticed.
        QCOMPARE(cardOf(Json{{"is_bexlora_user", v}}).isBexloraUser, flag);
        // The optional flag of a history entry: the same rule, and none only when absent or null.
        const HistoryItem item = HistoryItem::fromJson(Json{{"is_paid", v}});
        // For null the card flag is false but isPaid is unset. For [1] both readers give false,
        // since a value of the wrong type still counts as present.
        QCOMPARE(item.isPaid, v.is_null() ? std::nullopt : std::optional<bool>(flag));
    }

    // The integer rule: numbers truncated, flags 1 and 0, text only when it spells an integer.
    void integersTruncateAndTakeIntegerText_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("integer");  // "-": none
        // Truncation goes toward zero, so -3.9 gives -3 and not -4. The number 3.9 is accepted,
        // but the text "3.5" is not, as it doesn't spell an integer. 1e30 lies outside the qint64
        // range and must give none, not an overflowed value.
        const std::pair<const char*, const char*> rows[] = {
            {"3", "3"},        {"3.9", "3"},      {"-3.9", "-3"},  {"true", "1"}, {"false", "0"}, {R"("3")", "3"},
            {R"(" 3 ")", "3"}, {R"("3.5")", "-"}, {R"("x")", "-"}, {"1e30", "-"}, {"null", "-"},  {"[3]", "-"}};
        for (const auto& [value, integer] : rows)
            QTest::newRow(value) << QByteArray(value) << QString::fromLatin1(integer);
    }
    void integersTruncateAndTakeIntegerText() {
        QFETCH(QByteArray, value);
        QFETCH(QString, integer);
        // An optional field is read here because it keeps "none" apart from 0; a plain field such
        // as id shows 0 when nothing was sent.
        const std::optional<qint64> read =
            cardOf(Json{{"preferred_currency_id", Json::parse(value.toStdString())}}).preferredCurrencyId;
        // Turning the result into text lets one column hold both outcomes; "-" can't be mistaken
        // for a number that was read.
        QCOMPARE(read ? QString::number(*read) : u"-"_s, integer);
    }

    // Of the seven entries two survive. "2" with "750.75" gives 2 -> 750, and true with 40.9 gives
    // 1 -> 40. The others lack an amount or a currency, are no object, or hold a currency "4.5" or
    // an amount "x" that can't be read. Amounts are looser than currency ids here: the text
    // "750.75" is truncated, while the text "4.5" is refused.
    void debtLimitsSkipBadEntries() {
        const ClientInfo c =
            cardOf(ledgerJson(R"({"limit_amount_uzs": 500, "debt_limits":)"
                              R"([{"currency_id": "2", "amount": "750.75"}, {"currency_id": 3}, "x", {"amount": 10},)"
                              R"({"currency_id": true, "amount": 40.9}, {"currency_id": "4.5", "amount": 1},)"
                              R"({"currency_id": 1, "amount": "x"}]})"));
        // QMap sorts by key, so the order of the entries in the answer doesn't matter to this
        // comparison.
        const QMap<qint64, qint64> expected{{1, 40}, {2, 750}};
        QCOMPARE(c.debtLimits, std::optional(expected));
        QCOMPARE(c.limitFor(2), std::optional<qint64>(750));
        QCOMPARE(c.limitFor(1), std::optional<qint64>(40));  // the list wins over limit_amount_uzs
        // Without a currency there is no limit to look up, even when the list has entries.
        QCOMPARE(c.limitFor(std::nullopt), std::nullopt);

        // When a currency appears twice the later entry replaces the earlier one, so 9 is kept and
        // not 5.
        const ClientInfo later = cardOf(
            ledgerJson(R"({"debt_limits": [{"currency_id": 2, "amount": 5}, {"currency_id": 2, "amount": 9}]})"));
        QCOMPARE(later.limitFor(2), std::optional<qint64>(9));
    }

    // An empty list is still a list: it says that no currency has a limit, so the 500 in
    // limit_amount_uzs must not come back through the fallback.
    void limitsFallBackToTheTwoFieldsOnlyWithoutAList() {
        const ClientInfo emptyList = cardOf(ledgerJson(R"({"limit_amount_uzs": 500, "debt_limits": []})"));
        QCOMPARE(emptyList.debtLimits, std::optional(QMap<qint64, qint64>()));
        QCOMPARE(emptyList.limitFor(1), std::nullopt);

        // Without a list, currency 1 takes limit_amount_uzs and currency 2 takes limit_amount_usd,
        // where "99.9" is truncated to 99. No field stands behind currency 3, so it has no limit.
        const ClientInfo noList = cardOf(ledgerJson(R"({"limit_amount_uzs": 500, "limit_amount_usd": "99.9"})"));
        QCOMPARE(noList.limitFor(1), std::optional<qint64>(500));
        QCOMPARE(noList.limitFor(2), std::optional<qint64>(99));
        QCOMPARE(noList.limitFor(3), std::nullopt);

        // A value that is no list counts as no list.
        QCOMPARE(cardOf(ledgerJson(R"({"limit_amount_uzs": 500, "debt_limits": {}})")).limitFor(1),
                 std::optional<qint64>(500));
    }

    void cardListsAndNestedFields() {
        // The raw string pieces join into one JSON object; the first piece supplies only the
        // opening brace.
        const ClientInfo c =
            cardOf(ledgerJson(R"({)"
                              R"("bexlora_user_shops": [{"id": "3", "name": "Ombor"}, 5],)"
                              R"("allowed_transaction_shops": [],)"
                              R"("enabled_currency_ids": [1, "2", 3.7],)"
                              R"("latest_purchase_date": "2024-01-15T10:20:30Z",)"
                              R"("shop": {"name": "Do\u0027kon", "sms_settings": {"sms_time": "09:00"}},)"
                              R"("telegram_chat_id": 12345, "sending_telegram_message": 1})"));
        // The bare 5 is no object and is dropped without failing the rest of the list.
        QCOMPARE(c.bexloraUserShops.size(), 1);
        QCOMPARE(c.bexloraUserShops[0].id, std::optional<qint64>(3));
        // The list was sent empty, so it is present and holds nothing, unlike the unset value of a
        // card that lacks the key.
        QCOMPARE(c.allowedTransactionShops, std::optional(QList<BexloraUserShop>()));
        // List elements follow a stricter rule than single integer fields: 3.7 is truncated to 3,
        // but the text "2" is dropped, although the text "3" is accepted in a field such as
        // preferred_currency_id.
        QCOMPARE(c.enabledCurrencyIds, std::optional(QList<qint64>{1, 3}));
        // QDateTime compares moments in time, so this holds only if the trailing Z was read as UTC
        // and not as local time.
        QCOMPARE(c.latestPurchaseDate, std::optional(QDateTime(QDate(2024, 1, 15), QTime(10, 20, 30), Qt::UTC)));
        QCOMPARE(c.shopName, std::optional(u"Do'kon"_s));
        QCOMPARE(c.shopSmsTime, std::optional(u"09:00"_s));
        // The chat id is kept as text, so one sent as a number is converted.
        QCOMPARE(c.telegramChatId, std::optional(u"12345"_s));
        QVERIFY(c.isTelegramLinked());
        // Text that looks like a list isn't split; the field counts as not sent.
        QCOMPARE(cardOf(ledgerJson(R"({"enabled_currency_ids": "1,2"})")).enabledCurrencyIds, std::nullopt);
    }

    // Both conditions are needed, and an empty chat id counts as no chat. The cases drop one
    // condition at a time before the last one meets both.
    void telegramIsLinkedOnlyWithAChatAndTheSwitchOn() {
        QVERIFY(
            !cardOf(ledgerJson(R"({"telegram_chat_id": "55", "sending_telegram_message": false})")).isTelegramLinked());
        QVERIFY(
            !cardOf(ledgerJson(R"({"telegram_chat_id": "", "sending_telegram_message": true})")).isTelegramLinked());
        QVERIFY(!cardOf(ledgerJson(R"({"sending_telegram_message": true})")).isTelegramLinked());
        QVERIFY(
            cardOf(ledgerJson(R"({"telegram_chat_id": "55", "sending_telegram_message": true})")).isTelegramLinked());
    }

    // Amounts keep the form the service sent them in.
    void amountsKeepTheirSentForm_data() {
        QTest::addColumn<QByteArray>("amount");
        QTest::addColumn<QString>("text");
        // 2500 and 2500.0 are separate rows because the text must keep the difference between an
        // integer and a fractional number. Amounts sent as text pass through unchanged, trailing
        // zero included.
        QTest::newRow("2500") << QByteArray("2500") << u"2500"_s;
        QTest::newRow("2500.0") << QByteArray("2500.0") << u"2500.0"_s;
        QTest::newRow("2500.5") << QByteArray("2500.5") << u"2500.5"_s;
        QTest::newRow("-1500") << QByteArray("-1500") << u"-1500"_s;
        QTest::newRow("text -125.50") << QByteArray(R"("-125.50")") << u"-125.50"_s;
    }
    void amountsKeepTheirSentForm() {
        QFETCH(QByteArray, amount);
        QFETCH(QString, text);
        const Json v = Json::parse(amount.toStdString());
        // The three readers must agree on the form. A history entry is read bare, while the
        // summary and the details are read from under "data".
        QCOMPARE(HistoryItem::fromJson(Json{{"amount", v}}).amount, std::optional(text));
        QCOMPARE(ClientSummary::fromJson(Json{{"data", {{"left_balance", v}}}}).leftBalance, std::optional(text));
        QCOMPARE(TransactionDetails::fromJson(Json{{"data", {{"amount", v}}}}).amount, std::optional(text));
    }

    // "data" is a list here, so the reader falls back to the top level instead of returning an
    // empty summary. The amounts become text whether sent as text or as a number, and the missing
    // total_repayments stays unset.
    void summaryReadsTheTopLevelWhenDataIsNoObject() {
        const ClientSummary s = ClientSummary::fromJson(
            ledgerJson(R"({"data": [1], "left_balance": "-125.50", "total_debts": 3000, "currency_code": "UZS"})"));
        QCOMPARE(s.leftBalance, std::optional(u"-125.50"_s));
        QCOMPARE(s.totalDebts, std::optional(u"3000"_s));
        QCOMPARE(s.currencyCode, std::optional(u"UZS"_s));
        QCOMPARE(s.totalRepayments, std::nullopt);
    }

    void historyFindsItsPageBlockUnderAnyName_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("last");
        QTest::newRow("meta") << QByteArray(R"({"data": [], "meta": {"current_page": 2, "last_page": 3}})") << 2 << 3;
        QTest::newRow("pagination") << QByteArray(R"({"data": [], "pagination": {"current_page": 2, "last_page": 4}})")
                                    << 2 << 4;
        // A null "meta" must not end the search, or the valid "paginator" block would be missed.
        QTest::newRow("null meta, then paginator")
            << QByteArray(R"({"meta": null, "paginator": {"current_page": 5, "last_page": 5}})") << 5 << 5;
        // With no usable block, whether it is absent, not an object, or the answer itself is a
        // list, the page counts as 1 of 1, so nothing suggests that more pages follow.
        QTest::newRow("none") << QByteArray(R"({"data": []})") << 1 << 1;
        QTest::newRow("no object") << QByteArray(R"({"meta": [1, 2]})") << 1 << 1;
        QTest::newRow("answer is a list") << QByteArray("[1, 2]") << 1 << 1;
    }
    void historyFindsItsPageBlockUnderAnyName() {
        QFETCH(QByteArray, answer);
        QFETCH(int, current);
        QFETCH(int, last);
        const HistoryPage page = HistoryPage::fromJson(Json::parse(answer.toStdString()));
        QCOMPARE(page.paginator.currentPage, current);
        QCOMPARE(page.paginator.lastPage, last);
    }

    // Page fields are strict where the other fields are lenient: a present value of the wrong type
    // throws ParseError. The text "2", the fraction 1.5 and the flag true would all pass the
    // integer rule or be truncated elsewhere. A block that is no object at all is only ignored, as
    // the table above shows.
    void aMistypedPageFieldFailsTheAnswer() {
        QVERIFY_THROWS_EXCEPTION(ParseError,
                                 HistoryPage::fromJson(ledgerJson(R"({"data": [], "meta": {"current_page": "2"}})")));
        QVERIFY_THROWS_EXCEPTION(ParseError, SmsAction::pagedFromJson(ledgerJson(R"({"meta": {"total": 1.5}})")));
        QVERIFY_THROWS_EXCEPTION(ParseError,
                                 ClientReport::pagedFromJson(ledgerJson(R"({"meta": {"last_page": true}})")));
    }

    void historyEntriesKeepOrderAndReadSalesOnlyFromObjects() {
        const HistoryPage page = HistoryPage::fromJson(
            ledgerJson(R"({"data": [)"
                       R"({"type": "debt", "debt_id": 4, "sale": 0, "amount": 100},)"
                       R"("junk",)"
                       R"({"type": "repayment", "repayment_id": "9", "sale_debt_id": 4, "is_paid": false,)"
                       R"("sale": {"id": "12", "name": "Sotuv", "total_amount": "150.5", "paid_amount": null,)"
                       R"("items": [{"label": "Non", "quantity": 2, "amount": "30", "unit_price": 15}, 7]}}]})"));
        // "junk" is skipped and the two objects keep their order, so the repayment moves up to
        // index 1.
        QCOMPARE(page.items.size(), 2);
        // A sale of 0 isn't an object and means no sale.
        QCOMPARE(page.items[0].sale, std::nullopt);
        QCOMPARE(page.items[0].isPaid, std::nullopt);
        const HistoryItem& r = page.items[1];
        QCOMPARE(r.repaymentId, std::optional<qint64>(9));
        QCOMPARE(r.saleDebtId, std::optional<qint64>(4));
        // QVERIFY leaves the test when it fails, so the lines below never dereference an empty
        // sale.
        QVERIFY(r.sale);
        QCOMPARE(r.sale->id, 12);
        // Sale sums are read as doubles, so the text "150.5" becomes 150.5 and a null paid amount
        // becomes 0.0. The amount of the entry itself stays text.
        QCOMPARE(r.sale->totalAmount, 150.5);
        QCOMPARE(r.sale->paidAmount, 0.0);
        // The 7 in the item list is dropped. In the remaining item the discount that wasn't sent
        // reads as 0.0.
        QCOMPARE(r.sale->items.size(), 1);
        QCOMPARE(r.sale->items[0].amount, 30.0);
        QCOMPARE(r.sale->items[0].quantity, std::optional(2.0));
        QCOMPARE(r.sale->items[0].discountPercent, 0.0);
    }

    void onlyAnUnpaidPlainDebtCanBeClosed_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("closable");
        // The one closable row; each row below breaks one of its conditions, so a failure points
        // at the condition that was lost.
        QTest::newRow("unpaid debt") << QByteArray(R"({"type": "debt", "debt_id": 3, "is_paid": false})") << true;
        // An absent is_paid is unknown, not unpaid, so the debt can't be closed. This relies on
        // isPaid being unset rather than false.
        QTest::newRow("is_paid absent") << QByteArray(R"({"type": "debt", "debt_id": 3})") << false;
        QTest::newRow("paid") << QByteArray(R"({"type": "debt", "debt_id": 3, "is_paid": true})") << false;
        QTest::newRow("no debt id") << QByteArray(R"({"type": "debt", "is_paid": false})") << false;
        QTest::newRow("cancelled") << QByteArray(R"({"type": "debt", "debt_id": 3, "is_paid": 0, "is_cancelled": "1"})")
                                   << false;
        // Even an empty sale object marks the debt as coming from a sale, since only the presence
        // of the object counts.
        QTest::newRow("from a sale") << QByteArray(R"({"type": "debt", "debt_id": 3, "is_paid": false, "sale": {}})")
                                     << false;
        QTest::newRow("repayment") << QByteArray(R"({"type": "repayment", "debt_id": 3, "is_paid": false})") << false;
    }
    void onlyAnUnpaidPlainDebtCanBeClosed() {
        QFETCH(QByteArray, entry);
        QFETCH(bool, closable);
        QCOMPARE(HistoryItem::fromJson(Json::parse(entry.toStdString())).canCloseDebt(), closable);
    }

    void detailsReadNestedObjectsAndKeepTheAnswer() {
        // In this answer "client_id" holds an object with the name and phone, not a number, and
        // the currency code and the creator's name come from nested objects as well.
        const Json answer =
            ledgerJson(R"({"data": {"amount": "1200.00", "date": "2024-03-01", "is_cancelled": 1,)"
                       R"("client_id": {"name": "Ali", "phone": "998901234567"}, "currency": {"code": "UZS"},)"
                       R"("created_by": {"name": "Sotuvchi"}, "sales_calc_list_id": "8",)"
                       R"("images": [{"id": 1}, {"image_url": "files/b.jpg"}], "image": "files/c.jpg"}})");
        const TransactionDetails d = TransactionDetails::fromJson(answer);
        QCOMPARE(d.amount, std::optional(u"1200.00"_s));
        QCOMPARE(d.date, std::optional(u"2024-03-01"_s));
        QVERIFY(d.isCancelled);
        QCOMPARE(d.clientName, std::optional(u"Ali"_s));
        QCOMPARE(d.clientPhone, std::optional(u"998901234567"_s));
        QCOMPARE(d.currencyCode, std::optional(u"UZS"_s));
        QCOMPARE(d.createdByName, std::optional(u"Sotuvchi"_s));
        QCOMPARE(d.salesCalcListId, std::optional<qint64>(8));
        // The image without a URL stays in the list with an empty imageUrl, but imageUrls() leaves
        // it out. The single "image" isn't added, because the list has entries.
        QCOMPARE(d.images.size(), 2);
        QCOMPARE(d.images[0].imageUrl, QString());
        QCOMPARE(d.imageUrls(), QList<QString>{u"files/b.jpg"_s});
        // raw is tested before it is dereferenced, and it must equal the whole answer, wrapper
        // included, not just the "data" part.
        QVERIFY(d.raw && *d.raw == answer);
    }

    // The fallback depends on whether the list has entries, not on whether they have URLs. An
    // entry with an empty URL therefore still blocks files/c.jpg and the result is empty.
    void imageUrlsFallBackToTheSingleImageOnlyWithoutImages() {
        auto urls = [](const char* data) {
            return TransactionDetails::fromJson(Json{{"data", Json::parse(data)}}).imageUrls();
        };
        QCOMPARE(urls(R"({"images": [], "image": "files/c.jpg"})"), QList<QString>{u"files/c.jpg"_s});
        QCOMPARE(urls(R"({"images": [{"image_url": ""}], "image": "files/c.jpg"})"), QList<QString>());
        QCOMPARE(urls(R"({"image": ""})"), QList<QString>());
        QCOMPARE(urls("{}"), QList<QString>());
    }
};

// Covers orders, transaction settings, switch and download answers, SMS and Telegram records, and
// the history query.
class ClientSideModelsTest : public QObject {
    Q_OBJECT
private slots:
    // The order 3 and the total "x" are no objects and disappear. The empty object {} stays as a
    // total of 0 without a currency, so three of the four totals remain.
    void orderTotalsReadEachObject() {
        const QList<ClientOrder> orders = ClientOrder::listFromJson(
            ledgerJson(R"({"data": [{"id": "4", "total": "99.5",)"
                       R"("totals": [{"total": "150.5", "currency_code": "UZS"}, {}, "x", {"total": 7}],)"
                       R"("items": [{"name": "Non", "quantity": "2.5", "unit_name": "kg"}, {"name": "Suv"}]}, 3]})"));
        QCOMPARE(orders.size(), 1);
        const ClientOrder& o = orders[0];
        QCOMPARE(o.id, std::optional<qint64>(4));
        QCOMPARE(o.total, std::optional(99.5));
        const QList<ClientOrderTotal> totals{{150.5, u"UZS"_s}, {0, std::nullopt}, {7, std::nullopt}};
        QCOMPARE(o.totals, totals);
        QCOMPARE(o.items.size(), 2);
        QCOMPARE(o.items[0].quantity, 2.5);
        // A quantity that wasn't sent is 0.0 here, because the field is a plain double and not an
        // optional as in a sale's items.
        QCOMPARE(o.items[1].quantity, 0.0);
    }

    void linkedClientSettingsReadTheirOwnRules() {
        const ClientTransactionSettings one = ClientTransactionSettings::fromJson(
            ledgerJson(R"({"data":)"
                       R"({"is_linked_client": 1, "accept_client_transactions": "1",)"
                       R"("pending_entry_request": {"client_expense_enabled": false}}})"));
        // This flag doesn't follow the general flag rule: the number 1 leaves it off, while the
        // boolean true below turns it on. accept_client_transactions does take the text "1".
        QVERIFY(!one.isLinkedClient);
        QCOMPARE(one.acceptClientTransactions, std::optional(true));
        QCOMPARE(one.clientIncomeEnabled, std::nullopt);
        QVERIFY(one.hasPendingRequest());
        // Once a pending request exists, a side it doesn't mention counts as enabled, so income is
        // true although only expense was sent.
        QCOMPARE(one.pendingIncomeEnabled, std::optional(true));
        QCOMPARE(one.pendingExpenseEnabled, std::optional(false));

        // A null request is the same as none, and then the pending sides are unset rather than
        // true.
        const ClientTransactionSettings none = ClientTransactionSettings::fromJson(
            ledgerJson(R"({"data": {"is_linked_client": true, "pending_entry_request": null}})"));
        QVERIFY(none.isLinkedClient);
        QVERIFY(!none.hasPendingRequest());
        QCOMPARE(none.pendingExpenseEnabled, std::nullopt);

        // Only an exact false turns a pending side off.
        const ClientTransactionSettings zero = ClientTransactionSettings::fromJson(
            ledgerJson(R"({"data": {"pending_entry_request": {"client_income_enabled": 0}}})"));
        QCOMPARE(zero.pendingIncomeEnabled, std::optional(true));
    }

    void switchAnswersTellAbsentFromFalse() {
        // An unset result means that the answer didn't mention the switch inside "client", so the
        // caller can tell this from a switch that is off.
        QCOMPARE(toggleValueFromJson(ledgerJson(R"({"client": {"id": 1}})"), "sending_sms"), std::nullopt);
        QCOMPARE(toggleValueFromJson(ledgerJson(R"({"client": {"sending_sms": "0"}})"), "sending_sms"),
                 std::optional(false));
        // Null counts as an answer of false here, unlike is_paid in a history entry, where null
        // means unset.
        QCOMPARE(toggleValueFromJson(ledgerJson(R"({"client": {"sending_sms": null}})"), "sending_sms"),
                 std::optional(false));
        QCOMPARE(toggleValueFromJson(ledgerJson(R"({"client": {"sending_sms": 1}})"), "sending_sms"),
                 std::optional(true));
        // The key at the top level is ignored; only the "client" object is searched.
        QCOMPARE(toggleValueFromJson(ledgerJson(R"({"sending_sms": true})"), "sending_sms"), std::nullopt);
    }

    void downloadUrlAndMessageLookInDataToo() {
        QCOMPARE(downloadUrlFromJson(ledgerJson(R"({"data": {"download_url": "files/r.pdf"}})")),
                 std::optional(u"files/r.pdf"_s));
        // The top level wins over "data" when both hold a URL.
        QCOMPARE(downloadUrlFromJson(ledgerJson(R"({"download_url": "files/a.pdf", "data": {"download_url": "b"}})")),
                 std::optional(u"files/a.pdf"_s));
        QCOMPARE(downloadUrlFromJson(ledgerJson("[]")), std::nullopt);

        QCOMPARE(messageFromJson(ledgerJson(R"({"data": {"message": "Muddat o\u0027zgardi"}})")),
                 std::optional(u"Muddat o'zgardi"_s));
        // An empty message is treated as no message, so the caller never gets blank text to show.
        QCOMPARE(messageFromJson(ledgerJson(R"({"message": ""})")), std::nullopt);
        QCOMPARE(messageFromJson(ledgerJson(R"({"message": "Ok", "data": {"message": "No"}})")),
                 std::optional(u"Ok"_s));
        // A message that isn't text is not converted, and a "data" that is no object is passed
        // over without failing.
        QCOMPARE(messageFromJson(ledgerJson(R"({"message": 5, "data": 3})")), std::nullopt);
    }

    void templateKindsFollowTheTypeBeforeTheFlag_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("needsDebt");
        QTest::addColumn<int>("kind");
        auto row = [](const char* type, bool needsDebt, SmsContextKind kind) {
            // The suffix keeps the two current_balance rows apart by name.
            QTest::newRow((QByteArray(type) + (needsDebt ? " +debt" : "")).constData())
                << QString::fromUtf8(type) << needsDebt << int(kind);
        };
        row("debt_created", false, SmsContextKind::debt);
        row("pay_debt_now", false, SmsContextKind::debt);
        // The type decides first: this stays an installment although the flag asks for a debt.
        // Only a type that names no kind, such as current_balance below, leaves the choice to the
        // flag.
        row("installment_before_deadline", true, SmsContextKind::installment);
        row("installment_agreement_created", false, SmsContextKind::installment);
        row("rental_period_reminder", true, SmsContextKind::rentalAgreement);
        row("repayment_created", true, SmsContextKind::repayment);
        row("current_balance", true, SmsContextKind::debt);
        row("current_balance", false, SmsContextKind::none);
    }
    void templateKindsFollowTheTypeBeforeTheFlag() {
        QFETCH(QString, type);
        QFETCH(bool, needsDebt);
        QFETCH(int, kind);
        const SmsTemplate t =
            SmsTemplate::fromJson(Json{{"type", type.toStdString()}, {"requires_debt_selection", needsDebt}});
        QCOMPARE(int(t.contextKind()), kind);
        // Without any type the flag alone chooses between debt and none.
        QCOMPARE(int(smsContextKindFor(std::nullopt, needsDebt)),
                 int(needsDebt ? SmsContextKind::debt : SmsContextKind::none));
        QCOMPARE(smsContextKindText(SmsContextKind::rentalAgreement), u"SmsContextKind.rentalAgreement"_s);
    }

    void smsRecordsReadCurrencyAndDates() {
        const QList<ClientSmsInstallment> plans = ClientSmsInstallment::listFromJson(ledgerJson(
            R"({"data": [)"
            R"({"id": 1, "amount": 300.0, "currency": {"name": "So\u0027m"}, "currency_code": "UZS", "due_date": "2024-05-01"},)"
            R"({"id": 2, "currency": {"code": "USD"}, "currency_code": "UZS", "due_date": 5}]})"));
        QCOMPARE(plans.size(), 2);
        // The currency object has a name but no code, so the separate currency_code is used. In
        // the second plan the object's code USD wins over UZS.
        QCOMPARE(plans[0].currencyCode, std::optional(u"UZS"_s));
        QCOMPARE(plans[0].amount, std::optional(u"300.0"_s));
        QVERIFY(plans[0].dueDate);
        QCOMPARE(plans[1].currencyCode, std::optional(u"USD"_s));
        // A number is not taken as a date; the field stays unset and the record is kept.
        QCOMPARE(plans[1].dueDate, std::nullopt);

        const SmsJob job = SmsJob::fromJson(ledgerJson(R"({"sent_at": "2024-05-01T09:00:00Z", "failed_at": "",)"
                                                       R"("delivered_at": "soon", "created_at": 17})"));
        QVERIFY(job.sentAt);
        // Empty text, the word "soon" and the number 17 all leave their date unset instead of
        // failing the job.
        QCOMPARE(job.failedAt, std::nullopt);
        QCOMPARE(job.deliveredAt, std::nullopt);
        QCOMPARE(job.createdAt, std::nullopt);

        const SmsPreCalc cost = SmsPreCalc::fromJson(
            ledgerJson(R"({"data": {"sms_disabled": "0", "sms_limit": 2, "money_charged": 1, "cash_amount": "150.0",)"
                       R"("char_count": "71"}})"));
        QVERIFY(!cost.smsDisabled);
        QVERIFY(cost.moneyCharged);
        // The limit is kept as text, so the number 2 becomes "2", while char_count goes the other
        // way, from the text "71" to an integer.
        QCOMPARE(cost.smsLimit, std::optional(u"2"_s));
        QCOMPARE(cost.cashAmount, std::optional(u"150.0"_s));
        QCOMPARE(cost.charCount, std::optional<qint64>(71));
        // An answer that is no object gives the same result as a default-constructed value.
        QCOMPARE(SmsPreCalc::fromJson(ledgerJson("[1]")), SmsPreCalc{});
    }

    void telegramItemsReadTheirKeysWithFallbacks() {
        const QList<TelegramHistoryItem> items = TelegramHistoryItem::listFromJson(ledgerJson(
            R"({"data": [{"template_type": "debt_created", "message": "Salom", "error_message": "blocked",)"
            R"( "telegram_message_id": 991, "sent_at": "2024-05-01T09:00:00Z"}, 2, {"content": "A", "message": "B"}]})"));
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].templateType(), u"debt_created"_s);
        // The first item has no "content", so "message" stands in for it; the second has both, and
        // "content" wins.
        QCOMPARE(items[0].content(), u"Salom"_s);
        QCOMPARE(items[0].failureReason(), std::optional(u"blocked"_s));
        QCOMPARE(items[0].messageId(), std::optional(u"991"_s));
        QVERIFY(items[0].sentAt());
        // A missing status is an empty string, but a missing title is unset, so callers must check
        // the two differently.
        QCOMPARE(items[0].status(), QString());
        QCOMPARE(items[0].templateTitle(), std::nullopt);
        QCOMPARE(items[1].content(), u"A"_s);
        // An object under "data" isn't treated as a list of one; the result is empty.
        QVERIFY(TelegramHistoryItem::listFromJson(ledgerJson(R"({"data": {"a": 1}})")).isEmpty());
    }

    void historyQueryTellsFiltersFromSummary() {
        HistoryQuery q;
        QVERIFY(!q.hasFilters() && !q.showPeriodSummary());
        // A currency alone counts as a filter but doesn't call for the period summary. A type or a
        // date does both, and the cancelled filter behaves like the currency.
        q.currencyId = 2;
        QVERIFY(q.hasFilters() && !q.showPeriodSummary());
        // Resetting the query leaves one filter set at a time, so each check depends on that
        // filter alone.
        q = {};
        q.typeFilter = u"income"_s;
        QVERIFY(q.hasFilters() && q.showPeriodSummary());
        q = {};
        q.toDate = u"2024-01-31"_s;
        QVERIFY(q.hasFilters() && q.showPeriodSummary());
        q = {};
        q.cancelled = true;
        QVERIFY(q.hasFilters() && !q.showPeriodSummary());
        HistoryQuery a, b;
        a.currencyId = 0;
        QVERIFY(a != b);  // 0 is a currency, not "all"
        // Hashes of unequal values may collide in general, but this pair must differ, so that
        // qHash also tells currency 0 from an unset one.
        QVERIFY(qHash(a) != qHash(b));
    }
};

// The .moc include below is needed because the Q_OBJECT classes are defined in a .cpp file: their
// generated meta-object code must be compiled here, after the class definitions.
BEXLORA_TEST(ClientLedgerModelsTest)
BEXLORA_TEST(ClientSideModelsTest)
#include "client_profile_models_test.moc"

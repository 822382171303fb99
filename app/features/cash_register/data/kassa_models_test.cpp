/*
 * Checks how the cash register's readers turn service JSON and typed text into values, down to the
 * defaults, bounds and refusals that calling code may rely on. Most subjects come as a pair of
 * slots: the one ending in _data fills a table, and its partner fetches one row by column name and
 * compares, so a column renamed in one must be renamed in the other. JSON is written as literal
 * text or built in place, then handed to the same static readers the app calls. No slot leaves
 * state behind for another, so each can run alone.
 */
#include "features/cash_register/data/kassa_models.h"

#include "core/network/parse_error.h"
#include "features/cash_register/data/kassa_permissions.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <functional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace {
Json kassaModelJson(const QByteArray& text) { return Json::parse(text.toStdString()); }
using KassaRead = std::function<void(const Json&)>;
}  // namespace

// Lets a reader be a column type in a test table. The macro specialises a Qt template, so it has
// to stand at global scope, outside the unnamed namespace that holds the alias.
Q_DECLARE_METATYPE(KassaRead)

class KassaModelsTest : public QObject {
    Q_OBJECT
private slots:
    // A missing or null type takes the kind of the list that was asked for, while a type that is
    // present is kept letter for letter, whatever the list.
    void rowKind_data() {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("incomes");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("isExpense");
        QTest::newRow("expense list, no type") << R"({"id":1})"_ba << false << u"expence"_s << true;
        QTest::newRow("expense list, null type") << R"({"type":null})"_ba << false << u"expence"_s << true;
        // The row sits on the income list, so only its own type can make it an expense. Both
        // spellings count and case does not matter, yet the stored text stays in capitals.
        QTest::newRow("EXPENCE") << R"({"type":"EXPENCE"})"_ba << true << u"EXPENCE"_s << true;
        QTest::newRow("Expense") << R"({"type":"Expense"})"_ba << true << u"Expense"_s << true;
        // The whole word is compared, not its beginning, so one extra letter turns the row into a
        // non-expense.
        QTest::newRow("expenses (not the word)") << R"({"type":"expenses"})"_ba << true << u"expenses"_s << false;
        QTest::newRow("income on the expense list") << R"({"type":"income"})"_ba << false << u"income"_s << false;
        QTest::newRow("income list, no type") << R"({})"_ba << true << u"income"_s << false;
    }
    void rowKind() {
        QFETCH(QByteArray, row);
        QFETCH(bool, incomes);
        QFETCH(QString, type);
        QFETCH(bool, isExpense);
        // The row goes through a page, since the page reader is what hands the list's kind down to
        // a row without a type.
        const Json body{{"data", Json::array({kassaModelJson(row)})}};
        const KassaTransaction t = KassaPage::fromJson(body, incomes).items.first();
        QCOMPARE(t.type, type);
        QCOMPARE(t.isExpense(), isExpense);
    }

    void aRowAndItsPage() {
        // The first row mixes the shapes a value may take: an id as text, an amount with a space
        // between thousands, and a date wrapped in an object. The last entry is a bare number, and
        // it still takes up a place in the list.
        const KassaPage page =
            KassaPage::fromJson(kassaModelJson(R"({"data":[{"id":"4","amount":"1 500.5","category":"Rent",
                "created_at":{"date":"2025-03-03 10:20:30"}},{"created_at":""},7],
                "meta":{"current_page":"3","last_page":5.0,"total":41}})"),
                                false);
        QCOMPARE(page.items.size(), 3);
        const KassaTransaction& first = page.items[0];
        QCOMPARE(first.id, 4);
        QCOMPARE(first.amount, 1500.5);
        // Neither currency nor payment type is in the row, so these two are the reader's defaults.
        QCOMPARE(first.currency, u"UZS"_s);
        QCOMPARE(first.paymentType, u"cash"_s);
        QCOMPARE(first.category, u"Rent"_s);
        QCOMPARE(first.createdAt, QDateTime(QDate(2025, 3, 3), QTime(10, 20, 30)));
        // An empty date text reads as no date and does not fail the row.
        QCOMPARE(page.items[1].createdAt, std::nullopt);
        QCOMPARE(page.items[2].id, 0);  // not an object: every key its default
        // The three figures arrive as text, as a fraction and as a plain number, and all of them
        // are accepted.
        QCOMPARE(page.currentPage, 3);
        QCOMPARE(page.lastPage, 5);
        QCOMPARE(page.total, 41);

        // Figures past an int, or below what they can be, are held at their bounds.
        const KassaPage wide = KassaPage::fromJson(
            kassaModelJson(R"({"meta":{"current_page":"4294967297","last_page":0,"total":-5}})"), true);
        // 4294967297 is 2^32 + 1, so cutting it to 32 bits would give 1, a believable page number.
        // Holding it at the largest int shows that the range is checked before the value is
        // narrowed.
        QCOMPARE(wide.currentPage, 2147483647);
        // The lower bounds differ: a page number never drops below 1, while a total may be 0.
        QCOMPARE(wide.lastPage, 1);
        QCOMPARE(wide.total, 0);

        // A null list and a meta that is not an object both count as absent, so the page equals a
        // default one. The same goes for a body that is a bare list: its entries are not taken for
        // rows.
        const KassaPage bare = KassaPage::fromJson(kassaModelJson(R"({"data":null,"meta":"x"})"), true);
        QCOMPARE(bare, KassaPage{});
        QCOMPARE(KassaPage::fromJson(kassaModelJson("[1]"), true), KassaPage{});
    }

    // Only a text key holding a non-text, a list key holding a non-list and an unreadable
    // period total fail; numbers as text, wrong objects and nulls never do.
    void strictKeys_data() {
        QTest::addColumn<KassaRead>("read");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        // Each lambda throws its result away, because this table asks only whether the reading
        // fails. What the lenient cases turn into is checked in the other slots.
        const KassaRead row = [](const Json& j) { (void)KassaTransaction::fromJson(j, u"income"_s); };
        const KassaRead page = [](const Json& j) { (void)KassaPage::fromJson(j, true); };
        const KassaRead summary = [](const Json& j) { (void)KassaSummary::fromJson(j); };
        const KassaRead chart = [](const Json& j) { (void)KassaChart::fromJson(j); };
        const KassaRead category = [](const Json& j) { (void)KassaCategory::fromJson(j); };
        const KassaRead categories = [](const Json& j) { (void)KassaCategory::listFromJson(j); };
        const KassaRead incomes = [](const Json& j) { (void)IncomesBalance::fromJson(j); };
        const KassaRead expenses = [](const Json& j) { (void)ExpensesBalance::fromJson(j); };
        const KassaRead shop = [](const Json& j) { (void)KassaShopInfo::fromJson(j); };
        const KassaRead timeline = [](const Json& j) { (void)KassaTimeline::fromJson(j); };
        QTest::newRow("currency as a number") << row << R"({"currency":5})"_ba << true;
        QTest::newRow("description as an object") << row << R"({"description":{}})"_ba << true;
        // An id, an amount and a date of the wrong kind fall back without failing, in contrast to
        // the two text keys above.
        QTest::newRow("lenient numbers") << row << R"({"id":"x","amount":"abc","created_at":5})"_ba << false;
        QTest::newRow("data an object") << page << R"({"data":{}})"_ba << true;
        QTest::newRow("meta a list") << page << R"({"meta":[1]})"_ba << false;
        QTest::newRow("summary categories text") << summary << R"({"categories":"x"})"_ba << true;
        // Strictness reaches into the entries of a list: one share with a numeric colour fails the
        // whole summary.
        QTest::newRow("summary share colour a number") << summary << R"({"categories":[{"color":1}]})"_ba << true;
        QTest::newRow("chart period a number") << chart << R"({"period":7})"_ba << true;
        QTest::newRow("chart period text") << chart << R"({"period":"x","categories":null})"_ba << false;
        QTest::newRow("category type a number") << category << R"({"type":1})"_ba << true;
        // The reader takes a list either under data or bare. A single object under data is
        // refused, not treated as a list of one.
        QTest::newRow("category list an object") << categories << R"({"data":{"id":1}})"_ba << true;
        // The 3 is not an object, but an odd entry inside a proper list does not fail the reading.
        QTest::newRow("category list bare") << categories << R"([{"id":1}, 3])"_ba << false;
        // The period totals are stricter than the other amounts: text that is no number fails
        // here, while the same text under a daily amount passes. A null is still fine and means
        // that there is no figure.
        QTest::newRow("period_income abc") << incomes << R"({"period_income":"abc"})"_ba << true;
        QTest::newRow("period_income true") << incomes << R"({"period_income":true})"_ba << true;
        QTest::newRow("period_expense abc") << expenses << R"({"period_expense":"abc"})"_ba << true;
        QTest::newRow("daily amount abc") << expenses << R"({"daily_expence":"abc"})"_ba << false;
        QTest::newRow("user type a number") << shop << R"({"user_type":1})"_ba << true;
        QTest::newRow("timeline buckets text") << timeline << R"({"buckets":"x"})"_ba << true;
    }
    void strictKeys() {
        QFETCH(KassaRead, read);
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        bool threw = false;
        // Only ParseError counts as a refusal. Any other exception leaves the slot, so a reader
        // that fails in another way cannot pass for one that refused properly.
        try {
            read(kassaModelJson(json));
        } catch (const ParseError&) {
            threw = true;
        }
        // Compared after the try block, so rows that must read and rows that must fail go through
        // the same check.
        QCOMPARE(threw, fails);
    }

    void balances() {
        const IncomesBalance in = IncomesBalance::fromJson(kassaModelJson(
            R"({"total_income":"1 000","daily_income":5,"monthly_income":null,"period_income":"1500.50"})"));
        // The space between thousands is dropped from text, so "1 000" reads as 1000.
        QCOMPARE(in.totalIncome, 1000.0);
        QCOMPARE(in.dailyIncome, 5.0);
        QCOMPARE(in.periodIncome, 1500.5);
        QCOMPARE(in.currencyCode, u"UZS"_s);
        // A null period total stays empty and does not become 0, which keeps "not given" apart
        // from "nothing earned".
        QCOMPARE(IncomesBalance::fromJson(kassaModelJson(R"({"period_income":null})")).periodIncome, std::nullopt);
        QCOMPARE(IncomesBalance::fromJson(kassaModelJson(R"({"period_income":12})")).periodIncome, 12.0);

        // The service's own mix of spellings.
        const ExpensesBalance out = ExpensesBalance::fromJson(kassaModelJson(
            R"({"total_expence":1,"total_income":2,"balance":3,"daily_expence":4,"daily_income":5,
                "monthly_expense":6,"monthly_income":7,"period_expense":"8","currency_code":"USD",
                "total_expense":99,"daily_expense":99,"monthly_expence":99})"));
        // Every expected figure is different, so two swapped keys would show up. The 99s sit under
        // the spellings that are not read, and one of them in the result would mean the reader had
        // picked the wrong key. The values follow the order of the struct's fields.
        QCOMPARE(out, (ExpensesBalance{1, 2, 3, 4, 5, 6, 7, 8.0, u"USD"_s}));
    }

    void shopInfo_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("repayments");
        QTest::addColumn<bool>("supplierPayments");
        QTest::newRow("true") << R"({"repayments_enabled":true,"supplier_chiqim_enabled":true})"_ba << true << true;
        // These switches turn on for a JSON true and stay off for 1 and "1", unlike the rights
        // below, where both of those count as granted.
        QTest::newRow("1 and \"1\"") << R"({"repayments_enabled":1,"supplier_chiqim_enabled":"1"})"_ba << false
                                     << false;
        QTest::newRow("absent") << R"({})"_ba << false << false;
    }
    void shopInfo() {
        QFETCH(QByteArray, json);
        QFETCH(bool, repayments);
        QFETCH(bool, supplierPayments);
        // The user type sits at the top of the body, while the currency and the settings sit under
        // data.
        const Json body{{"user_type", "Owner"},
                        {"data", {{"currency_id", "3"}, {"kassa_sync_settings", kassaModelJson(json)}}}};
        const KassaShopInfo info = KassaShopInfo::fromJson(body);
        QCOMPARE(info.userType, u"Owner"_s);
        QCOMPARE(info.currencyId, 3);
        QCOMPARE(info.repaymentsEnabled, repayments);
        QCOMPARE(info.supplierChiqimEnabled, supplierPayments);
        // A null currency id and a missing user type leave a value equal to a default one.
        QCOMPARE(KassaShopInfo::fromJson(kassaModelJson(R"({"data":{"currency_id":null}})")), KassaShopInfo{});
    }

    void permissions_data() {
        QTest::addColumn<QByteArray>("rights");
        QTest::addColumn<bool>("editExpense");
        QTest::addColumn<bool>("viewStatistics");
        QTest::addColumn<bool>("deleteIncomeCategory");
        // A null fine right counts as not given, so the coarse right decides and its 1 grants the
        // edit.
        QTest::newRow("fine null, coarse 1")
            << R"({"edit-cash-expense":null,"manage-cash-expense":1})"_ba << true << false << false;
        // A fine right that is present wins even when it refuses: the coarse true does not
        // override it.
        QTest::newRow("fine false, coarse true")
            << R"({"edit-cash-expense":false,"manage-cash-expense":true})"_ba << false << false << false;
        // One coarse right for categories also covers deleting an income category, whose own key
        // is absent here.
        QTest::newRow("coarse alone") << R"({"manage-cash-expense":"1","manage-cash-categories":true})"_ba << true
                                      << false << true;
        // The accepted forms are narrow. The text "1" grants a right, but the text "true", the
        // number 2 and an object do not.
        QTest::newRow("text true") << R"({"view-cash-statistics":"true"})"_ba << false << false << false;
        QTest::newRow("text 1") << R"({"view-cash-statistics":"1"})"_ba << false << true << false;
        QTest::newRow("2 and 0") << R"({"view-cash-statistics":2,"edit-cash-expense":0})"_ba << false << false << false;
        QTest::newRow("an object") << R"({"view-cash-statistics":{"a":1}})"_ba << false << false << false;
        QTest::newRow("not an object") << R"([1])"_ba << false << false << false;
    }
    void permissions() {
        QFETCH(QByteArray, rights);
        QFETCH(bool, editExpense);
        QFETCH(bool, viewStatistics);
        QFETCH(bool, deleteIncomeCategory);
        const KassaPermissions p = KassaPermissions::fromJson(kassaModelJson(rights));
        QCOMPARE(p.editExpense, editExpense);
        QCOMPARE(p.viewStatistics, viewStatistics);
        QCOMPARE(p.deleteIncomeCategory, deleteIncomeCategory);
        // Rights read from JSON never make an owner in these cases, however many of them are
        // granted.
        QVERIFY(!p.isOwner);
    }

    // Each right reads its own key; the owner's value holds all fifteen.
    void everyRightHasItsKey() {
        const Json all = kassaModelJson(
            R"({"view-cash-statistics":1,"view-cash-charts":1,"add-cash-expense":1,"add-cash-income":1,
                "edit-cash-expense":1,"delete-cash-expense":1,"edit-cash-income":1,"delete-cash-income":1,
                "add-cash-expense-category":1,"edit-cash-expense-category":1,"delete-cash-expense-category":1,
                "add-cash-income-category":1,"edit-cash-income-category":1,"delete-cash-income-category":1})");
        KassaPermissions expected = KassaPermissions::owner();
        // The rights carry no key for being the owner, so the flag is cleared before comparing and
        // the rest has to match the owner's value exactly.
        expected.isOwner = false;
        QCOMPARE(KassaPermissions::fromJson(all), expected);
        for (auto it = all.begin(); it != all.end(); ++it) {
            // The key is erased from a copy, which keeps the iterator over the full object valid.
            // No coarse key is present that could stand in for the erased one, so a key that the
            // reader ignores leaves the result unchanged and fails the check under its own name.
            Json one = all;
            one.erase(it.key());
            QVERIFY2(KassaPermissions::fromJson(one) != expected, it.key().c_str());
        }
        QVERIFY(KassaPermissions::owner().isOwner);
    }

    void hexColor_data() {
        QTest::addColumn<QString>("text");  // "-" for none
        QTest::addColumn<quint32>("argb");
        QTest::newRow("six digits") << u"#112233"_s << 0xFF112233u;
        QTest::newRow("no hash, lower case") << u"a0b0c0"_s << 0xFFA0B0C0u;
        // With eight digits the first pair is the alpha, as in Qt's own ARGB order; with six the
        // colour is made opaque.
        QTest::newRow("eight digits keep alpha") << u"#80112233"_s << 0x80112233u;
        // Three digits are not the web shorthand for #112233. They are read as the plain number
        // 0x123, which leaves alpha at 0 and gives 0, 1 and 0x23 for the channels.
        QTest::newRow("three digits as they parse") << u"#123"_s << 0x00000123u;
        // Text that cannot be read gives an opaque grey, so the caller gets a valid colour in
        // every case.
        QTest::newRow("over eight digits") << u"#1122334455"_s << 0xFF9E9E9Eu;
        QTest::newRow("not hex") << u"#GG0000"_s << 0xFF9E9E9Eu;
        // The sign makes this six characters long, so length alone would let it through; it is
        // refused because a sign is not a hex digit.
        QTest::newRow("a sign") << u"-11223"_s << 0xFF9E9E9Eu;
        QTest::newRow("empty") << QString() << 0xFF9E9E9Eu;
        QTest::newRow("none") << u"-"_s << 0xFF9E9E9Eu;
    }
    void hexColor() {
        QFETCH(QString, text);
        QFETCH(quint32, argb);
        const std::optional<QString> value = text == u"-" ? std::nullopt : std::optional<QString>(text);
        // Comparing rgba and not rgb brings the alpha into the check, which the eight and three
        // digit rows depend on.
        QCOMPARE(parseHexColor(value).rgba(), argb);
        // The second argument replaces the grey as the fallback for unreadable text.
        QCOMPARE(parseHexColor(u"x"_s, 0xFF000001).rgba(), 0xFF000001u);
        QCOMPARE(colorToHex(QColor(255, 0, 0)), u"#FF0000"_s);
        // Writing a colour back drops its alpha and pads each channel to two digits, so 0x80010203
        // becomes #010203.
        QCOMPARE(colorToHex(QColor::fromRgba(0x80010203)), u"#010203"_s);
    }

    void cashAmount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");  // -1: none
        // Outer spaces are trimmed, the inner one is taken as a thousands gap and the comma as the
        // decimal mark.
        QTest::newRow("grouped with comma") << u" 1 250,5 "_s << 1250.5;
        QTest::newRow("two decimals") << u"12.34"_s << 12.34;
        QTest::newRow("a point alone") << u"12."_s << 12.0;
        QTest::newRow("zero") << u"0"_s << 0.0;
        // A third decimal is refused, not rounded, so the field does not change what was typed.
        QTest::newRow("three decimals") << u"12.345"_s << -1.0;
        QTest::newRow("sign") << u"-5"_s << -1.0;
        QTest::newRow("exponent") << u"1e3"_s << -1.0;
        QTest::newRow("empty") << u"  "_s << -1.0;
        // These are Arabic-Indic digits, which Unicode also classes as decimal digits; only 0 to 9
        // are taken.
        QTest::newRow("other digits") << u"\u0661\u0662"_s << -1.0;
        QTest::newRow("no integer part") << u".5"_s << 0.5;
        // Near 1.2e15 neighbouring doubles lie 0.25 apart, so an amount this long could not keep
        // its two decimals.
        QTest::newRow("16 whole digits") << u"1234567890123456"_s << -1.0;
        // A line break is not a thousands gap. Dropping it would join two pasted lines into 1234.
        QTest::newRow("a pasted line break") << u"12\n34"_s << -1.0;
    }
    void cashAmount() {
        QFETCH(QString, text);
        QFETCH(double, value);
        // A negative value can mark "none" in the table because the field refuses a sign and so
        // has no negative result of its own.
        QCOMPARE(parseCashAmountInput(text), value < 0 ? std::nullopt : std::optional<double>(value));
    }

    void statsCategories() {
        KassaCategoryShare rent{std::nullopt, u"Rent"_s, 10, 50};
        KassaCategoryShare food{3, u"Food"_s, 10, 50};
        KassaCategoryShare other{std::nullopt, u"Other"_s, 1, 1};
        KassaChart chart;
        // Two chart entries share the name Rent, so the order of the search decides which id is
        // lent.
        chart.categories = {KassaCategoryShare{9, u"Rent"_s}, KassaCategoryShare{11, u"Rent"_s},
                            KassaCategoryShare{3, u"Food"_s}};
        KassaSummary summary;
        summary.categories = {rent, food, other};

        KassaStats both{chart, summary, std::nullopt};
        const QList<KassaCategoryShare> drawn = both.categories();
        QCOMPARE(drawn.size(), 3);
        // The summary supplies the rows and their figures and the chart only lends ids by name.
        // Rent keeps its 10 and 50 and gains id 9, not 11.
        QCOMPARE(drawn[0], rent.withId(9));  // the first of that name
        QCOMPARE(drawn[1], food);
        QCOMPARE(drawn[2], other);  // no chart entry of that name

        // With one answer missing, the other one's categories are used as they stand. An empty
        // chart next to a summary lends no ids and removes no rows.
        QCOMPARE((KassaStats{chart, std::nullopt, u"summary"_s}).categories(), chart.categories);
        QCOMPARE((KassaStats{std::nullopt, summary, u"chart"_s}).categories(), summary.categories);
        QCOMPARE((KassaStats{KassaChart{}, summary, std::nullopt}).categories(), summary.categories);
        QVERIFY(KassaStats{}.categories().isEmpty());
    }

    void statisticsAnswers() {
        const KassaSummary s = KassaSummary::fromJson(kassaModelJson(
            R"({"summaryDate":"Mart","totalAmount":"10","categories":[{"category_id":null,"name":"A","percent":"40"},
                {"category_id":"x","amount":2}]})"));
        QCOMPARE(s.totalCurrency, u"so'm"_s);
        // A null id means no category at all, while an unreadable one, like the "x" of the second
        // share, becomes 0.
        QCOMPARE(s.categories[0].categoryId, std::nullopt);
        QCOMPARE(s.categories[0].percent, 40);
        QCOMPARE(s.categories[0].color, u"#9E9E9E"_s);
        QCOMPARE(s.categories[0].transactionCount, std::nullopt);
        QCOMPARE(s.categories[1].categoryId, 0);
        const KassaSummary beyond = KassaSummary::fromJson(
            kassaModelJson(R"({"categories":[{"percent":250},{"percent":"-4"},{"percent":4294967336}]})"));
        QCOMPARE(beyond.categories[0].percent, 100);
        QCOMPARE(beyond.categories[1].percent, 0);
        // 4294967336 is 2^32 + 40 and would wrap to a believable 40 percent. It is held at 100
        // instead.
        QCOMPARE(beyond.categories[2].percent, 100);

        // The chart names its shares' keys differently from the summary, category_name and
        // percentage in place of name and percent, yet both end up in the same type.
        const Json share{{"category_id", 5},
                         {"category_name", "B"},
                         {"percentage", 60},
                         {"color", "#80112233"},
                         {"transaction_count", "2"}};
        const KassaChart c = KassaChart::fromJson(
            Json{{"from", "2025-03-01"}, {"total_transactions", "4"}, {"categories", Json::array({share})}});
        QCOMPARE(c.currencyCode, u"UZS"_s);
        QCOMPARE(c.totalTransactions, 4);
        QCOMPARE(c.categories[0].name, u"B"_s);
        QCOMPARE(c.categories[0].percent, 60);
        QCOMPARE(c.categories[0].transactionCount, 2);
        QCOMPARE(c.categories[0].colorValue().alpha(), 0x80);
        const KassaChart wrapped = KassaChart::fromJson(
            kassaModelJson(R"({"total_transactions":4294967295,"categories":[{"transaction_count":-2}]})"));
        // 4294967295 would wrap to -1 in a signed 32-bit int. Counts are held between 0 and the
        // largest int.
        QCOMPARE(wrapped.totalTransactions, 2147483647);
        QCOMPARE(wrapped.categories[0].transactionCount, 0);

        const KassaTimeline t = KassaTimeline::fromJson(
            kassaModelJson(R"({"buckets":[{"date":"2025-03-01","income":"5","running_balance":-2}]})"));
        QCOMPARE(t.period, u"month"_s);
        // The net is read and not worked out: with an income of 5 and no net key it stays 0. The
        // figures run income, expense, net, running balance.
        QCOMPARE(t.buckets, (QList<KassaTimelineBucket>{{u"2025-03-01"_s, 5, 0, 0, -2}}));
        QCOMPARE(KassaTimeline::empty().currencyCode, QString());
    }

    void detail_data() {
        QTest::addColumn<bool>("income");
        QTest::addColumn<qint64>("categoryId");
        QTest::addColumn<QString>("categoryName");
        QTest::addColumn<bool>("employeePayment");
        QTest::newRow("income") << true << 4LL << u"Sales"_s << false;
        QTest::newRow("expense") << false << 6LL << u"Pay"_s << true;
    }
    void detail() {
        QFETCH(bool, income);
        QFETCH(qint64, categoryId);
        QFETCH(QString, categoryName);
        QFETCH(bool, employeePayment);
        // One object carries both sets of category keys, so the flag passed to the reader decides
        // the outcome: 4 and Sales for an income, 6 and Pay for an expense. The source says
        // employee payment both times, but only the expense is marked as one.
        const Json o = kassaModelJson(
            R"({"id":2,"amount":"10.5","currency":{"code":"USD"},"shop_income_category_id":4,
                "shop_income_category":{"name":"Sales"},"shop_expence_category_id":"6",
                "shop_expence_category":{"name":"Pay"},"source":"employee_payment","created_by":{"name":"Ali"}})");
        const KassaDetail d = KassaDetail::fromJson(o, income);
        QCOMPARE(d.isIncome, income);
        QCOMPARE(d.amount, 10.5);
        // The nested currency gives a code but no id is present, so the id takes its default of 1.
        // An entry without a category id does the same below.
        QCOMPARE(d.currencyId, 1);
        QCOMPARE(d.currencyCode, u"USD"_s);
        QCOMPARE(d.categoryId, categoryId);
        QCOMPARE(d.categoryName, categoryName);
        QCOMPARE(d.creatorName, u"Ali"_s);
        QCOMPARE(d.description, std::nullopt);
        QCOMPARE(d.isEmployeePayment, employeePayment);
        QCOMPARE(KassaDetail::fromJson(Json::object(), false).categoryId, 1);
    }

    void categories() {
        const Json rent{{"id", "3"}, {"name", "Rent"}, {"color", "#112233"}, {"type", "expence"}};
        const QList<KassaCategory> list = KassaCategory::listFromJson(Json{{"data", Json::array({rent})}});
        QCOMPARE(list, (QList<KassaCategory>{{3, u"Rent"_s, u"#112233"_s}}));
        QVERIFY(KassaCategory::listFromJson(kassaModelJson(R"({"data":null})")).isEmpty());
        // The changed category may come under either key. A null category is passed over in favour
        // of data, and when both hold an object, category wins.
        QCOMPARE(KassaCategory::fromMutation(kassaModelJson(R"({"category":null,"data":{"id":5}})"))->id, 5);
        QCOMPARE(KassaCategory::fromMutation(kassaModelJson(R"({"category":{"id":6},"data":{"id":5}})"))->id, 6);
        // A list or a plain text answer holds no category to read. The result is then empty and
        // nothing is thrown, so callers have to check it before use.
        QCOMPARE(KassaCategory::fromMutation(kassaModelJson(R"({"category":[1]})")), std::nullopt);
        QCOMPARE(KassaCategory::fromMutation(kassaModelJson(R"("ok")")), std::nullopt);
    }
};

BEXLORA_TEST(KassaModelsTest)
#include "kassa_models_test.moc"

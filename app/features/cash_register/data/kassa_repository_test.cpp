/*
 * Runs the cash register repository for shop 7 against a stubbed service and checks both ends of a
 * call: the request that went out and the value that came back. The main table pairs a stubbed
 * answer with a function that makes the call on a Rig, and with the query, body and result
 * expected from it. Since the repository's methods return different types, small formatters
 * flatten the results to text, so one test body can serve the whole table. Two smaller tests cover
 * how a backfill count is read and how failures reach the caller. In each of them the Rig is
 * signed in and the answer registered before the call is run.
 */
#include "features/cash_register/data/kassa_repository.h"

#include "features/cash_register/cash_register_test_support.h"
#include "features/cash_register/data/kassa_permissions.h"
#include "testkit/test_registry.h"

#include <QtTest/QTest>

#include <functional>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;
using cashregistertest::Reply;
using cashregistertest::Rig;

namespace {
// Runs one call of shop 7 and says what it gave.
using KassaRepoCall = std::function<QString(Rig&)>;

// The two ends come back in the expected queries as from=2025-03-03 and to=2025-03-09.
const KassaRange kassaRepoMarch = KassaRange::customDays(QDate(2025, 3, 3), QDate(2025, 3, 9));
// The day given as today lies just outside the range, so date=2025-03-10 in a query cannot be
// mistaken for either end of it.
const KassaStatsQuery kassaRepoStats = KassaStatsQuery::of(kassaRepoMarch, QDate(2025, 3, 10));

// Brings any outcome down to one string that QCOMPARE can print. Only a success reaches show; a
// failure keeps its message behind a prefix, so a broken row says why it failed instead of just
// differing.
template <class T, class Show>
QString kassaRepoShown(std::optional<ApiResult<T>> result, Show show) {
    // Has to come first, since the lines after it dereference the optional.
    if (!result) return u"unfinished"_s;
    if (result->isFailure()) return u"failure: "_s + result->failure().message;
    return show(result->data());
}

// Shows the row count and the type of the first row, as in "1 rows, income". An empty page gives a
// blank type, because first() must not be called on an empty list.
QString kassaRepoPage(const KassaPage& p) {
    return u"%1 rows, %2"_s.arg(p.items.size()).arg(p.items.isEmpty() ? QString() : p.items.first().type);
}

// "none" stands for a call that succeeded without a category in its answer, which keeps it apart
// from a failure.
QString kassaRepoCategory(const std::optional<KassaCategory>& c) { return c ? c->name : u"none"_s; }
QString kassaRepoDone(const Unit&) { return u"done"_s; }
QString kassaRepoDetail(const std::optional<KassaDetail>& d) { return d ? QString::number(d->id) : u"none"_s; }

// The spaces around the description are deliberate input: the bodies expected below hold "Ijara",
// so the rows that send this entry also prove the trimming.
KassaEntry kassaRepoEntry() { return {1250.5, 1, 3, u"  Ijara "_s, u"card"_s}; }
}  // namespace

// Lets the std::function travel through a test data column, which QTest stores by metatype. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(KassaRepoCall)

class KassaRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // Every endpoint: the path, the query or body in the order sent, and the reading.
    void calls_data() {
        // The rows below must stream their values in this column order and with exactly these
        // types, as QTest checks each value against its column. That is why byte columns get _ba
        // literals or QByteArray() and not plain strings.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<KassaRepoCall>("call");
        QTest::addColumn<QStringList>("query");
        QTest::addColumn<QByteArray>("body");  // empty: none sent
        QTest::addColumn<QString>("shown");

        // The item carries no type, so the "income" or "expence" shown by the next three rows can
        // only follow from the list that was asked for.
        const QByteArray rows = R"({"data":[{"id":1}]})";
        // The call gives currency 1, incomes, page 2 and shop 7. The page size of 20 is sent
        // although the call does not name it, and no period pair appears when none is given.
        QTest::newRow("incomes, page 2, all time")
            << "GET"_ba << u"api/mobile/shops/7/incomes"_s << rows << KassaRepoCall([](Rig& r) {
                   return kassaRepoShown(r.run(r.repository().getTransactions({1, true, 2, 7})), &kassaRepoPage);
               })
            << QStringList{u"currency_id=1"_s, u"per_page=20"_s, u"page=2"_s} << QByteArray() << u"1 rows, income"_s;
        // The full set of filters, which fixes their order: payment group first, then the period
        // with its two dates. The std::nullopt in the category's place leaves category_id out
        // altogether.
        QTest::newRow("expenses, cash, custom")
            << "GET"_ba << u"api/mobile/shops/7/expenses"_s << rows << KassaRepoCall([](Rig& r) {
                   return kassaRepoShown(r.run(r.repository().getTransactions(
                                             {1, false, 1, 7, std::nullopt, u"cash"_s, kassaRepoMarch.toListQuery()})),
                                         &kassaRepoPage);
               })
            << QStringList{u"currency_id=1"_s, u"per_page=20"_s,     u"page=1"_s,       u"payment_group=cash"_s,
                           u"period=custom"_s, u"from=2025-03-03"_s, u"to=2025-03-09"_s}
            << QByteArray() << u"1 rows, expence"_s;
        // The fifth value, 12, is the one that turns into category_id, after the page.
        QTest::newRow("a category's rows")
            << "GET"_ba << u"api/mobile/shops/7/expenses"_s << rows << KassaRepoCall([](Rig& r) {
                   return kassaRepoShown(r.run(r.repository().getTransactions({2, false, 3, 7, 12})), &kassaRepoPage);
               })
            << QStringList{u"currency_id=2"_s, u"per_page=20"_s, u"page=3"_s, u"category_id=12"_s} << QByteArray()
            << u"1 rows, expence"_s;
        // The amount arrives as text, "1500.50", and is read as a number, so it prints as 1500.5.
        // Dereferencing periodIncome relies on the answer holding period_income.
        QTest::newRow("incomes balance")
            << "GET"_ba << u"api/mobile/shops/7/incomes/balance"_s << R"({"period_income":"1500.50"})"_ba
            << KassaRepoCall([](Rig& r) {
                   const Query period{{u"period"_s, u"this_month"_s}};
                   return kassaRepoShown(r.run(r.repository().getIncomesBalance(1, u"other"_s, period, 7)),
                                         [](const IncomesBalance& b) { return QString::number(*b.periodIncome); });
               })
            << QStringList{u"currency_id=1"_s, u"payment_group=other"_s, u"period=this_month"_s} << QByteArray()
            << u"1500.5"_s;
        // A missing payment group and an empty period add no pairs, which leaves the currency
        // alone in the query. The negative balance keeps its sign.
        QTest::newRow("expenses balance")
            << "GET"_ba << u"api/mobile/shops/7/expenses/balance"_s << R"({"balance":-3})"_ba
            << KassaRepoCall([](Rig& r) {
                   return kassaRepoShown(r.run(r.repository().getExpensesBalance(1, std::nullopt, {}, 7)),
                                         [](const ExpensesBalance& b) { return QString::number(b.balance); });
               })
            << QStringList{u"currency_id=1"_s} << QByteArray() << u"-3"_s;
        // The call takes the date before the period, but the request sends the period before the
        // date.
        QTest::newRow("timeline") << "GET"_ba << u"api/mobile/shops/7/cash-register/timeline"_s
                                  << R"({"period":"week"})"_ba << KassaRepoCall([](Rig& r) {
                                         return kassaRepoShown(
                                             r.run(r.repository().getTimeline(1, u"2025-03-09"_s, u"week"_s, 7)),
                                             [](const KassaTimeline& t) { return t.period; });
                                     })
                                  << QStringList{u"currency_id=1"_s, u"period=week"_s, u"date=2025-03-09"_s}
                                  << QByteArray() << u"week"_s;
        // Shared by both summaries and the incomes chart. The date is sent along with the custom
        // range and stands between the period and the range's ends.
        const QStringList statsQuery{u"currency_id=1"_s, u"period=custom"_s, u"date=2025-03-10"_s, u"from=2025-03-03"_s,
                                     u"to=2025-03-09"_s};
        QTest::newRow("incomes summary")
            << "GET"_ba << u"api/mobile/shops/7/incomes/categories-summary"_s << R"({"summaryDate":"Mart"})"_ba
            << KassaRepoCall([](Rig& r) {
                   return kassaRepoShown(r.run(r.repository().getCategoriesSummary(1, true, kassaRepoStats, 7)),
                                         [](const KassaSummary& s) { return s.summaryDate; });
               })
            << statsQuery << QByteArray() << u"Mart"_s;
        // Expenses add type=expence at the end of the query, where incomes add nothing. The shared
        // list is copied first because << would change it. The empty answer shows the currency
        // text used when the service names none.
        QTest::newRow("expenses summary")
            << "GET"_ba << u"api/mobile/shops/7/expenses/categories-summary"_s << R"({})"_ba
            << KassaRepoCall([](Rig& r) {
                   return kassaRepoShown(r.run(r.repository().getCategoriesSummary(1, false, kassaRepoStats, 7)),
                                         [](const KassaSummary& s) { return s.totalCurrency; });
               })
            << (QStringList(statsQuery) << u"type=expence"_s) << QByteArray() << u"so'm"_s;
        // All time still sends a date but no from or to, since the range has no ends.
        QTest::newRow("expenses chart")
            << "GET"_ba << u"api/mobile/shops/7/expenses/chart"_s << R"({"total_transactions":4})"_ba
            << KassaRepoCall([](Rig& r) {
                   const KassaStatsQuery q = KassaStatsQuery::of(KassaRange::allTime(), QDate(2025, 3, 10));
                   return kassaRepoShown(r.run(r.repository().getChart(1, false, q, 7)),
                                         [](const KassaChart& c) { return QString::number(c.totalTransactions); });
               })
            << QStringList{u"currency_id=1"_s, u"period=all_time"_s, u"date=2025-03-10"_s, u"type=expence"_s}
            << QByteArray() << u"4"_s;
        // Goes without a type pair, unlike the expenses chart, and an empty answer reads as
        // currency code UZS.
        QTest::newRow("incomes chart") << "GET"_ba << u"api/mobile/shops/7/incomes/chart"_s << R"({})"_ba
                                       << KassaRepoCall([](Rig& r) {
                                              return kassaRepoShown(
                                                  r.run(r.repository().getChart(1, true, kassaRepoStats, 7)),
                                                  [](const KassaChart& c) { return c.currencyCode; });
                                          })
                                       << statsQuery << QByteArray() << u"UZS"_s;
        // The two values sit at different depths: user_type beside data and currency_id inside it.
        // The formatter dereferences both, so the answer has to keep both.
        QTest::newRow("shop") << "GET"_ba << u"api/mobile/shops/7"_s
                              << R"({"user_type":"seller","data":{"currency_id":2}})"_ba << KassaRepoCall([](Rig& r) {
                                     return kassaRepoShown(
                                         r.run(r.repository().getShopInfo(7)), [](const KassaShopInfo& s) {
                                             return *s.userType + u' ' + QString::number(*s.currencyId);
                                         });
                                 })
                              << QStringList{} << QByteArray() << u"seller 2"_s;
        // Only the inner permissions object is handed on, without its wrappers, which the dumped
        // JSON makes visible.
        QTest::newRow("rights") << "GET"_ba << u"api/mobile/shops/7/permissions"_s
                                << R"({"data":{"permissions":{"add-cash-income":1}}})"_ba << KassaRepoCall([](Rig& r) {
                                       return kassaRepoShown(
                                           r.run(r.repository().getPermissions(7)),
                                           [](const Json& j) { return QString::fromStdString(j.dump()); });
                                   })
                                << QStringList{} << QByteArray() << uR"({"add-cash-income":1})"_s;
        // The same rights placed outside data are not picked up: the result is an empty object and
        // still a success.
        QTest::newRow("rights without data")
            << "GET"_ba << u"api/mobile/shops/7/permissions"_s << R"({"permissions":{"add-cash-income":1}})"_ba
            << KassaRepoCall([](Rig& r) {
                   return kassaRepoShown(r.run(r.repository().getPermissions(7)),
                                         [](const Json& j) { return QString::fromStdString(j.dump()); });
               })
            << QStringList{} << QByteArray() << u"{}"_s;
        // The rows copy this function into their lambdas, as those run in calls(), after this
        // function and its locals are gone.
        const auto categoryNames = [](const QList<KassaCategory>& list) {
            QStringList names;
            for (const KassaCategory& c : list) names << c.name;
            return names.join(u',');
        };
        QTest::newRow("income categories")
            << "GET"_ba << u"api/mobile/shops/7/income-categories"_s << R"({"data":[{"name":"Savdo"}]})"_ba
            << KassaRepoCall([categoryNames](Rig& r) {
                   return kassaRepoShown(r.run(r.repository().getIncomeCategories(7)), categoryNames);
               })
            << QStringList{} << QByteArray() << u"Savdo"_s;
        // Here the list is the whole answer, while the income row above wraps it in data; the two
        // rows together show that both shapes are read.
        QTest::newRow("expense categories")
            << "GET"_ba << u"api/mobile/shops/7/expense-categories/expences"_s << R"([{"name":"Rent"}])"_ba
            << KassaRepoCall([categoryNames](Rig& r) {
                   return kassaRepoShown(r.run(r.repository().getExpenseCategoriesExpenses(7)), categoryNames);
               })
            << QStringList{} << QByteArray() << u"Rent"_s;
        // An expense category names its type in the body, and an empty colour is left out rather
        // than sent as an empty string.
        QTest::newRow("new expense category")
            << "POST"_ba << u"api/mobile/shops/7/expense-categories"_s << R"({"category":{"name":"Rent"}})"_ba
            << KassaRepoCall([](Rig& r) {
                   return kassaRepoShown(r.run(r.repository().createCategory(QString(), false, u"Rent"_s, 7)),
                                         &kassaRepoCategory);
               })
            << QStringList{} << R"({"name":"Rent","type":"expence"})"_ba << u"Rent"_s;
        // Income categories send no type, and the colour follows the name. An answer that holds
        // only a message is a success without a category, hence "none".
        QTest::newRow("new income category with a colour")
            << "POST"_ba << u"api/mobile/shops/7/income-categories"_s << R"({"message":"ok"})"_ba
            << KassaRepoCall([](Rig& r) {
                   return kassaRepoShown(r.run(r.repository().createCategory(u"#112233"_s, true, u"Savdo"_s, 7)),
                                         &kassaRepoCategory);
               })
            << QStringList{} << "{\"name\":\"Savdo\",\"color\":\"#112233\"}"_ba << u"none"_s;
        // A rename sends the name alone, even for expenses, where creating one also sends the
        // type. The category is read from data here and from category in the creating row above.
        QTest::newRow("renamed expense category")
            << "PATCH"_ba << u"api/mobile/shops/7/expense-categories/5"_s << R"({"data":{"name":"Ijara"}})"_ba
            << KassaRepoCall([](Rig& r) {
                   return kassaRepoShown(r.run(r.repository().updateCategory(5, QString(), false, u"Ijara"_s, 7)),
                                         &kassaRepoCategory);
               })
            << QStringList{} << R"({"name":"Ijara"})"_ba << u"Ijara"_s;
        QTest::newRow("deleted income category")
            << "DELETE"_ba << u"api/mobile/shops/7/income-categories/5"_s << R"({})"_ba << KassaRepoCall([](Rig& r) {
                   return kassaRepoShown(r.run(r.repository().deleteCategory(5, true, 7)), &kassaRepoDone);
               })
            << QStringList{} << QByteArray() << u"done"_s;
        // The expense body uses shop_expence_category_id and adds the type; the income row below
        // has its own category key and no type. The description goes out trimmed.
        QTest::newRow("new expense")
            << "POST"_ba << u"api/mobile/shops/7/expenses"_s << R"({})"_ba << KassaRepoCall([](Rig& r) {
                   return kassaRepoShown(r.run(r.repository().create(kassaRepoEntry(), false, 7)), &kassaRepoDone);
               })
            << QStringList{}
            << R"({"amount":1250.5,"currency_id":1,"shop_expence_category_id":3,"type":"expence","description":"Ijara","payment_type":"card"})"_ba
            << u"done"_s;
        // Updates go out as PUT with the record's id, 9, in the path and not in the body. The
        // detail comes back under the key income.
        QTest::newRow("changed income")
            << "PUT"_ba << u"api/mobile/shops/7/incomes/9"_s << R"({"income":{"id":9}})"_ba
            << KassaRepoCall([](Rig& r) {
                   return kassaRepoShown(r.run(r.repository().update(kassaRepoEntry(), 9, true, 7)), &kassaRepoDetail);
               })
            << QStringList{}
            << R"({"amount":1250.5,"currency_id":1,"shop_income_category_id":3,"description":"Ijara","payment_type":"card"})"_ba
            << u"9"_s;
        // The record is there but under the key of the other kind, so an expense's detail is read
        // as absent and not as a failure.
        QTest::newRow("an expense's detail answered as an income")
            << "GET"_ba << u"api/mobile/shops/7/expenses/9"_s << R"({"income":{"id":9}})"_ba
            << KassaRepoCall([](Rig& r) {
                   return kassaRepoShown(r.run(r.repository().getDetail(9, false, 7)), &kassaRepoDetail);
               })
            << QStringList{} << QByteArray() << u"none"_s;
        // The service's message is handed to the caller; "none" would show if the answer had no
        // message.
        QTest::newRow("deleted expense") << "DELETE"_ba << u"api/mobile/shops/7/expenses/9"_s
                                         << "{\"message\":\"O'chirildi\"}"_ba << KassaRepoCall([](Rig& r) {
                                                return kassaRepoShown(r.run(r.repository().remove(9, false, 7)),
                                                                      [](const std::optional<QString>& m) {
                                                                          return m.value_or(u"none"_s);
                                                                      });
                                            })
                                         << QStringList{} << QByteArray() << u"O'chirildi"_s;
        // The setting passed as std::nullopt does not appear in the body, so only the switch that
        // was given is sent.
        QTest::newRow("sync switch") << "PATCH"_ba << u"api/mobile/shops/7/kassa-sync"_s << R"({})"_ba
                                     << KassaRepoCall([](Rig& r) {
                                            return kassaRepoShown(
                                                r.run(r.repository().updateKassaSync(std::nullopt, 7, false)),
                                                &kassaRepoDone);
                                        })
                                     << QStringList{} << R"({"supplier_chiqim_enabled":false})"_ba << u"done"_s;
        // The constant's text forms the last part of the path, and 5.0 reads as the whole number
        // 5. The expected body is written out as {}, so for this row an empty object must really
        // be sent.
        QTest::newRow("backfill") << "POST"_ba << u"api/mobile/shops/7/kassa-sync/backfill/supplier-chiqim"_s
                                  << R"({"synced":5.0})"_ba << KassaRepoCall([](Rig& r) {
                                         return kassaRepoShown(r.run(r.repository().backfillKassaSync(
                                                                   kassaBackfillSupplierPayments.toString(), 7)),
                                                               [](qint64 n) { return QString::number(n); });
                                     })
                                  << QStringList{} << R"({})"_ba << u"5"_s;
    }
    // Runs once per row with a fresh Rig, so requests counted for one row cannot leak into the
    // next.
    void calls() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        QFETCH(KassaRepoCall, call);
        QFETCH(QStringList, query);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        Rig rig;
        rig.signIn();
        // The answer is parsed here, so a row with malformed JSON breaks at this line and not
        // inside the repository.
        rig.service.reply(method, path, Reply::json(200, Json::parse(answer.toStdString())));
        // This line is what sends the request; the checks after it only look at what the service
        // recorded.
        QCOMPARE(call(rig), shown);
        // Rejects a call that never went out or went out twice. QCOMPARE leaves the function on
        // failure, so lastRequest below is dereferenced only when a request exists.
        QCOMPARE(rig.service.count(method, path), 1);
        // Compares lists, so the order of the pairs counts as well as their content.
        QCOMPARE(rig.queryOf(method, path), query);
        const Json sent = rig.service.lastRequest(method, path)->json();
        // An empty column accepts either no JSON or an empty object. Any other body is compared as
        // dumped text, so a change in key order fails the row too.
        if (body.isEmpty())
            QVERIFY(sent.is_null() || sent == Json::object());
        else
            QCOMPARE(QString::fromStdString(sent.dump()), QString::fromUtf8(body));
    }

    // Odd shapes of the synced count. The expected values are written with LL because the column
    // is qint64 and QTest would refuse an int.
    void backfillCount_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("synced");
        // Text is not converted, unlike the balance amounts: "5" counts as 0.
        QTest::newRow("text 5") << R"({"synced":"5"})"_ba << 0LL;
        // The fraction is cut off, not rounded, so 7.9 gives 7 and not 8.
        QTest::newRow("7.9") << R"({"synced":7.9})"_ba << 7LL;
        QTest::newRow("absent") << R"({})"_ba << 0LL;
        // An answer of the wrong shape counts as 0 and does not turn into a failure.
        QTest::newRow("not an object") << R"([5])"_ba << 0LL;
    }
    void backfillCount() {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, synced);
        Rig rig;
        rig.signIn();
        const QString path = u"api/mobile/shops/7/kassa-sync/backfill/repayments"_s;
        rig.service.reply("POST", path, Reply::json(200, Json::parse(answer.toStdString())));
        // The constant has to yield "repayments" for the request to meet the stubbed path. The
        // result is read without a failure check, as every row here expects a success.
        const auto result = rig.run(rig.repository().backfillKassaSync(kassaBackfillRepayments.toString(), 7));
        QCOMPARE(result->data(), synced);
    }

    // An answer the readers refuse is the client's generic failure; a service failure arrives
    // as it was.
    void failures() {
        // One Rig serves all three calls; they use different paths, so the stubs do not get in
        // each other's way.
        Rig rig;
        rig.signIn();
        // Status 200 with an amount that is text but not a number, in contrast to "1500.50" in the
        // table above, which is accepted.
        rig.service.reply("GET", u"api/mobile/shops/7/incomes/balance"_s,
                          Reply::json(200, Json{{"period_income", "abc"}}));
        const auto balance = rig.run(rig.repository().getIncomesBalance(1, std::nullopt, {}, 7));
        QVERIFY(balance->isFailure());
        QCOMPARE(balance->failure().kind, ApiFailureKind::unknown);
        QCOMPARE(balance->failure().message, u"Kechirasiz, noma'lum xatolik yuz berdi"_s);

        // Here the shape is wrong, not a value: data holds text where a list of rows belongs.
        rig.service.reply("GET", u"api/mobile/shops/7/expenses"_s, Reply::json(200, Json{{"data", "x"}}));
        const auto page = rig.run(rig.repository().getTransactions({1, false, 1, 7}));
        QCOMPARE(page->failure().kind, ApiFailureKind::unknown);

        // The service itself refuses this one, so its status and message must come through instead
        // of the generic text.
        rig.service.reply("GET", u"api/mobile/shops/7/expenses/chart"_s,
                          Reply::json(422, Json{{"message", "Davr noto'g'ri"}}));
        const auto chart = rig.run(rig.repository().getChart(1, false, kassaRepoStats, 7));
        QCOMPARE(chart->failure().statusCode, 422);
        QCOMPARE(chart->failure().message, u"Davr noto'g'ri"_s);
    }
};

BEXLORA_TEST(KassaRepositoryTest)
#include "kassa_repository_test.moc"

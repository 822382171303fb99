/*
 * Serves the employees of the demo shops: their salaries, what they earned and were paid, and the
 * monitoring feed. One EmployeeBook in memory, seeded at installation, is shared by the route
 * handlers and saved and restored as a part of the world. Balances are not stored but summed from
 * the records at each request. A payout taken from the cash register is also entered there, tied
 * to its record by id, and leaves the register when that record is deleted. The handlers check the
 * permission first and the test switches after it.
 */
#include "devserver/demo/employees.h"

#include "core/time/clock.h"
#include "devserver/demo/cash_register.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <algorithm>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// One movement between the shop and an employee. The amount is stored without a sign and the
// direction lies in earned, so code that sums records has to apply the sign itself. Records are
// also built by position, in daysOf, seed and employeesBookFrom, so reordering the fields would
// silently mix up their values.
struct EmployeeRecord {
    qint64 id = 0;
    bool earned = true;  // kirim; else chiqim (paid out)
    qint64 currencyId = demoSumId;
    qint64 cents = 0;
    QString description;
    QString user;
    qint64 at = 0;  // seconds since the epoch
    bool fromCash = false;
};

// What an employee is paid in one currency; the salaries route keeps at most one of these per
// currency. It is filled by position in seed and employeesBookFrom, so the order of the fields
// matters. An absent reminderDays means no reminder and goes out as null.
struct EmployeeSalary {
    qint64 currencyId = demoSumId;
    QString period = u"monthly"_s;
    qint64 cents = 0;
    int day = 1;
    bool active = true;
    std::optional<int> reminderDays;
};

struct DemoEmployee {
    qint64 id = 0;
    qint64 shopId = 0;
    QString name;
    QString phone;
    qint64 createdAt = 0;
    QList<EmployeeSalary> salaries;
    QList<EmployeeRecord> records;
    bool mayDeduct = true;  // whether his expenses may come out of the cash register
};

// The employees of every shop in one list, with the counters for new ids. The counters only grow,
// so the id of a deleted employee or record is not given out again. Record ids run across all
// employees, which lets a register entry name its record by id alone. The four switches make
// groups of routes answer 500 for the tests.
struct EmployeeBook {
    QList<DemoEmployee> employees;
    qint64 nextId = demoFirstEmployeeId;
    qint64 nextRecord = 1;
    bool listFails = false;
    bool writesFail = false;
    bool historyFails = false;
    bool salariesFail = false;

    // Looks for the id within one shop, so an employee of another shop is as good as absent. The
    // pointer leads into the list and holds only until employees are added or removed.
    DemoEmployee* find(qint64 shopId, qint64 id) {
        for (DemoEmployee& e : employees)
            if (e.id == id && e.shopId == shopId) return &e;
        return nullptr;
    }
};

std::string u8(const QString& s) { return s.toStdString(); }

// Takes the time as a clock five hours ahead of UTC shows it, whatever zone the machine is in:
// secs(2025, 2, 5) is 10:00 there and 05:00 UTC. The feed turns seconds back into days with the
// same offset, so both must change together.
qint64 secs(int y, int m, int d, int h = 10) {
    return QDateTime(QDate(y, m, d), QTime(h, 0), QTimeZone(5 * 3600)).toSecsSinceEpoch();
}

// Above zero the shop still owes the employee, below zero he was paid ahead. For Aziz Karimov in
// so'm it is 300000000 - 150000000 = 150000000 hundredths, or 1 500 000; his dollar bonus stays
// out because currencies are not converted.
qint64 balanceOf(const DemoEmployee& e, qint64 currencyId) {
    qint64 sum = 0;
    for (const EmployeeRecord& r : e.records)
        if (r.currencyId == currencyId) sum += r.earned ? r.cents : -r.cents;
    return sum;
}

// The key of an employee in the shop's partyCurrencies. Reading the currencies and forgetting them
// on deletion both go through here, so the two cannot drift apart.
QString partyKey(qint64 id) { return u"employee:"_s + QString::number(id); }

Json employeeJson(const DemoShop& shop, const DemoEmployee& e, qint64 currencyId) {
    Json o{{"id", e.id},
           {"shop_id", e.shopId},
           {"name", u8(e.name)},
           {"phone_number", e.phone.isEmpty() ? Json(nullptr) : Json(u8(e.phone))},
           {"balance", demoMoney(balanceOf(e, currencyId))},
           {"currency_code", demoCurrencyCode(currencyId)},
           {"created_at", demoTime(e.createdAt)},
           {"creator_name", "Demo"}};
    // The key is sent only when the shop holds a choice of currencies for this employee, so a
    // client can tell "nothing chosen" from an empty list.
    const auto it = shop.partyCurrencies.constFind(partyKey(e.id));
    if (it != shop.partyCurrencies.constEnd()) {
        Json ids = Json::array();
        for (qint64 id : *it) ids.push_back(id);
        o["enabled_currency_ids"] = ids;
    }
    return o;
}

Json salaryJson(const EmployeeSalary& s) {
    return Json{{"period", u8(s.period)},
                {"amount", demoMoney(s.cents)},
                {"day_of_month", s.day},
                {"is_active", s.active},
                {"currency_id", s.currencyId},
                {"currency_code", demoCurrencyCode(s.currencyId)},
                {"reminder_every_days", s.reminderDays ? Json(*s.reminderDays) : Json(nullptr)}};
}

Json recordJson(const EmployeeRecord& r) {
    return Json{{"transaction_id", r.id},
                {"deduct_from_cash", r.fromCash},
                {"type", r.earned ? "kirim" : "chiqim"},
                {"amount", demoMoney(r.cents)},
                {"description", r.description.isEmpty() ? Json(nullptr) : Json(u8(r.description))},
                {"user_name", u8(r.user)},
                {"created_at", demoTime(r.at)}};
}

// A daily wage written every day and paid out every Saturday, from firstDay for days days; in
// dollars a weekly bonus instead.
QList<EmployeeRecord> daysOf(qint64 currencyId, qint64 cents, QDate firstDay, int days) {
    QList<EmployeeRecord> out;
    // What has been earned since the last payout. Wages written at 9:00 come before the payout at
    // 18:00, so Saturday's own wage is paid the same day. From Friday 1 November 2024 at 15000000
    // a day, the first payout is 2 x 15000000 = 30000000 and each full week after it 105000000.
    // Ids and user names are left empty here and filled in by seed.
    qint64 owed = 0;
    for (int i = 0; i < days; ++i) {
        const QDate day = firstDay.addDays(i);
        if (currencyId == demoSumId) {
            out.push_back({0, true, currencyId, cents, {}, {}, secs(day.year(), day.month(), day.day(), 9), false});
            owed += cents;
        } else if (day.dayOfWeek() == Qt::Friday) {
            out.push_back({0,
                           true,
                           currencyId,
                           cents,
                           u"Haftalik mukofot"_s,
                           {},
                           secs(day.year(), day.month(), day.day(), 17),
                           false});
            owed += cents;
        }
        // No payout is written for a week in which nothing was earned. Days after the last
        // Saturday stay owed, which gives the employee an open balance.
        if (day.dayOfWeek() == Qt::Saturday && owed > 0) {
            out.push_back({0,
                           false,
                           currencyId,
                           owed,
                           u"Haftalik to'lov"_s,
                           {},
                           secs(day.year(), day.month(), day.day(), 18),
                           false});
            owed = 0;
        }
    }
    return out;
}

void seed(EmployeeBook& book) {
    const QString owner = u"Demo Egasi"_s;
    const auto add = [&](qint64 shopId, const char* name, const char* phone, qint64 created,
                         QList<EmployeeSalary> salaries, QList<EmployeeRecord> records) {
        DemoEmployee e;
        e.id = book.nextId++;
        e.shopId = shopId;
        e.name = QString::fromUtf8(name);
        e.phone = QString::fromUtf8(phone);
        e.createdAt = created;
        e.salaries = std::move(salaries);
        // Ids are given here, in the order the employees are added, which is why the records below
        // are written with id 0. A record without a user is put down to the owner.
        for (EmployeeRecord& r : records) {
            r.id = book.nextRecord++;
            if (r.user.isEmpty()) r.user = owner;
        }
        e.records = std::move(records);
        book.employees.push_back(std::move(e));
        // Lets the caller change the new employee at once, as is done for Sardor Aliyev. The
        // pointer must not be kept, since the next addition may move the list.
        return &book.employees.back();
    };
    add(demoOwnedShopId, "Aziz Karimov", "+998901112233", secs(2025, 1, 10),
        {{demoSumId, u"monthly"_s, 300000000, 5, true, 3}},
        {{0, true, demoSumId, 300000000, u"Yanvar oyligi"_s, {}, secs(2025, 2, 5), false},
         {0, false, demoSumId, 150000000, u"Avans"_s, {}, secs(2025, 2, 12), true},
         {0, true, demoDollarId, 20000, u"Mukofot"_s, {}, secs(2025, 2, 20), false}});
    // Four months of days, in so'm and in dollars.
    QList<EmployeeRecord> dilnoza = daysOf(demoSumId, 15000000, QDate(2024, 11, 1), 120);
    dilnoza += daysOf(demoDollarId, 2000, QDate(2024, 11, 1), 120);
    // The 120 days end on Friday 28 February 2025, six days after the last Saturday payout. So 6 x
    // 15000000 = 90000000 is still owed, and this advance of 35000000 brings it down to 55000000.
    // In dollars the last Friday's bonus of 2000 stays unpaid.
    dilnoza.push_back({0, false, demoSumId, 35000000, u"Oldindan to'lov"_s, {}, secs(2025, 2, 28, 18), false});
    add(demoOwnedShopId, "Dilnoza Rahimova", "+998935556677", secs(2024, 10, 25),
        {{demoSumId, u"daily"_s, 15000000, 1, true, std::nullopt}}, dilnoza);
    add(demoOwnedShopId, "Jasur Toshmatov", "", secs(2025, 2, 14), {{demoDollarId, u"monthly"_s, 40000, 30, true, 2}},
        {});
    add(demoOwnedShopId, "Malika Yusupova", "+998977778899", secs(2025, 2, 20),
        {{demoSumId, u"daily"_s, 12000000, 1, false, std::nullopt}},
        {{0, true, demoSumId, 12000000, {}, {}, secs(2025, 2, 21), false}});
    // The only seeded employee whose payouts may not come out of the register, for showing that
    // case.
    add(demoOwnedShopId, "Sardor Aliyev", "+998998887766", secs(2025, 3, 1), {},
        {{0, true, demoSumId, 80000000, u"Bir martalik ish"_s, {}, secs(2025, 3, 2), false}})
        ->mayDeduct = false;
    add(demoServedShopId, "Bekzod Nazarov", "+998901234500", secs(2025, 1, 15),
        {{demoDollarId, u"monthly"_s, 50000, 10, true, std::nullopt}},
        {{0, true, demoDollarId, 50000, u"Oylik"_s, {}, secs(2025, 2, 10), false}});
    // No phone, salary or records: the employee whose lists are all empty and whose balance is
    // zero.
    add(demoServedShopId, "Nodira Qodirova", "", secs(2025, 2, 5), {}, {});
}

// The search ignores letter case in names and looks for the typed text as it stands in phones, so
// "1112233" finds +998901112233. A salary_period other than monthly or daily is ignored, and an
// inactive salary counts like an active one. The pointers lead into the book and serve only the
// current request.
QList<const DemoEmployee*> listed(const EmployeeBook& book, qint64 shopId, const Request& r) {
    const QString search = r.queryValue(u"search"_s).trimmed().toLower();
    const QString period = r.queryValue(u"salary_period"_s);
    QList<const DemoEmployee*> out;
    for (const DemoEmployee& e : book.employees) {
        if (e.shopId != shopId) continue;
        if (!search.isEmpty() && !e.name.toLower().contains(search) && !e.phone.contains(search)) continue;
        if (period == u"monthly" || period == u"daily") {
            const bool has = std::any_of(e.salaries.begin(), e.salaries.end(),
                                         [&](const EmployeeSalary& s) { return s.period == period; });
            if (!has) continue;
        }
        out.push_back(&e);
    }
    // Newest first; employees created in the same second keep the order of the book, so the pages
    // do not shuffle between requests.
    std::stable_sort(out.begin(), out.end(),
                     [](const DemoEmployee* a, const DemoEmployee* b) { return a->createdAt > b->createdAt; });
    return out;
}

// Falls back to the shop's main currency, unlike the feed, which falls back to so'm.
qint64 currencyOf(const Request& r, const DemoShop& shop) {
    return demoId(r.queryValue(u"currency_id"_s)).value_or(shop.mainCurrency);
}

// Gives the reply to send when the switch is on, or nothing, so that a handler can return it in
// one line.
std::optional<Reply> failing(const Request& r, bool fails) {
    if (!fails) return std::nullopt;
    return demoMessage(r, 500, "Сервис временно недоступен", "Xizmat vaqtincha ishlamayapti");
}

// A payout taken from the cash register is the register's expense too, under its salary category.
void enterRegister(DemoCashRegister& kassa, const DemoWorld& w, const DemoShop& shop, const DemoEmployee& e,
                   const EmployeeRecord& rec) {
    DemoKassaEntry entry;
    entry.shopId = shop.id;
    entry.income = false;
    entry.currencyId = rec.currencyId;
    entry.amount = rec.cents;
    entry.categoryId = kassa.categoryNamed(shop.id, false, u"Ish haqi"_s);
    // Carries the employee's name as text, for instance "Aziz Karimov — Avans", so renaming him
    // later does not alter entries already made.
    entry.description = e.name + (rec.description.isEmpty() ? QString() : u" — "_s + rec.description);
    entry.paymentType = u"cash"_s;
    entry.creatorName = rec.user;
    // The register dates its entries by the world's now, as its own writes do.
    entry.at = w.ledger.nowSecs();
    // The source and the record id are the entry's only tie to the payout. leaveRegister looks for
    // exactly this pair, so both functions must change together.
    entry.source = u"employee_payment"_s;
    entry.sourceId = rec.id;
    kassa.addEntry(entry);
}

// Removes the register's side of a payout. A record that never touched the register matches
// nothing, so calling this for it does no harm.
void leaveRegister(DemoCashRegister& kassa, qint64 shopId, qint64 recordId) {
    // Erasing makes the current iterator invalid, so the loop goes on from the one that erase
    // returns and steps forward itself only when the entry stays.
    for (auto it = kassa.entries.begin(); it != kassa.entries.end();) {
        const DemoKassaEntry& entry = it->second;
        if (entry.shopId == shopId && entry.source == u"employee_payment" && entry.sourceId == recordId)
            it = kassa.entries.erase(it);
        else
            ++it;
    }
}

// The records of a feed query: the currency, direction and days asked.
QList<std::pair<const DemoEmployee*, const EmployeeRecord*>> feedRecords(const EmployeeBook& book, qint64 shopId,
                                                                         const Request& r) {
    // The history and the summary both read through here, so they agree on which records count. A
    // missing currency means so'm, and a direction other than kirim or chiqim lets both through.
    // Dates that are absent or not in the form yyyy-MM-dd set no bound.
    const qint64 currency = demoId(r.queryValue(u"currency_id"_s)).value_or(demoSumId);
    const QString direction = r.queryValue(u"direction"_s);
    const QDate from = QDate::fromString(r.queryValue(u"start_date"_s), u"yyyy-MM-dd"_s);
    const QDate to = QDate::fromString(r.queryValue(u"end_date"_s), u"yyyy-MM-dd"_s);
    QList<std::pair<const DemoEmployee*, const EmployeeRecord*>> out;
    for (const DemoEmployee& e : book.employees) {
        if (e.shopId != shopId) continue;
        for (const EmployeeRecord& rec : e.records) {
            if (rec.currencyId != currency) continue;
            if (direction == u"kirim" && !rec.earned) continue;
            if (direction == u"chiqim" && rec.earned) continue;
            // The day is the one at UTC+5: a record made at 20:00 UTC on 27 February is at 01:00
            // on the 28th there and belongs to the 28th. Both bounds are inclusive, so equal start
            // and end dates ask for one whole day.
            const QDate day = QDateTime::fromSecsSinceEpoch(rec.at, QTimeZone(5 * 3600)).date();
            if (from.isValid() && day < from) continue;
            if (to.isValid() && day > to) continue;
            out.push_back({&e, &rec});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second->at > b.second->at; });
    return out;
}

// The employees as the world keeps them; the failure switches are the tests' and stay out.
Json employeesBookJson(const EmployeeBook& book) {
    Json employees = Json::array();
    for (const DemoEmployee& e : book.employees) {
        Json salaries = Json::array();
        // Amounts are kept as plain hundredths and times as seconds, not in the formatted form the
        // routes send, so that reading them back loses nothing. The keys here must match those in
        // employeesBookFrom.
        for (const EmployeeSalary& s : e.salaries)
            salaries.push_back(Json{{"currency_id", s.currencyId},
                                    {"period", u8(s.period)},
                                    {"cents", s.cents},
                                    {"day", s.day},
                                    {"active", s.active},
                                    {"reminder_days", s.reminderDays ? Json(*s.reminderDays) : Json()}});
        Json records = Json::array();
        for (const EmployeeRecord& r : e.records)
            records.push_back(Json{{"id", r.id},
                                   {"earned", r.earned},
                                   {"currency_id", r.currencyId},
                                   {"cents", r.cents},
                                   {"description", u8(r.description)},
                                   {"user", u8(r.user)},
                                   {"at", r.at},
                                   {"from_cash", r.fromCash}});
        employees.push_back(Json{{"id", e.id},
                                 {"shop_id", e.shopId},
                                 {"name", u8(e.name)},
                                 {"phone", u8(e.phone)},
                                 {"created_at", e.createdAt},
                                 {"may_deduct", e.mayDeduct},
                                 {"salaries", std::move(salaries)},
                                 {"records", std::move(records)}});
    }
    // The counters are kept beside the employees and not worked out from the highest id, since
    // deleted employees and records may have held higher ones.
    return Json{{"employees", std::move(employees)}, {"next_id", book.nextId}, {"next_record", book.nextRecord}};
}

// A fresh book from the kept one, its switches off.
EmployeeBook employeesBookFrom(const Json& j) {
    // Each key is required: at() throws on a missing one and get() on a wrong type. The book is
    // built apart from the live one, so a failure halfway leaves the live one as it was.
    const auto text = [](const Json& v) { return QString::fromStdString(v.get<std::string>()); };
    EmployeeBook book;
    for (const Json& k : j.at("employees")) {
        DemoEmployee e;
        e.id = k.at("id").get<qint64>();
        e.shopId = k.at("shop_id").get<qint64>();
        e.name = text(k.at("name"));
        e.phone = text(k.at("phone"));
        e.createdAt = k.at("created_at").get<qint64>();
        e.mayDeduct = k.at("may_deduct").get<bool>();
        for (const Json& s : k.at("salaries")) {
            // Filled by position, so the values must follow the order of the fields in
            // EmployeeSalary. The reminder starts empty and is set only when the kept value is not
            // null.
            EmployeeSalary salary{s.at("currency_id").get<qint64>(), text(s.at("period")),
                                  s.at("cents").get<qint64>(),       s.at("day").get<int>(),
                                  s.at("active").get<bool>(),        std::nullopt};
            if (const Json& days = s.at("reminder_days"); !days.is_null()) salary.reminderDays = days.get<int>();
            e.salaries.push_back(salary);
        }
        for (const Json& r : k.at("records"))
            e.records.push_back(EmployeeRecord{r.at("id").get<qint64>(), r.at("earned").get<bool>(),
                                               r.at("currency_id").get<qint64>(), r.at("cents").get<qint64>(),
                                               text(r.at("description")), text(r.at("user")), r.at("at").get<qint64>(),
                                               r.at("from_cash").get<bool>()});
        book.employees.push_back(std::move(e));
    }
    book.nextId = j.at("next_id").get<qint64>();
    book.nextRecord = j.at("next_record").get<qint64>();
    return book;
}

}  // namespace

// Seeds the book and registers the routes. Each handler holds a shared pointer to the same book,
// which therefore lives as long as the handlers do. The cash register may be null; payouts are
// then recorded with the employee only.
void installDemoEmployees(DemoKit& kit, std::shared_ptr<DemoCashRegister> kassa) {
    auto book = std::make_shared<EmployeeBook>();
    seed(*book);
    // A restore keeps the switches where the tests set them: they are not records.
    kit.world().keepPart(
        u"employees"_s, [book] { return employeesBookJson(*book); },
        [book](const Json& j) {
            // The restored book is moved into the existing object and does not replace the
            // pointer, because the handlers hold that pointer and would otherwise go on serving
            // the old employees. Reading comes first, so nothing has changed yet if it throws.
            EmployeeBook restored = employeesBookFrom(j);
            restored.listFails = book->listFails;
            restored.writesFail = book->writesFail;
            restored.historyFails = book->historyFails;
            restored.salariesFail = book->salariesFail;
            *book = std::move(restored);
        });
    // The handlers capture the clock and not the kit, which is only borrowed for the installation.
    Clock* clock = &kit.server().clock();
    const QString base = u"api/mobile/shops/{shopId}/employees"_s;
    const QString one = base + u"/{employeeId}"_s;

    kit.signedIn("POST", demoEmployeesSwitchRoute, [book](DemoWorld&, const Request& r, qint64) {
        // Changes just the switches that are present as booleans and answers with the state of all
        // four. Sending {"list_fails": true} leaves the other three as they were, and a body that
        // is not an object only reads them.
        const Json body = r.json();
        if (body.is_object() && body.contains("list_fails") && body["list_fails"].is_boolean())
            book->listFails = body["list_fails"].get<bool>();
        if (body.is_object() && body.contains("writes_fail") && body["writes_fail"].is_boolean())
            book->writesFail = body["writes_fail"].get<bool>();
        if (body.is_object() && body.contains("history_fails") && body["history_fails"].is_boolean())
            book->historyFails = body["history_fails"].get<bool>();
        if (body.is_object() && body.contains("salaries_fail") && body["salaries_fail"].is_boolean())
            book->salariesFail = body["salaries_fail"].get<bool>();
        return Reply::json(200, Json{{"list_fails", book->listFails},
                                     {"writes_fail", book->writesFail},
                                     {"history_fails", book->historyFails},
                                     {"salaries_fail", book->salariesFail}});
    });

    kit.inShop("GET", base, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "view-employees")) return *denied;
        if (auto fail = failing(r, book->listFails)) return *fail;
        // The whole filtered list is collected so that the pagination knows the full count, but
        // JSON and balances are made only for the rows of the page asked for. Balances here are in
        // the shop's main currency, whatever the query says.
        const QList<const DemoEmployee*> rows = listed(*book, shop.id, r);
        const DemoPage page = demoPage(r, 20, 100);
        Json data =
            page.items(rows.size(), [&](qsizetype at) { return employeeJson(shop, *rows.at(at), shop.mainCurrency); });
        return Reply::json(200, Json{{"data", data}, {"pagination", page.meta(rows.size())}});
    });

    kit.inShop("POST", base, [book, clock](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "manage-employees")) return *denied;
        if (auto fail = failing(r, book->writesFail)) return *fail;
        const Json body = r.json();
        const QString name = demoField(body, "name").trimmed();
        if (name.isEmpty()) return demoInvalid(r, "name", "Введите имя сотрудника", "Xodim ismini kiriting");
        DemoEmployee e;
        // The id is taken only after the name has passed, so a refused request uses none up. The
        // clock gives milliseconds, while createdAt is in seconds.
        e.id = book->nextId++;
        e.shopId = shop.id;
        e.name = name;
        e.phone = demoField(body, "phone_number").trimmed();
        e.createdAt = clock->nowMs() / 1000;
        book->employees.push_back(e);
        return Reply::json(201, Json{{"employee", employeeJson(shop, e, shop.mainCurrency)},
                                     {"message", demoText(r, "Сотрудник добавлен", "Xodim qo'shildi")}});
    });

    kit.inShop("GET", one, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "view-employees")) return *denied;
        const DemoEmployee* e = book->find(shop.id, demoId(r.params.value(u"employeeId"_s)).value_or(0));
        if (!e) return demoMessage(r, 404, "Сотрудник не найден", "Xodim topilmadi");
        return Reply::json(200, Json{{"employee", employeeJson(shop, *e, currencyOf(r, shop))}});
    });

    kit.inShop("PUT", one, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "manage-employees")) return *denied;
        if (auto fail = failing(r, book->writesFail)) return *fail;
        DemoEmployee* e = book->find(shop.id, demoId(r.params.value(u"employeeId"_s)).value_or(0));
        if (!e) return demoMessage(r, 404, "Сотрудник не найден", "Xodim topilmadi");
        const Json body = r.json();
        const QString name = demoField(body, "name").trimmed();
        if (name.isEmpty()) return demoInvalid(r, "name", "Введите имя сотрудника", "Xodim ismini kiriting");
        e->name = name;
        // The phone changes only when its key is sent: leaving it out keeps the old one, and an
        // empty text clears it, which the answer shows as null. The name, by contrast, is required
        // at each change.
        if (body.is_object() && body.contains("phone_number")) e->phone = demoField(body, "phone_number");
        return Reply::json(200, Json{{"employee", employeeJson(shop, *e, shop.mainCurrency)}});
    });

    kit.inShop("DELETE", one, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "manage-employees")) return *denied;
        if (auto fail = failing(r, book->writesFail)) return *fail;
        const qint64 id = demoId(r.params.value(u"employeeId"_s)).value_or(0);
        // The size before and after tells whether anyone was removed; an unchanged size means that
        // this shop has no such employee. The chosen currencies are stored with the shop and not
        // in the book, so they need their own removal below.
        const auto before = book->employees.size();
        book->employees.removeIf([&](const DemoEmployee& e) { return e.id == id && e.shopId == shop.id; });
        if (book->employees.size() == before) return demoMessage(r, 404, "Сотрудник не найден", "Xodim topilmadi");
        shop.partyCurrencies.remove(partyKey(id));
        return Reply::json(200, Json{{"success", true}});
    });

    kit.inShop("GET", one + u"/salaries"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "view-employees")) return *denied;
        if (auto fail = failing(r, book->salariesFail)) return *fail;
        const DemoEmployee* e = book->find(shop.id, demoId(r.params.value(u"employeeId"_s)).value_or(0));
        if (!e) return demoMessage(r, 404, "Сотрудник не найден", "Xodim topilmadi");
        Json list = Json::array();
        for (const EmployeeSalary& s : e->salaries) list.push_back(salaryJson(s));
        return Reply::json(200, Json{{"data", list}});
    });

    kit.inShop("POST", one + u"/salaries"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "manage-employees")) return *denied;
        if (auto fail = failing(r, book->writesFail)) return *fail;
        DemoEmployee* e = book->find(shop.id, demoId(r.params.value(u"employeeId"_s)).value_or(0));
        if (!e) return demoMessage(r, 404, "Сотрудник не найден", "Xodim topilmadi");
        const Json body = r.json();
        // A missing, unreadable, zero or negative amount ends in the same refusal. A body that is
        // not an object leaves cents empty too, so beyond this check the body is known to be an
        // object and the lines below may look into it directly.
        const std::optional<qint64> cents =
            body.is_object() && body.contains("amount") ? demoCents(body["amount"]) : std::nullopt;
        if (!cents || *cents <= 0) return demoInvalid(r, "amount", "Введите сумму", "Summani kiriting");
        EmployeeSalary s;
        s.currencyId = demoIdField(body, "currency_id").value_or(shop.mainCurrency);
        // Anything but "daily" becomes monthly, an absent period included, so the book holds only
        // the two values that the list's filter knows.
        s.period = demoField(body, "period") == u"daily" ? u"daily"_s : u"monthly"_s;
        s.cents = *cents;
        s.day = int(demoIdField(body, "day_of_month").value_or(1));
        // Only an explicit false switches the salary off: an absent key, or a value that is not a
        // boolean such as "no", leaves it active.
        s.active = !body.contains("is_active") || !body["is_active"].is_boolean() || body["is_active"].get<bool>();
        if (body.contains("reminder_every_days") && body["reminder_every_days"].is_number_integer())
            s.reminderDays = body["reminder_every_days"].get<int>();
        // A new salary replaces the one in the same currency and goes to the end of the list.
        // Posting a daily wage in so'm drops a monthly one in so'm but leaves a salary in dollars
        // alone.
        e->salaries.removeIf([&](const EmployeeSalary& old) { return old.currencyId == s.currencyId; });
        e->salaries.push_back(s);
        return Reply::json(200, Json{{"data", salaryJson(s)}});
    });

    kit.inShop("GET", one + u"/transactions"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "view-employees")) return *denied;
        if (auto fail = failing(r, book->historyFails)) return *fail;
        const DemoEmployee* e = book->find(shop.id, demoId(r.params.value(u"employeeId"_s)).value_or(0));
        if (!e) return demoMessage(r, 404, "Сотрудник не найден", "Xodim topilmadi");
        const qint64 currency = currencyOf(r, shop);
        qint64 earned = 0;
        qint64 paid = 0;
        Json list = Json::array();
        QList<const EmployeeRecord*> records;
        // The currency is chosen before the totals are added up, so sums in so'm and dollars never
        // mix. The answer holds the full history without pages, and its totals therefore cover
        // every record listed.
        for (const EmployeeRecord& rec : e->records)
            if (rec.currencyId == currency) records.push_back(&rec);
        std::stable_sort(records.begin(), records.end(),
                         [](const EmployeeRecord* a, const EmployeeRecord* b) { return a->at > b->at; });
        for (const EmployeeRecord* rec : records) {
            (rec->earned ? earned : paid) += rec->cents;
            list.push_back(recordJson(*rec));
        }
        // The balance is the same difference that balanceOf gives for this currency. Deducting
        // from cash is offered only when the employee allows it and the currency asked for is the
        // shop's main one.
        return Reply::json(200, Json{{"data",
                                      {{"total_earned", demoMoney(earned)},
                                       {"total_paid", demoMoney(paid)},
                                       {"balance", demoMoney(earned - paid)},
                                       {"currency_code", demoCurrencyCode(currency)},
                                       {"can_deduct_from_cash", e->mayDeduct && currency == shop.mainCurrency},
                                       {"transactions", list}}}});
    });

    kit.inShop("POST", one + u"/transactions/{kind}"_s,
               [book, clock, kassa](DemoWorld& w, DemoShop& shop, const Request& r, qint64 userId) {
                   if (auto denied = demoDenied(r, shop, "manage-employees")) return *denied;
                   if (auto fail = failing(r, book->writesFail)) return *fail;
                   DemoEmployee* e = book->find(shop.id, demoId(r.params.value(u"employeeId"_s)).value_or(0));
                   if (!e) return demoMessage(r, 404, "Сотрудник не найден", "Xodim topilmadi");
                   const QString kind = r.params.value(u"kind"_s);
                   // The last part of the path is free text to the router, so an unknown kind is
                   // turned away here, before the body is read.
                   if (kind != u"income" && kind != u"expense") return demoMessage(r, 404, "Не найдено", "Topilmadi");
                   const Json body = r.json();
                   const std::optional<qint64> cents =
                       body.is_object() && body.contains("amount") ? demoCents(body["amount"]) : std::nullopt;
                   if (!cents || *cents <= 0) return demoInvalid(r, "amount", "Введите сумму", "Summani kiriting");
                   EmployeeRecord rec;
                   // Taken after the checks, so a refused request leaves no gap in the numbering.
                   rec.id = book->nextRecord++;
                   rec.earned = kind == u"income";
                   rec.currencyId = demoIdField(body, "currency_id").value_or(shop.mainCurrency);
                   rec.cents = *cents;
                   rec.description = demoField(body, "description");
                   // A user id the world does not know leaves the name empty and does not stop the
                   // payment.
                   const DemoUser* user = w.users.contains(userId) ? &w.users[userId] : nullptr;
                   rec.user = user ? user->name : QString();
                   rec.at = clock->nowMs() / 1000;
                   // True only for a payout, to an employee who may deduct, with an explicit
                   // boolean true in the body. If one of these fails, the payment is still
                   // recorded, just without touching the register.
                   rec.fromCash = !rec.earned && e->mayDeduct && body.contains("deduct_from_cash") &&
                                  body["deduct_from_cash"].is_boolean() && body["deduct_from_cash"].get<bool>();
                   e->records.push_back(rec);
                   // The register entry refers to the record by its id, so it is made once that id
                   // is set and the record stored.
                   if (rec.fromCash && kassa) enterRegister(*kassa, w, shop, *e, rec);
                   return Reply::json(200, Json{{"success", true}});
               });

    kit.inShop("DELETE", one + u"/transactions/{recordId}"_s,
               [book, kassa](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   if (auto denied = demoDenied(r, shop, "manage-employees")) return *denied;
                   if (auto fail = failing(r, book->writesFail)) return *fail;
                   DemoEmployee* e = book->find(shop.id, demoId(r.params.value(u"employeeId"_s)).value_or(0));
                   if (!e) return demoMessage(r, 404, "Сотрудник не найден", "Xodim topilmadi");
                   const qint64 id = demoId(r.params.value(u"recordId"_s)).value_or(0);
                   if (kassa) leaveRegister(*kassa, shop.id, id);
                   if (e->records.removeIf([&](const EmployeeRecord& rec) { return rec.id == id; }) == 0)
                       return demoMessage(r, 404, "Транзакция не найдена", "Tranzaksiya topilmadi");
                   return Reply::json(200, Json{{"success", true}});
               });

    // The employees' feed of the monitoring pages.
    const QString feed = u"api/mobile/monitoring/{shopId}/employee-transactions/"_s;
    kit.inShop("GET", feed + u"history"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "view-employees")) return *denied;
        // The failure switches do not reach the feed: it answers even while history_fails is on.
        const auto records = feedRecords(*book, shop.id, r);
        const DemoPage page = demoPage(r, 20, 100);
        Json data = page.items(records.size(), [&](qsizetype at) {
            const auto& [e, rec] = records.at(at);
            // Amounts go out as numbers in whole units here, so 150000000 is sent as 1500000.0,
            // and not through demoMoney as in the employee's own history. The date is written at
            // UTC+5, the offset by which feedRecords picks the days.
            return Json{
                {"id", rec->id},
                {"amount", double(rec->cents) / 100.0},
                {"date",
                 u8(QDateTime::fromSecsSinceEpoch(rec->at, QTimeZone(5 * 3600)).toString(u"yyyy-MM-dd HH:mm:ss"_s))},
                {"client", {{"id", e->id}, {"name", u8(e->name)}}},
                {"created_by", {{"name", u8(rec->user)}}},
                {"description", rec->description.isEmpty() ? Json(nullptr) : Json(u8(rec->description))},
                {"direction", rec->earned ? "kirim" : "chiqim"}};
        });
        return Reply::json(200, Json{{"data", data}});
    });
    kit.inShop("GET", feed + u"summary"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "view-employees")) return *denied;
        double kirim = 0;
        double chiqim = 0;
        // Uses the same filters as the history, so asking for one direction leaves the other sum
        // at zero. Dividing by 100.0 keeps the fraction: 150 hundredths count as 1.5.
        for (const auto& [e, rec] : feedRecords(*book, shop.id, r))
            (rec->earned ? kirim : chiqim) += rec->cents / 100.0;
        // Must fall back to so'm exactly as feedRecords does, or the code sent would name another
        // currency than the one summed.
        const qint64 currency = demoId(r.queryValue(u"currency_id"_s)).value_or(demoSumId);
        return Reply::json(200,
                           Json{{"kirim", kirim}, {"chiqim", chiqim}, {"currency_code", demoCurrencyCode(currency)}});
    });
}

}  // namespace devserver

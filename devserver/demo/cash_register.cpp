/*
 * Keeps the shops' cash registers as income and expense entries filed under categories, and
 * answers the routes that list, change and total them. Two shops start with a seeded history drawn
 * from fixed pseudo-random starts. Every route goes through one wrapper, which first copies in
 * client repayments and supplier payments while the shop's switches are on, so that handlers work
 * on an up-to-date register. Lists and figures come from one query filter over the entries.
 * Amounts stay integer hundredths until an answer is written. The world keeps the register
 * together with the shops' switches.
 */
#include "devserver/demo/cash_register.h"

#include "devserver/demo/auth.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/suppliers.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

// Null also when the category exists but belongs to another shop or to the other kind, so callers
// can treat all these cases as not found. The pointer leads into the register's own map and must
// not outlive that category.
const DemoKassaCategory* DemoCashRegister::category(qint64 shopId, bool income, qint64 id) const {
    const auto it = categories.find(id);
    if (it == categories.end() || it->second.shopId != shopId || it->second.income != income) return nullptr;
    return &it->second;
}

// Sets the id itself, over any the caller put in. Ids come from a counter that deleting doesn't
// lower, so a deleted category's id is not given out again.
DemoKassaCategory& DemoCashRegister::addCategory(DemoKassaCategory category) {
    category.id = nextCategory++;
    // std::move is only a cast here: the id is read as the key before the assignment moves the
    // contents.
    return categories[category.id] = std::move(category);
}

// Returns the stored entry, which carries the new id; the caller's own copy does not. The POST
// route builds its answer from this reference.
DemoKassaEntry& DemoCashRegister::addEntry(DemoKassaEntry entry) {
    entry.id = nextEntry++;
    return entries[entry.id] = std::move(entry);
}

// Answers 0 when there is none, which kassaFeedCategory tests as false. The name must match
// exactly, letter case included, unlike the duplicate check in kassaReadCategory.
qint64 DemoCashRegister::categoryNamed(qint64 shopId, bool income, const QString& name) const {
    for (const auto& [id, c] : categories)
        if (c.shopId == shopId && c.income == income && c.name == name) return id;
    return 0;
}

namespace {

std::string kassaU8(const QString& s) { return s.toStdString(); }
// An empty text goes out as null, so a category seeded without a colour has a null color in the
// answers.
Json kassaTextOrNull(const QString& s) { return s.isEmpty() ? Json() : Json(kassaU8(s)); }
// The day in the machine's local time zone. kassaAt uses the same zone, so an entry seeded on a
// day is found again under that day.
QDate kassaDay(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs).date(); }
qint64 kassaAt(const QDate& day, int hour, int minute) {
    return QDateTime(day, QTime(hour, minute)).toSecsSinceEpoch();
}
// For answers only: 35050 becomes 350.5. Sums are made in integer hundredths before this call, so
// no rounding error gathers in them.
double kassaMoney(DemoCents cents) { return double(cents) / 100.0; }
// The spelling goes out to the program as it stands and matches the shop_expence_category keys in
// kassaDetail.
const char* kassaKind(bool income) { return income ? "income" : "expence"; }
QString kassaApiDay(const QDate& d) { return d.toString(u"yyyy-MM-dd"_s); }

// The seed's fixed pseudo-random sequence.
struct KassaRandom {
    // Every draw moves the state on, so a draw added to or dropped from the seeding changes all
    // the later random values of that shop.
    quint64 state;
    quint64 next() {
        // The product is meant to overflow: unsigned arithmetic wraps at 2 to the 64th, which is
        // part of the sequence.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Drops the low bits, which repeat in short cycles in a generator of this kind, and leaves
        // a value below 2 to the 31st.
        return state >> 33;
    }
    // From 0 to n - 1; n must be above zero, since it is the divisor.
    int below(int n) { return int(next() % quint64(n)); }
    // A whole amount from lo to hi in steps.
    qint64 amount(qint64 lo, qint64 hi, qint64 step) {
        // Both ends can come up when the range is a multiple of the step: amount(5, 95, 5) has 90
        // / 5 + 1 = 19 choices, 5, 10 and so on up to 95.
        return lo + qint64(next() % quint64((hi - lo) / step + 1)) * step;
    }
};

const char* const kassaSeller = "Sardor Aliyev";

// The repeated words are weights: of nine places cash has four, card and terminal two each, and
// bank_account one.
QString kassaPaymentPick(KassaRandom& random) {
    static const char* const types[] = {"cash", "cash",     "cash",     "cash",        "card",
                                        "card", "terminal", "terminal", "bank_account"};
    return QString::fromLatin1(types[random.below(int(std::size(types)))]);
}

struct KassaSeedCategory {
    bool income;
    const char* name;
    const char* color;
};

// One shop's categories, in the order their ids are taken; the owned shop's ids are the ones the
// header names.
const KassaSeedCategory kassaSeedCategories[] = {
    {true, "Savdo", "#17B26A"},     {true, "Xizmatlar", "#2F80ED"},       {true, "Mijoz to'lovlari", "#F2994A"},
    {true, "Boshqa kirim", ""},     {false, "Ijara", "#EB5757"},          {false, "Kommunal", "#F2C94C"},
    {false, "Ish haqi", "#56CCF2"}, {false, "Ta'minotchilar", "#BB6BD9"}, {false, "Transport", "#27AE60"},
    {false, "Boshqa xarajat", ""},
};

// What differs between the seeded shops: main is the currency of most entries, other that of the
// rarer ones, and seed starts the shop's own random sequence.
struct KassaShopSeed {
    qint64 shopId;
    qint64 main;
    qint64 other;
    quint64 seed;
    QString owner;
};

// Leaves the id and source at their defaults: addEntry gives the id, and the payout helper below
// sets the source where one is needed.
DemoKassaEntry kassaSeedEntry(const KassaShopSeed& s, bool income, qint64 category, qint64 currency, DemoCents amount,
                              qint64 at, const QString& description, const QString& payment, const QString& creator) {
    DemoKassaEntry e;
    e.shopId = s.shopId;
    e.income = income;
    e.categoryId = category;
    e.currencyId = currency;
    e.amount = amount;
    e.at = at;
    e.description = description;
    e.paymentType = payment;
    e.creatorName = creator;
    return e;
}

// Whole amounts of a currency in hundredths: so'm in thousands, the others in whole units and
// sometimes cents.
DemoCents kassaSeedAmount(KassaRandom& random, qint64 currency, qint64 sumLo, qint64 sumHi) {
    // The range is in whole so'm and the result in hundredths: a draw of 250 000 is stored as 25
    // 000 000.
    if (currency == demoSumId) return random.amount(sumLo, sumHi, 1000) * 100;
    // A dollar of the seed is worth about 12 500 so'm.
    const qint64 lo = std::max<qint64>(1, sumLo / 12500);
    // Keeps at least two choices however small the so'm range is. For 50 000 to 600 000 so'm the
    // bounds are 4 and 48; one draw in four then adds 5 to 95 cents on top.
    const qint64 hi = std::max<qint64>(lo + 1, sumHi / 12500);
    return random.amount(lo, hi, 1) * 100 + (random.below(4) == 0 ? random.amount(5, 95, 5) : 0);
}

// Fills one shop in a fixed order: categories, the entries with known ids, the prepaid rent, then
// the days from oldest to newest. The counters hand out ids in this order, so a step moved or
// added ahead of others shifts the ids that follow.
void kassaSeedShop(DemoCashRegister& reg, const KassaShopSeed& s, const QDate& today, qint64 now) {
    // Category ids by name. The lookups below must repeat the seed's names letter for letter; a
    // name not found would give category 0.
    QHash<QString, qint64> ids;
    for (const KassaSeedCategory& c : kassaSeedCategories) {
        DemoKassaCategory cat;
        cat.shopId = s.shopId;
        cat.income = c.income;
        cat.name = QString::fromUtf8(c.name);
        cat.color = QString::fromLatin1(c.color);
        ids.insert(cat.name, reg.addCategory(cat).id);
    }
    const qint64 sales = ids.value(u"Savdo"_s), services = ids.value(u"Xizmatlar"_s);
    const qint64 rent = ids.value(u"Ijara"_s), utilities = ids.value(u"Kommunal"_s);
    const qint64 salary = ids.value(u"Ish haqi"_s), transport = ids.value(u"Transport"_s);
    const QString seller = QString::fromLatin1(kassaSeller);
    static const char* const staff[] = {"Aziza Karimova", "Jasur Toshmatov"};
    static const char* const months[] = {"yanvar", "fevral", "mart",    "aprel",  "may",    "iyun",
                                         "iyul",   "avgust", "sentabr", "oktabr", "noyabr", "dekabr"};
    // Makes the monthly pay of one of two employees. who is 0 or 1 and picks the name, the amount
    // (3 200 000 or 2 500 000 so'm, otherwise 260 or 200) and the minute, 18:30 or 18:31.
    const auto payout = [&](const QDate& day, int who) {
        DemoKassaEntry e = kassaSeedEntry(
            s, false, salary, s.main,
            s.main == demoSumId ? (who ? 2500000 : 3200000) * 100LL : (who ? 200 : 260) * 100LL,
            kassaAt(day, 18, 30 + who),
            QString::fromUtf8(staff[who]) + u" — ish haqi ("_s + QString::fromLatin1(months[day.month() - 1]) + u')',
            u"cash"_s, s.owner);
        // This mark makes the PUT and DELETE routes refuse the entry, since pay is changed in the
        // employees' section.
        e.source = u"employee_payment"_s;
        return e;
    };

    // The entries the header names come first.
    QDate lastPayday(today.year(), today.month(), 5);
    // On the 5th itself the month before is taken as well. With today the 3rd or the 5th of March
    // the last payday is the 5th of February; with the 6th it is the 5th of March.
    if (lastPayday >= today) lastPayday = lastPayday.addMonths(-1);
    // Only the owned shop has these two entries. They must be added before any other so that they
    // take the first ids.
    if (s.shopId == demoOwnedShopId) {
        reg.addEntry(payout(lastPayday, 0));
        reg.addEntry(kassaSeedEntry(s, true, sales, demoDollarId, 35050, kassaAt(today, 0, 5),
                                    u"Ulgurji xaridor, naqd dollar"_s, u"cash"_s, s.owner));
    }

    // The shop paid a year's rent ahead on its first day: the balance runs below zero for the
    // first months of the history.
    const QDate opening = today.addDays(1 - demoKassaSeededDays);
    // Falls on the same day as the first round of the loop below, at 8:15, so it comes before the
    // sales of that day, which start at nine.
    reg.addEntry(kassaSeedEntry(s, false, rent, s.main, s.main == demoSumId ? 60000000 * 100LL : 4800 * 100LL,
                                kassaAt(opening, 8, 15), u"Bir yillik ijara oldindan"_s, u"bank_account"_s, s.owner));

    KassaRandom random{s.seed};
    // back counts the days before today and ends at 0, today itself, so ids within the loop grow
    // with the days.
    for (int back = demoKassaSeededDays - 1; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        // Today's hours are squeezed into the part of the day gone by, so that none lies ahead of now.
        const qint64 elapsed = std::clamp<qint64>(now - day.startOfDay().toSecsSinceEpoch(), 60, 86400);
        // Gives a moment in the asked hour, at a random minute. Today it is scaled to the elapsed
        // part of the day: at noon 43 200 seconds have gone, so a usual 9:30, which is 34 200
        // seconds, becomes 34 200 * 43 200 / 86 400 = 17 100, or 4:45.
        const auto at = [&](int hour) {
            const qint64 usual = kassaAt(day, hour, random.below(60));
            return back == 0 ? day.startOfDay().toSecsSinceEpoch() +
                                   (usual - day.startOfDay().toSecsSinceEpoch()) * elapsed / 86400
                             : usual;
        };
        // One or two sales a day; the first falls in the hour from nine, the second in the hour
        // from twelve.
        const int sold = 1 + random.below(2);
        for (int i = 0; i < sold; ++i) {
            // One sale in six is in the shop's other currency, so both currencies have a history
            // to show.
            const bool dollars = random.below(6) == 0;
            const qint64 currency = dollars ? s.other : s.main;
            reg.addEntry(kassaSeedEntry(s, true, sales, currency, kassaSeedAmount(random, currency, 100000, 1500000),
                                        at(9 + i * 3), QString(), kassaPaymentPick(random),
                                        random.below(3) ? seller : s.owner));
        }
        if (random.below(4) == 0)
            reg.addEntry(kassaSeedEntry(s, true, services, s.main, kassaSeedAmount(random, s.main, 50000, 600000),
                                        at(15), u"Yetkazib berish xizmati"_s, kassaPaymentPick(random), seller));
        // Fuel is bought on Mondays, Thursdays and Saturdays.
        if (day.dayOfWeek() == 1 || day.dayOfWeek() == 4 || day.dayOfWeek() == 6)
            reg.addEntry(kassaSeedEntry(s, false, transport, s.main, kassaSeedAmount(random, s.main, 80000, 450000),
                                        at(17), u"Yoqilg'i"_s, random.below(2) ? u"cash"_s : u"card"_s, seller));
        // The owned shop pays its rent in dollars, the served one in so'm.
        if (day.day() == 1)
            reg.addEntry(kassaSeedEntry(s, false, rent, s.other, s.other == demoDollarId ? 32000 : 4000000 * 100LL,
                                        at(10), u"Do'kon ijarasi"_s, u"bank_account"_s, s.owner));
        if (day.day() == 12)
            reg.addEntry(kassaSeedEntry(s, false, utilities, s.main, kassaSeedAmount(random, s.main, 600000, 1200000),
                                        at(11), u"Elektr va suv"_s, u"terminal"_s, s.owner));
        // The owned shop's first payout for the last payday was added ahead of the loop; without
        // this exception it would stand in the register twice. The second employee's payout on the
        // next line has no such twin.
        if (day.day() == 5 && !(s.shopId == demoOwnedShopId && day == lastPayday)) reg.addEntry(payout(day, 0));
        if (day.day() == 5) reg.addEntry(payout(day, 1));
    }
}

// ---- Periods: the service resolves a named period against the day the request names.

struct KassaSpan {
    std::optional<QDate> from;  // none: from the first entry
    std::optional<QDate> to;    // none: up to now
    // Set for "all_time" too, which has no bounds either. This is how the balance route tells a
    // request for all time from one that names no period.
    bool named = false;         // the request asked for a period
    // Both ends are included, and whole days are compared, so an entry late on the last day still
    // belongs to the span.
    bool contains(qint64 at) const {
        const QDate d = kassaDay(at);
        return (!from || d >= *from) && (!to || d <= *to);
    }
};

// The request's period, or the answer refusing it.
std::optional<Reply> kassaSpanOf(const Request& r, const QDate& today, KassaSpan& span) {
    const QString period = r.queryValue(u"period"_s);
    // A missing or unreadable date is not refused; the period is then counted from today.
    QDate anchor = QDate::fromString(r.queryValue(u"date"_s), u"yyyy-MM-dd"_s);
    if (!anchor.isValid()) anchor = today;
    // Clears whatever the caller's span held, so the two early ways out below leave it without
    // bounds.
    span = KassaSpan{};
    span.named = !period.isEmpty();
    if (period.isEmpty() || period == u"all_time") return std::nullopt;
    if (period == u"last_365_days")
        return demoMessage(r, 422, "Этот период пока недоступен", "Bu davr hozircha mavjud emas");
    // Every period but "custom" ends on the anchor day. For a Wednesday, dayOfWeek is 3, so
    // this_week goes back 1 - 3 = -2 days to Monday; last_7_days goes back six, as the anchor is
    // the seventh.
    span.to = anchor;
    if (period == u"today")
        span.from = anchor;
    else if (period == u"this_week")
        span.from = anchor.addDays(1 - anchor.dayOfWeek());
    else if (period == u"last_7_days")
        span.from = anchor.addDays(-6);
    else if (period == u"last_14_days")
        span.from = anchor.addDays(-13);
    else if (period == u"this_month")
        span.from = QDate(anchor.year(), anchor.month(), 1);
    else if (period == u"last_30_days")
        span.from = anchor.addDays(-29);
    else if (period == u"this_year")
        span.from = QDate(anchor.year(), 1, 1);
    else if (period == u"custom") {
        // A custom period goes by its own two days, and the anchor plays no part. The same day
        // twice is allowed and makes a span of one day.
        const QDate from = QDate::fromString(r.queryValue(u"from"_s), u"yyyy-MM-dd"_s);
        const QDate to = QDate::fromString(r.queryValue(u"to"_s), u"yyyy-MM-dd"_s);
        if (!from.isValid() || !to.isValid())
            return demoInvalid(r, "from", "Укажите начало и конец периода", "Davr boshi va oxirini kiriting");
        if (from > to) return demoInvalid(r, "to", "Конец периода раньше его начала", "Davr oxiri boshidan oldin");
        span.from = from;
        span.to = to;
    } else
        return demoInvalid(r, "period", "Неизвестный период", "Noma'lum davr");
    return std::nullopt;
}

// ---- Reading the register.

struct KassaQuery {
    qint64 shopId = 0;
    bool income = true;
    qint64 currencyId = demoSumId;
    QString paymentGroup;  // "cash", "other"; empty: all
    // 0 means every category.
    qint64 categoryId = 0;
    KassaSpan span;
    // Tells whether an entry passes all the filters; the cheap comparisons come first and the date
    // is worked out last.
    bool matches(const DemoKassaEntry& e) const {
        if (e.shopId != shopId || e.income != income || e.currencyId != currencyId) return false;
        if (categoryId && e.categoryId != categoryId) return false;
        // Anything but cash counts as "other": card, terminal and bank account alike. A group of
        // any other name filters nothing.
        if (paymentGroup == u"cash" && e.paymentType != u"cash") return false;
        if (paymentGroup == u"other" && e.paymentType == u"cash") return false;
        return span.contains(e.at);
    }
};

// Reads every filter but the period. The span stays unbounded until the caller fills it with
// kassaSpanOf, which may refuse the request.
KassaQuery kassaQueryOf(const Request& r, const DemoShop& shop, bool income) {
    KassaQuery q;
    q.shopId = shop.id;
    q.income = income;
    // Without a currency the shop's main one is taken, so amounts of different currencies are
    // never added together.
    q.currencyId = demoId(r.queryValue(u"currency_id"_s)).value_or(shop.mainCurrency);
    q.paymentGroup = r.queryValue(u"payment_group"_s);
    q.categoryId = demoId(r.queryValue(u"category_id"_s)).value_or(0);
    return q;
}

// The matching entries, newest first.
QList<const DemoKassaEntry*> kassaFind(const DemoCashRegister& reg, const KassaQuery& q) {
    // Holds pointers into the register, good only until one of these entries is erased; the
    // handlers use them up within one request.
    QList<const DemoKassaEntry*> out;
    for (const auto& [id, e] : reg.entries)
        if (q.matches(e)) out << &e;
    std::stable_sort(out.begin(), out.end(), [](const DemoKassaEntry* a, const DemoKassaEntry* b) {
        // Entries of the same second go by id, the later one first, so the pages of a list keep
        // one order between requests.
        return a->at != b->at ? a->at > b->at : a->id > b->id;
    });
    return out;
}

// The query is taken by value, so setting its span here doesn't reach the caller, who can sum the
// same query over several spans. The other filters stay in force.
DemoCents kassaSum(const DemoCashRegister& reg, KassaQuery q, std::optional<QDate> from, std::optional<QDate> to) {
    q.span.from = from;
    q.span.to = to;
    DemoCents sum = 0;
    for (const auto& [id, e] : reg.entries)
        if (q.matches(e)) sum += e.amount;
    return sum;
}

// Every entry names a category that exists; an empty one stands in should that ever fail.
DemoKassaCategory kassaCategoryOf(const DemoCashRegister& reg, qint64 id) {
    const auto it = reg.categories.find(id);
    return it != reg.categories.end() ? it->second : DemoKassaCategory{id};
}

Json kassaCategoryJson(const DemoKassaCategory& c) {
    return Json{{"id", c.id},
                {"name", kassaU8(c.name)},
                {"color", kassaTextOrNull(c.color)},
                {"type", kassaKind(c.income)},
                {"shop_id", c.shopId}};
}

// The short form for lists, where missing texts are empty strings; kassaDetail gives null for an
// empty description instead.
Json kassaRow(const DemoCashRegister& reg, const DemoKassaEntry& e) {
    const auto c = reg.categories.find(e.categoryId);
    return Json{{"id", e.id},
                {"amount", demoMoney(e.amount)},
                {"currency", demoCurrencyCode(e.currencyId)},
                {"category", c != reg.categories.end() ? kassaU8(c->second.name) : std::string()},
                {"category_id", e.categoryId},
                {"type", kassaKind(e.income)},
                {"description", kassaU8(e.description)},
                {"payment_type", kassaU8(e.paymentType)},
                {"creator_name", kassaU8(e.creatorName)},
                {"created_at", demoTime(e.at)}};
}

Json kassaDetail(const DemoCashRegister& reg, const DemoKassaEntry& e) {
    const auto c = reg.categories.find(e.categoryId);
    const Json category =
        c != reg.categories.end()
            ? Json{{"id", c->second.id}, {"name", kassaU8(c->second.name)}, {"color", kassaTextOrNull(c->second.color)}}
            : Json();
    Json d{{"id", e.id},
           {"shop_id", e.shopId},
           {"type", kassaKind(e.income)},
           {"amount", demoMoney(e.amount)},
           {"currency_id", e.currencyId},
           {"currency", {{"id", e.currencyId}, {"code", demoCurrencyCode(e.currencyId)}}},
           {"description", kassaTextOrNull(e.description)},
           {"payment_type", kassaU8(e.paymentType)},
           {"created_by", {{"id", nullptr}, {"name", kassaU8(e.creatorName)}}},
           {"created_at", demoTime(e.at)},
           {"source", kassaTextOrNull(e.source)}};
    // The key depends on the kind, so an answer carries either the income pair of category fields
    // or the expence pair, never both.
    d[e.income ? "shop_income_category_id" : "shop_expence_category_id"] = e.categoryId;
    d[e.income ? "shop_income_category" : "shop_expence_category"] = category;
    return d;
}

// ---- Rights: the owner may do everything, a seller what the shop's rights grant; a right
// missing from them falls back to the broader one, as the program reads them.

bool kassaMay(const DemoShop& shop, const char* key, const char* fallback = nullptr) {
    // The role is compared without regard to letter case, and an owner passes whatever the
    // permissions say.
    if (shop.role.toUpper() == u"OWNER"_s) return true;
    const auto find = [&shop](const char* k) -> std::optional<bool> {
        for (const auto& [name, on] : shop.permissions)
            if (name == QLatin1StringView(k)) return on;
        return std::nullopt;
    };
    // A right that is listed decides alone, even when it is off. With edit-cash-income off and
    // manage-cash-income on, the seller may not edit; with the first one missing he may.
    if (const std::optional<bool> own = find(key)) return *own;
    // Without a fallback, or with one that isn't listed either, the answer is no.
    return fallback && find(fallback).value_or(false);
}

Reply kassaDenied(const Request& r) {
    return demoMessage(r, 403, "У вас нет права на это действие", "Sizda bu amal uchun ruxsat yo'q");
}

Reply kassaOwnerOnly(const Request& r) {
    return demoMessage(r, 403, "Только владелец магазина может менять настройки кассы",
                       "Faqat do'kon egasi kassa sozlamalarini o'zgartira oladi");
}

// ---- The two ledgers that feed the register.

// A payment's type as the register files it: the till's own types stay what they were, so that
// the register's cash is only what came in as cash.
QString kassaPaymentOf(const QString& ledgerType) {
    if (ledgerType == u"card" || ledgerType == u"terminal" || ledgerType == u"bank_account") return ledgerType;
    // The register has no type of its own for a transfer: kassaReadEntry takes only cash, card,
    // terminal and bank_account.
    if (ledgerType == u"transfer") return u"bank_account"_s;
    return u"cash"_s;
}

// The category a ledger's records come into; made again when the user deleted or renamed it.
qint64 kassaFeedCategory(DemoCashRegister& reg, qint64 shopId, bool income, const QString& name, const QString& color) {
    // 0 means that no such category was found. The colour matters only when the category is made;
    // an existing one keeps the colour the user gave it.
    if (const qint64 id = reg.categoryNamed(shopId, income, name)) return id;
    DemoKassaCategory c;
    c.shopId = shopId;
    c.income = income;
    c.name = name;
    c.color = color;
    return reg.addCategory(c).id;
}

// Brings in the shop's live client repayments (made at or after `since`) not yet in the
// register; how many came. What a sale was paid with at the till is such a payment too, filed as
// takings of the sale. A return's credit is goods back, not money, and stays out.
int kassaTakeRepayments(DemoCashRegister& reg, const DemoWorld& w, const DemoShop& shop, qint64 since,
                        const QString& language) {
    // Looked up ahead of the loop, so the category exists from here on even when no repayment
    // comes in.
    const qint64 repayments = kassaFeedCategory(reg, shop.id, true, u"Mijoz to'lovlari"_s, u"#F2994A"_s);
    int taken = 0;
    for (const auto& [id, e] : w.ledger.data().entries) {
        // Passes over debts, returns, cancelled records, those older than since, and those already
        // taken. A record made in the very second of since is taken.
        if (e.shopId != shop.id || e.debt || e.returnId != 0 || e.cancelled || e.at < since ||
            reg.repaymentsIn.contains(id))
            continue;
        // The client may no longer be found; the description then uses a general word for a buyer.
        const DemoClient* client = w.ledger.client(e.clientId);
        const QString who = client ? client->name : QString::fromStdString(demoText(language, "Покупатель", "Xaridor"));
        DemoKassaEntry k;
        k.shopId = shop.id;
        k.income = true;
        k.currencyId = e.currencyId;
        k.amount = e.amount;
        // The sales category is looked up only when a sale payment turns up, so it isn't made
        // again without need.
        if (e.saleId != 0) {
            k.categoryId = kassaFeedCategory(reg, shop.id, true, u"Savdo"_s, u"#17B26A"_s);
            k.description = QString::fromStdString(demoText(language, "Продажа #", "Sotuv #")) +
                            QString::number(e.saleId) + u": "_s + who;
        } else {
            k.categoryId = repayments;
            k.description = QString::fromStdString(demoText(language, "Оплата долга: ", "Qarz to'lovi: ")) + who;
        }
        k.paymentType = kassaPaymentOf(e.paymentType);
        k.creatorName = e.sellerName.isEmpty() ? QString::fromUtf8(DemoAuth::demoName) : e.sellerName;
        k.at = e.at;
        k.source = u"client_repayment"_s;
        k.sourceId = id;
        reg.addEntry(k);
        // Must go together with addEntry: without it the next request would bring the same payment
        // in once more. The set remembers the ledger's id, not the register's, so deleting the
        // entry doesn't clear it.
        reg.repaymentsIn.insert(id);
        ++taken;
    }
    return taken;
}

// The counterpart of kassaTakeRepayments for expenses, with its own set of ids already taken. Only
// payments to suppliers count; records marked as income are passed over.
int kassaTakeSupplierPayments(DemoCashRegister& reg, const DemoSupplierBook& book, const DemoShop& shop, qint64 since,
                              const QString& language) {
    const qint64 category = kassaFeedCategory(reg, shop.id, false, u"Ta'minotchilar"_s, u"#BB6BD9"_s);
    int taken = 0;
    for (const auto& [id, rec] : book.records) {
        const auto s = book.suppliers.find(rec.supplierId);
        // A record has no shop of its own and gets it from its supplier, so one whose supplier is
        // gone can't be placed and is left out.
        if (s == book.suppliers.end() || s->second.shopId != shop.id) continue;
        if (rec.income || rec.cancelled || rec.at < since || reg.supplierPaymentsIn.contains(id)) continue;
        DemoKassaEntry k;
        k.shopId = shop.id;
        k.income = false;
        k.currencyId = rec.currencyId;
        // Here the amount is in whole units and must become hundredths. Rounding matters: 19.99 *
        // 100.0 gives slightly less than 1999 in floating point, and a plain cast would store
        // 1998.
        k.amount = qint64(std::llround(rec.amount * 100.0));
        k.categoryId = category;
        k.description = QString::fromStdString(demoText(language, "Оплата поставщику: ", "Ta'minotchiga to'lov: ")) +
                        s->second.name;
        k.paymentType = kassaPaymentOf(rec.paymentMethod);
        k.creatorName = rec.userName.isEmpty() ? QString::fromUtf8(DemoAuth::demoName) : rec.userName;
        k.at = rec.at;
        k.source = u"supplier_payment"_s;
        k.sourceId = id;
        reg.addEntry(k);
        reg.supplierPaymentsIn.insert(id);
        ++taken;
    }
    return taken;
}

// While a switch is on, what was recorded since is in the register by the next time it is read.
void kassaCatchUp(DemoCashRegister& reg, const DemoWorld& w, const DemoSupplierBook& book, const DemoShop& shop,
                  const Request& r) {
    // 0 stands for a switch that is off. The check is needed here because the take functions read
    // 0 as no lower limit, which is how the backfill route uses them.
    if (shop.kassaRepaymentsSince) kassaTakeRepayments(reg, w, shop, shop.kassaRepaymentsSince, demoLanguage(r));
    if (shop.kassaSupplierPaymentsSince)
        kassaTakeSupplierPayments(reg, book, shop, shop.kassaSupplierPaymentsSince, demoLanguage(r));
}

// A switch sent as a boolean (or 0 and 1, as forms send it); none when absent or anything else.
std::optional<bool> kassaSwitch(const Json& body, const char* key) {
    // value() throws on JSON that isn't an object, hence the check before it.
    const Json v = body.is_object() ? body.value(key, Json()) : Json();
    if (v.is_boolean()) return v.get<bool>();
    // Only the numbers 0 and 1 pass. A 2, or a "1" sent as text, gives none, which the route
    // refuses when the key was sent.
    if (v.is_number_integer() && (v.get<qint64>() == 0 || v.get<qint64>() == 1)) return v.get<qint64>() == 1;
    return std::nullopt;
}

// ---- Statistics of one kind over a period.

struct KassaShare {
    qint64 categoryId = 0;
    DemoCents amount = 0;
    int count = 0;
};

// Adds up the entries by category and puts the largest first. Equal amounts go by the lower
// category id, so the order doesn't depend on the order of the entries.
QList<KassaShare> kassaShares(const QList<const DemoKassaEntry*>& found) {
    QList<KassaShare> shares;
    for (const DemoKassaEntry* e : found) {
        auto it = std::find_if(shares.begin(), shares.end(),
                               [e](const KassaShare& s) { return s.categoryId == e->categoryId; });
        // Inserting may move the list's storage, so the iterator is taken anew from the result.
        if (it == shares.end()) it = shares.insert(shares.end(), KassaShare{e->categoryId});
        it->amount += e->amount;
        ++it->count;
    }
    std::stable_sort(shares.begin(), shares.end(), [](const KassaShare& a, const KassaShare& b) {
        return a.amount != b.amount ? a.amount > b.amount : a.categoryId < b.categoryId;
    });
    return shares;
}

// Each share is rounded on its own, so the percentages needn't add up to 100: three equal shares
// give 33 each, 99 in all. A total of zero gives 0 and avoids the division.
int kassaPercent(DemoCents part, DemoCents total) {
    return total > 0 ? int(std::lround(100.0 * double(part) / double(total))) : 0;
}

// The period's first and last day as the statistics answers write them: all time from its first
// entry.
QPair<QString, QString> kassaBounds(const KassaSpan& span, const QList<const DemoKassaEntry*>& found,
                                    const QDate& today) {
    // Starts at today and moves back to the earliest entry found, so with no entries all time is
    // the single day today.
    QDate from = span.from.value_or(today);
    if (!span.from)
        for (const DemoKassaEntry* e : found) from = std::min(from, kassaDay(e->at));
    return {kassaApiDay(from), kassaApiDay(span.to.value_or(today))};
}

// ---- Writes of an entry.

// The entry's fields from the body, or the answer refusing them.
std::optional<Reply> kassaReadEntry(const Request& r, const DemoCashRegister& reg, const DemoShop& shop, bool income,
                                    DemoKassaEntry& e) {
    const Json body = r.json();
    const Json amount = body.is_object() ? body.value("amount", Json()) : Json();
    const std::optional<DemoCents> cents = demoCents(amount);
    if (!cents || *cents <= 0)
        return demoInvalid(r, "amount", "Введите сумму больше нуля", "Noldan katta summa kiriting");
    const std::optional<qint64> currency = demoIdField(body, "currency_id");
    // The main currency is accepted even when the enabled set doesn't list it. An edit passes the
    // same check, so an entry in a currency since switched off can't be saved with that currency.
    if (!currency || (*currency != shop.mainCurrency && !shop.enabled.contains(*currency)))
        return demoInvalid(r, "currency_id", "Эта валюта не включена в магазине", "Bu valyuta do'konda yoqilmagan");
    const char* categoryKey = income ? "shop_income_category_id" : "shop_expence_category_id";
    const std::optional<qint64> category = demoIdField(body, categoryKey);
    // The category must be of this shop and this kind; an income can't be filed under an expense
    // category.
    if (!category || !reg.category(shop.id, income, *category))
        return demoInvalid(r, categoryKey, "Выберите категорию", "Kategoriyani tanlang");
    // A missing or null type means cash. This holds for an edit as well, since the entry's old
    // type isn't looked at.
    const bool typed = body.is_object() && body.contains("payment_type") && !body["payment_type"].is_null();
    const QString payment = typed ? demoField(body, "payment_type") : u"cash"_s;
    if (payment != u"cash" && payment != u"card" && payment != u"terminal" && payment != u"bank_account")
        return demoInvalid(r, "payment_type", "Неверный тип оплаты", "To'lov turi noto'g'ri");
    const QString description = demoField(body, "description").trimmed();
    if (description.size() > 1000)
        return demoInvalid(r, "description", "Комментарий слишком длинный", "Izoh juda uzun");
    // Nothing is written to the entry before every check has passed, so a refusal leaves it as it
    // was.
    e.amount = *cents;
    e.currencyId = *currency;
    e.categoryId = *category;
    e.paymentType = payment;
    e.description = description;
    return std::nullopt;
}

Reply kassaNoEntry(const Request& r) { return demoMessage(r, 404, "Запись не найдена", "Yozuv topilmadi"); }

// ---- Writes of a category.

std::optional<Reply> kassaReadCategory(const Request& r, const DemoCashRegister& reg, const DemoShop& shop, bool income,
                                       qint64 self, DemoKassaCategory& c) {
    const Json body = r.json();
    const bool named = body.is_object() && body.contains("name");
    // self is 0 for a new category, which must have a name. In an edit a missing name keeps the
    // old one.
    if (named || !self) {
        const QString name = demoField(body, "name").trimmed();
        if (name.isEmpty()) return demoInvalid(r, "name", "Введите название категории", "Kategoriya nomini kiriting");
        if (name.size() > 100) return demoInvalid(r, "name", "Название слишком длинное", "Nomi juda uzun");
        // Compares without regard to letter case, within the shop and the kind. "savdo" is refused
        // beside "Savdo", but the category itself is left out, so it may change its own letter
        // case.
        for (const auto& [id, other] : reg.categories)
            if (id != self && other.shopId == shop.id && other.income == income &&
                other.name.compare(name, Qt::CaseInsensitive) == 0)
                return demoInvalid(r, "name", "Такая категория уже есть", "Bunday kategoriya allaqachon bor");
        c.name = name;
    }
    // A missing or null color leaves the old one in place.
    if (body.is_object() && body.contains("color") && !body["color"].is_null()) {
        static const QRegularExpression hex(u"^#[0-9A-Fa-f]{6}$"_s);
        const QString color = demoField(body, "color");
        if (!hex.match(color).hasMatch()) return demoInvalid(r, "color", "Неверный цвет", "Rang noto'g'ri");
        // Stored in capitals, the form in which the seeded colours are written.
        c.color = color.toUpper();
    }
    return std::nullopt;
}

// ---- The register as the world keeps it: its records, what came in from the ledgers, the next
// ids, and each shop's two switches (the moment each was turned on).

Json kassaKept(const DemoCashRegister& reg, const DemoWorld& w) {
    // Writes amounts as integer hundredths and times as seconds, so nothing is rounded between
    // saving and restoring.
    Json categories = Json::array();
    for (const auto& [id, c] : reg.categories)
        categories.push_back(Json{{"id", id},
                                  {"shop_id", c.shopId},
                                  {"income", c.income},
                                  {"name", kassaU8(c.name)},
                                  {"color", kassaU8(c.color)}});
    Json entries = Json::array();
    for (const auto& [id, e] : reg.entries)
        entries.push_back(Json{{"id", id},
                               {"shop_id", e.shopId},
                               {"income", e.income},
                               {"currency_id", e.currencyId},
                               {"amount", e.amount},
                               {"category_id", e.categoryId},
                               {"description", kassaU8(e.description)},
                               {"payment_type", kassaU8(e.paymentType)},
                               {"creator_name", kassaU8(e.creatorName)},
                               {"at", e.at},
                               {"source", kassaU8(e.source)},
                               {"source_id", e.sourceId}});
    // The order of a QSet isn't fixed; sorting makes the same contents give the same JSON each
    // time.
    const auto ids = [](const QSet<qint64>& set) {
        QList<qint64> list(set.begin(), set.end());
        std::sort(list.begin(), list.end());
        return Json(std::vector<qint64>(list.begin(), list.end()));
    };
    Json switches = Json::array();
    // The switches live in the shops and not in the register, so they are gathered here. A shop
    // with both off is left out, and kassaRestore reads a missing shop as both off.
    for (const DemoShop& shop : w.shops)
        if (shop.kassaRepaymentsSince || shop.kassaSupplierPaymentsSince)
            switches.push_back(Json{{"shop_id", shop.id},
                                    {"repayments_since", shop.kassaRepaymentsSince},
                                    {"supplier_payments_since", shop.kassaSupplierPaymentsSince}});
    return Json{{"categories", categories},
                {"entries", entries},
                {"repayments_in", ids(reg.repaymentsIn)},
                {"supplier_payments_in", ids(reg.supplierPaymentsIn)},
                {"next_category", reg.nextCategory},
                {"next_entry", reg.nextEntry},
                {"switches", switches}};
}

// Replaces the register and the shops' switches whole; throws on JSON it cannot read, before
// anything changed.
void kassaRestore(DemoCashRegister& reg, DemoWorld& w, const Json& j) {
    // at() throws on a missing key, so an incomplete record stops the restore and isn't filled
    // with a default.
    const auto text = [](const Json& o, const char* key) {
        return QString::fromStdString(o.at(key).get<std::string>());
    };
    // Everything is read into this new register first. The real one and the shops are written only
    // after the last read that can throw.
    DemoCashRegister next;
    for (const Json& c : j.at("categories")) {
        DemoKassaCategory cat{c.at("id").get<qint64>(), c.at("shop_id").get<qint64>(), c.at("income").get<bool>(),
                              text(c, "name"), text(c, "color")};
        // Stored under its old id and not through addCategory, which would give a new one: the
        // entries point to their categories by id.
        next.categories[cat.id] = cat;
    }
    for (const Json& e : j.at("entries")) {
        DemoKassaEntry k;
        k.id = e.at("id").get<qint64>();
        k.shopId = e.at("shop_id").get<qint64>();
        k.income = e.at("income").get<bool>();
        k.currencyId = e.at("currency_id").get<qint64>();
        k.amount = e.at("amount").get<DemoCents>();
        k.categoryId = e.at("category_id").get<qint64>();
        k.description = text(e, "description");
        k.paymentType = text(e, "payment_type");
        k.creatorName = text(e, "creator_name");
        k.at = e.at("at").get<qint64>();
        k.source = text(e, "source");
        k.sourceId = e.at("source_id").get<qint64>();
        next.entries[k.id] = k;
    }
    for (const Json& id : j.at("repayments_in")) next.repaymentsIn.insert(id.get<qint64>());
    for (const Json& id : j.at("supplier_payments_in")) next.supplierPaymentsIn.insert(id.get<qint64>());
    // The counters are kept and not worked out from the records. With entries 1 to 5 and the fifth
    // deleted, next_entry is still 6; the highest id plus one would hand out 5 again.
    next.nextCategory = j.at("next_category").get<qint64>();
    next.nextEntry = j.at("next_entry").get<qint64>();
    QHash<qint64, std::pair<qint64, qint64>> switches;
    for (const Json& s : j.at("switches"))
        switches.insert(s.at("shop_id").get<qint64>(),
                        {s.at("repayments_since").get<qint64>(), s.at("supplier_payments_since").get<qint64>()});
    // Assigned into the existing object, because the handlers and the caller share a pointer to
    // it.
    reg = std::move(next);
    // Goes through every shop: value() gives a pair of zeros for one that isn't in the list, which
    // turns its switches off.
    for (DemoShop& shop : w.shops)
        std::tie(shop.kassaRepaymentsSince, shop.kassaSupplierPaymentsSince) = switches.value(shop.id);
}

// What sets the two families of routes apart. The paths are passed with their leading slash, as
// they are joined straight onto the shop's path.
struct KassaKind {
    bool income;
    QString records;     // "incomes"
    QString categories;  // "income-categories"
};

}  // namespace

// Seeds both shops against the ledger's clock, so the register and the ledger agree on what today
// is. The owned shop must come first: the counters are shared, and its records are to take the
// lowest ids.
std::shared_ptr<DemoCashRegister> makeDemoCashRegister(const DemoLedger& ledger) {
    const QDate today = ledger.today();
    const qint64 now = ledger.nowSecs();
    auto reg = std::make_shared<DemoCashRegister>();
    const QString owner = QString::fromUtf8(DemoAuth::demoName);
    kassaSeedShop(*reg, KassaShopSeed{demoOwnedShopId, demoSumId, demoDollarId, 0x5EED6001u, owner}, today, now);
    kassaSeedShop(*reg, KassaShopSeed{demoServedShopId, demoDollarId, demoSumId, 0x5EED6002u, u"Ulgurji Savdo"_s},
                  today, now);
    return reg;
}

// Tells only whether each switch is on; the moment it was turned on stays inside the service.
Json demoKassaSyncSettings(const DemoShop& shop) {
    return Json{{"repayments_enabled", shop.kassaRepaymentsSince != 0},
                {"supplier_chiqim_enabled", shop.kassaSupplierPaymentsSince != 0}};
}

std::shared_ptr<DemoCashRegister> installDemoCashRegister(DemoKit& kit, std::shared_ptr<DemoSupplierBook> suppliers) {
    auto reg = makeDemoCashRegister(kit.world().ledger);
    DemoWorld* world = &kit.world();
    // Saving and restoring need the world as well as the register, because the switches are stored
    // in its shops.
    world->keepPart(
        u"kassa"_s, [reg, world] { return kassaKept(*reg, *world); },
        [reg, world](const Json& j) { kassaRestore(*reg, *world, j); });
    const QString base = u"api/mobile/shops/{shopId}"_s;
    // Every route first brings in what a switch that is on has to bring.
    const auto route = [&kit, reg, suppliers](QByteArray method, const QString& pattern, DemoKit::ShopHandler handler) {
        kit.inShop(std::move(method), pattern,
                   [reg, suppliers, handler = std::move(handler)](DemoWorld& w, DemoShop& shop, const Request& r,
                                                                  qint64 user) {
                       // Runs ahead of the writes as well as the reads. When a request turns a
                       // switch off, what was recorded up to then is therefore still brought in.
                       kassaCatchUp(*reg, w, *suppliers, shop, r);
                       return handler(w, shop, r, user);
                   });
    };

    // Registers the same set of routes once for each kind. The handlers copy income and member and
    // don't refer to kind, which is gone when the loop ends.
    for (const KassaKind& kind : {KassaKind{true, u"/incomes"_s, u"/income-categories"_s},
                                  KassaKind{false, u"/expenses"_s, u"/expense-categories"_s}}) {
        const bool income = kind.income;
        const QString records = base + kind.records;
        const QString categories = base + kind.categories;
        const char* member = income ? "income" : "expense";

        // ---- Entries ----
        route("GET", records, [reg, income](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
            KassaQuery q = kassaQueryOf(r, shop, income);
            if (auto refused = kassaSpanOf(r, w.ledger.today(), q.span)) return *refused;
            const QList<const DemoKassaEntry*> found = kassaFind(*reg, q);
            const DemoPage page = demoPage(r, 20, 100);
            // Only the rows of the asked page are turned into JSON, while meta gets the number of
            // all the entries found.
            return Reply::json(
                200, Json{{"data", page.items(found.size(), [&](qsizetype at) { return kassaRow(*reg, *found[at]); })},
                          {"meta", page.meta(found.size())}});
        });
        route("GET", records + u"/{entryId}"_s,
              [reg, income, member](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                  const std::optional<qint64> id = demoId(r.params.value(u"entryId"_s));
                  const auto it = id ? reg->entries.find(*id) : reg->entries.end();
                  // An entry of another shop or of the other kind is answered as missing, so an
                  // expense's id gives 404 under the incomes path.
                  if (it == reg->entries.end() || it->second.shopId != shop.id || it->second.income != income)
                      return kassaNoEntry(r);
                  return Reply::json(200, Json{{member, kassaDetail(*reg, it->second)}});
              });
        route("POST", records, [reg, income, member](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
            // Adding has no broader right to fall back on, unlike editing and deleting below: a
            // seller without this very right is refused.
            if (!kassaMay(shop, income ? "add-cash-income" : "add-cash-expense")) return kassaDenied(r);
            DemoKassaEntry e;
            e.shopId = shop.id;
            e.income = income;
            if (auto refused = kassaReadEntry(r, *reg, shop, income, e)) return *refused;
            e.creatorName = w.users.contains(user) ? w.users[user].name : QString();
            // The service's clock sets the time, and a later edit keeps it; kassaReadEntry reads
            // no time from the body.
            e.at = w.ledger.nowSecs();
            const DemoKassaEntry& saved = reg->addEntry(e);
            return Reply::json(201, Json{{"message", income ? demoText(r, "Приход добавлен", "Kirim qo'shildi")
                                                            : demoText(r, "Расход добавлен", "Xarajat qo'shildi")},
                                         {member, kassaDetail(*reg, saved)}});
        });
        route("PUT", records + u"/{entryId}"_s,
              [reg, income, member](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                  const std::optional<qint64> id = demoId(r.params.value(u"entryId"_s));
                  const auto it = id ? reg->entries.find(*id) : reg->entries.end();
                  if (it == reg->entries.end() || it->second.shopId != shop.id || it->second.income != income)
                      return kassaNoEntry(r);
                  // The order of checks decides the answer: first 404 for an unknown entry, then
                  // 403 for a missing right, then the refusal for employee pay.
                  if (!kassaMay(shop, income ? "edit-cash-income" : "edit-cash-expense",
                                income ? "manage-cash-income" : "manage-cash-expense"))
                      return kassaDenied(r);
                  if (it->second.source == u"employee_payment")
                      return demoMessage(r, 403, "Выплату сотруднику меняют в разделе сотрудников",
                                         "Xodim to'lovi xodimlar bo'limida o'zgartiriladi");
                  // Works on a copy, so refused input leaves the stored entry alone. The copy also
                  // carries over the id, time, creator and source, which the body can't change.
                  DemoKassaEntry e = it->second;
                  if (auto refused = kassaReadEntry(r, *reg, shop, income, e)) return *refused;
                  it->second = e;
                  return Reply::json(200, Json{{"message", demoText(r, "Запись обновлена", "Yozuv yangilandi")},
                                               {member, kassaDetail(*reg, it->second)}});
              });
        route("DELETE", records + u"/{entryId}"_s, [reg, income](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
            const std::optional<qint64> id = demoId(r.params.value(u"entryId"_s));
            const auto it = id ? reg->entries.find(*id) : reg->entries.end();
            if (it == reg->entries.end() || it->second.shopId != shop.id || it->second.income != income)
                return kassaNoEntry(r);
            if (!kassaMay(shop, income ? "delete-cash-income" : "delete-cash-expense",
                          income ? "manage-cash-income" : "manage-cash-expense"))
                return kassaDenied(r);
            if (it->second.source == u"employee_payment")
                return demoMessage(r, 403, "Выплату сотруднику удаляют в разделе сотрудников",
                                   "Xodim to'lovi xodimlar bo'limida o'chiriladi");
            // A record brought in from a ledger stays out once deleted: a backfill does not bring it back.
            reg->entries.erase(it);
            return Reply::json(200, Json{{"message", demoText(r, "Запись удалена", "Yozuv o'chirildi")}});
        });

        // ---- Figures of the kind; after "{entryId}", since the route added last wins ----
        route("GET", records + u"/balance"_s, [reg, income](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
            KassaQuery q = kassaQueryOf(r, shop, income);
            // The balance covers all categories whatever the request says; its currency and
            // payment group still apply.
            q.categoryId = 0;
            // Kept apart from the query, because the same query is summed below over four
            // different spans.
            KassaSpan span;
            if (auto refused = kassaSpanOf(r, w.ledger.today(), span)) return *refused;
            const QDate today = w.ledger.today();
            const QDate month(today.year(), today.month(), 1);
            KassaQuery other = q;
            other.income = !income;
            // Sums both kinds over a span and gives them as income first, expense second,
            // whichever kind the route serves; the unpacking below relies on that order.
            const auto pair = [&](std::optional<QDate> from, std::optional<QDate> to) {
                const DemoCents mine = kassaSum(*reg, q, from, to), theirs = kassaSum(*reg, other, from, to);
                return income ? QPair<DemoCents, DemoCents>{mine, theirs} : QPair<DemoCents, DemoCents>{theirs, mine};
            };
            const auto [totalIn, totalOut] = pair(std::nullopt, std::nullopt);
            // The daily and monthly figures go by the ledger's today. A date in the request moves
            // only the period figures.
            const auto [dayIn, dayOut] = pair(today, today);
            const auto [monthIn, monthOut] = pair(month, today);
            const auto [spanIn, spanOut] = pair(span.from, span.to);
            // Null when the request names no period; a period without entries gives 0.
            const Json periodIn = span.named ? Json(kassaMoney(spanIn)) : Json();
            const Json periodOut = span.named ? Json(kassaMoney(spanOut)) : Json();
            const char* code = demoCurrencyCode(q.currencyId);
            if (income)
                return Reply::json(200, Json{{"total_income", kassaMoney(totalIn)},
                                             {"daily_income", kassaMoney(dayIn)},
                                             {"monthly_income", kassaMoney(monthIn)},
                                             {"period_income", periodIn},
                                             {"currency_code", code}});
            // The service's own spelling: "expence" in the total and daily keys, "expense" in the others.
            return Reply::json(200, Json{{"total_expence", kassaMoney(totalOut)},
                                         {"total_income", kassaMoney(totalIn)},
                                         {"balance", kassaMoney(totalIn - totalOut)},
                                         {"daily_expence", kassaMoney(dayOut)},
                                         {"daily_income", kassaMoney(dayIn)},
                                         {"monthly_expense", kassaMoney(monthOut)},
                                         {"monthly_income", kassaMoney(monthIn)},
                                         {"period_expense", periodOut},
                                         {"period_income", periodIn},
                                         {"currency_code", code}});
        });
        route("GET", records + u"/categories-summary"_s,
              [reg, income](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                  KassaQuery q = kassaQueryOf(r, shop, income);
                  // The summary splits the whole of a kind, so filters by payment group and
                  // category are dropped.
                  q.paymentGroup.clear();
                  q.categoryId = 0;
                  if (auto refused = kassaSpanOf(r, w.ledger.today(), q.span)) return *refused;
                  const QList<const DemoKassaEntry*> found = kassaFind(*reg, q);
                  DemoCents total = 0;
                  for (const DemoKassaEntry* e : found) total += e->amount;
                  Json list = Json::array();
                  for (const KassaShare& s : kassaShares(found)) {
                      const DemoKassaCategory c = kassaCategoryOf(*reg, s.categoryId);
                      Json row = Json::object();
                      // The service leaves the id out of the largest row; the program finds it by
                      // name in the chart.
                      if (!list.empty()) row["category_id"] = s.categoryId;
                      row["name"] = kassaU8(c.name);
                      row["amount"] = kassaMoney(s.amount);
                      // The share is taken of the total over all categories, computed before this
                      // loop.
                      row["percent"] = kassaPercent(s.amount, total);
                      row["color"] = kassaTextOrNull(c.color);
                      list.push_back(row);
                  }
                  // The last day of the period, or today for all time, which has no end.
                  const QDate anchor = q.span.to.value_or(w.ledger.today());
                  const std::string message =
                      found.isEmpty()
                          ? demoText(r, "За этот период записей нет", "Bu davrda yozuvlar yo'q")
                          : demoText(r, "Записей за период: ", "Davrdagi yozuvlar: ") + std::to_string(found.size());
                  return Reply::json(
                      200, Json{{"summaryDate", kassaU8(anchor.toString(u"dd.MM.yyyy"_s))},
                                {"totalAmount", kassaMoney(total)},
                                {"totalCurrency", q.currencyId == demoSumId ? "so'm" : demoCurrencyCode(q.currencyId)},
                                {"summaryMessage", message},
                                {"categories", list}});
              });
        route("GET", records + u"/chart"_s, [reg, income](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
            KassaQuery q = kassaQueryOf(r, shop, income);
            // Drops the same filters as the summary, so both give the same totals for one period
            // and currency. The chart adds the id and the number of entries to every row, and the
            // bounds of the period.
            q.paymentGroup.clear();
            q.categoryId = 0;
            if (auto refused = kassaSpanOf(r, w.ledger.today(), q.span)) return *refused;
            const QList<const DemoKassaEntry*> found = kassaFind(*reg, q);
            DemoCents total = 0;
            for (const DemoKassaEntry* e : found) total += e->amount;
            Json list = Json::array();
            for (const KassaShare& s : kassaShares(found)) {
                const DemoKassaCategory c = kassaCategoryOf(*reg, s.categoryId);
                list.push_back(Json{{"category_id", s.categoryId},
                                    {"category_name", kassaU8(c.name)},
                                    {"amount", kassaMoney(s.amount)},
                                    {"percentage", kassaPercent(s.amount, total)},
                                    {"color", kassaTextOrNull(c.color)},
                                    {"transaction_count", s.count}});
            }
            const auto [from, to] = kassaBounds(q.span, found, w.ledger.today());
            const QString period = r.queryValue(u"period"_s);
            // Answers "all_time" when no period was asked for, since the figures then cover all
            // time.
            return Reply::json(200, Json{{"period", kassaU8(period.isEmpty() ? u"all_time"_s : period)},
                                         {"from", kassaU8(from)},
                                         {"to", kassaU8(to)},
                                         {"total_amount", kassaMoney(total)},
                                         {"total_transactions", found.size()},
                                         {"currency_code", demoCurrencyCode(q.currencyId)},
                                         {"categories", list}});
        });

        // ---- Categories of the kind ----
        route("GET", income ? categories : categories + u"/expences"_s,
              [reg, income](DemoWorld&, DemoShop& shop, const Request&, qint64) {
                  // For expenses this list is read under the extra segment "/expences", while
                  // POST, PATCH and DELETE use the plain path for both kinds.
                  Json list = Json::array();
                  for (const auto& [id, c] : reg->categories)
                      if (c.shopId == shop.id && c.income == income) list.push_back(kassaCategoryJson(c));
                  return Reply::json(200, Json{{"data", list}});
              });
        route("POST", categories, [reg, income](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
            if (!kassaMay(shop, income ? "add-cash-income-category" : "add-cash-expense-category",
                          "manage-cash-categories"))
                return kassaDenied(r);
            DemoKassaCategory c;
            c.shopId = shop.id;
            c.income = income;
            // The 0 stands for no category of its own: the name is then required and compared with
            // every category of the shop and kind.
            if (auto refused = kassaReadCategory(r, *reg, shop, income, 0, c)) return *refused;
            const DemoKassaCategory& saved = reg->addCategory(c);
            return Reply::json(201, Json{{"message", demoText(r, "Категория создана", "Kategoriya yaratildi")},
                                         {"category", kassaCategoryJson(saved)}});
        });
        route("PATCH", categories + u"/{categoryId}"_s,
              [reg, income](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                  const std::optional<qint64> id = demoId(r.params.value(u"categoryId"_s));
                  if (!id || !reg->category(shop.id, income, *id))
                      return demoMessage(r, 404, "Категория не найдена", "Kategoriya topilmadi");
                  if (!kassaMay(shop, income ? "edit-cash-income-category" : "edit-cash-expense-category",
                                "manage-cash-categories"))
                      return kassaDenied(r);
                  // Starts from the stored category, so what the body leaves out stays as it is,
                  // and a refusal changes nothing.
                  DemoKassaCategory c = reg->categories.at(*id);
                  if (auto refused = kassaReadCategory(r, *reg, shop, income, *id, c)) return *refused;
                  reg->categories[*id] = c;
                  return Reply::json(200, Json{{"message", demoText(r, "Категория обновлена", "Kategoriya yangilandi")},
                                               {"category", kassaCategoryJson(c)}});
              });
        route("DELETE", categories + u"/{categoryId}"_s,
              [reg, income](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                  const std::optional<qint64> id = demoId(r.params.value(u"categoryId"_s));
                  if (!id || !reg->category(shop.id, income, *id))
                      return demoMessage(r, 404, "Категория не найдена", "Kategoriya topilmadi");
                  if (!kassaMay(shop, income ? "delete-cash-income-category" : "delete-cash-expense-category",
                                "manage-cash-categories"))
                      return kassaDenied(r);
                  // Entries hold only the category's id, so one still in use can't go. A single
                  // entry is enough to refuse.
                  for (const auto& [eid, e] : reg->entries)
                      if (e.categoryId == *id)
                          return demoMessage(r, 422, "В категории есть записи, её нельзя удалить",
                                             "Kategoriyada yozuvlar bor, uni o'chirib bo'lmaydi");
                  reg->categories.erase(*id);
                  return Reply::json(200, Json{{"message", demoText(r, "Категория удалена", "Kategoriya o'chirildi")}});
              });
    }

    // ---- The balance over time: a week or a month by day, a year by month ----
    route("GET", base + u"/cash-register/timeline"_s, [reg](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        const QString period = r.queryValue(u"period"_s);
        QDate anchor = QDate::fromString(r.queryValue(u"date"_s), u"yyyy-MM-dd"_s);
        if (!anchor.isValid()) anchor = w.ledger.today();
        QDate from, to;
        if (period == u"week") {
            from = anchor.addDays(1 - anchor.dayOfWeek());
            to = from.addDays(6);
        } else if (period == u"month") {
            from = QDate(anchor.year(), anchor.month(), 1);
            // The day before the first of the next month is the last day of this one, whatever its
            // length, leap years included.
            to = from.addMonths(1).addDays(-1);
        } else if (period == u"year") {
            from = QDate(anchor.year(), 1, 1);
            to = QDate(anchor.year(), 12, 31);
        } else
            return demoInvalid(r, "period", "Неизвестный период", "Noma'lum davr");
        const qint64 currency = demoId(r.queryValue(u"currency_id"_s)).value_or(shop.mainCurrency);
        const bool byMonth = period == u"year";
        // Turns a day into the key of its bucket: the month for a year's timeline, otherwise the
        // day. The list of keys and the sums must both use it, or the sums won't be found.
        const auto keyOf = [byMonth](const QDate& d) { return d.toString(byMonth ? u"yyyy-MM"_s : u"yyyy-MM-dd"_s); };
        QList<QString> keys;
        // Every day or month of the period gets a key, with or without entries. Months are stepped
        // from the first of January, so no step is cut short by a shorter month.
        for (QDate d = from; d <= to; d = byMonth ? d.addMonths(1) : d.addDays(1)) keys << keyOf(d);
        QHash<QString, QPair<DemoCents, DemoCents>> sums;
        // Becomes the balance before the period: entries older than from go in here, and those
        // after to are left out altogether.
        DemoCents running = 0;
        for (const auto& [id, e] : reg->entries) {
            if (e.shopId != shop.id || e.currencyId != currency) continue;
            const QDate d = kassaDay(e.at);
            const DemoCents signedAmount = e.income ? e.amount : -e.amount;
            if (d < from)
                running += signedAmount;
            else if (d <= to)
                (e.income ? sums[keyOf(d)].first : sums[keyOf(d)].second) += e.amount;
        }
        Json buckets = Json::array();
        for (const QString& key : keys) {
            // A key without entries gives a pair of zeros, so its bucket repeats the balance
            // before it.
            const auto [in, out] = sums.value(key);
            // Goes by the order of the keys, oldest first. With 10 000 hundredths carried in, 5
            // 000 of income and 2 000 of expense give 13 000, answered as 130.
            running += in - out;
            buckets.push_back(Json{{"date", kassaU8(key)},
                                   {"income", kassaMoney(in)},
                                   {"expense", kassaMoney(out)},
                                   {"net", kassaMoney(in - out)},
                                   {"running_balance", kassaMoney(running)}});
        }
        return Reply::json(200, Json{{"period", kassaU8(period)},
                                     {"from", kassaU8(kassaApiDay(from))},
                                     {"to", kassaU8(kassaApiDay(to))},
                                     {"currency_code", demoCurrencyCode(currency)},
                                     {"buckets", buckets}});
    });

    // ---- The shop-wide switches, and the records made before one was on ----
    route("PATCH", base + u"/kassa-sync"_s, [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        // Asks for the role itself and not for a right, so no permission lets a seller change
        // these switches.
        if (shop.role.toUpper() != u"OWNER"_s) return kassaOwnerOnly(r);
        const Json body = r.json();
        const std::optional<bool> repayments = kassaSwitch(body, "repayments_enabled");
        const std::optional<bool> chiqim = kassaSwitch(body, "supplier_chiqim_enabled");
        const bool sent =
            body.is_object() && (body.contains("repayments_enabled") || body.contains("supplier_chiqim_enabled"));
        // Both values are checked before either is stored, so one bad value leaves both switches
        // as they were. A body with neither key is refused too.
        if (!sent || (body.contains("repayments_enabled") && !repayments) ||
            (body.contains("supplier_chiqim_enabled") && !chiqim))
            return demoInvalid(r, "repayments_enabled", "Неверное значение настройки", "Sozlama qiymati noto'g'ri");
        // Turned on, a switch takes what is recorded from now on; left on, it keeps its moment.
        const qint64 now = w.ledger.nowSecs();
        // Turned on at second 1000 and sent on again at 2000, the switch keeps 1000. Turned off
        // and on again at 3000 it starts from 3000, and what was recorded while it was off comes
        // in only by a backfill.
        if (repayments)
            shop.kassaRepaymentsSince = *repayments ? (shop.kassaRepaymentsSince ? shop.kassaRepaymentsSince : now) : 0;
        if (chiqim)
            shop.kassaSupplierPaymentsSince =
                *chiqim ? (shop.kassaSupplierPaymentsSince ? shop.kassaSupplierPaymentsSince : now) : 0;
        return Reply::json(
            200, Json{{"message", demoText(r, "Сохранено", "Saqlandi")}, {"data", demoKassaSyncSettings(shop)}});
    });
    route("POST", base + u"/kassa-sync/backfill/{kind}"_s,
          [reg, suppliers](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
              if (shop.role.toUpper() != u"OWNER"_s) return kassaOwnerOnly(r);
              const QString kind = r.params.value(u"kind"_s);
              // Counts only what this call adds. While a switch is on, the wrapper has already
              // brought in its newer records, so they aren't in this number.
              int synced = 0;
              // A since of 0 takes records of any age, and the switch needn't be on. Ids already
              // taken are passed over, so a second call with nothing new answers 0.
              if (kind == u"repayments")
                  synced = kassaTakeRepayments(*reg, w, shop, 0, demoLanguage(r));
              else if (kind == u"supplier-chiqim")
                  synced = kassaTakeSupplierPayments(*reg, *suppliers, shop, 0, demoLanguage(r));
              else
                  return demoMessage(r, 404, "Неизвестный вид записей", "Noma'lum yozuv turi");
              return Reply::json(200, Json{{"message", demoText(r, "Готово", "Tayyor")}, {"synced", synced}});
          });
    // The caller gets the same register that the handlers use, so changes on either side are seen
    // by the other.
    return reg;
}

}  // namespace devserver

/*
 * Holds the whole state of the demo service: accounts, shops and the ledger of clients, debts and
 * repayments, and writes it to one JSON file. A new world seeds itself from fixed seeds, and
 * restore reads a file into such a world before replacing the present one. Ledger changes go
 * through change or changeClient, which raise a revision and mark what must be worked out or
 * written again. Commit compares revision and text to skip needless writes. Other features hang
 * their own records on with keepPart, and these travel as named texts inside the same file.
 */
#include "devserver/demo/world.h"

#include "core/time/clock.h"
#include "devserver/demo/accounts.h"
#include "devserver/demo/auth.h"
#include "devserver/demo/orders_inbox.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QUuid>

#include "shared/models/json_io.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// Restore refuses a file with a different number. Fields added later are read with a default
// instead, so raising this number makes existing files unreadable.
constexpr int savedWorldVersion = 1;

// The last value marks a unit as the system's own; the owned shop adds its own units after these
// with false there.
QList<DemoUnit> seededSystemUnits() {
    return {{demoPieceUnitId, u"dona"_s, u"dona"_s, true},
            {demoKilogramUnitId, u"kilogramm"_s, u"kg"_s, true},
            {demoLitreUnitId, u"litr"_s, u"l"_s, true},
            {demoMetreUnitId, u"metr"_s, u"m"_s, true},
            {demoBoxUnitId, u"quti"_s, QString(), true}};
}

// Rights that are off are written out as false, not left away. They are saved with the shop, so a
// change here reaches newly seeded worlds and not one read from a file.
QList<QPair<QString, bool>> seededSellerRights() {
    return {{u"view-statistics"_s, true},
            {u"add-debt"_s, true},
            {u"add-repayment"_s, true},
            {u"edit-client"_s, true},
            {u"view-inventory"_s, true},
            {u"sell-from-stock"_s, true},
            {u"scan-to-sell"_s, true},
            {u"manage-cash-income"_s, true},
            {u"use-chats"_s, false},
            // The cash register in part: no charts, no deleting expenses, categories only added.
            {u"view-cash-statistics"_s, true},
            {u"view-cash-charts"_s, false},
            {u"add-cash-income"_s, true},
            {u"add-cash-expense"_s, true},
            {u"edit-cash-expense"_s, true},
            {u"delete-cash-expense"_s, false},
            {u"add-cash-expense-category"_s, true},
            // The employees list to look at, nothing to change there.
            {u"view-employees"_s, true}};
}

// QHash iterates in no fixed order: saved text must not change when the world did not.
template <class K, class V>
QList<K> sortedKeys(const QHash<K, V>& hash) {
    QList<K> keys = hash.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::string utf8(const QString& v) { return v.toStdString(); }
// Throws when the value is not a string. The readers count on that: restore catches it and refuses
// the file.
QString qstr(const Json& v) { return QString::fromStdString(v.get<std::string>()); }

Json idList(const QList<qint64>& ids) {
    Json list = Json::array();
    for (qint64 id : ids) list.push_back(id);
    return list;
}
QList<qint64> idsFrom(const Json& list) {
    QList<qint64> ids;
    for (const Json& v : list) ids.push_back(v.get<qint64>());
    return ids;
}

// Values that may be unset go out as null, so a reader can tell "no suggestion" from a currency
// id, and "no place" from a latitude of zero.
Json shopToJson(const DemoShop& shop) {
    Json units = Json::array();
    for (const DemoUnit& u : shop.units)
        units.push_back(
            Json{{"id", u.id}, {"name", utf8(u.name)}, {"short_name", utf8(u.shortName)}, {"system", u.system}});
    Json parties = Json::object();
    for (auto it = shop.partyCurrencies.begin(); it != shop.partyCurrencies.end(); ++it)
        parties[utf8(it.key())] = idList(*it);
    Json rights = Json::object();
    for (const auto& [key, on] : shop.permissions) rights[utf8(key)] = on;
    return Json{{"id", shop.id},
                {"name", utf8(shop.name)},
                {"address", utf8(shop.address)},
                {"phone", utf8(shop.phone)},
                {"role", utf8(shop.role)},
                {"main_currency", shop.mainCurrency},
                {"enabled", idList(shop.enabled)},
                {"suggested", shop.suggested ? Json(*shop.suggested) : Json()},
                {"party_currencies", parties},
                {"units", units},
                {"permissions", rights},
                {"created_by", shop.createdBy},
                {"lat", shop.latitude ? Json(*shop.latitude) : Json()},
                {"lng", shop.longitude ? Json(*shop.longitude) : Json()}};
}

// Keys read with at() must be present, and a missing one throws and fails the whole restore. A
// field added later needs a default instead, as the last three have.
DemoShop shopFromJson(const Json& j) {
    DemoShop shop;
    shop.id = j.at("id").get<qint64>();
    shop.name = qstr(j.at("name"));
    shop.address = qstr(j.at("address"));
    shop.phone = qstr(j.at("phone"));
    shop.role = qstr(j.at("role"));
    shop.mainCurrency = j.at("main_currency").get<qint64>();
    shop.enabled = idsFrom(j.at("enabled"));
    if (!j.at("suggested").is_null()) shop.suggested = j.at("suggested").get<qint64>();
    for (const auto& [key, ids] : j.at("party_currencies").items())
        shop.partyCurrencies.insert(QString::fromStdString(key), idsFrom(ids));
    for (const Json& u : j.at("units"))
        shop.units.push_back(
            {u.at("id").get<qint64>(), qstr(u.at("name")), qstr(u.at("short_name")), u.at("system").get<bool>()});
    for (const auto& [key, on] : j.at("permissions").items())
        shop.permissions.push_back({QString::fromStdString(key), on.get<bool>()});
    // A world saved before shops could be created has seeded shops only.
    shop.createdBy = j.value("created_by", qint64(0));
    // And one saved before shops had a place has them where none was set.
    if (j.contains("lat") && !j.at("lat").is_null()) shop.latitude = j.at("lat").get<double>();
    if (j.contains("lng") && !j.at("lng").is_null()) shop.longitude = j.at("lng").get<double>();
    return shop;
}

}  // namespace

// ---- DemoSaleLine, DemoSale ----

DemoCents DemoSaleLine::amount() const {
    // The price is in hundredths and the quantity may be a fraction, so the product is made in
    // doubles and rounded once at the end. Two pieces at 1250 with 5 percent off give 2500 * 95 /
    // 100 = 2375; halves are rounded away from zero.
    const double gross = quantity * static_cast<double>(unitPrice);
    return static_cast<DemoCents>(std::llround(gross * (100.0 - discountPercent) / 100.0));
}

// Adds the rounded lines rather than rounding one big sum, so the total equals what the lines
// show.
DemoCents DemoSale::total() const {
    DemoCents sum = 0;
    for (const DemoSaleLine& line : lines) sum += line.amount();
    return sum;
}

// The cost on a line is for its whole quantity, not for one piece. Lines read from worlds without
// costs have 0 there, so their full amount counts as profit.
DemoCents DemoSale::profit() const {
    DemoCents sum = 0;
    for (const DemoSaleLine& line : lines) sum += line.amount() - line.cost;
    return sum;
}

// ---- DemoLedger ----

DemoLedgerData& DemoLedger::change() {
    // The revision goes up when the data is handed out, before the caller writes. A caller must
    // finish its writing before the ledger is next saved: a later write through the same reference
    // would not be noticed.
    ++revision_;
    return d_;
}

// To be used instead of change() when a client or its entries are altered. It marks the client's
// totals and its saved book as out of date; with plain change() both caches would go on serving
// the old state.
DemoLedgerData& DemoLedger::changeClient(qint64 clientId) {
    stale_.insert(clientId);
    unsaved_.insert(clientId);
    return change();
}

const DemoClient* DemoLedger::client(qint64 id) const {
    const auto it = d_.clients.find(id);
    return it == d_.clients.end() ? nullptr : &it->second;
}

const DemoClient* DemoLedger::client(qint64 shopId, qint64 id) const {
    // A client of another shop is answered as if it did not exist, which keeps one shop's requests
    // away from another's book.
    const DemoClient* c = client(id);
    return c && c->shopId == shopId ? c : nullptr;
}

const DemoEntry* DemoLedger::entry(qint64 id) const {
    const auto it = d_.entries.find(id);
    return it == d_.entries.end() ? nullptr : &it->second;
}

// The last second is taken from the next day's start, so days that are an hour longer or shorter
// when the clocks change come out right too.
qint64 DemoLedger::clampIntoDay(qint64 secs, const QDate& day) {
    const qint64 first = day.startOfDay().toSecsSinceEpoch();
    const qint64 last = day.addDays(1).startOfDay().toSecsSinceEpoch() - 1;
    return std::clamp(secs, first, last);
}

// With a pinned day the time still runs inside that day but stops at its borders: once the real
// clock has passed the day, this answers its last second.
qint64 DemoLedger::nowSecs() const {
    const qint64 wall = Clock::system().nowMs() / 1000;
    return pinned_ ? clampIntoDay(wall, *pinned_) : wall;
}

QDate DemoLedger::today() const {
    // Asked for every client of a list: the calendar is looked at once a minute.
    const qint64 secs = nowSecs();
    // A day begins on a whole minute, so a date found for one minute holds until that minute ends.
    // The two fields change together, or the old date would be served for the new minute.
    if (secs / 60 != todayMinute_) {
        todayMinute_ = secs / 60;
        today_ = QDateTime::fromSecsSinceEpoch(secs).date();
    }
    return today_;
}

namespace {

// Works in passes: sum per currency, take off what repayments name, spread the rest over the
// oldest debts, then look at deadlines. With an old debt of 100, a newer one of 50 and a repayment
// of 70 naming the newer, 50 settles that one and 20 goes to the old, which still owes 80.
DemoClientTotals totalsOf(const DemoLedgerData& d, qint64 clientId, const QDate& today) {
    DemoClientTotals t;
    QList<const DemoEntry*> debts;
    QList<const DemoEntry*> repayments;
    for (qint64 id : d.entriesOf.value(clientId)) {
        const auto it = d.entries.find(id);
        // A cancelled entry counts as absent. A repayment that names a cancelled debt does not
        // find it among the unpaid and goes to the other debts in full.
        if (it == d.entries.end() || it->second.cancelled) continue;
        const DemoEntry& e = it->second;
        DemoCurrencyTotals& sum = t.byCurrency[e.currencyId];
        (e.debt ? sum.debts : sum.repayments) += e.amount;
        (e.debt ? debts : repayments).push_back(&e);
        // With equal times the entry listed later wins. A till sale's payments carry the same
        // second as its debt and come after it, so the last action is then the payment.
        if (e.at >= t.lastActionAt) {
            t.lastActionAt = e.at;
            t.lastActionDebt = e.debt;
        }
    }
    // The id decides between equal times, so the order in which debts are settled does not depend
    // on the sort.
    const auto byDate = [](const DemoEntry* a, const DemoEntry* b) {
        return a->at != b->at ? a->at < b->at : a->id < b->id;
    };
    std::sort(debts.begin(), debts.end(), byDate);
    for (const DemoEntry* e : debts) t.unpaid.insert(e->id, e->amount);
    // What a repayment does not settle of the debt it names goes to the oldest debts.
    QHash<qint64, DemoCents> pool;
    for (const DemoEntry* r : repayments) {
        DemoCents left = r->amount;
        const auto named = t.unpaid.find(r->paysDebt);
        // The named debt must be in the repayment's own currency; sums of different currencies are
        // never set off against each other. When the check fails, the whole amount goes to the
        // pool of the repayment's currency.
        if (r->paysDebt != 0 && named != t.unpaid.end() && d.entries.at(r->paysDebt).currencyId == r->currencyId) {
            const DemoCents take = std::min(left, *named);
            *named -= take;
            left -= take;
        }
        pool[r->currencyId] += left;
    }
    // Oldest first, each debt takes what it can from its currency's pool. What is still in the
    // pool after the last debt is an overpayment; it is not listed here and shows as the
    // difference between the two sums in byCurrency.
    for (const DemoEntry* e : debts) {
        DemoCents& left = pool[e->currencyId];
        DemoCents& owed = t.unpaid[e->id];
        const DemoCents take = std::min(left, owed);
        owed -= take;
        left -= take;
    }
    std::optional<QDate> firstOverdue;
    for (const DemoEntry* e : debts) {
        // Settled debts leave the list, so unpaid ends with debts that still owe something, and a
        // paid debt's deadline is not looked at.
        if (t.unpaid.value(e->id) <= 0) {
            t.unpaid.remove(e->id);
            continue;
        }
        if (!e->due) continue;
        // The earliest deadline of an unpaid debt, which may already have passed.
        if (!t.nearestDeadline || *e->due < *t.nearestDeadline) t.nearestDeadline = e->due;
        // A debt due today is not overdue yet.
        if (*e->due < today && (!firstOverdue || *e->due < *firstOverdue)) firstOverdue = e->due;
    }
    if (firstOverdue) {
        t.overdue = true;
        // Counted from the oldest missed deadline: due on the 1st and seen on the 4th gives 3
        // days.
        t.overdueDays = static_cast<int>(firstOverdue->daysTo(today));
    }
    return t;
}

}  // namespace

// Works totals out when they are asked for and keeps them until the client changes or the day
// turns. The answer refers to the cache itself, so it should be copied if it is needed past
// another call or a change.
const DemoClientTotals& DemoLedger::totals(qint64 clientId) const {
    const QDate day = today();
    if (day != totalsDay_) {
        // Overdue days move with the calendar.
        totals_.clear();
        stale_.clear();
        totalsDay_ = day;
    }
    auto it = totals_.find(clientId);
    if (it == totals_.end() || stale_.contains(clientId)) {
        // The mark is taken off along with storing the new totals; left on, the client would be
        // worked out again at each call.
        stale_.remove(clientId);
        it = totals_.insert(clientId, totalsOf(d_, clientId, day));
    }
    return *it;
}

DemoClient& DemoLedger::addClient(DemoClient client) {
    // A new client still has id 0 here, so this call marks 0 and raises the revision. The real id
    // is marked further down, once it is known.
    DemoLedgerData& d = changeClient(client.id);
    if (client.id == 0) client.id = d.nextClientId;
    // Keeps the counter ahead of ids given from outside. With the counter at 10, a client added as
    // 50 moves it to 51, and one added as 5 leaves it at 10.
    d.nextClientId = std::max(d.nextClientId, client.id + 1);
    stale_.insert(client.id);
    unsaved_.insert(client.id);
    return d.clients[client.id] = std::move(client);
}

// Takes an entry with id 0, which gets the next number, or with an id not yet used. It lands in
// the client's list in the order of adding, and the client's book is saved in that order. Client 0
// is the list for walk-in sales.
DemoEntry& DemoLedger::addEntry(DemoEntry entry) {
    DemoLedgerData& d = changeClient(entry.clientId);
    if (entry.id == 0) entry.id = d.nextEntryId;
    d.nextEntryId = std::max(d.nextEntryId, entry.id + 1);
    d.entriesOf[entry.clientId].push_back(entry.id);
    return d.entries[entry.id] = std::move(entry);
}

void DemoLedger::removeClient(qint64 id) {
    DemoLedgerData& d = changeClient(id);
    // take() removes the client's list and hands it over, so the entries can be erased while
    // walking through it.
    for (qint64 entryId : d.entriesOf.take(id)) d.entries.erase(entryId);
    std::erase_if(d.sales, [id](const auto& s) { return s.second.clientId == id; });
    std::erase_if(d.orders, [id](const auto& o) { return o.second.clientId == id; });
    std::erase_if(d.smsActions, [id](const auto& a) { return a.second.clientId == id; });
    std::erase_if(d.reports, [id](const auto& r) { return r.second.clientId == id; });
    // Sales, orders, SMS notices and reports of the client are erased above; a folder stays and
    // loses the member.
    for (auto& [folderId, folder] : d.folders) folder.clients.remove(id);
    d.clients.erase(id);
    // Drops both caches as well, or a later client with this id could be answered with the old
    // totals and book.
    totals_.remove(id);
    books_.remove(id);
}

// ---- the ledger's saved form ----

namespace {

std::string ledgerText(const QString& v) { return v.toStdString(); }
QString ledgerString(const Json& j, const char* key) { return QString::fromStdString(j.at(key).get<std::string>()); }

// Null stands for "not set", which keeps an unset flag or number apart from false and 0.
Json savedOptionalJson(const std::optional<bool>& v) { return v ? Json(*v) : Json(); }
Json savedOptionalJson(const std::optional<qint64>& v) { return v ? Json(*v) : Json(); }
Json savedOptionalJson(const std::optional<double>& v) { return v ? Json(*v) : Json(); }
Json savedDateJson(const std::optional<QDate>& v) { return v ? Json(ledgerText(v->toString(Qt::ISODate))) : Json(); }
// An invalid date is saved as null and read back as an invalid date, so a report without a period
// survives the round trip.
Json savedDateJson(const QDate& v) { return v.isValid() ? savedDateJson(std::optional<QDate>(v)) : Json(); }

// The key itself must be there; null means not set, while a missing key throws and fails the
// restore.
template <class T>
std::optional<T> savedOptionalFrom(const Json& j, const char* key) {
    const Json& v = j.at(key);
    if (v.is_null()) return std::nullopt;
    return v.get<T>();
}
std::optional<QDate> savedDateFrom(const Json& j, const char* key) {
    const Json& v = j.at(key);
    if (v.is_null()) return std::nullopt;
    const QDate date = QDate::fromString(QString::fromStdString(v.get<std::string>()), Qt::ISODate);
    // A text that is no date is treated as a damaged file rather than as "no date", so a deadline
    // cannot get lost without notice.
    if (!date.isValid()) throw std::runtime_error("bad date");
    return date;
}

Json savedLineJson(const DemoSaleLine& l) {
    return Json{{"label", ledgerText(l.label)}, {"quantity", l.quantity},        {"unit", ledgerText(l.unitName)},
                {"price", l.unitPrice},         {"discount", l.discountPercent}, {"cost", l.cost}};
}
QList<DemoSaleLine> savedLinesFrom(const Json& list) {
    QList<DemoSaleLine> lines;
    // Worlds saved before sales kept their costs have none.
    for (const Json& l : list)
        lines.push_back({ledgerString(l, "label"), l.at("quantity").get<double>(), ledgerString(l, "unit"),
                         l.at("price").get<DemoCents>(), l.at("discount").get<double>(),
                         l.value("cost", DemoCents(0))});
    return lines;
}
Json savedLinesJson(const QList<DemoSaleLine>& lines) {
    Json list = Json::array();
    for (const DemoSaleLine& l : lines) list.push_back(savedLineJson(l));
    return list;
}

Json savedClientJson(const DemoClient& c) {
    Json limits = Json::object();
    // JSON object keys are text, so the currency id is written as digits and turned back with
    // stoll on reading.
    for (auto it = c.debtLimits.begin(); it != c.debtLimits.end(); ++it) limits[std::to_string(it.key())] = *it;
    return Json{
        {"id", c.id},
        {"shop", c.shopId},
        {"name", ledgerText(c.name)},
        {"phone", ledgerText(c.phone)},
        {"address", ledgerText(c.address)},
        {"about", ledgerText(c.about)},
        {"locale", ledgerText(c.localeId)},
        {"lat", savedOptionalJson(c.latitude)},
        {"lng", savedOptionalJson(c.longitude)},
        {"image", ledgerText(c.imageUrl)},
        {"sms", c.sendingSms},
        {"telegram", c.sendingTelegram},
        {"chat", ledgerText(c.telegramChatId)},
        {"blocked", c.blocked},
        {"limits", limits},
        {"currency", savedOptionalJson(c.preferredCurrencyId)},
        {"multi", c.showMultiBalance},
        {"multi_sms", c.sendMultipleBalancesInSms},
        {"created", c.createdAt},
        {"updated", c.updatedAt},
        {"purchase", c.lastPurchaseAt},
        {"user", c.linkedUserId},
        {"target", savedOptionalJson(c.targetShopId)},
        {"accept", savedOptionalJson(c.acceptTransactions)},
        {"income", savedOptionalJson(c.incomeEnabled)},
        {"expense", savedOptionalJson(c.expenseEnabled)},
        {"request", c.pendingRequest ? Json::array({c.pendingRequest->first, c.pendingRequest->second}) : Json()},
        {"request_status", ledgerText(c.lastRequestStatus)}};
}

// Reads the same short keys that savedClientJson writes, all of them required. A field added to
// clients later needs value() with a default here, or worlds already on disk will no longer open.
DemoClient savedClientFrom(const Json& j) {
    DemoClient c;
    c.id = j.at("id").get<qint64>();
    c.shopId = j.at("shop").get<qint64>();
    c.name = ledgerString(j, "name");
    c.phone = ledgerString(j, "phone");
    c.address = ledgerString(j, "address");
    c.about = ledgerString(j, "about");
    c.localeId = ledgerString(j, "locale");
    c.latitude = savedOptionalFrom<double>(j, "lat");
    c.longitude = savedOptionalFrom<double>(j, "lng");
    c.imageUrl = ledgerString(j, "image");
    c.sendingSms = j.at("sms").get<bool>();
    c.sendingTelegram = j.at("telegram").get<bool>();
    c.telegramChatId = ledgerString(j, "chat");
    c.blocked = j.at("blocked").get<bool>();
    for (const auto& [currency, amount] : j.at("limits").items())
        c.debtLimits.insert(std::stoll(currency), amount.get<qint64>());
    c.preferredCurrencyId = savedOptionalFrom<qint64>(j, "currency");
    c.showMultiBalance = j.at("multi").get<bool>();
    c.sendMultipleBalancesInSms = j.at("multi_sms").get<bool>();
    c.createdAt = j.at("created").get<qint64>();
    c.updatedAt = j.at("updated").get<qint64>();
    c.lastPurchaseAt = j.at("purchase").get<qint64>();
    c.linkedUserId = j.at("user").get<qint64>();
    c.targetShopId = savedOptionalFrom<qint64>(j, "target");
    c.acceptTransactions = savedOptionalFrom<bool>(j, "accept");
    c.incomeEnabled = savedOptionalFrom<bool>(j, "income");
    c.expenseEnabled = savedOptionalFrom<bool>(j, "expense");
    if (const Json& r = j.at("request"); !r.is_null()) c.pendingRequest = {r.at(0).get<bool>(), r.at(1).get<bool>()};
    c.lastRequestStatus = ledgerString(j, "request_status");
    return c;
}

// An entry as a positional array (sixty thousand of them in the big shop: no key names), in the
// order: id, debt, currency, amount, note, at, due, cancelled, cancelled at, pays, payment,
// seller, images, voice, sale, sms, return (absent in worlds saved before returns were told
// apart). Its shop and client are the book's.
Json savedEntryJson(const DemoEntry& e) {
    // The reader finds fields by position, so a new one can be added at the end only, and
    // savedEntryFrom must check the size before reading it.
    Json images = Json::array();
    for (qint64 id : e.imageIds) images.push_back(id);
    return Json::array({e.id, e.debt, e.currencyId, e.amount, ledgerText(e.note), e.at, savedDateJson(e.due),
                        e.cancelled, e.cancelledAt, e.paysDebt, ledgerText(e.paymentType), ledgerText(e.sellerName),
                        images, e.voiceId, e.saleId, ledgerText(e.smsStatus), e.returnId});
}

// Shop and client are not in the array; they come from the client passed in. For a walk-in entry
// the caller passes a blank client with only the shop set, so the entry gets client id 0.
DemoEntry savedEntryFrom(const Json& j, const DemoClient& c) {
    const auto text = [&j](std::size_t i) { return QString::fromStdString(j.at(i).get<std::string>()); };
    DemoEntry e;
    e.id = j.at(0).get<qint64>();
    e.shopId = c.shopId;
    e.clientId = c.id;
    e.debt = j.at(1).get<bool>();
    e.currencyId = j.at(2).get<qint64>();
    e.amount = j.at(3).get<DemoCents>();
    e.note = text(4);
    e.at = j.at(5).get<qint64>();
    if (!j.at(6).is_null()) {
        e.due = QDate::fromString(text(6), Qt::ISODate);
        if (!e.due->isValid()) throw std::runtime_error("bad date");
    }
    e.cancelled = j.at(7).get<bool>();
    e.cancelledAt = j.at(8).get<qint64>();
    e.paysDebt = j.at(9).get<qint64>();
    e.paymentType = text(10);
    e.sellerName = text(11);
    for (const Json& id : j.at(12)) e.imageIds.push_back(id.get<qint64>());
    e.voiceId = j.at(13).get<qint64>();
    e.saleId = j.at(14).get<qint64>();
    e.smsStatus = text(15);
    // Arrays of 16 values come from worlds without this field, and their entries keep the default.
    if (j.size() > 16) e.returnId = j.at(16).get<qint64>();
    return e;
}

Json savedSaleJson(const DemoSale& s) {
    return Json{{"id", s.id},
                {"shop", s.shopId},
                {"client", s.clientId},
                {"currency", s.currencyId},
                {"name", ledgerText(s.name)},
                {"lines", savedLinesJson(s.lines)},
                {"paid", s.paid},
                {"payment", ledgerText(s.paymentType)},
                {"at", s.at},
                {"sheet", s.sheetId},
                {"receipt", s.receipt.toStdString()}};
}

DemoSale savedSaleFrom(const Json& j) {
    // Filled by position, so the values here must follow the order in which DemoSale declares its
    // fields. The two optional ones are set by name afterwards.
    DemoSale s{j.at("id").get<qint64>(),       j.at("shop").get<qint64>(), j.at("client").get<qint64>(),
               j.at("currency").get<qint64>(), ledgerString(j, "name"),    savedLinesFrom(j.at("lines")),
               j.at("paid").get<DemoCents>(),  ledgerString(j, "payment"), j.at("at").get<qint64>()};
    // Worlds saved before sales from sheets have neither.
    s.sheetId = j.value("sheet", qint64(0));
    s.receipt = QByteArray::fromStdString(j.value("receipt", std::string()));
    return s;
}

Json savedOrderJson(const DemoOrder& o) {
    return Json{{"id", o.id},
                {"shop", o.shopId},
                {"client", o.clientId},
                {"status", ledgerText(o.status)},
                {"note", ledgerText(o.note)},
                {"comment", ledgerText(o.comment)},
                {"payment", ledgerText(o.paymentType)},
                {"currency", o.currencyId},
                {"at", o.at},
                {"items", savedLinesJson(o.items)},
                {"sale", o.saleId},
                {"source", ledgerText(o.source)},
                {"buyer", ledgerText(o.buyerShop)},
                {"guest", ledgerText(o.guestName)},
                {"by", ledgerText(o.orderedBy)},
                {"phone", ledgerText(o.buyerPhone)},
                {"delivery", o.deliveryAt}};
}

DemoOrder savedOrderFrom(const Json& j) {
    DemoOrder o;
    o.id = j.at("id").get<qint64>();
    o.shopId = j.at("shop").get<qint64>();
    o.clientId = j.at("client").get<qint64>();
    o.status = ledgerString(j, "status");
    o.note = ledgerString(j, "note");
    o.comment = ledgerString(j, "comment");
    o.paymentType = ledgerString(j, "payment");
    o.currencyId = j.at("currency").get<qint64>();
    o.at = j.at("at").get<qint64>();
    o.items = savedLinesFrom(j.at("items"));
    o.saleId = j.at("sale").get<qint64>();
    // Worlds saved before orders from other shops and guests have none of these.
    o.source = QString::fromStdString(j.value("source", std::string()));
    o.buyerShop = QString::fromStdString(j.value("buyer", std::string()));
    o.guestName = QString::fromStdString(j.value("guest", std::string()));
    o.orderedBy = QString::fromStdString(j.value("by", std::string()));
    o.buyerPhone = QString::fromStdString(j.value("phone", std::string()));
    o.deliveryAt = j.value("delivery", qint64(0));
    return o;
}

Json savedFolderJson(const DemoFolder& f) {
    // The members are a set without a fixed order. Sorting them keeps the saved text equal as long
    // as the folder is.
    QList<qint64> members(f.clients.begin(), f.clients.end());
    std::sort(members.begin(), members.end());
    Json list = Json::array();
    for (qint64 id : members) list.push_back(id);
    return Json{{"id", f.id},
                {"shop", f.shopId},
                {"name", ledgerText(f.name)},
                {"icon", ledgerText(f.icon)},
                {"color", ledgerText(f.color)},
                {"sort", f.sortOrder},
                {"clients", list}};
}

DemoFolder savedFolderFrom(const Json& j) {
    DemoFolder f;
    f.id = j.at("id").get<qint64>();
    f.shopId = j.at("shop").get<qint64>();
    f.name = ledgerString(j, "name");
    f.icon = ledgerString(j, "icon");
    f.color = ledgerString(j, "color");
    f.sortOrder = j.at("sort").get<int>();
    for (const Json& id : j.at("clients")) f.clients.insert(id.get<qint64>());
    return f;
}

Json savedSmsActionJson(const DemoSmsAction& a) {
    return Json{{"id", a.id},
                {"shop", a.shopId},
                {"client", a.clientId},
                {"type", ledgerText(a.type)},
                {"title", ledgerText(a.title)},
                {"content", ledgerText(a.content)},
                {"status", ledgerText(a.status)},
                {"error", ledgerText(a.errorMessage)},
                {"debt", a.debtId},
                {"at", a.at},
                {"sent", a.sentAt},
                {"delivered", a.deliveredAt},
                {"cancelled", a.cancelledAt},
                {"failed", a.failedAt},
                {"scheduled", a.scheduledAt},
                {"attempts", a.attempts}};
}

DemoSmsAction savedSmsActionFrom(const Json& j) {
    DemoSmsAction a;
    a.id = j.at("id").get<qint64>();
    a.shopId = j.at("shop").get<qint64>();
    a.clientId = j.at("client").get<qint64>();
    a.type = ledgerString(j, "type");
    a.title = ledgerString(j, "title");
    a.content = ledgerString(j, "content");
    a.status = ledgerString(j, "status");
    a.errorMessage = ledgerString(j, "error");
    a.debtId = j.at("debt").get<qint64>();
    a.at = j.at("at").get<qint64>();
    a.sentAt = j.at("sent").get<qint64>();
    a.deliveredAt = j.at("delivered").get<qint64>();
    a.cancelledAt = j.at("cancelled").get<qint64>();
    a.failedAt = j.at("failed").get<qint64>();
    a.scheduledAt = j.at("scheduled").get<qint64>();
    a.attempts = j.at("attempts").get<int>();
    return a;
}

Json savedReportJson(const DemoReport& r) {
    return Json{{"id", r.id},
                {"shop", r.shopId},
                {"client", r.clientId},
                {"currency", r.currencyId},
                {"type", ledgerText(r.type)},
                {"format", ledgerText(r.format)},
                {"from", savedDateJson(r.from)},
                {"to", savedDateJson(r.to)},
                {"status", ledgerText(r.status)},
                {"at", r.at}};
}

DemoReport savedReportFrom(const Json& j) {
    DemoReport r;
    r.id = j.at("id").get<qint64>();
    r.shopId = j.at("shop").get<qint64>();
    r.clientId = j.at("client").get<qint64>();
    r.currencyId = j.at("currency").get<qint64>();
    r.type = ledgerString(j, "type");
    r.format = ledgerString(j, "format");
    r.from = savedDateFrom(j, "from").value_or(QDate());
    r.to = savedDateFrom(j, "to").value_or(QDate());
    r.status = ledgerString(j, "status");
    r.at = j.at("at").get<qint64>();
    return r;
}

// A std::map walks in order of id, so the list needs no sorting to give the same text each time.
template <class T, class F>
Json savedListJson(const std::map<qint64, T>& items, F toJson) {
    Json list = Json::array();
    for (const auto& [id, item] : items) list.push_back(toJson(item));
    return list;
}

template <class T, class F>
std::map<qint64, T> savedListFrom(const Json& list, F fromJson) {
    std::map<qint64, T> items;
    for (const Json& j : list) {
        T item = fromJson(j);
        // The id is copied before the item is moved, because the order in which the arguments of
        // emplace are evaluated is not fixed. Of two items with one id the first is kept.
        const qint64 id = item.id;
        items.emplace(id, std::move(item));
    }
    return items;
}

}  // namespace

// One client with its entries, in list order. An id in the list without an entry throws, since
// that would mean the two maps no longer agree.
QByteArray DemoLedger::bookText(const DemoClient& c) const {
    Json entries = Json::array();
    for (qint64 id : d_.entriesOf.value(c.id)) entries.push_back(savedEntryJson(d_.entries.at(id)));
    return QByteArray::fromStdString(Json{{"client", savedClientJson(c)}, {"entries", entries}}.dump());
}

QByteArray DemoLedger::savedText() const {
    // The revision tells whether anything was handed out for changing since the last call. If not,
    // the joined text is returned without a look at the clients.
    if (savedRevision_ == revision_) return saved_;
    // One book per client, kept as text until the client changes: a debt in a shop of ten
    // thousand clients writes one book again, not all of them.
    QByteArray text;
    text.reserve(saved_.size() + 4096);
    text += "{\"books\":[";
    bool first = true;
    for (const auto& [id, c] : d_.clients) {
        auto book = books_.find(id);
        // A book is written again when it is not cached yet or its client was marked. A change
        // made to a client without the mark would therefore be missing from the file.
        if (book == books_.end() || unsaved_.contains(id)) book = books_.insert(id, bookText(c));
        if (!first) text += ',';
        first = false;
        text += *book;
    }
    // Cleared after the loop has gone through the clients, so the marked ones have been written by
    // then. A mark left by a removed client disappears here too.
    unsaved_.clear();
    Json settings = Json::object();
    for (auto it = d_.smsSettings.begin(); it != d_.smsSettings.end(); ++it)
        settings[std::to_string(it.key())] =
            Json{{"before", it->beforeDeadline},  {"on", it->onDeadline},          {"after", it->afterDeadline},
                 {"days_to", it->daysToDeadline}, {"days_passed", it->daysPassed}, {"time", ledgerText(it->smsTime)}};
    // A walk-in sale's debt and payments belong to no client's book: kept apart, with their shop.
    Json walkIn = Json::array();
    for (qint64 id : d_.entriesOf.value(0)) {
        const DemoEntry& e = d_.entries.at(id);
        walkIn.push_back(Json::array({e.shopId, savedEntryJson(e)}));
    }
    // The counters under "next" are a plain array, and restore reads them by position: client,
    // entry, sale, order, folder, SMS notice, report. The order must stay the same on both sides.
    const Json rest{{"walk_in", walkIn},
                    {"sales", savedListJson(d_.sales, savedSaleJson)},
                    {"orders", savedListJson(d_.orders, savedOrderJson)},
                    {"folders", savedListJson(d_.folders, savedFolderJson)},
                    {"sms_actions", savedListJson(d_.smsActions, savedSmsActionJson)},
                    {"reports", savedListJson(d_.reports, savedReportJson)},
                    {"sms_settings", settings},
                    {"next", Json::array({d_.nextClientId, d_.nextEntryId, d_.nextSaleId, d_.nextOrderId,
                                          d_.nextFolderId, d_.nextSmsActionId, d_.nextReportId})}};
    QByteArray tail = QByteArray::fromStdString(rest.dump());
    tail[0] = ',';  // its "{" goes: the rest joins the books' object
    // Closes the list of books. With the tail's comma after it, the text reads
    // {"books":[...],"folders":...} and so on, a single object made without parsing the books
    // again.
    text += ']';
    text += tail;
    saved_ = std::move(text);
    savedRevision_ = revision_;
    return saved_;
}

// Builds a complete new set of data and swaps it in at the end. A throw on the way leaves the
// present ledger as it was.
void DemoLedger::restore(const Json& j) {
    DemoLedgerData d;
    QHash<qint64, QByteArray> books;
    for (const Json& book : j.at("books")) {
        DemoClient c = savedClientFrom(book.at("client"));
        if (d.clients.count(c.id)) throw std::runtime_error("a client twice");
        // This reference is used through the inner loop, which is fine as long as that loop adds
        // entries and no new key to entriesOf.
        QList<qint64>& ids = d.entriesOf[c.id];
        for (const Json& saved : book.at("entries")) {
            DemoEntry e = savedEntryFrom(saved, c);
            // Entry ids are unique over the whole ledger, not per client, so an id found in two
            // books also counts as a damaged file.
            if (!d.entries.emplace(e.id, e).second) throw std::runtime_error("an entry twice");
            ids.push_back(e.id);
        }
        // What was read is what would be written: no need to write the books again.
        books.insert(c.id, QByteArray::fromStdString(book.dump()));
        const qint64 id = c.id;
        d.clients.emplace(id, std::move(c));
    }
    // Worlds saved before walk-in entries were kept have none.
    for (const Json& saved : j.value("walk_in", Json::array())) {
        // Gives savedEntryFrom the shop to set; its id stays 0, which is the key the walk-in
        // entries are listed under.
        DemoClient walkIn;
        walkIn.shopId = saved.at(0).get<qint64>();
        DemoEntry e = savedEntryFrom(saved.at(1), walkIn);
        if (!d.entries.emplace(e.id, e).second) throw std::runtime_error("an entry twice");
        d.entriesOf[0].push_back(e.id);
    }
    d.sales = savedListFrom<DemoSale>(j.at("sales"), savedSaleFrom);
    d.orders = savedListFrom<DemoOrder>(j.at("orders"), savedOrderFrom);
    d.folders = savedListFrom<DemoFolder>(j.at("folders"), savedFolderFrom);
    d.smsActions = savedListFrom<DemoSmsAction>(j.at("sms_actions"), savedSmsActionFrom);
    d.reports = savedListFrom<DemoReport>(j.at("reports"), savedReportFrom);
    for (const auto& [shop, s] : j.at("sms_settings").items())
        d.smsSettings.insert(
            std::stoll(shop),
            DemoSmsSettings{s.at("before").get<bool>(), s.at("on").get<bool>(), s.at("after").get<bool>(),
                            s.at("days_to").get<int>(), s.at("days_passed").get<int>(), ledgerString(s, "time")});
    const Json& next = j.at("next");
    d.nextClientId = next.at(0).get<qint64>();
    d.nextEntryId = next.at(1).get<qint64>();
    d.nextSaleId = next.at(2).get<qint64>();
    d.nextOrderId = next.at(3).get<qint64>();
    d.nextFolderId = next.at(4).get<qint64>();
    d.nextSmsActionId = next.at(5).get<qint64>();
    d.nextReportId = next.at(6).get<qint64>();
    d_ = std::move(d);
    // The caches belong to the old data. Raising the revision keeps savedText from returning the
    // text from before, and the totals are dropped while the books just read take the place of the
    // old ones.
    ++revision_;
    totals_.clear();
    stale_.clear();
    books_ = std::move(books);
    unsaved_.clear();
}

// ---- the generated shops ----

namespace {

// A fixed pseudo-random sequence (splitmix64): the same seed gives the same shop everywhere.
class LedgerDice {
public:
    explicit LedgerDice(quint64 seed) : state_(seed) {}
    // A single sequence feeds the whole shop, so adding, removing or moving one draw changes
    // everything generated after it, not just the field in question.
    quint64 next() {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A limit of zero or less gives 0 without drawing, so it does not move the sequence on.
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<quint64>(n)); }
    // Draws a number from 0 to 99, so 0 percent never happens, 100 percent always does, and a draw
    // is used up either way.
    bool chance(int percent) { return below(100) < percent; }
    template <class T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }

private:
    quint64 state_;
};

const char* const seedMaleNames[] = {
    "Aziz",    "Bekzod", "Jasur",  "Sardor",  "Otabek", "Nodir", "Timur",   "Farrux",  "Xurshid", "Ulug'bek",
    "Javohir", "Bobur",  "Sanjar", "Islom",   "Rustam", "Anvar", "Dilshod", "Sherzod", "Akmal",   "Jamshid",
    "Laziz",   "Murod",  "Oybek",  "Shavkat", "Zafar",  "Hasan", "Husan",   "Alisher", "Behruz",  "Doston"};
const char* const seedFemaleNames[] = {
    "Dilnoza", "Gulnora", "Kamola",  "Lola",   "Madina",  "Shahnoza", "Umida",  "Zarina",    "Sevara",  "Nilufar",
    "Dildora", "Feruza",  "Mohira",  "Shoira", "Malika",  "Nodira",   "Barno",  "Gulchehra", "Hilola",  "Iroda",
    "Komila",  "Munisa",  "Nargiza", "Ozoda",  "Rayhona", "Sabina",   "Shahlo", "Yulduz",    "Zulfiya", "Mavluda"};
// The men's form; the women's adds "a".
const char* const seedSurnames[] = {"Karimov",    "Rahimov",  "Yusupov",    "Toshmatov", "Ergashev",    "Nazarov",
                                    "Abdullayev", "Xolmatov", "Qodirov",    "Mirzayev",  "Saidov",      "Sobirov",
                                    "Tursunov",   "Umarov",   "Haydarov",   "Jo'rayev",  "Normatov",    "Ismoilov",
                                    "Raxmonov",   "Aliyev",   "Olimov",     "Qosimov",   "Fayzullayev", "Hamidov",
                                    "Boboyev",    "Sultonov", "Yo'ldoshev", "Azimov",    "Mahmudov",    "Xasanov"};
const char* const seedPlaces[] = {"Chorsu",       "Yunusobod", "Chilonzor", "Sergeli",  "Olmazor",
                                  "Yakkasaroy",   "Mirobod",   "Bektemir",  "Qo'yliq",  "Uchtepa",
                                  "Shayxontohur", "Yashnobod", "Olmaliq",   "Chirchiq", "Yangiyo'l"};
// Repeated values weigh the choice, here and in the lists that follow. A new value also changes
// which one each draw picks, and so the seeded shops.
const char* const seedDebtNotes[] = {"Un 2 qop",
                                     "Shakar 10 kg",
                                     "Guruch 25 kg",
                                     "Yog' 5 l",
                                     "Choy, sovun",
                                     "Makaron 1 quti",
                                     "Tuxum 3 karobka",
                                     "Ichimliklar",
                                     "Nasiya",
                                     "",
                                     "",
                                     ""};
const char* const seedRepaymentNotes[] = {"Naqd", "Karta orqali", "Qisman to'lov", "Qarz to'landi", "", "", ""};
// Cash stands here twice, so two repayments in five are expected to be in cash.
const char* const seedPaymentTypes[] = {"cash", "cash", "card", "transfer", ""};
const char* const seedOperators[] = {"90", "91", "93", "94", "95", "97", "98", "99"};
const int seedDueDays[] = {7, 10, 14, 21, 30, 45, 60};

struct SeedProduct {
    const char* label;
    const char* unit;
    DemoCents price;  // UZS, in hundredths
    DemoCents cost;   // what one cost the shop
};
// Prices and costs are for one unit: a sack at 42000000 is 420000 so'm. seedTillSales takes the
// rows at index 1 and 4 directly, so a row put before them changes its sales.
const SeedProduct seedProducts[] = {{"Un oliy nav 50 kg", "qop", 42000000, 37500000},
                                    {"Shakar", "kg", 1400000, 1250000},
                                    {"Paxta yog'i 5 l", "dona", 9500000, 8200000},
                                    {"Guruch devzira", "kg", 2800000, 2300000},
                                    {"Ko'k choy 100 g", "dona", 1200000, 900000},
                                    {"Makaron", "kg", 1100000, 850000},
                                    {"Kir sovun", "dona", 600000, 450000},
                                    {"Tuxum 30 dona", "karobka", 4200000, 3600000}};

// An amount of the currency: whole thousands of so'm, or dollars with now and then cents.
DemoCents seedAmount(LedgerDice& dice, qint64 currencyId) {
    if (currencyId == demoSumId) {
        static const int thousands[] = {15, 25, 40, 60, 85, 120, 180, 250, 350, 500, 750, 1200, 2000, 3500};
        // The picked amount is varied by a factor from 0.5 to 1.5. From 40 with a draw of 7 comes
        // 40 * 12 / 10 = 48, that is 48000 so'm, stored as 4800000 hundredths.
        const qint64 base = dice.pick(thousands);
        const qint64 sum = base * (5 + dice.below(11)) / 10;
        return std::max<qint64>(sum, 5) * 1000 * 100;
    }
    static const int dollars[] = {12, 25, 40, 75, 120, 200, 350, 600, 1100};
    const qint64 base = dice.pick(dollars) * (5 + dice.below(11)) / 10;
    // About three amounts in ten have cents, and half of those end in 50.
    const qint64 cents = dice.chance(30) ? (dice.chance(50) ? 50 : dice.below(100)) : 0;
    return std::max<qint64>(base, 1) * 100 + cents;
}

// A part of an amount, rounded the way people pay: to a thousand so'm or a whole dollar.
DemoCents seedPart(DemoCents whole, int percent, qint64 currencyId) {
    const DemoCents step = currencyId == demoSumId ? 1000 * 100 : 100;
    // The integer division cuts down to a whole step. 30 percent of 4800000 is 1440000 and becomes
    // 1400000, or 14000 so'm. The result is at least one step, which can be more than a small
    // whole, so callers that must not exceed it take the minimum.
    return std::max<DemoCents>(step, whole * percent / 100 / step * step);
}

QList<DemoSaleLine> seedLines(LedgerDice& dice) {
    QList<DemoSaleLine> lines;
    const int count = 2 + dice.below(3);
    // Distinct products: a till adds to a line rather than repeating it.
    constexpr int products = static_cast<int>(std::size(seedProducts));
    // Steps of 3 through 8 products do not repeat within the two to four lines made here: from 6
    // they go 6, 1, 4, 7. A product count divisible by 3 could bring a product twice.
    const int first = dice.below(products);
    for (int i = 0; i < count; ++i) {
        const SeedProduct& p = seedProducts[(first + i * 3) % products];
        const double quantity = 1 + dice.below(10);
        const double discount = dice.chance(20) ? 5.0 : 0.0;
        // Unlike the price, the cost is stored for the whole line.
        lines.push_back({QString::fromUtf8(p.label), quantity, QString::fromUtf8(p.unit), p.price, discount,
                         static_cast<DemoCents>(std::llround(quantity * static_cast<double>(p.cost)))});
    }
    return lines;
}

// Two of the till's recent sales, paid in full, to the shop's last client, so its balance stays
// as seeded: one in so'm split between cash and card, one in the other currency by card.
void seedTillSales(DemoLedger& ledger, qint64 shopId, qint64 mainCurrency, qint64 otherCurrency,
                   const QString& seller) {
    // Walks through the clients to the end, so the last one of the shop remains. A shop without
    // clients gets no till sales.
    qint64 client = 0;
    for (const auto& [id, c] : ledger.data().clients)
        if (c.shopId == shopId) client = id;
    if (client == 0) return;
    const qint64 midnight = ledger.today().startOfDay().toSecsSinceEpoch();
    struct Paid {
        const char* type;
        int percent;
    };
    // Writes one sale the way the ledger expects it: the sale, a debt for its total, and payments
    // that name the debt. The payments add up to the debt, so the client's balance does not move.
    const auto record = [&](qint64 currency, qint64 at, QList<DemoSaleLine> lines, QList<Paid> paid) {
        DemoLedgerData& d = ledger.changeClient(client);
        DemoSale sale;
        sale.id = d.nextSaleId++;
        sale.shopId = shopId;
        sale.clientId = client;
        sale.currencyId = currency;
        sale.name = u"Sotuv #"_s + QString::number(sale.id);
        sale.lines = std::move(lines);
        sale.paid = sale.total();
        sale.paymentType = QString::fromLatin1(paid.first().type);
        sale.at = at;
        d.sales[sale.id] = sale;
        DemoEntry debt;
        debt.shopId = shopId;
        debt.clientId = client;
        debt.currencyId = currency;
        debt.amount = sale.total();
        debt.at = at;
        debt.saleId = sale.id;
        debt.sellerName = seller;
        // The debt goes in first because its id is needed by the payments.
        const qint64 debtId = ledger.addEntry(debt).id;
        DemoCents left = debt.amount;
        for (qsizetype i = 0; i < paid.size(); ++i) {
            DemoEntry payment = debt;
            // The payment starts as a copy of the debt; a cleared id makes addEntry give it a
            // number of its own.
            payment.id = 0;
            payment.debt = false;
            // The last payment takes what is left, so rounding cannot leave a remainder. The first
            // sale is 5 * 1400000 + 2 * 1200000 = 9400000: cash takes 60 percent, 5640000, and the
            // card the other 3760000.
            payment.amount = i + 1 == paid.size() ? left : debt.amount * paid[i].percent / 100;
            payment.paysDebt = debtId;
            payment.paymentType = QString::fromLatin1(paid[i].type);
            left -= payment.amount;
            ledger.addEntry(payment);
        }
        DemoClient& c = ledger.changeClient(client).clients[client];
        // A later purchase already on record must not be pushed back by this one.
        c.lastPurchaseAt = std::max(c.lastPurchaseAt, at);
        c.updatedAt = std::max(c.updatedAt, at);
    };
    const SeedProduct& sugar = seedProducts[1];
    const SeedProduct& tea = seedProducts[4];
    // Yesterday at 11 o'clock; the second sale is three days back at 16 o'clock. Its lines come to
    // 2 * 1250 + 1800 = 4300, that is 43.00 in the other currency.
    record(mainCurrency, midnight - 86400 + 11 * 3600,
           {{QString::fromUtf8(sugar.label), 5, QString::fromUtf8(sugar.unit), sugar.price, 0, 5 * sugar.cost},
            {QString::fromUtf8(tea.label), 2, QString::fromUtf8(tea.unit), tea.price, 0, 2 * tea.cost}},
           {{"cash", 60}, {"card", 40}});
    record(otherCurrency, midnight - 3 * 86400 + 16 * 3600,
           {{u"Telefon qopqog'i"_s, 2, u"dona"_s, 1250, 0, 800}, {u"Quloqchin"_s, 1, u"dona"_s, 1800, 0, 1100}},
           {{"card", 100}});
}

}  // namespace

// Replaces a shop's clients with generated ones. The seed, the day and the count decide the
// content, while ids run on from the ledger's counters, so seeding a shop again gives its clients
// new ids. The steps for one client build on each other: the client, its debts, the repayments
// drawn from those debts, a till sale, then orders and SMS notices.
void DemoLedger::seedShop(qint64 shopId, qint64 mainCurrency, qint64 otherCurrency, int count, quint64 seed,
                          const QString& seller, const QDate& day) {
    // The ids are gathered first because removeClient erases from the map this loop walks through.
    QList<qint64> old;
    for (const auto& [id, c] : d_.clients)
        if (c.shopId == shopId) old.push_back(id);
    for (qint64 id : old) removeClient(id);
    DemoLedgerData& d = change();
    std::erase_if(d.folders, [shopId](const auto& f) { return f.second.shopId == shopId; });

    LedgerDice dice(seed);
    // Everything happened before the day began: the same day gives the same shop.
    const qint64 midnight = day.startOfDay().toSecsSinceEpoch();
    const qint64 now = midnight;
    // A moment between 9:00 and 19:59:59 of the day that starts at the given second.
    const auto timeOfDay = [&dice](qint64 dayStart) {
        return dayStart + (9 + dice.below(11)) * 3600 + dice.below(3600);
    };
    const QString sellerName = seller;
    QStringList debtNotes, repaymentNotes;
    for (const char* n : seedDebtNotes) debtNotes.push_back(QString::fromUtf8(n));
    for (const char* n : seedRepaymentNotes) repaymentNotes.push_back(QString::fromUtf8(n));
    // The phones' last seven digits walk a permutation, so no two clients share one.
    const qint64 phoneStart = static_cast<qint64>(seed % 10'000'000);

    QList<qint64> created;
    created.reserve(count);
    for (int i = 0; i < count; ++i) {
        DemoClient c;
        c.shopId = shopId;
        // Women are four in ten; the choice decides the list of first names, the surname's ending
        // and the form of address.
        const bool woman = dice.chance(40);
        const QString first = QString::fromUtf8(woman ? dice.pick(seedFemaleNames) : dice.pick(seedMaleNames));
        QString surname = QString::fromUtf8(dice.pick(seedSurnames));
        if (woman) surname += u'a';
        const QString place = QString::fromUtf8(dice.pick(seedPlaces));
        const int style = dice.below(100);
        if (style < 70)
            c.name = first + u' ' + surname;
        else if (style < 85)
            c.name = first + (woman ? u" opa "_s : u" aka "_s) + place;
        else
            c.name = first + u' ' + surname + u", "_s + place;
        // 7919 and ten million have no common factor, so the last digits come round again only
        // after ten million clients.
        const qint64 tail = (phoneStart + static_cast<qint64>(i) * 7919) % 10'000'000;
        // Of the operator code only the second digit is used, after a fixed 9: "93" and a tail of
        // 42 make +998930000042.
        c.phone = u"+9989"_s + QString::fromLatin1(dice.pick(seedOperators)).right(1) +
                  QString::number(tail).rightJustified(7, u'0');
        // These two numbers belong to the demo's own shops. Changing the digit at index 5 turns
        // +998901234567 into +998991234567, and the last seven digits still keep the number
        // unique.
        if (c.phone == u"+998901234567"_s || c.phone == u"+998907654321"_s) c.phone.replace(5, 1, u'9');
        if (dice.chance(50)) c.address = u"Toshkent, "_s + place + u' ' + QString::number(1 + dice.below(40));
        if (dice.chance(10))
            c.about = woman ? u"Har oy oxirida to'laydi"_s : u"Ulgurji oladi, oldindan qo'ng'iroq qiladi"_s;
        c.sendingSms = dice.chance(80);
        if (dice.chance(15)) {
            c.telegramChatId = QString::number(500000000 + dice.below(400000000));
            c.sendingTelegram = true;
        }
        c.blocked = dice.chance(2);
        // At least 2 days, so ageDays - 1 in the draws below is at least 1 and each debt falls
        // after the day the client was added.
        const int ageDays = 2 + dice.below(420);
        c.createdAt = midnight - qint64(ageDays) * 86400 + dice.below(86400);
        c.createdAt = std::min(c.createdAt, now - 60);
        c.updatedAt = c.createdAt;
        const int mode = dice.below(100);  // which currencies the client deals in
        // Draws under 75 deal in the main currency only, 75 to 89 in both, and from 90 on in the
        // other one only.
        const bool usesMain = mode < 90;
        const bool usesOther = mode >= 75;
        if (!usesMain) c.preferredCurrencyId = otherCurrency;
        if (dice.chance(10)) c.debtLimits.insert(mainCurrency, mainCurrency == 1 ? 5'000'000 : 2'000);
        // The reference is used until the end of this client's turn, so nothing in between may add
        // or remove clients.
        DemoClient& added = addClient(std::move(c));
        const qint64 clientId = added.id;
        created.push_back(clientId);

        // Debts over the client's life, then what they paid of them.
        QList<DemoEntry> entries;
        const int debts = dice.chance(8) ? 0 : 1 + dice.below(5);
        QList<int> ago;
        for (int k = 0; k < debts; ++k) ago.push_back(1 + dice.below(ageDays - 1));
        // Largest number of days first, so the debts are made from the oldest to the newest.
        std::sort(ago.begin(), ago.end(), std::greater<int>());
        for (int k = 0; k < debts; ++k) {
            DemoEntry e;
            e.shopId = shopId;
            e.clientId = clientId;
            e.debt = true;
            // A client dealing in both currencies takes about seven debts in ten in the main one.
            e.currencyId = usesMain && (!usesOther || dice.chance(70)) ? mainCurrency : otherCurrency;
            e.amount = seedAmount(dice, e.currencyId);
            e.note = debtNotes[dice.below(static_cast<int>(debtNotes.size()))];
            e.at = std::min(timeOfDay(midnight - qint64(ago[k]) * 86400), now - 60);
            if (dice.chance(45)) e.due = QDateTime::fromSecsSinceEpoch(e.at).date().addDays(dice.pick(seedDueDays));
            e.cancelled = dice.chance(4);
            if (e.cancelled) e.cancelledAt = std::min(e.at + 3600, now);
            e.sellerName = sellerName;
            if (added.sendingSms) e.smsStatus = dice.chance(90) ? u"delivered"_s : u"failed"_s;
            entries.push_back(e);
        }
        // Repayments are drawn per currency, because a debt is paid in its own currency. Cancelled
        // debts do not count towards what is owed.
        for (qint64 currency : {mainCurrency, otherCurrency}) {
            DemoCents owed = 0;
            qint64 first = 0;
            int live = 0;
            for (const DemoEntry& e : entries)
                if (e.currencyId == currency && !e.cancelled) {
                    owed += e.amount;
                    if (first == 0) first = e.at;
                    ++live;
                }
            if (owed == 0) continue;
            // Out of a hundred, 40 pay everything, 40 pay a tenth to nine tenths, 15 pay nothing,
            // and 5 pay 5 to 20 percent too much.
            const int behaviour = dice.below(100);
            DemoCents pay = 0;
            if (behaviour < 40)
                pay = owed;
            else if (behaviour < 80)
                pay = std::min(owed, seedPart(owed, 10 + dice.below(81), currency));
            else if (behaviour >= 95)
                pay = owed + seedPart(owed, 5 + dice.below(16), currency);
            if (pay == 0) continue;
            // A single live debt paid in full is settled in one repayment, so that the repayment
            // can name it; otherwise there are one to three.
            const int parts = pay == owed && live == 1 ? 1 : 1 + dice.below(3);
            // At least an hour, so the remainder taken below is never by zero.
            const qint64 span = std::max<qint64>(now - first, 3600);
            QList<qint64> times;
            for (int k = 0; k < parts; ++k)
                times.push_back(first + 600 + static_cast<qint64>(dice.next() % quint64(span)));
            std::sort(times.begin(), times.end());
            DemoCents left = pay;
            for (int k = 0; k < parts; ++k) {
                DemoEntry r;
                r.shopId = shopId;
                r.clientId = clientId;
                r.debt = false;
                r.currencyId = currency;
                // Equal shares cut to a round amount, with the rest in the last one. 4800000 in
                // three parts gives 1500000, 1500000 and 1800000.
                r.amount = k + 1 == parts ? left : std::min(left, seedPart(pay, 100 / parts, currency));
                // A small payment can be used up before the last part, since a share is at least
                // one step; the parts still to come would be empty.
                if (r.amount <= 0) break;
                left -= r.amount;
                r.note = repaymentNotes[dice.below(static_cast<int>(repaymentNotes.size()))];
                r.paymentType = QString::fromLatin1(dice.pick(seedPaymentTypes));
                r.at = std::min(times[k], now - 30);
                r.sellerName = sellerName;
                if (added.sendingSms) r.smsStatus = u"delivered"_s;
                // Paying off the one debt: the repayment names it (marked here, its id is known below).
                if (parts == 1 && live == 1 && pay == owed) r.paysDebt = -1;
                entries.push_back(r);
            }
        }
        // A sale at the till now and then: its debt, and what was paid at once against it.
        std::optional<DemoSale> sale;
        // The sale is drawn here but entered after the other entries, which is when it gets its
        // number.
        if (usesMain && dice.chance(12)) {
            DemoSale s;
            s.shopId = shopId;
            s.clientId = clientId;
            s.currencyId = mainCurrency;
            s.lines = seedLines(dice);
            s.at = std::min(timeOfDay(midnight - qint64(1 + dice.below(ageDays - 1)) * 86400), now - 60);
            const DemoCents total = s.total();
            // Four sales in ten are left wholly on credit; the others are paid in part, 20 to 79
            // percent rounded down to a thousand so'm.
            s.paid = dice.chance(40) ? 0 : seedPart(total, 20 + dice.below(60), mainCurrency);
            s.paymentType = s.paid > 0 ? u"cash"_s : QString();
            sale = s;
        }
        // Ids are given out in this order, so among these entries a later one has the higher id.
        // The stable sort keeps debts, which were put in first, ahead of repayments of the same
        // second.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const DemoEntry& a, const DemoEntry& b) { return a.at < b.at; });
        QHash<qint64, qint64> lastDebtIn;  // currency -> the latest live debt so far
        for (DemoEntry& e : entries) {
            // The mark is set when the currency has one live debt, and a repayment is dated after
            // that debt, so the debt has been stored by now and its id is the one remembered.
            if (e.paysDebt == -1) e.paysDebt = lastDebtIn.value(e.currencyId);
            const DemoEntry& stored = addEntry(std::move(e));
            if (stored.debt && !stored.cancelled) lastDebtIn.insert(stored.currencyId, stored.id);
        }
        if (sale) {
            DemoLedgerData& sd = changeClient(clientId);
            sale->id = sd.nextSaleId++;
            sale->name = u"Sotuv #"_s + QString::number(sale->id);
            sd.sales[sale->id] = *sale;
            DemoEntry debt;
            debt.shopId = shopId;
            debt.clientId = clientId;
            debt.currencyId = sale->currencyId;
            debt.amount = sale->total();
            debt.at = sale->at;
            debt.saleId = sale->id;
            debt.sellerName = sellerName;
            const qint64 debtId = addEntry(debt).id;
            if (sale->paid > 0) {
                DemoEntry paid;
                paid.shopId = shopId;
                paid.clientId = clientId;
                paid.debt = false;
                paid.currencyId = sale->currencyId;
                paid.amount = sale->paid;
                // One second after the debt, so the payment counts as the client's later action.
                paid.at = sale->at + 1;
                paid.paysDebt = debtId;
                paid.saleId = sale->id;
                paid.paymentType = sale->paymentType;
                paid.sellerName = sellerName;
                addEntry(paid);
            }
            changeClient(clientId).clients[clientId].lastPurchaseAt = sale->at;
        }
        DemoLedgerData& dd = changeClient(clientId);
        DemoClient& c2 = dd.clients[clientId];
        // The last change to a client is its newest entry, the till sale's included.
        for (qint64 id : dd.entriesOf.value(clientId)) c2.updatedAt = std::max(c2.updatedAt, dd.entries[id].at);

        // Orders from the catalogue: a few waiting, a few done with.
        if (dice.chance(6)) {
            DemoOrder o;
            o.id = dd.nextOrderId++;
            o.shopId = shopId;
            o.clientId = clientId;
            o.currencyId = mainCurrency;
            o.status = dice.chance(60) ? u"pending"_s : u"accepted"_s;
            o.note = dice.chance(50) ? u"Ertaga ertalab olib ketaman"_s : QString();
            o.at = now - dice.below(3 * 86400);
            o.items = seedLines(dice);
            dd.orders[o.id] = o;
        }
        if (added.sendingSms && debts > 0 && dice.chance(35)) {
            DemoSmsAction a;
            a.id = dd.nextSmsActionId++;
            a.shopId = shopId;
            a.clientId = clientId;
            a.type = dice.chance(50) ? u"current_balance"_s : u"debt_deadline_soon"_s;
            a.title = a.type == u"current_balance"_s ? u"Hozirgi hisob"_s : u"Qarz vaqti yaqin"_s;
            a.content = u"Hurmatli mijoz, qarzingiz haqida eslatma."_s;
            a.at = now - dice.below(20 * 86400);
            a.scheduledAt = a.at;
            a.sentAt = a.at + 5;
            // One notice in ten is still waiting, three in four were delivered and the rest
            // failed. The times are filled in to match the status.
            const int outcome = dice.below(100);
            if (outcome < 10) {
                // Waits for the shop's sending time: the one kind that can still be called off.
                a.status = u"scheduled"_s;
                a.scheduledAt = now + 10 * 3600;
                a.sentAt = 0;
            } else if (outcome < 85) {
                a.status = u"delivered"_s;
                a.deliveredAt = a.at + 12;
            } else {
                a.status = u"failed"_s;
                a.failedAt = a.at + 30;
                a.errorMessage = u"Abonent tarmoqda emas"_s;
            }
            dd.smsActions[a.id] = a;
        }
    }

    // The shop's folders, and who is in them.
    DemoLedgerData& fd = change();
    struct SeedFolder {
        const char* name;
        const char* icon;
        const char* color;
    };
    const SeedFolder folders[] = {{"Doimiy mijozlar", "🤝", "#2E90FA"},
                                  {"Ulgurji", "📦", "#12B76A"},
                                  {"Bozor", "🏪", "#F79009"},
                                  {"Muammoli", "⚠️", "#F04438"}};
    // Holds the new ids in the order of the list above; the membership rules below pick folders by
    // that position.
    QList<qint64> folderIds;
    int sort = 1;
    for (const SeedFolder& f : folders) {
        DemoFolder folder;
        folder.id = fd.nextFolderId++;
        folder.shopId = shopId;
        folder.name = QString::fromUtf8(f.name);
        folder.icon = QString::fromUtf8(f.icon);
        folder.color = QString::fromLatin1(f.color);
        folder.sortOrder = sort++;
        folderIds.push_back(folder.id);
        fd.folders[folder.id] = folder;
    }
    // Runs after the clients have their entries, since two of the rules look at them: six or more
    // entries for the first folder and a missed deadline for the last. The two in between are
    // drawn by chance.
    for (qint64 id : created) {
        if (fd.entriesOf.value(id).size() >= 6) fd.folders[folderIds[0]].clients.insert(id);
        if (dice.chance(15)) fd.folders[folderIds[1]].clients.insert(id);
        if (dice.chance(20)) fd.folders[folderIds[2]].clients.insert(id);
        if (totals(id).overdue) fd.folders[folderIds[3]].clients.insert(id);
    }
    // The first client gets a PDF report of all entries and the second a spreadsheet of debts, or
    // fewer when the shop has fewer clients.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, created.size()); ++i) {
        DemoReport r;
        r.id = fd.nextReportId++;
        r.shopId = shopId;
        r.clientId = created[i];
        r.currencyId = mainCurrency;
        r.type = i == 0 ? u"all"_s : u"debt"_s;
        r.format = i == 0 ? u"pdf"_s : u"xlsx"_s;
        r.to = day;
        r.from = day.addMonths(-1);
        r.at = now - 86400;
        fd.reports[r.id] = r;
    }
    // The first client (the one with reports) shows every state an SMS notice can be in, and is
    // linked to the Telegram bot.
    if (!created.isEmpty()) {
        const qint64 first = created.first();
        // The states come in mixed case and are stored as they stand, so a program reading them
        // cannot count on one spelling. For filling in the times they are compared in lower case.
        const char* states[] = {"pending", "PENDING", "scheduled", "sent", "delivered",
                                "failed",  "Failed",  "CANCELLED", "error"};
        // Nine notices an hour apart, from nine hours to one hour before the day began.
        qint64 at = now - 9 * 3600;
        for (const char* state : states) {
            DemoSmsAction a;
            a.id = fd.nextSmsActionId++;
            a.shopId = shopId;
            a.clientId = first;
            a.type = u"current_balance"_s;
            a.title = u"Hozirgi hisob"_s;
            a.content = u"Hurmatli mijoz, joriy qarzingiz haqida eslatma."_s;
            a.status = QString::fromLatin1(state);
            a.at = a.scheduledAt = at;
            const QString lower = a.status.toLower();
            if (lower != u"pending"_s && lower != u"scheduled"_s) a.sentAt = at + 5;
            if (lower == u"delivered"_s) a.deliveredAt = at + 12;
            if (lower == u"failed"_s || lower == u"error"_s) {
                a.failedAt = at + 30;
                a.errorMessage = u"Abonent tarmoqda emas"_s;
            }
            if (lower == u"cancelled"_s) a.cancelledAt = at + 20;
            fd.smsActions[a.id] = a;
            at += 3600;
        }
        // Written through plain change(): this client was added earlier in the same call and is
        // still marked as unsaved, so its book will include this.
        DemoClient& linked = fd.clients[first];
        if (linked.telegramChatId.isEmpty()) linked.telegramChatId = u"700100200"_s;
        linked.sendingTelegram = true;
    }
    // Settings already there are left alone, so seeding a shop's clients again does not reset
    // them.
    if (!fd.smsSettings.contains(shopId)) fd.smsSettings.insert(shopId, DemoSmsSettings{});
}

// Built at the first call and kept, so pointers into it stay good. Each seat is a seller of the
// owned shop with a single right switched on, which lets that right be tried by itself.
const QList<DemoSeat>& demoSeats() {
    static const QList<DemoSeat> seats{{demoStatisticsSellerId,
                                        demoOwnedShopId,
                                        "Statistika Sotuvchi",
                                        "+998901110011",
                                        "demo1234",
                                        {{u"view-statistics"_s, true}}},
                                       {demoChartsSellerId,
                                        demoOwnedShopId,
                                        "Diagramma Sotuvchi",
                                        "+998901110012",
                                        "demo1234",
                                        {{u"view-charts"_s, true}}},
                                       {demoWriteOffSellerId,
                                        demoOwnedShopId,
                                        "Spisaniye Sotuvchi",
                                        "+998901110013",
                                        "demo1234",
                                        {{u"manage-write-offs"_s, true}}},
                                       {demoSupplierReturnSellerId,
                                        demoOwnedShopId,
                                        "Qaytarish Sotuvchi",
                                        "+998901110014",
                                        "demo1234",
                                        {{u"manage-supplier-returns"_s, true}}}};
    return seats;
}

// Null for a user without a seat, the owner included.
const DemoSeat* demoSeatOf(qint64 userId) {
    for (const DemoSeat& seat : demoSeats())
        if (seat.userId == userId) return &seat;
    return nullptr;
}

namespace {
// The seated sellers can sign in, also in a world saved before they were seeded.
void addSeatedSellers(QHash<qint64, DemoUser>& users) {
    for (const DemoSeat& seat : demoSeats()) {
        // An account read from a file is left as it is, with a name or password changed since.
        if (users.contains(seat.userId)) continue;
        DemoUser u;
        u.id = seat.userId;
        u.name = QString::fromUtf8(seat.name);
        u.phone = QString::fromLatin1(seat.phone);
        u.password = QString::fromLatin1(seat.password);
        u.acceptedTerms = true;
        users.insert(u.id, u);
    }
}
}  // namespace

// Seeds in a fixed order, as later steps look up what earlier ones made: accounts, then shops,
// then clients. Restore builds a world this way too and then overwrites what the file holds, so
// whatever the file lacks keeps its seeded value.
DemoWorld::DemoWorld() {
    DemoUser demo;
    demo.id = demoUserId;
    demo.name = QString::fromUtf8(DemoAuth::demoName);
    demo.phone = QString::fromLatin1(DemoAuth::demoPhone);
    demo.email = QString::fromLatin1(DemoAuth::demoEmail);
    demo.password = QString::fromLatin1(DemoAuth::demoPassword);
    demo.acceptedTerms = true;
    users.insert(demo.id, demo);
    // This account must exist before the shops' clients are seeded: seedClients and
    // seedPartnerShop find it by its phone and skip their links without it.
    addUser(QString::fromUtf8(DemoAccounts::secondName), QString::fromLatin1(DemoAccounts::secondPhone),
            QString::fromLatin1(DemoAccounts::secondPassword));
    addSeatedSellers(users);

    DemoShop owned;
    owned.id = demoOwnedShopId;
    owned.name = u"Demo Do'kon"_s;
    owned.address = u"Toshkent, Chilonzor 9"_s;
    owned.phone = u"+998901234567"_s;
    owned.role = u"OWNER"_s;
    owned.mainCurrency = demoSumId;
    owned.enabled = {demoSumId, demoDollarId};
    // No currency suggestion: the service would not ask a Tashkent shop that keeps sums about roubles.
    owned.units = seededSystemUnits();
    owned.units.push_back({demoSackUnitId, u"qop"_s, QString(), false});
    owned.units.push_back({demoBlockUnitId, u"Blok"_s, u"blk"_s, false});
    owned.latitude = 41.2856;
    owned.longitude = 69.2034;
    DemoShop served;
    served.id = demoServedShopId;
    served.name = u"Ulgurji Savdo"_s;
    served.address = u"Samarqand, Registon 4"_s;
    served.phone = u"+998907654321"_s;
    served.role = u"SELLER"_s;
    served.mainCurrency = demoDollarId;
    served.enabled = {demoSumId, demoDollarId, demoEuroId};
    served.units = seededSystemUnits();
    served.permissions = seededSellerRights();
    // The shops must be in place before seedClients, which looks the owned one up by id and does
    // nothing when it is not there.
    shops = {owned, served};
    seedClients(seededClients);
    ledger.seedShop(served.id, served.mainCurrency, demoSumId, demoServedClients, demoServedLedgerSeed,
                    QString::fromUtf8(DemoAuth::demoName), ledger.today());
    seedPartnerShop();
}

void DemoWorld::seedPartnerShop() {
    const DemoUser* second = userByPhone(QString::fromLatin1(DemoAccounts::secondPhone));
    const DemoShop* owned = shop(demoOwnedShopId);
    // Called for a new world and again after reading a file. A world that has the partner shop
    // already is left alone, so its debts are not entered twice.
    if (!second || !owned || shop(demoPartnerShopId)) return;
    DemoShop partner;
    partner.id = demoPartnerShopId;
    partner.name = u"Hamkor Ulgurji"_s;
    partner.address = u"Toshkent, Yunusobod 12"_s;
    // A number of its own: the served shop answers to the second account's, and a search by phone
    // finds one shop.
    partner.phone = u"+998907650011"_s;
    partner.role = u"OWNER"_s;
    partner.createdBy = second->id;  // its owner's alone, like a shop created through the service
    partner.mainCurrency = demoSumId;
    partner.enabled = {demoSumId, demoDollarId};
    partner.units = seededSystemUnits();
    // Taken before the push, which may move the shops (and leave `owned` pointing at nothing).
    const QString ownedName = owned->name;
    const QString ownedPhone = owned->phone;
    shops.push_back(partner);
    // The owned shop in the partner's book: its owner is a user of the service, and it owes
    // what the owned shop's supplier record of the partner says.
    const qint64 now = ledger.nowSecs() - 30 * 86400;
    // The date used here lies 30 days back, so the opening balance is older than yesterday's goods
    // further down.
    DemoClient c;
    c.shopId = partner.id;
    c.name = ownedName;
    c.phone = ownedPhone;
    c.linkedUserId = demoUserId;
    c.targetShopId = demoOwnedShopId;
    c.createdAt = c.updatedAt = now;
    const qint64 client = ledger.addClient(c).id;
    DemoEntry e;
    e.shopId = partner.id;
    e.clientId = client;
    e.debt = true;
    e.currencyId = demoSumId;
    // The constant is in whole so'm, the ledger in hundredths.
    e.amount = demoPartnerOpeningSum * 100;
    e.note = u"Boshlang'ich qoldiq"_s;
    e.at = now;
    e.sellerName = second->name;
    ledger.addEntry(e);
    // Goods of yesterday, which the owned shop has yet to confirm in their chat.
    e.amount = demoPartnerWaitingSum * 100;
    e.note = u"Un, 10 qop"_s;
    e.at = ledger.nowSecs() - 86400;
    // addEntry was given a copy, so the id here is still 0 and this second entry gets a number of
    // its own.
    ledger.addEntry(e);
}

void DemoWorld::seedClients(int count) {
    DemoShop* owned = shop(demoOwnedShopId);
    if (!owned) return;
    // Must come first: it removes the shop's present clients, and the till sales and catalogue
    // orders below attach to the new ones.
    ledger.seedShop(owned->id, owned->mainCurrency, demoDollarId, count, demoOwnedLedgerSeed,
                    QString::fromUtf8(DemoAuth::demoName), ledger.today());
    seedTillSales(ledger, owned->id, owned->mainCurrency, demoDollarId, QString::fromUtf8(DemoAuth::demoName));
    seedDemoCatalogOrders(ledger, owned->id, owned->mainCurrency);
    // The first client is the second demo account, which keeps a shop of its own here: a
    // linked client, with the settings that only such a client has.
    const DemoUser* second = userByPhone(QString::fromLatin1(DemoAccounts::secondPhone));
    qint64 first = 0;
    for (const auto& [id, c] : ledger.data().clients)
        if (c.shopId == owned->id) {
            first = id;
            break;
        }
    if (!second || first == 0) return;
    // Goes through changeClient because name and phone are part of the client's saved book. The
    // seeded client may have come out as blocked, so that is cleared for the linked account.
    DemoClient& c = ledger.changeClient(first).clients[first];
    c.name = second->name;
    c.phone = second->phone;
    c.linkedUserId = second->id;
    c.blocked = false;
}

DemoUser* DemoWorld::userByPhone(const QString& phone) {
    for (DemoUser& u : users)
        if (u.phone == phone) return &u;
    return nullptr;
}

// Upper and lower case are treated alike. An account without an address has an empty one, so an
// empty search must not match it.
DemoUser* DemoWorld::userByEmail(const QString& email) {
    for (DemoUser& u : users)
        if (!email.isEmpty() && u.email.compare(email, Qt::CaseInsensitive) == 0) return &u;
    return nullptr;
}

// Phone and password must belong to the same user. The empty answer does not say which of the two
// was wrong.
std::optional<qint64> DemoWorld::userWithPassword(const QString& phone, const QString& password) const {
    for (const DemoUser& u : users)
        if (u.phone == phone && u.password == password) return u.id;
    return std::nullopt;
}

// Does not look whether the phone is taken; the caller has to. The reference points into a hash,
// so it is good until another user is inserted.
DemoUser& DemoWorld::addUser(const QString& name, const QString& phone, const QString& password) {
    DemoUser u;
    u.id = nextUserId++;
    u.name = name;
    u.phone = phone;
    u.password = password;
    return users.insert(u.id, u).value();
}

// Earlier tokens of the user stay valid, so several devices can be signed in. Tokens are saved
// with the world and outlive a restart.
QString DemoWorld::issueToken(qint64 userId) {
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    tokens.insert(token, userId);
    return token;
}

DemoShop* DemoWorld::shop(qint64 id) {
    for (DemoShop& s : shops)
        if (s.id == id) return &s;
    return nullptr;
}

const DemoShop* DemoWorld::shop(qint64 id) const {
    for (const DemoShop& s : shops)
        if (s.id == id) return &s;
    return nullptr;
}

QByteArray DemoWorld::save() const {
    gatherParts();
    return withLedger(saveRest());
}

// Registers how a feature saves and reads its records, and reads them at once if a file was loaded
// before. A feature installed earlier is served by restore instead, so the order of installing and
// loading does not matter.
void DemoWorld::keepPart(const QString& name, std::function<Json()> save, std::function<void(const Json&)> restore) {
    parts_.push_back({name, std::move(save), std::move(restore)});
    restorePart(parts_.back());
}

void DemoWorld::gatherParts() const {
    // Replaces the texts of registered parts only. A text read from the file whose feature is not
    // installed stays in kept and is written back unchanged.
    for (const KeptPart& part : parts_) kept.insert(part.name, QByteArray::fromStdString(part.save().dump()));
}

void DemoWorld::restorePart(const KeptPart& part) const {
    const auto text = kept.constFind(part.name);
    // Nothing saved under this name: the part keeps the state it was registered with.
    if (text == kept.constEnd()) return;
    const Json saved = Json::parse(text->constBegin(), text->constEnd(), nullptr, false);
    try {
        if (saved.is_discarded()) throw std::runtime_error("not JSON");
        part.restore(saved);
    } catch (const std::exception& e) {
        // Its records as seeded: the rest of the world still reads.
        qWarning("demo service: the kept %s are not readable (%s); starting without them", qPrintable(part.name),
                 e.what());
    }
}

QByteArray DemoWorld::withLedger(QByteArray rest) const {
    // The ledger is most of the text: kept as text between its changes and spliced in.
    rest.chop(2);  // "\n}"
    // Relies on the text ending in a line break and a closing brace, as the indented dump of a
    // filled object does. The ledger becomes the last key and the brace is put back after it.
    rest += ",\n  \"ledger\": ";
    rest += ledger.savedText();
    rest += "\n}";
    return rest;
}

// Everything but the ledger, with hash keys sorted. The text is compared with the last one
// written, so it must come out the same when nothing changed.
QByteArray DemoWorld::saveRest() const {
    Json j;
    j["version"] = savedWorldVersion;
    Json userList = Json::array();
    for (qint64 id : sortedKeys(users)) {
        const DemoUser& u = users[id];
        userList.push_back(Json{{"id", u.id},
                                {"name", utf8(u.name)},
                                {"phone", utf8(u.phone)},
                                {"email", utf8(u.email)},
                                {"password", utf8(u.password)},
                                {"accepted_terms", u.acceptedTerms},
                                {"photo_url", utf8(u.photoUrl)},
                                {"phone_verified", u.phoneVerified},
                                {"pending_phone", utf8(u.pendingPhone)},
                                {"telegram_connected", u.telegramConnected},
                                {"referral_code", utf8(u.referralCode)}});
    }
    j["users"] = userList;
    j["next_user_id"] = nextUserId;
    Json tokenMap = Json::object();
    for (const QString& t : sortedKeys(tokens)) tokenMap[utf8(t)] = tokens[t];
    j["tokens"] = tokenMap;
    Json codeMap = Json::object();
    for (const QString& to : sortedKeys(codes)) codeMap[utf8(to)] = utf8(codes[to]);
    j["codes"] = codeMap;
    Json pending = Json::object();
    for (const QString& t : sortedKeys(registrations)) {
        const DemoRegistration& p = registrations[t];
        pending[utf8(t)] = Json{{"name", utf8(p.name)}, {"phone", utf8(p.phone)}, {"password", utf8(p.password)}};
    }
    j["registrations"] = pending;
    Json langs = Json::object();
    for (qint64 id : sortedKeys(languages)) langs[std::to_string(id)] = utf8(languages[id]);
    j["languages"] = langs;
    Json answers = Json::object();
    for (qint64 id : sortedKeys(quizAnswers)) {
        const QByteArray& text = quizAnswers[id];
        // The answers are held as text and written as real JSON; restore dumps them back to text.
        answers[std::to_string(id)] = Json::parse(text.begin(), text.end(), nullptr, false);
    }
    j["quiz_answers"] = answers;
    Json links = Json::object();
    for (const QString& code : sortedKeys(linkCodes)) links[utf8(code)] = linkCodes[code];
    j["link_codes"] = links;
    Json primaries = Json::object();
    for (qint64 id : sortedKeys(primaryOf)) primaries[std::to_string(id)] = primaryOf[id];
    j["primary_of"] = primaries;
    Json shopList = Json::array();
    for (const DemoShop& s : shops) shopList.push_back(shopToJson(s));
    j["shops"] = shopList;
    j["next_unit_id"] = nextUnitId;
    j["next_upload_id"] = nextUploadId;
    // As texts: most requests change nothing, and the world is compared as text after each.
    Json keptParts = Json::object();
    for (const QString& part : sortedKeys(kept)) keptParts[utf8(part)] = kept[part].toStdString();
    j["kept"] = keptParts;
    return QByteArray::fromStdString(j.dump(2));
}

bool DemoWorld::restore(const QByteArray& saved, QString* error) {
    const Json j = Json::parse(saved.begin(), saved.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = u"not JSON"_s;
        return false;
    }
    // Read into a fresh world first: a half-read file must not leave a half-replaced one.
    DemoWorld next;
    try {
        // A file without a version throws here and is refused by the catch below, like one with a
        // missing key.
        if (j.at("version").get<int>() != savedWorldVersion) {
            if (error) *error = u"saved by another version of the demo service"_s;
            return false;
        }
        // The new world comes with seeded accounts, which must go before the saved ones are read,
        // or a removed account would return.
        next.users.clear();
        for (const Json& u : j.at("users")) {
            DemoUser user;
            user.id = u.at("id").get<qint64>();
            user.name = qstr(u.at("name"));
            user.phone = qstr(u.at("phone"));
            user.email = qstr(u.at("email"));
            user.password = qstr(u.at("password"));
            user.acceptedTerms = u.at("accepted_terms").get<bool>();
            // A world saved before the profile was kept has it as a new account's.
            user.photoUrl = QString::fromStdString(u.value("photo_url", std::string()));
            user.phoneVerified = u.value("phone_verified", true);
            user.pendingPhone = QString::fromStdString(u.value("pending_phone", std::string()));
            user.telegramConnected = u.value("telegram_connected", false);
            user.referralCode = QString::fromStdString(u.value("referral_code", std::string()));
            next.users.insert(user.id, user);
        }
        addSeatedSellers(next.users);
        next.nextUserId = j.at("next_user_id").get<qint64>();
        for (const auto& [t, id] : j.at("tokens").items())
            next.tokens.insert(QString::fromStdString(t), id.get<qint64>());
        for (const auto& [to, code] : j.at("codes").items()) next.codes.insert(QString::fromStdString(to), qstr(code));
        for (const auto& [t, p] : j.at("registrations").items())
            next.registrations.insert(QString::fromStdString(t),
                                      {qstr(p.at("name")), qstr(p.at("phone")), qstr(p.at("password"))});
        for (const auto& [id, lang] : j.at("languages").items()) next.languages.insert(std::stoll(id), qstr(lang));
        for (const auto& [id, answer] : j.at("quiz_answers").items())
            next.quizAnswers.insert(std::stoll(id), QByteArray::fromStdString(answer.dump()));
        for (const auto& [code, id] : j.at("link_codes").items())
            next.linkCodes.insert(QString::fromStdString(code), id.get<qint64>());
        for (const auto& [id, primary] : j.at("primary_of").items())
            next.primaryOf.insert(std::stoll(id), primary.get<qint64>());
        next.shops.clear();
        for (const Json& s : j.at("shops")) next.shops.push_back(shopFromJson(s));
        next.nextUnitId = j.at("next_unit_id").get<qint64>();
        next.nextUploadId = j.at("next_upload_id").get<qint64>();
        if (j.contains("kept"))
            for (const auto& [part, text] : j.at("kept").items())
                next.kept.insert(QString::fromStdString(part), QByteArray::fromStdString(text.get<std::string>()));
        // A world saved before the shops had ledgers keeps the seeded one.
        if (j.contains("ledger")) next.ledger.restore(j.at("ledger"));
        // Has to follow the shops and the ledger: it checks the shops just read, and client and
        // debts added before the ledger was read would be replaced with it.
        next.seedPartnerShop();
    } catch (const std::exception& e) {
        if (error) *error = QString::fromStdString(e.what());
        return false;
    }
    // Carries over what belongs to the running service and not to the file. This is reached only
    // after the whole file was read, so a failed restore has changed nothing in the present world.
    next.file_ = file_;
    next.written_ = written_;
    next.writtenRest_.clear();  // the next commit compares the whole text
    next.parts_ = std::move(parts_);
    *this = std::move(next);
    // The parts are read last, from the texts that now belong to this world. A part that cannot be
    // read is reported and skipped, and restore still succeeds.
    for (const KeptPart& part : parts_) restorePart(part);
    return true;
}

bool DemoWorld::keepIn(const QString& path, QString* error) {
    QFile file(path);
    if (file.exists()) {
        // A file that exists but cannot be opened or read ends here, before the path is taken
        // over, so later commits do not write over it.
        if (!file.open(QIODevice::ReadOnly)) {
            if (error) *error = file.errorString();
            return false;
        }
        const QByteArray saved = file.readAll();
        if (!restore(saved, error)) return false;
        // Set after restore, which carries over the earlier text. The commit below then writes
        // only if today's form of the world differs from the file.
        written_ = saved;
    }
    file_ = path;
    commit();
    return true;
}

void DemoWorld::commit(bool partsMayHaveChanged) {
    // These run before the check for a file, so they also run in a world that is not kept. What
    // they change is included in the save that follows.
    if (partsMayHaveChanged)
        for (const auto& seen : afterWrites_) seen(*this);
    if (file_.isEmpty()) return;
    // The flag covers reads that changed a part, as when a wallet is filled on its first look.
    if (partsMayHaveChanged || partsChanged_) gatherParts();
    partsChanged_ = false;
    // Most requests change nothing: tell that without the ledger's text, which for ten
    // thousand clients is many megabytes.
    const QByteArray rest = saveRest();
    if (rest == writtenRest_ && ledger.revision() == writtenLedger_) return;
    const QByteArray now = withLedger(rest);
    // The revision also goes up when data was handed out and left as it was, so the full texts are
    // compared before the disk is touched. Remembering both marks makes the next commit stop at
    // the cheap check.
    if (now == written_) {
        writtenRest_ = rest;
        writtenLedger_ = ledger.revision();
        return;
    }
    // Writes to a temporary file that takes the real one's place on commit, so a write cut short
    // leaves the last complete world on disk.
    QSaveFile out(file_);
    if (!out.open(QIODevice::WriteOnly)) {
        qWarning("demo service: cannot write %s: %s", qPrintable(file_), qPrintable(out.errorString()));
        return;
    }
    // It holds the demo's passwords and tokens.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(now);
    // The marks move on after a successful write only. After a failed one they still describe the
    // old file, so the next commit tries again.
    if (out.commit()) {
        written_ = now;
        writtenRest_ = rest;
        writtenLedger_ = ledger.revision();
    } else
        qWarning("demo service: cannot write %s: %s", qPrintable(file_), qPrintable(out.errorString()));
}

}  // namespace devserver

/*
 * Answers the demo service's requests about debtors: the filtered list, the shop's total debt, the
 * directory, the client search, the folders, and checking and adding a client. The list, directory
 * and search share one DebtorIndex, which keeps a shop's clients presorted and hands the handlers
 * positions to walk; rows are then built from the ledger for the clients that are given back. The
 * index is dropped when the ledger's revision or day moves, so it stays right only while every
 * ledger write moves the revision. Writing handlers check the whole request first and only then
 * ask the ledger for a changeable copy of its data or add a client.
 */
#include "devserver/demo/debtors.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QRegularExpression>

#include "shared/models/json_io.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// What the lists filter and order a client by.
struct DebtorFacts {
    qint64 id = 0;
    qint64 currency = demoSumId;  // the currency the client's row is given in
    DemoCents balance = 0;        // in it; negative while the client owes
    qint64 activity = 0;          // the last action, else when the client was created
    qint64 created = 0;
    QString name;  // lower case
    // Kept without signs and spaces, so that a number typed in another layout still matches.
    QString phoneDigits;
    bool overdue = false;
};

// One shop's clients in the lists' orders: positions in `facts`, so that walking an order
// costs no lookup.
struct DebtorShopIndex {
    // The main currency the facts were built with; DebtorIndex::of compares it with the shop's
    // present one.
    qint64 mainCurrency = 0;
    // Filled in the order of client ids. The vectors below hold positions in it, so it must not be
    // reordered or shortened once they are built.
    std::vector<DebtorFacts> facts;
    std::vector<int> byActivity;    // the latest action first
    std::vector<int> byCreated;     // the newest client first
    std::vector<int> byDebt;        // the biggest debt first, prepayments last
    std::vector<int> byLittleDebt;  // the smallest debt first, then those who owe nothing
    std::vector<int> byName;
    QHash<qint64, qint64> openOrder;  // client -> its waiting or accepted order
};

// The shops' orders for one revision of the ledger and one day; rebuilt when either moved.
class DebtorIndex {
public:
    // The reference points into the cache and may be lost at the next call, which can clear or
    // replace entries; use it within one request only.
    const DebtorShopIndex& of(const DemoWorld& w, const DemoShop& shop);

private:
    quint64 revision_ = 0;
    QDate day_;
    QHash<qint64, DebtorShopIndex> shops_;
};

// Keeps the digits in their order: "+998 (90) 111" becomes "99890111".
QString digitsOf(const QString& text) {
    QString digits;
    digits.reserve(text.size());
    for (QChar ch : text)
        if (ch.isDigit()) digits += ch;
    return digits;
}

// The client's own currency when the shop still deals in it, else the shop's main one.
qint64 rowCurrency(const DemoShop& shop, const DemoClient& c) {
    // The main currency is tested on its own, so it counts even when the enabled list does not
    // name it.
    if (c.preferredCurrencyId &&
        (*c.preferredCurrencyId == shop.mainCurrency || shop.enabled.contains(*c.preferredCurrencyId)))
        return *c.preferredCurrencyId;
    return shop.mainCurrency;
}

// Collects the facts in one pass over the clients and the open orders in one pass over the orders,
// then sorts positions instead of the facts themselves. A request after that only walks a ready
// order.
DebtorShopIndex buildIndex(const DemoWorld& w, const DemoShop& shop) {
    DebtorShopIndex index;
    index.mainCurrency = shop.mainCurrency;
    const DemoLedger& ledger = w.ledger;
    for (const auto& [id, c] : ledger.data().clients) {
        if (c.shopId != shop.id) continue;
        const DemoClientTotals& t = ledger.totals(id);
        DebtorFacts f;
        f.id = id;
        f.currency = rowCurrency(shop, c);
        // A client with nothing in this currency gets the default entry from value(), so no check
        // for the key is needed.
        f.balance = t.byCurrency.value(f.currency).balance();
        // A time of zero means no action yet; such a client takes its place by the day it was
        // added rather than at the very end.
        f.activity = t.lastActionAt ? t.lastActionAt : c.createdAt;
        f.created = c.createdAt;
        f.name = c.name.toLower();
        f.phoneDigits = digitsOf(c.phone);
        f.overdue = t.overdue;
        index.facts.push_back(std::move(f));
    }
    for (const auto& [id, o] : ledger.data().orders)
        if (o.shopId == shop.id && (o.status == u"pending"_s || o.status == u"accepted"_s))
            index.openOrder.insert(o.clientId, id);
    // Taken after the last push_back, because the comparisons below read through it and growth of
    // the vector would move the facts.
    const std::vector<DebtorFacts>& f = index.facts;
    std::vector<int> all(f.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    // Every order starts as 0, 1, 2 and so on, and is then sorted on its own.
    index.byActivity = index.byCreated = index.byDebt = index.byName = all;
    // Ids are in ascending order already: a stable sort breaks ties by id.
    std::stable_sort(index.byActivity.begin(), index.byActivity.end(),
                     [&f](int a, int b) { return f[a].activity > f[b].activity; });
    std::stable_sort(index.byCreated.begin(), index.byCreated.end(),
                     [&f](int a, int b) { return f[a].created > f[b].created; });
    // Debts are negative, so ascending balances put the biggest debt first: -500, -100, 0, 50.
    std::stable_sort(index.byDebt.begin(), index.byDebt.end(),
                     [&f](int a, int b) { return f[a].balance < f[b].balance; });
    // byDebt is sorted by now, so everybody before this point owes and nobody from it on does.
    const auto firstNotOwing =
        std::find_if(index.byDebt.begin(), index.byDebt.end(), [&f](int i) { return f[i].balance >= 0; });
    // Only the owing part is reversed. From -500, -100, 0, 50 it takes -100, -500, and the next
    // line adds 0, 50; reversing the whole order would put prepayments first.
    index.byLittleDebt.assign(std::make_reverse_iterator(firstNotOwing), index.byDebt.rend());
    index.byLittleDebt.insert(index.byLittleDebt.end(), firstNotOwing, index.byDebt.end());
    // Names are compared by character code, not by the rules of a language: the letter ё, for one,
    // comes after я.
    std::stable_sort(index.byName.begin(), index.byName.end(),
                     [&f](int a, int b) { return QString::compare(f[a].name, f[b].name) < 0; });
    return index;
}

// Gives the shop's index, building it on the first request after a change. The day is compared as
// well as the revision, so an index built yesterday is not served today even if nothing was
// written since.
const DebtorShopIndex& DebtorIndex::of(const DemoWorld& w, const DemoShop& shop) {
    const QDate day = w.ledger.today();
    if (revision_ != w.ledger.revision() || day_ != day) {
        // The revision covers the whole ledger, so every shop's index goes; each is built again
        // only when it is asked for.
        shops_.clear();
        revision_ = w.ledger.revision();
        day_ = day;
    }
    auto it = shops_.find(shop.id);
    // The main currency comes from the shop and not from the ledger, so it is checked separately.
    // Row currencies and balances depend on it, and insert replaces the outdated entry.
    if (it == shops_.end() || it->mainCurrency != shop.mainCurrency) it = shops_.insert(shop.id, buildIndex(w, shop));
    return *it;
}

// A missing day becomes null, a known one a text like 2024-05-31.
Json dayJson(const std::optional<QDate>& day) { return day ? Json(day->toString(Qt::ISODate).toStdString()) : Json(); }

Json idsJson(const QList<qint64>& ids) {
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json list = Json::array();
    for (qint64 id : ids) list.push_back(id);
    return list;
}

// Gives a balance for each currency the client has totals in, with the shop's main one in front.
Json balancesJson(const DemoShop& shop, const DemoClientTotals& t) {
    QList<qint64> currencies = t.byCurrency.keys();
    // Removing the main currency before putting it in front keeps it from appearing twice, and
    // gives it a line even when the client has nothing in it. With main 1, keys 2 and 1 become 1,
    // 2.
    currencies.removeAll(shop.mainCurrency);
    currencies.prepend(shop.mainCurrency);
    Json list = Json::array();
    for (qint64 id : currencies)
        list.push_back(Json{{"currency_id", id},
                            {"currency_code", demoCurrencyCode(id)},
                            {"balance", demoMoney(t.byCurrency.value(id).balance())},
                            {"installment_balance", demoMoney(0)}});
    return list;
}

// One client as the debtor list, the directory and the search give it.
Json debtorRow(const DemoWorld& w, const DemoShop& shop, const DemoClient& c, const DebtorFacts& f,
               const DebtorShopIndex& index, bool withBalances) {
    const DemoClientTotals& t = w.ledger.totals(c.id);
    // Zero when no limit is set in the row's currency, which the check below takes as unlimited.
    const qint64 limit = c.debtLimits.value(f.currency);
    const auto party = shop.partyCurrencies.constFind(u"client:"_s + QString::number(c.id));
    // Stays null for a client without a waiting or accepted order, and the open_order fields are
    // then null too.
    const DemoOrder* order = nullptr;
    // at() finds the order because the index was built from this same revision of the ledger; an
    // index kept from an earlier one could name an order that is gone.
    if (const auto o = index.openOrder.constFind(c.id); o != index.openOrder.constEnd())
        order = &w.ledger.data().orders.at(*o);
    // The limit is in whole units and the balance in hundredths, hence the factor of 100: a limit
    // of 500 counts as over from a balance of -50000, the exact amount included. "date" falls back
    // to the creation time when there was no action, while "end_action_type" is null then. A null
    // "enabled_currency_ids" means that the shop keeps no separate currency list for this client.
    Json row{{"id", c.id},
             {"client_id", c.id},
             {"name", c.name.toStdString()},
             {"phone_number", c.phone.toStdString()},
             {"balance", demoMoney(f.balance)},
             {"currency_code", demoCurrencyCode(f.currency)},
             {"locale_id", c.localeId.toStdString()},
             {"end_action_date", demoTime(t.lastActionAt)},
             {"end_action_type", t.lastActionAt ? Json(t.lastActionDebt ? "debt" : "repayment") : Json()},
             {"date", demoTime(t.lastActionAt ? t.lastActionAt : c.createdAt)},
             {"created_at", demoTime(c.createdAt)},
             {"updated_at", demoTime(c.updatedAt)},
             {"latest_purchase_date", demoTime(c.lastPurchaseAt)},
             {"image_url", c.imageUrl.isEmpty() ? Json() : Json(c.imageUrl.toStdString())},
             {"thumbnail_url", c.imageUrl.isEmpty() ? Json() : Json(c.imageUrl.toStdString())},
             {"is_client_blocked", c.blocked},
             {"is_debt_limit_over", limit > 0 && -f.balance >= limit * 100},
             {"has_overdue_debt", t.overdue},
             {"overdue_days", t.overdueDays},
             {"nearest_deadline", dayJson(t.nearestDeadline)},
             {"is_bexlora_user", c.linkedUserId != 0},
             {"preferred_currency_id", c.preferredCurrencyId ? Json(*c.preferredCurrencyId) : Json()},
             {"enabled_currency_ids", party != shop.partyCurrencies.constEnd() ? idsJson(*party) : Json()},
             {"show_multi_balance", c.showMultiBalance},
             {"installment_balance", demoMoney(0)},
             {"open_order_status", order ? Json(order->status.toStdString()) : Json()},
             {"open_order_at", order ? demoTime(order->at) : Json()}};
    if (withBalances) row["balances"] = balancesJson(shop, t);
    return row;
}

// Only "1" and "true" switch a flag on, in any letter case; a missing key or another value leaves
// it off.
bool queryFlag(const Request& r, const QString& key) {
    const QString v = r.queryValue(key).trimmed().toLower();
    return v == u"1"_s || v == u"true"_s;
}

// Who a search text finds: a name that holds it, or a phone that holds its digits.
struct DebtorSearch {
    explicit DebtorSearch(const QString& text) : name(text.trimmed().toLower()) {
        static const QRegularExpression phoneLike(u"^[+\\d\\s()-]+$"_s);
        // The digits are set only when the whole text looks like a phone. "90 111" searches phones
        // for "90111", while "Anvar 2" is looked for in names alone and does not match every phone
        // with a 2.
        if (phoneLike.match(name).hasMatch()) digits = digitsOf(name);
    }
    bool finds(const DebtorFacts& f) const {
        // An empty search finds everyone, so the callers need no separate path for it.
        if (name.isEmpty()) return true;
        if (!digits.isEmpty() && f.phoneDigits.contains(digits)) return true;
        // A text of digits is tried here too, so "24" also finds a client named "Market 24".
        return f.name.contains(name);
    }
    QString name;
    QString digits;
};

// A folder of another shop gives null just as a missing one does, so an id cannot reach across
// shops.
const DemoFolder* folderOf(const DemoWorld& w, const DemoShop& shop, qint64 id) {
    const auto it = w.ledger.data().folders.find(id);
    return it != w.ledger.data().folders.end() && it->second.shopId == shop.id ? &it->second : nullptr;
}

// Compares the phone exactly, so callers pass it through demoPhone first. It walks the clients of
// all shops until one matches.
const DemoClient* clientWithPhone(const DemoWorld& w, qint64 shopId, const QString& phone) {
    for (const auto& [id, c] : w.ledger.data().clients)
        if (c.shopId == shopId && c.phone == phone) return &c;
    return nullptr;
}

// The short form for the check and create answers; the phone is under "phone" here, not
// "phone_number" as in the list rows.
Json clientCard(const DemoClient& c) {
    return Json{{"id", c.id},
                {"name", c.name.toStdString()},
                {"phone", c.phone.toStdString()},
                {"address", c.address.toStdString()}};
}

Reply noSuchFolder(const Request& r) { return demoMessage(r, 404, "Папка не найдена", "Papka topilmadi"); }

// Reads the filters, picks one presorted order and walks all of it, keeping the rows of the asked
// page and counting the rest. The order is chosen once, so nothing is sorted per request.
Reply debtorList(DemoWorld& w, DemoShop& shop, const Request& r, DebtorIndex& cache) {
    const DebtorShopIndex& index = cache.of(w, shop);
    const DemoPage page = demoPage(r, 20, 200);
    const DebtorSearch search(r.queryValue(u"search"_s));
    const bool due = queryFlag(r, u"due_debts"_s);
    const bool overpaid = queryFlag(r, u"overpayment"_s);
    // The program sends the debt bounds negated, as balances: a debt of 100 000 to 500 000
    // arrives as from -100000 and to -500000.
    const std::optional<DemoCents> from = demoCents(Json(r.queryValue(u"from_amount"_s).toStdString()));
    const std::optional<DemoCents> to = demoCents(Json(r.queryValue(u"to_amount"_s).toStdString()));
    // Both ends start wide open, so a bound that is not given excludes nobody.
    DemoCents low = std::numeric_limits<DemoCents>::min(), high = std::numeric_limits<DemoCents>::max();
    // Negated bounds arrive with the larger debt as the smaller number. From -100000 to -500000
    // gives low -500000 and high -100000; without the swap no balance would fit.
    if (from && to) {
        low = std::min(*from, *to);
        high = std::max(*from, *to);
    } else if (from) {
        // A lone lower bound on the debt is an upper one on the balance: from -100000 keeps
        // balances of -100000 and below, debts of 100 000 or more.
        high = *from;
    } else if (to) {
        // The other way round, to -500000 keeps balances of -500000 and above.
        low = *to;
    }
    // One order applies at a time. When several flags come together the first in this chain wins,
    // and without any the latest action leads.
    const std::vector<int>* order = &index.byActivity;
    if (queryFlag(r, u"new_debtors"_s))
        order = &index.byCreated;
    else if (queryFlag(r, u"big_debtors"_s))
        order = &index.byDebt;
    else if (queryFlag(r, u"little_debtors"_s))
        order = &index.byLittleDebt;
    // Oldest first is the newest-first order walked backwards, so it needs no vector of its own.
    // It counts only when none of the flags above has chosen an order.
    const bool oldest = queryFlag(r, u"old_debtors"_s) && order == &index.byActivity;
    if (oldest) order = &index.byCreated;
    const DemoFolder* folder = nullptr;
    // An empty folder_id means the whole shop. One that is no id or not this shop's folder is
    // answered with 404, so a wrong id is never shown as the unfiltered list.
    if (const QString id = r.queryValue(u"folder_id"_s); !id.isEmpty()) {
        folder = demoId(id) ? folderOf(w, shop, *demoId(id)) : nullptr;
        if (!folder) return noSuchFolder(r);
    }
    const bool withBalances = queryFlag(r, u"include_balances"_s);

    // Serves twice: during the walk it is the position of the next match, which decides whether it
    // falls on the page, and at the end it is the total for the paginator.
    qsizetype matched = 0;
    Json rows = Json::array();
    const auto visit = [&](int at) {
        const DebtorFacts& f = index.facts[at];
        if (folder && !folder->clients.contains(f.id)) return;
        if (due && !f.overdue) return;
        // A balance of exactly zero is no overpayment and is left out.
        if (overpaid && f.balance <= 0) return;
        if (f.balance < low || f.balance > high) return;
        if (!search.finds(f)) return;
        // Rows are built only for the page, the costly part of the walk. The client is
        // dereferenced without a check because the index belongs to the current revision.
        if (page.holds(matched)) rows.push_back(debtorRow(w, shop, *w.ledger.client(f.id), f, index, withBalances));
        ++matched;
    };
    if (oldest)
        std::for_each(order->rbegin(), order->rend(), visit);
    else
        std::for_each(order->begin(), order->end(), visit);
    return Reply::json(200, Json{{"data", rows}, {"paginator", page.meta(matched)}});
}

Json folderJson(const DemoFolder& f) {
    return Json{{"id", f.id},
                {"name", f.name.toStdString()},
                {"icon", f.icon.isEmpty() ? Json() : Json(f.icon.toStdString())},
                {"color", f.color.isEmpty() ? Json() : Json(f.color.toStdString())},
                {"sort_order", f.sortOrder},
                {"clients_count", f.clients.size()}};
}

// The pointers lead to the ledger's own folders, so they must not be kept past a change that
// removes one. Folders with equal sort_order stay in the order the ledger gives them.
QList<const DemoFolder*> foldersOf(const DemoWorld& w, qint64 shopId) {
    QList<const DemoFolder*> list;
    for (const auto& [id, f] : w.ledger.data().folders)
        if (f.shopId == shopId) list.push_back(&f);
    std::stable_sort(list.begin(), list.end(),
                     [](const DemoFolder* a, const DemoFolder* b) { return a->sortOrder < b->sortOrder; });
    return list;
}

// The create, update and reorder answers call this after their change, so the caller gets the new
// state without a second request.
Json folderList(const DemoWorld& w, qint64 shopId) {
    Json list = Json::array();
    for (const DemoFolder* f : foldersOf(w, shopId)) list.push_back(folderJson(*f));
    return list;
}

// The name, icon and colour of a folder from the body; an error answer when one is wrong.
std::optional<Reply> readFolder(const DemoWorld& w, const Request& r, qint64 shopId, qint64 self, DemoFolder& f) {
    // The fields are written to f before they are checked, so callers pass a scratch folder and
    // use it only when no error comes back.
    const Json body = r.json();
    f.name = demoField(body, "name").trimmed();
    f.icon = demoField(body, "icon").trimmed();
    f.color = demoField(body, "color").trimmed();
    if (f.name.isEmpty()) return demoInvalid(r, "name", "Введите название папки", "Papka nomini kiriting");
    if (f.name.size() > 50)
        return demoInvalid(r, "name", "Название не длиннее 50 символов", "Nomi 50 belgidan oshmasin");
    // Accepts "#1A2b3C" but neither "#FFF" nor a colour name; an empty colour is allowed and comes
    // out as null.
    static const QRegularExpression colour(u"^#[0-9A-Fa-f]{6}$"_s);
    if (!f.color.isEmpty() && !colour.match(f.color).hasMatch())
        return demoInvalid(r, "color", "Неверный цвет", "Rang noto'g'ri");
    // Names are unique within a shop whatever the letter case: "VIP" and "vip" collide. A folder
    // being edited passes its own id as self and may keep its name; a new one passes 0.
    for (const DemoFolder* other : foldersOf(w, shopId))
        if (other->id != self && other->name.compare(f.name, Qt::CaseInsensitive) == 0)
            return demoInvalid(r, "name", "Папка с таким названием уже есть", "Bu nomdagi papka allaqachon bor");
    return std::nullopt;
}

// The "client_ids" of the body, every one a client of the shop; an error answer otherwise.
std::optional<Reply> readClientIds(const DemoWorld& w, const Request& r, qint64 shopId, QList<qint64>& ids) {
    const Json body = r.json();
    // The order matters: indexing a constant object by a key it lacks is undefined, so contains()
    // must come before the lookups.
    if (!body.is_object() || !body.contains("client_ids") || !body["client_ids"].is_array() ||
        body["client_ids"].empty())
        return demoInvalid(r, "client_ids", "Клиенты не выбраны", "Mijozlar tanlanmagan");
    // One wrong id refuses the whole list. Ids read before it are already in the output, so
    // callers drop the list on an error.
    for (const Json& v : body["client_ids"]) {
        // The type is tested before get(), which throws on a text; an id sent as "5" is therefore
        // refused and not converted.
        if (!v.is_number_integer() || !w.ledger.client(shopId, v.get<qint64>()))
            return demoInvalid(r, "client_ids", "Клиент не найден", "Mijoz topilmadi");
        ids.push_back(v.get<qint64>());
    }
    return std::nullopt;
}

}  // namespace

void installDemoDebtors(DemoKit& kit) {
    // The list, directory and search handlers each hold a copy of this pointer, which keeps the
    // one shared cache alive after this function returns.
    auto cache = std::make_shared<DebtorIndex>();

    kit.inShop(
        "GET", u"api/mobile/shops/{shopId}/shop-clients"_s,
        [cache](DemoWorld& w, DemoShop& shop, const Request& r, qint64) { return debtorList(w, shop, r, *cache); });

    // The whole shop's debt in one currency, as a positive amount.
    kit.inShop("GET", u"api/mobile/shops/{shopId}/debts"_s, [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        // A missing or unreadable currency_id falls back to the main currency instead of failing.
        const qint64 currency = demoId(r.queryValue(u"currency_id"_s)).value_or(shop.mainCurrency);
        // Each client is cut off at zero before adding, so one client's prepayment does not hide
        // another's debt: balances -300, 200 and -100 give 400, not 200.
        DemoCents owed = 0;
        for (const auto& [id, c] : w.ledger.data().clients)
            if (c.shopId == shop.id)
                owed += std::max<DemoCents>(0, -w.ledger.totals(id).byCurrency.value(currency).balance());
        // An empty code is given as null.
        const char* code = demoCurrencyCode(currency);
        return Reply::json(200,
                           Json{{"total_amount", demoMoney(owed)}, {"currency_code", *code ? Json(code) : Json()}});
    });

    // Gives all clients by name in one answer, without pages and without the balances per
    // currency.
    kit.inShop("GET", u"api/mobile/shops/{shopId}/clients-directory"_s,
               [cache](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const DebtorShopIndex& index = cache->of(w, shop);
                   const DemoFolder* folder = nullptr;
                   if (const QString id = r.queryValue(u"folder_id"_s); !id.isEmpty()) {
                       folder = demoId(id) ? folderOf(w, shop, *demoId(id)) : nullptr;
                       if (!folder) return noSuchFolder(r);
                   }
                   Json rows = Json::array();
                   for (int at : index.byName) {
                       const DebtorFacts& f = index.facts[at];
                       if (!folder || folder->clients.contains(f.id))
                           rows.push_back(debtorRow(w, shop, *w.ledger.client(f.id), f, index, false));
                   }
                   // Counted before the rows are moved into the answer, which leaves the variable
                   // without them.
                   const qsizetype total = rows.size();
                   return Reply::json(200, Json{{"total", total},
                                                {"currency_code", demoCurrencyCode(shop.mainCurrency)},
                                                {"data", std::move(rows)}});
               });

    // The clients page's list: every client of the shop by name, page by page.
    kit.signedIn("GET", u"api/mobile/clients/search"_s, [cache](DemoWorld& w, const Request& r, qint64) {
        // The shop is named in the query and not in the path, so the handler looks it up itself;
        // no id and an unknown id get the same answer.
        const std::optional<qint64> shopId = demoId(r.queryValue(u"shop_id"_s));
        DemoShop* shop = shopId ? w.shop(*shopId) : nullptr;
        if (!shop) return demoNoSuchShop(r);
        const DebtorShopIndex& index = cache->of(w, *shop);
        const DemoPage page = demoPage(r, 30, 200);
        const DebtorSearch search(r.queryValue(u"search"_s));
        const bool withBalances = queryFlag(r, u"include_balances"_s);
        qsizetype matched = 0;
        Json rows = Json::array();
        for (int at : index.byName) {
            const DebtorFacts& f = index.facts[at];
            if (!search.finds(f)) continue;
            // Matches outside the page are still counted below, so the paginator knows the full
            // total.
            if (page.holds(matched)) {
                const DemoClient& c = *w.ledger.client(f.id);
                Json row{{"id", c.id},
                         {"shop_id", c.shopId},
                         {"name", c.name.toStdString()},
                         {"phone_number", c.phone.toStdString()},
                         {"balance", demoMoney(f.balance)},
                         {"address", c.address.toStdString()},
                         {"created_at", demoTime(c.createdAt)}};
                if (withBalances) row["balances"] = balancesJson(*shop, w.ledger.totals(c.id));
                rows.push_back(std::move(row));
            }
            ++matched;
        }
        return Reply::json(200, Json{{"data", rows}, {"paginator", page.meta(matched)}});
    });

    // Folders. "reorder" and "client/{id}" after "{folderId}": the route added last wins.
    kit.inShop("GET", u"api/mobile/shops/{shopId}/client-folders"_s,
               [](DemoWorld& w, DemoShop& shop, const Request&, qint64) {
                   return Reply::json(200, Json{{"data", folderList(w, shop.id)}});
               });
    kit.inShop("POST", u"api/mobile/shops/{shopId}/client-folders"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   DemoFolder f;
                   if (auto error = readFolder(w, r, shop.id, 0, f)) return *error;
                   // A new folder goes to the end: with sort orders 1, 2 and 5 it gets 6, and the
                   // first folder of a shop gets 1.
                   int last = 0;
                   for (const DemoFolder* other : foldersOf(w, shop.id)) last = std::max(last, other->sortOrder);
                   // Asked for only after the checks have passed, so a refused request leaves the
                   // ledger as it was.
                   DemoLedgerData& d = w.ledger.change();
                   f.id = d.nextFolderId++;
                   f.shopId = shop.id;
                   f.sortOrder = last + 1;
                   d.folders[f.id] = f;
                   return Reply::json(201, Json{{"message", demoText(r, "Папка создана", "Papka yaratildi")},
                                                {"data", folderList(w, shop.id)}});
               });
    kit.inShop("PUT", u"api/mobile/shops/{shopId}/client-folders/{folderId}"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const std::optional<qint64> id = demoId(r.params.value(u"folderId"_s));
                   if (!id || !folderOf(w, shop, *id)) return noSuchFolder(r);
                   // A scratch copy for the new values. Only the name, icon and colour are taken
                   // over, so the folder keeps its clients and its place.
                   DemoFolder edit;
                   if (auto error = readFolder(w, r, shop.id, *id, edit)) return *error;
                   DemoFolder& f = w.ledger.change().folders[*id];
                   f.name = edit.name;
                   f.icon = edit.icon;
                   f.color = edit.color;
                   return Reply::json(200, Json{{"message", demoText(r, "Папка обновлена", "Papka yangilandi")},
                                                {"data", folderList(w, shop.id)}});
               });
    kit.inShop("DELETE", u"api/mobile/shops/{shopId}/client-folders/{folderId}"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const std::optional<qint64> id = demoId(r.params.value(u"folderId"_s));
                   if (!id || !folderOf(w, shop, *id)) return noSuchFolder(r);
                   // The folder's list of members goes with it; the clients themselves stay in the
                   // ledger.
                   w.ledger.change().folders.erase(*id);
                   return Reply::json(200, Json{{"message", demoText(r, "Папка удалена", "Papka o'chirildi")}});
               });
    kit.inShop(
        "POST", u"api/mobile/shops/{shopId}/client-folders/reorder"_s,
        [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
            const Json body = r.json();
            if (!body.is_object() || !body.contains("folder_ids") || !body["folder_ids"].is_array())
                return demoInvalid(r, "folder_ids", "Порядок папок не указан", "Papkalar tartibi berilmagan");
            QList<qint64> ids;
            for (const Json& v : body["folder_ids"]) {
                // Repeats are refused along with unknown ids, so every folder gets exactly one
                // place in the numbering below.
                if (!v.is_number_integer() || !folderOf(w, shop, v.get<qint64>()) || ids.contains(v.get<qint64>()))
                    return demoInvalid(r, "folder_ids", "Папка не найдена", "Papka topilmadi");
                ids.push_back(v.get<qint64>());
            }
            // Folders the list leaves out keep their order, after the listed ones.
            QList<qint64> order = ids;
            // With folders 1, 2, 3, 4 and the body [3, 1] the order becomes 3, 1, 2, 4.
            for (const DemoFolder* f : foldersOf(w, shop.id))
                if (!order.contains(f->id)) order.push_back(f->id);
            DemoLedgerData& d = w.ledger.change();
            // All of the shop's folders are numbered again from 1, which closes any gaps left by
            // deletions.
            for (qsizetype i = 0; i < order.size(); ++i) d.folders[order[i]].sortOrder = static_cast<int>(i + 1);
            return Reply::json(200, Json{{"message", demoText(r, "Порядок сохранён", "Tartib saqlandi")},
                                         {"data", folderList(w, shop.id)}});
        });
    kit.inShop("POST", u"api/mobile/shops/{shopId}/client-folders/{folderId}/clients"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const std::optional<qint64> id = demoId(r.params.value(u"folderId"_s));
                   if (!id || !folderOf(w, shop, *id)) return noSuchFolder(r);
                   QList<qint64> clients;
                   if (auto error = readClientIds(w, r, shop.id, clients)) return *error;
                   DemoFolder& f = w.ledger.change().folders[*id];
                   // Adding a client who is already in the folder changes nothing, so the same
                   // request can be repeated.
                   for (qint64 c : clients) f.clients.insert(c);
                   return Reply::json(
                       200, Json{{"message", demoText(r, "Клиенты добавлены в папку", "Mijozlar papkaga qo'shildi")},
                                 {"data", folderJson(f)}});
               });
    kit.inShop("DELETE", u"api/mobile/shops/{shopId}/client-folders/{folderId}/clients"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const std::optional<qint64> id = demoId(r.params.value(u"folderId"_s));
                   if (!id || !folderOf(w, shop, *id)) return noSuchFolder(r);
                   QList<qint64> clients;
                   if (auto error = readClientIds(w, r, shop.id, clients)) return *error;
                   DemoFolder& f = w.ledger.change().folders[*id];
                   // A client who is not in the folder is passed over without an error, but each
                   // id must still be a client of this shop.
                   for (qint64 c : clients) f.clients.remove(c);
                   return Reply::json(
                       200, Json{{"message", demoText(r, "Клиенты убраны из папки", "Mijozlar papkadan olindi")},
                                 {"data", folderJson(f)}});
               });
    kit.inShop("GET", u"api/mobile/shops/{shopId}/client-folders/client/{clientId}"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const std::optional<qint64> id = demoId(r.params.value(u"clientId"_s));
                   // The client is looked up within the shop, so another shop's client gets the
                   // same 404 as an unknown one.
                   if (!id || !w.ledger.client(shop.id, *id))
                       return demoMessage(r, 404, "Клиент не найден", "Mijoz topilmadi");
                   Json ids = Json::array();
                   // The ids come in the folders' display order, and a client in no folder gives
                   // an empty array.
                   for (const DemoFolder* f : foldersOf(w, shop.id))
                       if (f->clients.contains(*id)) ids.push_back(f->id);
                   return Reply::json(200, Json{{"data", ids}});
               });

    // A phone already taken in the shop gives that client; a free one gives no data.
    kit.signedIn("POST", u"api/mobile/clients/check"_s, [](DemoWorld& w, const Request& r, qint64) {
        const Json body = r.json();
        const std::optional<qint64> shopId = demoIdField(body, "shop_id");
        if (!shopId || !w.shop(*shopId)) return demoNoSuchShop(r);
        // The number takes the same form as in the create route below, so the exact comparison of
        // phones holds. This route only reads; it reserves nothing.
        const QString phone = demoPhone(demoField(body, "phone_number"));
        if (phone.isEmpty())
            return demoInvalid(r, "phone_number", "Неверный номер телефона", "Telefon raqam noto'g'ri");
        const DemoClient* taken = clientWithPhone(w, *shopId, phone);
        return Reply::json(200, Json{{"data", taken ? clientCard(*taken) : Json()}});
    });
    kit.signedIn("POST", u"api/mobile/clients"_s, [](DemoWorld& w, const Request& r, qint64) {
        const Json body = r.json();
        const std::optional<qint64> shopId = demoIdField(body, "shop_id");
        DemoShop* shop = shopId ? w.shop(*shopId) : nullptr;
        if (!shop) return demoNoSuchShop(r);
        const QString name = demoField(body, "name").trimmed();
        if (name.isEmpty()) return demoInvalid(r, "name", "Введите имя клиента", "Mijoz ismini kiriting");
        const QString phone = demoPhone(demoField(body, "phone_number"));
        if (phone.isEmpty())
            return demoInvalid(r, "phone_number", "Неверный номер телефона", "Telefon raqam noto'g'ri");
        // Tested again here, since the check route is a separate request that a caller may skip or
        // whose answer may be outdated by now.
        if (clientWithPhone(w, shop->id, phone))
            return demoInvalid(r, "phone_number", "Клиент с таким номером уже есть", "Bu raqamli mijoz allaqachon bor");
        DemoClient c;
        c.shopId = shop->id;
        c.name = name;
        c.phone = phone;
        c.address = demoField(body, "address").trimmed();
        // A longer text is cut to 2000 characters rather than refused.
        c.about = demoField(body, "about").trimmed().left(2000);
        c.createdAt = c.updatedAt = w.ledger.nowSecs();
        // The answer is built from the ledger's own record, which carries the id; c has been moved
        // from and must not be read after this.
        const DemoClient& added = w.ledger.addClient(std::move(c));
        return Reply::json(
            201, Json{{"message", demoText(r, "Клиент добавлен", "Mijoz qo'shildi")}, {"data", clientCard(added)}});
    });
}

}  // namespace devserver

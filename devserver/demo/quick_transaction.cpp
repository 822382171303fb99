/*
 * Registers three routes that only read the world: a shop's clients ordered by their last ledger
 * action, and the lookups that turn a shop code or a client code into a name and phone. The recent
 * list is gathered from the ledger's clients, sorted, cut to the limit and only then turned into
 * JSON by quickRecentRow, which reads totals and entries. Both lookups take the id out of the code
 * with quickCodeId and give the same 404 for whatever they cannot resolve.
 */
#include "devserver/demo/quick_transaction.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include "shared/models/json_io.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

constexpr int quickRecentDebts = 5;

// The id after prefix in a code; none for another code.
std::optional<qint64> quickCodeId(const QString& token, QStringView prefix) {
    // The letter case counts. With the prefix "shop-", the code "shop-2" leaves "2" for demoId,
    // while "client-1" gives none.
    if (!token.startsWith(prefix)) return std::nullopt;
    return demoId(token.mid(prefix.size()));
}

Reply quickUnknownCode(const Request& r) { return demoMessage(r, 404, "QR-код не найден", "QR-kod topilmadi"); }

// One row of the recent list. Its balance counts what the client owes as positive.
Json quickRecentRow(const DemoWorld& w, const DemoShop& shop, const DemoClient& c) {
    const DemoClientTotals& t = w.ledger.totals(c.id);
    const qint64 currency = shop.mainCurrency;
    Json recent = Json::array();
    // Stays null when no entry below qualifies.
    Json lastDebt;
    const QList<qint64> entries = w.ledger.entriesOf(c.id);
    // Walked from the back of the entry list, and stopped at five debts found, not at five entries
    // looked at.
    for (auto it = entries.crbegin(); it != entries.crend() && recent.size() < quickRecentDebts; ++it) {
        const DemoEntry* e = w.ledger.entry(*it);
        // Payments, cancelled entries and debts outside the shop's main currency are passed over
        // and do not use up one of the five places.
        if (!e || !e->debt || e->cancelled || e->currencyId != currency) continue;
        // Entries are in hundredths, so 2'000'000 becomes 20000.0. These amounts go out as
        // numbers, while the balance is text made by demoMoney.
        const double amount = double(e->amount) / 100;
        if (lastDebt.is_null()) lastDebt = amount;
        recent.push_back(amount);
    }
    // A client without an entry here gets null, and one with an empty list gets an empty array, so
    // the two cases stay apart in the answer.
    const auto party = shop.partyCurrencies.constFind(u"client:"_s + QString::number(c.id));
    Json enabled;
    if (party != shop.partyCurrencies.constEnd()) {
        enabled = Json::array();
        for (qint64 id : *party) enabled.push_back(id);
    }
    // The ledger's balance is below zero for a client who owes, so it is negated: debts of 10 000
    // and 20 000 less a payment of 4 000 give "26000.00". A client without any action shows the
    // time of creation as the last activity.
    return Json{{"id", c.id},
                {"name", c.name.toStdString()},
                {"phone_number", c.phone.toStdString()},
                {"image_url", c.imageUrl.isEmpty() ? Json() : Json(c.imageUrl.toStdString())},
                {"balance", demoMoney(-t.byCurrency.value(currency).balance())},
                {"currency_code", demoCurrencyCode(currency)},
                {"last_activity_at", demoTime(t.lastActionAt ? t.lastActionAt : c.createdAt)},
                {"latest_purchase_date", demoTime(c.lastPurchaseAt)},
                {"last_debt_amount", lastDebt},
                {"recent_debt_amounts", recent},
                {"enabled_currency_ids", enabled}};
}

}  // namespace

void installDemoQuickTransaction(DemoKit& kit) {
    kit.inShop("GET", u"api/mobile/shops/{shopId}/clients/recent"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   // A missing or unreadable limit becomes 0 in toInt() and is raised to 1; 500
                   // comes down to 50.
                   const int limit = std::clamp(r.queryValue(u"limit"_s).toInt(), 1, 50);
                   struct Seen {
                       qint64 at;
                       // Points into the ledger's own data, which must not change while the list
                       // is being built.
                       const DemoClient* client;
                   };
                   std::vector<Seen> seen;
                   for (const auto& [id, c] : w.ledger.data().clients) {
                       if (c.shopId != shop.id) continue;
                       // A time of 0 means no action yet; such clients are left out, not put last.
                       const qint64 at = w.ledger.totals(id).lastActionAt;
                       if (at) seen.push_back({at, &c});
                   }
                   // Latest first; clients with equal times keep the order in which the ledger
                   // lists them.
                   std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.at > b.at; });
                   Json rows = Json::array();
                   for (const Seen& s : seen) {
                       // Cut only after the sort, or the limit would keep whichever clients the
                       // ledger lists first.
                       if (int(rows.size()) >= limit) break;
                       rows.push_back(quickRecentRow(w, shop, *s.client));
                   }
                   return Reply::json(200, Json{{"data", rows}});
               });

    // Open to a signed-in user whether or not the shop is theirs, unlike the inShop route above.
    kit.signedIn("GET", u"api/mobile/shops/resolve-qr/{token}"_s, [](DemoWorld& w, const Request& r, qint64) {
        const std::optional<qint64> id = quickCodeId(r.params.value(u"token"_s), u"shop-");
        const DemoShop* shop = id ? w.shop(*id) : nullptr;
        if (!shop) return quickUnknownCode(r);
        return Reply::json(200, Json{{"data",
                                      {{"id", shop->id},
                                       {"name", shop->name.toStdString()},
                                       {"phone_number", shop->phone.toStdString()},
                                       {"address", shop->address.toStdString()}}}});
    });

    kit.signedIn("GET", u"api/mobile/clients/resolve-qr/{token}"_s, [](DemoWorld& w, const Request& r, qint64) {
        const std::optional<qint64> id = quickCodeId(r.params.value(u"token"_s), u"client-");
        // constEnd() stands for a code without an id too, so the one test below covers both a bad
        // code and an unknown user.
        const auto user = id ? w.users.constFind(*id) : w.users.constEnd();
        if (user == w.users.constEnd()) return quickUnknownCode(r);
        return Reply::json(200, Json{{"data",
                                      {{"shop_id", nullptr},
                                       {"name", user->name.toStdString()},
                                       {"phone_number", user->phone.toStdString()}}}});
    });
}

}  // namespace devserver

/*
 * Gives the client profile routes their common ground and installs them in groups. The route
 * wrappers and the body reader turn ids from a request into a shop and a client, or into a ready
 * error reply, so handlers start with objects that exist. Smaller helpers settle the currency,
 * read fields and write amounts.
 */
#include "devserver/demo/client_profile.h"

#include "devserver/demo/client_profile_parts.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace profile {

qint64 profileNow(const DemoWorld& w) { return w.ledger.nowSecs(); }

std::string profileText(const QString& v) { return v.toStdString(); }
Json textOrNull(const QString& v) { return v.isEmpty() ? Json() : Json(v.toStdString()); }
Json dayOrNull(const std::optional<QDate>& d) { return d ? Json(d->toString(Qt::ISODate).toStdString()) : Json(); }

Reply noSuchClient(const Request& r) { return demoMessage(r, 404, "Клиент не найден", "Mijoz topilmadi"); }

// The client is looked up within the shop the route names, so another shop's client id gets the
// same 404 as an unknown one.
void forShopClient(DemoKit& kit, QByteArray method, const QString& pattern, ClientHandler handler) {
    kit.inShop(std::move(method), pattern,
               [handler = std::move(handler)](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
                   const std::optional<qint64> id = demoId(r.params.value(u"clientId"_s));
                   const DemoClient* c = id ? w.ledger.client(shop.id, *id) : nullptr;
                   if (!c) return noSuchClient(r);
                   return handler(w, shop, *c, r, user);
               });
}

// For routes without a shop: the shop is taken from the client found, and a client whose shop is
// not found also answers 404.
void forClient(DemoKit& kit, QByteArray method, const QString& pattern, ClientHandler handler) {
    kit.signedIn(std::move(method), pattern,
                 [handler = std::move(handler)](DemoWorld& w, const Request& r, qint64 user) {
                     const std::optional<qint64> id = demoId(r.params.value(u"clientId"_s));
                     const DemoClient* c = id ? w.ledger.client(*id) : nullptr;
                     DemoShop* shop = c ? w.shop(c->shopId) : nullptr;
                     if (!shop) return noSuchClient(r);
                     return handler(w, *shop, *c, r, user);
                 });
}

// Looks up the shop first, then the client inside it. Callers must check error before using the
// pointers: with an unknown client the shop is already set but client is null.
BodyClient bodyClient(DemoWorld& w, const Request& r, const Json& body) {
    BodyClient b;
    const std::optional<qint64> shopId = demoIdField(body, "shop_id");
    b.shop = shopId ? w.shop(*shopId) : nullptr;
    if (!b.shop) {
        b.error = demoNoSuchShop(r);
        return b;
    }
    const std::optional<qint64> clientId = demoIdField(body, "client_id");
    b.client = clientId ? w.ledger.client(b.shop->id, *clientId) : nullptr;
    if (!b.client) b.error = noSuchClient(r);
    return b;
}

// The main currency counts even when the enabled list does not contain it.
bool dealsIn(const DemoShop& shop, qint64 currency) {
    return currency == shop.mainCurrency || shop.enabled.contains(currency);
}

// A preferred currency the shop does not deal in gives way to the main one, so the result is one
// that dealsIn() accepts.
qint64 clientCurrency(const DemoShop& shop, const DemoClient& c) {
    return c.preferredCurrencyId && dealsIn(shop, *c.preferredCurrencyId) ? *c.preferredCurrencyId : shop.mainCurrency;
}

// "1 500 000" or "12.50": an amount as the texts of the service write it.
QString groupedAmount(DemoCents cents) {
    const DemoCents magnitude = cents < 0 ? -cents : cents;
    QString whole = QString::number(magnitude / 100);
    // Works from the right, so an inserted space does not shift the places still to come: 1500000
    // becomes "1500 000" at 4, then "1 500 000" at 1.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u' ');
    // Padding keeps 1205 cents as "12.05" and not "12.5"; whole amounts get no fraction.
    if (magnitude % 100) whole += u'.' + QString::number(magnitude % 100).rightJustified(2, u'0');
    return cents < 0 ? u'-' + whole : whole;
}

std::optional<QDate> isoDay(const QString& text) {
    const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!d.isValid()) return std::nullopt;
    return d;
}

// A missing key and a value that is not a boolean both give nullopt, so a caller can tell "not
// given" from false. The checks come first because reading an absent key of a const object is
// undefined.
std::optional<bool> flagField(const Json& body, const char* key) {
    if (!body.is_object() || !body.contains(key) || !body[key].is_boolean()) return std::nullopt;
    return body[key].get<bool>();
}

// The result is the error reply; nullopt means success, and currency is written in that case
// alone.
std::optional<Reply> readCurrency(const Request& r, const DemoShop& shop, const Json& body, qint64& currency) {
    const std::optional<qint64> id = demoIdField(body, "currency_id");
    if (!id || !dealsIn(shop, *id))
        return demoInvalid(r, "currency_id", "Эта валюта не включена в магазине", "Bu valyuta do'konda yoqilmagan");
    currency = *id;
    return std::nullopt;
}

QString sellerName(const DemoWorld& w, qint64 user) { return w.users.value(user).name; }

}  // namespace profile

Json demoEntryDetails(const DemoWorld& w, const FakeServer& server, const DemoEntry& e) {
    return profile::entryDetails(w, server, e);
}

Reply demoStoreDebt(DemoWorld& w, const FakeServer& server, DemoShop& shop, const Request& r, qint64 user) {
    return profile::storeDebt(w, server, shop, r, user);
}

void installDemoClientProfile(DemoKit& kit) {
    // The card first: "clients/{shopId}/{clientId}" would take the routes of its totals, history
    // and reports, and the route added last wins.
    profile::installCard(kit);
    profile::installSettings(kit);
    profile::installHistory(kit);
    profile::installEntries(kit);
    profile::installStore(kit);
    profile::installSms(kit);
    profile::installSmsActions(kit);
    profile::installReminders(kit);
    profile::installReports(kit);
    profile::installLinked(kit);
}

}  // namespace devserver

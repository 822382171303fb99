// The client's card: reading, editing and removing it, and its totals per currency.
#include "devserver/demo/client_profile_parts.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include "shared/models/json_io.h"

#include <QtCore/QDateTime>

#include <cmath>

using namespace Qt::StringLiterals;

namespace devserver::profile {
namespace {

// Limits are kept in whole units and balances in hundredths, hence the factor of 100. A balance is
// negative while the client owes, so it is negated before comparing: with a limit of 500, a
// balance of -50000 is over and -49999 is not. Reaching the limit exactly counts as over. A limit
// of zero or less is skipped, and one currency over its limit is enough.
bool limitOver(const DemoWorld& w, const DemoClient& c) {
    const DemoClientTotals& t = w.ledger.totals(c.id);
    for (auto it = c.debtLimits.begin(); it != c.debtLimits.end(); ++it)
        if (*it > 0 && -t.byCurrency.value(it.key()).balance() >= *it * 100) return true;
    return false;
}

// The shop id comes first and the client id second, joined by a dash: client 17 of shop 3 ends in
// "c/3-17". The open route in installCard splits the key in that same order, so the two must
// change together. The base URL is expected to end with a slash.
QString shareUrl(const FakeServer& server, const DemoClient& c) {
    return server.baseUrl() + u"c/"_s + QString::number(c.shopId) + u'-' + QString::number(c.id);
}

Json summaryJson(const DemoWorld& w, const DemoClient& c, qint64 currency) {
    // A currency the client has no entries in yields default totals through value(), so the answer
    // keeps the same fields instead of failing.
    const DemoCurrencyTotals t = w.ledger.totals(c.id).byCurrency.value(currency);
    return Json{{"total_debts", demoMoney(t.debts)},
                {"total_repayments", demoMoney(t.repayments)},
                {"left_balance", demoMoney(t.balance())},
                {"installment_balance", demoMoney(0)},
                {"currency_id", currency},
                {"currency_code", demoCurrencyCode(currency)}};
}

// Reading the card and saving it both answer with this object, so a field added here reaches the
// page in both cases.
Json clientInfo(const DemoWorld& w, const FakeServer& server, const DemoShop& shop, const DemoClient& c) {
    Json businesses = Json::array();
    // targetShopId is optional, and an empty optional equals no id, so without a chosen shop none
    // of the businesses is marked as the default.
    for (const DemoShop* s : businessesOf(w, c))
        businesses.push_back(Json{{"id", s->id},
                                  {"name", profileText(s->name)},
                                  {"user_type", "OWNER"},
                                  {"is_default_for_transactions", c.targetShopId == s->id}});
    Json limits = Json::array();
    for (auto it = c.debtLimits.begin(); it != c.debtLimits.end(); ++it)
        limits.push_back(Json{{"currency_id", it.key()}, {"amount", *it}});
    const auto party = shop.partyCurrencies.constFind(u"client:"_s + QString::number(c.id));
    // Both lists stay null when the shop has no currency choice stored for this client, which
    // tells "never chosen" apart from an empty array.
    Json enabled, hidden;
    if (party != shop.partyCurrencies.constEnd()) {
        enabled = Json::array();
        hidden = Json::array();
        // The shop's enabled currencies are split by the client's choice, in the shop's order. If
        // the shop has 1, 2 and 3 enabled and the client's set holds 1 and 3, enabled is [1, 3]
        // and hidden is [2]. A currency in the client's set that the shop no longer enables lands
        // in neither list.
        for (qint64 id : shop.enabled) (party->contains(id) ? enabled : hidden).push_back(id);
    }
    const DemoSmsSettings sms = w.ledger.data().smsSettings.value(shop.id);
    return Json{
        {"id", c.id},
        {"name", profileText(c.name)},
        {"phone", profileText(c.phone)},
        {"locale_id", profileText(c.localeId)},
        {"address", textOrNull(c.address)},
        {"about", textOrNull(c.about)},
        {"latitude", c.latitude ? Json(*c.latitude) : Json()},
        {"longitude", c.longitude ? Json(*c.longitude) : Json()},
        {"sending_sms", c.sendingSms},
        {"sending_telegram_message", c.sendingTelegram},
        {"telegram_chat_id", textOrNull(c.telegramChatId)},
        {"image_url", textOrNull(c.imageUrl)},
        {"thumbnail_url", textOrNull(c.imageUrl)},
        {"is_client_blocked", c.blocked},
        {"is_debt_limit_over", limitOver(w, c)},
        {"is_bexlora_user", c.linkedUserId != 0},
        {"bexlora_user_shops", businesses},
        {"allowed_transaction_shops", c.linkedUserId != 0 ? businesses : Json()},
        {"preferred_transaction_shop_id", c.targetShopId ? Json(*c.targetShopId) : Json()},
        {"limit_amount_uzs", c.debtLimits.contains(demoSumId) ? Json(c.debtLimits.value(demoSumId)) : Json()},
        {"limit_amount_usd", c.debtLimits.contains(demoDollarId) ? Json(c.debtLimits.value(demoDollarId)) : Json()},
        {"debt_limits", limits},
        {"preferred_currency_id", c.preferredCurrencyId ? Json(*c.preferredCurrencyId) : Json()},
        {"show_multi_balance", c.showMultiBalance},
        {"enabled_currency_ids", enabled},
        {"hidden_currency_ids", hidden},
        {"send_multiple_balances_in_sms", c.sendMultipleBalancesInSms},
        {"share_url", profileText(shareUrl(server, c))},
        {"latest_purchase_date", demoTime(c.lastPurchaseAt)},
        {"shop",
         {{"id", shop.id},
          {"name", profileText(shop.name)},
          {"currency_id", shop.mainCurrency},
          {"sms_settings", {{"sms_time", textOrNull(sms.smsTime)}}}}}};
}

}  // namespace

// Shops are matched to a linked client by phone, not by the linked user's id. The edit route
// refuses a new number for such a client, which keeps this match working. The pointers lead into
// w.shops, so the list must not outlive a change to that container.
QList<const DemoShop*> businessesOf(const DemoWorld& w, const DemoClient& c) {
    QList<const DemoShop*> list;
    if (c.linkedUserId == 0) return list;
    for (const DemoShop& s : w.shops)
        if (s.phone == c.phone) list.push_back(&s);
    return list;
}

namespace {

// The page the client's share link opens: what the client owes per currency and the live
// entries, newest first, read from the ledger when asked; in the client's language.
QByteArray sharePage(const DemoWorld& w, const DemoClient& c) {
    // Only the exact locale "ru" selects Russian; a client with another locale, or an empty one,
    // gets the Uzbek text.
    const bool ru = c.localeId == u"ru";
    const auto t = [ru](const char16_t* r, const char16_t* u) { return QString::fromUtf16(ru ? r : u); };
    const DemoShop* shop = w.shop(c.shopId);
    // Names and notes are free text and are escaped before they join the markup, otherwise a
    // bracket or ampersand in one would break the page. The shop is looked up separately and may
    // be null, in which case its line stays empty.
    QString html = u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>"_s + c.name.toHtmlEscaped() +
                   u"</title></head><body><h1>"_s + c.name.toHtmlEscaped() + u"</h1><p>"_s +
                   (shop ? shop->name : QString()).toHtmlEscaped() + u"</p><h2>"_s + t(u"Баланс", u"Balans") +
                   u"</h2><ul>"_s;
    const DemoClientTotals& totals = w.ledger.totals(c.id);
    for (auto it = totals.byCurrency.cbegin(); it != totals.byCurrency.cend(); ++it)
        html += u"<li class=\"balance\">"_s + QString::fromStdString(demoMoney(it.value().balance())) + u' ' +
                QLatin1String(demoCurrencyCode(it.key())) + u"</li>"_s;
    html += u"</ul><h2>"_s + t(u"История транзакций", u"Tranzaksiyalar tarixi") + u"</h2><table>"_s;
    const QList<qint64> ids = w.ledger.entriesOf(c.id);
    // There is no sort here, unlike in the history route: newest first depends on entriesOf giving
    // the ids oldest first, and the loop walks them backwards.
    for (auto id = ids.crbegin(); id != ids.crend(); ++id) {
        const DemoEntry* e = w.ledger.entry(*id);
        if (!e || e->cancelled) continue;
        // A debt's amount is negated so its sign agrees with the balances above: a debt of 50000
        // hundredths is passed on as -50000, a repayment of the same size as 50000. The time is
        // printed in the time zone of the machine running the server.
        html += u"<tr class=\"entry\"><td>"_s + QDateTime::fromSecsSinceEpoch(e->at).toString(u"dd.MM.yyyy HH:mm"_s) +
                u"</td><td>"_s + (e->debt ? t(u"Долг", u"Qarz") : t(u"Погашение", u"To'lov")) + u"</td><td>"_s +
                QString::fromStdString(demoMoney(e->debt ? -e->amount : e->amount)) + u' ' +
                QLatin1String(demoCurrencyCode(e->currencyId)) + u"</td><td>"_s + e->note.toHtmlEscaped() +
                u"</td></tr>"_s;
    }
    html += u"</table></body></html>"_s;
    return html.toUtf8();
}

}  // namespace

void installCard(DemoKit& kit) {
    // The handlers capture this pointer and run long after installCard returns, so the kit's
    // server has to live as long as its routes.
    FakeServer* server = &kit.server();
    // Opened by the client without signing in: "{shop}-{client}", as the share link names it.
    kit.open("GET", u"c/{key}"_s, [](DemoWorld& w, const Request& r) {
        // The key must split into exactly two parts, so "3-17" names shop 3 and client 17, while
        // "3" or "3-17-2" leaves both ids empty. A malformed key and an unknown client get the
        // same empty 404.
        const QStringList parts = r.params.value(u"key"_s).split(u'-');
        const std::optional<qint64> shopId = parts.size() == 2 ? demoId(parts[0]) : std::nullopt;
        const std::optional<qint64> clientId = parts.size() == 2 ? demoId(parts[1]) : std::nullopt;
        const DemoClient* c = shopId && clientId ? w.ledger.client(*shopId, *clientId) : nullptr;
        if (!c) return Reply::empty(404);
        return Reply::text(200, sharePage(w, *c), "text/html; charset=utf-8");
    });
    forShopClient(kit, "GET", u"api/mobile/clients/{shopId}/{clientId}"_s,
                  [server](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request&, qint64) {
                      return Reply::json(200, Json{{"data", clientInfo(w, *server, shop, c)}});
                  });
    forShopClient(
        kit, "PUT", u"api/mobile/clients/{shopId}/{clientId}"_s,
        [server](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
            // Permission is settled before the body is read, so a seller without it gets no field
            // errors.
            if (auto denied = demoDenied(r, shop, "edit-client")) return *denied;
            const Json body = r.json();
            const QString name = demoField(body, "name").trimmed();
            if (name.isEmpty()) return demoInvalid(r, "name", "Введите имя клиента", "Mijoz ismini kiriting");
            // Comparisons below use the number as demoPhone returns it, and an empty result means
            // it was not accepted.
            const QString phone = demoPhone(demoField(body, "phone_number"));
            if (phone.isEmpty())
                return demoInvalid(r, "phone_number", "Неверный номер телефона", "Telefon raqam noto'g'ri");
            if (c.linkedUserId != 0 && phone != c.phone)
                return demoInvalid(r, "phone_number", "Номер пользователя сервиса не меняется",
                                   "Tizim foydalanuvchisining raqami o'zgartirilmaydi");
            // A phone number is unique within one shop only; other shops may hold the same number.
            // The client's own record is skipped, or saving without changing the number would be
            // refused.
            for (const auto& [id, other] : w.ledger.data().clients)
                if (other.shopId == shop.id && id != c.id && other.phone == phone)
                    return demoInvalid(r, "phone_number", "Клиент с таким номером уже есть",
                                       "Bu raqamli mijoz allaqachon bor");
            // An absent field keeps the stored currency, null clears it, and an id must be a
            // currency the shop deals in. The result waits in a local variable because the edit
            // may still be refused here.
            std::optional<qint64> preferred = c.preferredCurrencyId;
            if (body.contains("preferred_currency_id")) {
                if (body["preferred_currency_id"].is_null()) {
                    preferred.reset();
                } else {
                    preferred = demoIdField(body, "preferred_currency_id");
                    if (!preferred || !dealsIn(shop, *preferred))
                        return demoInvalid(r, "preferred_currency_id", "Эта валюта не включена в магазине",
                                           "Bu valyuta do'konda yoqilmagan");
                }
            }
            // A coordinate that is missing, not a number or outside its bound gives nothing, and
            // the stored value then stays. A latitude of 95, for instance, is ignored rather than
            // answered with an error.
            const auto coordinate = [&body](const char* key, double bound) -> std::optional<double> {
                if (!body.contains(key) || !body[key].is_number()) return std::nullopt;
                const double v = body[key].get<double>();
                return std::abs(v) <= bound ? std::optional<double>(v) : std::nullopt;
            };
            // The checks that can refuse the request all stand above this line, so a rejected edit
            // leaves the client untouched. A new check belongs above it too.
            DemoClient& edit = w.ledger.changeClient(c.id).clients[c.id];
            edit.name = name;
            edit.phone = phone;
            // The locale may arrive as a string or as a number; the number 2 is stored as "2".
            // Other types leave the stored locale alone.
            if (body.contains("locale_id") && (body["locale_id"].is_string() || body["locale_id"].is_number()))
                edit.localeId = body["locale_id"].is_string() ? demoField(body, "locale_id")
                                                              : QString::number(body["locale_id"].get<qint64>());
            if (const auto lat = coordinate("latitude", 90)) edit.latitude = lat;
            if (const auto lng = coordinate("longitude", 180)) edit.longitude = lng;
            // Both sent as null clears the point.
            if (body.contains("latitude") && body["latitude"].is_null() && body.contains("longitude") &&
                body["longitude"].is_null()) {
                // The coordinate helper treats null like a missing value, so clearing needs this
                // separate step. Null for only one of the two changes nothing for that one.
                edit.latitude.reset();
                edit.longitude.reset();
            }
            // Assigned without a condition, since the variable started from the stored value when
            // the field was absent.
            edit.preferredCurrencyId = preferred;
            if (const auto v = flagField(body, "show_multi_balance")) edit.showMultiBalance = *v;
            if (const auto v = flagField(body, "send_multiple_balances_in_sms")) edit.sendMultipleBalancesInSms = *v;
            if (body.contains("address")) edit.address = demoField(body, "address").trimmed();
            // Text beyond 2000 characters is cut off silently, while an entry's description that
            // is too long is refused.
            if (body.contains("about")) edit.about = demoField(body, "about").trimmed().left(2000);
            edit.updatedAt = profileNow(w);
            return Reply::json(200,
                               Json{{"message", demoText(r, "Профиль клиента обновлён", "Mijoz profili yangilandi")},
                                    {"data", clientInfo(w, *server, shop, edit)}});
        });
    forShopClient(kit, "DELETE", u"api/mobile/clients/{shopId}/{clientId}"_s,
                  [](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
                      if (auto denied = demoDenied(r, shop, "delete-client")) return *denied;
                      // The reply is built from the request alone, so nothing reads c once its
                      // client is removed.
                      w.ledger.removeClient(c.id);
                      return demoMessage(r, 200, "Клиент удалён", "Mijoz o'chirildi");
                  });
    forClient(kit, "GET", u"api/mobile/clients/{clientId}/summary"_s,
              [](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
                  const QString asked = r.queryValue(u"currency_id"_s);
                  // Without a currency in the query the client's own one is used, as
                  // clientCurrency picks it.
                  const std::optional<qint64> currency = asked.isEmpty() ? clientCurrency(shop, c) : demoId(asked);
                  // An empty code string marks an unknown currency. The first test also covers an
                  // id that did not parse and must come first, because the second dereferences it.
                  // Whether the shop has the currency enabled is not asked here.
                  if (!currency || !*demoCurrencyCode(*currency))
                      return demoInvalid(r, "currency_id", "Неизвестная валюта", "Noma'lum valyuta");
                  return Reply::json(200, Json{{"data", summaryJson(w, c, *currency)}});
              });
}

}  // namespace devserver::profile

// What a client who is a user of the service may record in this shop.
#include "devserver/demo/client_profile_parts.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver::profile {
namespace {

// ---- a linked client's settings ----

Json transactionSettingsJson(const DemoClient& c) {
    // A linkedUserId of 0 stands for a client with no service user behind it; the PATCH route
    // below refuses such a client by the same test.
    const bool linked = c.linkedUserId != 0;
    // Keeps three states apart in the reply: true, false, and null for a setting the client has no
    // value of its own for. The effective_ fields then resolve the null. With acceptTransactions
    // and incomeEnabled both unset, the first two settings read null and null, while their
    // effective values read false and true.
    const auto opt = [](const std::optional<bool>& v) { return v ? Json(*v) : Json(); };
    // The shop's own values: it accepts nothing, and lets a client record both kinds.
    return Json{{"is_linked_client", linked},
                {"accept_client_transactions", opt(c.acceptTransactions)},
                {"client_income_enabled", opt(c.incomeEnabled)},
                {"client_expense_enabled", opt(c.expenseEnabled)},
                {"effective_accept_client_transactions", c.acceptTransactions.value_or(false)},
                {"effective_client_income_enabled", c.incomeEnabled.value_or(true)},
                {"effective_client_expense_enabled", c.expenseEnabled.value_or(true)},
                {"pending_entry_request", c.pendingRequest ? Json{{"client_income_enabled", c.pendingRequest->first},
                                                                  {"client_expense_enabled", c.pendingRequest->second},
                                                                  {"status", "pending"}}
                                                           : Json()},
                {"last_entry_request_status", textOrNull(c.lastRequestStatus)}};
}

}  // namespace

// The handlers get the client as a const reference, so PATCH and DELETE fetch the same client
// again through changeClient before they write. They answer from that edited record, which is why
// the reply already shows the new state.
void installLinked(DemoKit& kit) {
    forShopClient(kit, "GET", u"api/mobile/shops/{shopId}/clients/{clientId}/transaction-settings"_s,
                  [](DemoWorld&, DemoShop&, const DemoClient& c, const Request&, qint64) {
                      return Reply::json(200, Json{{"data", transactionSettingsJson(c)}});
                  });
    forShopClient(kit, "PATCH", u"api/mobile/shops/{shopId}/clients/{clientId}/transaction-settings"_s,
                  [](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
                      // The role is upper-cased first, so the case it is stored in does not
                      // matter. This check and the next come before the body is read: a non-owner
                      // gets 403 even with a malformed body.
                      if (shop.role.toUpper() != u"OWNER"_s)
                          return demoMessage(r, 403, "Только владелец меняет эти настройки",
                                             "Bu sozlamalarni faqat do'kon egasi o'zgartiradi");
                      if (c.linkedUserId == 0)
                          return demoMessage(r, 422, "Клиент не связан с сервисом", "Mijoz tizimga bog'lanmagan");
                      const Json body = r.json();
                      // Exactly one key is required because the code below reads only
                      // body.begin(). An empty object would have no first element to read, and of
                      // two settings only one would be applied.
                      if (!body.is_object() || body.size() != 1)
                          return demoInvalid(r, "key", "Укажите одну настройку", "Bitta sozlamani kiriting");
                      const std::string key = body.begin().key();
                      const Json& value = body.begin().value();
                      // Null is a valid value here, not a missing one: it asks to go back to the
                      // shop's own setting.
                      if (!value.is_boolean() && !value.is_null())
                          return demoInvalid(r, key.c_str(), "Значение: да, нет или как в магазине",
                                             "Qiymat: ha, yo'q yoki do'kon bo'yicha");
                      // JSON null becomes an empty optional. For accept_client_transactions that
                      // clears the client's own value; for the other two keys it is resolved to
                      // true when the request is built.
                      const std::optional<bool> v =
                          value.is_null() ? std::nullopt : std::optional<bool>(value.get<bool>());
                      DemoClient& edit = w.ledger.changeClient(c.id).clients[c.id];
                      if (key == "accept_client_transactions") {
                          // Takes effect at once, unlike the income and expense settings, which
                          // only go into pendingRequest.
                          edit.acceptTransactions = v;
                      } else if (key == "client_income_enabled" || key == "client_expense_enabled") {
                          // What the client may record changes once the client agrees on their side.
                          QPair<bool, bool> asked = edit.pendingRequest.value_or(
                              qMakePair(edit.incomeEnabled.value_or(true), edit.expenseEnabled.value_or(true)));
                          (key == "client_income_enabled" ? asked.first : asked.second) = v.value_or(true);
                          // The pair starts from a request already waiting, or else from the
                          // values in force, so successive PATCH calls add up. With nothing set,
                          // income false gives (false, true); expense false after that gives
                          // (false, false). incomeEnabled and expenseEnabled themselves are not
                          // written, so the effective values stay true meanwhile.
                          edit.pendingRequest = asked;
                          edit.lastRequestStatus = u"pending"_s;
                      } else {
                          return demoInvalid(r, key.c_str(), "Неизвестная настройка", "Noma'lum sozlama");
                      }
                      return Reply::json(200, Json{{"data", transactionSettingsJson(edit)}});
                  });
    forShopClient(kit, "DELETE", u"api/mobile/shops/{shopId}/clients/{clientId}/transaction-settings/request"_s,
                  [](DemoWorld& w, DemoShop&, const DemoClient& c, const Request& r, qint64) {
                      // Without this check a client that never had a request would end up with the
                      // status "cancelled".
                      if (!c.pendingRequest)
                          return demoMessage(r, 422, "Нет запроса на подтверждение", "Tasdiqlash so'rovi yo'q");
                      DemoClient& edit = w.ledger.changeClient(c.id).clients[c.id];
                      // Dropping the pair is enough to undo the request, because PATCH left the
                      // values in force alone. The reply then has null for pending_entry_request
                      // and "cancelled" for the last status.
                      edit.pendingRequest.reset();
                      edit.lastRequestStatus = u"cancelled"_s;
                      return Reply::json(200, Json{{"data", transactionSettingsJson(edit)}});
                  });
}

}  // namespace devserver::profile

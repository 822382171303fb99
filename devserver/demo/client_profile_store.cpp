// Adding debts and repayments.
#include "devserver/demo/client_profile_parts.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver::profile {
namespace {

// The amount of a new entry, above 0 with at most two decimals; an error answer otherwise.
std::optional<Reply> readAmount(const Request& r, const Json& body, const char* key, DemoCents& amount) {
    // The key is tested before it is read, since reading a missing key of a const JSON object is
    // not allowed. An amount with a third decimal, such as 1.005, yields no value and is refused
    // below like a missing one.
    const std::optional<DemoCents> cents = body.is_object() && body.contains(key) ? demoCents(body[key]) : std::nullopt;
    // The error is filed under the caller's key, "base_amount" for a debt and "amount" for a
    // repayment, so that it names the field the user filled in.
    if (!cents || *cents <= 0) return demoInvalid(r, key, "Введите сумму больше нуля", "Noldan katta summa kiriting");
    amount = *cents;
    return std::nullopt;
}

// The images a new entry carries: every id is an upload the service gave out.
QList<qint64> readImages(const DemoWorld& w, const Json& body) {
    // Two forms are read: the "image_ids" array, or else a single "image_id". An array that is
    // present wins even when empty. Ids that are not whole numbers, are below 1 or lie above
    // nextUploadId are dropped silently, so a bad image does not stop the entry.
    QList<qint64> ids;
    if (body.is_object() && body.contains("image_ids") && body["image_ids"].is_array()) {
        for (const Json& v : body["image_ids"])
            if (v.is_number_integer() && v.get<qint64>() > 0 && v.get<qint64>() <= w.nextUploadId)
                ids.push_back(v.get<qint64>());
    } else if (const std::optional<qint64> one = demoIdField(body, "image_id"); one && *one <= w.nextUploadId) {
        ids.push_back(*one);
    }
    return ids;
}

// What a new debt or repayment needs first: the right to record it, its client (the body's
// "client_id"), its amount and its currency.
std::optional<Reply> readEntry(const Request& r, const DemoWorld& w, const DemoShop& shop, const Json& body,
                               const char* right, const char* amountKey, const DemoClient*& client, DemoEntry& e) {
    // The right comes first, so a user without it gets the refusal whatever the body holds.
    if (auto denied = demoDenied(r, shop, right)) return denied;
    const std::optional<qint64> id = demoIdField(body, "client_id");
    // Looked up within this shop, so another shop's client is reported as not found. The caller
    // may use the pointer only when no error comes back.
    client = id ? w.ledger.client(shop.id, *id) : nullptr;
    if (!client) return demoInvalid(r, "client_id", "Клиент не найден", "Mijoz topilmadi");
    if (auto error = readAmount(r, body, amountKey, e.amount)) return error;
    // The last check's answer is passed on as it is: an empty optional means success, with amount
    // and currency now set in the entry.
    return readCurrency(r, shop, body, e.currencyId);
}

// Records a new debt or repayment with what every entry carries from its body, and sends its SMS.
const DemoEntry& addEntry(DemoWorld& w, const DemoShop& shop, const DemoClient& c, const Json& body, qint64 user,
                          DemoEntry e) {
    // The entry arrives by value with its kind, amount, currency and images already set by the
    // route; the fields common to debts and repayments are filled in here.
    e.shopId = shop.id;
    e.clientId = c.id;
    e.note = demoField(body, "description").trimmed().left(1000);
    e.at = profileNow(w);
    e.sellerName = sellerName(w, user);
    e.voiceId = demoIdField(body, "voice_id").value_or(0);
    // Tests the same flag as noteSms(), so the entry says "sent" exactly when an SMS is stored for
    // it.
    e.smsStatus = c.sendingSms ? u"sent"_s : QString();
    // From here on the ledger's own record is used, because the local entry is never given an id
    // in this code and the SMS needs one to link to its debt.
    const DemoEntry& added = w.ledger.addEntry(e);
    w.ledger.changeClient(c.id).clients[c.id].updatedAt = added.at;
    // Has to follow addEntry(): the text names the balance from the ledger, and sent earlier it
    // would leave this entry out.
    noteSms(w, shop, c, added);
    return added;
}

}  // namespace

// Records a debt after a chain of checks, each returning its own error. Nothing is written before
// addEntry(), so a refused request leaves the ledger as it was.
Reply storeDebt(DemoWorld& w, const FakeServer& server, DemoShop& shop, const Request& r, qint64 user) {
    const Json body = r.json();
    const DemoClient* c = nullptr;
    DemoEntry e;
    if (auto error = readEntry(r, w, shop, body, "add-debt", "base_amount", c, e)) return *error;
    const QString deadline = demoField(body, "deadline").trimmed();
    if (!deadline.isEmpty()) {
        // A blank deadline means none, but one that can't be read as a date is an error and is not
        // ignored. Today itself is accepted; only earlier days are refused.
        e.due = isoDay(deadline);
        if (!e.due) return demoInvalid(r, "deadline", "Неверная дата срока", "Muddat sanasi noto'g'ri");
        if (*e.due < w.ledger.today())
            return demoInvalid(r, "deadline", "Срок не может быть в прошлом",
                               "Muddat o'tgan sana bo'lishi mumkin emas");
    }
    // Only new debts are stopped; the repayment route has no such test, so a blocked client can
    // still pay.
    if (c->blocked)
        return demoMessage(r, 422, "Клиент заблокирован: долг не записан", "Mijoz bloklangan: qarz yozilmadi");
    // The limit is kept per currency in whole units, hence the factor of 100 below. Zero, or no
    // limit for this currency, means unlimited.
    const qint64 limit = c->debtLimits.value(e.currencyId);
    // The sign is turned so that a debt is positive; a prepayment makes it negative and widens the
    // room. With a limit of 1 000 000 and 600 000 owed, 400 000 more is accepted and 400 001
    // refused.
    const DemoCents owes = -w.ledger.totals(c->id).byCurrency.value(e.currencyId).balance();
    if (limit > 0 && owes + e.amount > limit * 100)
        return demoInvalid(r, "base_amount", "Превышен лимит долга клиента", "Mijozning qarz limiti oshib ketadi");
    e.debt = true;
    e.imageIds = readImages(w, body);
    const DemoEntry& added = addEntry(w, shop, *c, body, user, e);
    return Reply::json(
        200, Json{{"message", demoText(r, "Долг записан", "Qarz yozildi")}, {"data", entryDetails(w, server, added)}});
}

void installStore(DemoKit& kit) {
    // The handlers keep this pointer to build the entry's details, so the server has to outlive
    // the routes.
    FakeServer* server = &kit.server();
    kit.inShop("POST", u"api/mobile/debts/store/{shopId}"_s,
               [server](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
                   return storeDebt(w, *server, shop, r, user);
               });
    kit.inShop("POST", u"api/mobile/repayments/store/{shopId}"_s,
               [server](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
                   const Json body = r.json();
                   const DemoClient* c = nullptr;
                   DemoEntry e;
                   if (auto error = readEntry(r, w, shop, body, "add-repayment", "amount", c, e)) return *error;
                   // A null "debt_id" is the same as none: the repayment then counts towards the
                   // client's balance without naming a debt.
                   if (body.contains("debt_id") && !body["debt_id"].is_null()) {
                       const std::optional<qint64> debtId = demoIdField(body, "debt_id");
                       const DemoEntry* debt = debtId ? w.ledger.entry(*debtId) : nullptr;
                       if (!debt || !debt->debt || debt->clientId != c->id || debt->cancelled)
                           return demoInvalid(r, "debt_id", "Долг не найден", "Qarz topilmadi");
                       // The ledger keeps balances per currency, so a payment can't settle a debt
                       // held in another one.
                       if (debt->currencyId != e.currencyId)
                           return demoInvalid(r, "currency_id", "Валюта не совпадает с валютой долга",
                                              "Valyuta qarz valyutasiga mos emas");
                       e.paysDebt = debt->id;
                   }
                   e.paymentType = demoField(body, "payment_type").trimmed().left(30);
                   e.debt = false;
                   // A repayment keeps only the first valid image, while a debt keeps them all.
                   e.imageIds = readImages(w, body).mid(0, 1);
                   const DemoEntry& added = addEntry(w, shop, *c, body, user, e);
                   return Reply::json(200, Json{{"message", demoText(r, "Платёж принят", "To'lov qabul qilindi")},
                                                {"data", entryDetails(w, *server, added)}});
               });
}

}  // namespace devserver::profile

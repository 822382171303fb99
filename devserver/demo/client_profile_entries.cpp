// One debt or repayment: its details, cancelling it, its SMS again, its description and deadline.
#include "devserver/demo/client_profile_parts.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver::profile {
namespace {

QString imageUrl(const FakeServer& server, qint64 imageId) {
    return server.baseUrl() + u"uploads/images/"_s + QString::number(imageId) + u".jpg"_s;
}

// The receipt fields a sale from a sheet keeps, frozen when it was sold; every currency's sale
// of one sheet reads the one its first currency keeps. Null for other sales.
Json demoSaleReceipt(const DemoWorld& w, const DemoSale& sale) {
    // The sale keeps its own receipt if it has one. Otherwise its sheet is searched: if sheet 8
    // was sold as sales 40 and 41 and only 40 holds the receipt, 41 reads it from 40. A sheetId of
    // 0 means no sheet and must not be searched, or unrelated sales would match each other.
    const DemoSale* keeper = &sale;
    if (sale.receipt.isEmpty() && sale.sheetId != 0)
        for (const auto& [id, other] : w.ledger.data().sales)
            if (other.shopId == sale.shopId && other.sheetId == sale.sheetId && !other.receipt.isEmpty()) {
                keeper = &other;
                break;
            }
    if (keeper->receipt.isEmpty()) return Json();
    // With exceptions turned off, malformed text gives a discarded value instead of throwing. The
    // caller's is_object test then drops it, so a bad receipt costs only the extra fields.
    return Json::parse(keeper->receipt.begin(), keeper->receipt.end(), nullptr, false);
}

// A debt or a repayment of the shop, by the path's id.
const DemoEntry* shopEntry(const DemoWorld& w, qint64 shopId, const QString& id, bool debt) {
    // A shopId of 0 skips the shop comparison, for paths that carry no shop. The kind must match
    // too: a repayment's id under the debts path gives null, which the routes answer as not found.
    const std::optional<qint64> entryId = demoId(id);
    const DemoEntry* e = entryId ? w.ledger.entry(*entryId) : nullptr;
    return e && e->debt == debt && (shopId == 0 || e->shopId == shopId) ? e : nullptr;
}

// The seller who wrote an entry, by name; a seeded entry's writer is the demo account.
qint64 entryAuthorId(const DemoWorld& w, const DemoEntry& e) {
    // Entries store the seller's name, not an id, so the first user with that name wins. A name no
    // user bears any more falls back to the demo account as well.
    for (const DemoUser& u : w.users)
        if (!e.sellerName.isEmpty() && u.name == e.sellerName) return u.id;
    return demoUserId;
}

Reply noSuchEntry(const Request& r, bool debt) {
    return debt ? demoMessage(r, 404, "Долг не найден", "Qarz topilmadi")
                : demoMessage(r, 404, "Платёж не найден", "To'lov topilmadi");
}

}  // namespace

Json entryDetails(const DemoWorld& w, const FakeServer& server, const DemoEntry& e) {
    // Client and shop are looked up by id and may both be missing. The answer then carries a blank
    // name and phone, and null for the shop, while the rest of the entry is still described.
    const DemoClient* c = w.ledger.client(e.clientId);
    const DemoShop* shop = w.shop(e.shopId);
    Json images = Json::array();
    for (qint64 id : e.imageIds) images.push_back(Json{{"id", id}, {"image_url", profileText(imageUrl(server, id))}});
    Json data{{"id", e.id},
              {"amount", demoMoney(e.amount)},
              {"base_amount", demoMoney(e.amount)},
              {"deadline", dayOrNull(e.due)},
              {"date", demoTime(e.at)},
              {"description", textOrNull(e.note)},
              {"client_id",
               {{"id", e.clientId},
                {"name", c ? profileText(c->name) : std::string()},
                {"phone", c ? profileText(c->phone) : std::string()}}},
              {"currency_id", e.currencyId},
              {"currency", {{"id", e.currencyId}, {"code", demoCurrencyCode(e.currencyId)}}},
              {"created_by", {{"id", entryAuthorId(w, e)}, {"name", profileText(e.sellerName)}}},
              {"is_cancelled", e.cancelled},
              {"cancelled_at", demoTime(e.cancelledAt)},
              {"sms_status", textOrNull(e.smsStatus)},
              {"error_message", e.smsStatus == u"failed"_s ? Json("SMS yetkazilmadi") : Json()},
              {"images", images},
              {"image", e.imageIds.isEmpty() ? Json() : Json(profileText(imageUrl(server, e.imageIds.first())))},
              {"voice_url",
               e.voiceId ? Json(profileText(server.baseUrl() + u"voices/"_s + QString::number(e.voiceId))) : Json()},
              {"client_confirmation_status", nullptr},
              {"client_confirmation_error", nullptr},
              {"sales_calc_list_id", nullptr},
              {"shop", shop ? Json{{"id", shop->id}, {"name", profileText(shop->name)}} : Json()}};
    // Added only for repayments; a debt's answer has no such key at the top level unless its
    // receipt brings one.
    if (!e.debt) data["payment_type"] = textOrNull(e.paymentType);
    const auto sale = w.ledger.data().sales.find(e.saleId);
    if (e.debt && e.saleId != 0 && sale != w.ledger.data().sales.end()) {
        // What is still owed comes from the client's totals, where a debt that is absent counts as
        // 0, meaning paid in full. A cancelled debt is passed as 0 without asking the totals.
        data["sale"] = saleJson(sale->second, e.cancelled ? 0 : w.ledger.totals(e.clientId).unpaid.value(e.id));
        // A sale from a sheet: what its receipt reads, as it stood when sold.
        const Json receipt = demoSaleReceipt(w, sale->second);
        // Receipt fields are merged into the top level last, so one with the same name as a key
        // set above replaces it.
        if (receipt.is_object())
            for (const auto& [key, value] : receipt.items()) data[key] = value;
    }
    return data;
}

void installEntries(DemoKit& kit) {
    FakeServer* server = &kit.server();
    // Debts and repayments share one set of handlers, registered once for each kind. Every handler
    // captures debt by value, because the loop variable is gone by the time a request arrives.
    for (const bool debt : {true, false}) {
        const QString kind = debt ? u"debts"_s : u"repayments"_s;
        kit.signedIn("GET", u"api/mobile/"_s + kind + u"/{entryId}"_s,
                     [server, debt](DemoWorld& w, const Request& r, qint64) {
                         const DemoEntry* e = shopEntry(w, 0, r.params.value(u"entryId"_s), debt);
                         if (!e) return noSuchEntry(r, debt);
                         return Reply::json(200, Json{{"data", entryDetails(w, *server, *e)}});
                     });
        kit.inShop("POST", u"api/mobile/"_s + kind + u"/cancel/{shopId}/{entryId}"_s,
                   [debt](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                       if (auto denied = demoDenied(r, shop, debt ? "cancel-debt" : "cancel-repayment")) return *denied;
                       const DemoEntry* e = shopEntry(w, shop.id, r.params.value(u"entryId"_s), debt);
                       if (!e) return noSuchEntry(r, debt);
                       // A second cancel is refused, so the first cancellation time is kept and
                       // entryCancelled does not run again for the same entry.
                       if (e->cancelled)
                           return demoMessage(r, 422, "Операция уже отменена", "Amal allaqachon bekor qilingan");
                       DemoEntry& edit = w.ledger.changeClient(e->clientId).entries[e->id];
                       // The entry is marked and timed before entryCancelled is called, so the
                       // world is handed an entry that already reads as cancelled.
                       edit.cancelled = true;
                       edit.cancelledAt = profileNow(w);
                       w.entryCancelled(edit);
                       return demoMessage(r, 200, "Операция отменена", "Amal bekor qilindi");
                   });
        kit.inShop("POST", u"api/mobile/"_s + kind + u"/resend-sms/{shopId}/{entryId}"_s,
                   [debt](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                       const DemoEntry* e = shopEntry(w, shop.id, r.params.value(u"entryId"_s), debt);
                       if (!e) return noSuchEntry(r, debt);
                       const DemoClient* c = w.ledger.client(e->clientId);
                       // The client's SMS switch is tested before the cancelled flag, so a
                       // cancelled entry of a client with SMS off gets the message about the
                       // switch.
                       if (!c || !c->sendingSms)
                           return demoMessage(r, 422, "SMS для этого клиента выключены",
                                              "Bu mijoz uchun SMS o'chirilgan");
                       if (e->cancelled) return demoMessage(r, 422, "Операция отменена", "Amal bekor qilingan");
                       // The status goes straight to "sent". entryDetails reports an error message
                       // only for "failed", so a failed SMS loses its error once it is sent again.
                       w.ledger.changeClient(e->clientId).entries[e->id].smsStatus = u"sent"_s;
                       noteSms(w, shop, *c, *e);
                       return demoMessage(r, 200, "SMS отправлено повторно", "SMS qayta yuborildi");
                   });
        // This path uses the singular "debt" or "repayment", so the plural kind above cannot be
        // reused for it.
        kit.inShop("POST",
                   u"api/mobile/shop/{shopId}/client/{clientId}/"_s + (debt ? u"debt"_s : u"repayment"_s) +
                       u"/{entryId}/update-description"_s,
                   [debt](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                       if (auto denied = demoDenied(r, shop, debt ? "edit-debt" : "edit-repayment")) return *denied;
                       const DemoEntry* e = shopEntry(w, shop.id, r.params.value(u"entryId"_s), debt);
                       // The client id is compared as text, so the path must spell it as
                       // QString::number does: "17" matches client 17 and "017" does not.
                       if (!e || QString::number(e->clientId) != r.params.value(u"clientId"_s))
                           return noSuchEntry(r, debt);
                       const Json body = r.json();
                       // The object test has to come first, since indexing a constant value that
                       // lacks the key is undefined. A missing description is refused, while null
                       // and an empty string are accepted as values.
                       if (!body.is_object() || !body.contains("description") ||
                           !(body["description"].is_string() || body["description"].is_null()))
                           return demoInvalid(r, "description", "Описание не указано", "Izoh berilmagan");
                       const QString text = demoField(body, "description").trimmed();
                       // Length is measured after trimming, in UTF-16 units: 1000 pass and 1001
                       // are refused.
                       if (text.size() > 1000)
                           return demoInvalid(r, "description", "Описание не длиннее 1000 символов",
                                              "Izoh 1000 belgidan oshmasin");
                       w.ledger.changeClient(e->clientId).entries[e->id].note = text;
                       return demoMessage(r, 200, "Описание обновлено", "Izoh yangilandi");
                   });
    }
    // Only debts have a deadline, so this route stands outside the loop. Its path names just the
    // entry; the shop and client come from the body.
    kit.signedIn("POST", u"api/mobile/debts/update/deadline/{entryId}"_s, [](DemoWorld& w, const Request& r, qint64) {
        const Json body = r.json();
        const BodyClient b = bodyClient(w, r, body);
        // The error must be returned before b.shop and b.client are dereferenced below.
        if (b.error) return *b.error;
        if (auto denied = demoDenied(r, *b.shop, "edit-debt")) return *denied;
        const DemoEntry* e = shopEntry(w, b.shop->id, r.params.value(u"entryId"_s), true);
        if (!e || e->clientId != b.client->id) return noSuchEntry(r, true);
        const std::optional<QDate> day = isoDay(demoField(body, "new_deadline"));
        if (!day) return demoInvalid(r, "new_deadline", "Неверная дата", "Sana noto'g'ri");
        // Both sides are calendar days, so the hour of the debt does not matter. For a debt
        // written on 10 March, a deadline of 10 March passes and 9 March is refused.
        if (*day < QDateTime::fromSecsSinceEpoch(e->at).date())
            return demoInvalid(r, "new_deadline", "Срок раньше даты долга", "Muddat qarz sanasidan oldin");
        w.ledger.changeClient(e->clientId).entries[e->id].due = day;
        return Reply::json(200, Json{{"message", demoText(r, "Срок долга изменён", "Qarz muddati o'zgartirildi")},
                                     {"data", {{"id", e->id}, {"deadline", dayOrNull(day)}}}});
    });
}

}  // namespace devserver::profile

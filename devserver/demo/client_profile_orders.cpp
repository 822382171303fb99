// The orders clients send to the shop, and the sale an order's completion records.
#include "devserver/demo/client_profile_parts.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver::profile {
namespace {

// The client may be null when the ledger does not have it; the reply then carries a null client
// and the order is still shown.
Json orderJson(const DemoOrder& o, const DemoClient* c) {
    Json items = Json::array();
    // Summed in whole cents and divided by 100 only when written out, so rounding of fractions
    // cannot build up over the lines.
    DemoCents total = 0;
    int line = 1;
    for (const DemoSaleLine& l : o.items) {
        // Order lines have no id of their own, so one is made from the order's id and the line's
        // position: order 7 gives 701, 702 and so on. The ids stay distinct between orders up to
        // 100 lines in an order. They follow the position, so they hold only while the lines keep
        // their order.
        items.push_back(Json{{"id", o.id * 100 + line++},
                             {"name", profileText(l.label)},
                             {"quantity", l.quantity},
                             {"unit_name", profileText(l.unitName)},
                             {"price", static_cast<double>(l.unitPrice) / 100.0},
                             {"line_total", static_cast<double>(l.amount()) / 100.0},
                             {"currency_code", demoCurrencyCode(o.currencyId)}});
        total += l.amount();
    }
    // An order has a single currency, so "totals" is a list of one element that repeats "total".
    return Json{
        {"id", o.id},
        {"status", profileText(o.status)},
        {"note", textOrNull(o.note)},
        {"comment", textOrNull(o.comment)},
        {"payment_type", textOrNull(o.paymentType)},
        {"total", static_cast<double>(total) / 100.0},
        {"currency_code", demoCurrencyCode(o.currencyId)},
        {"created_at", demoTime(o.at)},
        {"delivery_at", nullptr},
        {"client", c ? Json{{"id", c->id}, {"name", profileText(c->name)}, {"phone", profileText(c->phone)}} : Json()},
        {"items", items},
        {"totals", Json::array({Json{{"currency_code", demoCurrencyCode(o.currencyId)},
                                     {"total", static_cast<double>(total) / 100.0}}})}};
}

// The sale an order's completion records: its debt, and when it was paid at once, the payment.
void recordOrderSale(DemoWorld& w, DemoOrder& o, const QString& seller) {
    // The order must already hold its final paymentType when this is called, since that alone
    // decides whether a payment is recorded. The order passed in is the ledger's own record, so
    // the sale id set below is kept with it.
    DemoLedgerData& d = w.ledger.changeClient(o.clientId);
    DemoSale s;
    s.id = d.nextSaleId++;
    s.shopId = o.shopId;
    s.clientId = o.clientId;
    s.currencyId = o.currencyId;
    s.name = u"Buyurtma #"_s + QString::number(o.id);
    s.lines = o.items;
    s.at = profileNow();
    // The type "debt" means that nothing was paid: paid stays 0 and the sale has no payment type.
    // Another type counts as paid in full. For a total of 50000 cents, "cash" gives paid 50000 and
    // two entries, "debt" gives paid 0 and one entry.
    const bool onCredit = o.paymentType == u"debt"_s;
    s.paid = onCredit ? 0 : s.total();
    s.paymentType = onCredit ? QString() : o.paymentType;
    // The map takes a copy, so s has to be complete by this point; the entries below read the same
    // values from the local one.
    d.sales[s.id] = s;
    o.saleId = s.id;
    // The whole total is entered as owed even when the order was paid at once; the payment entry
    // then settles it.
    DemoEntry debt;
    debt.shopId = s.shopId;
    debt.clientId = s.clientId;
    debt.currencyId = s.currencyId;
    debt.amount = s.total();
    debt.at = s.at;
    debt.saleId = s.id;
    debt.sellerName = seller;
    debt.note = s.name;
    // The id given by the ledger is needed for the payment, which names the debt it pays.
    const qint64 debtId = w.ledger.addEntry(debt).id;
    // False for a sale on credit and also for an order whose total is 0, so no empty payment is
    // recorded.
    if (s.paid > 0) {
        // Copying the debt gives the payment the same shop, client, currency, time, sale, seller
        // and note. The id is cleared so that the copy does not claim another entry's, and the
        // fields that make it a repayment are set after that.
        DemoEntry paid = debt;
        paid.id = 0;
        paid.debt = false;
        paid.amount = s.paid;
        paid.paysDebt = debtId;
        paid.paymentType = s.paymentType;
        w.ledger.addEntry(paid);
    }
    w.ledger.changeClient(o.clientId).clients[o.clientId].lastPurchaseAt = s.at;
}

}  // namespace

void installOrders(DemoKit& kit) {
    kit.inShop("GET", u"api/mobile/shops/{shopId}/user-orders/incoming"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   // "pending,accepted" gives two statuses. Skipping empty parts matters when the
                   // parameter is absent: the list is then empty and turns the filter off, where a
                   // single empty string would match no ordinary status.
                   const QStringList statuses = r.queryValue(u"status"_s).split(u',', Qt::SkipEmptyParts);
                   const std::optional<qint64> clientId = demoId(r.queryValue(u"client_id"_s));
                   const DemoPage page = demoFixedPage(r, 20);
                   QList<const DemoOrder*> shown;
                   for (const auto& [id, o] : w.ledger.data().orders) {
                       if (o.shopId != shop.id || (clientId && o.clientId != *clientId)) continue;
                       if (!statuses.isEmpty() && !statuses.contains(o.status)) continue;
                       // Prepending reverses the order in which the ledger walks its orders. The
                       // pointers lead into the ledger, so nothing may change the orders before
                       // the page is built.
                       shown.prepend(&o);
                   }
                   // The page asks for orders by index, and the paginator gets the count of all
                   // orders that passed the filters, not just those on the page.
                   const Json list = page.items(shown.size(), [&](qsizetype i) {
                       return orderJson(*shown[i], w.ledger.client(shown[i]->clientId));
                   });
                   return Reply::json(200, Json{{"data", list}, {"paginator", page.meta(shown.size())}});
               });
    kit.inShop("PATCH", u"api/mobile/shops/{shopId}/user-orders/{orderId}/status"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
                   const std::optional<qint64> id = demoId(r.params.value(u"orderId"_s));
                   // An id that cannot be read is treated like an unknown one. The shop is
                   // compared too, so another shop's order gives the same 404 as one that does not
                   // exist.
                   const auto it = id ? w.ledger.data().orders.find(*id) : w.ledger.data().orders.end();
                   if (it == w.ledger.data().orders.end() || it->second.shopId != shop.id)
                       return demoMessage(r, 404, "Заказ не найден", "Buyurtma topilmadi");
                   if (auto denied = demoDenied(r, shop, "manage-user-orders")) return *denied;
                   const Json body = r.json();
                   const QString status = demoField(body, "status");
                   const QString now = it->second.status;
                   // Rejected, completed and cancelled are final, and a status cannot be set to
                   // itself. This also keeps the ledger right: since a completed order cannot be
                   // completed again, a repeated request does not record a second sale.
                   const bool allowed =
                       (now == u"pending"_s && (status == u"accepted"_s || status == u"rejected"_s)) ||
                       (now == u"accepted"_s && (status == u"completed"_s || status == u"cancelled"_s));
                   if (!allowed)
                       return demoInvalid(r, "status", "Такой переход статуса невозможен",
                                          "Holatni bunday o'zgartirib bo'lmaydi");
                   const QString payment = demoField(body, "payment_type").trimmed();
                   // Completion needs a payment type because recordOrderSale chooses between
                   // credit and full payment by it. It is checked before anything is written, so a
                   // refusal leaves the order as it was.
                   if (status == u"completed"_s && payment.isEmpty())
                       return demoInvalid(r, "payment_type", "Выберите способ оплаты", "To'lov usulini tanlang");
                   // The lookup above has proved that this id exists, so the index operator finds
                   // the order and does not create an empty one.
                   DemoOrder& o = w.ledger.change().orders[*id];
                   o.status = status;
                   // A type sent with another transition is kept too, and one left out does not
                   // erase what the order has. Only the first 30 characters are stored.
                   if (!payment.isEmpty()) o.paymentType = payment.left(30);
                   // Presence decides here, not content: an empty comment replaces the old one,
                   // while a missing key keeps it.
                   if (body.contains("comment")) o.comment = demoField(body, "comment").trimmed().left(500);
                   // Has to follow the assignment of paymentType, which recordOrderSale reads from
                   // the order.
                   if (status == u"completed"_s) recordOrderSale(w, o, sellerName(w, user));
                   return Reply::json(
                       200, Json{{"message", demoText(r, "Статус заказа изменён", "Buyurtma holati o'zgartirildi")},
                                 {"data", orderJson(o, w.ledger.client(o.clientId))}});
               });
}

}  // namespace devserver::profile

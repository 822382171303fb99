// The client's history with its filters, and the Telegram messages sent about it.
#include "devserver/demo/client_profile_parts.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>

#include "shared/models/json_io.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace devserver::profile {
namespace {

Json historyItem(const DemoWorld& w, const DemoEntry& e) {
    const DemoClientTotals& t = w.ledger.totals(e.clientId);
    const auto sale = w.ledger.data().sales.find(e.saleId);
    // A saleId of 0 means no sale, and an id whose sale is not in the ledger is treated the same
    // way, so the iterator is read only when this is true.
    const bool hasSale = e.saleId != 0 && sale != w.ledger.data().sales.end();
    // The two id fields tell the page how an entry relates to a debt. Debt 7 has debt_id 7 and a
    // null repayment_id; repayment 12 paying it has debt_id 7 and repayment_id 12. A repayment
    // tied to no debt has a null debt_id.
    Json item{{"id", e.id},
              {"client_id", e.clientId},
              {"amount", demoMoney(e.amount)},
              {"date", demoTime(e.at)},
              {"type", e.debt ? "debt" : "repayment"},
              {"debt_id", e.debt ? Json(e.id) : (e.paysDebt ? Json(e.paysDebt) : Json())},
              {"repayment_id", e.debt ? Json() : Json(e.id)},
              {"currency_code", demoCurrencyCode(e.currencyId)},
              {"currency_id", e.currencyId},
              {"seller_name", textOrNull(e.sellerName)},
              {"is_cancelled", e.cancelled},
              {"sms_status", textOrNull(e.smsStatus)},
              {"client_confirmation_status", nullptr},
              {"client_confirmation_error", nullptr},
              {"return_document_id", nullptr},
              {"payment_amount", nullptr},
              {"payment_currency_code", nullptr},
              {"exchange_rate", nullptr}};
    if (e.debt) {
        // Paid is worked out, not stored: the totals list the debts still owed, so absence from
        // that list means paid. Cancelled debts are excluded first, as they would otherwise look
        // paid.
        item["is_paid"] = !e.cancelled && !t.unpaid.contains(e.id);
        item["deadline"] = dayOrNull(e.due);
        if (hasSale) item["sale"] = saleJson(sale->second, e.cancelled ? 0 : t.unpaid.value(e.id));
    } else if (e.saleId != 0 && e.paysDebt != 0) {
        // Only a repayment that belongs to a sale and pays a particular debt names that debt here.
        item["sale_debt_id"] = e.paysDebt;
        item["payment_type"] = textOrNull(e.paymentType);
    } else {
        item["payment_type"] = textOrNull(e.paymentType);
    }
    return item;
}

}  // namespace

// The sale behind a debt, with what is still owed of that debt.
Json saleJson(const DemoSale& s, DemoCents owed) {
    Json items = Json::array();
    int line = 1;
    for (const DemoSaleLine& l : s.lines)
        items.push_back(Json{{"id", s.id * 100 + line++},
                             {"label", profileText(l.label)},
                             {"quantity", l.quantity},
                             {"amount", static_cast<double>(l.amount()) / 100.0},
                             {"unit_price", static_cast<double>(l.unitPrice) / 100.0},
                             {"discount_percent", l.discountPercent}});
    // The total and the debt are whole hundredths, subtracted as such and divided only for output.
    // With a total of 150000 and 50000 owed, the answer reads 1500 in total, 1000 paid and 500
    // remaining.
    const DemoCents total = s.total();
    return Json{{"id", s.id},
                {"name", profileText(s.name)},
                {"total_amount", static_cast<double>(total) / 100.0},
                {"paid_amount", static_cast<double>(total - owed) / 100.0},
                {"remaining_amount", static_cast<double>(owed) / 100.0},
                {"payment_type", textOrNull(s.paymentType)},
                {"items", items}};
}

void installHistory(DemoKit& kit) {
    forClient(kit, "GET", u"api/mobile/clients/history/{clientId}"_s,
              [](DemoWorld& w, DemoShop&, const DemoClient& c, const Request& r, qint64) {
                  // The filter travels in the body of the GET.
                  const Json body = r.json();
                  // Off or absent, the flag does not hide cancelled entries: the history then
                  // shows them beside the live ones. On, it leaves only the cancelled.
                  const bool cancelledOnly = flagField(body, "is_cancelled").value_or(false);
                  // A date or currency that yields no value sets no filter, so it is ignored
                  // rather than refused.
                  const std::optional<QDate> from = isoDay(demoField(body, "from_date"));
                  const std::optional<QDate> to = isoDay(demoField(body, "to_date"));
                  const std::optional<qint64> currency = demoIdField(body, "currency_id");
                  const DemoPage page = demoPage(r, 20, 100);
                  QList<const DemoEntry*> shown;
                  for (qint64 id : w.ledger.entriesOf(c.id)) {
                      const DemoEntry* e = w.ledger.entry(id);
                      if (!e || (cancelledOnly && !e->cancelled)) continue;
                      if (currency && e->currencyId != *currency) continue;
                      // Entries are compared by local calendar day and both ends are included, so
                      // the same date in both fields shows that whole day.
                      const QDate day = QDateTime::fromSecsSinceEpoch(e->at).date();
                      if ((from && day < *from) || (to && day > *to)) continue;
                      shown.push_back(e);
                  }
                  // Equal times are common enough to need the id as a tie-break. std::sort does
                  // not keep the order of equal elements, and without a full order an entry could
                  // repeat or vanish between pages.
                  std::sort(shown.begin(), shown.end(), [](const DemoEntry* a, const DemoEntry* b) {
                      return a->at != b->at ? a->at > b->at : a->id > b->id;
                  });
                  // Filtering and sorting come before paging, so the count in meta is that of the
                  // filtered list, and JSON is built only for the entries on the asked page.
                  const Json items = page.items(shown.size(), [&](qsizetype i) { return historyItem(w, *shown[i]); });
                  return Reply::json(200, Json{{"data", items}, {"meta", page.meta(shown.size())}});
              });
    forClient(kit, "GET", u"api/mobile/clients/{clientId}/telegram-history"_s,
              [](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
                  // The newest messages only: the list is not paged.
                  const int perPage = demoPage(r, 50, 100).perPage;
                  Json items = Json::array();
                  // Messages written to the client by hand come first, as sent.
                  for (const DemoTelegramNote& n : w.telegramNotes.value(c.id)) {
                      // The limit is shared: with a page size of 50, three messages written by
                      // hand leave room for 47 made from entries below.
                      if (items.size() >= std::size_t(perPage)) break;
                      // The offset keeps these ids apart from the messages below, which use the
                      // entry's own id, as long as entry ids stay under it. Note 4 becomes 900004.
                      items.push_back(Json{
                          {"id", 900000 + n.id},
                          {"template_type", profileText(n.templateType)},
                          {"template_title", n.templateTitle.isEmpty() ? Json() : Json(profileText(n.templateTitle))},
                          {"status", "sent"},
                          {"content", profileText(n.text)},
                          {"created_at", demoTime(n.at)},
                          {"scheduled_at", demoTime(n.at)},
                          {"sent_at", demoTime(n.at)},
                          {"telegram_message_id", 900000 + n.id}});
                  }
                  // Messages about entries need a linked chat, while the ones written by hand
                  // above are listed even without it.
                  if (!c.telegramChatId.isEmpty()) {
                      const QList<qint64> ids = w.ledger.entriesOf(c.id);
                      for (auto it = ids.rbegin(); it != ids.rend() && items.size() < std::size_t(perPage); ++it) {
                          const DemoEntry* e = w.ledger.entry(*it);
                          if (!e || e->cancelled) continue;
                          const QString type = e->debt ? u"debt_created"_s : u"repayment_created"_s;
                          // Every delivery state in turn, each message keeping its own as others come.
                          static const char* const states[] = {"sent",        "delivered", "failed", "cancelled",
                                                               "in_progress", "queued",    "SENT"};
                          // The state depends on the entry's id alone, so it is the same on every
                          // request. Entry 9 gives 9 % 7 = 2, which is "failed".
                          const char* state = states[std::size_t(e->id) % std::size(states)];
                          // The text is made anew for each request from the entry and its template
                          // type; it is not read from a stored message.
                          const std::string text = profileText(smsText(w, shop, c, type, e->amount, nullptr, 0));
                          // Every third id, such as 1, 4 and 7, gets its content wrapped in italic
                          // and bold markup, so the list holds both marked-up and plain messages.
                          Json item{{"id", e->id},
                                    {"template_type", profileText(type)},
                                    {"template_title", e->debt ? "Qarz yozildi" : "To'lov qabul qilindi"},
                                    {"status", state},
                                    {"content", e->id % 3 == 1 ? "<i>Eslatma</i> <b>" + text + "</b>" : text},
                                    {"created_at", demoTime(e->at)},
                                    {"scheduled_at", demoTime(e->at)},
                                    {"telegram_message_id", 1000 + e->id}};
                          // The state is turned into a std::string because comparing two char
                          // pointers would compare addresses. Waiting messages get no sent_at; the
                          // other states, failed and cancelled included, get the entry's time plus
                          // two seconds.
                          if (std::string(state) != "queued" && std::string(state) != "in_progress")
                              item["sent_at"] = demoTime(e->at + 2);
                          if (std::string(state) == "failed") item["failed_reason"] = "Bot bloklangan";
                          items.push_back(item);
                      }
                  }
                  return Reply::json(200, Json{{"data", items}});
              });
}

}  // namespace devserver::profile

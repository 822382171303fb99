// SMS to a client: the cost of one, the templates, a preview and the debts it may name; the SMS a new entry sends.
#include "devserver/demo/client_profile_parts.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include "shared/models/json_io.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace devserver::profile {
namespace {

// Amounts are held in hundredths while the text shows whole units with grouped digits, so 118 800
// 000 in currency 1 reads "1 188 000 UZS".
QString withCode(DemoCents cents, qint64 currency) {
    return groupedAmount(cents) + u' ' + QString::fromLatin1(demoCurrencyCode(currency));
}

// Counts the messages one text takes: up to 160 characters fit in one, a longer text is cut into
// pieces of 153 and rounded up. So 161 gives (161 + 152) / 153 = 2, 306 still gives 2 and 307
// gives 3. An empty text counts as 1.
int smsParts(const QString& text) { return text.size() <= 160 ? 1 : static_cast<int>((text.size() + 152) / 153); }

}  // namespace

// The templates a user may pick by hand. The last two columns say whether a debt must be chosen
// and whether a number of days is asked for. The templates route numbers the rows by position, so
// a new row in the middle shifts the ids after it. "debt_created" and "repayment_created" are
// absent on purpose of the lookup below: smsTemplate() returns null for them, and the routes that
// check it refuse them.
const SmsTemplateInfo smsTemplates[] = {
    {"current_balance", "Текущий баланс", "Hozirgi hisob", false, false},
    {"debt_deadline_soon", "Срок оплаты долга скоро", "Qarz vaqti yaqin", true, true},
    {"pay_debt_now", "Срок оплаты долга сегодня", "Hozir to'lang", true, false},
    {"debt_deadline_expired", "Срок оплаты долга истек", "Muddati o'tib ketgan", true, true},
};

// Returns a pointer into the static table, valid for the whole run, or null for an unknown type.
// Callers use null as their test for a bad "template_type".
const SmsTemplateInfo* smsTemplate(const QString& type) {
    for (const SmsTemplateInfo& t : smsTemplates)
        if (type == QLatin1StringView(t.type)) return &t;
    return nullptr;
}

// The text the service would send: Uzbek, as the shop's clients read it.
QString smsText(const DemoWorld& w, const DemoShop& shop, const DemoClient& c, const QString& type, DemoCents amount,
                const DemoEntry* debt, int days, DemoCents pending) {
    // A given debt decides the currency of both the balance and the printed sums; without one the
    // client's own currency is used.
    const qint64 currency = debt ? debt->currencyId : clientCurrency(shop, c);
    // A balance below zero means the client owes. The pending sum is an entry not yet in the
    // ledger, with its sign: a client at -1 038 000 with a pending debt of 150 000 passes -150 000
    // and is told 1 188 000.
    const DemoCents balance = w.ledger.totals(c.id).byCurrency.value(currency).balance() + pending;
    // A prepaid client has a balance above zero and is shown a debt of 0, not a negative one:
    // paying 1 100 000 against 1 038 000 leaves +62 000, printed as 0.
    const QString owed = withCode(std::max<DemoCents>(0, -balance), currency);
    const QString head = shop.name + u": hurmatli "_s + c.name + u", "_s;
    if (type == u"debt_created"_s)
        return head + u"sizga "_s + withCode(amount, currency) + u" qarz yozildi. Jami qarzingiz: "_s + owed + u'.';
    if (type == u"repayment_created"_s)
        return head + withCode(amount, currency) + u" to'lovingiz qabul qilindi. Qolgan qarz: "_s + owed + u'.';
    // Zero days, which is what callers pass when they know no number, is worded as 1 so that the
    // sentence never says "0 days left".
    if (type == u"debt_deadline_soon"_s)
        return head + u"qarzingizni to'lash muddatiga "_s + QString::number(std::max(days, 1)) +
               u" kun qoldi. Qarz: "_s + owed + u'.';
    if (type == u"pay_debt_now"_s) return head + u"bugun qarzni to'lash kuni. Qarz: "_s + owed + u'.';
    if (type == u"debt_deadline_expired"_s)
        return head + u"qarzingiz muddati "_s + QString::number(std::max(days, 1)) + u" kun oldin o'tgan. Qarz: "_s +
               owed + u'.';
    // The current balance text is also the fallback for a type matched by none of the branches
    // above, so a caller has to check the type first; a misspelt one would go out as a balance
    // message.
    return head + u"hozirgi qarzingiz: "_s + owed + u'.';
}

// The SMS that goes out about a new or re-sent entry, when the client takes SMS at all.
void noteSms(DemoWorld& w, const DemoShop& shop, const DemoClient& c, const DemoEntry& e) {
    // With SMS switched off nothing is stored either, so the client's SMS list gets no row for the
    // entry.
    if (!c.sendingSms) return;
    const QString type = e.debt ? u"debt_created"_s : u"repayment_created"_s;
    // The entry must already be in the ledger here, because smsText() takes the balance from there
    // and no pending sum is passed. The action is tied to the debt itself, or for a repayment to
    // the debt it pays.
    sendSms(w, shop, c, type, e.debt ? u"Qarz yozildi"_s : u"To'lov qabul qilindi"_s,
            smsText(w, shop, c, type, e.amount, nullptr, 0), e.debt ? e.id : e.paysDebt);
}

// Stores one SMS as already sent and returns the stored record. It does not look at the client's
// sendingSms flag: noteSms() and the send route test that before calling.
const DemoSmsAction& sendSms(DemoWorld& w, const DemoShop& shop, const DemoClient& c, const QString& type,
                             const QString& title, const QString& content, qint64 debtId) {
    DemoLedgerData& d = w.ledger.change();
    DemoSmsAction a;
    // Ids only grow, so the newest action has the highest key in the map, which the tests rely on
    // to find the last SMS.
    a.id = d.nextSmsActionId++;
    a.shopId = shop.id;
    a.clientId = c.id;
    a.type = type;
    a.title = title;
    a.content = content;
    a.status = u"sent"_s;
    a.debtId = debtId;
    // One clock reading fills all three times, so creation, schedule and sending agree exactly.
    // The delivery time is not set here.
    a.at = a.scheduledAt = a.sentAt = profileNow(w);
    return d.smsActions[a.id] = a;
}

// Registers the routes that prepare an SMS. Their handlers only read the ledger; storing an SMS is
// left to sendSms(), which a new entry reaches through noteSms() and a manual send through
// installSmsActions().
void installSms(DemoKit& kit) {
    kit.signedIn("POST", u"api/mobile/sms/pre-calculate"_s, [](DemoWorld& w, const Request& r, qint64) {
        const Json body = r.json();
        const BodyClient b = bodyClient(w, r, body);
        // The shop and client pointers are used below without a test, so this return has to come
        // before them.
        if (b.error) return *b.error;
        const QString type = demoField(body, "template_type");
        // Only the two types that announce a new entry are priced here; the hand-picked templates
        // have their own preview route.
        if (type != u"debt_created"_s && type != u"repayment_created"_s)
            return demoInvalid(r, "template_type", "Неизвестный шаблон", "Noma'lum shablon");
        const std::optional<DemoCents> amount = body.contains("amount") ? demoCents(body["amount"]) : std::nullopt;
        // Zero passes here, though recording an entry of zero is refused by readAmount().
        if (!amount || *amount < 0) return demoInvalid(r, "amount", "Неверная сумма", "Summa noto'g'ri");
        // The entry is not recorded yet: the text names the balance it would leave, as the SMS sent
        // once it is recorded does.
        const DemoCents pending = type == u"debt_created"_s ? -*amount : *amount;
        const QString text = smsText(w, *b.shop, *b.client, type, *amount, nullptr, 0, pending);
        // A client who takes no SMS costs 0 parts, yet the answer still carries the text and its
        // length.
        const int parts = b.client->sendingSms ? smsParts(text) : 0;
        return Reply::json(200, Json{{"data",
                                      {{"sms_disabled", !b.client->sendingSms},
                                       {"sms_limit", parts},
                                       {"sms_limit_subtracted", parts},
                                       {"money_charged", false},
                                       {"cash_amount", 0},
                                       {"preview_text", profileText(text)},
                                       {"char_count", text.size()}}}});
    });
    kit.signedIn("GET", u"api/mobile/sms/templates"_s, [](DemoWorld&, const Request& r, qint64) {
        Json list = Json::array();
        // The id is just the row's place in the table, from 1. The preview and send routes take
        // the type, not this id.
        int id = 1;
        for (const SmsTemplateInfo& t : smsTemplates)
            list.push_back(Json{{"id", id++},
                                {"type", t.type},
                                {"title", demoText(r, t.ru, t.uz)},
                                {"content", demoText(r, t.ru, t.uz)},
                                {"requires_debt_selection", t.needsDebt},
                                {"requires_days_input", t.needsDays}});
        return Reply::json(200, Json{{"data", list}});
    });
    forClient(kit, "POST", u"api/mobile/sms/client/{clientId}/preview"_s,
              [](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
                  const Json body = r.json();
                  const QString type = demoField(body, "template_type");
                  if (!smsTemplate(type))
                      return demoInvalid(r, "template_type", "Выберите тип SMS", "SMS turini tanlang");
                  const std::optional<qint64> debtId = demoIdField(body, "debt_id");
                  const DemoEntry* debt = debtId ? w.ledger.entry(*debtId) : nullptr;
                  // An unknown id, a repayment or another client's debt counts as no debt: the
                  // preview then speaks of the client's own currency and does not fail. The send
                  // route is stricter and refuses the request.
                  if (debt && (!debt->debt || debt->clientId != c.id)) debt = nullptr;
                  // "days_to_deadline" wins over "days_passed"; with neither the value is 0, which
                  // smsText() words as 1 day.
                  const int days = static_cast<int>(
                      demoIdField(body, "days_to_deadline").value_or(demoIdField(body, "days_passed").value_or(0)));
                  const QString text = smsText(w, shop, c, type, debt ? debt->amount : 0, debt, days);
                  return Reply::json(200, Json{{"data", {{"preview", profileText(text)}}}});
              });
    forClient(kit, "GET", u"api/mobile/sms/client/{clientId}/debts"_s,
              [](DemoWorld& w, DemoShop&, const DemoClient& c, const Request&, qint64) {
                  const DemoClientTotals& t = w.ledger.totals(c.id);
                  Json list = Json::array();
                  for (qint64 id : w.ledger.entriesOf(c.id)) {
                      const DemoEntry* e = w.ledger.entry(id);
                      // The entries give the order of the list and the unpaid table decides which
                      // of them stay; repayments and settled debts are not in it. The amount sent
                      // is the one from that table, not the entry's full amount.
                      if (!e || !t.unpaid.contains(id)) continue;
                      list.push_back(Json{{"id", e->id},
                                          {"amount", demoMoney(t.unpaid.value(id))},
                                          {"deadline", dayOrNull(e->due)},
                                          {"currency_code", demoCurrencyCode(e->currencyId)},
                                          {"description", textOrNull(e->note)}});
                  }
                  return Reply::json(200, Json{{"data", list}});
              });
    // The demo keeps no instalment plans or rental agreements yet.
    for (const QString& kind : {u"installments"_s, u"rental-agreements"_s})
        forClient(kit, "GET", u"api/mobile/sms/client/{clientId}/"_s + kind,
                  [](DemoWorld&, DemoShop&, const DemoClient&, const Request&, qint64) {
                      return Reply::json(200, Json{{"data", Json::array()}});
                  });
}

}  // namespace devserver::profile

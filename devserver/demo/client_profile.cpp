#include "devserver/demo/client_profile.h"

#include "core/time/clock.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/report_files.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QRegularExpression>

#include "shared/models/json_io.h"

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

qint64 profileNow() { return Clock::system().nowMs() / 1000; }

std::string profileText(const QString& v) { return v.toStdString(); }
Json textOrNull(const QString& v) { return v.isEmpty() ? Json() : Json(v.toStdString()); }
Json dayOrNull(const std::optional<QDate>& d) { return d ? Json(d->toString(Qt::ISODate).toStdString()) : Json(); }

Reply noSuchClient(const Request& r) { return demoMessage(r, 404, "Клиент не найден", "Mijoz topilmadi"); }

using ClientHandler = std::function<Reply(DemoWorld&, DemoShop&, const DemoClient&, const Request&, qint64 user)>;

// A route whose path names the shop and its client: 404 unless the client is that shop's.
void forShopClient(DemoKit& kit, QByteArray method, const QString& pattern, ClientHandler handler) {
    kit.inShop(std::move(method), pattern,
               [handler = std::move(handler)](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
                   const std::optional<qint64> id = demoId(r.params.value(u"clientId"_s));
                   const DemoClient* c = id ? w.ledger.client(shop.id, *id) : nullptr;
                   if (!c) return noSuchClient(r);
                   return handler(w, shop, *c, r, user);
               });
}

// A route whose path names only the client: it is served in the client's own shop.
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

// The shop and the client that a body names by "shop_id" and "client_id".
struct BodyClient {
    DemoShop* shop = nullptr;
    const DemoClient* client = nullptr;
    std::optional<Reply> error;
};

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

bool dealsIn(const DemoShop& shop, qint64 currency) {
    return currency == shop.mainCurrency || shop.enabled.contains(currency);
}

// The currency a client's figures are given in when the request names none.
qint64 clientCurrency(const DemoShop& shop, const DemoClient& c) {
    return c.preferredCurrencyId && dealsIn(shop, *c.preferredCurrencyId) ? *c.preferredCurrencyId : shop.mainCurrency;
}

// "1 500 000" or "12.50": an amount as the texts of the service write it.
QString groupedAmount(DemoCents cents) {
    const DemoCents magnitude = cents < 0 ? -cents : cents;
    QString whole = QString::number(magnitude / 100);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u' ');
    if (magnitude % 100) whole += u'.' + QString::number(magnitude % 100).rightJustified(2, u'0');
    return cents < 0 ? u'-' + whole : whole;
}

QString withCode(DemoCents cents, qint64 currency) {
    return groupedAmount(cents) + u' ' + QString::fromLatin1(demoCurrencyCode(currency));
}

// ---- the card ----

QList<const DemoShop*> businessesOf(const DemoWorld& w, const DemoClient& c) {
    QList<const DemoShop*> list;
    if (c.linkedUserId == 0) return list;
    for (const DemoShop& s : w.shops)
        if (s.phone == c.phone) list.push_back(&s);
    return list;
}

bool limitOver(const DemoWorld& w, const DemoClient& c) {
    const DemoClientTotals& t = w.ledger.totals(c.id);
    for (auto it = c.debtLimits.begin(); it != c.debtLimits.end(); ++it)
        if (*it > 0 && -t.byCurrency.value(it.key()).balance() >= *it * 100) return true;
    return false;
}

QString shareUrl(const FakeServer& server, const DemoClient& c) {
    return server.baseUrl() + u"c/"_s + QString::number(c.shopId) + u'-' + QString::number(c.id);
}

Json clientInfo(const DemoWorld& w, const FakeServer& server, const DemoShop& shop, const DemoClient& c) {
    Json businesses = Json::array();
    for (const DemoShop* s : businessesOf(w, c))
        businesses.push_back(Json{{"id", s->id},
                                  {"name", profileText(s->name)},
                                  {"user_type", "OWNER"},
                                  {"is_default_for_transactions", c.targetShopId == s->id}});
    Json limits = Json::array();
    for (auto it = c.debtLimits.begin(); it != c.debtLimits.end(); ++it)
        limits.push_back(Json{{"currency_id", it.key()}, {"amount", *it}});
    const auto party = shop.partyCurrencies.constFind(u"client:"_s + QString::number(c.id));
    Json enabled, hidden;
    if (party != shop.partyCurrencies.constEnd()) {
        enabled = Json::array();
        hidden = Json::array();
        for (qint64 id : shop.enabled) (party->contains(id) ? enabled : hidden).push_back(id);
    }
    const DemoSmsSettings sms = w.ledger.data().smsSettings.value(shop.id);
    return Json{{"id", c.id},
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
                {"limit_amount_uzs", c.debtLimits.contains(1) ? Json(c.debtLimits.value(1)) : Json()},
                {"limit_amount_usd", c.debtLimits.contains(2) ? Json(c.debtLimits.value(2)) : Json()},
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

Json summaryJson(const DemoWorld& w, const DemoClient& c, qint64 currency) {
    const DemoCurrencyTotals t = w.ledger.totals(c.id).byCurrency.value(currency);
    return Json{{"total_debts", demoMoney(t.debts)},
                {"total_repayments", demoMoney(t.repayments)},
                {"left_balance", demoMoney(t.balance())},
                {"installment_balance", demoMoney(0)},
                {"currency_id", currency},
                {"currency_code", demoCurrencyCode(currency)}};
}

// ---- entries ----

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
    const DemoCents total = s.total();
    return Json{{"id", s.id},
                {"name", profileText(s.name)},
                {"total_amount", static_cast<double>(total) / 100.0},
                {"paid_amount", static_cast<double>(total - owed) / 100.0},
                {"remaining_amount", static_cast<double>(owed) / 100.0},
                {"payment_type", textOrNull(s.paymentType)},
                {"items", items}};
}

Json historyItem(const DemoWorld& w, const DemoEntry& e) {
    const DemoClientTotals& t = w.ledger.totals(e.clientId);
    const auto sale = w.ledger.data().sales.find(e.saleId);
    const bool hasSale = e.saleId != 0 && sale != w.ledger.data().sales.end();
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
        item["is_paid"] = !e.cancelled && !t.unpaid.contains(e.id);
        item["deadline"] = dayOrNull(e.due);
        if (hasSale) item["sale"] = saleJson(sale->second, e.cancelled ? 0 : t.unpaid.value(e.id));
    } else if (e.saleId != 0 && e.paysDebt != 0) {
        item["sale_debt_id"] = e.paysDebt;
        item["payment_type"] = textOrNull(e.paymentType);
    } else {
        item["payment_type"] = textOrNull(e.paymentType);
    }
    return item;
}

QString imageUrl(const FakeServer& server, qint64 imageId) {
    return server.baseUrl() + u"uploads/images/"_s + QString::number(imageId) + u".jpg"_s;
}

// The receipt fields a sale from a sheet keeps, frozen when it was sold; every currency's sale
// of one sheet reads the one its first currency keeps. Null for other sales.
Json demoSaleReceipt(const DemoWorld& w, const DemoSale& sale) {
    const DemoSale* keeper = &sale;
    if (sale.receipt.isEmpty() && sale.sheetId != 0)
        for (const auto& [id, other] : w.ledger.data().sales)
            if (other.shopId == sale.shopId && other.sheetId == sale.sheetId && !other.receipt.isEmpty()) {
                keeper = &other;
                break;
            }
    if (keeper->receipt.isEmpty()) return Json();
    return Json::parse(keeper->receipt.begin(), keeper->receipt.end(), nullptr, false);
}

Json entryDetailsOf(const DemoWorld& w, const FakeServer& server, const DemoEntry& e) {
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
              {"created_by", {{"name", profileText(e.sellerName)}}},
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
    if (!e.debt) data["payment_type"] = textOrNull(e.paymentType);
    const auto sale = w.ledger.data().sales.find(e.saleId);
    if (e.debt && e.saleId != 0 && sale != w.ledger.data().sales.end()) {
        data["sale"] = saleJson(sale->second, e.cancelled ? 0 : w.ledger.totals(e.clientId).unpaid.value(e.id));
        // A sale from a sheet: what its receipt reads, as it stood when sold.
        const Json receipt = demoSaleReceipt(w, sale->second);
        if (receipt.is_object())
            for (const auto& [key, value] : receipt.items()) data[key] = value;
    }
    return data;
}

// A debt or a repayment of the shop, by the path's id.
const DemoEntry* shopEntry(const DemoWorld& w, qint64 shopId, const QString& id, bool debt) {
    const std::optional<qint64> entryId = demoId(id);
    const DemoEntry* e = entryId ? w.ledger.entry(*entryId) : nullptr;
    return e && e->debt == debt && (shopId == 0 || e->shopId == shopId) ? e : nullptr;
}

Reply noSuchEntry(const Request& r, bool debt) {
    return debt ? demoMessage(r, 404, "Долг не найден", "Qarz topilmadi")
                : demoMessage(r, 404, "Платёж не найден", "To'lov topilmadi");
}

// ---- SMS ----

struct SmsTemplateInfo {
    const char* type;
    const char* ru;
    const char* uz;
    bool needsDebt;
    bool needsDays;
};
const SmsTemplateInfo smsTemplates[] = {
    {"current_balance", "Текущий баланс", "Hozirgi hisob", false, false},
    {"debt_deadline_soon", "Срок оплаты долга скоро", "Qarz vaqti yaqin", true, true},
    {"pay_debt_now", "Срок оплаты долга сегодня", "Hozir to'lang", true, false},
    {"debt_deadline_expired", "Срок оплаты долга истек", "Muddati o'tib ketgan", true, true},
};

const SmsTemplateInfo* smsTemplate(const QString& type) {
    for (const SmsTemplateInfo& t : smsTemplates)
        if (type == QLatin1StringView(t.type)) return &t;
    return nullptr;
}

// The text the service would send: Uzbek, as the shop's clients read it.
QString smsText(const DemoWorld& w, const DemoShop& shop, const DemoClient& c, const QString& type, DemoCents amount,
                const DemoEntry* debt, int days) {
    const qint64 currency = debt ? debt->currencyId : clientCurrency(shop, c);
    const DemoCents balance = w.ledger.totals(c.id).byCurrency.value(currency).balance();
    const QString owed = withCode(std::max<DemoCents>(0, -balance), currency);
    const QString head = shop.name + u": hurmatli "_s + c.name + u", "_s;
    if (type == u"debt_created"_s)
        return head + u"sizga "_s + withCode(amount, currency) + u" qarz yozildi. Jami qarzingiz: "_s + owed + u'.';
    if (type == u"repayment_created"_s)
        return head + withCode(amount, currency) + u" to'lovingiz qabul qilindi. Qolgan qarz: "_s + owed + u'.';
    if (type == u"debt_deadline_soon"_s)
        return head + u"qarzingizni to'lash muddatiga "_s + QString::number(std::max(days, 1)) +
               u" kun qoldi. Qarz: "_s + owed + u'.';
    if (type == u"pay_debt_now"_s) return head + u"bugun qarzni to'lash kuni. Qarz: "_s + owed + u'.';
    if (type == u"debt_deadline_expired"_s)
        return head + u"qarzingiz muddati "_s + QString::number(std::max(days, 1)) + u" kun oldin o'tgan. Qarz: "_s +
               owed + u'.';
    return head + u"hozirgi qarzingiz: "_s + owed + u'.';
}

int smsParts(const QString& text) { return text.size() <= 160 ? 1 : static_cast<int>((text.size() + 152) / 153); }

Json smsActionJson(const DemoSmsAction& a) {
    return Json{{"id", a.id},
                {"created_at", demoTime(a.at)},
                {"type", profileText(a.type)},
                {"title", profileText(a.title)},
                {"content", profileText(a.content)},
                {"status", profileText(a.status)},
                {"error_message", textOrNull(a.errorMessage)},
                {"preview_content", profileText(a.content.left(60))}};
}

Json smsJobJson(const DemoSmsAction& a, const DemoClient* c) {
    return Json{{"id", a.id * 10 + a.attempts},
                {"status", profileText(a.status)},
                {"phone_number", c ? profileText(c->phone) : std::string()},
                {"text", profileText(a.content)},
                {"attempts", a.attempts},
                {"error_message", textOrNull(a.errorMessage)},
                {"scheduled_at", demoTime(a.scheduledAt)},
                {"sent_at", demoTime(a.sentAt)},
                {"delivered_at", demoTime(a.deliveredAt)},
                {"cancelled_at", demoTime(a.cancelledAt)},
                {"failed_at", demoTime(a.failedAt)},
                {"created_at", demoTime(a.at)}};
}

// The SMS that goes out about a new or re-sent entry, when the client takes SMS at all.
void noteSms(DemoWorld& w, const DemoShop& shop, const DemoClient& c, const DemoEntry& e) {
    if (!c.sendingSms) return;
    const QString type = e.debt ? u"debt_created"_s : u"repayment_created"_s;
    DemoLedgerData& d = w.ledger.change();
    DemoSmsAction a;
    a.id = d.nextSmsActionId++;
    a.shopId = shop.id;
    a.clientId = c.id;
    a.type = type;
    a.title = e.debt ? u"Qarz yozildi"_s : u"To'lov qabul qilindi"_s;
    a.content = smsText(w, shop, c, type, e.amount, nullptr, 0);
    a.status = u"sent"_s;
    a.debtId = e.debt ? e.id : e.paysDebt;
    a.at = a.scheduledAt = a.sentAt = profileNow();
    d.smsActions[a.id] = a;
}

// ---- reports ----

QString reportTypeName(const Request& r, const QString& type) {
    if (type == u"debt"_s) return QString::fromStdString(demoText(r, "По расходу", "Chiqim bo'yicha"));
    if (type == u"repayment"_s) return QString::fromStdString(demoText(r, "По доходу", "Kirim bo'yicha"));
    return QString::fromStdString(demoText(r, "В целом", "Hammasi bo'yicha"));
}

QString reportUrl(const FakeServer& server, const DemoReport& rep) {
    return server.baseUrl() + u"api/mobile/clients/reports/"_s + QString::number(rep.id) + u"/file/report_"_s +
           QString::number(rep.id) + u'.' + rep.format;
}

Json reportJson(const DemoWorld& w, const FakeServer& server, const Request& r, const DemoReport& rep) {
    const DemoClient* c = w.ledger.client(rep.clientId);
    const DemoShop* shop = w.shop(rep.shopId);
    return Json{{"id", rep.id},
                {"client_name", c ? profileText(c->name) : std::string()},
                {"shop_name", shop ? profileText(shop->name) : std::string()},
                {"creator_name", shop ? profileText(shop->name) : std::string()},
                {"from_date", dayOrNull(rep.from)},
                {"to_date", dayOrNull(rep.to)},
                {"type", profileText(rep.type)},
                {"translated_type", profileText(reportTypeName(r, rep.type))},
                {"format", profileText(rep.format)},
                {"translated_format", rep.format == u"pdf"_s ? "PDF" : "Excel"},
                {"status", profileText(rep.status)},
                {"download_url", rep.status == u"ready"_s ? Json(profileText(reportUrl(server, rep))) : Json()},
                {"created_at", demoTime(rep.at)}};
}

// The report's lines: the client's live entries of its currency, kind and period, oldest first.
DemoReportContent reportContent(const DemoWorld& w, const DemoReport& rep) {
    DemoReportContent content;
    const DemoClient* c = w.ledger.client(rep.clientId);
    const DemoShop* shop = w.shop(rep.shopId);
    content.title = (shop ? shop->name : QString()) + u" - "_s + (c ? c->name : QString());
    content.period = rep.from.toString(u"dd.MM.yyyy"_s) + u" - "_s + rep.to.toString(u"dd.MM.yyyy"_s);
    content.currency = QString::fromLatin1(demoCurrencyCode(rep.currencyId));
    for (qint64 id : w.ledger.entriesOf(rep.clientId)) {
        const DemoEntry* e = w.ledger.entry(id);
        if (!e || e->cancelled || e->currencyId != rep.currencyId) continue;
        if ((rep.type == u"debt"_s && !e->debt) || (rep.type == u"repayment"_s && e->debt)) continue;
        const QDate day = QDateTime::fromSecsSinceEpoch(e->at).date();
        if (day < rep.from || day > rep.to) continue;
        content.lines.push_back({day.toString(u"dd.MM.yyyy"_s), e->debt ? u"Chiqim"_s : u"Kirim"_s, e->note,
                                 groupedAmount(e->debt ? -e->amount : e->amount)});
        (e->debt ? content.debts : content.repayments) += e->amount;
    }
    content.debtsText = groupedAmount(content.debts);
    content.repaymentsText = groupedAmount(content.repayments);
    content.balanceText = groupedAmount(w.ledger.totals(rep.clientId).byCurrency.value(rep.currencyId).balance());
    return content;
}

// ---- orders ----

Json orderJson(const DemoOrder& o, const DemoClient* c) {
    Json items = Json::array();
    DemoCents total = 0;
    int line = 1;
    for (const DemoSaleLine& l : o.items) {
        items.push_back(Json{{"id", o.id * 100 + line++},
                             {"name", profileText(l.label)},
                             {"quantity", l.quantity},
                             {"unit_name", profileText(l.unitName)},
                             {"price", static_cast<double>(l.unitPrice) / 100.0},
                             {"line_total", static_cast<double>(l.amount()) / 100.0},
                             {"currency_code", demoCurrencyCode(o.currencyId)}});
        total += l.amount();
    }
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
    DemoLedgerData& d = w.ledger.changeClient(o.clientId);
    DemoSale s;
    s.id = d.nextSaleId++;
    s.shopId = o.shopId;
    s.clientId = o.clientId;
    s.currencyId = o.currencyId;
    s.name = u"Buyurtma #"_s + QString::number(o.id);
    s.lines = o.items;
    s.at = profileNow();
    const bool onCredit = o.paymentType == u"debt"_s;
    s.paid = onCredit ? 0 : s.total();
    s.paymentType = onCredit ? QString() : o.paymentType;
    d.sales[s.id] = s;
    o.saleId = s.id;
    DemoEntry debt;
    debt.shopId = s.shopId;
    debt.clientId = s.clientId;
    debt.currencyId = s.currencyId;
    debt.amount = s.total();
    debt.at = s.at;
    debt.saleId = s.id;
    debt.sellerName = seller;
    debt.note = s.name;
    const qint64 debtId = w.ledger.addEntry(debt).id;
    if (s.paid > 0) {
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

// ---- a linked client's settings ----

Json transactionSettingsJson(const DemoClient& c) {
    const bool linked = c.linkedUserId != 0;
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

// ---- reading bodies ----

std::optional<QDate> isoDay(const QString& text) {
    const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!d.isValid()) return std::nullopt;
    return d;
}

// A flag of a body; none when absent or not a JSON boolean.
std::optional<bool> flagField(const Json& body, const char* key) {
    if (!body.is_object() || !body.contains(key) || !body[key].is_boolean()) return std::nullopt;
    return body[key].get<bool>();
}

// The amount of a new entry, above 0 with at most two decimals; an error answer otherwise.
std::optional<Reply> readAmount(const Request& r, const Json& body, const char* key, DemoCents& amount) {
    const std::optional<DemoCents> cents = body.is_object() && body.contains(key) ? demoCents(body[key]) : std::nullopt;
    if (!cents || *cents <= 0) return demoInvalid(r, key, "Введите сумму больше нуля", "Noldan katta summa kiriting");
    amount = *cents;
    return std::nullopt;
}

std::optional<Reply> readCurrency(const Request& r, const DemoShop& shop, const Json& body, qint64& currency) {
    const std::optional<qint64> id = demoIdField(body, "currency_id");
    if (!id || !dealsIn(shop, *id))
        return demoInvalid(r, "currency_id", "Эта валюта не включена в магазине", "Bu valyuta do'konda yoqilmagan");
    currency = *id;
    return std::nullopt;
}

QString sellerName(const DemoWorld& w, qint64 user) { return w.users.value(user).name; }

// The images a new entry carries: every id is an upload the service gave out.
QList<qint64> readImages(const DemoWorld& w, const Json& body) {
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

// The file of a multipart form's part with this name.
std::optional<QByteArray> formFile(const Request& r, const QByteArray& name) {
    const QByteArray type = r.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0) return std::nullopt;
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"')) boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray marker = "--" + boundary;
    qsizetype from = 0;
    while ((from = r.body.indexOf(marker, from)) >= 0) {
        from += marker.size();
        const qsizetype headEnd = r.body.indexOf("\r\n\r\n", from);
        if (headEnd < 0) break;
        const QByteArray head = r.body.mid(from, headEnd - from);
        const qsizetype next = r.body.indexOf("\r\n" + marker, headEnd + 4);
        if (next < 0) break;
        if (head.contains("name=\"" + name + "\"")) return r.body.mid(headEnd + 4, next - headEnd - 4);
        from = next;
    }
    return std::nullopt;
}

// Uploaded pictures of clients, served back by their address while the service runs.
struct ProfilePictures {
    QHash<QString, QByteArray> files;
    int next = 1;
};

}  // namespace

// ---- adding a debt ----

Json demoEntryDetails(const DemoWorld& w, const FakeServer& server, const DemoEntry& e) {
    return entryDetailsOf(w, server, e);
}

Reply demoStoreDebt(DemoWorld& w, const FakeServer& server, DemoShop& shop, const Request& r, qint64 user) {
    if (auto denied = demoDenied(r, shop, "add-debt")) return *denied;
    const Json body = r.json();
    const std::optional<qint64> clientId = demoIdField(body, "client_id");
    const DemoClient* c = clientId ? w.ledger.client(shop.id, *clientId) : nullptr;
    if (!c) return demoInvalid(r, "client_id", "Клиент не найден", "Mijoz topilmadi");
    DemoEntry e;
    if (auto error = readAmount(r, body, "base_amount", e.amount)) return *error;
    if (auto error = readCurrency(r, shop, body, e.currencyId)) return *error;
    const QString deadline = demoField(body, "deadline").trimmed();
    if (!deadline.isEmpty()) {
        e.due = isoDay(deadline);
        if (!e.due) return demoInvalid(r, "deadline", "Неверная дата срока", "Muddat sanasi noto'g'ri");
        if (*e.due < w.ledger.today())
            return demoInvalid(r, "deadline", "Срок не может быть в прошлом",
                               "Muddat o'tgan sana bo'lishi mumkin emas");
    }
    if (c->blocked)
        return demoMessage(r, 422, "Клиент заблокирован: долг не записан", "Mijoz bloklangan: qarz yozilmadi");
    const qint64 limit = c->debtLimits.value(e.currencyId);
    const DemoCents owes = -w.ledger.totals(c->id).byCurrency.value(e.currencyId).balance();
    if (limit > 0 && owes + e.amount > limit * 100)
        return demoInvalid(r, "base_amount", "Превышен лимит долга клиента", "Mijozning qarz limiti oshib ketadi");
    e.shopId = shop.id;
    e.clientId = c->id;
    e.debt = true;
    e.note = demoField(body, "description").trimmed().left(1000);
    e.at = profileNow();
    e.sellerName = sellerName(w, user);
    e.imageIds = readImages(w, body);
    e.voiceId = demoIdField(body, "voice_id").value_or(0);
    e.smsStatus = c->sendingSms ? u"sent"_s : QString();
    const DemoEntry& added = w.ledger.addEntry(e);
    w.ledger.changeClient(c->id).clients[c->id].updatedAt = added.at;
    noteSms(w, shop, *c, added);
    return Reply::json(200, Json{{"message", demoText(r, "Долг записан", "Qarz yozildi")},
                                 {"data", entryDetailsOf(w, server, added)}});
}

void installDemoClientProfile(DemoKit& kit) {
    FakeServer* server = &kit.server();
    auto pictures = std::make_shared<ProfilePictures>();

    // ---- the card and its settings ----

    forShopClient(kit, "GET", u"api/mobile/clients/{shopId}/{clientId}"_s,
                  [server](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request&, qint64) {
                      return Reply::json(200, Json{{"data", clientInfo(w, *server, shop, c)}});
                  });
    forShopClient(
        kit, "PUT", u"api/mobile/clients/{shopId}/{clientId}"_s,
        [server](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
            if (auto denied = demoDenied(r, shop, "edit-client")) return *denied;
            const Json body = r.json();
            const QString name = demoField(body, "name").trimmed();
            if (name.isEmpty()) return demoInvalid(r, "name", "Введите имя клиента", "Mijoz ismini kiriting");
            const QString phone = demoPhone(demoField(body, "phone_number"));
            if (phone.isEmpty())
                return demoInvalid(r, "phone_number", "Неверный номер телефона", "Telefon raqam noto'g'ri");
            if (c.linkedUserId != 0 && phone != c.phone)
                return demoInvalid(r, "phone_number", "Номер пользователя сервиса не меняется",
                                   "Tizim foydalanuvchisining raqami o'zgartirilmaydi");
            for (const auto& [id, other] : w.ledger.data().clients)
                if (other.shopId == shop.id && id != c.id && other.phone == phone)
                    return demoInvalid(r, "phone_number", "Клиент с таким номером уже есть",
                                       "Bu raqamli mijoz allaqachon bor");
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
            const auto coordinate = [&body](const char* key, double bound) -> std::optional<double> {
                if (!body.contains(key) || !body[key].is_number()) return std::nullopt;
                const double v = body[key].get<double>();
                return std::abs(v) <= bound ? std::optional<double>(v) : std::nullopt;
            };
            DemoClient& edit = w.ledger.changeClient(c.id).clients[c.id];
            edit.name = name;
            edit.phone = phone;
            if (body.contains("locale_id") && (body["locale_id"].is_string() || body["locale_id"].is_number()))
                edit.localeId = body["locale_id"].is_string() ? demoField(body, "locale_id")
                                                              : QString::number(body["locale_id"].get<qint64>());
            if (const auto lat = coordinate("latitude", 90)) edit.latitude = lat;
            if (const auto lng = coordinate("longitude", 180)) edit.longitude = lng;
            // Both sent as null clears the point.
            if (body.contains("latitude") && body["latitude"].is_null() && body.contains("longitude") &&
                body["longitude"].is_null()) {
                edit.latitude.reset();
                edit.longitude.reset();
            }
            edit.preferredCurrencyId = preferred;
            if (const auto v = flagField(body, "show_multi_balance")) edit.showMultiBalance = *v;
            if (const auto v = flagField(body, "send_multiple_balances_in_sms")) edit.sendMultipleBalancesInSms = *v;
            if (body.contains("address")) edit.address = demoField(body, "address").trimmed();
            if (body.contains("about")) edit.about = demoField(body, "about").trimmed().left(2000);
            edit.updatedAt = profileNow();
            return Reply::json(200,
                               Json{{"message", demoText(r, "Профиль клиента обновлён", "Mijoz profili yangilandi")},
                                    {"data", clientInfo(w, *server, shop, edit)}});
        });
    forShopClient(kit, "DELETE", u"api/mobile/clients/{shopId}/{clientId}"_s,
                  [](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
                      if (auto denied = demoDenied(r, shop, "delete-client")) return *denied;
                      w.ledger.removeClient(c.id);
                      return demoMessage(r, 200, "Клиент удалён", "Mijoz o'chirildi");
                  });
    forShopClient(kit, "PUT", u"api/mobile/clients/{shopId}/{clientId}/debt-limit"_s,
                  [](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
                      const Json body = r.json();
                      qint64 currency = 0;
                      if (auto error = readCurrency(r, shop, body, currency)) return *error;
                      const Json amount =
                          body.is_object() && body.contains("debt_limit_amount") ? body["debt_limit_amount"] : Json();
                      if (!amount.is_number() || amount.get<double>() < 0 || amount.get<double>() > 1e15)
                          return demoInvalid(r, "debt_limit_amount", "Неверная сумма лимита",
                                             "Limit summasi noto'g'ri");
                      const qint64 limit = static_cast<qint64>(amount.get<double>());
                      DemoClient& edit = w.ledger.changeClient(c.id).clients[c.id];
                      if (limit == 0)
                          edit.debtLimits.remove(currency);
                      else
                          edit.debtLimits.insert(currency, limit);
                      return limit == 0 ? demoMessage(r, 200, "Лимит снят", "Limit bekor qilindi")
                                        : demoMessage(r, 200, "Лимит установлен", "Limit qo'yildi");
                  });
    forShopClient(kit, "PATCH", u"api/mobile/clients/{shopId}/{clientId}/target-shop"_s,
                  [](DemoWorld& w, DemoShop&, const DemoClient& c, const Request& r, qint64) {
                      const Json body = r.json();
                      std::optional<qint64> target;
                      if (body.is_object() && body.contains("shop_id") && !body["shop_id"].is_null()) {
                          target = demoIdField(body, "shop_id");
                          const QList<const DemoShop*> own = businessesOf(w, c);
                          if (!target || std::none_of(own.begin(), own.end(),
                                                      [&target](const DemoShop* s) { return s->id == *target; }))
                              return demoInvalid(r, "shop_id", "Это не бизнес клиента", "Bu mijozning biznesi emas");
                      }
                      w.ledger.changeClient(c.id).clients[c.id].targetShopId = target;
                      return demoMessage(r, 200, "Сохранено", "Saqlandi");
                  });
    forShopClient(kit, "POST", u"api/mobile/clients/{shopId}/{clientId}/upload-image"_s,
                  [server, pictures](DemoWorld& w, DemoShop&, const DemoClient& c, const Request& r, qint64) {
                      const std::optional<QByteArray> file = formFile(r, "image");
                      if (!file || file->isEmpty())
                          return demoInvalid(r, "image", "Выберите изображение", "Rasm tanlang");
                      const QString name = QString::number(c.id) + u'-' + QString::number(pictures->next++) + u".jpg"_s;
                      pictures->files.insert(name, *file);
                      DemoClient& edit = w.ledger.changeClient(c.id).clients[c.id];
                      edit.imageUrl = server->baseUrl() + u"uploads/clients/"_s + name;
                      return Reply::json(200, Json{{"message", demoText(r, "Фото обновлено", "Rasm yangilandi")},
                                                   {"data", {{"image_url", profileText(edit.imageUrl)}}}});
                  });
    kit.open("GET", u"uploads/clients/{name}"_s, [pictures](DemoWorld&, const Request& r) {
        const auto it = pictures->files.constFind(r.params.value(u"name"_s));
        if (it == pictures->files.constEnd()) return Reply::empty(404);
        return Reply::text(200, *it, "image/jpeg");
    });

    // Switches named in the body; each answers with the client's new value.
    struct Switch {
        const char* path;
        const char* key;
        bool DemoClient::*field;
        const char* ru;
        const char* uz;
    };
    const Switch switches[] = {
        {"api/mobile/clients/toggle-sms", "sending_sms", &DemoClient::sendingSms, "SMS-уведомления изменены",
         "SMS xabarnomalar o'zgartirildi"},
        {"api/mobile/clients/toggle-telegram", "sending_telegram_message", &DemoClient::sendingTelegram,
         "Telegram-уведомления изменены", "Telegram xabarnomalar o'zgartirildi"},
        {"api/mobile/clients/toggle-block", "is_client_blocked", &DemoClient::blocked, "Статус блокировки изменён",
         "Bloklash holati o'zgartirildi"},
    };
    for (const Switch& s : switches)
        kit.signedIn("PATCH", QString::fromLatin1(s.path), [s](DemoWorld& w, const Request& r, qint64) {
            const Json body = r.json();
            const BodyClient b = bodyClient(w, r, body);
            if (b.error) return *b.error;
            const std::optional<bool> value = flagField(body, s.key);
            if (!value) return demoInvalid(r, s.key, "Значение не указано", "Qiymat berilmagan");
            DemoClient& edit = w.ledger.changeClient(b.client->id).clients[b.client->id];
            edit.*s.field = *value;
            return Reply::json(
                200, Json{{"message", demoText(r, s.ru, s.uz)}, {"client", {{"id", edit.id}, {s.key, *value}}}});
        });

    // ---- totals and history; after "clients/{shopId}/{clientId}", which would take them ----

    forClient(kit, "GET", u"api/mobile/clients/{clientId}/summary"_s,
              [](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
                  const QString asked = r.queryValue(u"currency_id"_s);
                  const std::optional<qint64> currency = asked.isEmpty() ? clientCurrency(shop, c) : demoId(asked);
                  if (!currency || !*demoCurrencyCode(*currency))
                      return demoInvalid(r, "currency_id", "Неизвестная валюта", "Noma'lum valyuta");
                  return Reply::json(200, Json{{"data", summaryJson(w, c, *currency)}});
              });
    forClient(
        kit, "GET", u"api/mobile/clients/history/{clientId}"_s,
        [](DemoWorld& w, DemoShop&, const DemoClient& c, const Request& r, qint64) {
            // The filter travels in the body of the GET.
            const Json body = r.json();
            const bool cancelledOnly = flagField(body, "is_cancelled").value_or(false);
            const std::optional<QDate> from = isoDay(demoField(body, "from_date"));
            const std::optional<QDate> to = isoDay(demoField(body, "to_date"));
            const std::optional<qint64> currency = demoIdField(body, "currency_id");
            const int page = static_cast<int>(demoId(r.queryValue(u"page"_s)).value_or(1));
            const int perPage =
                static_cast<int>(std::min<qint64>(demoId(r.queryValue(u"per_page"_s)).value_or(20), 100));
            QList<const DemoEntry*> shown;
            for (qint64 id : w.ledger.entriesOf(c.id)) {
                const DemoEntry* e = w.ledger.entry(id);
                if (!e || (cancelledOnly && !e->cancelled)) continue;
                if (currency && e->currencyId != *currency) continue;
                const QDate day = QDateTime::fromSecsSinceEpoch(e->at).date();
                if ((from && day < *from) || (to && day > *to)) continue;
                shown.push_back(e);
            }
            std::sort(shown.begin(), shown.end(), [](const DemoEntry* a, const DemoEntry* b) {
                return a->at != b->at ? a->at > b->at : a->id > b->id;
            });
            Json items = Json::array();
            const qsizetype first = qsizetype(page - 1) * perPage;
            for (qsizetype i = first; i < std::min<qsizetype>(shown.size(), first + perPage); ++i)
                items.push_back(historyItem(w, *shown[i]));
            const qsizetype last = std::max<qsizetype>(1, (shown.size() + perPage - 1) / perPage);
            return Reply::json(
                200,
                Json{{"data", items},
                     {"meta",
                      {{"current_page", page}, {"last_page", last}, {"per_page", perPage}, {"total", shown.size()}}}});
        });
    forClient(kit, "GET", u"api/mobile/clients/{clientId}/telegram-history"_s,
              [](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
                  const int perPage =
                      static_cast<int>(std::min<qint64>(demoId(r.queryValue(u"per_page"_s)).value_or(50), 100));
                  Json items = Json::array();
                  if (!c.telegramChatId.isEmpty()) {
                      const QList<qint64> ids = w.ledger.entriesOf(c.id);
                      for (auto it = ids.rbegin(); it != ids.rend() && items.size() < std::size_t(perPage); ++it) {
                          const DemoEntry* e = w.ledger.entry(*it);
                          if (!e || e->cancelled) continue;
                          const QString type = e->debt ? u"debt_created"_s : u"repayment_created"_s;
                          // Every delivery state in turn, the newest message first.
                          static const char* const states[] = {"sent",        "delivered", "failed", "cancelled",
                                                               "in_progress", "queued",    "SENT"};
                          const char* state = states[items.size() % std::size(states)];
                          const std::string text = profileText(smsText(w, shop, c, type, e->amount, nullptr, 0));
                          Json item{{"id", e->id},
                                    {"template_type", profileText(type)},
                                    {"template_title", e->debt ? "Qarz yozildi" : "To'lov qabul qilindi"},
                                    {"status", state},
                                    {"content", items.size() % 3 == 1 ? "<i>Eslatma</i> <b>" + text + "</b>" : text},
                                    {"created_at", demoTime(e->at)},
                                    {"scheduled_at", demoTime(e->at)},
                                    {"telegram_message_id", 1000 + e->id}};
                          if (std::string(state) != "queued" && std::string(state) != "in_progress")
                              item["sent_at"] = demoTime(e->at + 2);
                          if (std::string(state) == "failed") item["failed_reason"] = "Bot bloklangan";
                          items.push_back(item);
                      }
                  }
                  return Reply::json(200, Json{{"data", items}});
              });

    // ---- one debt or repayment ----

    for (const bool debt : {true, false}) {
        const QString kind = debt ? u"debts"_s : u"repayments"_s;
        kit.signedIn("GET", u"api/mobile/"_s + kind + u"/{id}"_s,
                     [server, debt](DemoWorld& w, const Request& r, qint64) {
                         const DemoEntry* e = shopEntry(w, 0, r.params.value(u"id"_s), debt);
                         if (!e) return noSuchEntry(r, debt);
                         return Reply::json(200, Json{{"data", entryDetailsOf(w, *server, *e)}});
                     });
        kit.inShop("POST", u"api/mobile/"_s + kind + u"/cancel/{shopId}/{id}"_s,
                   [debt](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                       if (auto denied = demoDenied(r, shop, debt ? "cancel-debt" : "cancel-repayment")) return *denied;
                       const DemoEntry* e = shopEntry(w, shop.id, r.params.value(u"id"_s), debt);
                       if (!e) return noSuchEntry(r, debt);
                       if (e->cancelled)
                           return demoMessage(r, 422, "Операция уже отменена", "Amal allaqachon bekor qilingan");
                       DemoEntry& edit = w.ledger.changeClient(e->clientId).entries[e->id];
                       edit.cancelled = true;
                       edit.cancelledAt = profileNow();
                       return demoMessage(r, 200, "Операция отменена", "Amal bekor qilindi");
                   });
        kit.inShop("POST", u"api/mobile/"_s + kind + u"/resend-sms/{shopId}/{id}"_s,
                   [debt](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                       const DemoEntry* e = shopEntry(w, shop.id, r.params.value(u"id"_s), debt);
                       if (!e) return noSuchEntry(r, debt);
                       const DemoClient* c = w.ledger.client(e->clientId);
                       if (!c || !c->sendingSms)
                           return demoMessage(r, 422, "SMS для этого клиента выключены",
                                              "Bu mijoz uchun SMS o'chirilgan");
                       if (e->cancelled) return demoMessage(r, 422, "Операция отменена", "Amal bekor qilingan");
                       w.ledger.changeClient(e->clientId).entries[e->id].smsStatus = u"sent"_s;
                       noteSms(w, shop, *c, *e);
                       return demoMessage(r, 200, "SMS отправлено повторно", "SMS qayta yuborildi");
                   });
        kit.inShop("POST",
                   u"api/mobile/shop/{shopId}/client/{clientId}/"_s + (debt ? u"debt"_s : u"repayment"_s) +
                       u"/{id}/update-description"_s,
                   [debt](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                       if (auto denied = demoDenied(r, shop, debt ? "edit-debt" : "edit-repayment")) return *denied;
                       const DemoEntry* e = shopEntry(w, shop.id, r.params.value(u"id"_s), debt);
                       if (!e || QString::number(e->clientId) != r.params.value(u"clientId"_s))
                           return noSuchEntry(r, debt);
                       const Json body = r.json();
                       if (!body.is_object() || !body.contains("description") ||
                           !(body["description"].is_string() || body["description"].is_null()))
                           return demoInvalid(r, "description", "Описание не указано", "Izoh berilmagan");
                       const QString text = demoField(body, "description").trimmed();
                       if (text.size() > 1000)
                           return demoInvalid(r, "description", "Описание не длиннее 1000 символов",
                                              "Izoh 1000 belgidan oshmasin");
                       w.ledger.changeClient(e->clientId).entries[e->id].note = text;
                       return demoMessage(r, 200, "Описание обновлено", "Izoh yangilandi");
                   });
    }
    kit.signedIn("POST", u"api/mobile/debts/update/deadline/{id}"_s, [](DemoWorld& w, const Request& r, qint64) {
        const Json body = r.json();
        const BodyClient b = bodyClient(w, r, body);
        if (b.error) return *b.error;
        if (auto denied = demoDenied(r, *b.shop, "edit-debt")) return *denied;
        const DemoEntry* e = shopEntry(w, b.shop->id, r.params.value(u"id"_s), true);
        if (!e || e->clientId != b.client->id) return noSuchEntry(r, true);
        const std::optional<QDate> day = isoDay(demoField(body, "new_deadline"));
        if (!day) return demoInvalid(r, "new_deadline", "Неверная дата", "Sana noto'g'ri");
        if (*day < QDateTime::fromSecsSinceEpoch(e->at).date())
            return demoInvalid(r, "new_deadline", "Срок раньше даты долга", "Muddat qarz sanasidan oldin");
        w.ledger.changeClient(e->clientId).entries[e->id].due = day;
        return Reply::json(200, Json{{"message", demoText(r, "Срок долга изменён", "Qarz muddati o'zgartirildi")},
                                     {"data", {{"id", e->id}, {"deadline", dayOrNull(day)}}}});
    });

    // ---- adding debts and repayments ----

    kit.inShop("POST", u"api/mobile/debts/store/{shopId}"_s,
               [server](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
                   return demoStoreDebt(w, *server, shop, r, user);
               });
    kit.inShop("POST", u"api/mobile/repayments/store/{shopId}"_s,
               [server](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
                   if (auto denied = demoDenied(r, shop, "add-repayment")) return *denied;
                   const Json body = r.json();
                   const std::optional<qint64> clientId = demoIdField(body, "client_id");
                   const DemoClient* c = clientId ? w.ledger.client(shop.id, *clientId) : nullptr;
                   if (!c) return demoInvalid(r, "client_id", "Клиент не найден", "Mijoz topilmadi");
                   DemoEntry e;
                   if (auto error = readAmount(r, body, "amount", e.amount)) return *error;
                   if (auto error = readCurrency(r, shop, body, e.currencyId)) return *error;
                   if (body.contains("debt_id") && !body["debt_id"].is_null()) {
                       const std::optional<qint64> debtId = demoIdField(body, "debt_id");
                       const DemoEntry* debt = debtId ? w.ledger.entry(*debtId) : nullptr;
                       if (!debt || !debt->debt || debt->clientId != c->id || debt->cancelled)
                           return demoInvalid(r, "debt_id", "Долг не найден", "Qarz topilmadi");
                       if (debt->currencyId != e.currencyId)
                           return demoInvalid(r, "currency_id", "Валюта не совпадает с валютой долга",
                                              "Valyuta qarz valyutasiga mos emas");
                       e.paysDebt = debt->id;
                   }
                   e.paymentType = demoField(body, "payment_type").trimmed().left(30);
                   e.shopId = shop.id;
                   e.clientId = c->id;
                   e.debt = false;
                   e.note = demoField(body, "description").trimmed().left(1000);
                   e.at = profileNow();
                   e.sellerName = sellerName(w, user);
                   e.imageIds = readImages(w, body).mid(0, 1);
                   e.voiceId = demoIdField(body, "voice_id").value_or(0);
                   e.smsStatus = c->sendingSms ? u"sent"_s : QString();
                   const DemoEntry& added = w.ledger.addEntry(e);
                   w.ledger.changeClient(c->id).clients[c->id].updatedAt = added.at;
                   noteSms(w, shop, *c, added);
                   return Reply::json(200, Json{{"message", demoText(r, "Платёж принят", "To'lov qabul qilindi")},
                                                {"data", entryDetailsOf(w, *server, added)}});
               });

    // ---- SMS ----

    kit.signedIn("POST", u"api/mobile/sms/pre-calculate"_s, [](DemoWorld& w, const Request& r, qint64) {
        const Json body = r.json();
        const BodyClient b = bodyClient(w, r, body);
        if (b.error) return *b.error;
        const QString type = demoField(body, "template_type");
        if (type != u"debt_created"_s && type != u"repayment_created"_s)
            return demoInvalid(r, "template_type", "Неизвестный шаблон", "Noma'lum shablon");
        const std::optional<DemoCents> amount = body.contains("amount") ? demoCents(body["amount"]) : std::nullopt;
        if (!amount || *amount < 0) return demoInvalid(r, "amount", "Неверная сумма", "Summa noto'g'ri");
        const QString text = smsText(w, *b.shop, *b.client, type, *amount, nullptr, 0);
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
    forClient(
        kit, "GET", u"api/mobile/sms/client/{clientId}/actions"_s,
        [](DemoWorld& w, DemoShop&, const DemoClient& c, const Request& r, qint64) {
            const int page = static_cast<int>(demoId(r.queryValue(u"page"_s)).value_or(1));
            const int perPage = 20;
            QList<const DemoSmsAction*> mine;
            for (const auto& [id, a] : w.ledger.data().smsActions)
                if (a.clientId == c.id) mine.push_back(&a);
            std::sort(mine.begin(), mine.end(), [](const DemoSmsAction* a, const DemoSmsAction* b) {
                return a->at != b->at ? a->at > b->at : a->id > b->id;
            });
            Json list = Json::array();
            const qsizetype first = qsizetype(page - 1) * perPage;
            for (qsizetype i = first; i < std::min<qsizetype>(mine.size(), first + perPage); ++i)
                list.push_back(smsActionJson(*mine[i]));
            const qsizetype last = std::max<qsizetype>(1, (mine.size() + perPage - 1) / perPage);
            return Reply::json(
                200,
                Json{{"data", list},
                     {"paginator",
                      {{"current_page", page}, {"last_page", last}, {"per_page", perPage}, {"total", mine.size()}}}});
        });
    forClient(kit, "POST", u"api/mobile/sms/client/{clientId}/actions"_s,
              [](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
                  const Json body = r.json();
                  const QString type = demoField(body, "template_type");
                  const SmsTemplateInfo* t = smsTemplate(type);
                  if (!t) return demoInvalid(r, "template_type", "Выберите тип SMS", "SMS turini tanlang");
                  const DemoEntry* debt = nullptr;
                  if (t->needsDebt) {
                      const std::optional<qint64> debtId = demoIdField(body, "debt_id");
                      debt = debtId ? w.ledger.entry(*debtId) : nullptr;
                      if (!debt || !debt->debt || debt->clientId != c.id || debt->cancelled)
                          return demoInvalid(r, "debt_id", "Выберите долг", "Qarzni tanlang");
                  }
                  if (!c.sendingSms)
                      return demoMessage(r, 422, "SMS для этого клиента выключены", "Bu mijoz uchun SMS o'chirilgan");
                  int days = 0;
                  if (debt && debt->due) days = static_cast<int>(std::abs(w.ledger.today().daysTo(*debt->due)));
                  DemoLedgerData& d = w.ledger.change();
                  DemoSmsAction a;
                  a.id = d.nextSmsActionId++;
                  a.shopId = shop.id;
                  a.clientId = c.id;
                  a.type = type;
                  a.title = QString::fromUtf8(t->uz);
                  a.content = smsText(w, shop, c, type, debt ? debt->amount : 0, debt, days);
                  a.status = u"sent"_s;
                  a.debtId = debt ? debt->id : 0;
                  a.at = a.scheduledAt = a.sentAt = profileNow();
                  d.smsActions[a.id] = a;
                  return Reply::json(200, Json{{"message", demoText(r, "SMS отправлено", "SMS yuborildi")},
                                               {"data", smsActionJson(a)}});
              });
    forClient(kit, "POST", u"api/mobile/sms/client/{clientId}/preview"_s,
              [](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
                  const Json body = r.json();
                  const QString type = demoField(body, "template_type");
                  if (!smsTemplate(type))
                      return demoInvalid(r, "template_type", "Выберите тип SMS", "SMS turini tanlang");
                  const std::optional<qint64> debtId = demoIdField(body, "debt_id");
                  const DemoEntry* debt = debtId ? w.ledger.entry(*debtId) : nullptr;
                  if (debt && (!debt->debt || debt->clientId != c.id)) debt = nullptr;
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

    // One SMS action and its delivery; "{actionId}" must be the client's.
    using ActionHandler =
        std::function<Reply(DemoWorld&, DemoShop&, const DemoClient&, const DemoSmsAction&, const Request&)>;
    const auto forAction = [&kit](QByteArray method, const QString& tail, ActionHandler handler) {
        forClient(kit, std::move(method), u"api/mobile/sms/client/{clientId}/actions/{actionId}"_s + tail,
                  [handler](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
                      const std::optional<qint64> id = demoId(r.params.value(u"actionId"_s));
                      const auto it = id ? w.ledger.data().smsActions.find(*id) : w.ledger.data().smsActions.end();
                      if (it == w.ledger.data().smsActions.end() || it->second.clientId != c.id)
                          return demoMessage(r, 404, "SMS не найдено", "SMS topilmadi");
                      return handler(w, shop, c, it->second, r);
                  });
    };
    forAction("GET", QString(), [](DemoWorld&, DemoShop&, const DemoClient&, const DemoSmsAction& a, const Request&) {
        return Reply::json(200, Json{{"data", smsActionJson(a)}});
    });
    forAction("GET", u"/jobs"_s,
              [](DemoWorld&, DemoShop&, const DemoClient& c, const DemoSmsAction& a, const Request&) {
                  return Reply::json(200, Json{{"data", {{"jobs", Json::array({smsJobJson(a, &c)})}}}});
              });
    forAction("POST", u"/cancel"_s,
              [](DemoWorld& w, DemoShop&, const DemoClient&, const DemoSmsAction& a, const Request& r) {
                  if (a.status != u"scheduled"_s && a.status != u"pending"_s)
                      return demoMessage(r, 422, "Отменить можно только запланированное SMS",
                                         "Faqat rejalashtirilgan SMSni bekor qilish mumkin");
                  DemoSmsAction& edit = w.ledger.change().smsActions[a.id];
                  edit.status = u"cancelled"_s;
                  edit.cancelledAt = profileNow();
                  return demoMessage(r, 200, "SMS отменено", "SMS bekor qilindi");
              });
    forAction("POST", u"/resend"_s,
              [](DemoWorld& w, DemoShop&, const DemoClient& c, const DemoSmsAction& a, const Request& r) {
                  const QString state = a.status.toLower();
                  if (state != u"failed"_s && state != u"cancelled"_s && state != u"error"_s)
                      return demoMessage(r, 422, "Это SMS уже отправлено", "Bu SMS allaqachon yuborilgan");
                  if (!c.sendingSms)
                      return demoMessage(r, 422, "SMS для этого клиента выключены", "Bu mijoz uchun SMS o'chirilgan");
                  DemoSmsAction& edit = w.ledger.change().smsActions[a.id];
                  edit.status = u"sent"_s;
                  edit.errorMessage.clear();
                  edit.sentAt = profileNow();
                  edit.failedAt = edit.cancelledAt = 0;
                  ++edit.attempts;
                  return demoMessage(r, 200, "SMS отправлено повторно", "SMS qayta yuborildi");
              });

    kit.inShop("GET", u"api/mobile/shops/{shopId}/sms-settings"_s,
               [](DemoWorld& w, DemoShop& shop, const Request&, qint64) {
                   const DemoSmsSettings s = w.ledger.data().smsSettings.value(shop.id);
                   return Reply::json(200, Json{{"data",
                                                 {{"send_sms_before_deadline", s.beforeDeadline},
                                                  {"send_sms_on_deadline", s.onDeadline},
                                                  {"send_sms_after_deadline", s.afterDeadline},
                                                  {"days_to_deadline", s.daysToDeadline},
                                                  {"days_passed", s.daysPassed},
                                                  {"sms_time", textOrNull(s.smsTime)}}}});
               });
    kit.inShop("PUT", u"api/mobile/shops/{shopId}/sms-settings"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   if (shop.role.toUpper() != u"OWNER"_s)
                       return demoMessage(r, 403, "Только владелец меняет настройки SMS",
                                          "SMS sozlamalarini faqat do'kon egasi o'zgartiradi");
                   const Json body = r.json();
                   DemoSmsSettings s;
                   const auto flag = [&body](const char* key, bool& into) {
                       const std::optional<bool> v = flagField(body, key);
                       if (v) into = *v;
                       return v.has_value();
                   };
                   if (!flag("send_sms_before_deadline", s.beforeDeadline) ||
                       !flag("send_sms_on_deadline", s.onDeadline) || !flag("send_sms_after_deadline", s.afterDeadline))
                       return demoInvalid(r, "send_sms_on_deadline", "Укажите все переключатели",
                                          "Barcha almashtirgichlarni belgilang");
                   for (const auto& [key, into] :
                        {std::pair{"days_to_deadline", &s.daysToDeadline}, std::pair{"days_passed", &s.daysPassed}}) {
                       if (!body.contains(key) || !body[key].is_number_integer() || body[key].get<int>() < 0 ||
                           body[key].get<int>() > 365)
                           return demoInvalid(r, key, "Число дней от 0 до 365", "Kunlar soni 0 dan 365 gacha");
                       *into = body[key].get<int>();
                   }
                   s.smsTime.clear();
                   if (body.contains("sms_time") && !body["sms_time"].is_null()) {
                       static const QRegularExpression time(u"^([01]\\d|2[0-3]):([0-5]\\d)(?::([0-5]\\d))?$"_s);
                       const QRegularExpressionMatch m = time.match(demoField(body, "sms_time"));
                       if (!m.hasMatch()) return demoInvalid(r, "sms_time", "Неверное время", "Vaqt noto'g'ri");
                       s.smsTime = m.captured(1) + u':' + m.captured(2) + u":00"_s;
                   }
                   w.ledger.change().smsSettings.insert(shop.id, s);
                   return demoMessage(r, 200, "Настройки сохранены", "Sozlamalar saqlandi");
               });

    // ---- reports ----

    forClient(
        kit, "GET", u"api/mobile/clients/{clientId}/reports"_s,
        [server](DemoWorld& w, DemoShop&, const DemoClient& c, const Request& r, qint64) {
            const int page = static_cast<int>(demoId(r.queryValue(u"page"_s)).value_or(1));
            const int perPage = 10;
            QList<const DemoReport*> mine;
            for (const auto& [id, rep] : w.ledger.data().reports)
                if (rep.clientId == c.id) mine.prepend(&rep);
            Json list = Json::array();
            const qsizetype first = qsizetype(page - 1) * perPage;
            for (qsizetype i = first; i < std::min<qsizetype>(mine.size(), first + perPage); ++i)
                list.push_back(reportJson(w, *server, r, *mine[i]));
            const qsizetype last = std::max<qsizetype>(1, (mine.size() + perPage - 1) / perPage);
            return Reply::json(
                200,
                Json{{"data", list},
                     {"paginator",
                      {{"current_page", page}, {"last_page", last}, {"per_page", perPage}, {"total", mine.size()}}}});
        });
    const auto reportOf = [](const DemoWorld& w, const Request& r) -> const DemoReport* {
        const std::optional<qint64> id = demoId(r.params.value(u"reportId"_s));
        const auto it = id ? w.ledger.data().reports.find(*id) : w.ledger.data().reports.end();
        return it == w.ledger.data().reports.end() ? nullptr : &it->second;
    };
    kit.signedIn("GET", u"api/mobile/clients/reports/{reportId}"_s,
                 [server, reportOf](DemoWorld& w, const Request& r, qint64) {
                     const DemoReport* rep = reportOf(w, r);
                     if (!rep) return demoMessage(r, 404, "Отчёт не найден", "Hisobot topilmadi");
                     return Reply::json(200, Json{{"data", reportJson(w, *server, r, *rep)}});
                 });
    kit.signedIn("GET", u"api/mobile/clients/reports/{reportId}/details"_s,
                 [server, reportOf](DemoWorld& w, const Request& r, qint64) {
                     const DemoReport* rep = reportOf(w, r);
                     if (!rep) return demoMessage(r, 404, "Отчёт не найден", "Hisobot topilmadi");
                     Json data = reportJson(w, *server, r, *rep);
                     return Reply::json(200, Json{{"data", data}});
                 });
    // The file itself: a plain download without the token, as the program fetches it.
    kit.open("GET", u"api/mobile/clients/reports/{reportId}/file/{name}"_s, [reportOf](DemoWorld& w, const Request& r) {
        const DemoReport* rep = reportOf(w, r);
        if (!rep || rep->status != u"ready"_s) return Reply::empty(404);
        const DemoReportContent content = reportContent(w, *rep);
        if (rep->format == u"xlsx"_s)
            return Reply::text(200, demoReportXlsx(content),
                               "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
        return Reply::text(200, demoReportPdf(content), "application/pdf");
    });
    kit.signedIn("POST", u"api/mobile/clients/reports/generate"_s, [server](DemoWorld& w, const Request& r, qint64) {
        const Json body = r.json();
        const BodyClient b = bodyClient(w, r, body);
        if (b.error) return *b.error;
        DemoReport rep;
        const std::optional<QDate> from = isoDay(demoField(body, "from_date"));
        const std::optional<QDate> to = isoDay(demoField(body, "to_date"));
        if (!from) return demoInvalid(r, "from_date", "Укажите начало периода", "Davr boshini kiriting");
        if (!to) return demoInvalid(r, "to_date", "Укажите конец периода", "Davr oxirini kiriting");
        if (*to < *from) return demoInvalid(r, "to_date", "Конец периода раньше начала", "Davr oxiri boshidan oldin");
        rep.type = demoField(body, "type");
        if (rep.type != u"all"_s && rep.type != u"debt"_s && rep.type != u"repayment"_s)
            return demoInvalid(r, "type", "Выберите тип отчёта", "Hisobot turini tanlang");
        rep.format = demoField(body, "format");
        if (rep.format != u"pdf"_s && rep.format != u"xlsx"_s)
            return demoInvalid(r, "format", "Выберите формат файла", "Fayl formatini tanlang");
        if (auto error = readCurrency(r, *b.shop, body, rep.currencyId)) return *error;
        DemoLedgerData& d = w.ledger.change();
        rep.id = d.nextReportId++;
        rep.shopId = b.shop->id;
        rep.clientId = b.client->id;
        rep.from = *from;
        rep.to = *to;
        rep.at = profileNow();
        d.reports[rep.id] = rep;
        return Reply::json(200, Json{{"message", demoText(r, "Отчёт создан", "Hisobot yaratildi")},
                                     {"data", reportJson(w, *server, r, rep)}});
    });

    // ---- orders ----

    kit.inShop(
        "GET", u"api/mobile/shops/{shopId}/user-orders/incoming"_s,
        [](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
            const QStringList statuses = r.queryValue(u"status"_s).split(u',', Qt::SkipEmptyParts);
            const std::optional<qint64> clientId = demoId(r.queryValue(u"client_id"_s));
            const int page = static_cast<int>(demoId(r.queryValue(u"page"_s)).value_or(1));
            const int perPage = 20;
            QList<const DemoOrder*> shown;
            for (const auto& [id, o] : w.ledger.data().orders) {
                if (o.shopId != shop.id || (clientId && o.clientId != *clientId)) continue;
                if (!statuses.isEmpty() && !statuses.contains(o.status)) continue;
                shown.prepend(&o);
            }
            Json list = Json::array();
            const qsizetype first = qsizetype(page - 1) * perPage;
            for (qsizetype i = first; i < std::min<qsizetype>(shown.size(), first + perPage); ++i)
                list.push_back(orderJson(*shown[i], w.ledger.client(shown[i]->clientId)));
            const qsizetype last = std::max<qsizetype>(1, (shown.size() + perPage - 1) / perPage);
            return Reply::json(
                200,
                Json{{"data", list},
                     {"paginator",
                      {{"current_page", page}, {"last_page", last}, {"per_page", perPage}, {"total", shown.size()}}}});
        });
    kit.inShop("PATCH", u"api/mobile/shops/{shopId}/user-orders/{orderId}/status"_s,
               [](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
                   const std::optional<qint64> id = demoId(r.params.value(u"orderId"_s));
                   const auto it = id ? w.ledger.data().orders.find(*id) : w.ledger.data().orders.end();
                   if (it == w.ledger.data().orders.end() || it->second.shopId != shop.id)
                       return demoMessage(r, 404, "Заказ не найден", "Buyurtma topilmadi");
                   if (auto denied = demoDenied(r, shop, "manage-user-orders")) return *denied;
                   const Json body = r.json();
                   const QString status = demoField(body, "status");
                   const QString now = it->second.status;
                   const bool allowed =
                       (now == u"pending"_s && (status == u"accepted"_s || status == u"rejected"_s)) ||
                       (now == u"accepted"_s && (status == u"completed"_s || status == u"cancelled"_s));
                   if (!allowed)
                       return demoInvalid(r, "status", "Такой переход статуса невозможен",
                                          "Holatni bunday o'zgartirib bo'lmaydi");
                   const QString payment = demoField(body, "payment_type").trimmed();
                   if (status == u"completed"_s && payment.isEmpty())
                       return demoInvalid(r, "payment_type", "Выберите способ оплаты", "To'lov usulini tanlang");
                   DemoOrder& o = w.ledger.change().orders[*id];
                   o.status = status;
                   if (!payment.isEmpty()) o.paymentType = payment.left(30);
                   if (body.contains("comment")) o.comment = demoField(body, "comment").trimmed().left(500);
                   if (status == u"completed"_s) recordOrderSale(w, o, sellerName(w, user));
                   return Reply::json(
                       200, Json{{"message", demoText(r, "Статус заказа изменён", "Buyurtma holati o'zgartirildi")},
                                 {"data", orderJson(o, w.ledger.client(o.clientId))}});
               });

    // ---- a linked client's entries in this shop ----

    forShopClient(kit, "GET", u"api/mobile/shops/{shopId}/clients/{clientId}/transaction-settings"_s,
                  [](DemoWorld&, DemoShop&, const DemoClient& c, const Request&, qint64) {
                      return Reply::json(200, Json{{"data", transactionSettingsJson(c)}});
                  });
    forShopClient(kit, "PATCH", u"api/mobile/shops/{shopId}/clients/{clientId}/transaction-settings"_s,
                  [](DemoWorld& w, DemoShop& shop, const DemoClient& c, const Request& r, qint64) {
                      if (shop.role.toUpper() != u"OWNER"_s)
                          return demoMessage(r, 403, "Только владелец меняет эти настройки",
                                             "Bu sozlamalarni faqat do'kon egasi o'zgartiradi");
                      if (c.linkedUserId == 0)
                          return demoMessage(r, 422, "Клиент не связан с сервисом", "Mijoz tizimga bog'lanmagan");
                      const Json body = r.json();
                      if (!body.is_object() || body.size() != 1)
                          return demoInvalid(r, "key", "Укажите одну настройку", "Bitta sozlamani kiriting");
                      const std::string key = body.begin().key();
                      const Json& value = body.begin().value();
                      if (!value.is_boolean() && !value.is_null())
                          return demoInvalid(r, key.c_str(), "Значение: да, нет или как в магазине",
                                             "Qiymat: ha, yo'q yoki do'kon bo'yicha");
                      const std::optional<bool> v =
                          value.is_null() ? std::nullopt : std::optional<bool>(value.get<bool>());
                      DemoClient& edit = w.ledger.changeClient(c.id).clients[c.id];
                      if (key == "accept_client_transactions") {
                          edit.acceptTransactions = v;
                      } else if (key == "client_income_enabled" || key == "client_expense_enabled") {
                          // What the client may record changes once the client agrees on their side.
                          QPair<bool, bool> asked = edit.pendingRequest.value_or(
                              qMakePair(edit.incomeEnabled.value_or(true), edit.expenseEnabled.value_or(true)));
                          (key == "client_income_enabled" ? asked.first : asked.second) = v.value_or(true);
                          edit.pendingRequest = asked;
                          edit.lastRequestStatus = u"pending"_s;
                      } else {
                          return demoInvalid(r, key.c_str(), "Неизвестная настройка", "Noma'lum sozlama");
                      }
                      return Reply::json(200, Json{{"data", transactionSettingsJson(edit)}});
                  });
    forShopClient(kit, "DELETE", u"api/mobile/shops/{shopId}/clients/{clientId}/transaction-settings/request"_s,
                  [](DemoWorld& w, DemoShop&, const DemoClient& c, const Request& r, qint64) {
                      if (!c.pendingRequest)
                          return demoMessage(r, 422, "Нет запроса на подтверждение", "Tasdiqlash so'rovi yo'q");
                      DemoClient& edit = w.ledger.changeClient(c.id).clients[c.id];
                      edit.pendingRequest.reset();
                      edit.lastRequestStatus = u"cancelled"_s;
                      return Reply::json(200, Json{{"data", transactionSettingsJson(edit)}});
                  });
}

}  // namespace devserver

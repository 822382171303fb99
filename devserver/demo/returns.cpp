#include "devserver/demo/returns.h"

#include "core/time/clock.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/sklad.h"
#include "devserver/demo/suppliers.h"
#include "devserver/demo/world.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include "shared/models/json_io.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

qint64 returnsNow() { return Clock::system().nowMs() / 1000; }
std::string returnsU8(const QString& s) { return s.toStdString(); }

// Quantities keep six decimals on the wire, without trailing zeros ("2", "0.5").
std::string returnsQty(double v) {
    QString t = QString::number(std::round(v * 1e6) / 1e6, 'f', 6);
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    if (t == u"-0") t = u"0"_s;
    return t.toStdString();
}

// A positive quantity as the form sends it: digits, at most six decimals after ".".
std::optional<double> returnsQuantityOf(const Json& v) {
    QString text;
    if (v.is_string())
        text = QString::fromStdString(v.get<std::string>()).trimmed();
    else if (v.is_number())
        text = QString::fromStdString(v.dump());
    static const QRegularExpression form(u"^\\d+(\\.\\d{1,6})?$"_s);
    if (!form.match(text).hasMatch()) return std::nullopt;
    const double q = text.toDouble();
    return q > 0 ? std::optional<double>(q) : std::nullopt;
}

// A positive decimal of up to `places` decimals, as text or number; none otherwise.
std::optional<double> returnsDecimalOf(const Json& v, int places) {
    QString text;
    if (v.is_string())
        text = QString::fromStdString(v.get<std::string>()).trimmed();
    else if (v.is_number())
        text = QString::fromStdString(v.dump());
    const QRegularExpression form(u"^\\d+(\\.\\d{1,%1})?$"_s.arg(places));
    if (!form.match(text).hasMatch()) return std::nullopt;
    const double d = text.toDouble();
    return d > 0 ? std::optional<double>(d) : std::nullopt;
}

Reply returnsInvalid(const Request& r, const std::string& field, const char* ru, const char* uz) {
    const std::string message = demoText(r, ru, uz);
    return Reply::json(422, Json{{"message", message}, {"errors", {{field, Json::array({message})}}}});
}
Reply returnsInvalidText(const Request& r, const std::string& field, const std::string& message) {
    return Reply::json(422, Json{{"message", message}, {"errors", {{field, Json::array({message})}}}});
}

const char* returnsRightOf(const QString& kind) {
    if (kind == u"customer_return") return "manage-customer-returns";
    if (kind == u"supplier_return") return "manage-supplier-returns";
    if (kind == u"write_off") return "manage-write-offs";
    return "manage-return-refunds";
}

Reply returnsDeniedReply(const Request& r) {
    return demoMessage(r, 403, "Нет разрешения на это действие", "Bu amal uchun ruxsat yo\u2018q");
}
std::optional<Reply> returnsDenied(const Request& r, const DemoShop& shop, const QString& right) {
    if (demoDenied(r, shop, returnsRightOf(right))) return returnsDeniedReply(r);
    return std::nullopt;
}

// ---- What can be returned: the shops' sales and goods receipts ----

struct ReturnsSourceLine {
    qint64 id = 0;
    qint64 productId = 0;  // 0: no warehouse product, so no stock moves
    QString productName;
    QString unitName;
    QString baseUnitName;
    double quantity = 0;
    double baseQuantity = 0;
    DemoCents unitPrice = 0;
    double discount = 0;
    double factor() const { return quantity > 0 ? baseQuantity / quantity : 1; }
};

struct ReturnsSource {
    QString kind;
    qint64 id = 0;
    qint64 at = 0;
    qint64 currencyId = demoSumId;
    QString partyType;  // "client", "supplier"
    qint64 partyId = 0;
    QString partyName;
    bool cancelled = false;
    qint64 linkedShopId = 0;  // the other business of the service, when it keeps its books here too
    QList<ReturnsSourceLine> lines;
    const ReturnsSourceLine* line(qint64 id) const {
        for (const ReturnsSourceLine& l : lines)
            if (l.id == id) return &l;
        return nullptr;
    }
};

struct ReturnsLine {
    qint64 sourceItemId = 0;
    qint64 productId = 0;
    QString productName;
    QString unitName;
    QString baseUnitName;
    QString unitMode = u"original"_s;
    QString condition = u"sellable"_s;
    double quantity = 0;
    double baseQuantity = 0;
    qint64 currencyId = demoSumId;
    std::optional<DemoCents> amount;
    std::optional<DemoCents> cost;
    std::optional<double> stockBefore;
    std::optional<double> stockAfter;
    double stockChange = 0;  // what the posting adds to the product's stock (below 0: takes)
};

struct ReturnsTotal {
    qint64 currencyId = demoSumId;
    DemoCents amount = 0;
    std::optional<DemoCents> balanceBefore;  // what the shop's counterpart owes; below 0: a credit
    std::optional<DemoCents> balanceAfter;
};

struct ReturnsRefund {
    qint64 id = 0;
    qint64 currencyId = demoSumId;
    DemoCents amount = 0;
    QString method;
    qint64 creditCurrencyId = demoSumId;
    DemoCents creditAmount = 0;
    QString rate;  // empty: paid in the return's own currency
    qint64 at = 0;
    bool cancelled = false;
    qint64 cancelledAt = 0;
    QString cancelReason;
    qint64 ledgerEntry = 0;  // a client's refund: the debt entry that takes the credit back
};

struct ReturnsDoc {
    qint64 id = 0;
    qint64 shopId = 0;
    QString kind;
    qint64 sourceId = 0;
    qint64 sourceAt = 0;
    QString partyType;
    qint64 partyId = 0;
    QString partyName;
    QString reason;
    QString status = u"posted"_s;
    qint64 at = 0;
    qint64 cancelledAt = 0;
    QString cancelReason;
    QString createdBy;
    QList<ReturnsLine> lines;
    QList<ReturnsTotal> totals;
    QList<ReturnsRefund> refunds;
    QHash<qint64, qint64> creditEntries;  // a client's return: currency -> its repayment entry
    qint64 linkedProposalId = 0;

    DemoCents refunded(qint64 currencyId) const {
        DemoCents sum = 0;
        for (const ReturnsRefund& f : refunds)
            if (!f.cancelled && f.creditCurrencyId == currencyId) sum += f.creditAmount;
        return sum;
    }
    bool hasLiveRefund() const {
        return std::any_of(refunds.begin(), refunds.end(), [](const ReturnsRefund& f) { return !f.cancelled; });
    }
};

struct ReturnsAnswer {
    QString path;
    Reply reply;
};

// A request between two businesses of the service: a return, or a refund, a reversal or a
// refund reversal that follows an accepted return. Nothing moves until the other side accepts.
struct ReturnsProposal {
    qint64 id = 0;
    QString operation = u"return"_s;
    QString status = u"pending"_s;
    qint64 initiatingShopId = 0;
    qint64 destinationShopId = 0;
    qint64 parentId = 0;
    Json payload = Json::object();   // what was proposed, without its key
    Json snapshot = Json::object();  // the return concerned, as the initiator sees it
    Json refund;                     // a refund's money, with its currencies' codes
    QString decisionReason;
    QMap<qint64, Json> documents;  // shop -> the return documents it posts on acceptance
    Json mappingPreviews = Json::array();
    QList<qint64> postedDocs;                    // what the acceptance posted, on both sides
    QList<QPair<qint64, qint64>> postedRefunds;  // a refund's acceptance: document, refund
    qint64 at = 0;
    qint64 updatedAt = 0;
};

struct ReturnsBook {
    std::map<qint64, ReturnsDoc> docs;
    std::map<qint64, ReturnsProposal> proposals;
    QHash<qint64, qint64> linkedSales;  // sale -> the business of the service that bought it
    qint64 nextProposal = 1;
    QHash<QString, ReturnsAnswer> answered;  // "shop:idempotency key" -> the first answer
    qint64 nextDoc = 1;
    qint64 nextRefund = 1;
    std::optional<qint64> holdNextMs;
};

struct ReturnsContext {
    ReturnsBook& book;
    DemoWorld& world;
    DemoWarehouse& warehouse;
    DemoSupplierBook& suppliers;
    const DemoKirimReceipts& receipts;
};

using ReturnsProductInfo = DemoStockItem;

std::optional<ReturnsProductInfo> returnsProduct(ReturnsContext& c, qint64 shopId, qint64 productId) {
    return demoStockItem(c.world, c.warehouse, shopId, productId);
}

QList<ReturnsProductInfo> returnsProducts(ReturnsContext& c, qint64 shopId) {
    return demoStockItems(c.world, c.warehouse, shopId);
}

// The warehouse product a sale line names, counted in the same unit: the same name, else the
// one whose name starts the line's (a till writes "Shakar oq" for the warehouse's "Shakar"), else
// the one the line's name starts.
const ReturnsProductInfo* returnsMatch(const QList<ReturnsProductInfo>& products, const QString& label,
                                       const QString& unit) {
    const auto sameUnit = [&](const ReturnsProductInfo& p) { return unit.isEmpty() || p.unitName == unit; };
    for (const ReturnsProductInfo& p : products)
        if (sameUnit(p) && p.name.compare(label, Qt::CaseInsensitive) == 0) return &p;
    const ReturnsProductInfo* best = nullptr;
    for (const ReturnsProductInfo& p : products)
        if (sameUnit(p) && label.startsWith(p.name + u' ', Qt::CaseInsensitive) &&
            (!best || p.name.size() > best->name.size()))
            best = &p;
    if (best) return best;
    for (const ReturnsProductInfo& p : products)
        if (sameUnit(p) && p.name.startsWith(label + u' ', Qt::CaseInsensitive)) return &p;
    return nullptr;
}

// The shop of the service another business is, by the phone it signs in with.
qint64 returnsShopOfPhone(const DemoWorld& w, qint64 exceptShop, const QString& phone) {
    if (phone.isEmpty()) return 0;
    for (const DemoShop& s : w.shops)
        if (s.id != exceptShop && s.phone == phone) return s.id;
    return 0;
}

QList<ReturnsSource> returnsSales(ReturnsContext& c, qint64 shopId) {
    QList<ReturnsSource> out;
    const QList<ReturnsProductInfo> products = returnsProducts(c, shopId);
    // A sale from a sales sheet keeps what was sold in its receipt: the products and their base
    // quantities, line by line of each currency.
    QHash<qint64, Json> sheetItems;
    for (const auto& [id, sale] : c.world.ledger.data().sales)
        if (sale.shopId == shopId && sale.sheetId && !sale.receipt.isEmpty()) {
            const Json receipt = Json::parse(sale.receipt.begin(), sale.receipt.end(), nullptr, false);
            if (receipt.is_object() && receipt.value("sales_calc_list", Json()).is_object())
                sheetItems.insert(sale.sheetId, receipt["sales_calc_list"].value("items", Json::array()));
        }
    // A sale whose debt was cancelled is undone: nothing of it comes back.
    QSet<qint64> cancelled;
    for (const auto& [eid, e] : c.world.ledger.data().entries)
        if (e.debt && e.saleId && e.cancelled && e.shopId == shopId) cancelled.insert(e.saleId);
    for (const auto& [id, sale] : c.world.ledger.data().sales) {
        if (sale.shopId != shopId) continue;
        Json sold = Json::array();
        for (const Json& item : sheetItems.value(sale.sheetId, Json::array()))
            if (item.is_object() &&
                demoField(item, "currency_code") == QLatin1StringView(demoCurrencyCode(sale.currencyId)))
                sold.push_back(item);
        if (sold.size() != size_t(sale.lines.size())) sold = Json::array();
        ReturnsSource s;
        s.kind = u"customer_return"_s;
        s.id = sale.id;
        s.at = sale.at;
        s.currencyId = sale.currencyId;
        s.partyType = u"client"_s;
        s.partyId = sale.clientId;
        const DemoClient* client = sale.clientId ? c.world.ledger.client(shopId, sale.clientId) : nullptr;
        s.partyName = client ? client->name : u"Umumiy mijoz"_s;
        if (client && client->linkedUserId) s.linkedShopId = returnsShopOfPhone(c.world, shopId, client->phone);
        if (!s.linkedShopId) s.linkedShopId = c.book.linkedSales.value(sale.id);
        s.cancelled = cancelled.contains(sale.id);
        for (qsizetype i = 0; i < sale.lines.size(); ++i) {
            const DemoSaleLine& l = sale.lines[i];
            ReturnsSourceLine line;
            line.id = sale.id * 1000 + i + 1;
            line.productName = l.label;
            line.unitName = l.unitName;
            line.baseUnitName = l.unitName;
            line.quantity = l.quantity;
            line.baseQuantity = l.quantity;
            const ReturnsProductInfo* p = nullptr;
            if (!sold.empty()) {
                const Json& item = sold[size_t(i)];
                const qint64 productId = demoIdField(item, "product_id").value_or(0);
                for (const ReturnsProductInfo& x : products)
                    if (x.id == productId) p = &x;
                bool ok = false;
                const double base = QString::fromStdString(item.value("base_quantity", Json("")).is_string()
                                                               ? item["base_quantity"].get<std::string>()
                                                               : item.value("base_quantity", Json(0)).dump())
                                        .toDouble(&ok);
                if (p && ok && base > 0 && l.quantity > 0 && item.contains("product_unit_id")) line.baseQuantity = base;
            } else {
                p = returnsMatch(products, l.label, l.unitName);
            }
            if (p) {
                line.productId = p->id;
                if (!p->unitName.isEmpty()) line.baseUnitName = p->unitName;
                if (line.unitName.isEmpty()) line.unitName = line.baseUnitName;
            }
            line.unitPrice = l.unitPrice;
            line.discount = l.discountPercent;
            s.lines << line;
        }
        out << s;
    }
    return out;
}

QList<ReturnsSource> returnsReceipts(ReturnsContext& c, qint64 shopId) {
    QList<ReturnsSource> out;
    if (!c.receipts) return out;
    for (const DemoKirimReceipt& rec : c.receipts(shopId)) {
        ReturnsSource s;
        s.kind = u"supplier_return"_s;
        s.id = rec.id;
        s.at = rec.at;
        s.currencyId = rec.currencyId;
        s.partyType = u"supplier"_s;
        s.partyId = rec.supplierId.value_or(0);
        s.partyName = rec.supplierName;
        s.cancelled = rec.cancelled;
        if (rec.supplierId)
            if (const DemoSupplier* sup = c.suppliers.find(shopId, *rec.supplierId)) s.linkedShopId = sup->linkedShopId;
        for (const DemoKirimReceiptLine& l : rec.lines) {
            ReturnsSourceLine line;
            line.id = l.id;
            line.productId = l.productId;
            line.productName = l.name;
            line.unitName = l.unitName;
            line.baseUnitName = l.unitName;
            if (const std::optional<ReturnsProductInfo> p = returnsProduct(c, shopId, l.productId))
                if (!p->unitName.isEmpty()) line.baseUnitName = p->unitName;
            line.quantity = l.quantity;
            line.baseQuantity = l.baseQuantity;
            line.unitPrice = std::llround(l.price * 100);
            line.discount = l.discount.toDouble();
            s.lines << line;
        }
        out << s;
    }
    return out;
}

std::optional<ReturnsSource> returnsSource(ReturnsContext& c, qint64 shopId, const QString& kind, qint64 id) {
    const QList<ReturnsSource> all = kind == u"customer_return" ? returnsSales(c, shopId) : returnsReceipts(c, shopId);
    for (const ReturnsSource& s : all)
        if (s.id == id) return s;
    return std::nullopt;
}

// What posted documents took back of a source line already, in base units.
double returnsReturned(const ReturnsBook& book, qint64 shopId, const QString& kind, qint64 sourceId, qint64 lineId,
                       qint64 exceptDoc = 0) {
    double sum = 0;
    for (const auto& [id, d] : book.docs) {
        if (d.id == exceptDoc || d.shopId != shopId || d.kind != kind || d.sourceId != sourceId ||
            d.status == u"cancelled")
            continue;
        for (const ReturnsLine& l : d.lines)
            if (l.sourceItemId == lineId) sum += l.baseQuantity;
    }
    return sum;
}

double returnsRemaining(const ReturnsBook& book, qint64 shopId, const ReturnsSource& s, const ReturnsSourceLine& l) {
    return std::max(0.0, l.baseQuantity - returnsReturned(book, shopId, s.kind, s.id, l.id));
}

// ---- JSON ----

Json returnsMoney(std::optional<DemoCents> cents) { return cents ? Json(demoMoney(*cents)) : Json(); }

Json returnsSourceJson(const ReturnsBook& book, const DemoWorld& w, qint64 shopId, const ReturnsSource& s,
                       const Request& r) {
    Json items = Json::array();
    double left = 0;
    for (const ReturnsSourceLine& l : s.lines) {
        const double remaining = returnsRemaining(book, shopId, s, l);
        left += remaining;
        items.push_back(Json{{"id", l.id},
                             {"product_id", l.productId ? Json(l.productId) : Json()},
                             {"product_name", returnsU8(l.productName)},
                             {"quantity", returnsQty(l.quantity)},
                             {"base_quantity", returnsQty(l.baseQuantity)},
                             {"remaining_base_quantity", returnsQty(remaining)},
                             {"unit_name", returnsU8(l.unitName)},
                             {"base_unit_name", returnsU8(l.baseUnitName)},
                             {"unit_price", demoMoney(l.unitPrice)},
                             {"currency_id", s.currencyId},
                             {"currency_code", demoCurrencyCode(s.currencyId)},
                             {"discount_percent", returnsQty(l.discount)}});
    }
    const bool customer = s.kind == u"customer_return";
    Json j{{"id", s.id},
           {"number", std::to_string(s.id)},
           {"kind", returnsU8(s.kind)},
           {"date", demoTime(s.at)},
           {"counterparty",
            {{"type", returnsU8(s.partyType)},
             {"id", s.partyId ? Json(s.partyId) : Json()},
             {"name", returnsU8(s.partyName)}}},
           {"currency_id", s.currencyId},
           {"currency_code", demoCurrencyCode(s.currencyId)},
           {"linked_business", s.linkedShopId != 0},
           {"linked_sources", Json::array()},
           {"items", items}};
    std::string reason;
    if (s.cancelled)
        reason = customer ? demoText(r, "Продажа отменена", "Sotuv bekor qilingan")
                          : demoText(r, "Приход отменён", "Kirim bekor qilingan");
    else if (left <= 1e-9)
        reason = demoText(r, "Все товары уже возвращены", "Barcha mahsulotlar qaytarilgan");
    if (!reason.empty()) {
        j["available"] = false;
        j["linked_available"] = false;
        j["unsupported_reason"] = reason;
    } else if (s.linkedShopId) {
        // Goods of another business of the service go back only with its consent.
        const DemoShop* other = w.shop(s.linkedShopId);
        j["available"] = false;
        j["linked_available"] = true;
        j["linked_sources"] = Json::array({Json{{"invoice_id", s.id},
                                                {"destination_shop_id", s.linkedShopId},
                                                {"destination_shop_name", other ? returnsU8(other->name) : ""}}});
    } else {
        j["available"] = true;
    }
    return j;
}

Json returnsLineJson(const ReturnsLine& l) {
    Json j{{"source_item_id", l.sourceItemId ? Json(l.sourceItemId) : Json()},
           {"product_id", l.productId ? Json(l.productId) : Json()},
           {"product_name", returnsU8(l.productName)},
           {"quantity", returnsQty(l.quantity)},
           {"base_quantity", returnsQty(l.baseQuantity)},
           {"unit_mode", returnsU8(l.unitMode)},
           {"unit_name", returnsU8(l.unitName)},
           {"base_unit_name", returnsU8(l.baseUnitName)},
           {"condition", returnsU8(l.condition)},
           {"currency_id", l.currencyId},
           {"currency_code", demoCurrencyCode(l.currencyId)}};
    if (l.stockBefore && l.stockAfter) {
        j["current_stock"] = returnsQty(*l.stockBefore);
        j["stock_after"] = returnsQty(*l.stockAfter);
    }
    if (l.amount) j["amount"] = demoMoney(*l.amount);
    if (l.cost) j["cost_amount"] = demoMoney(*l.cost);
    return j;
}

Json returnsTotalsJson(const ReturnsDoc& d, bool posted) {
    Json totals = Json::array();
    for (const ReturnsTotal& t : d.totals) {
        Json j{{"currency_id", t.currencyId},
               {"currency_code", demoCurrencyCode(t.currencyId)},
               {"amount", demoMoney(t.amount)}};
        if (t.balanceBefore && t.balanceAfter) {
            j["balance_before"] = demoMoney(*t.balanceBefore);
            j["balance_after"] = demoMoney(*t.balanceAfter);
        }
        if (posted && d.kind != u"write_off") {
            const DemoCents refunded = d.refunded(t.currencyId);
            j["refunded_amount"] = demoMoney(refunded);
            j["refundable_amount"] =
                demoMoney(d.status == u"cancelled" ? 0 : std::max<DemoCents>(0, t.amount - refunded));
        }
        totals.push_back(j);
    }
    return totals;
}

// A preview, or the common part of a posted document.
Json returnsPreviewJson(const ReturnsDoc& d) {
    Json items = Json::array();
    for (const ReturnsLine& l : d.lines) items.push_back(returnsLineJson(l));
    Json j{{"kind", returnsU8(d.kind)}};
    if (d.kind != u"write_off") {
        j["source_id"] = d.sourceId;
        j["source"] = Json{{"id", d.sourceId}, {"number", std::to_string(d.sourceId)}, {"date", demoTime(d.sourceAt)}};
        j["counterparty"] = Json{{"type", returnsU8(d.partyType)},
                                 {"id", d.partyId ? Json(d.partyId) : Json()},
                                 {"name", returnsU8(d.partyName)}};
    }
    j["reason"] = returnsU8(d.reason);
    j["items"] = items;
    j["totals"] = returnsTotalsJson(d, false);
    return j;
}

Json returnsRefundJson(const ReturnsRefund& f) {
    Json j{{"id", f.id},
           {"amount", demoMoney(f.amount)},
           {"currency_id", f.currencyId},
           {"currency_code", demoCurrencyCode(f.currencyId)},
           {"payment_method", returnsU8(f.method)},
           {"created_at", demoTime(f.at)},
           {"status", f.cancelled ? "cancelled" : "active"}};
    if (f.creditCurrencyId != f.currencyId || !f.rate.isEmpty()) {
        j["credit_currency_id"] = f.creditCurrencyId;
        j["credit_currency_code"] = demoCurrencyCode(f.creditCurrencyId);
        j["credit_amount"] = demoMoney(f.creditAmount);
        j["exchange_rate"] = returnsU8(f.rate.isEmpty() ? u"1"_s : f.rate);
    }
    if (f.cancelled) {
        j["cancelled_at"] = demoTime(f.cancelledAt);
        j["cancellation_reason"] = returnsU8(f.cancelReason);
    }
    return j;
}

Json returnsDocJson(const ReturnsDoc& d) {
    Json j = returnsPreviewJson(d);
    j["id"] = d.id;
    j["status"] = returnsU8(d.status);
    j["created_at"] = demoTime(d.at);
    j["created_by"] = returnsU8(d.createdBy);
    j["totals"] = returnsTotalsJson(d, true);
    Json refunds = Json::array();
    for (const ReturnsRefund& f : d.refunds) refunds.push_back(returnsRefundJson(f));
    j["refunds"] = refunds;
    const bool posted = d.status == u"posted";
    Json refundable = Json::array();
    if (posted && d.kind != u"write_off")
        for (const ReturnsTotal& t : d.totals)
            if (const DemoCents left = t.amount - d.refunded(t.currencyId); left > 0)
                refundable.push_back(Json{{"currency_id", t.currencyId},
                                          {"currency_code", demoCurrencyCode(t.currencyId)},
                                          {"amount", demoMoney(left)}});
    j["refundable"] = refundable;
    j["can_refund"] = posted && d.linkedProposalId == 0 && !refundable.empty();
    j["can_cancel"] = posted && d.linkedProposalId == 0 && !d.hasLiveRefund();
    j["linked_proposal_id"] = d.linkedProposalId ? Json(d.linkedProposalId) : Json();
    if (!posted) {
        j["cancelled_at"] = demoTime(d.cancelledAt);
        j["cancellation_reason"] = returnsU8(d.cancelReason);
    }
    return j;
}

Json returnsHistoryRow(const ReturnsDoc& d) {
    Json j = returnsDocJson(d);
    j.erase("items");
    j.erase("refunds");
    return j;
}

// ---- Working a return out, and posting it ----

struct ReturnsWorked {
    std::optional<Reply> error;
    ReturnsDoc doc;
};

// The client's debt (or the shop's debt to the supplier) in the currency, positive while owed.
std::optional<DemoCents> returnsOwed(ReturnsContext& c, const ReturnsDoc& d, qint64 currencyId) {
    if (d.kind == u"customer_return" && d.partyId)
        return -c.world.ledger.totals(d.partyId).byCurrency.value(currencyId).balance();
    if (d.kind == u"supplier_return" && d.partyId)
        if (const DemoSupplier* s = c.suppliers.find(d.shopId, d.partyId))
            return std::llround(-s->balances.value(currencyId) * 100);
    return std::nullopt;
}

// The document a body asks for, with every amount, stock and balance worked out; nothing is
// changed. `linked`: the body goes to another business for its consent.
ReturnsWorked returnsWork(ReturnsContext& c, const DemoShop& shop, const Request& r, const Json& body, bool linked,
                          bool checkRights = true) {
    ReturnsWorked out;
    ReturnsDoc& d = out.doc;
    d.shopId = shop.id;
    d.kind = demoField(body, "kind");
    if (d.kind != u"customer_return" && d.kind != u"supplier_return" && d.kind != u"write_off") {
        out.error = returnsInvalid(r, "kind", "Неизвестный вид возврата", "Qaytarish turi noma'lum");
        return out;
    }
    if (auto denied = checkRights ? returnsDenied(r, shop, d.kind) : std::nullopt) {
        out.error = *denied;
        return out;
    }
    d.reason = demoField(body, "reason").trimmed().left(1000);
    const Json items = body.value("items", Json());
    if (!items.is_array() || items.empty() ||
        std::any_of(items.begin(), items.end(), [](const Json& item) { return !item.is_object(); })) {
        out.error = returnsInvalid(r, "items", "Укажите количество хотя бы одного товара",
                                   "Kamida bitta mahsulot miqdorini kiriting");
        return out;
    }
    const auto tooLittleStock = [&](size_t at) {
        return returnsInvalid(r, "items." + std::to_string(at) + ".quantity", "Недостаточно остатка",
                              "Qoldiq yetarli emas");
    };
    const auto badQuantity = [&](size_t at) {
        return returnsInvalid(r, "items." + std::to_string(at) + ".quantity",
                              "Введите положительное количество (до 6 знаков после запятой)",
                              "Musbat miqdor kiriting (6 tagacha kasr xona)");
    };
    QHash<qint64, double> stock;  // product -> its stock as the lines before left it
    const auto stockOf = [&](const ReturnsProductInfo& p) -> std::optional<double> {
        if (!p.quantity) return std::nullopt;
        if (!stock.contains(p.id)) stock.insert(p.id, *p.quantity);
        return stock.value(p.id);
    };

    if (d.kind == u"write_off") {
        if (d.reason.isEmpty()) {
            out.error = returnsInvalid(r, "reason", "Укажите причину", "Sababni kiriting");
            return out;
        }
        for (size_t at = 0; at < items.size(); ++at) {
            const Json& item = items[at];
            const std::optional<ReturnsProductInfo> p =
                returnsProduct(c, shop.id, demoIdField(item, "product_id").value_or(0));
            if (!p) {
                out.error = returnsInvalid(r, "items." + std::to_string(at) + ".product_id", "Товар не найден",
                                           "Mahsulot topilmadi");
                return out;
            }
            const std::optional<double> q = returnsQuantityOf(item.value("quantity", Json()));
            if (!q) {
                out.error = badQuantity(at);
                return out;
            }
            const std::optional<double> before = stockOf(*p);
            if (!before || *q > *before + 1e-9) {
                out.error = tooLittleStock(at);
                return out;
            }
            ReturnsLine l;
            l.productId = p->id;
            l.productName = p->name;
            l.unitName = l.baseUnitName = p->unitName;
            l.unitMode = u"base"_s;
            l.quantity = l.baseQuantity = *q;
            l.stockBefore = before;
            l.stockAfter = *before - *q;
            l.stockChange = -*q;
            stock.insert(p->id, *l.stockAfter);
            // A cost the form names is taken as it is; else what the product last cost.
            l.currencyId = demoIdField(item, "currency_id").value_or(p->currencyId);
            if (const Json given = item.value("cost_amount", Json()); !given.is_null()) {
                if (const std::optional<DemoCents> cents = demoCents(given)) l.cost = *cents;
            } else if (p->cost) {
                l.cost = std::llround(*p->cost * *q * 100);
            }
            d.lines << l;
        }
        QMap<qint64, DemoCents> costs;
        for (const ReturnsLine& l : d.lines)
            if (l.cost) costs[l.currencyId] += *l.cost;
        for (auto it = costs.begin(); it != costs.end(); ++it) d.totals << ReturnsTotal{it.key(), *it, {}, {}};
        return out;
    }

    const std::optional<qint64> sourceId = demoIdField(body, "source_id");
    const std::optional<ReturnsSource> source = sourceId ? returnsSource(c, shop.id, d.kind, *sourceId) : std::nullopt;
    if (!source) {
        out.error = returnsInvalid(r, "source_id", "Документ не найден", "Hujjat topilmadi");
        return out;
    }
    if (source->cancelled) {
        out.error = d.kind == u"customer_return"
                        ? returnsInvalid(r, "source_id", "Продажа отменена", "Sotuv bekor qilingan")
                        : returnsInvalid(r, "source_id", "Приход отменён", "Kirim bekor qilingan");
        return out;
    }
    if (source->linkedShopId && !linked) {
        out.error = returnsInvalid(r, "source_id", "Возврат по этому документу согласуется с другим бизнесом",
                                   "Bu hujjat bo\u2018yicha qaytarish boshqa biznes bilan kelishiladi");
        return out;
    }
    d.sourceId = source->id;
    d.sourceAt = source->at;
    d.partyType = source->partyType;
    d.partyId = source->partyId;
    d.partyName = source->partyName;
    QHash<qint64, double> taking;  // source line -> what the lines so far take of it
    bool damaged = false;
    for (size_t at = 0; at < items.size(); ++at) {
        const Json& item = items[at];
        const ReturnsSourceLine* sl = source->line(demoIdField(item, "source_item_id").value_or(0));
        if (!sl) {
            out.error = returnsInvalid(r, "items." + std::to_string(at) + ".source_item_id",
                                       "Строка документа не найдена", "Hujjat qatori topilmadi");
            return out;
        }
        const std::optional<double> q = returnsQuantityOf(item.value("quantity", Json()));
        if (!q) {
            out.error = badQuantity(at);
            return out;
        }
        ReturnsLine l;
        l.sourceItemId = sl->id;
        l.productId = sl->productId;
        l.productName = sl->productName;
        l.unitName = sl->unitName;
        l.baseUnitName = sl->baseUnitName;
        l.currencyId = source->currencyId;
        const QString mode = demoField(item, "unit_mode");
        l.unitMode = mode == u"base" ? mode : u"original"_s;
        const QString condition = demoField(item, "condition");
        l.condition = condition == u"damaged" ? condition : u"sellable"_s;
        damaged = damaged || l.condition == u"damaged";
        l.quantity = *q;
        l.baseQuantity = l.unitMode == u"base" ? *q : *q * sl->factor();
        const double remaining = returnsRemaining(c.book, shop.id, *source, *sl) - taking.value(sl->id);
        if (l.baseQuantity > remaining + 1e-9) {
            const std::string message =
                demoText(r, "Больше, чем можно вернуть: ", "Qaytarish mumkin bo\u2018lgan miqdordan ko\u2018p: ") +
                returnsQty(std::max(0.0, remaining)) + " " + returnsU8(sl->baseUnitName);
            out.error = returnsInvalidText(r, "items." + std::to_string(at) + ".quantity", message);
            return out;
        }
        taking[sl->id] += l.baseQuantity;
        const double original = l.baseQuantity / sl->factor();
        l.amount = std::llround(original * double(sl->unitPrice) * (100.0 - sl->discount) / 100.0);
        if (const std::optional<ReturnsProductInfo> p = returnsProduct(c, shop.id, l.productId))
            if (const std::optional<double> before = stockOf(*p)) {
                // Goods back from a client add to sellable stock unless damaged; goods sent back
                // to a supplier leave it, damaged or not.
                if (d.kind == u"customer_return")
                    l.stockChange = l.condition == u"sellable" ? l.baseQuantity : 0;
                else
                    l.stockChange = -l.baseQuantity;
                if (*before + l.stockChange < -1e-9) {
                    out.error = tooLittleStock(at);
                    return out;
                }
                l.stockBefore = before;
                l.stockAfter = *before + l.stockChange;
                stock.insert(p->id, *l.stockAfter);
            }
        d.lines << l;
    }
    if (damaged && d.reason.isEmpty()) {
        out.error = returnsInvalid(r, "reason", "Укажите причину", "Sababni kiriting");
        return out;
    }
    DemoCents sum = 0;
    for (const ReturnsLine& l : d.lines) sum += l.amount.value_or(0);
    ReturnsTotal t{source->currencyId, sum, {}, {}};
    if (const std::optional<DemoCents> owed = returnsOwed(c, d, t.currencyId)) {
        t.balanceBefore = *owed;
        t.balanceAfter = *owed - sum;
    }
    d.totals << t;
    return out;
}

// A supplier's balance carries a return as an adjustment of its own: set the document's
// adjustment in the currency to `amount`, moving the balance by the difference.
void returnsAdjustSupplier(ReturnsContext& c, const ReturnsDoc& d, qint64 currencyId, double amount) {
    auto it = c.suppliers.suppliers.find(d.partyId);
    if (it == c.suppliers.suppliers.end()) return;
    double before = 0;
    for (qsizetype i = 0; i < c.suppliers.returns.size(); ++i) {
        DemoSupplierReturn& ret = c.suppliers.returns[i];
        if (ret.documentId != d.id || ret.currencyId != currencyId || ret.supplierId != d.partyId) continue;
        before = ret.amount;
        c.suppliers.returns.removeAt(i);
        break;
    }
    if (std::abs(amount) >= 0.005)
        c.suppliers.returns << DemoSupplierReturn{d.partyId, currencyId, amount, returnsNow(), d.id};
    it->second.balances[currencyId] = std::round((it->second.balances.value(currencyId) + amount - before) * 100) / 100;
}

void returnsSupplierNet(ReturnsContext& c, const ReturnsDoc& d) {
    for (const ReturnsTotal& t : d.totals) {
        const DemoCents net = d.status == u"cancelled" ? 0 : t.amount - d.refunded(t.currencyId);
        returnsAdjustSupplier(c, d, t.currencyId, double(net) / 100);
    }
}

void returnsCancelEntry(ReturnsContext& c, qint64 clientId, qint64 entryId) {
    if (!entryId || !c.world.ledger.entry(entryId)) return;
    DemoEntry& e = c.world.ledger.changeClient(clientId).entries[entryId];
    e.cancelled = true;
    e.cancelledAt = returnsNow();
}

// Posts a worked-out document: its stock and the counterpart's balance move.
ReturnsDoc& returnsPost(ReturnsContext& c, ReturnsDoc d, const QString& seller) {
    d.id = c.book.nextDoc++;
    d.at = returnsNow();
    d.createdBy = seller;
    for (const ReturnsLine& l : d.lines)
        if (l.productId && l.stockChange != 0) demoTakeFromStock(c.warehouse, d.shopId, l.productId, -l.stockChange);
    if (d.kind == u"customer_return" && d.partyId) {
        for (const ReturnsTotal& t : d.totals) {
            DemoEntry e;
            e.shopId = d.shopId;
            e.clientId = d.partyId;
            e.debt = false;
            e.currencyId = t.currencyId;
            e.amount = t.amount;
            e.at = d.at;
            e.note = u"Qaytarish #"_s + QString::number(d.id);
            e.sellerName = seller;
            e.returnId = d.id;
            if (t.amount > 0) d.creditEntries.insert(t.currencyId, c.world.ledger.addEntry(e).id);
        }
    }
    ReturnsDoc& stored = c.book.docs[d.id] = d;
    if (stored.kind == u"supplier_return") returnsSupplierNet(c, stored);
    return stored;
}

// The document cancelled: its stock and balance moved back.
void returnsUnpost(ReturnsContext& c, ReturnsDoc& d, const QString& reason) {
    d.status = u"cancelled"_s;
    d.cancelledAt = returnsNow();
    d.cancelReason = reason;
    for (const ReturnsLine& l : d.lines)
        if (l.productId && l.stockChange != 0) demoTakeFromStock(c.warehouse, d.shopId, l.productId, l.stockChange);
    for (auto it = d.creditEntries.constBegin(); it != d.creditEntries.constEnd(); ++it)
        returnsCancelEntry(c, d.partyId, *it);
    if (d.kind == u"supplier_return") returnsSupplierNet(c, d);
}

struct ReturnsRefundAsk {
    std::optional<Reply> error;
    ReturnsRefund refund;
};

// A refund as its form sends it: paid out in "currency_id", settling "credit_amount" of the
// return's "credit_currency_id" at "exchange_rate" when the two currencies differ.
ReturnsRefundAsk returnsRefundOf(const Request& r, const Json& body, const ReturnsDoc& d) {
    ReturnsRefundAsk out;
    ReturnsRefund& f = out.refund;
    const std::optional<qint64> currency = demoIdField(body, "currency_id");
    if (!currency || !*demoCurrencyCode(*currency)) {
        out.error = returnsInvalid(r, "currency_id", "Выберите валюту", "Valyutani tanlang");
        return out;
    }
    f.currencyId = *currency;
    const std::optional<double> amount = returnsDecimalOf(body.value("amount", Json()), 2);
    if (!amount) {
        out.error = returnsInvalid(r, "amount", "Введите положительную сумму (до 2 знаков)",
                                   "Musbat summa kiriting (2 tagacha kasr xona)");
        return out;
    }
    f.amount = std::llround(*amount * 100);
    f.method = demoField(body, "payment_method");
    if (f.method != u"cash" && f.method != u"card" && f.method != u"bank") f.method = u"cash"_s;
    f.creditCurrencyId = demoIdField(body, "credit_currency_id").value_or(f.currencyId);
    f.creditAmount = f.amount;
    if (f.creditCurrencyId != f.currencyId) {
        const std::optional<double> credit = returnsDecimalOf(body.value("credit_amount", Json()), 6);
        if (!credit) {
            out.error =
                returnsInvalid(r, "credit_amount", "Введите положительное количество (до 6 знаков после запятой)",
                               "Musbat miqdor kiriting (6 tagacha kasr xona)");
            return out;
        }
        const std::optional<double> rate = returnsDecimalOf(body.value("exchange_rate", Json()), 12);
        if (!rate) {
            out.error = returnsInvalid(r, "exchange_rate", "Введите положительный курс (до 12 знаков)",
                                       "Musbat kurs kiriting (12 tagacha kasr xona)");
            return out;
        }
        f.creditAmount = std::llround(*credit * 100);
        f.rate = demoField(body, "exchange_rate").trimmed();
        if (f.rate.isEmpty()) f.rate = QString::fromStdString(body["exchange_rate"].dump());
    }
    const ReturnsTotal* total = nullptr;
    for (const ReturnsTotal& t : d.totals)
        if (t.currencyId == f.creditCurrencyId) total = &t;
    if (!total) {
        out.error = returnsInvalid(r, "credit_currency_id", "В этой валюте возвращать нечего",
                                   "Bu valyutada qaytariladigan summa yo\u2018q");
        return out;
    }
    if (f.creditAmount > total->amount - d.refunded(f.creditCurrencyId)) {
        out.error = returnsInvalid(r, f.creditCurrencyId != f.currencyId ? "credit_amount" : "amount",
                                   "Сумма не должна превышать текущий доступный баланс возврата.",
                                   "Summa joriy qaytariladigan balansdan oshmasligi kerak.");
        return out;
    }
    return out;
}

ReturnsRefund& returnsAddRefund(ReturnsContext& c, ReturnsDoc& d, ReturnsRefund f, const QString& seller) {
    f.id = c.book.nextRefund++;
    f.at = returnsNow();
    if (d.kind == u"customer_return" && d.partyId) {
        // Money paid back takes the client's credit back.
        DemoEntry e;
        e.shopId = d.shopId;
        e.clientId = d.partyId;
        e.debt = true;
        e.currencyId = f.creditCurrencyId;
        e.amount = f.creditAmount;
        e.at = f.at;
        e.note = u"Qaytarish #"_s + QString::number(d.id) + u": pul qaytarildi"_s;
        e.sellerName = seller;
        f.ledgerEntry = c.world.ledger.addEntry(e).id;
    }
    d.refunds << f;
    if (d.kind == u"supplier_return") returnsSupplierNet(c, d);
    return d.refunds.last();
}

void returnsCancelRefund(ReturnsContext& c, ReturnsDoc& d, ReturnsRefund& f, const QString& reason) {
    f.cancelled = true;
    f.cancelledAt = returnsNow();
    f.cancelReason = reason;
    returnsCancelEntry(c, d.partyId, f.ledgerEntry);
    if (d.kind == u"supplier_return") returnsSupplierNet(c, d);
}

// ---- Writes: once per key ----

QString returnsPathTail(const Request& r) {
    const QString path = FakeServer::normalisedPath(r.path);
    const qsizetype at = path.indexOf(u"/returns"_s);
    return at < 0 ? path : path.mid(at + 8);
}

Reply returnsOnce(ReturnsBook& book, const DemoShop& shop, const Request& r,
                  const std::function<Reply(const Json&)>& perform) {
    const Json body = r.json();
    if (!body.is_object()) return returnsInvalid(r, "body", "Неверный запрос", "So\u2018rov noto\u2018g\u2018ri");
    const QString key = demoField(body, "idempotency_key").trimmed();
    if (key.isEmpty())
        return returnsInvalid(r, "idempotency_key", "Нужен ключ идемпотентности", "Idempotentlik kaliti kerak");
    const QString stored = QString::number(shop.id) + u':' + key;
    Reply answer;
    if (auto it = book.answered.constFind(stored); it != book.answered.constEnd()) {
        answer = it->reply;
    } else {
        answer = perform(body);
        book.answered.insert(stored, ReturnsAnswer{returnsPathTail(r), answer});
    }
    if (book.holdNextMs) {
        answer = answer.after(*book.holdNextMs);
        book.holdNextMs.reset();
    }
    return answer;
}

bool returnsDone(const Reply& reply) { return reply.status >= 200 && reply.status < 300; }

ReturnsDoc* returnsDocOf(ReturnsBook& book, const DemoShop& shop, const Request& r, const char* param = "docId") {
    const std::optional<qint64> id = demoId(r.params.value(QString::fromLatin1(param)));
    auto it = id ? book.docs.find(*id) : book.docs.end();
    return it != book.docs.end() && it->second.shopId == shop.id ? &it->second : nullptr;
}

Reply returnsNoDoc(const Request& r) { return demoMessage(r, 404, "Документ не найден", "Hujjat topilmadi"); }

// ---- Returns between two businesses ----

QString returnsMirror(const QString& kind) {
    return kind == u"customer_return" ? u"supplier_return"_s : u"customer_return"_s;
}

QString returnsShopName(const DemoWorld& w, qint64 shopId) {
    const DemoShop* s = w.shop(shopId);
    return s ? s->name : QString();
}

// The return kind the request is for this shop.
QString returnsOwnKind(const ReturnsProposal& p, qint64 shopId) {
    const QString kind = demoField(p.snapshot, "kind");
    return shopId == p.initiatingShopId ? kind : returnsMirror(kind);
}

// The right a shop's seller needs to act on the request.
QString returnsProposalRight(const ReturnsProposal& p, qint64 shopId) {
    return p.operation.contains(u"refund"_s) ? u"refund"_s : returnsOwnKind(p, shopId);
}

const ReturnsProposal* returnsFollowUp(const ReturnsBook& book, const ReturnsProposal& p, const QString& operation,
                                       const QStringList& statuses) {
    for (const auto& [id, f] : book.proposals)
        if (f.parentId == p.id && f.operation == operation && statuses.contains(f.status)) return &f;
    return nullptr;
}

// What of an accepted return is left to refund, per currency, in hundredths.
QMap<qint64, DemoCents> returnsProposalRefundable(const ReturnsBook& book, const ReturnsProposal& p) {
    QMap<qint64, DemoCents> left;
    for (const Json& t : p.snapshot.value("totals", Json::array()))
        if (const std::optional<qint64> cur = demoIdField(t, "currency_id"))
            left[*cur] += demoCents(t.value("amount", Json())).value_or(0);
    for (const auto& [id, f] : book.proposals) {
        if (f.parentId != p.id || f.operation != u"refund" || (f.status != u"accepted" && f.status != u"pending"))
            continue;
        const qint64 cur =
            demoIdField(f.refund, "credit_currency_id").value_or(demoIdField(f.refund, "currency_id").value_or(0));
        const Json credit =
            f.refund.contains("credit_amount") ? f.refund["credit_amount"] : f.refund.value("amount", Json());
        left[cur] -= demoCents(credit).value_or(0);
    }
    return left;
}

QStringList returnsActions(const ReturnsBook& book, const ReturnsProposal& p, qint64 shopId) {
    const bool initiator = shopId == p.initiatingShopId;
    QStringList actions;
    if (p.status == u"pending")
        actions << (initiator ? QStringList{u"withdraw"_s} : QStringList{u"accept"_s, u"reject"_s});
    if (p.status == u"needs_mapping")
        actions << (initiator ? QStringList{u"withdraw"_s} : QStringList{u"mapping"_s, u"reject"_s});
    if (p.status != u"accepted") return actions;
    const QStringList open{u"pending"_s, u"needs_mapping"_s};
    if (p.operation == u"return") {
        const bool refunded = returnsFollowUp(book, p, u"refund"_s, {u"accepted"_s});
        if (!refunded && !returnsFollowUp(book, p, u"reversal"_s, open)) actions << u"propose_reversal"_s;
        const QMap<qint64, DemoCents> left = returnsProposalRefundable(book, p);
        if (std::any_of(left.begin(), left.end(), [](DemoCents c) { return c > 0; })) actions << u"propose_refund"_s;
    } else if (p.operation == u"refund" && !returnsFollowUp(book, p, u"refund_reversal"_s, open)) {
        actions << u"propose_refund_reversal"_s;
    }
    return actions;
}

Json returnsCounterpartSources(ReturnsContext& c, qint64 shopId, const QString& kind, const Request& r) {
    QList<ReturnsSource> all = kind == u"customer_return" ? returnsSales(c, shopId) : returnsReceipts(c, shopId);
    std::stable_sort(all.begin(), all.end(),
                     [](const ReturnsSource& a, const ReturnsSource& b) { return a.at > b.at; });
    Json out = Json::array();
    for (const ReturnsSource& s : all) {
        if (s.cancelled) continue;
        out.push_back(returnsSourceJson(c.book, c.world, shopId, s, r));
        if (out.size() == 10) break;
    }
    return out;
}

Json returnsProposalRow(const DemoWorld& w, const ReturnsProposal& p) {
    return Json{{"id", p.id},
                {"operation", returnsU8(p.operation)},
                {"status", returnsU8(p.status)},
                {"parent_proposal_id", p.parentId ? Json(p.parentId) : Json()},
                {"initiating_shop_id", p.initiatingShopId},
                {"initiating_shop_name", returnsU8(returnsShopName(w, p.initiatingShopId))},
                {"destination_shop_id", p.destinationShopId},
                {"destination_shop_name", returnsU8(returnsShopName(w, p.destinationShopId))},
                {"created_at", demoTime(p.at)},
                {"updated_at", demoTime(p.updatedAt)}};
}

Json returnsProposalJson(ReturnsContext& c, const ReturnsProposal& p, qint64 shopId, const Request& r) {
    Json j = returnsProposalRow(c.world, p);
    j["own_kind"] = returnsU8(returnsOwnKind(p, shopId));
    j["snapshot"] = p.snapshot;
    j["payload"] = p.payload;
    if (p.refund.is_object()) j["refund_snapshot"] = p.refund;
    j["mapping_previews"] = p.mappingPreviews;
    Json actions = Json::array();
    for (const QString& a : returnsActions(c.book, p, shopId)) actions.push_back(returnsU8(a));
    j["available_actions"] = actions;
    j["needs_mapping"] = p.status == u"needs_mapping" && shopId == p.destinationShopId;
    if (p.status == u"needs_mapping" && shopId == p.destinationShopId)
        j["counterpart_sources"] = returnsCounterpartSources(c, shopId, returnsOwnKind(p, shopId), r);
    if (!p.decisionReason.isEmpty()) j["decision_reason"] = returnsU8(p.decisionReason);
    Json docs = Json::array();
    for (qint64 id : p.postedDocs)
        if (auto it = c.book.docs.find(id); it != c.book.docs.end() && it->second.shopId == shopId) docs.push_back(id);
    j["document_ids"] = docs;
    return j;
}

ReturnsProposal* returnsProposalOf(ReturnsBook& book, const DemoShop& shop, const Request& r) {
    const std::optional<qint64> id = demoId(r.params.value(u"proposalId"_s));
    auto it = id ? book.proposals.find(*id) : book.proposals.end();
    if (it == book.proposals.end()) return nullptr;
    ReturnsProposal& p = it->second;
    return p.initiatingShopId == shop.id || p.destinationShopId == shop.id ? &p : nullptr;
}

Reply returnsNoProposal(const Request& r) { return demoMessage(r, 404, "Запрос не найден", "So\u2018rov topilmadi"); }
Reply returnsNotNow(const Request& r) {
    return demoMessage(r, 422, "Это действие сейчас недоступно", "Bu amal hozir mavjud emas");
}

// The initiator's view of a worked-out return: what it proposes, without the stock and balances
// that only its own books know.
Json returnsSnapshotOf(const ReturnsDoc& d) {
    Json j = returnsPreviewJson(d);
    for (Json& item : j["items"]) {
        item.erase("current_stock");
        item.erase("stock_after");
        item["product_id"] = nullptr;  // the initiator's own products mean nothing to the other side
    }
    for (Json& t : j["totals"]) {
        t.erase("balance_before");
        t.erase("balance_after");
    }
    return j;
}

// A linked return as the return form sends it: {"operation": "return", "invoice_id", "return"}.
ReturnsWorked returnsLinkedWork(ReturnsContext& c, const DemoShop& shop, const Request& r, const Json& body,
                                qint64* destination) {
    const Json ret = body.value("return", Json());
    ReturnsWorked worked;
    if (!ret.is_object()) {
        worked.error = returnsInvalid(r, "return", "Неверный запрос", "So\u2018rov noto\u2018g\u2018ri");
        return worked;
    }
    worked = returnsWork(c, shop, r, ret, true);
    if (worked.error) return worked;
    const std::optional<ReturnsSource> source = returnsSource(c, shop.id, worked.doc.kind, worked.doc.sourceId);
    if (!source || !source->linkedShopId) {
        worked.error = returnsInvalid(r, "invoice_id", "Документ не связан с другим бизнесом",
                                      "Hujjat boshqa biznes bilan bog\u2018lanmagan");
        return worked;
    }
    if (demoIdField(body, "invoice_id") != source->id) {
        worked.error =
            returnsInvalid(r, "invoice_id", "Выберите документ другого бизнеса", "Boshqa biznes hujjatini tanlang");
        return worked;
    }
    if (destination) *destination = source->linkedShopId;
    return worked;
}

// POST "/linked": a linked return, or a follow-up of an accepted one.
Reply returnsPropose(ReturnsContext& c, DemoShop& shop, const Request& r, const Json& body) {
    const QString operation = demoField(body, "operation");
    ReturnsProposal p;
    p.initiatingShopId = shop.id;
    p.operation = operation;
    p.payload = body;
    p.payload.erase("idempotency_key");
    p.at = p.updatedAt = returnsNow();
    if (operation == u"return") {
        const ReturnsWorked worked = returnsLinkedWork(c, shop, r, body, &p.destinationShopId);
        if (worked.error) return *worked.error;
        p.snapshot = returnsSnapshotOf(worked.doc);
        p.documents[shop.id] = Json::array({body["return"]});
    } else if (operation == u"refund" || operation == u"reversal" || operation == u"refund_reversal") {
        const std::optional<qint64> parentId = demoIdField(body, "parent_proposal_id");
        auto parent = parentId ? c.book.proposals.find(*parentId) : c.book.proposals.end();
        if (parent == c.book.proposals.end() ||
            (parent->second.initiatingShopId != shop.id && parent->second.destinationShopId != shop.id))
            return returnsNoProposal(r);
        const ReturnsProposal& of = parent->second;
        if (auto denied =
                returnsDenied(r, shop, operation.contains(u"refund"_s) ? u"refund"_s : returnsOwnKind(of, shop.id)))
            return *denied;
        if (!returnsActions(c.book, of, shop.id).contains(u"propose_"_s + operation)) return returnsNotNow(r);
        p.parentId = of.id;
        p.destinationShopId = of.initiatingShopId == shop.id ? of.destinationShopId : of.initiatingShopId;
        p.snapshot = of.snapshot;
        if (operation == u"refund") {
            const Json refund = body.value("refund", Json());
            if (!refund.is_object())
                return returnsInvalid(r, "refund", "Неверный запрос", "So\u2018rov noto\u2018g\u2018ri");
            ReturnsDoc limits;
            limits.kind = returnsOwnKind(of, shop.id);
            const QMap<qint64, DemoCents> left = returnsProposalRefundable(c.book, of);
            for (auto it = left.constBegin(); it != left.constEnd(); ++it)
                limits.totals << ReturnsTotal{it.key(), std::max<DemoCents>(0, *it), {}, {}};
            const ReturnsRefundAsk ask = returnsRefundOf(r, refund, limits);
            if (ask.error) return *ask.error;
            p.refund = refund;
            p.refund["currency_code"] = demoCurrencyCode(ask.refund.currencyId);
            p.refund["credit_currency_id"] = ask.refund.creditCurrencyId;
            p.refund["credit_currency_code"] = demoCurrencyCode(ask.refund.creditCurrencyId);
            p.refund["credit_amount"] = demoMoney(ask.refund.creditAmount);
            p.refund["amount"] = demoMoney(ask.refund.amount);
            if (!p.refund.contains("exchange_rate")) p.refund["exchange_rate"] = "1";
        } else if (demoField(body, "reason").trimmed().isEmpty()) {
            return returnsInvalid(r, "reason", "Укажите причину", "Sababni kiriting");
        }
    } else {
        return returnsInvalid(r, "operation", "Неизвестная операция", "Amal noma'lum");
    }
    p.id = c.book.nextProposal++;
    const ReturnsProposal& stored = c.book.proposals[p.id] = p;
    return Reply::json(201, Json{{"message", demoText(r, "Запрос отправлен", "So\u2018rov yuborildi")},
                                 {"data", returnsProposalJson(c, stored, shop.id, r)}});
}

// The other side says yes: only now stock, balances and money move, on both sides.
std::optional<Reply> returnsAccept(ReturnsContext& c, ReturnsProposal& p, const Request& r, const QString& seller) {
    if (p.operation == u"return") {
        QList<ReturnsDoc> worked;
        for (auto it = p.documents.constBegin(); it != p.documents.constEnd(); ++it) {
            const DemoShop* shop = c.world.shop(it.key());
            if (!shop) continue;
            for (const Json& body : *it) {
                // The initiator's side was allowed when it was proposed.
                ReturnsWorked w = returnsWork(c, *shop, r, body, true, false);
                if (w.error) return *w.error;
                w.doc.linkedProposalId = p.id;
                worked << w.doc;
            }
        }
        for (const ReturnsDoc& d : worked) p.postedDocs << returnsPost(c, d, seller).id;
    } else {
        auto parent = c.book.proposals.find(p.parentId);
        if (parent == c.book.proposals.end()) return returnsNoProposal(r);
        ReturnsProposal& of = parent->second;
        if (p.operation == u"refund") {
            const QList<qint64> docs = of.postedDocs;
            for (qint64 id : docs) {
                ReturnsDoc& d = c.book.docs[id];
                ReturnsRefund f;
                f.currencyId = demoIdField(p.refund, "currency_id").value_or(demoSumId);
                f.amount = demoCents(p.refund.value("amount", Json())).value_or(0);
                f.method = demoField(p.refund, "payment_method");
                f.creditCurrencyId = demoIdField(p.refund, "credit_currency_id").value_or(f.currencyId);
                f.creditAmount = demoCents(p.refund.value("credit_amount", Json())).value_or(f.amount);
                if (f.creditCurrencyId != f.currencyId) f.rate = demoField(p.refund, "exchange_rate");
                p.postedRefunds << QPair<qint64, qint64>{d.id, returnsAddRefund(c, d, f, seller).id};
            }
        } else if (p.operation == u"reversal") {
            for (qint64 id : of.postedDocs) returnsUnpost(c, c.book.docs[id], demoField(p.payload, "reason").trimmed());
            of.status = u"cancelled"_s;
            of.updatedAt = returnsNow();
        } else if (p.operation == u"refund_reversal") {
            for (const auto& [docId, refundId] : of.postedRefunds) {
                ReturnsDoc& d = c.book.docs[docId];
                for (ReturnsRefund& f : d.refunds)
                    if (f.id == refundId && !f.cancelled)
                        returnsCancelRefund(c, d, f, demoField(p.payload, "reason").trimmed());
            }
            of.status = u"cancelled"_s;
            of.updatedAt = returnsNow();
        }
    }
    p.status = u"accepted"_s;
    p.updatedAt = returnsNow();
    return std::nullopt;
}

// POST /linked/{id}/accept|reject|withdraw|mapping.
Reply returnsDecide(ReturnsContext& c, DemoShop& shop, const Request& r, const Json& body, const QString& action,
                    const QString& seller) {
    ReturnsProposal* p = returnsProposalOf(c.book, shop, r);
    if (!p) return returnsNoProposal(r);
    if (auto denied = returnsDenied(r, shop, returnsProposalRight(*p, shop.id))) return *denied;
    if (!returnsActions(c.book, *p, shop.id).contains(action)) return returnsNotNow(r);
    if (action == u"accept") {
        if (auto refused = returnsAccept(c, *p, r, seller)) return *refused;
    } else if (action == u"reject" || action == u"withdraw") {
        const QString reason = demoField(body, "reason").trimmed();
        if (reason.isEmpty()) return returnsInvalid(r, "reason", "Укажите причину", "Sababni kiriting");
        p->status = action == u"reject" ? u"rejected"_s : u"withdrawn"_s;
        p->decisionReason = reason;
        p->updatedAt = returnsNow();
    } else {
        // The lines mapped onto this shop's own documents: each is worked out as a preview.
        const Json documents = body.value("documents", Json());
        if (!documents.is_array() || documents.empty())
            return returnsInvalid(r, "documents", "Сопоставьте строки", "Qatorlarni moslang");
        const QString own = returnsOwnKind(*p, shop.id);
        Json previews = Json::array();
        Json kept = Json::array();
        for (const Json& doc : documents) {
            if (demoField(doc, "kind") != own)
                return returnsInvalid(r, "documents", "Неверный вид документа", "Hujjat turi noto\u2018g\u2018ri");
            const ReturnsWorked worked = returnsWork(c, shop, r, doc, true);
            if (worked.error) return *worked.error;
            previews.push_back(returnsPreviewJson(worked.doc));
            kept.push_back(doc);
        }
        p->documents[shop.id] = kept;
        p->mappingPreviews = previews;
        p->status = u"pending"_s;
        p->updatedAt = returnsNow();
    }
    return Reply::json(200, Json{{"data", returnsProposalJson(c, *p, shop.id, r)}});
}

// The seeded requests from the served shop, which bought goods of the owned shop: one the owned
// shop may accept or reject, one whose lines it first maps onto its own sales.
void returnsSeedProposals(ReturnsContext& c) {
    const DemoShop* owned = c.world.shop(demoOwnedShopId);
    const DemoShop* served = c.world.shop(demoServedShopId);
    if (!owned || !served) return;
    QList<ReturnsSource> sales = returnsSales(c, owned->id);
    std::stable_sort(sales.begin(), sales.end(),
                     [](const ReturnsSource& a, const ReturnsSource& b) { return a.at > b.at; });
    const ReturnsSource* bought = nullptr;
    for (const ReturnsSource& s : sales)
        if (!s.cancelled &&
            std::any_of(s.lines.begin(), s.lines.end(), [](const ReturnsSourceLine& l) { return l.productId; })) {
            bought = &s;
            break;
        }
    if (!bought) return;
    c.book.linkedSales.insert(bought->id, served->id);
    const Request seedRequest;
    const qint64 now = returnsNow();
    const auto proposal = [&](const ReturnsSource& s, const char* reason, const QString& status) {
        // Goods the warehouse keeps first, so that an acceptance shows its stock move.
        QList<ReturnsSourceLine> lines = s.lines;
        std::stable_sort(lines.begin(), lines.end(), [](const ReturnsSourceLine& a, const ReturnsSourceLine& b) {
            return a.productId && !b.productId;
        });
        Json items = Json::array();
        for (const ReturnsSourceLine& l : lines) {
            items.push_back(Json{
                {"source_item_id", l.id}, {"quantity", "1"}, {"unit_mode", "original"}, {"condition", "sellable"}});
            if (items.size() == 2) break;
        }
        const Json own{{"kind", "customer_return"}, {"source_id", s.id}, {"reason", reason}, {"items", items}};
        ReturnsWorked worked = returnsWork(c, *owned, seedRequest, own, true);
        if (worked.error) return;
        ReturnsProposal p;
        p.id = c.book.nextProposal++;
        p.initiatingShopId = served->id;
        p.destinationShopId = owned->id;
        p.status = status;
        // The served shop's side: its own goods receipt of the sale, lines of its own.
        ReturnsDoc theirs = worked.doc;
        theirs.kind = u"supplier_return"_s;
        theirs.partyType = u"supplier"_s;
        theirs.partyId = 0;
        theirs.partyName = owned->name;
        for (ReturnsLine& l : theirs.lines) l.sourceItemId += 500000;
        p.snapshot = returnsSnapshotOf(theirs);
        p.payload = Json{{"operation", "return"},
                         {"invoice_id", s.id},
                         {"return", {{"kind", "supplier_return"}, {"reason", reason}}}};
        if (status == u"pending") {
            p.documents[owned->id] = Json::array({own});
        }
        p.at = p.updatedAt = now - (status == u"pending" ? 3600 : 7200);
        c.book.proposals[p.id] = p;
    };
    proposal(*bought, "Qadoq shikastlangan", u"pending"_s);
    for (const ReturnsSource& s : sales)
        if (s.id != bought->id && !s.cancelled) {
            proposal(s, "Buyurtmadan ortiqcha", u"needs_mapping"_s);
            break;
        }
}

// The seeded book: one write-off posted before the service started, its stock already taken.
void returnsSeed(ReturnsContext& c) {
    const Request seedRequest;
    for (const DemoSaleProduct& p : demoSaleProducts(c.warehouse, demoOwnedShopId)) {
        const std::optional<ReturnsProductInfo> info = returnsProduct(c, demoOwnedShopId, p.id);
        if (!info || !info->cost || !info->quantity || *info->quantity < 3) continue;
        const DemoShop* shop = c.world.shop(demoOwnedShopId);
        if (!shop) return;
        const Json body{
            {"kind", "write_off"},
            {"reason", "Muddati o'tgan"},
            {"items", {{{"product_id", p.id}, {"quantity", "1"}, {"cost_amount", nullptr}, {"currency_id", nullptr}}}}};
        ReturnsWorked worked = returnsWork(c, *shop, seedRequest, body, false);
        if (worked.error) return;
        ReturnsDoc d = worked.doc;
        d.id = c.book.nextDoc++;
        d.at = returnsNow() - 2 * 86400;
        d.createdBy = c.world.users.value(demoUserId).name;
        c.book.docs[d.id] = d;
        return;
    }
}

// ---- The book as the world keeps it ----

template <class T>
Json returnsKeptOptional(const std::optional<T>& v) {
    return v ? Json(*v) : Json();
}
template <class T>
std::optional<T> returnsOptionalFrom(const Json& j, const char* key) {
    const Json& v = j.at(key);
    return v.is_null() ? std::nullopt : std::optional<T>(v.get<T>());
}
QString returnsTextFrom(const Json& j, const char* key) { return QString::fromStdString(j.at(key).get<std::string>()); }

// Hash keys in order, so that the same book is always written the same way.
template <class K, class V>
QList<K> returnsSortedKeys(const QHash<K, V>& hash) {
    QList<K> keys = hash.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

Json returnsKeptLine(const ReturnsLine& l) {
    return Json{{"source_item_id", l.sourceItemId},
                {"product_id", l.productId},
                {"product_name", returnsU8(l.productName)},
                {"unit_name", returnsU8(l.unitName)},
                {"base_unit_name", returnsU8(l.baseUnitName)},
                {"unit_mode", returnsU8(l.unitMode)},
                {"condition", returnsU8(l.condition)},
                {"quantity", l.quantity},
                {"base_quantity", l.baseQuantity},
                {"currency_id", l.currencyId},
                {"amount", returnsKeptOptional(l.amount)},
                {"cost", returnsKeptOptional(l.cost)},
                {"stock_before", returnsKeptOptional(l.stockBefore)},
                {"stock_after", returnsKeptOptional(l.stockAfter)},
                {"stock_change", l.stockChange}};
}

ReturnsLine returnsLineFrom(const Json& j) {
    ReturnsLine l;
    l.sourceItemId = j.at("source_item_id").get<qint64>();
    l.productId = j.at("product_id").get<qint64>();
    l.productName = returnsTextFrom(j, "product_name");
    l.unitName = returnsTextFrom(j, "unit_name");
    l.baseUnitName = returnsTextFrom(j, "base_unit_name");
    l.unitMode = returnsTextFrom(j, "unit_mode");
    l.condition = returnsTextFrom(j, "condition");
    l.quantity = j.at("quantity").get<double>();
    l.baseQuantity = j.at("base_quantity").get<double>();
    l.currencyId = j.at("currency_id").get<qint64>();
    l.amount = returnsOptionalFrom<DemoCents>(j, "amount");
    l.cost = returnsOptionalFrom<DemoCents>(j, "cost");
    l.stockBefore = returnsOptionalFrom<double>(j, "stock_before");
    l.stockAfter = returnsOptionalFrom<double>(j, "stock_after");
    l.stockChange = j.at("stock_change").get<double>();
    return l;
}

Json returnsKeptRefund(const ReturnsRefund& f) {
    return Json{{"id", f.id},
                {"currency_id", f.currencyId},
                {"amount", f.amount},
                {"method", returnsU8(f.method)},
                {"credit_currency_id", f.creditCurrencyId},
                {"credit_amount", f.creditAmount},
                {"rate", returnsU8(f.rate)},
                {"at", f.at},
                {"cancelled", f.cancelled},
                {"cancelled_at", f.cancelledAt},
                {"cancel_reason", returnsU8(f.cancelReason)},
                {"ledger_entry", f.ledgerEntry}};
}

ReturnsRefund returnsRefundFrom(const Json& j) {
    ReturnsRefund f;
    f.id = j.at("id").get<qint64>();
    f.currencyId = j.at("currency_id").get<qint64>();
    f.amount = j.at("amount").get<DemoCents>();
    f.method = returnsTextFrom(j, "method");
    f.creditCurrencyId = j.at("credit_currency_id").get<qint64>();
    f.creditAmount = j.at("credit_amount").get<DemoCents>();
    f.rate = returnsTextFrom(j, "rate");
    f.at = j.at("at").get<qint64>();
    f.cancelled = j.at("cancelled").get<bool>();
    f.cancelledAt = j.at("cancelled_at").get<qint64>();
    f.cancelReason = returnsTextFrom(j, "cancel_reason");
    f.ledgerEntry = j.at("ledger_entry").get<qint64>();
    return f;
}

Json returnsKeptDoc(const ReturnsDoc& d) {
    Json lines = Json::array();
    for (const ReturnsLine& l : d.lines) lines.push_back(returnsKeptLine(l));
    Json totals = Json::array();
    for (const ReturnsTotal& t : d.totals)
        totals.push_back(Json{{"currency_id", t.currencyId},
                              {"amount", t.amount},
                              {"balance_before", returnsKeptOptional(t.balanceBefore)},
                              {"balance_after", returnsKeptOptional(t.balanceAfter)}});
    Json refunds = Json::array();
    for (const ReturnsRefund& f : d.refunds) refunds.push_back(returnsKeptRefund(f));
    Json credits = Json::array();
    for (qint64 currency : returnsSortedKeys(d.creditEntries))
        credits.push_back(Json{{"currency_id", currency}, {"entry_id", d.creditEntries.value(currency)}});
    return Json{{"id", d.id},
                {"shop_id", d.shopId},
                {"kind", returnsU8(d.kind)},
                {"source_id", d.sourceId},
                {"source_at", d.sourceAt},
                {"party_type", returnsU8(d.partyType)},
                {"party_id", d.partyId},
                {"party_name", returnsU8(d.partyName)},
                {"reason", returnsU8(d.reason)},
                {"status", returnsU8(d.status)},
                {"at", d.at},
                {"cancelled_at", d.cancelledAt},
                {"cancel_reason", returnsU8(d.cancelReason)},
                {"created_by", returnsU8(d.createdBy)},
                {"lines", lines},
                {"totals", totals},
                {"refunds", refunds},
                {"credit_entries", credits},
                {"linked_proposal_id", d.linkedProposalId}};
}

ReturnsDoc returnsDocFrom(const Json& j) {
    ReturnsDoc d;
    d.id = j.at("id").get<qint64>();
    d.shopId = j.at("shop_id").get<qint64>();
    d.kind = returnsTextFrom(j, "kind");
    d.sourceId = j.at("source_id").get<qint64>();
    d.sourceAt = j.at("source_at").get<qint64>();
    d.partyType = returnsTextFrom(j, "party_type");
    d.partyId = j.at("party_id").get<qint64>();
    d.partyName = returnsTextFrom(j, "party_name");
    d.reason = returnsTextFrom(j, "reason");
    d.status = returnsTextFrom(j, "status");
    d.at = j.at("at").get<qint64>();
    d.cancelledAt = j.at("cancelled_at").get<qint64>();
    d.cancelReason = returnsTextFrom(j, "cancel_reason");
    d.createdBy = returnsTextFrom(j, "created_by");
    for (const Json& l : j.at("lines")) d.lines << returnsLineFrom(l);
    for (const Json& t : j.at("totals"))
        d.totals << ReturnsTotal{t.at("currency_id").get<qint64>(), t.at("amount").get<DemoCents>(),
                                 returnsOptionalFrom<DemoCents>(t, "balance_before"),
                                 returnsOptionalFrom<DemoCents>(t, "balance_after")};
    for (const Json& f : j.at("refunds")) d.refunds << returnsRefundFrom(f);
    for (const Json& e : j.at("credit_entries"))
        d.creditEntries.insert(e.at("currency_id").get<qint64>(), e.at("entry_id").get<qint64>());
    d.linkedProposalId = j.at("linked_proposal_id").get<qint64>();
    return d;
}

Json returnsKeptProposal(const ReturnsProposal& p) {
    Json documents = Json::array();
    for (auto it = p.documents.constBegin(); it != p.documents.constEnd(); ++it)
        documents.push_back(Json{{"shop_id", it.key()}, {"bodies", *it}});
    Json refunds = Json::array();
    for (const auto& [doc, refund] : p.postedRefunds) refunds.push_back(Json{{"doc_id", doc}, {"refund_id", refund}});
    return Json{{"id", p.id},
                {"operation", returnsU8(p.operation)},
                {"status", returnsU8(p.status)},
                {"initiating_shop_id", p.initiatingShopId},
                {"destination_shop_id", p.destinationShopId},
                {"parent_id", p.parentId},
                {"payload", p.payload},
                {"snapshot", p.snapshot},
                {"refund", p.refund},
                {"decision_reason", returnsU8(p.decisionReason)},
                {"documents", documents},
                {"mapping_previews", p.mappingPreviews},
                {"posted_docs", Json(std::vector<qint64>(p.postedDocs.begin(), p.postedDocs.end()))},
                {"posted_refunds", refunds},
                {"at", p.at},
                {"updated_at", p.updatedAt}};
}

ReturnsProposal returnsProposalFrom(const Json& j) {
    ReturnsProposal p;
    p.id = j.at("id").get<qint64>();
    p.operation = returnsTextFrom(j, "operation");
    p.status = returnsTextFrom(j, "status");
    p.initiatingShopId = j.at("initiating_shop_id").get<qint64>();
    p.destinationShopId = j.at("destination_shop_id").get<qint64>();
    p.parentId = j.at("parent_id").get<qint64>();
    p.payload = j.at("payload");
    p.snapshot = j.at("snapshot");
    p.refund = j.at("refund");
    p.decisionReason = returnsTextFrom(j, "decision_reason");
    for (const Json& d : j.at("documents")) p.documents.insert(d.at("shop_id").get<qint64>(), d.at("bodies"));
    p.mappingPreviews = j.at("mapping_previews");
    for (const Json& id : j.at("posted_docs")) p.postedDocs << id.get<qint64>();
    for (const Json& f : j.at("posted_refunds"))
        p.postedRefunds << QPair<qint64, qint64>{f.at("doc_id").get<qint64>(), f.at("refund_id").get<qint64>()};
    p.at = j.at("at").get<qint64>();
    p.updatedAt = j.at("updated_at").get<qint64>();
    return p;
}

// The records and their counters; the held answer is a switch of the moment and starts unset.
Json returnsBookJson(const ReturnsBook& book) {
    Json docs = Json::array();
    for (const auto& [id, d] : book.docs) docs.push_back(returnsKeptDoc(d));
    Json proposals = Json::array();
    for (const auto& [id, p] : book.proposals) proposals.push_back(returnsKeptProposal(p));
    Json linkedSales = Json::array();
    for (qint64 sale : returnsSortedKeys(book.linkedSales))
        linkedSales.push_back(Json{{"sale_id", sale}, {"shop_id", book.linkedSales.value(sale)}});
    // The first answer to every key: a write resent after a restart must not be done twice.
    Json answered = Json::array();
    for (const QString& key : returnsSortedKeys(book.answered)) {
        const ReturnsAnswer& a = book.answered[key];
        const Json body = Json::parse(a.reply.body.begin(), a.reply.body.end(), nullptr, false);
        if (body.is_discarded()) continue;
        answered.push_back(
            Json{{"key", returnsU8(key)}, {"path", returnsU8(a.path)}, {"status", a.reply.status}, {"body", body}});
    }
    return Json{{"docs", docs},
                {"proposals", proposals},
                {"linked_sales", linkedSales},
                {"answered", answered},
                {"next_doc", book.nextDoc},
                {"next_refund", book.nextRefund},
                {"next_proposal", book.nextProposal}};
}

ReturnsBook returnsBookFrom(const Json& j) {
    ReturnsBook book;
    for (const Json& d : j.at("docs")) {
        ReturnsDoc doc = returnsDocFrom(d);
        book.docs[doc.id] = std::move(doc);
    }
    for (const Json& p : j.at("proposals")) {
        ReturnsProposal proposal = returnsProposalFrom(p);
        book.proposals[proposal.id] = std::move(proposal);
    }
    for (const Json& s : j.at("linked_sales"))
        book.linkedSales.insert(s.at("sale_id").get<qint64>(), s.at("shop_id").get<qint64>());
    for (const Json& a : j.at("answered"))
        book.answered.insert(returnsTextFrom(a, "key"),
                             ReturnsAnswer{returnsTextFrom(a, "path"), Reply::json(a.at("status").get<int>(), a.at("body"))});
    book.nextDoc = j.at("next_doc").get<qint64>();
    book.nextRefund = j.at("next_refund").get<qint64>();
    book.nextProposal = j.at("next_proposal").get<qint64>();
    return book;
}

}  // namespace

DemoReturnsReads installDemoReturns(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse,
                                    std::shared_ptr<DemoSupplierBook> suppliers, DemoKirimReceipts receipts) {
    auto book = std::make_shared<ReturnsBook>();
    struct Deps {
        std::shared_ptr<ReturnsBook> book;
        std::shared_ptr<DemoWarehouse> warehouse;
        std::shared_ptr<DemoSupplierBook> suppliers;
        DemoKirimReceipts receipts;
        ReturnsContext in(DemoWorld& w) const { return ReturnsContext{*book, w, *warehouse, *suppliers, receipts}; }
    };
    const auto deps =
        std::make_shared<Deps>(Deps{book, std::move(warehouse), std::move(suppliers), std::move(receipts)});
    {
        ReturnsContext c = deps->in(kit.world());
        returnsSeed(c);
        returnsSeedProposals(c);
    }
    kit.world().keepPart(
        u"returns"_s, [book] { return returnsBookJson(*book); }, [book](const Json& j) { *book = returnsBookFrom(j); });
    const QString base = u"api/mobile/shops/{shopId}/returns"_s;

    // Routes with an id first: a later literal route ("/sources", "/linked") wins over them.
    kit.inShop("GET", base + u"/{docId}"_s, [deps](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        ReturnsDoc* d = returnsDocOf(*deps->book, shop, r);
        if (!d) return returnsNoDoc(r);
        if (demoDenied(r, shop, returnsRightOf(d->kind)) && demoDenied(r, shop, "manage-return-refunds"))
            return returnsDeniedReply(r);
        return Reply::json(200, Json{{"data", returnsDocJson(*d)}});
    });

    const DemoKit::ShopHandler list = [deps](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        const QString kind = r.queryValue(u"kind"_s);
        const std::optional<qint64> product = demoId(r.queryValue(u"product_id"_s));
        const DemoPage page = demoPage(r, 20, 100);
        QList<const ReturnsDoc*> rows;
        for (auto it = deps->book->docs.rbegin(); it != deps->book->docs.rend(); ++it) {
            const ReturnsDoc& d = it->second;
            if (d.shopId != shop.id || (!kind.isEmpty() && d.kind != kind)) continue;
            if (product && std::none_of(d.lines.begin(), d.lines.end(),
                                        [&](const ReturnsLine& l) { return l.productId == *product; }))
                continue;
            rows << &d;
        }
        return Reply::json(
            200, Json{{"data", page.items(rows.size(), [&](qsizetype at) { return returnsHistoryRow(*rows[at]); })},
                      {"meta", page.meta(rows.size())}});
    };
    kit.inShop("GET", base, list);

    kit.inShop("GET", base + u"/sources"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        const QString kind = r.queryValue(u"kind"_s);
        if (kind != u"customer_return" && kind != u"supplier_return")
            return returnsInvalid(r, "kind", "Неизвестный вид возврата", "Qaytarish turi noma'lum");
        if (auto denied = returnsDenied(r, shop, kind)) return *denied;
        ReturnsContext c = deps->in(w);
        const std::optional<qint64> product = demoId(r.queryValue(u"product_id"_s));
        QList<ReturnsSource> all = kind == u"customer_return" ? returnsSales(c, shop.id) : returnsReceipts(c, shop.id);
        std::stable_sort(all.begin(), all.end(), [](const ReturnsSource& a, const ReturnsSource& b) {
            return a.at != b.at ? a.at > b.at : a.id > b.id;
        });
        if (product)
            all.removeIf([&](const ReturnsSource& s) {
                return std::none_of(s.lines.begin(), s.lines.end(),
                                    [&](const ReturnsSourceLine& l) { return l.productId == *product; });
            });
        const DemoPage page = demoPage(r, 20, 100);
        return Reply::json(200, Json{{"data", page.items(all.size(),
                                                         [&](qsizetype at) {
                                                             return returnsSourceJson(*deps->book, w, shop.id, all[at],
                                                                                      r);
                                                         })},
                                     {"meta", page.meta(all.size())}});
    });

    kit.inShop("GET", base + u"/writeoff-products"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = returnsDenied(r, shop, u"write_off"_s)) return *denied;
        ReturnsContext c = deps->in(w);
        const QString search = r.queryValue(u"search"_s).trimmed();
        QList<ReturnsProductInfo> stocked;
        for (const ReturnsProductInfo& p : returnsProducts(c, shop.id))
            if (p.quantity && *p.quantity > 0 && (search.isEmpty() || p.name.contains(search, Qt::CaseInsensitive)))
                stocked << p;
        const DemoPage page = demoPage(r, 20, 100);
        const auto row = [&](qsizetype at) {
            const ReturnsProductInfo& p = stocked[at];
            return Json{{"product_id", p.id},
                        {"name", returnsU8(p.name)},
                        {"base_unit_name", returnsU8(p.unitName)},
                        {"quantity", returnsQty(*p.quantity)},
                        {"cost_price", p.cost ? Json(demoMoney(std::llround(*p.cost * 100))) : Json()},
                        {"currency_id", p.currencyId},
                        {"currency_code", demoCurrencyCode(p.currencyId)}};
        };
        return Reply::json(200, Json{{"data", page.items(stocked.size(), row)}, {"meta", page.meta(stocked.size())}});
    });

    kit.inShop("POST", base + u"/preview"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        ReturnsContext c = deps->in(w);
        const ReturnsWorked worked = returnsWork(c, shop, r, r.json(), false);
        if (worked.error) return *worked.error;
        return Reply::json(200, Json{{"data", returnsPreviewJson(worked.doc)}});
    });

    kit.inShop("POST", base, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
        return returnsOnce(*deps->book, shop, r, [&](const Json& body) {
            ReturnsContext c = deps->in(w);
            const ReturnsWorked worked = returnsWork(c, shop, r, body, false);
            if (worked.error) return *worked.error;
            const ReturnsDoc& d = returnsPost(c, worked.doc, w.users.value(user).name);
            return Reply::json(201, Json{{"message", demoText(r, "Возврат записан", "Qaytarish saqlandi")},
                                         {"data", returnsDocJson(d)}});
        });
    });

    kit.inShop("POST", base + u"/{docId}/refunds"_s,
               [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
                   return returnsOnce(*deps->book, shop, r, [&](const Json& body) {
                       if (auto denied = returnsDenied(r, shop, u"refund"_s)) return *denied;
                       ReturnsDoc* d = returnsDocOf(*deps->book, shop, r);
                       if (!d) return returnsNoDoc(r);
                       if (d->status != u"posted" || d->kind == u"write_off" || d->linkedProposalId)
                           return demoMessage(r, 422, "По этому документу деньги не возвращаются",
                                              "Bu hujjat bo\u2018yicha pul qaytarilmaydi");
                       const ReturnsRefundAsk ask = returnsRefundOf(r, body, *d);
                       if (ask.error) return *ask.error;
                       ReturnsContext c = deps->in(w);
                       returnsAddRefund(c, *d, ask.refund, w.users.value(user).name);
                       return Reply::json(201, Json{{"message", demoText(r, "Деньги возвращены", "Pul qaytarildi")},
                                                    {"data", returnsDocJson(*d)}});
                   });
               });

    kit.inShop("POST", base + u"/{docId}/refunds/{refundId}/cancel"_s,
               [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   return returnsOnce(*deps->book, shop, r, [&](const Json& body) {
                       if (auto denied = returnsDenied(r, shop, u"refund"_s)) return *denied;
                       ReturnsDoc* d = returnsDocOf(*deps->book, shop, r);
                       if (!d) return returnsNoDoc(r);
                       const std::optional<qint64> refundId = demoId(r.params.value(u"refundId"_s));
                       ReturnsRefund* f = nullptr;
                       for (ReturnsRefund& x : d->refunds)
                           if (refundId && x.id == *refundId) f = &x;
                       if (!f) return demoMessage(r, 404, "Возврат денег не найден", "Pul qaytarish topilmadi");
                       if (f->cancelled || d->status != u"posted" || d->linkedProposalId)
                           return demoMessage(r, 422, "Этот возврат денег уже отменён",
                                              "Bu pul qaytarish allaqachon bekor qilingan");
                       const QString reason = demoField(body, "reason").trimmed();
                       if (reason.isEmpty()) return returnsInvalid(r, "reason", "Укажите причину", "Sababni kiriting");
                       ReturnsContext c = deps->in(w);
                       returnsCancelRefund(c, *d, *f, reason);
                       return Reply::json(200, Json{{"data", returnsDocJson(*d)}});
                   });
               });

    kit.inShop("POST", base + u"/{docId}/cancel"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        return returnsOnce(*deps->book, shop, r, [&](const Json& body) {
            ReturnsDoc* d = returnsDocOf(*deps->book, shop, r);
            if (!d) return returnsNoDoc(r);
            if (auto denied = returnsDenied(r, shop, d->kind)) return *denied;
            if (d->status != u"posted" || d->linkedProposalId)
                return demoMessage(r, 422, "Этот документ нельзя отменить", "Bu hujjatni bekor qilib bo\u2018lmaydi");
            if (d->hasLiveRefund())
                return demoMessage(r, 422, "Сначала отмените возвраты денег", "Avval pul qaytarishlarini bekor qiling");
            const QString reason = demoField(body, "reason").trimmed();
            if (reason.isEmpty()) return returnsInvalid(r, "reason", "Укажите причину", "Sababni kiriting");
            ReturnsContext c = deps->in(w);
            returnsUnpost(c, *d, reason);
            return Reply::json(200, Json{{"message", demoText(r, "Возврат отменён", "Qaytarish bekor qilindi")},
                                         {"data", returnsDocJson(*d)}});
        });
    });

    kit.inShop("POST", base + u"/operations/reconcile"_s, [deps](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        const Json body = r.json();
        const QString key = demoField(body, "idempotency_key").trimmed();
        if (key.isEmpty())
            return returnsInvalid(r, "idempotency_key", "Нужен ключ идемпотентности", "Idempotentlik kaliti kerak");
        const QString operation = demoField(body, "operation");
        if (operation != u"create" && operation != u"refund" && operation != u"refund_cancel")
            return returnsInvalid(r, "operation", "Неизвестная операция", "Amal noma'lum");
        const QString stored = QString::number(shop.id) + u':' + key;
        Json data{{"operation", returnsU8(operation)}, {"idempotency_key", returnsU8(key)}};
        auto it = deps->book->answered.find(stored);
        if (it != deps->book->answered.end() && returnsDone(it->reply)) {
            data["status"] = "completed";
            const Json first = Json::parse(it->reply.body.begin(), it->reply.body.end(), nullptr, false);
            if (first.is_object() && first.value("data", Json()).is_object()) data["document"] = first["data"];
        } else {
            data["status"] = "abandoned";
            // The key is spent: a copy of that write arriving late does nothing.
            if (it == deps->book->answered.end())
                deps->book->answered.insert(stored, ReturnsAnswer{u"/operations/reconcile"_s,
                                                                  demoMessage(r, 409, "Операция не выполнена и закрыта",
                                                                              "Amal bajarilmagan va yopilgan")});
        }
        return Reply::json(200, Json{{"data", data}});
    });

    // ---- Between two businesses ----

    kit.inShop("GET", base + u"/linked"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        if (returnsDenied(r, shop, u"customer_return"_s) && returnsDenied(r, shop, u"supplier_return"_s) &&
            returnsDenied(r, shop, u"refund"_s))
            return returnsDeniedReply(r);
        QList<const ReturnsProposal*> rows;
        for (auto it = deps->book->proposals.rbegin(); it != deps->book->proposals.rend(); ++it)
            if (it->second.initiatingShopId == shop.id || it->second.destinationShopId == shop.id) rows << &it->second;
        const DemoPage page = demoPage(r, 20, 100);
        return Reply::json(
            200, Json{{"data", page.items(rows.size(), [&](qsizetype at) { return returnsProposalRow(w, *rows[at]); })},
                      {"meta", page.meta(rows.size())}});
    });

    kit.inShop("GET", base + u"/linked/{proposalId}"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        const ReturnsProposal* p = returnsProposalOf(*deps->book, shop, r);
        if (!p) return returnsNoProposal(r);
        if (returnsDenied(r, shop, returnsProposalRight(*p, shop.id))) return returnsDeniedReply(r);
        ReturnsContext c = deps->in(w);
        return Reply::json(200, Json{{"data", returnsProposalJson(c, *p, shop.id, r)}});
    });

    kit.inShop("POST", base + u"/linked/preview"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        ReturnsContext c = deps->in(w);
        const Json body = r.json();
        if (demoField(body, "operation") != u"return")
            return returnsInvalid(r, "operation", "Неизвестная операция", "Amal noma'lum");
        const ReturnsWorked worked = returnsLinkedWork(c, shop, r, body, nullptr);
        if (worked.error) return *worked.error;
        return Reply::json(200, Json{{"data", returnsPreviewJson(worked.doc)}});
    });

    kit.inShop("POST", base + u"/linked"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        return returnsOnce(*deps->book, shop, r, [&](const Json& body) {
            ReturnsContext c = deps->in(w);
            return returnsPropose(c, shop, r, body);
        });
    });

    for (const QString& action : {u"accept"_s, u"reject"_s, u"withdraw"_s, u"mapping"_s})
        kit.inShop("POST", base + u"/linked/{proposalId}/"_s + action,
                   [deps, action](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
                       return returnsOnce(*deps->book, shop, r, [&](const Json& body) {
                           ReturnsContext c = deps->in(w);
                           return returnsDecide(c, shop, r, body, action, w.users.value(user).name);
                       });
                   });

    // A proposal sent again under its key: a key the service never saw is carried out now.
    kit.inShop("POST", base + u"/linked/reconcile"_s, [deps](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        const Json body = r.json();
        const QString key = demoField(body, "idempotency_key").trimmed();
        if (key.isEmpty())
            return returnsInvalid(r, "idempotency_key", "Нужен ключ идемпотентности", "Idempotentlik kaliti kerak");
        const QString stored = QString::number(shop.id) + u':' + key;
        auto it = deps->book->answered.constFind(stored);
        Reply answer;
        if (it != deps->book->answered.constEnd()) {
            answer = it->reply;
        } else {
            ReturnsContext c = deps->in(w);
            answer = returnsPropose(c, shop, r, body);
            deps->book->answered.insert(stored, ReturnsAnswer{u"/linked"_s, answer});
        }
        Json data{{"status", returnsDone(answer) ? "completed" : "abandoned"}, {"idempotency_key", returnsU8(key)}};
        const Json first = Json::parse(answer.body.begin(), answer.body.end(), nullptr, false);
        if (returnsDone(answer) && first.is_object() && first.value("data", Json()).is_object())
            data["request"] = first["data"];
        return Reply::json(200, Json{{"data", data}});
    });

    kit.open("POST", QString::fromLatin1(demoReturnsHoldPath), [deps](DemoWorld&, const Request& r) {
        const QString ms = r.queryValue(u"ms"_s);
        const std::optional<qint64> delay = ms.isEmpty() ? std::optional<qint64>(demoReturnsHoldMs) : demoId(ms);
        if (!delay) return demoInvalid(r, "ms", "Задержка в миллисекундах", "Kechikish millisekundlarda");
        deps->book->holdNextMs = *delay;
        return Reply::json(200, Json{{"data", {{"held", true}, {"delay_ms", *delay}}}});
    });

    DemoReturnsReads reads;
    reads.list = list;
    reads.documents = [deps](qint64 shopId, const QString& kind) {
        QList<Json> out;
        for (auto it = deps->book->docs.rbegin(); it != deps->book->docs.rend(); ++it)
            if (it->second.shopId == shopId && it->second.kind == kind) out << returnsDocJson(it->second);
        return out;
    };
    return reads;
}

}  // namespace devserver

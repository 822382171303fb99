// Working a return out from its body, and posting it: stock, the client's debt or the supplier's
// balance move; refunds and cancellations move them back.
#include "shared/models/json_io.h"

#include "devserver/demo/returns_parts.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace devserver::returns {
namespace {

// A positive quantity as the form sends it: digits, at most six decimals after ".".
std::optional<double> returnsQuantityOf(const Json& v) {
    // JSON that is neither text nor a number leaves this empty, and the pattern then refuses it. A
    // number goes through its printed form, so one that prints with an exponent is refused too.
    QString text;
    if (v.is_string())
        text = QString::fromStdString(v.get<std::string>()).trimmed();
    else if (v.is_number())
        text = QString::fromStdString(v.dump());
    // The whole text must match, so a sign, a comma or a seventh decimal is refused instead of
    // being rounded away.
    static const QRegularExpression form(u"^\\d+(\\.\\d{1,6})?$"_s);
    if (!form.match(text).hasMatch()) return std::nullopt;
    const double q = text.toDouble();
    // "0" and "0.000" pass the pattern, so zero has to be refused here.
    return q > 0 ? std::optional<double>(q) : std::nullopt;
}

// A positive decimal of up to `places` decimals, as text or number; none otherwise.
std::optional<double> returnsDecimalOf(const Json& v, int places) {
    QString text;
    if (v.is_string())
        text = QString::fromStdString(v.get<std::string>()).trimmed();
    else if (v.is_number())
        text = QString::fromStdString(v.dump());
    // Built on each call because the pattern depends on `places`: with 2, "12.34" passes and
    // "12.345" gives none.
    const QRegularExpression form(u"^\\d+(\\.\\d{1,%1})?$"_s.arg(places));
    if (!form.match(text).hasMatch()) return std::nullopt;
    const double d = text.toDouble();
    return d > 0 ? std::optional<double>(d) : std::nullopt;
}

// For messages put together at run time, such as one with a quantity in it; returnsInvalid takes a
// fixed Russian and Uzbek pair. The message stands both at the top and under its field.
Reply returnsInvalidText(const Request& r, const std::string& field, const std::string& message) {
    return Reply::json(422, Json{{"message", message}, {"errors", {{field, Json::array({message})}}}});
}

// The client's debt (or the shop's debt to the supplier) in the currency, positive while owed.
std::optional<DemoCents> returnsOwed(ReturnsContext& c, const ReturnsDoc& d, qint64 currencyId) {
    // The ledger's balance is below zero while the client owes, hence the minus. The supplier's
    // balance below has the same sign but is kept in whole money, so it is also turned into cents:
    // -150.00 gives 15000.
    if (d.kind == u"customer_return" && d.partyId)
        return -c.world.ledger.totals(d.partyId).byCurrency.value(currencyId).balance();
    if (d.kind == u"supplier_return" && d.partyId)
        if (const DemoSupplier* s = c.suppliers.find(d.shopId, d.partyId))
            return std::llround(-s->balances.value(currencyId) * 100);
    // A write-off, a document without a party or a supplier not found has no balance to show; the
    // total then keeps both its balances unset.
    return std::nullopt;
}

// A supplier's balance carries a return as an adjustment of its own: set the document's
// adjustment in the currency to `amount`, moving the balance by the difference.
void returnsAdjustSupplier(ReturnsContext& c, const ReturnsDoc& d, qint64 currencyId, double amount) {
    // With no such supplier neither the balance nor the list of adjustments is touched, so the two
    // stay in step.
    auto it = c.suppliers.suppliers.find(d.partyId);
    if (it == c.suppliers.suppliers.end()) return;
    // What this document already added to the balance; 0 when it has no adjustment in this
    // currency yet.
    double before = 0;
    for (qsizetype i = 0; i < c.suppliers.returns.size(); ++i) {
        DemoSupplierReturn& ret = c.suppliers.returns[i];
        if (ret.documentId != d.id || ret.currencyId != currencyId || ret.supplierId != d.partyId) continue;
        // Read before the removal, because `ret` refers into the list. The search stops at the
        // first match: there is one adjustment per document, currency and supplier, as the old one
        // goes before the new one is added.
        before = ret.amount;
        c.suppliers.returns.removeAt(i);
        break;
    }
    // Less than half a cent counts as nothing, so a cancelled or fully refunded return leaves no
    // adjustment behind.
    if (std::abs(amount) >= 0.005)
        c.suppliers.returns << DemoSupplierReturn{d.partyId, currencyId, amount, returnsNow(c.world), d.id};
    // Only the difference moves the balance. A return of 100.00 first adds 100; after a refund of
    // 30.00 the amount is 70, and 70 - 100 takes 30 off. Rounding to cents keeps binary fractions
    // from piling up over many changes.
    it->second.balances[currencyId] = std::round((it->second.balances.value(currencyId) + amount - before) * 100) / 100;
}

// Works from the document's present state, so callers change its status or refunds first and call
// this after. Calling it again with nothing changed moves nothing.
void returnsSupplierNet(ReturnsContext& c, const ReturnsDoc& d) {
    for (const ReturnsTotal& t : d.totals) {
        // A total of 10000 cents with 3000 refunded leaves 7000, passed on as 70.0. A cancelled
        // document counts as 0 whatever was refunded.
        const DemoCents net = d.status == u"cancelled" ? 0 : t.amount - d.refunded(t.currencyId);
        returnsAdjustSupplier(c, d, t.currencyId, double(net) / 100);
    }
}

// The entry stays in the ledger, marked as cancelled. An id of 0 means none was recorded, which
// lets callers pass a refund's entry without looking at the document's kind.
void returnsCancelEntry(ReturnsContext& c, qint64 clientId, qint64 entryId) {
    if (!entryId || !c.world.ledger.entry(entryId)) return;
    DemoEntry& e = c.world.ledger.changeClient(clientId).entries[entryId];
    e.cancelled = true;
    e.cancelledAt = returnsNow(c.world);
}

}  // namespace

// Stops at the first problem and returns its reply in `error`; the document is then only partly
// filled, so callers look at `error` first. On success it still has no id and no date: returnsPost
// gives them. A write-off has its own branch, since it has no source document and no counterpart.
ReturnsWorked returnsWork(ReturnsContext& c, const DemoShop& shop, const Request& r, const Json& body, bool linked,
                          bool checkRights) {
    ReturnsWorked out;
    ReturnsDoc& d = out.doc;
    d.shopId = shop.id;
    d.kind = demoField(body, "kind");
    if (d.kind != u"customer_return" && d.kind != u"supplier_return" && d.kind != u"write_off") {
        out.error = returnsInvalid(r, "kind", "Неизвестный вид возврата", "Qaytarish turi noma'lum");
        return out;
    }
    // The right depends on the kind, so the kind has to be known by now.
    if (auto denied = checkRights ? returnsDenied(r, shop, d.kind) : std::nullopt) {
        out.error = *denied;
        return out;
    }
    d.reason = demoField(body, "reason").trimmed().left(1000);
    const Json items = body.value("items", Json());
    // Each item must be an object: the loops below call value() on it, which throws on other JSON.
    if (!items.is_array() || items.empty() ||
        std::any_of(items.begin(), items.end(), [](const Json& item) { return !item.is_object(); })) {
        out.error = returnsInvalid(r, "items", "Укажите количество хотя бы одного товара",
                                   "Kamida bitta mahsulot miqdorini kiriting");
        return out;
    }
    // The field names the line by its place from zero: the second line's error goes under
    // "items.1.quantity".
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
    // The warehouse is asked at a product's first line; later lines see what the earlier ones
    // left. With 5 in stock and two lines of 3, the first leaves 2 and the second is refused. None
    // means the product has no counted stock.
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
            // Without a counted stock nothing can be written off. The small margin absorbs binary
            // fractions: 0.3 in stock less a line of 0.1 is slightly under 0.2, yet a second line
            // of 0.2 must pass.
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
            // Replaces the running stock, so another line of the same product starts from here.
            stock.insert(p->id, *l.stockAfter);
            // A cost the form names is taken as it is; else what the product last cost.
            l.currencyId = demoIdField(item, "currency_id").value_or(p->currencyId);
            // A null and an absent cost both mean that none was named. A named cost is for the
            // whole line, not for one unit.
            if (const Json given = item.value("cost_amount", Json()); !given.is_null()) {
                if (const std::optional<DemoCents> cents = demoCents(given)) l.cost = *cents;
            } else if (p->cost) {
                // The product's cost is per unit and in whole money: 12.5 for 3 units gives 3750
                // cents.
                l.cost = std::llround(*p->cost * *q * 100);
            }
            d.lines << l;
        }
        // One total for each currency, in the order of the currency ids. Lines without a cost add
        // nothing, and with no costs at all the document has no totals. The balances stay empty,
        // as nobody owes anything for a write-off.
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
    // A document shared with another business passes only when the caller says that the body goes
    // there for consent.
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
    // Collected over all lines, because one damaged line makes the reason required for the whole
    // document.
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
        // Other values, a missing one included, fall back to the source's own unit, and the
        // condition below to sellable.
        l.unitMode = mode == u"base" ? mode : u"original"_s;
        const QString condition = demoField(item, "condition");
        l.condition = condition == u"damaged" ? condition : u"sellable"_s;
        damaged = damaged || l.condition == u"damaged";
        l.quantity = *q;
        // Limits and stock are counted in base units. If the source line sold 2 boxes holding 24
        // pieces, the factor is 12: half a box gives 6, the same as 6 pieces sent in base mode.
        l.baseQuantity = l.unitMode == u"base" ? *q : *q * sl->factor();
        // The lines of this body are not in the book yet, so what they take is subtracted here.
        // With 10 left and two lines of 6 and 5 from the same source line, the second finds 4 and
        // is refused.
        const double remaining = returnsRemaining(c.book, shop.id, *source, *sl) - taking.value(sl->id);
        if (l.baseQuantity > remaining + 1e-9) {
            const std::string message =
                demoText(r, "Больше, чем можно вернуть: ", "Qaytarish mumkin bo\u2018lgan miqdordan ko\u2018p: ") +
                returnsQty(std::max(0.0, remaining)) + " " + returnsU8(sl->baseUnitName);
            out.error = returnsInvalidText(r, "items." + std::to_string(at) + ".quantity", message);
            return out;
        }
        taking[sl->id] += l.baseQuantity;
        // The price is per original unit, so the quantity goes back to it first. 6 pieces at
        // factor 12 are 0.5; at 10000 cents with a 10 percent discount that makes 4500.
        const double original = l.baseQuantity / sl->factor();
        l.amount = std::llround(original * double(sl->unitPrice) * (100.0 - sl->discount) / 100.0);
        // Unlike a write-off, a return of a product that is not found or has no counted stock goes
        // on: its stock change stays 0, so the posting leaves the warehouse alone.
        if (const std::optional<ReturnsProductInfo> p = returnsProduct(c, shop.id, l.productId))
            if (const std::optional<double> before = stockOf(*p)) {
                // Goods back from a client add to sellable stock unless damaged; goods sent back
                // to a supplier leave it, damaged or not.
                if (d.kind == u"customer_return")
                    l.stockChange = l.condition == u"sellable" ? l.baseQuantity : 0;
                else
                    l.stockChange = -l.baseQuantity;
                // Only a return to a supplier can fail here, since a client's return never lowers
                // the stock.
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
    // Checked after the loop, so a wrong line is reported before a missing reason.
    if (damaged && d.reason.isEmpty()) {
        out.error = returnsInvalid(r, "reason", "Укажите причину", "Sababni kiriting");
        return out;
    }
    DemoCents sum = 0;
    for (const ReturnsLine& l : d.lines) sum += l.amount.value_or(0);
    ReturnsTotal t{source->currencyId, sum, {}, {}};
    // The return lowers what is owed and may take it below zero: 3000 owed less a return of 4500
    // gives -1500, a credit.
    if (const std::optional<DemoCents> owed = returnsOwed(c, d, t.currencyId)) {
        t.balanceBefore = *owed;
        t.balanceAfter = *owed - sum;
    }
    d.totals << t;
    return out;
}

// Checks nothing again, so the document must come from returnsWork without an error, with no other
// posting in between. The id is taken first because the ledger entries and the supplier's
// adjustment carry it.
ReturnsDoc& returnsPost(ReturnsContext& c, ReturnsDoc d, const QString& seller) {
    d.id = c.book.nextDoc++;
    d.at = returnsNow(c.world);
    d.createdBy = seller;
    // demoTakeFromStock takes, so the sign turns over: a change of -6 takes 6, and a change of 6
    // takes -6, which adds.
    for (const ReturnsLine& l : d.lines)
        if (l.productId && l.stockChange != 0) demoTakeFromStock(c.warehouse, d.shopId, l.productId, -l.stockChange);
    if (d.kind == u"customer_return" && d.partyId) {
        for (const ReturnsTotal& t : d.totals) {
            DemoEntry e;
            e.shopId = d.shopId;
            e.clientId = d.partyId;
            // A repayment, not a debt: it lowers what the client owes.
            e.debt = false;
            e.currencyId = t.currencyId;
            e.amount = t.amount;
            e.at = d.at;
            e.note = u"Qaytarish #"_s + QString::number(d.id);
            e.sellerName = seller;
            e.returnId = d.id;
            // A return worth nothing makes no entry. The id is kept so that returnsUnpost can find
            // the entry to cancel.
            if (t.amount > 0) d.creditEntries.insert(t.currencyId, c.world.ledger.addEntry(e).id);
        }
    }
    // The caller gets a reference into the book; a std::map keeps it valid while other documents
    // are added.
    ReturnsDoc& stored = c.book.docs[d.id] = d;
    if (stored.kind == u"supplier_return") returnsSupplierNet(c, stored);
    return stored;
}

// The status changes first, because returnsSupplierNet reads it to bring the adjustment to 0. The
// ledger entries of refunds are not touched here; hasLiveRefund tells a caller whether any refund
// still counts.
void returnsUnpost(ReturnsContext& c, ReturnsDoc& d, const QString& reason) {
    d.status = u"cancelled"_s;
    d.cancelledAt = returnsNow(c.world);
    d.cancelReason = reason;
    // The recorded change with its sign turned back, so it fits a stock that has moved since; the
    // line's stock before and after stay as they were at posting.
    for (const ReturnsLine& l : d.lines)
        if (l.productId && l.stockChange != 0) demoTakeFromStock(c.warehouse, d.shopId, l.productId, l.stockChange);
    for (auto it = d.creditEntries.constBegin(); it != d.creditEntries.constEnd(); ++it)
        returnsCancelEntry(c, d.partyId, *it);
    if (d.kind == u"supplier_return") returnsSupplierNet(c, d);
}

// Only reads the document. The refund it returns has no id or date and counts for nothing until
// returnsAddRefund stores it.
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
    // Rounded, not cut: 0.29 * 100 comes out slightly under 29 in binary.
    f.amount = std::llround(*amount * 100);
    f.method = demoField(body, "payment_method");
    if (f.method != u"cash" && f.method != u"card" && f.method != u"bank") f.method = u"cash"_s;
    // Without a credit currency the refund settles the currency it is paid in, its credit equals
    // its amount and the rate stays empty.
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
        // The sum settled comes from the body's own credit amount; the rate is kept beside it as
        // text, so its decimals stay as they were sent.
        f.creditAmount = std::llround(*credit * 100);
        f.rate = demoField(body, "exchange_rate").trimmed();
        // For a rate sent as a number, when the field gives no text. The key is there for certain:
        // returnsDecimalOf has already refused a missing rate.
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
    // Compared in the currency of the credit. Of 10000 cents with 3000 refunded, 7000 may still go
    // and 7001 may not; cancelled refunds free their part again.
    if (f.creditAmount > total->amount - d.refunded(f.creditCurrencyId)) {
        // The error goes to the field that held the settled sum, which is the amount itself when
        // there is only one currency.
        out.error = returnsInvalid(r, f.creditCurrencyId != f.currencyId ? "credit_amount" : "amount",
                                   "Сумма не должна превышать текущий доступный баланс возврата.",
                                   "Summa joriy qaytariladigan balansdan oshmasligi kerak.");
        return out;
    }
    return out;
}

// Expects a refund that returnsRefundOf accepted for this same document, as the limit is not
// checked again.
ReturnsRefund& returnsAddRefund(ReturnsContext& c, ReturnsDoc& d, ReturnsRefund f, const QString& seller) {
    f.id = c.book.nextRefund++;
    f.at = returnsNow(c.world);
    if (d.kind == u"customer_return" && d.partyId) {
        // Money paid back takes the client's credit back.
        DemoEntry e;
        e.shopId = d.shopId;
        e.clientId = d.partyId;
        // The opposite of the posting's entry: a credit of 4500 and a refund of 4500 leave the
        // client's balance where it was before the return.
        e.debt = true;
        // The credit stands in the return's currency, so the entry uses the settled currency and
        // sum, not the money handed out.
        e.currencyId = f.creditCurrencyId;
        e.amount = f.creditAmount;
        e.at = f.at;
        e.note = u"Qaytarish #"_s + QString::number(d.id) + u": pul qaytarildi"_s;
        e.sellerName = seller;
        f.ledgerEntry = c.world.ledger.addEntry(e).id;
    }
    // Added once its ledger entry is known, since the list keeps a copy, and before the supplier's
    // balance is worked out, since refunded() sums this list.
    d.refunds << f;
    if (d.kind == u"supplier_return") returnsSupplierNet(c, d);
    // Refers into the document's list, so it holds only until the next refund is added.
    return d.refunds.last();
}

// `f` must be an element of `d.refunds`, not a copy: returnsSupplierNet finds the cancelled mark
// through the document. It is set first for that reason, and the sum becomes refundable again.
void returnsCancelRefund(ReturnsContext& c, ReturnsDoc& d, ReturnsRefund& f, const QString& reason) {
    f.cancelled = true;
    f.cancelledAt = returnsNow(c.world);
    f.cancelReason = reason;
    returnsCancelEntry(c, d.partyId, f.ledgerEntry);
    if (d.kind == u"supplier_return") returnsSupplierNet(c, d);
}

// Takes the first product with a known cost and at least 3 in stock, writes off one unit and
// stops. If no product fits, the book stays empty.
void returnsSeed(ReturnsContext& c) {
    const Request seedRequest;
    for (const DemoSaleProduct& p : demoSaleProducts(c.warehouse, demoOwnedShopId)) {
        const std::optional<ReturnsProductInfo> info = returnsProduct(c, demoOwnedShopId, p.id);
        if (!info || !info->cost || !info->quantity || *info->quantity < 3) continue;
        const DemoShop* shop = c.world.shop(demoOwnedShopId);
        if (!shop) return;
        // The null cost makes returnsWork use the product's own.
        const Json body{
            {"kind", "write_off"},
            {"reason", "Muddati o'tgan"},
            {"items", {{{"product_id", p.id}, {"quantity", "1"}, {"cost_amount", nullptr}, {"currency_id", nullptr}}}}};
        ReturnsWorked worked = returnsWork(c, *shop, seedRequest, body, false);
        // Leaves before an id is taken, so a failed seed does not move the counter.
        if (worked.error) return;
        ReturnsDoc d = worked.doc;
        // Stored by hand instead of through returnsPost, which would date it now and always move
        // the stock; this one is dated two days back. It still takes its id from the shared
        // counter, so later documents cannot repeat it.
        d.id = c.book.nextDoc++;
        d.at = returnsNow(c.world) - 2 * 86400;
        d.createdBy = c.world.users.value(demoUserId).name;
        // The document goes into the book either way; the warehouse moves only under this
        // condition.
        if (demoSeededStock(c.world))
            for (const ReturnsLine& l : d.lines)
                if (l.productId && l.stockChange != 0)
                    demoTakeFromStock(c.warehouse, d.shopId, l.productId, -l.stockChange);
        c.book.docs[d.id] = d;
        return;
    }
}

}  // namespace devserver::returns

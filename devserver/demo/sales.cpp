/*
 * Serves the demo till's sales: calculator sheets, the sales recorded from them, their receipts
 * and waybills, and what they take from the stock. The sheets live in one shared book that the
 * route handlers and the saved world both use, while sales, debts and payments go into the world's
 * ledger. A checkout creates or clones a sheet, fills its lines, then posts a sale naming that
 * sheet. Recording writes one sale and one debt per currency and freezes a JSON receipt on the
 * first of them; later lookups, stock movements and cancellations find the sale through that
 * receipt.
 */
#include "devserver/demo/sales.h"

#include "core/printer/receipt_models.h"
#include "core/time/clock.h"
#include "devserver/demo/client_profile.h"
#include "devserver/demo/kirim.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/sales_nakladnoy.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/sklad.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>

#include "shared/models/json_io.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// One calculator sheet. The lines stay raw JSON, so fields the server does not read come back to
// the client as they were sent. An empty optional is saved and answered as null.
struct DemoSalesSheet {
    qint64 id = 0;
    qint64 shopId = 0;
    std::optional<QString> name;
    std::optional<qint64> clientId;
    std::optional<qint64> sourceId;      // a copy: the sheet it was made from
    std::optional<qint64> seededDebtId;  // a seeded sheet sold before the service started
    qint64 createdAt = 0;                // seconds since the epoch
    qint64 updatedAt = 0;
    Json items = Json::array();
};

// The state of the sheets between requests. Both counters hold the next unused id and must be
// saved with the sheets, or ids already given out would come up again after a restart.
struct DemoSalesBook {
    QHash<qint64, DemoSalesSheet> sheets;
    qint64 nextSheetId = 1;
    qint64 nextItemId = 1;
    // A sale's sheet copy -> when its receipt last went into the Telegram queue (server clock, ms).
    // A sale it does not know was sent long ago.
    QHash<qint64, qint64> telegramQueuedAt;
};

// The book as the world keeps it, sheets in id order (a hash's own order changes from run to run).
Json salesBookJson(const DemoSalesBook& book) {
    const auto optional = [](const auto& v) { return v ? Json(*v) : Json(); };
    QList<qint64> ids = book.sheets.keys();
    std::sort(ids.begin(), ids.end());
    Json sheets = Json::array();
    for (const qint64 id : ids) {
        const DemoSalesSheet& s = book.sheets[id];
        sheets.push_back(Json{{"id", s.id},
                              {"shop", s.shopId},
                              {"name", s.name ? Json(s.name->toStdString()) : Json()},
                              {"client", optional(s.clientId)},
                              {"source", optional(s.sourceId)},
                              {"seeded_debt", optional(s.seededDebtId)},
                              {"created_at", s.createdAt},
                              {"updated_at", s.updatedAt},
                              {"items", s.items}});
    }
    // Sorted like the sheets, so that an unchanged book gives the same JSON each time. Each entry
    // is a pair of sheet id and queue time, because a JSON object could not keep the numeric key
    // as a number.
    QList<qint64> queued = book.telegramQueuedAt.keys();
    std::sort(queued.begin(), queued.end());
    Json telegram = Json::array();
    for (const qint64 sheet : queued) telegram.push_back(Json::array({sheet, book.telegramQueuedAt[sheet]}));
    return Json{{"sheets", sheets},
                {"next_sheet_id", book.nextSheetId},
                {"next_item_id", book.nextItemId},
                {"telegram_queued_ms", telegram}};
}

// The inverse of salesBookJson. Keys are read with at(), so a missing key or a value of the wrong
// type throws instead of yielding a half-filled book.
DemoSalesBook salesBookFrom(const Json& j) {
    const auto optional = [](const Json& v) { return v.is_null() ? std::nullopt : std::optional(v.get<qint64>()); };
    DemoSalesBook book;
    for (const Json& s : j.at("sheets")) {
        DemoSalesSheet sheet;
        sheet.id = s.at("id").get<qint64>();
        sheet.shopId = s.at("shop").get<qint64>();
        if (!s.at("name").is_null()) sheet.name = QString::fromStdString(s.at("name").get<std::string>());
        sheet.clientId = optional(s.at("client"));
        sheet.sourceId = optional(s.at("source"));
        sheet.seededDebtId = optional(s.at("seeded_debt"));
        sheet.createdAt = s.at("created_at").get<qint64>();
        sheet.updatedAt = s.at("updated_at").get<qint64>();
        sheet.items = s.at("items");
        // Later code walks the items as a list and takes its size, so any other JSON type is
        // refused here, at load.
        if (!sheet.items.is_array()) throw std::runtime_error("a sheet's lines are not a list");
        book.sheets.insert(sheet.id, std::move(sheet));
    }
    book.nextSheetId = j.at("next_sheet_id").get<qint64>();
    book.nextItemId = j.at("next_item_id").get<qint64>();
    for (const Json& q : j.at("telegram_queued_ms"))
        book.telegramQueuedAt.insert(q.at(0).get<qint64>(), q.at(1).get<qint64>());
    return book;
}

// A new sheet's id is above every recorded sale's, or a sale on it would be taken for a resend
// of an earlier one (a world saved before the sheets were kept holds sales but no sheets).
qint64 salesNewSheetId(const DemoWorld& w, DemoSalesBook& book) {
    // With sales recorded on sheets up to 41 and a counter of 5, the counter rises to 42, the new
    // sheet gets 42 and the next one 43. A counter already above the sales is left alone.
    for (const auto& [id, sale] : w.ledger.data().sales)
        book.nextSheetId = std::max(book.nextSheetId, sale.sheetId + 1);
    return book.nextSheetId++;
}

qint64 salesNow(const DemoWorld& w) { return w.ledger.nowSecs(); }

// A sale line's movement id: apart from the other demos' movements of the same product.
constexpr qint64 demoSaleMovementIds = 3'000'000'000;

// Takes seconds since the epoch, as the sheets store them, and writes the time in UTC.
std::string salesIsoTime(qint64 at) {
    return QDateTime::fromSecsSinceEpoch(at, Qt::UTC).toString(Qt::ISODate).toStdString();
}

// The sheet's summary, without its lines. The total adds the numeric results as they stand, with
// no conversion between currencies. A line without a numeric result adds nothing to the total but
// still counts in items_count.
Json salesSheetJson(const DemoSalesSheet& s) {
    double total = 0;
    for (const Json& item : s.items)
        if (item.is_object() && item.value("result", Json()).is_number()) total += item["result"].get<double>();
    return Json{{"id", s.id},
                {"name", s.name ? Json(s.name->toStdString()) : Json()},
                {"total", total},
                {"client_id", s.clientId ? Json(*s.clientId) : Json()},
                {"items_count", s.items.size()},
                {"created_at", salesIsoTime(s.createdAt)},
                {"updated_at", salesIsoTime(s.updatedAt)}};
}

Reply salesNoSheet(const Request& r) { return demoMessage(r, 404, "Лист не найден", "Varaq topilmadi"); }

// The sheet of the path, only in its own shop.
DemoSalesSheet* salesSheetOf(DemoSalesBook& book, const DemoShop& shop, const Request& r) {
    // An id that does not read goes the same way as an unknown one, by way of end().
    const std::optional<qint64> id = demoId(r.params.value(u"listId"_s));
    auto it = id ? book.sheets.find(*id) : book.sheets.end();
    // A sheet of another shop is answered like a missing one. The pointer returned leads into the
    // hash, so it must not be used after a sheet is inserted or removed.
    if (it == book.sheets.end() || it->shopId != shop.id) return nullptr;
    return &*it;
}

// A number of a line as sent: a JSON number, or a decimal text; none otherwise.
std::optional<double> salesNumber(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (!v.is_string()) return std::nullopt;
    bool ok = false;
    // Surrounding spaces are allowed and the decimal mark is a point whatever the system locale: "
    // 2.5 " gives 2.5, while "2,5" and an empty text give none.
    const double d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Writes a number as plain decimal text with at most six places and no exponent: 2.5 becomes
// "2.500000" and then "2.5".
std::string salesDecimal(double v) {
    // The point stops the loop, so zeros of the whole part survive: "100.000000" shrinks to "100."
    // and the step after it drops the point.
    QString text = QString::number(v, 'f', 6);
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    return text.toStdString();
}

// The stored line: what was sent, with the server's id and, on a unit line, its unit's name and
// base fields.
Json salesStoredItem(DemoSalesBook& book, const DemoWarehouse& warehouse, const DemoShop& shop, const Json& sent) {
    Json item = sent;
    // The server's id replaces one the client may have sent. Ids come from one counter for the
    // whole book, so lines of different sheets do not share them.
    item["id"] = book.nextItemId++;
    if (sent.contains("product_unit_id")) {
        const Json quantity = sent.value("quantity", Json());
        // The base quantity starts as the quantity sent. It stays that way when the unit is not
        // found, its denominator is zero or the quantity does not read as a number.
        item["entered_quantity"] = quantity;
        item["base_quantity"] = quantity;
        item["base_unit_id"] = sent.value("product_unit_id", Json());
        const std::optional<qint64> productId = demoIdField(sent, "product_id");
        const std::optional<qint64> unitRow = demoIdField(sent, "product_unit_id");
        const std::optional<DemoSaleUnit> unit =
            productId && unitRow ? demoSaleUnit(warehouse, shop.id, *productId, *unitRow) : std::nullopt;
        if (unit) {
            // The snapshot keeps the unit's name as it is now, so the line still reads the same if
            // the unit is renamed later. The short name is preferred, the full one used when there
            // is none.
            for (const DemoUnit& u : shop.units)
                if (u.id == unit->unitId)
                    item["unit_name_snapshot"] = (u.shortName.isEmpty() ? u.name : u.shortName).toStdString();
            item["conversion_numerator"] = unit->numerator.toStdString();
            item["conversion_denominator"] = unit->denominator.toStdString();
            const std::optional<double> q = salesNumber(quantity);
            const double den = unit->denominator.toDouble();
            // Converts the entered units into base units: 2 of a unit with numerator 12 and
            // denominator 1 give "24", and 3 with 1 over 2 give "1.5".
            if (q && den != 0) item["base_quantity"] = salesDecimal(*q * unit->numerator.toDouble() / den);
        }
    }
    return item;
}

// ---- the sale form of debts/store ----

struct SalePayment {
    DemoCents amount = 0;
    QString type;
};

// One currency's share of a sale: the amount sold, in hundredths, and what is paid towards it now.
// What the payments leave uncovered is owed.
struct SaleCurrency {
    qint64 currencyId = 0;
    DemoCents amount = 0;
    QList<SalePayment> payments;
    // With no payments this is 0, which means the whole amount goes on credit.
    DemoCents paid() const {
        DemoCents sum = 0;
        for (const SalePayment& p : payments) sum += p.amount;
        return sum;
    }
};

// The ways of actually paying. "nasiya", a sale on credit, is left out on purpose: the
// one-currency form handles it before asking here, and in the other form it is not a valid
// payment.
bool salesPaymentType(const QString& type) {
    return type == u"cash" || type == u"card" || type == u"terminal" || type == u"bank_account";
}

bool salesDealsIn(const DemoShop& shop, qint64 currency) {
    return currency == shop.mainCurrency || shop.enabled.contains(currency);
}

// What the body sells per currency and what is paid now: the per-currency form ("amounts" and
// "payments") or the one-currency form ("base_amount", "payment_type", "paid_amount").
std::optional<Reply> salesCurrenciesOf(const Request& r, const DemoShop& shop, const Json& body,
                                       QList<SaleCurrency>& out) {
    // Both forms refuse a currency the shop does not deal in with this same answer, under the same
    // field name.
    const auto badCurrency = [&r] {
        return demoInvalid(r, "currency_id", "Эта валюта не включена в магазине", "Bu valyuta do'konda yoqilmagan");
    };
    // The presence of "amounts" alone picks the form. A null or an empty list there is an error,
    // not a fallback to the one-currency fields. An error may leave out partly filled, so the
    // caller must drop it.
    if (body.contains("amounts")) {
        const Json& amounts = body["amounts"];
        if (!amounts.is_array() || amounts.empty())
            return demoInvalid(r, "amounts", "Суммы не переданы", "Summalar yuborilmadi");
        for (const Json& a : amounts) {
            const std::optional<qint64> id = a.is_object() ? demoIdField(a, "currency_id") : std::nullopt;
            if (!id || !salesDealsIn(shop, *id)) return badCurrency();
            const std::optional<DemoCents> cents = a.contains("amount") ? demoCents(a["amount"]) : std::nullopt;
            if (!cents || *cents <= 0)
                return demoInvalid(r, "amounts", "Введите сумму больше нуля", "Noldan katta summa kiriting");
            // Each currency may appear once, because a currency becomes one sale with one debt,
            // and a payment finds its amount by the currency id alone.
            for (const SaleCurrency& c : out)
                if (c.currencyId == *id)
                    return demoInvalid(r, "amounts", "Валюта указана дважды", "Valyuta ikki marta berilgan");
            out.push_back({*id, *cents, {}});
        }
        const Json payments = body.value("payments", Json::array());
        if (!payments.is_array()) return demoInvalid(r, "payments", "Неверные платежи", "To'lovlar noto'g'ri");
        for (const Json& p : payments) {
            const std::optional<qint64> id = p.is_object() ? demoIdField(p, "currency_id") : std::nullopt;
            // An unreadable id is an empty optional, which equals no currency, so it ends in the
            // same refusal as a currency that is not being sold.
            auto to = std::find_if(out.begin(), out.end(), [&id](const SaleCurrency& c) { return id == c.currencyId; });
            if (to == out.end())
                return demoInvalid(r, "payments", "Платёж в валюте вне продажи", "To'lov sotuvda yo'q valyutada");
            const std::optional<DemoCents> cents = p.contains("amount") ? demoCents(p["amount"]) : std::nullopt;
            const QString type = demoField(p, "payment_type");
            if (!cents || *cents <= 0 || !salesPaymentType(type))
                return demoInvalid(r, "payments", "Неверный платёж", "To'lov noto'g'ri");
            // Several payments may go to one currency, for example part cash and part card. They
            // keep the order sent, and the first one's type becomes the sale's payment type.
            to->payments.push_back({*cents, type});
        }
        return std::nullopt;
    }
    SaleCurrency one;
    const std::optional<DemoCents> base = body.contains("base_amount") ? demoCents(body["base_amount"]) : std::nullopt;
    if (!base || *base <= 0)
        return demoInvalid(r, "base_amount", "Введите сумму больше нуля", "Noldan katta summa kiriting");
    const std::optional<qint64> currency = demoIdField(body, "currency_id");
    if (!currency || !salesDealsIn(shop, *currency)) return badCurrency();
    one.currencyId = *currency;
    one.amount = *base;
    const QString type = demoField(body, "payment_type");
    // With no type, or with "nasiya", paid_amount is not even read and the sale is left without
    // payments.
    if (!type.isEmpty() && type != u"nasiya") {
        if (!salesPaymentType(type))
            return demoInvalid(r, "payment_type", "Неизвестный тип оплаты", "Noma'lum to'lov turi");
        const std::optional<DemoCents> paid =
            body.contains("paid_amount") ? demoCents(body["paid_amount"]) : std::nullopt;
        if (!paid || *paid < 0) return demoInvalid(r, "paid_amount", "Неверная сумма", "Summa noto'g'ri");
        // A paid amount of zero is accepted but adds no payment, so the ledger gets no empty
        // entry. The per-currency form refuses a zero payment instead.
        if (*paid > 0) one.payments.push_back({*paid, type});
    }
    out.push_back(one);
    return std::nullopt;
}

// The base units a sheet line takes off the product's stock.
std::optional<double> salesBaseQuantity(const Json& item) {
    // A result is returned only for a line whose product_id reads. Callers rely on this when they
    // dereference demoIdField(item, "product_id") without a check of their own.
    if (!demoIdField(item, "product_id")) return std::nullopt;
    // A unit line counts by its converted quantity: 2 boxes of 12 take 24 base units. Any other
    // product line is already in base units.
    if (item.contains("product_unit_id") && item.contains("base_quantity")) return salesNumber(item["base_quantity"]);
    return salesNumber(item.value("quantity", Json()));
}

// A sheet line as a line of the client's history: its quantity and unit price when they make
// its sum, else the sum as one piece; and what its goods cost the shop now, from the product's
// cost per base unit when it is kept in the sale's currency.
DemoSaleLine salesHistoryLine(const DemoWorld& w, const DemoWarehouse& warehouse, qint64 shopId, qint64 currencyId,
                              const Json& item) {
    DemoSaleLine l;
    const QString label = demoField(item, "label").trimmed();
    // A line without a label shows its expression instead, so the history has something to name it
    // by.
    l.label = label.isEmpty() ? demoField(item, "expression").trimmed() : label;
    l.unitName = demoField(item, "unit_name_snapshot");
    const DemoCents result = item.contains("result") ? demoCents(item["result"]).value_or(0) : 0;
    const std::optional<double> quantity = salesNumber(item.value("quantity", Json()));
    const std::optional<double> price = salesNumber(item.value("unit_price", Json()));
    // Prices are brought to whole hundredths before the comparison, because the result is in
    // hundredths too.
    const DemoCents priceCents = price ? std::llround(*price * 100) : 0;
    // Quantity and price are kept only when they explain the sum. 3 at 12000 gives 3,600,000
    // hundredths, which matches a result of 36000. Rounding the product absorbs floating-point
    // noise and fractions of a hundredth.
    if (quantity && *quantity > 0 && price && std::llround(*quantity * double(priceCents)) == result) {
        l.quantity = *quantity;
        l.unitPrice = priceCents;
    } else {
        // When the two do not make the sum, say a result of 35000 for 3 at 12000, the line becomes
        // one piece at 35000. The unit name goes as well, since that one piece is not a unit of
        // the product.
        l.quantity = 1;
        l.unitPrice = result;
        l.unitName.clear();
    }
    const std::optional<qint64> productId = demoIdField(item, "product_id");
    const std::optional<DemoStockItem> product =
        productId ? demoStockItem(w, warehouse, shopId, *productId) : std::nullopt;
    const std::optional<double> base = salesBaseQuantity(item);
    // A cost in another currency cannot be set against this sale's amounts, so it is left out. For
    // 24 base units at a cost of 5.5 the line costs 13,200 hundredths.
    if (product && product->cost && product->currencyId == currencyId && base)
        l.cost = std::llround(*base * *product->cost * 100);
    return l;
}

double salesMoney(DemoCents cents) { return double(cents) / 100.0; }

// The debt of the first currency of a sale already recorded against this sheet copy.
const DemoEntry* salesSoldFrom(const DemoWorld& w, qint64 shopId, qint64 sheetId) {
    qint64 firstSale = 0;
    // A sale in two currencies makes two sales on the same sheet, but salesStore puts the receipt
    // on the first alone. Looking for the receipt therefore finds the first currency's sale.
    for (const auto& [id, sale] : w.ledger.data().sales)
        if (sale.shopId == shopId && sale.sheetId == sheetId && !sale.receipt.isEmpty()) firstSale = id;
    if (firstSale == 0) return nullptr;
    // Payments carry the same saleId as the debt, so the debt flag is needed to tell them apart. A
    // cancelled debt is returned too: a sheet whose sale was cancelled still counts as sold.
    for (const auto& [id, e] : w.ledger.data().entries)
        if (e.debt && e.saleId == firstSale) return &e;
    return nullptr;
}

// ---- the receipt's QR link and its Telegram delivery ----

// The sale a debt was recorded for from a sheet; null for any other entry.
const DemoSale* salesSaleOf(const DemoWorld& w, const DemoEntry& e) {
    if (!e.debt || e.saleId == 0) return nullptr;
    const auto it = w.ledger.data().sales.find(e.saleId);
    // A sheetId of 0 marks a sale that was not made from a sheet. Such a sale gets no receipt link
    // and no delivery state.
    return it != w.ledger.data().sales.end() && it->second.sheetId != 0 ? &it->second : nullptr;
}

// The receipt's public token: the same for a debt on every run, and not to be guessed from its id.
// It is the waybill token of the debt's sale, which another shop imports the sale with.
QString salesReceiptToken(const DemoEntry& e) { return demoNakladnoyToken(e.shopId, e.saleId); }

// The path has to match the "n/{token}" route at the end of this code. No slash is added before
// it, so the base URL must end with one.
QString salesReceiptUrl(const FakeServer& server, const DemoEntry& e) {
    return server.baseUrl() + u"n/"_s + salesReceiptToken(e);
}

Json salesDelivery(const char* status, Json reason, Json sentAt, bool canResend) {
    return Json{
        {"status", status}, {"reason", std::move(reason)}, {"sent_at", std::move(sentAt)}, {"can_resend", canResend}};
}

// Where the receipt of this sale stands; null for a walk-in sale, which goes to nobody.
Json salesTelegramDelivery(const DemoWorld& w, const DemoSalesBook& book, const FakeServer& server,
                           const DemoEntry& debt, const DemoSale& sale) {
    if (debt.clientId == 0) return nullptr;
    const DemoTelegramHoldouts holdouts = demoTelegramHoldouts(w, debt.shopId);
    // Checked before the queue, so this client is reported as unreachable whatever the queue
    // holds, and cannot be offered a resend.
    if (debt.clientId == holdouts.notConnected) return salesDelivery("not_sent", "not_connected", nullptr, false);
    const auto queued = book.telegramQueuedAt.constFind(sale.sheetId);
    const auto iso = [](qint64 ms) {
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
    };
    // Without a queue time the answer depends on the client: the waiting one has not been sent the
    // receipt yet, while the others count as sent at the moment of the debt. The debt's time is in
    // seconds, hence the factor of 1000.
    if (queued == book.telegramQueuedAt.constEnd()) {
        if (debt.clientId == holdouts.waiting) return salesDelivery("not_sent", nullptr, nullptr, true);
        return salesDelivery("sent", nullptr, iso(debt.at * 1000), true);
    }
    // Nothing runs in the background to send the message. The state follows from the queue time
    // and the clock at the moment of asking: queued before this time, sent from it on.
    const qint64 sentAt = *queued + demoTelegramSendMs;
    if (server.clock().nowMs() < sentAt) return salesDelivery("queued", nullptr, nullptr, false);
    return salesDelivery("sent", nullptr, iso(sentAt), true);
}

// A debt's details, and for a sale its receipt's link and Telegram delivery.
Json salesDebtDetails(const DemoWorld& w, const DemoSalesBook& book, const FakeServer& server, const DemoEntry& e) {
    // Starts from the details shared by all entries and adds the two receipt fields only for a
    // debt that came from a sheet, so other debts keep their plain shape.
    Json data = demoEntryDetails(w, server, e);
    if (const DemoSale* sale = salesSaleOf(w, e)) {
        data["qr_url"] = salesReceiptUrl(server, e).toStdString();
        data["telegram_delivery"] = salesTelegramDelivery(w, book, server, e, *sale);
    }
    return data;
}

// The receipt of a sale's debt as the program reads it; none when the record does not read.
std::optional<ReceiptData> salesReceiptOf(const DemoWorld& w, const DemoSalesBook& book, const FakeServer& server,
                                          const DemoEntry& e) {
    try {
        return ReceiptData::fromDebtJson(salesDebtDetails(w, book, server, e));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Reply salesWaybill(const Request& r, const ReceiptData& receipt, const QString& format, const QString& language) {
    // Every format other than "png" becomes a PDF, so the caller has to turn away unknown formats
    // first.
    const bool png = format == u"png";
    const QByteArray bytes = png ? demoNakladnoyPng(receipt, language) : demoNakladnoyPdf(receipt, language);
    // The renderers report a failure as empty bytes, which would otherwise go out as a successful
    // but unreadable document.
    if (bytes.isEmpty())
        return demoMessage(r, 500, "Не удалось сформировать накладную", "Nakladnoyni tayyorlab bo'lmadi");
    return Reply::text(200, bytes, png ? "image/png" : "application/pdf");
}

// The answer to a sale, used both when it is recorded and when a retry finds it already recorded.
// The details are built afresh each time, so a retry gets the same debt_id but possibly a later
// delivery state.
Reply salesRecorded(const Request& r, const DemoWorld& w, const DemoSalesBook& book, const FakeServer& server,
                    const DemoEntry& debt) {
    Json data = salesDebtDetails(w, book, server, debt);
    data["debt_id"] = debt.id;
    return Reply::json(200, Json{{"message", demoText(r, "Продажа записана", "Sotuv yozildi")}, {"data", data}});
}

// Records a sale against a sheet copy: per currency, a debt of its amount and the payments made
// now against it, on the client's ledger (a walk-in sale, fully paid, has no client), and takes
// the sold quantities off the stock. A copy already sold answers its sale again, so a retry
// after a lost answer never records the sale twice.
Reply salesStore(DemoWorld& w, const FakeServer& server, DemoSalesBook& book, DemoWarehouse& warehouse, DemoShop& shop,
                 const Request& r, qint64 user) {
    if (auto denied = demoDenied(r, shop, "add-debt")) return *denied;
    const Json body = r.json();
    const std::optional<qint64> sheetId = demoIdField(body, "sales_calc_list_id");
    const auto sheetIt = sheetId ? book.sheets.constFind(*sheetId) : book.sheets.constEnd();
    if (sheetIt == book.sheets.constEnd() || sheetIt->shopId != shop.id)
        return demoInvalid(r, "sales_calc_list_id", "Лист продажи не найден", "Sotuv varag'i topilmadi");
    // This comes before the rest of the body is looked at. A retry is answered even if the client
    // has been blocked since, or the deadline has passed in the meantime.
    if (const DemoEntry* sold = salesSoldFrom(w, shop.id, *sheetId)) return salesRecorded(r, w, book, server, *sold);
    const DemoSalesSheet sheet = *sheetIt;

    // Null from here on means a walk-in sale. A client id that was sent but is not found is an
    // error and does not turn into a walk-in sale.
    const DemoClient* client = nullptr;
    if (body.contains("client_id") && !body["client_id"].is_null()) {
        const std::optional<qint64> clientId = demoIdField(body, "client_id");
        client = clientId ? w.ledger.client(shop.id, *clientId) : nullptr;
        if (!client) return demoInvalid(r, "client_id", "Клиент не найден", "Mijoz topilmadi");
        if (client->blocked)
            return demoMessage(r, 422, "Клиент заблокирован: продажа не записана", "Mijoz bloklangan: sotuv yozilmadi");
    }
    QList<SaleCurrency> currencies;
    // All the checks, this one included, run before the first write to the ledger or the stock, so
    // a refused sale leaves nothing behind.
    if (auto error = salesCurrenciesOf(r, shop, body, currencies)) return *error;
    // A walk-in buyer has no ledger to owe on, so each currency must be covered in full. Paying
    // more in one does not make up for another.
    if (!client)
        for (const SaleCurrency& c : currencies)
            if (c.paid() < c.amount)
                return demoInvalid(r, "client_id", "Для продажи в долг выберите клиента",
                                   "Qarzga sotish uchun mijozni tanlang");
    // An empty deadline means a debt without a due date. Today's date is still accepted.
    std::optional<QDate> due;
    if (const QString deadline = demoField(body, "deadline").trimmed(); !deadline.isEmpty()) {
        const QDate day = QDate::fromString(deadline, Qt::ISODate);
        if (!day.isValid()) return demoInvalid(r, "deadline", "Неверная дата срока", "Muddat sanasi noto'g'ri");
        if (day < w.ledger.today())
            return demoInvalid(r, "deadline", "Срок не может быть в прошлом",
                               "Muddat o'tgan sana bo'lishi mumkin emas");
        due = day;
    }

    // In the ledger, 0 stands for the walk-in buyer. The delivery, last-sale and resend code test
    // for this value.
    const qint64 clientId = client ? client->id : 0;
    const qint64 now = salesNow(w);
    const QString seller = w.users.value(user).name;
    const QString note = demoField(body, "description").trimmed().left(1000);
    const qint64 firstCurrency = currencies.first().currencyId;
    // The balances have to be read now, because the entries added below change them and the
    // receipt needs the state before the sale.
    QHash<qint64, DemoCents> before;
    for (const SaleCurrency& c : currencies)
        before.insert(c.currencyId, client ? w.ledger.totals(clientId).byCurrency.value(c.currencyId).balance() : 0);

    // The receipt gets its own copy of the lines, each with its currency's code. salesSoldLines
    // later uses that code to find which of the sale's currencies a line belongs to.
    Json items = Json::array();
    for (const Json& item : sheet.items) {
        Json line = item;
        // A line that names no currency belongs to the first currency of the sale. The same rule
        // applies when the lines are divided among the sales below and again in salesEdit.
        const qint64 currency = demoIdField(item, "currency_id").value_or(firstCurrency);
        line["currency_code"] = demoCurrencyCode(currency);
        items.push_back(line);
    }

    // Read before the loop uses the counter up. If it is 12 and two currencies are sold, the sales
    // are 12 and 13, both are named "Sotuv #12", and the receipt goes on 12.
    const qint64 firstSaleId = w.ledger.data().nextSaleId;
    qint64 firstDebtId = 0;
    Json totals = Json::array();
    Json balances = Json::array();
    for (const SaleCurrency& c : currencies) {
        DemoSale sale;
        sale.id = w.ledger.changeClient(clientId).nextSaleId++;
        sale.shopId = shop.id;
        sale.clientId = clientId;
        sale.currencyId = c.currencyId;
        sale.name = u"Sotuv #"_s + QString::number(firstSaleId);
        // The lines keep the sheet's order within each currency. salesSoldLines counts on this
        // when it pairs the n-th receipt line of a currency with the n-th line of its sale.
        for (const Json& item : sheet.items)
            if (demoIdField(item, "currency_id").value_or(firstCurrency) == c.currencyId)
                sale.lines.push_back(salesHistoryLine(w, warehouse, shop.id, c.currencyId, item));
        sale.paid = c.paid();
        // Just the first payment's type is kept on the sale; the entries below hold each payment's
        // own. An empty type means nothing was paid and shows as "nasiya" on the receipt.
        sale.paymentType = c.payments.isEmpty() ? QString() : c.payments.first().type;
        sale.at = now;
        // Ties the sale to its sheet. The check for a sheet already sold, the delivery state and
        // the return of goods all go through this id.
        sale.sheetId = *sheetId;
        w.ledger.changeClient(clientId).sales[sale.id] = sale;

        DemoEntry debt;
        debt.shopId = shop.id;
        debt.clientId = clientId;
        debt.currencyId = c.currencyId;
        debt.amount = c.amount;
        debt.at = now;
        debt.due = due;
        debt.note = note;
        debt.saleId = sale.id;
        debt.sellerName = seller;
        // The debt goes in before its payments, because each payment must name the id the ledger
        // gives it.
        const qint64 debtId = w.ledger.addEntry(debt).id;
        // The first currency's debt stands for the whole sale in the answer, as it does in
        // salesSoldFrom.
        if (firstDebtId == 0) firstDebtId = debtId;
        for (const SalePayment& p : c.payments) {
            // A payment starts as a copy of the debt and so shares its shop, client, currency,
            // time, note, seller and sale. Then it stops being a debt, loses the due date and
            // points back at the debt it pays.
            DemoEntry paid = debt;
            paid.id = 0;
            paid.debt = false;
            paid.due.reset();
            paid.amount = p.amount;
            paid.paysDebt = debtId;
            paid.paymentType = p.type;
            w.ledger.addEntry(paid);
        }
        const char* code = demoCurrencyCode(c.currencyId);
        totals.push_back(Json{{"currency_id", c.currencyId}, {"currency_code", code}, {"amount", demoMoney(c.amount)}});
        // A receipt states what the client owes, a debt positive; the ledger keeps it negative.
        if (client) {
            // The ledger's sign is turned here. A client owing 50 has was at -5000; buying for 120
            // and paying 20 gives 12000 - 2000 + 5000, so the receipt says 50 before and 150
            // after.
            const DemoCents was = before.value(c.currencyId);
            balances.push_back(Json{
                {"currency_code", code},
                {"before", salesMoney(-was)},
                {"after", salesMoney(c.amount - c.paid() - was)},
                {"paid_amount", salesMoney(c.paid())},
                {"payment_type", sale.paymentType.isEmpty() ? std::string("nasiya") : sale.paymentType.toStdString()}});
        }
    }

    const SaleCurrency& first = currencies.first();
    // The receipt is a frozen picture of the sale, so later changes to the shop's or the client's
    // name do not alter it. The fields outside the lists speak for the first currency; totals and
    // client_balances cover them all.
    Json receipt{
        {"sales_calc_list_id", *sheetId},
        {"sales_calc_list",
         {{"id", *sheetId},
          {"name", (u"Sotuv #"_s + QString::number(firstSaleId)).toStdString()},
          {"items", items},
          {"totals", totals},
          {"client_balances", balances}}},
        {"paid_amount", salesMoney(first.paid())},
        {"payment_type", first.payments.isEmpty() ? std::string("nasiya") : first.payments.first().type.toStdString()},
        {"shop", {{"id", shop.id}, {"name", shop.name.toStdString()}, {"phone_number", shop.phone.toStdString()}}},
        {"created_by", {{"id", user}, {"name", seller.toStdString()}}},
        // Another shop receives the sale into its warehouse with it.
        {"nakladnoy_token", demoNakladnoyToken(shop.id, firstSaleId).toStdString()}};
    if (client) {
        const DemoCents was = before.value(first.currencyId);
        receipt["client_balance_before"] = salesMoney(-was);
        receipt["client_balance_after"] = salesMoney(first.amount - first.paid() - was);
        receipt["client"] = Json{
            {"id", client->id}, {"name", client->name.toStdString()}, {"phone_number", client->phone.toStdString()}};
    } else {
        receipt["client"] = Json{{"id", 0}, {"name", "Umumiy mijoz"}, {"is_walk_in", true}};
    }
    // Stored once the sales and entries exist, and on the first sale alone. A filled receipt is
    // what marks the sheet as sold for salesSoldFrom, so without it a retry would record the sale
    // again.
    w.ledger.changeClient(clientId).sales[firstSaleId].receipt = QByteArray::fromStdString(receipt.dump());
    if (client) {
        DemoClient& c = w.ledger.changeClient(clientId).clients[clientId];
        c.lastPurchaseAt = now;
        c.updatedAt = now;
    }
    // Lines without a product, or with a quantity that does not read, take nothing from the stock.
    // The history lines were built earlier, so their costs come from the stock as it was before
    // this sale.
    for (const Json& item : sheet.items)
        if (const std::optional<double> base = salesBaseQuantity(item))
            demoTakeFromStock(warehouse, shop.id, *demoIdField(item, "product_id"), *base);
    // The two held-out clients get no queue time. For the waiting one that absence is what
    // salesTelegramDelivery reports as not sent but open to a resend.
    const DemoTelegramHoldouts holdouts = demoTelegramHoldouts(w, shop.id);
    if (client && clientId != holdouts.notConnected && clientId != holdouts.waiting)
        book.telegramQueuedAt.insert(*sheetId, server.clock().nowMs());
    return salesRecorded(r, w, book, server, *w.ledger.entry(firstDebtId));
}

// ---- the calculator's sheet list, names and product suggestions ----

// The latest sale made from this sheet: sold itself, or sold as a copy made from it (what a
// checkout sells).
Json salesLastSale(const DemoWorld& w, const DemoSalesBook& book, const DemoSalesSheet& sheet) {
    // Among all candidates the debt with the highest id wins, so the result does not depend on the
    // order in which the hash yields the copies.
    const DemoEntry* latest = nullptr;
    const auto consider = [&latest](const DemoEntry* e) {
        if (e && (!latest || e->id > latest->id)) latest = e;
    };
    consider(salesSoldFrom(w, sheet.shopId, sheet.id));
    // Only direct copies count. A sale from a copy of a copy marks that middle copy, not this
    // sheet.
    for (const DemoSalesSheet& copy : book.sheets)
        if (copy.sourceId == sheet.id) consider(salesSoldFrom(w, sheet.shopId, copy.id));
    // The seeded debt is a fallback for a demo sheet with no recorded sale. Once the sheet or a
    // copy is really sold, that sale takes its place.
    if (!latest && sheet.seededDebtId) latest = w.ledger.entry(*sheet.seededDebtId);
    if (!latest) return nullptr;
    Json mark{{"debt_id", latest->id}, {"reference", "#" + std::to_string(latest->id)}};
    // A walk-in sale has client id 0 and gets neither client field. A client missing from the
    // ledger still gets the id, without a name.
    if (latest->clientId) {
        mark["client_id"] = latest->clientId;
        if (const DemoClient* client = w.ledger.client(sheet.shopId, latest->clientId))
            mark["client_name"] = client->name.toStdString();
    }
    return mark;
}

// Builds a line in the shape the calculator sends, with no product. A caller that wants a product
// line adds product_id and quantity itself.
Json salesSeedLine(qint64 id, qint64 position, const QString& label, const QString& expression, double result,
                   std::optional<qint64> currencyId) {
    return Json{{"id", id},
                {"expression", expression.toStdString()},
                {"label", label.toStdString()},
                {"result", result},
                {"position", position},
                {"currency_id", currencyId ? Json(*currencyId) : Json()}};
}

// The demo's first sheets: one sold weeks ago, one in two currencies, and a fresh empty one.
void salesSeedSheets(DemoSalesBook& book, DemoWorld& w, DemoWarehouse& warehouse, qint64 shopId) {
    const qint64 now = salesNow(w);
    // Each sheet takes its id through salesNewSheetId, so the seeded ones also stay clear of the
    // sales in the ledger. A null name leaves the sheet unnamed, which differs from an empty name.
    const auto sheet = [&](const char* name, qint64 daysAgo) {
        DemoSalesSheet s;
        s.id = salesNewSheetId(w, book);
        s.shopId = shopId;
        if (name) s.name = QString::fromUtf8(name);
        // Both times are set back together, so a list request for the last 30 days leaves out the
        // sheet from 40 days ago and keeps the one from 2 days ago.
        s.createdAt = s.updatedAt = now - daysAgo * 86400;
        return s;
    };

    DemoSalesSheet sold = sheet("Bozor", 40);
    sold.items.push_back(salesSeedLine(book.nextItemId++, 0, u"Olma"_s, u"12000*3"_s, 36000, demoSumId));
    sold.items.push_back(salesSeedLine(book.nextItemId++, 1, QString(), u"2500*2"_s, 5000, demoSumId));
    const QList<DemoSaleProduct> products = demoSaleProducts(warehouse, shopId);
    // The product line depends on what the warehouse holds. With no products the sheet simply
    // keeps its two plain lines. A price of 15000 gives the expression "2*15000" and the result
    // 30000.
    if (!products.isEmpty()) {
        const DemoSaleProduct& p = products.first();
        const Json record = demoProductRecord(w, warehouse, p.id);
        const double price = p.price.toDouble();
        Json line = salesSeedLine(book.nextItemId++, 2, QString::fromStdString(record.value("name", std::string())),
                                  u"2*"_s + QString::number(price, 'f', 0), 2 * price, p.currencyId);
        line["product_id"] = p.id;
        line["quantity"] = 2;
        sold.items.push_back(std::move(line));
    }
    // Links the sheet to an existing live debt of a named client, the last one this loop meets.
    // The sheet then shows as sold although no sale was recorded on it; with no such debt it stays
    // unsold.
    for (const auto& [id, e] : w.ledger.data().entries)
        if (e.shopId == shopId && e.debt && !e.cancelled && e.clientId) sold.seededDebtId = id;
    book.sheets.insert(sold.id, sold);

    DemoSalesSheet mixed = sheet("Ulgurji", 2);
    mixed.items.push_back(salesSeedLine(book.nextItemId++, 0, u"Choy"_s, u"3*15000"_s, 45000, demoSumId));
    mixed.items.push_back(salesSeedLine(book.nextItemId++, 1, u"Telefon"_s, u"150.5"_s, 150.5, demoDollarId));
    book.sheets.insert(mixed.id, mixed);

    const DemoSalesSheet fresh = sheet(nullptr, 0);
    book.sheets.insert(fresh.id, fresh);
}

// ---- a recorded sale corrected ----

// Rewrites the lines of the sale recorded against this sheet copy, its sales' lines and totals
// and its receipt, and moves the stock by the difference; with "sync_client_transaction" (true
// unless sent false) also each currency's debt, so the client's balance follows.
Reply salesEdit(DemoWorld& w, DemoSalesBook& book, DemoWarehouse& warehouse, DemoShop& shop, const Request& r) {
    if (auto denied = demoDenied(r, shop, "add-debt")) return *denied;
    DemoSalesSheet* sheet = salesSheetOf(book, shop, r);
    if (!sheet) return salesNoSheet(r);
    // One id per currency sold from this sheet. Ids are kept rather than pointers, because the
    // sales are written to further down.
    std::vector<qint64> saleIds;
    for (const auto& [id, sale] : w.ledger.data().sales)
        if (sale.shopId == shop.id && sale.sheetId == sheet->id) saleIds.push_back(id);
    if (saleIds.empty()) return demoMessage(r, 404, "Продажа не найдена", "Sotuv topilmadi");
    // Each currency has one sale, so this map also tells which currencies the edited lines may
    // use.
    QHash<qint64, qint64> saleOfCurrency;
    for (qint64 id : saleIds) saleOfCurrency.insert(w.ledger.data().sales.at(id).currencyId, id);
    const qint64 firstCurrency = w.ledger.data().sales.at(saleIds.front()).currencyId;
    // One cancelled currency is enough to refuse the edit. Its goods have already gone back to the
    // stock, and giving the old lines back again below would count them twice.
    for (const auto& [id, e] : w.ledger.data().entries)
        if (e.debt && e.cancelled && std::find(saleIds.begin(), saleIds.end(), e.saleId) != saleIds.end())
            return demoMessage(r, 422, "Продажа отменена", "Sotuv bekor qilingan");

    const Json body = r.json();
    if (!body.is_object()) return demoInvalid(r, "items", "Строки не переданы", "Qatorlar yuborilmadi");
    // A missing flag means true. A value that is not a boolean is refused rather than guessed at,
    // because it decides whether the client's debt changes.
    const Json sync = body.value("sync_client_transaction", Json(true));
    if (!sync.is_boolean()) return demoInvalid(r, "sync_client_transaction", "Неверное значение", "Qiymat noto'g'ri");
    // An empty list is refused too, so an edit cannot leave a sale without lines.
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array() || items->empty())
        return demoInvalid(r, "items", "Строки не переданы", "Qatorlar yuborilmadi");
    // The map puts the lines in order and exposes duplicates in one go: positions 5, 0 and 2 are
    // stored as 0, 2, 5, and a second 2 is refused. The whole loop runs before any change, so a
    // bad line leaves the sale as it was.
    std::map<qint64, Json> byPosition;
    for (std::size_t i = 0; i < items->size(); ++i) {
        const Json& sent = (*items)[i];
        const std::string field = "items." + std::to_string(i);
        // Names the exact field at fault by the index in the request, not by position: a bad
        // quantity in the fourth line sent is "items.3.quantity".
        const auto bad = [&](const char* key) {
            return demoInvalid(r, (field + "." + key).c_str(), "Неверная строка", "Qator noto'g'ri");
        };
        if (!sent.is_object()) return demoInvalid(r, field.c_str(), "Неверная строка", "Qator noto'g'ri");
        if (demoField(sent, "expression").trimmed().isEmpty()) return bad("expression");
        const Json label = sent.value("label", Json());
        if (!label.is_null() && !label.is_string()) return bad("label");
        const Json result = sent.value("result", Json());
        // Zero is allowed, for a line given away. Negative values are not, since the results add
        // up to the debt.
        if (!result.is_number() || !std::isfinite(result.get<double>()) || result.get<double>() < 0)
            return bad("result");
        const Json position = sent.value("position", Json());
        if (!position.is_number_integer() || position.get<qint64>() < 0 || byPosition.count(position.get<qint64>()))
            return bad("position");
        if (sent.contains("product_id") && !demoIdField(sent, "product_id")) return bad("product_id");
        if (sent.contains("quantity")) {
            const std::optional<double> q = salesNumber(sent["quantity"]);
            // Written as a negated comparison so that a text quantity of "nan", which compares
            // false with everything, is refused as well.
            if (!q || !(*q > 0)) return bad("quantity");
        }
        if (sent.contains("currency_id")) {
            const std::optional<qint64> currency = demoIdField(sent, "currency_id");
            // A line may move between the currencies already sold but cannot bring in a new one,
            // as there would be no sale or debt to carry it.
            if (!currency || !saleOfCurrency.contains(*currency)) return bad("currency_id");
        }
        byPosition[position.get<qint64>()] = sent;
    }

    // Each line keeps its id; the stock gets back what the old lines took and gives what the new take.
    Json stored = Json::array();
    std::size_t at = 0;
    for (const auto& [position, sent] : byPosition) {
        Json line = sent;
        // Ids are matched by place, and an id in the request is ignored. The second line in order
        // takes the id of the second old line, extra lines get fresh ids, and ids of dropped lines
        // are not used again.
        line["id"] = at < sheet->items.size() ? sheet->items[at].value("id", Json()) : Json();
        if (line["id"].is_null()) line["id"] = book.nextItemId++;
        stored.push_back(std::move(line));
        ++at;
    }
    // A negative amount puts goods back. This must run while the sheet still holds the old lines:
    // a line going from 5 pieces to 3 returns 5 and takes 3, so the stock gains 2.
    for (const Json& item : sheet->items)
        if (const std::optional<double> base = salesBaseQuantity(item))
            demoTakeFromStock(warehouse, shop.id, *demoIdField(item, "product_id"), -*base);
    for (const Json& item : stored)
        if (const std::optional<double> base = salesBaseQuantity(item))
            demoTakeFromStock(warehouse, shop.id, *demoIdField(item, "product_id"), *base);
    sheet->items = stored;
    sheet->updatedAt = salesNow(w);

    QHash<qint64, DemoCents> totals;
    Json receiptItems = Json::array();
    for (const Json& item : stored) {
        const qint64 currency = demoIdField(item, "currency_id").value_or(firstCurrency);
        // Each result is rounded to hundredths before it is added, so 150.5 counts as 15050 and
        // the totals stay whole numbers.
        totals[currency] += std::llround(item["result"].get<double>() * 100);
        Json line = item;
        line["currency_code"] = demoCurrencyCode(currency);
        receiptItems.push_back(std::move(line));
    }
    const bool syncClient = sync.get<bool>();
    for (qint64 id : saleIds) {
        DemoSale& sale = w.ledger.changeClient(w.ledger.data().sales.at(id).clientId).sales[id];
        // The lines are rebuilt whether or not the client's debt follows. Costs are looked up
        // again too, so they are the product's costs at the time of the edit.
        sale.lines.clear();
        for (const Json& item : stored)
            if (demoIdField(item, "currency_id").value_or(firstCurrency) == sale.currencyId)
                sale.lines.push_back(salesHistoryLine(w, warehouse, shop.id, sale.currencyId, item));
        if (!syncClient) continue;
        // The ids are gathered first so that the entries are not written to while the loop is
        // still walking them.
        std::vector<qint64> debts;
        for (const auto& [entryId, e] : w.ledger.data().entries)
            if (e.debt && e.saleId == id) debts.push_back(entryId);
        // Only debts are rewritten; payments keep their amounts. A currency left without lines has
        // no total, so its debt becomes 0.
        for (qint64 entryId : debts)
            w.ledger.changeClient(sale.clientId).entries[entryId].amount = totals.value(sale.currencyId);
    }

    // The receipt, frozen on the sale of the first currency, shows the new lines and totals, and
    // the balance after the sale as it now stands.
    qint64 keeper = saleIds.front();
    // The receipt sits on one of the sales, so the one that holds it is looked up. If none does,
    // the first sale stands in and the empty receipt is passed over below.
    for (qint64 id : saleIds)
        if (!w.ledger.data().sales.at(id).receipt.isEmpty()) keeper = id;
    DemoSale& first = w.ledger.changeClient(w.ledger.data().sales.at(keeper).clientId).sales[keeper];
    // Parsing is asked not to throw. A receipt that does not parse is left untouched, while the
    // changes already made to the lines, stock and debts stand.
    Json receipt = Json::parse(first.receipt.begin(), first.receipt.end(), nullptr, false);
    if (receipt.is_object()) {
        Json& list = receipt["sales_calc_list"];
        list["items"] = receiptItems;
        if (list.contains("totals") && list["totals"].is_array())
            for (Json& t : list["totals"])
                if (const std::optional<qint64> currency = demoIdField(t, "currency_id"))
                    t["amount"] = demoMoney(totals.value(*currency));
        receipt["base_amount"] = demoMoney(totals.value(first.currencyId));
        receipt["amount"] = demoMoney(totals.value(first.currencyId));
        if (syncClient) {
            // Receipts count a debt as positive, so the balance after is before, minus paid, plus
            // the new total: 50 - 20 + 90 = 120. If before is not a number the result is null.
            const auto afterOf = [&](const Json& before, qint64 currency, DemoCents paid) -> Json {
                if (!before.is_number()) return nullptr;
                return before.get<double>() - salesMoney(paid) + salesMoney(totals.value(currency));
            };
            // Skipped when the debts were not synced, as the client's balance has then not moved
            // and the old figures still hold.
            if (receipt.contains("client_balance_before"))
                receipt["client_balance_after"] =
                    afterOf(receipt["client_balance_before"], first.currencyId, first.paid);
            if (list.contains("client_balances") && list["client_balances"].is_array())
                for (Json& b : list["client_balances"]) {
                    // These balance rows carry a currency code and no id, so each is matched to
                    // its sale by code.
                    const QString code = demoField(b, "currency_code");
                    for (qint64 id : saleIds) {
                        const DemoSale& sale = w.ledger.data().sales.at(id);
                        if (code == QLatin1StringView(demoCurrencyCode(sale.currencyId)))
                            b["after"] = afterOf(b.value("before", Json()), sale.currencyId, sale.paid);
                    }
                }
        }
        first.receipt = QByteArray::fromStdString(receipt.dump());
    }
    return Reply::json(200, Json{{"message", demoText(r, "Продажа изменена", "Sotuv o'zgartirildi")},
                                 {"data", salesSheetJson(*sheet)}});
}

// ---- what the till's sales took from the stock ----

// A line of a product that a till's sale sold, with the sale of the line's currency.
struct SoldLine {
    // Points into the ledger's sales, so a SoldLine is for use at once and must not be kept while
    // sales are added or removed.
    const DemoSale* sale = nullptr;
    Json item;
    qsizetype line = -1;  // its line among the sale's lines; -1: none
};

// The lines a sale from a sheet sold, read from its receipt, those of one currency when given.
QList<SoldLine> salesSoldLines(const DemoWorld& w, const DemoSale& keeper, std::optional<qint64> currencyId = {}) {
    // Works from the receipt alone and needs no sheet in the book, so it still answers after the
    // sheet has been deleted. A receipt that is empty, does not parse or has another shape gives
    // an empty list.
    QList<SoldLine> out;
    const Json receipt = Json::parse(keeper.receipt.begin(), keeper.receipt.end(), nullptr, false);
    if (!receipt.is_object() || !receipt.value("sales_calc_list", Json()).is_object()) return out;
    const Json items = receipt["sales_calc_list"].value("items", Json::array());
    if (!items.is_array()) return out;
    // Receipt lines know their currency by code, so the sales made from this sheet are keyed by
    // code as well.
    QHash<QString, const DemoSale*> saleOf;
    for (const auto& [id, sale] : w.ledger.data().sales)
        if (sale.shopId == keeper.shopId && sale.sheetId == keeper.sheetId)
            saleOf.insert(QString::fromLatin1(demoCurrencyCode(sale.currencyId)), &sale);
    QHash<QString, qsizetype> lineOf;
    for (const Json& item : items) {
        if (!item.is_object()) continue;
        const QString code = demoField(item, "currency_code");
        // Lines are counted separately per currency because each sale holds just its own. For
        // codes A, B, A the places are 0, 0 and 1. Other filters come later and do not disturb the
        // count.
        const qsizetype line = lineOf[code]++;
        const DemoSale* sale = saleOf.value(code);
        // A line whose currency has no sale on this sheet is dropped, as there is nothing to
        // attribute it to.
        if (!sale || (currencyId && sale->currencyId != *currencyId)) continue;
        out << SoldLine{sale, item, line < sale->lines.size() ? line : -1};
    }
    return out;
}

// A sale whose debt was cancelled is undone.
bool salesCancelled(const DemoWorld& w, const DemoSale& sale) {
    // The sale itself has no cancelled mark, so the answer is that of its debt. A sale for which
    // no debt is found counts as standing.
    for (const qint64 id : w.ledger.entriesOf(sale.clientId))
        if (const DemoEntry* e = w.ledger.entry(id); e && e->debt && e->saleId == sale.id) return e->cancelled;
    return false;
}

// A product's movements from the till's sales.
void salesStockMovements(const DemoWorld& w, const DemoWarehouse& warehouse, qint64 shopId, qint64 productId,
                         QList<DemoStockMovement>& out) {
    const std::optional<DemoStockItem> product = demoStockItem(w, warehouse, shopId, productId);
    if (!product) return;
    for (const auto& [id, keeper] : w.ledger.data().sales) {
        // Going through the receipt holders visits each sheet's sale once. The other currencies'
        // sales have no receipt and are reached through salesSoldLines; taking them here too would
        // double the movements.
        if (keeper.shopId != shopId || keeper.sheetId == 0 || keeper.receipt.isEmpty()) continue;
        for (const SoldLine& sold : salesSoldLines(w, keeper)) {
            if (demoIdField(sold.item, "product_id") != productId) continue;
            const std::optional<double> base = salesBaseQuantity(sold.item);
            if (!base) continue;
            const DemoSale& sale = *sold.sale;
            DemoStockMovement m;
            // Each sale gets a block of 1000 ids: the first line of sale 7 is 3,000,007,001. A
            // line with no match among the sale's lines has -1 and so lands on the block's own
            // number, 3,000,007,000.
            m.id = demoSaleMovementIds + sale.id * 1000 + sold.line + 1;
            m.tab = u"sale"_s;
            m.sourceType = u"sale"_s;
            // Negative because the goods leave the stock. The quantity is in base units, whatever
            // unit was sold.
            m.quantity = -*base;
            m.cancelled = salesCancelled(w, sale);
            m.at = sale.at;
            // Price and profit are given only when the product is kept in the sale's currency and
            // the line was matched, since otherwise the figures could not be compared.
            if (sale.currencyId == product->currencyId && sold.line >= 0) {
                const DemoSaleLine& l = sale.lines[sold.line];
                // The price is per base unit: 3,600,000 hundredths for 24 units is 150,000
                // hundredths each, so 1500. A zero quantity would divide by zero and gets no
                // price.
                if (*base > 0) m.unitPrice = std::round(double(l.amount()) / *base) / 100;
                // A cost of 0 means it was not known when the line was built, so no profit is
                // claimed. An amount of 36000 with a cost of 24000 gives 12000.
                if (l.cost > 0) m.profit = double(l.amount() - l.cost) / 100;
            }
            if (const DemoClient* client = sale.clientId ? w.ledger.client(shopId, sale.clientId) : nullptr) {
                m.clientName = client->name;
                m.clientPhone = client->phone;
            }
            out << m;
        }
    }
}

}  // namespace

// Picks the shop's second and third client, in the ledger's order, to play the special Telegram
// cases. Nothing is stored, so the choice is worked out anew on each call. A shop with fewer
// clients leaves the missing ones at their default.
DemoTelegramHoldouts demoTelegramHoldouts(const DemoWorld& w, qint64 shopId) {
    DemoTelegramHoldouts holdouts;
    int seen = 0;
    for (const auto& [id, c] : w.ledger.data().clients) {
        if (c.shopId != shopId) continue;
        ++seen;
        if (seen == 2) holdouts.notConnected = id;
        if (seen == 3) {
            holdouts.waiting = id;
            break;
        }
    }
    return holdouts;
}

// Wires the sales into the kit. The handlers share one book through the shared pointer, which
// therefore lives as long as any of them does.
void installDemoSales(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse, bool seededSheets) {
    auto book = std::make_shared<DemoSalesBook>();
    if (seededSheets) salesSeedSheets(*book, kit.world(), *warehouse, demoOwnedShopId);
    // Loading assigns into the existing book instead of replacing the pointer, so the handlers see
    // the restored sheets and the seeded ones are gone. If reading throws, the assignment does not
    // happen and the book stays as it was.
    kit.world().keepPart(
        u"sales_sheets"_s, [book] { return salesBookJson(*book); },
        [book](const Json& j) { *book = salesBookFrom(j); });
    // This callback holds plain pointers, so the warehouse and the world must outlive it.
    demoAddStockSource(*warehouse, [warehouse = warehouse.get(), world = &kit.world()](
                                       qint64 shopId, qint64 productId, const QString&, QList<DemoStockMovement>& out) {
        salesStockMovements(*world, *warehouse, shopId, productId, out);
    });
    // A cancelled sale gives its goods back.
    kit.world().onCancelled([warehouse](DemoWorld& w, const DemoEntry& e) {
        if (!e.debt || e.saleId == 0) return;
        const auto sale = w.ledger.data().sales.find(e.saleId);
        if (sale == w.ledger.data().sales.end() || sale->second.sheetId == 0) return;
        // The cancelled debt may belong to a sale that has no receipt, so the one that holds it is
        // found through the shared sheet id. Just the lines in the debt's currency go back; the
        // sale's other currency stands until its own debt is cancelled.
        for (const auto& [id, keeper] : w.ledger.data().sales)
            if (keeper.shopId == e.shopId && keeper.sheetId == sale->second.sheetId && !keeper.receipt.isEmpty())
                for (const SoldLine& sold : salesSoldLines(w, keeper, e.currencyId))
                    if (const std::optional<double> base = salesBaseQuantity(sold.item))
                        demoTakeFromStock(*warehouse, e.shopId, *demoIdField(sold.item, "product_id"), -*base);
    });
    const QString lists = u"api/mobile/shops/{shopId}/sales-calc-lists"_s;
    kit.inShop("POST", lists, [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        if (auto denied = demoDenied(r, shop, "add-debt")) return *denied;
        DemoSalesSheet sheet;
        sheet.id = salesNewSheetId(w, *book);
        sheet.shopId = shop.id;
        // The body is optional. Without an object, or without a text name, the sheet is created
        // unnamed.
        const Json body = r.json();
        if (body.is_object() && body.value("name", Json()).is_string())
            sheet.name = QString::fromStdString(body["name"].get<std::string>());
        sheet.createdAt = sheet.updatedAt = salesNow(w);
        book->sheets.insert(sheet.id, sheet);
        return Reply::json(201, Json{{"data", salesSheetJson(sheet)}});
    });
    // The shop's sheets, oldest first, those changed in the last "days" days when it is above 0,
    // each with the sale made from it: a checkout that lost its answer finds out this way whether
    // its copy was sold, and the calculator marks the sheet it sold.
    kit.inShop("GET", lists, [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        // A missing or unreadable value gives 0, and 0 or less means no time limit. With 30 the
        // sheet must have changed within the last 2,592,000 seconds.
        const int days = r.queryValue(u"days"_s).toInt();
        const qint64 since = days > 0 ? salesNow(w) - qint64(days) * 86400 : 0;
        QList<const DemoSalesSheet*> own;
        for (const DemoSalesSheet& sheet : std::as_const(book->sheets))
            if (sheet.shopId == shop.id && (days <= 0 || sheet.updatedAt >= since)) own << &sheet;
        // The hash has no order of its own, and ids rise as sheets are made, so sorting by id puts
        // the oldest first.
        std::sort(own.begin(), own.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
        Json data = Json::array();
        for (const DemoSalesSheet* sheet : own) {
            Json json = salesSheetJson(*sheet);
            json["last_sale"] = salesLastSale(w, *book, *sheet);
            data.push_back(std::move(json));
        }
        return Reply::json(200, Json{{"data", data}});
    });
    // A copy once sold is the record of that sale: its lines stay as they were sold. The sheet
    // it was copied from stays open for the next sale.
    kit.inShop("PUT", lists + u"/{listId}/items/batch"_s,
               [book, warehouse](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   DemoSalesSheet* sheet = salesSheetOf(*book, shop, r);
                   if (!sheet) return salesNoSheet(r);
                   // Changes to a sold sheet go through the "/sale" route, which moves the stock,
                   // debt and receipt along with the lines. Changing the lines alone would set
                   // them at odds.
                   if (salesSoldFrom(w, shop.id, sheet->id))
                       return demoInvalid(r, "sales_calc_list_id", "Этот лист уже продан",
                                          "Bu varaq allaqachon sotilgan");
                   const Json body = r.json();
                   const auto items = body.find("items");
                   if (items == body.end() || !items->is_array())
                       return demoInvalid(r, "items", "Строки не переданы", "Qatorlar yuborilmadi");
                   // The new lines are gathered aside and replace the old ones as a whole, so a
                   // bad line in the middle leaves the sheet unchanged. Ids already handed out to
                   // that attempt are skipped, not reused.
                   Json stored = Json::array();
                   for (const Json& sent : *items) {
                       if (!sent.is_object() || !sent.contains("expression"))
                           return demoInvalid(r, "items", "Неверная строка", "Qator noto'g'ri");
                       stored.push_back(salesStoredItem(*book, *warehouse, shop, sent));
                   }
                   sheet->items = std::move(stored);
                   sheet->updatedAt = salesNow(w);
                   return Reply::json(200, Json{{"data", salesSheetJson(*sheet)}});
               });
    kit.inShop("GET", lists + u"/{listId}/items"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        DemoSalesSheet* sheet = salesSheetOf(*book, shop, r);
        if (!sheet) return salesNoSheet(r);
        return Reply::json(200, Json{{"data", sheet->items}});
    });
    kit.inShop("POST", lists + u"/{listId}/clone"_s, [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        DemoSalesSheet* sheet = salesSheetOf(*book, shop, r);
        if (!sheet) return salesNoSheet(r);
        // A full copy, taking over the name, the client and the lines. A sold sheet can be copied
        // too; the copy has a new id and so counts as unsold.
        DemoSalesSheet copy = *sheet;
        copy.id = salesNewSheetId(w, *book);
        copy.sourceId = sheet->id;
        // The seeded debt belongs to the original. Keeping it would show the new copy as already
        // sold.
        copy.seededDebtId.reset();
        copy.createdAt = copy.updatedAt = salesNow(w);
        // The copy's lines are lines of their own.
        for (Json& item : copy.items) item["id"] = book->nextItemId++;
        book->sheets.insert(copy.id, copy);
        return Reply::json(201, Json{{"data", salesSheetJson(copy)}});
    });
    // The sheet's name or its buyer, whichever the body names.
    kit.inShop("PUT", lists + u"/{listId}"_s, [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        DemoSalesSheet* sheet = salesSheetOf(*book, shop, r);
        if (!sheet) return salesNoSheet(r);
        const Json body = r.json();
        if (!body.is_object()) return demoInvalid(r, "name", "Нет данных", "Ma'lumot yo'q");
        if (body.contains("name")) {
            const Json& name = body.at("name");
            const QString text =
                name.is_string() ? QString::fromStdString(name.get<std::string>()).trimmed() : QString();
            if ((!name.is_null() && !name.is_string()) || text.size() > 255)
                return demoInvalid(r, "name", "Неверное название", "Nomi noto'g'ri");
            // Null, an empty text or one of spaces clears the name, so the sheet goes back to
            // being unnamed.
            sheet->name = text.isEmpty() ? std::nullopt : std::optional(text);
        }
        // A null client_id, or one that does not read as an id, takes the buyer off the sheet. A
        // body without the key leaves the buyer alone.
        if (body.contains("client_id")) sheet->clientId = demoIdField(body, "client_id");
        sheet->updatedAt = salesNow(w);
        return Reply::json(200, Json{{"data", salesSheetJson(*sheet)}});
    });
    kit.inShop("DELETE", lists + u"/{listId}"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        const DemoSalesSheet* sheet = salesSheetOf(*book, shop, r);
        if (!sheet) return salesNoSheet(r);
        // The id is copied first because the pointer is dead once the sheet is removed. A sale
        // recorded on the sheet stays in the ledger, and salesNewSheetId keeps its id from being
        // given out again.
        const qint64 id = sheet->id;
        book->sheets.remove(id);
        return Reply::json(200, Json{{"message", demoText(r, "Лист удалён", "Varaq o'chirildi")}});
    });
    // The calculator's product suggestions, each with the expression of its latest sheet line.
    kit.inShop("GET", u"api/mobile/shops/{shopId}/products"_s,
               [book, warehouse](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   bool ok = false;
                   int limit = r.queryValue(u"limit"_s).toInt(&ok);
                   // A missing, unreadable or non-positive limit becomes 50, and larger ones stop
                   // at 500.
                   limit = ok && limit > 0 ? std::min(limit, 500) : 50;
                   const QString search = r.queryValue(u"search"_s).trimmed();
                   QList<const DemoSalesSheet*> own;
                   for (const DemoSalesSheet& sheet : std::as_const(book->sheets))
                       if (sheet.shopId == shop.id) own << &sheet;
                   // Oldest change first, with the id settling ties, so that later sheets
                   // overwrite earlier ones in the map below and the latest line of each product
                   // remains.
                   std::sort(own.begin(), own.end(), [](const auto* a, const auto* b) {
                       return std::pair(a->updatedAt, a->id) < std::pair(b->updatedAt, b->id);
                   });
                   // Points at lines inside the book. This holds because the handler changes no
                   // sheet before it answers.
                   QHash<qint64, const Json*> latest;
                   for (const DemoSalesSheet* sheet : own)
                       for (const Json& item : sheet->items)
                           if (const std::optional<qint64> id = demoIdField(item, "product_id")) latest[*id] = &item;
                   Json data = Json::array();
                   for (const DemoSaleProduct& p : demoSaleProducts(*warehouse, shop.id)) {
                       // Counts the products already accepted, so the limit applies to matches and
                       // not to products looked at.
                       if (int(data.size()) >= limit) break;
                       const Json record = demoProductRecord(w, *warehouse, p.id);
                       if (!record.is_object()) continue;
                       const QString name = QString::fromStdString(record.value("name", std::string()));
                       if (!search.isEmpty() && !name.contains(search, Qt::CaseInsensitive)) continue;
                       Json product{{"id", p.id},
                                    {"name", name.toStdString()},
                                    {"price", p.price.toStdString()},
                                    {"code", record.value("code", Json())},
                                    {"currency_id", p.currencyId},
                                    {"last_expression", nullptr},
                                    {"last_result", nullptr}};
                       if (const Json* line = latest.value(p.id)) {
                           product["last_expression"] = line->value("expression", Json());
                           product["last_result"] = line->value("result", Json());
                       }
                       data.push_back(std::move(product));
                   }
                   return Reply::json(200, Json{{"data", data}});
               });
    // The sale form (it names the sheet copy it sells); the client page's debt form otherwise.
    FakeServer* server = &kit.server();
    kit.inShop(
        "POST", u"api/mobile/debts/store/{shopId}"_s,
        [book, warehouse, server](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
            const Json body = r.json();
            // A null id counts as no sheet at all and goes to the plain debt form, not to an error
            // about a missing sheet.
            if (!body.is_object() || !body.contains("sales_calc_list_id") || body["sales_calc_list_id"].is_null())
                return demoStoreDebt(w, *server, shop, r, user);
            return salesStore(w, *server, *book, *warehouse, shop, r, user);
        });
    // A debt with, for a sale, its receipt's link and Telegram delivery: added after the client
    // page's own route, which it takes over.
    const auto saleDebt = [](const DemoWorld& w, const QString& id, qint64 shopId) -> const DemoEntry* {
        const std::optional<qint64> entryId = demoId(id);
        const DemoEntry* e = entryId ? w.ledger.entry(*entryId) : nullptr;
        // A shopId of 0 accepts any shop, for the routes whose path names none. Payments are
        // refused here, so these routes answer for debts alone.
        return e && e->debt && (shopId == 0 || e->shopId == shopId) ? e : nullptr;
    };
    const auto noDebt = [](const Request& r) { return demoMessage(r, 404, "Долг не найден", "Qarz topilmadi"); };
    kit.signedIn("GET", u"api/mobile/debts/{entryId}"_s,
                 [book, server, saleDebt, noDebt](DemoWorld& w, const Request& r, qint64) {
                     const DemoEntry* e = saleDebt(w, r.params.value(u"entryId"_s), 0);
                     if (!e) return noDebt(r);
                     return Reply::json(200, Json{{"data", salesDebtDetails(w, *book, *server, *e)}});
                 });
    // The sale's waybill: "format" png for the receipt as a picture, else a PDF; "lang" ru or uz.
    kit.signedIn("GET", u"api/mobile/debts/{entryId}/nakladnoy"_s,
                 [book, server, saleDebt, noDebt](DemoWorld& w, const Request& r, qint64) {
                     const DemoEntry* e = saleDebt(w, r.params.value(u"entryId"_s), 0);
                     // A debt that did not come from a sheet has no receipt and hence no waybill,
                     // so it is answered like a debt that does not exist.
                     if (!e || !salesSaleOf(w, *e)) return noDebt(r);
                     const QString format = r.queryValue(u"format"_s);
                     if (!format.isEmpty() && format != u"pdf" && format != u"png")
                         return demoInvalid(r, "format", "Неизвестный формат", "Noma'lum format");
                     const std::optional<ReceiptData> receipt = salesReceiptOf(w, *book, *server, *e);
                     if (!receipt) return noDebt(r);
                     const QString lang = r.queryValue(u"lang"_s);
                     // An explicit "lang" wins over the language of the request.
                     return salesWaybill(r, *receipt, format, lang.isEmpty() ? demoLanguage(r) : lang);
                 });
    // The receipt's QR link opens its waybill, for anyone who has the link.
    kit.open("GET", u"n/{token}"_s, [book, server](DemoWorld& w, const Request& r) {
        const QString token = r.params.value(u"token"_s);
        // Tokens are not stored; each candidate's is worked out again and compared. In a sale of
        // two currencies each debt has its own token. A match whose receipt does not read is
        // passed over and ends in the 404.
        for (const auto& [id, e] : w.ledger.data().entries)
            if (salesSaleOf(w, e) && salesReceiptToken(e) == token)
                if (const std::optional<ReceiptData> receipt = salesReceiptOf(w, *book, *server, e))
                    return salesWaybill(r, *receipt, u"pdf"_s, demoLanguage(r));
        return demoMessage(r, 404, "Накладная не найдена", "Nakladnoy topilmadi");
    });
    // The receipt to the client's Telegram again: queued now, sent a little later; a client who
    // never connected to the bot stays unreachable.
    kit.inShop("POST", u"api/mobile/debts/resend-telegram/{shopId}/{entryId}"_s,
               [book, server, saleDebt, noDebt](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const DemoEntry* e = saleDebt(w, r.params.value(u"entryId"_s), shop.id);
                   const DemoSale* sale = e ? salesSaleOf(w, *e) : nullptr;
                   if (!sale) return noDebt(r);
                   if (e->clientId == 0) return demoMessage(r, 422, "У продажи нет клиента", "Sotuvda mijoz yo'q");
                   // A resend overwrites the earlier queue time, so the wait starts over. This
                   // also gives the waiting client a queue time, after which the receipt is
                   // reported like anyone else's.
                   if (e->clientId != demoTelegramHoldouts(w, shop.id).notConnected)
                       book->telegramQueuedAt.insert(sale->sheetId, server->clock().nowMs());
                   // Read after the insert, so the answer already shows the new state.
                   const Json delivery = salesTelegramDelivery(w, *book, *server, *e, *sale);
                   return Reply::json(
                       200,
                       Json{{"message", demoText(r, "Накладная поставлена в очередь", "Nakladnoy navbatga qo'yildi")},
                            {"data", {{"telegram_delivery", delivery}}}});
               });
    // A recorded sale corrected: its lines, totals and receipt, and the client's debt when asked.
    kit.inShop("PUT", lists + u"/{listId}/sale"_s,
               [book, warehouse](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   return salesEdit(w, *book, *warehouse, shop, r);
               });
    // What a client buys: a fixed pick of the shop's products per client, most bought first.
    kit.inShop("GET", u"api/mobile/shops/{shopId}/clients/{clientId}/product-stats"_s,
               [warehouse](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   const std::optional<qint64> clientId = demoId(r.params.value(u"clientId"_s));
                   if (!clientId || !w.ledger.client(shop.id, *clientId))
                       return demoMessage(r, 404, "Клиент не найден", "Mijoz topilmadi");
                   // The limit is held between 1 and 50, so a missing or unreadable one, read as
                   // 0, gives a single product.
                   const int limit = std::clamp(r.queryValue(u"limit"_s).toInt(), 1, 50);
                   const QList<DemoSaleProduct> products = demoSaleProducts(*warehouse, shop.id);
                   Json data = Json::array();
                   // At most six, and no more than the shop has. With no products the loop does
                   // not run, which also keeps the remainder by the list's size from dividing by
                   // zero.
                   const int picks = std::min<int>(std::min(limit, 6), int(products.size()));
                   for (int i = 0; i < picks; ++i) {
                       // The pick depends on nothing but the client's id and the list, so it
                       // repeats on each call: client 3 with 10 products starts at 21 % 10 = 1,
                       // then 32 % 10 = 2.
                       const DemoSaleProduct& p = products.at(int((*clientId * 7 + i * 11) % products.size()));
                       // The figures fall with each place: 12, 10, 8 times bought and 20, 17, 14
                       // in quantity. With six picks they end at 2 and 5, so a larger cap on the
                       // picks would bring them to zero and below.
                       data.push_back(Json{{"product_id", p.id},
                                           {"times_bought", 12 - 2 * i},
                                           {"total_quantity", 20 - 3 * i},
                                           {"last_unit_price", p.price.toStdString()},
                                           {"last_currency_id", p.currencyId},
                                           {"last_product_unit_id", p.unitRowId},
                                           {"last_sold_at", nullptr}});
                   }
                   return Reply::json(200, Json{{"data", data}});
               });
}

}  // namespace devserver

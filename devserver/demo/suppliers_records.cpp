// The supplier book's records: goods received, payments made, their history and summary.
#include "devserver/demo/suppliers.h"

#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/suppliers_parts.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// The short form used by the history list. An invoice id of 0 means no receipt made the record and
// is answered as null.
Json suppliersRecordRow(const DemoSupplierRecord& r) {
    return Json{{"transaction_id", r.id},
                {"type", r.income ? "kirim" : "chiqim"},
                {"amount", suppliersDecimal(r.amount)},
                {"currency_code", demoCurrencyCode(r.currencyId)},
                {"description", suppliersTextOrNull(r.description)},
                {"user_name", suppliersTextOrNull(r.userName)},
                {"created_at", demoTime(r.at)},
                {"is_cancelled", r.cancelled},
                {"supplier_invoice_id", r.invoiceId ? Json(r.invoiceId) : Json()}};
}

// The full form, for opening one record and for the answer to a new one. It needs the book to find
// the supplier's name and phone.
Json suppliersRecordDetail(const DemoSupplierBook& book, const DemoSupplierRecord& r) {
    const auto s = book.suppliers.find(r.supplierId);
    // Starts as an empty object, so a record whose supplier is not in the book still answers an
    // object here, not null.
    Json supplier = Json::object();
    if (s != book.suppliers.end())
        supplier = Json{{"id", s->second.id},
                        {"name", suppliersU8(s->second.name)},
                        {"phone_number", suppliersTextOrNull(s->second.phone)}};
    // Ids of 0 mean there is nothing attached, so image, voice, receipt and sale become null. The
    // business date falls back to the day of the record's own time when none was set.
    return Json{
        {"id", r.id},
        {"type", r.income ? "kirim" : "chiqim"},
        {"amount", suppliersDecimal(r.amount)},
        {"description", suppliersTextOrNull(r.description)},
        {"is_cancelled", r.cancelled},
        {"created_at", demoTime(r.at)},
        {"currency", Json{{"id", r.currencyId}, {"code", demoCurrencyCode(r.currencyId)}}},
        {"image", r.imageId
                      ? Json{{"id", r.imageId},
                             {"image_url", suppliersU8(suppliersPicture(u"photo-"_s + QString::number(r.imageId)))}}
                      : Json()},
        {"voice", r.voiceId ? Json{{"id", r.voiceId},
                                   {"voice_url",
                                    suppliersU8(suppliersPictureBase() + u"voices/"_s + QString::number(r.voiceId))},
                                   {"text", suppliersU8(r.voiceText)}}
                            : Json()},
        {"user", Json{{"name", suppliersTextOrNull(r.userName)}, {"phone_number", suppliersTextOrNull(r.userPhone)}}},
        {"supplier", supplier},
        {"deadline", nullptr},
        {"synced_source_created_at", r.saleId ? demoTime(r.at) : Json()},
        {"business_date", suppliersU8(r.businessDate.isEmpty() ? suppliersDay(r.at) : r.businessDate)},
        {"payment_method", suppliersTextOrNull(r.paymentMethod)},
        {"supplier_invoice_id", r.invoiceId ? Json(r.invoiceId) : Json()},
        {"transaction_confirmation_id", r.saleId ? Json(r.saleId) : Json()}};
}

}  // namespace

// A sale of the supplier shop with what was paid with it, as one row of the history.
Json suppliersSaleSummary(const DemoSupplierBook& book, const DemoSupplierSale& sale) {
    // The paid sum is worked out from the records on every call and stored nowhere, so cancelling
    // or changing a payment shows up in the next summary by itself.
    double paid = 0;
    Json payments = Json::array();
    // Payments are found by the sale's id. The income record of the goods carries the same id and
    // is excluded, or the goods would count as paid.
    for (const auto& [id, r] : book.records)
        if (r.saleId == sale.id && !r.income && !r.cancelled) {
            paid += r.amount;
            payments.push_back(Json{{"amount", suppliersDecimal(r.amount)},
                                    {"currency_code", demoCurrencyCode(r.currencyId)},
                                    {"payment_type", suppliersU8(r.paymentMethod)},
                                    {"ledger_transaction_id", r.id}});
        }
    // The lines only explain the goods amount: a quantity of 3 at 2.50 is shown as 7.50.
    Json items = Json::array();
    for (const DemoSupplierSaleLine& l : sale.lines)
        items.push_back(Json{{"label", suppliersU8(l.label)},
                             {"amount", suppliersDecimal(l.quantity * l.unitPrice)},
                             {"quantity", l.quantity},
                             {"unit_price", suppliersDecimal(l.unitPrice)}});
    const char* code = demoCurrencyCode(sale.currencyId);
    // The reference is 1000 plus the id, so sale 7 reads NK-1007. What remains is held at zero:
    // goods of 100 with 30 and 20 paid leave 50, and with 120 paid leave 0, not -20.
    return Json{
        {"debt_id", sale.id},
        {"reference", "NK-" + std::to_string(1000 + sale.id)},
        {"currency_code", code},
        {"created_at", demoTime(sale.at)},
        {"confirmed_at", demoTime(sale.confirmedAt)},
        {"sender_name", suppliersU8(sale.senderName)},
        {"goods_amount", suppliersDecimal(sale.goods())},
        {"paid_amount", suppliersDecimal(paid)},
        {"remaining_amount", suppliersDecimal(std::max(0.0, sale.goods() - paid))},
        {"payments", payments},
        {"items", items},
        {"sale_totals", Json::array({Json{{"amount", suppliersDecimal(sale.goods())}, {"currency_code", code}}})}};
}

// Registers the endpoints for single records, the two lists of totals, new records and the sync.
// They share the book, and changes to amounts go through its methods so that the balances follow.
void installSuppliersRecords(DemoKit& kit, std::shared_ptr<DemoSupplierBook> book) {
    const QString tx = u"api/mobile/shops/{shopId}/supplier-transactions"_s;
    // A record does not name its shop, so ownership is proved through its supplier: the record
    // counts only if this shop has that supplier. The pointer leads into a std::map and stays good
    // while the record is not erased, even if others are added.
    const auto recordOf = [book](DemoShop& shop, const Request& r) -> DemoSupplierRecord* {
        const std::optional<qint64> id = demoId(r.params.value(u"txId"_s));
        const auto it = id ? book->records.find(*id) : book->records.end();
        if (it == book->records.end() || !book->find(shop.id, it->second.supplierId)) return nullptr;
        return &it->second;
    };
    // Another shop's record gets the same answer as one that does not exist.
    const auto noRecord = [](const Request& r) { return demoMessage(r, 404, "Запись не найдена", "Yozuv topilmadi"); };
    kit.inShop("GET", tx + u"/{txId}"_s,
               [book, recordOf, noRecord](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   DemoSupplierRecord* rec = recordOf(shop, r);
                   return rec ? Reply::json(200, Json{{"data", suppliersRecordDetail(*book, *rec)}}) : noRecord(r);
               });
    // Changes only the fields present in the body. Amount and date are both checked before
    // anything is written, so a bad date cannot leave a new amount behind.
    kit.inShop("PATCH", tx + u"/{txId}"_s,
               [book, recordOf, noRecord](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   DemoSupplierRecord* rec = recordOf(shop, r);
                   if (!rec) return noRecord(r);
                   // A cancelled record no longer counts in the balance, so changing its amount
                   // would have nothing to correct.
                   if (rec->cancelled) return demoMessage(r, 422, "Запись отменена", "Yozuv bekor qilingan");
                   const Json body = r.json();
                   std::optional<double> amount;
                   // An absent amount means no change, while one that is present but unreadable,
                   // zero or negative is refused.
                   if (body.is_object() && body.contains("amount")) {
                       amount = suppliersNumber(body, "amount");
                       if (!amount || !(*amount > 0))
                           return demoInvalid(r, "amount", "Неверная сумма", "Summa noto'g'ri");
                   }
                   // Stays invalid when no date was sent; the write further down relies on that to
                   // tell the two cases apart.
                   QDate day;
                   if (body.is_object() && body.contains("business_date")) {
                       day = QDate::fromString(demoField(body, "business_date"), Qt::ISODate);
                       if (!day.isValid()) return demoInvalid(r, "business_date", "Неверная дата", "Sana noto'g'ri");
                   }
                   // Goes through the book because the supplier's balance must move with the
                   // amount; assigning the field directly would leave the old amount in the
                   // balance. Rounded to two places, so 12.346 is kept as 12.35.
                   if (amount) book->setAmount(*rec, std::round(*amount * 100) / 100);
                   if (day.isValid()) rec->businessDate = day.toString(Qt::ISODate);
                   // Presence decides, not content, so an empty text replaces the old description.
                   if (body.is_object() && body.contains("description"))
                       rec->description = demoField(body, "description");
                   if (body.is_object() && body.contains("payment_method"))
                       rec->paymentMethod = demoField(body, "payment_method");
                   return Reply::json(200, Json{{"message", demoText(r, "Запись изменена", "Yozuv o'zgartirildi")}});
               });
    // Deleting and cancelling both take the record back; with the linked receipt asked for, goods
    // receipt cancels that receipt, which takes back its records itself.
    const auto takeBack = [book, recordOf, noRecord](const DemoWorld& w, DemoShop& shop, const Request& r) {
        DemoSupplierRecord* rec = recordOf(shop, r);
        if (!rec) return noRecord(r);
        // A second request must not take the same amount out of the balance again.
        if (rec->cancelled) return demoMessage(r, 422, "Запись уже отменена", "Yozuv allaqachon bekor qilingan");
        // Without the flag only this record is cancelled, even when a receipt made it.
        const bool withInvoice = suppliersFlag(r.json(), "cancel_linked_invoice").value_or(false);
        // A cancelled receipt has taken back what it recorded, this record included.
        const bool viaInvoice = withInvoice && rec->invoiceId && book->cancelInvoice &&
                                book->cancelInvoice(shop.id, rec->invoiceId, w.ledger.nowSecs());
        // Reached when no receipt was asked for, the record has none, goods receipt set no
        // handler, or the handler returned false. After a successful receipt cancel it is skipped,
        // since the record would be taken back twice.
        if (!viaInvoice) book->cancelRecord(*rec);
        return Reply::json(200, Json{{"message", demoText(r, "Запись отменена", "Yozuv bekor qilindi")}});
    };
    kit.inShop("DELETE", tx + u"/{txId}"_s,
               [takeBack](DemoWorld& w, DemoShop& shop, const Request& r, qint64) { return takeBack(w, shop, r); });
    kit.inShop("POST", tx + u"/{txId}/cancel"_s,
               [takeBack](DemoWorld& w, DemoShop& shop, const Request& r, qint64) { return takeBack(w, shop, r); });
    // Lists one supplier's records in one currency with their totals. The supplier is required;
    // the currency defaults to the shop's main one.
    kit.inShop("GET", tx + u"/history"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        const std::optional<qint64> id = demoId(r.queryValue(u"supplier_id"_s));
        const DemoSupplier* s = id ? book->find(shop.id, *id) : nullptr;
        if (!s) return demoInvalid(r, "supplier_id", "Поставщик не найден", "Ta'minotchi topilmadi");
        const qint64 currency = demoId(r.queryValue(u"currency_id"_s)).value_or(shop.mainCurrency);
        // Only the exact text 1 switches these options on; anything else counts as off.
        const bool withCancelled = r.queryValue(u"include_cancelled"_s) == u"1";
        const bool groupSales = r.queryValue(u"group_sales"_s) == u"1";
        double income = 0, expense = 0;
        Json rows = Json::array();
        // From the highest id down, so the order is that of recording, not of business dates.
        for (auto it = book->records.rbegin(); it != book->records.rend(); ++it) {
            const DemoSupplierRecord& rec = it->second;
            if (rec.supplierId != s->id || rec.currencyId != currency) continue;
            // The totals are added before any row is skipped, so neither option changes them. With
            // goods of 100, a cancelled 40 and a payment of 30, the answer is 100 and 30 whether
            // or not the cancelled row is shown.
            if (!rec.cancelled) (rec.income ? income : expense) += rec.amount;
            if (rec.cancelled && !withCancelled) continue;
            // Grouping affects the rows alone: a sale's payment loses its own row but has already
            // been counted in the expense total above.
            if (groupSales && rec.saleId) {
                // The sale's goods stand for it; its payments are inside the summary.
                if (!rec.income) continue;
                Json row = suppliersRecordRow(rec);
                // at() throws for an unknown id, so a record's saleId must name a sale that is
                // still in the book.
                row["sale_summary"] = suppliersSaleSummary(*book, book->sales.at(rec.saleId));
                rows.push_back(row);
                continue;
            }
            rows.push_back(suppliersRecordRow(rec));
        }
        // Returns are listed separately and are not part of either total.
        Json returns = Json::array();
        for (const DemoSupplierReturn& ret : book->returns)
            if (ret.supplierId == s->id && ret.currencyId == currency)
                returns.push_back(Json{{"amount", suppliersDecimal(ret.amount)},
                                       {"currency_code", demoCurrencyCode(ret.currencyId)},
                                       {"date", demoTime(ret.at)},
                                       {"return_document_id", ret.documentId}});
        // The balance is the one the book maintains for the supplier, not income minus expense
        // from this loop; a currency the supplier has no balance in gives 0.
        return Reply::json(200, Json{{"total_income", suppliersDecimal(income)},
                                     {"total_expense", suppliersDecimal(expense)},
                                     {"balance", suppliersDecimal(s->balances.value(currency))},
                                     {"currency_code", demoCurrencyCode(currency)},
                                     {"transactions", rows},
                                     {"return_adjustments", returns}});
    });
    // The same totals as the history without its rows. Both must count alike, leaving cancelled
    // records out, or the two screens would disagree.
    kit.inShop("GET", tx + u"/summary"_s, [book](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        const std::optional<qint64> id = demoId(r.queryValue(u"supplier_id"_s));
        const DemoSupplier* s = id ? book->find(shop.id, *id) : nullptr;
        if (!s) return demoInvalid(r, "supplier_id", "Поставщик не найден", "Ta'minotchi topilmadi");
        const qint64 currency = demoId(r.queryValue(u"currency_id"_s)).value_or(shop.mainCurrency);
        double income = 0, expense = 0;
        // The conditional picks which of the two sums the amount is added to.
        for (const auto& [rid, rec] : book->records)
            if (rec.supplierId == s->id && rec.currencyId == currency && !rec.cancelled)
                (rec.income ? income : expense) += rec.amount;
        return Reply::json(200, Json{{"data",
                                      {{"total_income", suppliersDecimal(income)},
                                       {"total_expense", suppliersDecimal(expense)},
                                       {"balance", suppliersDecimal(s->balances.value(currency))},
                                       {"currency_code", demoCurrencyCode(currency)}}}});
    });
    // One handler serves both paths. Each registration captures its own value of income, which
    // decides the permission checked, the record's direction and whether a payment method is kept.
    for (const bool income : {true, false})
        kit.inShop("POST", tx + (income ? u"/income"_s : u"/expense"_s),
                   [book, income](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
                       const Json body = r.json();
                       const std::optional<qint64> id = demoIdField(body, "supplier_id");
                       DemoSupplier* s = id ? book->find(shop.id, *id) : nullptr;
                       if (!s) return demoInvalid(r, "supplier_id", "Поставщик не найден", "Ta'minotchi topilmadi");
                       // Goods and payments are permitted separately, so a supplier may allow one
                       // and refuse the other.
                       if (!(income ? s->incomeEnabled : s->expenseEnabled))
                           return demoMessage(r, 403, "Поставщик не разрешил такие записи",
                                              "Ta'minotchi bunday yozuvlarga ruxsat bermagan");
                       const std::optional<double> amount = suppliersNumber(body, "amount");
                       // Amounts are positive in both directions; the sign of the effect on the
                       // balance comes from the record's direction.
                       if (!amount || !(*amount > 0))
                           return demoInvalid(r, "amount", "Введите сумму больше нуля", "Noldan katta summa kiriting");
                       const qint64 currency = demoIdField(body, "currency_id").value_or(shop.mainCurrency);
                       // An unknown currency is recognised by its empty code. Without this test
                       // the record would open a balance in a currency that cannot be named.
                       if (!*demoCurrencyCode(currency))
                           return demoInvalid(r, "currency_id", "Неизвестная валюта", "Noma'lum valyuta");
                       // Rounded to two places before it reaches the book, so the balance and the
                       // shown amount start from the same number.
                       DemoSupplierRecord rec =
                           suppliersRecord(s->id, income, currency, std::round(*amount * 100) / 100, w.ledger.nowSecs(),
                                           demoField(body, "description").trimmed());
                       rec.userName = suppliersUserName(w, user);
                       rec.userPhone = w.users.value(user).phone;
                       // Goods received have no payment method; one sent with them is ignored.
                       if (!income) rec.paymentMethod = demoField(body, "payment_method");
                       // Stored as 0 when absent, which the detail form answers as null.
                       rec.imageId = demoIdField(body, "image_id").value_or(0);
                       rec.voiceId = demoIdField(body, "voice_id").value_or(0);
                       // The note gets a fixed text in the request's language; the recording
                       // itself is not read.
                       if (rec.voiceId)
                           rec.voiceText = QString::fromStdString(demoText(r, "Голосовая заметка", "Ovozli izoh"));
                       // addRecord() takes the record by value and gives its copy the next id, so
                       // the answer must be built from what it returns; rec still has id 0.
                       const DemoSupplierRecord& saved = book->addRecord(rec);
                       return Reply::json(201, Json{{"message", demoText(r, "Запись сохранена", "Yozuv saqlandi")},
                                                    {"data", suppliersRecordDetail(*book, saved)}});
                   });
    // Registered with and without the closing slash, so both spellings reach the same handler.
    for (const QString& path : {tx + u"/sync"_s, tx + u"/sync/"_s})
        kit.inShop("POST", path, [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
            const std::optional<qint64> id = demoIdField(r.json(), "supplier_id");
            DemoSupplier* s = id ? book->find(shop.id, *id) : nullptr;
            if (!s) return demoInvalid(r, "supplier_id", "Поставщик не найден", "Ta'minotchi topilmadi");
            // Only a supplier that is itself a shop of the service has sales to bring in.
            if (!s->linkedShopId)
                return demoMessage(r, 422, "Поставщик не пользуется сервисом", "Ta'minotchi xizmatdan foydalanmaydi");
            // The supplier shop's sales not yet accepted come in.
            int synced = 0;
            // Taken by reference so that the time is written to the book's sale. With two sales
            // waiting, the first call answers 2 and the next one 0, as a confirmed sale is passed
            // over.
            for (auto& [sid, sale] : book->sales)
                if (sale.supplierId == s->id && !sale.confirmedAt) {
                    sale.confirmedAt = w.ledger.nowSecs();
                    ++synced;
                }
            return Reply::json(200, Json{{"message", demoText(r, "Синхронизировано", "Sinxronlandi")},
                                         {"data", {{"synced_count", synced}}}});
        });
    // The supplier payments switch is the cash register's (cash_register.cpp).
}

}  // namespace devserver

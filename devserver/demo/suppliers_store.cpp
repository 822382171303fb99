// The supplier book as the world keeps it, and back.
#include "devserver/demo/kept_json.h"
#include "devserver/demo/suppliers_parts.h"

#include "shared/models/json_io.h"

namespace devserver {

namespace {

// Pairs with readRecord: the keys must match on both sides, so a new field has to be added to both
// functions or it is lost on the way back.
Json storeRecord(const DemoSupplierRecord& r) {
    return Json{{"id", r.id},
                {"supplier_id", r.supplierId},
                {"income", r.income},
                {"currency_id", r.currencyId},
                {"amount", r.amount},
                {"description", keptText(r.description)},
                {"payment_method", keptText(r.paymentMethod)},
                {"user_name", keptText(r.userName)},
                {"user_phone", keptText(r.userPhone)},
                {"at", r.at},
                {"business_date", keptText(r.businessDate)},
                {"cancelled", r.cancelled},
                {"invoice_id", r.invoiceId},
                {"sale_id", r.saleId},
                {"image_id", r.imageId},
                {"voice_id", r.voiceId},
                {"voice_text", keptText(r.voiceText)}};
}

DemoSupplierRecord readRecord(const Json& j) {
    // Fields read with at() are required: a missing key or a value of the wrong type throws
    // instead of leaving a default. A field added here in that way makes books stored without it
    // unreadable.
    DemoSupplierRecord r;
    r.id = j.at("id").get<qint64>();
    r.supplierId = j.at("supplier_id").get<qint64>();
    r.income = j.at("income").get<bool>();
    r.currencyId = j.at("currency_id").get<qint64>();
    r.amount = j.at("amount").get<double>();
    r.description = keptText(j, "description");
    r.paymentMethod = keptText(j, "payment_method");
    r.userName = keptText(j, "user_name");
    r.userPhone = keptText(j, "user_phone");
    r.at = j.at("at").get<qint64>();
    r.businessDate = keptText(j, "business_date");
    // Cancelled records are stored and read like the others, so the flag has to survive: the
    // reports leave such records out by it.
    r.cancelled = j.at("cancelled").get<bool>();
    r.invoiceId = j.at("invoice_id").get<qint64>();
    r.saleId = j.at("sale_id").get<qint64>();
    r.imageId = j.at("image_id").get<qint64>();
    r.voiceId = j.at("voice_id").get<qint64>();
    r.voiceText = keptText(j, "voice_text");
    return r;
}

// The balance is the service's own figure (a recalculation sets it from the records), so it is
// kept as it stands rather than worked out again.
Json storeSupplier(const DemoSupplier& s) {
    // Each extra phone is a pair in an array, not a key in an object, so the order stays and two
    // phones under the same name do not overwrite each other. Starting from an array keeps an
    // empty list as [] and not null.
    Json phones = Json::array();
    for (const auto& [name, phone] : s.extraPhones) phones.push_back(Json::array({keptText(name), keptText(phone)}));
    // JSON keys are text, so the currency id is written in decimal: a balance of 250.5 in currency
    // 3 becomes {"3": 250.5}, and readSupplier turns the key back into a number.
    Json balances = Json::object();
    // The loop uses iterators because it needs both key() and value(); a plain range loop over a
    // Qt map gives the values alone.
    for (auto it = s.balances.begin(); it != s.balances.end(); ++it) balances[std::to_string(it.key())] = it.value();
    return Json{{"id", s.id},
                {"shop_id", s.shopId},
                {"name", keptText(s.name)},
                {"phone", keptText(s.phone)},
                {"address", keptText(s.address)},
                {"creator_name", keptText(s.creatorName)},
                {"image_url", keptText(s.imageUrl)},
                {"extra_phones", phones},
                {"linked_shop_id", s.linkedShopId},
                {"balances", balances},
                {"preferred_currency", keptOptionalId(s.preferredCurrency)},
                {"show_multi_balance", s.showMultiBalance},
                {"auto_accept_debts", s.autoAcceptDebts},
                {"auto_accept_repayments", s.autoAcceptRepayments},
                {"sms", s.sms},
                {"push", s.push},
                {"income_enabled", s.incomeEnabled},
                {"expense_enabled", s.expenseEnabled},
                {"entry_request_id", keptOptionalId(s.entryRequestId)},
                {"requested_income", s.requestedIncome},
                {"requested_expense", s.requestedExpense},
                {"unseen", s.unseen}};
}

// The reverse of storeSupplier. Nothing is worked out here: the balances, switches and unseen
// count come back as they were stored.
DemoSupplier readSupplier(const Json& j) {
    DemoSupplier s;
    s.id = j.at("id").get<qint64>();
    s.shopId = j.at("shop_id").get<qint64>();
    s.name = keptText(j, "name");
    s.phone = keptText(j, "phone");
    s.address = keptText(j, "address");
    s.creatorName = keptText(j, "creator_name");
    s.imageUrl = keptText(j, "image_url");
    // Name and phone are told apart by position alone, 0 and 1, as storeSupplier wrote them; an
    // entry with fewer than two items throws.
    for (const Json& p : j.at("extra_phones"))
        s.extraPhones.push_back(
            {QString::fromStdString(p.at(0).get<std::string>()), QString::fromStdString(p.at(1).get<std::string>())});
    s.linkedShopId = j.at("linked_shop_id").get<qint64>();
    // The key must start with a number, since stoll throws on other text. An empty object leaves
    // the supplier with no balances.
    for (const auto& [currency, balance] : j.at("balances").items())
        s.balances.insert(std::stoll(currency), balance.get<double>());
    // May be unset, so it goes through keptOptionalId on both sides instead of a plain number;
    // entry_request_id below does the same.
    s.preferredCurrency = keptOptionalId(j, "preferred_currency");
    s.showMultiBalance = j.at("show_multi_balance").get<bool>();
    s.autoAcceptDebts = j.at("auto_accept_debts").get<bool>();
    s.autoAcceptRepayments = j.at("auto_accept_repayments").get<bool>();
    s.sms = j.at("sms").get<bool>();
    s.push = j.at("push").get<bool>();
    s.incomeEnabled = j.at("income_enabled").get<bool>();
    s.expenseEnabled = j.at("expense_enabled").get<bool>();
    s.entryRequestId = keptOptionalId(j, "entry_request_id");
    s.requestedIncome = j.at("requested_income").get<bool>();
    s.requestedExpense = j.at("requested_expense").get<bool>();
    s.unseen = j.at("unseen").get<int>();
    return s;
}

// The sale's lines are nested inside it in their own order. They have no ids, and no total is
// stored, only quantity and unit price.
Json storeSale(const DemoSupplierSale& s) {
    Json lines = Json::array();
    for (const DemoSupplierSaleLine& l : s.lines)
        lines.push_back(Json{{"label", keptText(l.label)}, {"quantity", l.quantity}, {"unit_price", l.unitPrice}});
    return Json{{"id", s.id},    {"supplier_id", s.supplierId},   {"currency_id", s.currencyId},
                {"at", s.at},    {"confirmed_at", s.confirmedAt}, {"sender_name", keptText(s.senderName)},
                {"lines", lines}};
}

DemoSupplierSale readSale(const Json& j) {
    DemoSupplierSale s;
    s.id = j.at("id").get<qint64>();
    s.supplierId = j.at("supplier_id").get<qint64>();
    s.currencyId = j.at("currency_id").get<qint64>();
    s.at = j.at("at").get<qint64>();
    s.confirmedAt = j.at("confirmed_at").get<qint64>();
    s.senderName = keptText(j, "sender_name");
    // The line is filled by position, in the order label, quantity, unit price. The last two are
    // both doubles, so swapping them, or their fields in the struct, would still compile and
    // quietly turn 3 pieces at 1200 into 1200 pieces at 3.
    for (const Json& l : j.at("lines"))
        s.lines.push_back({keptText(l, "label"), l.at("quantity").get<double>(), l.at("unit_price").get<double>()});
    return s;
}

// Each line stores its own name, price, unit and currency beside the product id, so an order reads
// back as it was placed without asking the catalog.
Json storeOrder(const DemoSupplierOrder& o) {
    Json lines = Json::array();
    for (const DemoSupplierOrderLine& l : o.lines)
        lines.push_back(Json{{"product_id", l.productId},
                             {"name", keptText(l.name)},
                             {"price", l.price},
                             {"quantity", l.quantity},
                             {"unit", keptText(l.unit)},
                             {"wholesale", l.wholesale},
                             {"currency_id", l.currencyId}});
    return Json{{"id", o.id},
                {"shop_id", o.shopId},
                {"supplier_id", o.supplierId},
                {"status", keptText(o.status)},
                {"note", keptText(o.note)},
                {"delivery_at", o.deliveryAt},
                {"at", o.at},
                {"received_at", o.receivedAt},
                {"created_by", keptText(o.createdBy)},
                {"buyer_shop", keptText(o.buyerShop)},
                {"lines", lines}};
}

// The reverse of storeOrder; the three times are plain integers and are read as required numbers,
// so none of them may be stored as null.
DemoSupplierOrder readOrder(const Json& j) {
    DemoSupplierOrder o;
    o.id = j.at("id").get<qint64>();
    o.shopId = j.at("shop_id").get<qint64>();
    o.supplierId = j.at("supplier_id").get<qint64>();
    o.status = keptText(j, "status");
    o.note = keptText(j, "note");
    o.deliveryAt = j.at("delivery_at").get<qint64>();
    o.at = j.at("at").get<qint64>();
    o.receivedAt = j.at("received_at").get<qint64>();
    o.createdBy = keptText(j, "created_by");
    o.buyerShop = keptText(j, "buyer_shop");
    // The seven values go in by position and must follow the field order of DemoSupplierOrderLine.
    // Price and quantity are neighbours of the same type, so the compiler would not notice them
    // swapped.
    for (const Json& l : j.at("lines"))
        o.lines.push_back({l.at("product_id").get<qint64>(), keptText(l, "name"), l.at("price").get<double>(),
                           l.at("quantity").get<double>(), keptText(l, "unit"), l.at("wholesale").get<bool>(),
                           l.at("currency_id").get<qint64>()});
    return o;
}

// Only the report's description is stored, not the file. The download route builds that from the
// records, so a report read back serves its file only as long as the records come back with it.
Json storeReport(const DemoSupplierReport& r) {
    return Json{{"id", r.id},
                {"shop_id", r.shopId},
                {"supplier_id", r.supplierId},
                {"type", keptText(r.type)},
                {"format", keptText(r.format)},
                {"from", keptText(r.from)},
                {"to", keptText(r.to)},
                {"currency_id", r.currencyId},
                {"status", keptText(r.status)},
                {"error", keptText(r.error)},
                {"creator_name", keptText(r.creatorName)},
                {"at", r.at}};
}

DemoSupplierReport readReport(const Json& j) {
    // The order of these values is that of the struct's fields, the same one the generate route
    // relies on. Type, format, from and to are all text in a row, so a changed order would compile
    // and mix them up.
    return DemoSupplierReport{j.at("id").get<qint64>(),
                              j.at("shop_id").get<qint64>(),
                              j.at("supplier_id").get<qint64>(),
                              keptText(j, "type"),
                              keptText(j, "format"),
                              keptText(j, "from"),
                              keptText(j, "to"),
                              j.at("currency_id").get<qint64>(),
                              keptText(j, "status"),
                              keptText(j, "error"),
                              keptText(j, "creator_name"),
                              j.at("at").get<qint64>()};
}

}  // namespace

// Turns the whole book into one JSON object for suppliersReadBook to take back. The cancelInvoice
// hook is code, not data, and is left out.
Json suppliersBookJson(const DemoSupplierBook& book) {
    // Returns are written by hand because they are a plain list of small entries, unlike the
    // suppliers, records, sales, orders and reports that go through keptList with a function of
    // their own.
    Json returns = Json::array();
    for (const DemoSupplierReturn& r : book.returns)
        returns.push_back(Json{{"supplier_id", r.supplierId},
                               {"currency_id", r.currencyId},
                               {"amount", r.amount},
                               {"at", r.at},
                               {"document_id", r.documentId}});
    // The next ids are stored along with the lists instead of being taken from the highest id
    // present. With next_report at 8 the next report gets 8 even if report 7 is gone, so an old
    // link never leads to a newer report.
    return Json{{"suppliers", keptList(book.suppliers, storeSupplier)},
                {"records", keptList(book.records, storeRecord)},
                {"sales", keptList(book.sales, storeSale)},
                {"returns", returns},
                // The supplier shop's catalog is generated and never changed by a request: its
                // size gives it back.
                {"catalog_products", book.catalog.size()},
                {"orders", keptList(book.orders, storeOrder)},
                {"reports", keptList(book.reports, storeReport)},
                {"next_supplier", book.nextSupplier},
                {"next_record", book.nextRecord},
                {"next_sale", book.nextSale},
                {"next_order", book.nextOrder},
                {"next_report", book.nextReport}};
}

// Replaces the contents of the caller's book in place, so whoever shares that object sees the new
// data without being handed another pointer.
void suppliersReadBook(DemoSupplierBook& book, const Json& j) {
    // Everything is read into a separate book first. A missing key or a wrong type throws partway
    // through, and the caller's book is then still whole, not half old and half new.
    DemoSupplierBook next;
    // Each list goes through the reader that matches its store function above; mixing up a pair
    // fails on the first key it does not find.
    next.suppliers = keptMap<DemoSupplier>(j.at("suppliers"), readSupplier);
    next.records = keptMap<DemoSupplierRecord>(j.at("records"), readRecord);
    next.sales = keptMap<DemoSupplierSale>(j.at("sales"), readSale);
    // Values go in by position: supplier, currency, amount, time, document. Four of the five are
    // integers of the same type, so their order has to be kept with care.
    for (const Json& r : j.at("returns"))
        next.returns.push_back({r.at("supplier_id").get<qint64>(), r.at("currency_id").get<qint64>(),
                                r.at("amount").get<double>(), r.at("at").get<qint64>(),
                                r.at("document_id").get<qint64>()});
    // Only the number of products was stored, so the catalog is generated again at that size. This
    // gives back the same products only while the seeding yields the same result for the same
    // count; orders keep product ids that point into it.
    seedDemoSupplierProducts(next, j.at("catalog_products").get<int>());
    next.orders = keptMap<DemoSupplierOrder>(j.at("orders"), readOrder);
    next.reports = keptMap<DemoSupplierReport>(j.at("reports"), readReport);
    // The counters are read after the seeding, so the stored values are the ones that stand. They
    // must lie above the ids already in use, because the generate route takes nextReport as it is
    // and would overwrite a report with that id.
    next.nextSupplier = j.at("next_supplier").get<qint64>();
    next.nextRecord = j.at("next_record").get<qint64>();
    next.nextSale = j.at("next_sale").get<qint64>();
    next.nextOrder = j.at("next_order").get<qint64>();
    next.nextReport = j.at("next_report").get<qint64>();
    // What goods receipt hooked in stays: the book is read back, not the receipts.
    next.cancelInvoice = std::move(book.cancelInvoice);
    // Comes last, once nothing more can throw. The old maps go away here, so pointers or iterators
    // into the book taken before this call are no longer valid.
    book = std::move(next);
}

}  // namespace devserver

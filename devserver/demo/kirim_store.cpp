// Goods receipt's book as the world keeps it, and back.
#include "devserver/demo/kept_json.h"
#include "devserver/demo/kirim_parts.h"

namespace devserver {

namespace {

// Each key written here is one readLine asks for by the same name, so a field added or renamed has
// to change in both. keptText and keptOptionalId each have a second form that reads the value
// back.
Json storeLine(const KirimLineRec& l) {
    return Json{{"id", l.id},
                {"product_id", l.productId},
                {"name", keptText(l.name)},
                {"unit_id", l.unitId},
                {"unit_name", keptText(l.unitName)},
                {"quantity", l.quantity},
                {"price", l.price},
                {"product_unit_id", keptOptionalId(l.productUnitId)},
                {"unit_version", keptOptionalId(l.unitVersion)},
                {"base_quantity", l.baseQuantity},
                {"sale_price", keptText(l.salePrice)},
                {"discount", keptText(l.discount)},
                {"sold", l.sold},
                {"cost_locked", l.costLocked}};
}

// at() throws when a key is missing and get() when its type is wrong, so a damaged line ends the
// whole read instead of coming back with default numbers in it.
KirimLineRec readLine(const Json& j) {
    KirimLineRec l;
    l.id = j.at("id").get<qint64>();
    l.productId = j.at("product_id").get<qint64>();
    l.name = keptText(j, "name");
    l.unitId = j.at("unit_id").get<qint64>();
    l.unitName = keptText(j, "unit_name");
    l.quantity = j.at("quantity").get<double>();
    l.price = j.at("price").get<double>();
    l.productUnitId = keptOptionalId(j, "product_unit_id");
    l.unitVersion = keptOptionalId(j, "unit_version");
    l.baseQuantity = j.at("base_quantity").get<double>();
    l.salePrice = keptText(j, "sale_price");
    l.discount = keptText(j, "discount");
    l.sold = j.at("sold").get<double>();
    l.costLocked = j.at("cost_locked").get<bool>();
    return l;
}

Json storeInvoice(const KirimInvoiceRec& inv) {
    Json items = Json::array();
    for (const KirimLineRec& l : inv.items) items.push_back(storeLine(l));
    return Json{{"id", inv.id},
                {"shop_id", inv.shopId},
                {"group_id", inv.groupId},
                {"currency_id", inv.currencyId},
                {"supplier_id", keptOptionalId(inv.supplierId)},
                {"supplier_name", keptText(inv.supplierName)},
                {"items", items},
                {"paid", inv.paid},
                {"cancelled", inv.cancelled},
                {"at", inv.at}};
}

KirimInvoiceRec readInvoice(const Json& j) {
    KirimInvoiceRec inv;
    inv.id = j.at("id").get<qint64>();
    inv.shopId = j.at("shop_id").get<qint64>();
    inv.groupId = j.at("group_id").get<qint64>();
    inv.currencyId = j.at("currency_id").get<qint64>();
    inv.supplierId = keptOptionalId(j, "supplier_id");
    inv.supplierName = keptText(j, "supplier_name");
    for (const Json& l : j.at("items")) inv.items.push_back(readLine(l));
    inv.paid = j.at("paid").get<double>();
    inv.cancelled = j.at("cancelled").get<bool>();
    inv.at = j.at("at").get<qint64>();
    return inv;
}

// Holds its receipts by id alone, while the receipts themselves stand in the book's own list.
// readGroup takes the ids as they are and doesn't look them up.
Json storeGroup(const KirimGroupRec& g) {
    Json invoices = Json::array();
    for (qint64 id : g.invoices) invoices.push_back(id);
    return Json{{"id", g.id},
                {"shop_id", g.shopId},
                {"invoices", invoices},
                {"payment_method", keptText(g.paymentMethod)},
                {"cancelled", g.cancelled},
                {"opening_stock", g.openingStock},
                {"at", g.at}};
}

KirimGroupRec readGroup(const Json& j) {
    KirimGroupRec g;
    g.id = j.at("id").get<qint64>();
    g.shopId = j.at("shop_id").get<qint64>();
    for (const Json& id : j.at("invoices")) g.invoices.push_back(id.get<qint64>());
    g.paymentMethod = keptText(j, "payment_method");
    g.cancelled = j.at("cancelled").get<bool>();
    g.openingStock = j.at("opening_stock").get<bool>();
    g.at = j.at("at").get<qint64>();
    return g;
}

Json storeDraft(const KirimDraftRec& d) {
    return Json{{"id", d.id},           {"shop_id", d.shopId},       {"source", keptText(d.source)},
                {"payload", d.payload}, {"updated_at", d.updatedAt}, {"confirmed_at", d.confirmedAt}};
}

// The values fill the record by position, so this order is the order of KirimDraftRec's fields.
// Two ids or times swapped here would still compile, both being qint64.
KirimDraftRec readDraft(const Json& j) {
    return KirimDraftRec{
        j.at("id").get<qint64>(), j.at("shop_id").get<qint64>(),    keptText(j, "source"),
        j.at("payload"),          j.at("updated_at").get<qint64>(), j.at("confirmed_at").get<qint64>()};
}

// Writes the records without their map keys, which works because each record carries its own id. A
// std::map is walked in key order, so the array comes out by ascending id.
template <typename T, typename Store>
Json storeAll(const std::map<qint64, T>& items, Store store) {
    Json out = Json::array();
    for (const auto& [id, item] : items) out.push_back(store(item));
    return out;
}

// Rebuilds the keys from the records' ids. Should two records carry one id, the later one in the
// list replaces the earlier.
template <typename T, typename Read>
std::map<qint64, T> readAll(const Json& list, Read read) {
    std::map<qint64, T> out;
    for (const Json& j : list) {
        T item = read(j);
        // std::move is only a cast here: item.id is read for the key before the assignment empties
        // the item.
        out[item.id] = std::move(item);
    }
    return out;
}

}  // namespace

Json kirimBookJson(const KirimBook& book) {
    Json rates = Json::object();
    // A JSON object's keys are text, so shop 1 is written as "1" and kirimReadBook turns it back
    // with std::stoll.
    for (auto it = book.usdRates.begin(); it != book.usdRates.end(); ++it) rates[std::to_string(it.key())] = it.value();
    // A repeat of a posting whose answer was lost still gets that answer after a restart.
    Json answered = Json::object();
    // Sorting makes the same answers come out in the same order each time, whatever order the
    // container lists its keys in.
    QStringList keys = book.answered.keys();
    keys.sort();
    for (const QString& key : keys) {
        const Reply& a = book.answered[key];
        // The body is kept as text and not parsed, so a repeat gets the very bytes of the first
        // answer.
        answered[keptText(key)] = Json{{"status", a.status}, {"body", a.body.toStdString()}};
    }
    return Json{{"invoices", storeAll(book.invoices, storeInvoice)},
                {"groups", storeAll(book.groups, storeGroup)},
                {"drafts", storeAll(book.drafts, storeDraft)},
                {"usd_rates", rates},
                {"answered", answered},
                {"next_invoice", book.nextInvoice},
                {"next_group", book.nextGroup},
                {"next_draft", book.nextDraft},
                {"next_line", book.nextLine}};
}

// Fills a fresh book first and replaces the live one only in the last step. A missing key, a wrong
// type or a shop id that isn't a number throws before that.
void kirimReadBook(KirimBook& book, const Json& j) {
    KirimBook next;
    next.invoices = readAll<KirimInvoiceRec>(j.at("invoices"), readInvoice);
    next.groups = readAll<KirimGroupRec>(j.at("groups"), readGroup);
    next.drafts = readAll<KirimDraftRec>(j.at("drafts"), readDraft);
    for (const auto& [shop, rate] : j.at("usd_rates").items())
        next.usdRates.insert(std::stoll(shop), rate.get<double>());
    for (const auto& [key, a] : j.at("answered").items()) {
        const std::string body = a.at("body").get<std::string>();
        Reply reply;
        reply.status = a.at("status").get<int>();
        reply.body = QByteArray::fromStdString(body);
        next.answered.insert(QString::fromStdString(key), reply);
    }
    // The counters come back with the records they numbered; starting them afresh would hand out
    // ids that restored records already have.
    next.nextInvoice = j.at("next_invoice").get<qint64>();
    next.nextGroup = j.at("next_group").get<qint64>();
    next.nextDraft = j.at("next_draft").get<qint64>();
    next.nextLine = j.at("next_line").get<qint64>();
    // The suppliers aren't part of this JSON, so they are carried over from the live book. They
    // are taken after the last read that can throw: moved any earlier, a failed read would leave
    // the live book without them.
    next.suppliers = std::move(book.suppliers);
    book = std::move(next);
}

}  // namespace devserver

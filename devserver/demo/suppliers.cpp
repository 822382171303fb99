// The supplier book itself: its records' arithmetic, the seeded demo, and the endpoints of the
// suppliers' list and cards; the records, orders and reports have files of their own.
#include "devserver/demo/suppliers.h"

#include "core/time/clock.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/suppliers_parts.h"
#include "devserver/demo/world.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {

std::string suppliersU8(const QString& s) { return s.toStdString(); }
// An empty text leaves as JSON null, so a client can tell "not given" from a value without testing
// for an empty string.
Json suppliersTextOrNull(const QString& s) { return s.isEmpty() ? Json() : Json(suppliersU8(s)); }
// Money goes out as text with exactly two digits after the point and never an exponent: 1250000
// becomes "1250000.00", and an absent balance "0.00".
std::string suppliersDecimal(double v) { return QString::number(v, 'f', 2).toStdString(); }
// The book is seeded before any world holds it, so by the wall clock.
qint64 suppliersSeedNow() { return Clock::system().nowMs() / 1000; }
// The day is taken in the machine's local time zone, so the same second can give another date on a
// machine set elsewhere.
QString suppliersDay(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs).date().toString(Qt::ISODate); }

// A number sent as a number or as text; none for anything else.
std::optional<double> suppliersNumber(const Json& body, const char* key) {
    // A body that is not an object reads as null here, which falls through both type checks below
    // and ends as none.
    const Json v = body.is_object() ? body.value(key, Json()) : Json();
    if (v.is_number()) return v.get<double>();
    bool ok = false;
    // Text is trimmed and must then be a number as a whole: " 12.5 " gives 12.5, while "12,5" or
    // "12 so'm" leaves ok false and gives none. For types other than text ok is never touched, so
    // they give none as well.
    const double d = v.is_string() ? QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok) : 0;
    return ok ? std::optional<double>(d) : std::nullopt;
}
// A flag sent as a boolean, a number or a text ("1", "true"); none when absent.
std::optional<bool> suppliersFlag(const Json& body, const char* key) {
    const Json v = body.is_object() ? body.value(key, Json()) : Json();
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    // A text other than these two, "yes" for instance, is a definite false, not an absent flag, so
    // it switches the setting off. An explicit null is treated as absent.
    if (v.is_string()) return v.get<std::string>() == "1" || v.get<std::string>() == "true";
    return std::nullopt;
}

// One string for the whole process, handed out by reference so that installDemoSuppliers can set
// it. Links built before that would start at "demo/".
QString& suppliersPictureBase() {
    static QString base;  // the server's address, for the pictures' absolute links
    return base;
}

// The pieces are joined with no separator, so the base has to end with a slash.
QString suppliersPicture(const QString& name) { return suppliersPictureBase() + u"demo/supplier-pictures/"_s + name; }

QString suppliersUserName(DemoWorld& w, qint64 userId) {
    // The check comes first because operator[] on the map would add a blank user for an unknown
    // id; the caller gets an empty name instead.
    return w.users.contains(userId) ? w.users[userId].name : QString();
}

// Fills in what the seeded records have in common. The id is left alone, as addRecord gives it,
// and nothing reaches a balance until the record is passed there.
DemoSupplierRecord suppliersRecord(qint64 supplierId, bool income, qint64 currency, double amount, qint64 at,
                                   const QString& description) {
    DemoSupplierRecord r;
    r.supplierId = supplierId;
    r.income = income;
    r.currencyId = currency;
    r.amount = amount;
    r.at = at;
    r.description = description;
    r.userName = u"Demo Foydalanuvchi"_s;
    r.userPhone = u"+998901234567"_s;
    return r;
}

namespace {

QString suppliersDigits(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isDigit()) out += c;
    return out;
}

// A search of digits (in any phone spacing) looks in the phone, any other in the name.
bool suppliersMatch(const DemoSupplier& s, const QString& search) {
    if (search.isEmpty()) return true;
    static const QRegularExpression phoneLike(u"^[0-9+()\\s-]+$"_s);
    // Both sides are cut down to digits before comparing, so "90 765" becomes "90765" and is found
    // in +998907654321 however either was spaced. The search may match in the middle of the
    // number, not just at its start.
    if (phoneLike.match(search).hasMatch()) return suppliersDigits(s.phone).contains(suppliersDigits(search));
    return s.name.contains(search, Qt::CaseInsensitive);
}

// A supplier counts as a user of the service either by its link to a shop or because its phone
// belongs to a user of this world. The phone is looked up on each call, so the answer can change
// without the supplier being edited.
bool suppliersIsUser(DemoWorld& w, const DemoSupplier& s) {
    return s.linkedShopId > 0 || (!s.phone.isEmpty() && w.userByPhone(s.phone) != nullptr);
}

// The union of the currencies the supplier has a balance in and those the shop has enabled. A
// currency the shop has since switched off stays listed while a balance entry exists. Sorting at
// the end mixes the two sources into one order by id.
QList<qint64> suppliersCurrencies(const DemoSupplier& s, const DemoShop& shop) {
    QList<qint64> ids = s.balances.keys();
    for (qint64 id : shop.enabled)
        if (!ids.contains(id)) ids << id;
    std::sort(ids.begin(), ids.end());
    return ids;
}

Json suppliersIds(const QList<qint64>& ids) {
    Json out = Json::array();
    for (qint64 id : ids) out.push_back(id);
    return out;
}

// One row of the list. The total is the balance in the asked currency alone, with no conversion
// between currencies; value() reads a missing one as 0 without adding an entry to the supplier.
Json suppliersRowJson(DemoWorld& w, const DemoShop& shop, const DemoSupplier& s, qint64 currencyId, bool withBalances) {
    Json j{{"id", s.id},
           {"name", suppliersU8(s.name)},
           {"phone_number", suppliersTextOrNull(s.phone)},
           {"address", suppliersTextOrNull(s.address)},
           {"image_url", suppliersTextOrNull(s.imageUrl)},
           {"total_amount", suppliersDecimal(s.balances.value(currencyId))},
           {"currency_code", demoCurrencyCode(currencyId)},
           {"creator_name", suppliersTextOrNull(s.creatorName)},
           {"is_bexlora_user", suppliersIsUser(w, s)},
           {"unseen_transactions_count", s.unseen},
           {"enabled_currency_ids", suppliersIds(suppliersCurrencies(s, shop))}};
    // The full balances are sent on request only. They include currencies that have come back to
    // zero, since apply leaves their entry in place.
    if (withBalances) {
        Json balances = Json::array();
        for (auto it = s.balances.begin(); it != s.balances.end(); ++it)
            balances.push_back(Json{{"currency_id", it.key()},
                                    {"currency_code", demoCurrencyCode(it.key())},
                                    {"balance", suppliersDecimal(it.value())}});
        j["balances"] = balances;
    }
    return j;
}

// The full card, which the endpoints that change a supplier mostly send back so that the client
// can redraw from the answer. Unlike the list row it carries no balances.
Json suppliersDetailJson(DemoWorld& w, const DemoShop& shop, const DemoSupplier& s) {
    Json phones = Json::array();
    for (const auto& [name, phone] : s.extraPhones)
        phones.push_back(Json{{"name", suppliersU8(name)}, {"phone_number", suppliersU8(phone)}});
    // Stays null when no request is pending, so the key is present in the answer either way.
    Json request;
    if (s.entryRequestId)
        request = Json{{"id", *s.entryRequestId},
                       {"client_income_enabled", s.requestedIncome},
                       {"client_expense_enabled", s.requestedExpense}};
    return Json{{"id", s.id},
                {"shop_id", s.shopId},
                {"name", suppliersU8(s.name)},
                {"phone_number", suppliersTextOrNull(s.phone)},
                {"address", suppliersTextOrNull(s.address)},
                {"image_url", suppliersTextOrNull(s.imageUrl)},
                {"supplier_phonenumbers", phones},
                {"is_bexlora_user", suppliersIsUser(w, s)},
                {"preferred_currency_id", s.preferredCurrency ? Json(*s.preferredCurrency) : Json()},
                {"show_multi_balance", s.showMultiBalance},
                {"enabled_currency_ids", suppliersIds(suppliersCurrencies(s, shop))},
                {"auto_accept_debts", s.autoAcceptDebts},
                {"auto_accept_repayments", s.autoAcceptRepayments},
                {"sms_setting", s.sms},
                {"push_setting", s.push},
                // The business-wide switches for suppliers are on: the demo has no page for them.
                {"shop_supplier_sms_setting", true},
                {"shop_supplier_push_setting", true},
                {"can_manage_notifications", s.linkedShopId > 0},
                {"client_income_enabled", s.incomeEnabled},
                {"client_expense_enabled", s.expenseEnabled},
                {"pending_entry_request", request}};
}

// Optional figures are sent as null when unset. For the stock that matters: null means no quantity
// was told, while 0 means none is left.
Json suppliersProductJson(const DemoCatalogProduct& p) {
    Json j{{"id", p.id},
           {"name", suppliersU8(p.name)},
           {"title", suppliersTextOrNull(p.title)},
           {"code", suppliersTextOrNull(p.code)},
           {"price", suppliersDecimal(p.price)},
           {"wholesale_price", p.wholesalePrice ? Json(suppliersDecimal(*p.wholesalePrice)) : Json()},
           {"client_wholesale_min_quantity", p.wholesaleMin ? Json(*p.wholesaleMin) : Json()},
           {"quantity", p.stock ? Json(*p.stock) : Json()},
           {"unit", Json{{"name", suppliersU8(p.unit)}, {"short_name", suppliersU8(p.unit)}}},
           {"currency", Json{{"id", p.currencyId}, {"code", demoCurrencyCode(p.currencyId)}}},
           {"folder_ids", suppliersIds(p.folderIds)},
           {"is_available", p.available}};
    // A picture goes to every third id, and the others lack the key altogether: 7002 divides by
    // three and has one, 7001 and 7003 do not. Clients thus meet both shapes in one catalog.
    if (p.id % 3 == 0)
        j["enhanced_image"] =
            Json{{"thumbnail_url", suppliersU8(suppliersPicture(u"product-"_s + QString::number(p.id)))}};
    return j;
}

// The shops of the service a map of the city finds: the supplier shop and a few more.
struct SuppliersNearby {
    qint64 shopId;
    const char* name;
    const char* phone;
    double latitude;
    double longitude;
};
// The first row carries the served shop's id, so a supplier added from it gets the catalog
// endpoint's products. The Samarqand row lies some 270 km from the others and is cut by the radius
// in a search around Toshkent, yet it can still be added by its id.
constexpr SuppliersNearby suppliersNearby[] = {
    {demoServedShopId, "Ulgurji Savdo", "+998907654321", 41.3111, 69.2797},
    {201, "Chorsu Ulgurji", "+998901010101", 41.3265, 69.2360},
    {202, "Yunusobod Oziq-ovqat", "+998902020202", 41.3650, 69.2850},
    {203, "Sergeli Qurilish", "+998903030303", 41.2270, 69.2190},
    {204, "Samarqand Meva", "+998904040404", 39.6542, 66.9597},
    {205, "Olmazor Non", "+998905050505", 41.3490, 69.2080},
    {206, "Mirobod Texnika", "+998906060606", 41.2930, 69.2870},
    {207, "Qo'yliq Bozor Ulgurji", "+998907070707", 41.2590, 69.3330},
    {208, "Chilonzor Kiyim-kechak Markazi", "+998908080808", 41.2860, 69.2040},
};
// What the service finds around a point: the page draws and names this circle.
constexpr double suppliersNearbyKm = 25;

// The haversine formula on a sphere of 6371 km radius: a is the square of half the chord between
// the points, and atan2 turns it into the angle. Arguments are in degrees. One degree of latitude
// comes out as about 111.19 km.
double suppliersKm(double lat1, double lon1, double lat2, double lon2) {
    constexpr double rad = M_PI / 180;
    const double dLat = (lat2 - lat1) * rad, dLon = (lon2 - lon1) * rad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 6371 * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

// A fixed pseudo-random sequence, so that the same switches give the same data.
struct SuppliersRandom {
    quint64 state;
    quint64 next() {
        // The product is meant to wrap at 64 bits, which is well defined for unsigned numbers and
        // is the modulus of this linear congruential generator.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat in short cycles, so only the upper 31 are handed
        // out.
        return state >> 33;
    }
    // Gives 0 to n - 1, and n must be positive. Each call moves the sequence on by one, so a draw
    // added or removed in a seeding function changes all the data drawn after it.
    int below(int n) { return int(next() % quint64(n)); }
};

// Fills an empty book. The suppliers come first because apply ignores a record whose supplier is
// not there, and the catalog comes before the orders that pick their lines from it.
void suppliersSeed(DemoSupplierBook& book) {
    const qint64 now = suppliersSeedNow();
    // The extra hour keeps even ago(0) in the past. Where a time of exactly whole days back is
    // needed, the caller adds 3600 again, as the partner's opening record does.
    const auto ago = [now](int days) { return now - qint64(days) * 86400 - 3600; };
    const auto add = [&book](qint64 id, const QString& name, const QString& phone, const QString& address) {
        DemoSupplier& s = book.add(demoOwnedShopId, name, phone);
        // The ids come from the book's counter, while other code refers to these suppliers by
        // constants. The add calls must therefore stay in the constants' order; the assertion
        // catches a swap in debug builds only.
        Q_ASSERT(s.id == id);
        s.address = address;
        s.creatorName = u"Demo Foydalanuvchi"_s;
        return &s;
    };
    DemoSupplier* baraka = add(demoSupplierBaraka, u"Baraka Savdo"_s, u"+998901112233"_s, u"Toshkent, Chorsu"_s);
    baraka->extraPhones = {{u"Omborchi"_s, u"+998901112234"_s}};
    baraka->preferredCurrency = demoSumId;
    add(demoSupplierNur, u"Nur Distribution"_s, u"+998935554433"_s, {});
    add(demoSupplierOqtepa, u"Oqtepa Non"_s, u"+998977778899"_s, u"Toshkent, Yunusobod 4"_s);
    DemoSupplier* shop = add(demoSupplierShop, u"Ulgurji Savdo"_s, u"+998907654321"_s, u"Samarqand, Registon 4"_s);
    shop->linkedShopId = demoServedShopId;
    shop->showMultiBalance = true;
    // A pending request to let the supplier record expenses but not incomes. The accept endpoint
    // copies these two requested switches into the enabled ones.
    shop->entryRequestId = demoSupplierEntryRequest;
    shop->requestedIncome = false;
    shop->requestedExpense = true;
    shop->unseen = 2;
    add(demoSupplierBulk, u"Katta Bozor Ulgurji"_s, u"+998991234500"_s, u"Toshkent, Sergeli"_s);
    DemoSupplier* partner =
        add(demoSupplierPartner, u"Hamkor Ulgurji"_s, u"+998907650011"_s, u"Toshkent, Yunusobod 12"_s);
    partner->linkedShopId = demoPartnerShopId;

    // Baraka: owes 1 250 000 so'm and 300 dollars, a photo, a voice note and a cancelled record.
    DemoSupplierRecord photo = suppliersRecord(demoSupplierBaraka, true, demoSumId, 1200000, ago(20), u"Un, 20 qop"_s);
    photo.imageId = 9001;
    book.addRecord(photo);
    DemoSupplierRecord voice = suppliersRecord(demoSupplierBaraka, true, demoSumId, 800000, ago(14));
    voice.voiceId = 9002;
    voice.voiceText = u"Shakar va yog', keyingi haftada to'laymiz"_s;
    book.addRecord(voice);
    DemoSupplierRecord cash = suppliersRecord(demoSupplierBaraka, false, demoSumId, 500000, ago(10), u"Naqd"_s);
    cash.paymentMethod = u"cash"_s;
    book.addRecord(cash);
    DemoSupplierRecord card = suppliersRecord(demoSupplierBaraka, false, demoSumId, 250000, ago(3));
    card.paymentMethod = u"card"_s;
    book.addRecord(card);
    DemoSupplierRecord wrong = suppliersRecord(demoSupplierBaraka, true, demoSumId, 99000, ago(2), u"Xato yozuv"_s);
    // addRecord returns a reference to the copy in the book, and that copy has to be cancelled;
    // cancelling the local one would leave the stored record active. The 99 000 goes onto the
    // balance and straight off it again.
    book.cancelRecord(book.addRecord(wrong));
    book.addRecord(suppliersRecord(demoSupplierBaraka, true, demoDollarId, 500, ago(12), u"Choy, 10 quti"_s));
    DemoSupplierRecord transfer = suppliersRecord(demoSupplierBaraka, false, demoDollarId, 200, ago(5));
    transfer.paymentMethod = u"transfer"_s;
    book.addRecord(transfer);
    // Oqtepa: settled in so'm.
    // Its bread came with goods receipt 2, which shares a delivery with receipt 1: the record's
    // detail opens that delivery.
    DemoSupplierRecord bread = suppliersRecord(demoSupplierOqtepa, true, demoSumId, 300000, ago(8), u"Non"_s);
    bread.invoiceId = 2;
    book.addRecord(bread);
    book.addRecord(suppliersRecord(demoSupplierOqtepa, false, demoSumId, 300000, ago(7)));

    // The supplier shop: two sales, euros of its own, a return of goods.
    const auto sale = [&](qint64 currency, int days, bool confirmed, QList<DemoSupplierSaleLine> lines, double paid) {
        // An unconfirmed sale has 0 as its confirmation time; a confirmed one is dated ten minutes
        // after the sale.
        DemoSupplierSale s{
            book.nextSale++,       demoSupplierShop, currency, ago(days), confirmed ? ago(days) + 600 : 0,
            u"Ulgurji sotuvchi"_s, std::move(lines)};
        book.sales[s.id] = s;
        // The sale does not touch the balance itself, its records do: one income for the goods
        // and, if something was paid, one expense, both tied to it by saleId. The first sale below
        // is 228 000 + 96 000 + 240 000 = 564 000 with 300 000 paid, leaving 264 000 owed.
        DemoSupplierRecord goods = suppliersRecord(demoSupplierShop, true, currency, s.goods(), s.at);
        goods.saleId = s.id;
        goods.userName = s.senderName;
        book.addRecord(goods);
        if (paid > 0) {
            // Dated a minute after the goods, so that the payment follows them when sorted by
            // time.
            DemoSupplierRecord pay = suppliersRecord(demoSupplierShop, false, currency, paid, s.at + 60);
            pay.saleId = s.id;
            pay.paymentMethod = u"cash"_s;
            book.addRecord(pay);
        }
    };
    sale(demoSumId, 9, true, {{u"Coca-Cola 1.5L"_s, 24, 9500}, {u"Fanta 1L"_s, 12, 8000}, {u"Pepsi 0.5L"_s, 48, 5000}},
         300000);
    sale(demoDollarId, 4, false, {{u"Choy Ahmad 100g"_s, 40, 2.5}, {u"Nescafe Gold 190g"_s, 10, 9}}, 0);
    book.addRecord(suppliersRecord(demoSupplierShop, true, demoEuroId, 1200, ago(30), u"Shokolad, import"_s));
    book.addRecord(suppliersRecord(demoSupplierShop, false, demoEuroId, 400, ago(25)));
    book.returns << DemoSupplierReturn{demoSupplierShop, demoSumId, 45000, ago(6), 31};
    // A return is not a record, so its sum is added to the balance by hand. The so'm balance
    // becomes -564 000 + 300 000 + 45 000 = -219 000, which a sum over the records alone would
    // miss by 45 000.
    book.suppliers[demoSupplierShop].balances[demoSumId] += 45000;

    seedDemoSupplierRecords(book, demoSupplierBulkRecords);
    // Must stay ahead of the orders below: they take an index modulo the catalog's size, which
    // would divide by zero on an empty catalog.
    seedDemoSupplierProducts(book, demoSupplierCatalogProducts);

    // Orders with the supplier shop in every status; one fulfilled waits to be received.
    const QStringList statuses{u"pending"_s,   u"accepted"_s, u"fulfilled"_s,
                               u"fulfilled"_s, u"rejected"_s, u"cancelled"_s};
    for (int i = 0; i < statuses.size(); ++i) {
        DemoSupplierOrder o;
        o.id = book.nextOrder++;
        o.shopId = demoOwnedShopId;
        o.supplierId = demoSupplierShop;
        o.status = statuses[i];
        // Orders run from twelve days ago to two days ago in steps of two, so a higher id is also
        // a later order.
        o.at = ago(12 - i * 2);
        o.createdBy = u"Demo Foydalanuvchi"_s;
        o.buyerShop = u"Demo Do'kon"_s;
        if (i == 0) o.note = u"Ertalab olib keling"_s;
        if (i <= 1) o.deliveryAt = now + 86400 * (i + 1);
        // Of the two fulfilled orders only the second gets a receipt time, a day after it was
        // made; the first is the one left waiting.
        if (i == 3) o.receivedAt = o.at + 86400;
        // Two to four lines each, by i % 3. The order with i = 1 takes the catalog positions 5, 8
        // and 11, wrapped at the catalog's size. Name, price and unit are copied, so reseeding the
        // catalog later leaves the order's lines as they were.
        for (int k = 0; k < 2 + i % 3; ++k) {
            const DemoCatalogProduct& p = book.catalog[(i * 5 + k * 3) % book.catalog.size()];
            o.lines << DemoSupplierOrderLine{p.id, p.name, p.price, double(2 + k), p.unit, false, p.currencyId};
        }
        // Kept apart from the book's orders for now, because placing them needs the world, which
        // is not at hand here; installDemoSuppliers does it later.
        book.seededOrders << o;
    }

    // Reports of Baraka: one to fetch, one that failed, one still being made.
    const QString from = suppliersDay(ago(30)), to = suppliersDay(now);
    // These entries are filled by position, so a change in the order of the report's fields must
    // be carried over to all three. The map key has to repeat the id in the first field.
    book.reports[1] = {1,
                       demoOwnedShopId,
                       demoSupplierBaraka,
                       u"all"_s,
                       u"pdf"_s,
                       from,
                       to,
                       demoSumId,
                       u"ready"_s,
                       {},
                       u"Demo Foydalanuvchi"_s,
                       ago(1)};
    book.reports[2] = {
        2,          demoOwnedShopId,         demoSupplierBaraka,      u"debt"_s,  u"xlsx"_s, from, to, demoDollarId,
        u"error"_s, u"Ma'lumot topilmadi"_s, u"Demo Foydalanuvchi"_s, ago(1) + 60};
    book.reports[3] = {3,
                       demoOwnedShopId,
                       demoSupplierBaraka,
                       u"repayment"_s,
                       u"pdf"_s,
                       from,
                       to,
                       demoSumId,
                       u"processing"_s,
                       {},
                       u"Demo Foydalanuvchi"_s,
                       now - 30};
    // Must stay above the ids used by hand above, or the next report would overwrite one of them.
    book.nextReport = 4;

    // The second account's shop: what its book says of the owned shop, as it stood when their
    // chat began.
    book.addRecord(suppliersRecord(demoSupplierPartner, true, demoSumId, demoPartnerOpeningSum, ago(30) + 3600,
                                   u"Boshlang'ich qoldiq"_s));
}

}  // namespace

double DemoSupplierSale::goods() const {
    double t = 0;
    for (const DemoSupplierSaleLine& l : lines) t += l.quantity * l.unitPrice;
    // Rounded to hundredths, as quantities and prices are doubles and their products can carry a
    // tiny binary error into the record's amount.
    return std::round(t * 100) / 100;
}

// A supplier of another shop gives the same null as an unknown id, so a shop cannot reach a
// foreign one by guessing its number. The pointer leads into the book itself: changes through it
// are kept, and it dies with the entry.
DemoSupplier* DemoSupplierBook::find(qint64 shopId, qint64 id) {
    const auto it = suppliers.find(id);
    return it != suppliers.end() && it->second.shopId == shopId ? &it->second : nullptr;
}

// Does no checks of its own: an empty name or a repeated phone is for the caller to refuse. The
// assignment returns the stored element, so the caller goes on filling the book's copy and not the
// local one.
DemoSupplier& DemoSupplierBook::add(qint64 shopId, const QString& name, const QString& phone) {
    DemoSupplier s;
    s.id = nextSupplier++;
    s.shopId = shopId;
    s.name = name;
    s.phone = phone;
    return suppliers[s.id] = s;
}

// The one place where records move a balance. A negative balance means the shop owes the supplier:
// an income of 500 takes it from 0 to -500, an expense of 200 then to -300. With sign 1 the record
// is put in, with -1 taken back out.
void DemoSupplierBook::apply(const DemoSupplierRecord& r, double sign) {
    const auto it = suppliers.find(r.supplierId);
    // A record may name a supplier that is no longer in the book; it then moves nothing, and no
    // blank supplier is created for it.
    if (it == suppliers.end()) return;
    double& balance = it->second.balances[r.currencyId];
    // Rounding at every step keeps binary errors from piling up, so putting a record in and taking
    // it out again returns to the same hundredths.
    balance = std::round((balance + sign * (r.income ? -r.amount : r.amount)) * 100) / 100;
}

// Any id the record brings is replaced by the next one. A record that arrives already cancelled is
// stored without touching the balance, which keeps the rule that a balance reflects just the
// records in force.
DemoSupplierRecord& DemoSupplierBook::addRecord(DemoSupplierRecord record) {
    record.id = nextRecord++;
    if (!record.cancelled) apply(record, 1);
    return records[record.id] = record;
}

void DemoSupplierBook::cancelRecord(DemoSupplierRecord& record) {
    // Without this check a second cancellation would take the amount off the balance twice.
    if (record.cancelled) return;
    record.cancelled = true;
    apply(record, -1);
}

// The old amount is taken out before the new one goes in, so the record's amount must be changed
// here and not by direct assignment. An income changed from 500 to 300 moves the balance by +500
// and then -300. A cancelled record gets its new amount with no effect on the balance.
void DemoSupplierBook::setAmount(DemoSupplierRecord& record, double amount) {
    if (!record.cancelled) apply(record, -1);
    record.amount = amount;
    if (!record.cancelled) apply(record, 1);
}

// Moves the balance by delta, negative when the shop comes to owe more. With an invoice id it
// first cancels that invoice's earlier records that point the other way, and only the rest becomes
// a new record, so a receipt taken back leaves no pair of opposite entries.
void DemoSupplierBook::post(qint64 supplierId, qint64 currencyId, double delta, qint64 invoiceId, qint64 at) {
    // Below half a hundredth the amount would round to 0.00, so no record is made.
    if (std::abs(delta) < 0.005) return;
    // A posting taken back (a cancelled receipt) cancels what the receipt recorded first.
    for (auto& [id, r] : records) {
        // Without an invoice there is nothing to match, so the loop then passes over every record
        // and the posting always becomes a new one.
        if (!invoiceId || r.invoiceId != invoiceId || r.cancelled || r.supplierId != supplierId ||
            r.currencyId != currencyId)
            continue;
        const double effect = r.income ? -r.amount : r.amount;
        // A record is cancelled whole, so it must work against delta and be no larger than it.
        // Taking back 300 cancels an income of 300. Taking back 100 leaves that income in force
        // and ends as an expense of 100 below.
        if ((effect < 0) == (delta < 0) || std::abs(effect) > std::abs(delta) + 0.005) continue;
        cancelRecord(r);
        // Cancelling moved the balance by -effect, so that much less is left to post: with delta
        // 300 and effect -300 the rest is 0 and the work is done.
        delta += effect;
        if (std::abs(delta) < 0.005) return;
    }
    DemoSupplierRecord r;
    r.supplierId = supplierId;
    // The direction goes into the flag and the amount stays positive, the form apply expects: a
    // negative delta becomes an income.
    r.income = delta < 0;
    r.currencyId = currencyId;
    r.amount = std::round(std::abs(delta) * 100) / 100;
    r.at = at;
    r.invoiceId = invoiceId;
    r.userName = u"Demo Foydalanuvchi"_s;
    addRecord(r);
}

// The token depends on the order's id alone, so it need not be stored and stays the same after a
// restart. It is made of "so", the id, "x" and the first 16 hex digits of the hash.
QString DemoSupplierBook::orderToken(qint64 orderId) {
    const QByteArray hash =
        QCryptographicHash::hash("supplier-order:" + QByteArray::number(orderId), QCryptographicHash::Sha1).toHex();
    return u"so"_s + QString::number(orderId) + u"x"_s + QString::fromLatin1(hash.left(16));
}

// Recomputes the token of each fulfilled order until one matches. The status is part of the
// condition, so a token leads nowhere before the order is fulfilled or once it has moved to
// another status.
const DemoSupplierOrder* DemoSupplierBook::orderOfToken(const QString& token) const {
    for (const auto& [id, o] : orders)
        if (o.status == u"fulfilled" && orderToken(id) == token) return &o;
    return nullptr;
}

// The book is returned with its seeded orders not yet placed; installDemoSuppliers has to finish
// that with a world.
std::shared_ptr<DemoSupplierBook> makeDemoSupplierBook() {
    auto book = std::make_shared<DemoSupplierBook>();
    suppliersSeed(*book);
    return book;
}

// Replaces the bulk supplier's records with count new ones, and can be called again with another
// count. A count of zero leaves that supplier with no records and no balances; the other suppliers
// are not touched.
void seedDemoSupplierRecords(DemoSupplierBook& book, int count) {
    for (auto it = book.records.begin(); it != book.records.end();) {
        if (it->second.supplierId == demoSupplierBulk) {
            book.cancelRecord(it->second);
            it = book.records.erase(it);
        } else {
            ++it;
        }
    }
    // Cancelling brings the sums back to zero but leaves the currency entries, so they are dropped
    // here, and a currency the new records do not use no longer shows.
    book.suppliers[demoSupplierBulk].balances.clear();
    // The generator starts afresh on each call, so the same count gives the same amounts and
    // goods. Only the dates move, as they are counted from now.
    SuppliersRandom random{0x5EED0005u};
    static const char* const goods[] = {"Un", "Shakar", "Yog'", "Guruch", "Makaron", "Choy", "Sovun", "Tuz"};
    const qint64 now = suppliersSeedNow();
    // Oldest first, one or two a day back from yesterday.
    for (int i = count - 1; i >= 0; --i) {
        const bool income = random.below(2) != 0;
        const bool dollars = random.below(8) == 0;
        // Dollars run from 10 to 600 in tens, so'm from 10 000 to 2 005 000 in steps of 5 000.
        // So'm payments are cut by a tenth, which makes the debt tend to grow as records are
        // added.
        const double amount =
            dollars ? 10.0 * (1 + random.below(60)) : 5000.0 * (2 + random.below(400)) * (income ? 1 : 0.9);
        DemoSupplierRecord r = suppliersRecord(demoSupplierBulk, income, dollars ? demoDollarId : demoSumId, amount,
                                               now - qint64(i / 2 + 1) * 86400 - (i % 2) * 7200);
        if (income)
            r.description =
                QString::fromUtf8(goods[random.below(8)]) + u", "_s + QString::number(1 + random.below(30)) + u" qop"_s;
        if (!income) r.paymentMethod = random.below(2) ? u"cash"_s : u"card"_s;
        if (random.below(10) == 0) r.imageId = 10000 + i;
        book.addRecord(r);
    }
}

void seedDemoSupplierProducts(DemoSupplierBook& book, int count) {
    book.folders = {{1, u"Ichimliklar"_s}, {2, u"Shirinliklar"_s}, {3, u"Oziq-ovqat"_s}, {4, u"Maishiy kimyo"_s}};
    static const char* const names[4][5] = {{"Coca-Cola", "Fanta", "Sprite", "Nestle suv", "Pepsi"},
                                            {"Snickers", "Alpen Gold", "Kinder", "Twix", "Chupa Chups"},
                                            {"Guruch", "Makaron", "Un", "Shakar", "Kungaboqar yog'i"},
                                            {"Ariel", "Fairy", "Persil", "Domestos", "Safeguard"}};
    static const char* const units[4] = {"dona", "dona", "kg", "dona"};
    // Emptied first, so a second call replaces the catalog instead of adding products with
    // repeated ids.
    book.catalog.clear();
    SuppliersRandom random{0x5EED0006u};
    for (int i = 0; i < count; ++i) {
        DemoCatalogProduct p;
        p.id = 7001 + i;
        const int folder = i % 4;
        // Folder and name together repeat after 20 products, and the number then goes up: i = 0 is
        // "Coca-Cola №1" and i = 20 is "Coca-Cola №2", so no two names are equal.
        p.name = QString::fromUtf8(names[folder][(i / 4) % 5]) + u" №"_s + QString::number(i / 20 + 1);
        if (i % 11 == 0) p.title = p.name + u" (aksiya)"_s;
        // Comes after the line above and wins where both apply, as for i = 0. A title of blanks is
        // not empty, so it is sent as it is and not as null, giving clients a title they have to
        // trim.
        if (i % 13 == 0) p.title = u"  "_s;
        p.code = u"SK-"_s + QString::number(10000 + i);
        p.currencyId = i % 10 == 9 ? demoDollarId : demoSumId;
        p.price = p.currencyId == demoDollarId ? 1.5 + random.below(40) : 1000.0 * (3 + random.below(120));
        if (i % 5 == 0) {
            // Dollar products sit at i % 10 == 9 and never here, so wholesale prices are in so'm
            // only: 3000 becomes 2700, from ten units on.
            p.wholesalePrice = std::round(p.price * 0.9 * 100) / 100;
            p.wholesaleMin = 10;
        }
        // Stock: plenty, little, half a unit, none told, none left.
        switch (i % 7) {
        case 0: p.stock = 500; break;
        case 1: p.stock = 3; break;
        case 2: p.stock = 0.5; break;
        // The stock stays unset, which the catalog sends as null, unlike the 0 of the next case.
        case 3: break;
        case 4: p.stock = 0; break;
        default: p.stock = double(20 + random.below(200)); break;
        }
        p.unit = QString::fromUtf8(units[folder]);
        p.folderIds = {folder + 1};
        p.available = i % 17 != 16;
        book.catalog << p;
    }
}

Json demoSupplierRef(const DemoSupplier& s, qint64 currencyId) {
    Json balances = Json::array();
    for (auto it = s.balances.begin(); it != s.balances.end(); ++it)
        balances.push_back(Json{{"currency_id", it.key()},
                                {"currency_code", demoCurrencyCode(it.key())},
                                {"balance", suppliersDecimal(it.value())}});
    return Json{{"id", s.id},
                {"name", suppliersU8(s.name)},
                {"phone_number", suppliersTextOrNull(s.phone)},
                {"balance", suppliersDecimal(s.balances.value(currencyId))},
                {"currency_code", demoCurrencyCode(currencyId)},
                {"balances", balances}};
}

Json demoSupplierSaleSummary(const DemoSupplierBook& book, const DemoSupplierSale& sale) {
    return suppliersSaleSummary(book, sale);
}

// The handlers hold the shared pointer by value, so the book lives as long as they do and they all
// see one another's changes.
void installSuppliersBook(DemoKit& kit, std::shared_ptr<DemoSupplierBook> book) {
    const QString base = u"api/mobile/shops/{shopId}"_s;
    const QString one = base + u"/suppliers/{supplierId}"_s;
    const auto supplierOf = [book](DemoShop& shop, const Request& r) {
        const std::optional<qint64> id = demoId(r.params.value(u"supplierId"_s));
        // An unreadable id and one of another shop both end as null, so the handlers need a single
        // check and answer either with the same 404.
        return id ? book->find(shop.id, *id) : nullptr;
    };
    const auto noSupplier = [](const Request& r) {
        return demoMessage(r, 404, "Поставщик не найден", "Ta'minotchi topilmadi");
    };

    // ---- The book ----
    kit.inShop("GET", base + u"/suppliers"_s, [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        const QString search = r.queryValue(u"search"_s).trimmed();
        // A missing or unreadable currency falls back to the shop's main one, so the list always
        // has a currency to show and sort by.
        const qint64 currencyId = demoId(r.queryValue(u"currency_id"_s)).value_or(shop.mainCurrency);
        const QString includeBalances = r.queryValue(u"include_balances"_s);
        const bool withBalances = includeBalances == u"true" || includeBalances == u"1";
        const QString sort = r.queryValue(u"sort"_s);
        QList<const DemoSupplier*> matched;
        for (const auto& [id, s] : book->suppliers)
            if (s.shopId == shop.id && suppliersMatch(s, search)) matched << &s;
        const auto amount = [currencyId](const DemoSupplier* s) { return s->balances.value(currencyId); };
        // Any other value of sort keeps the book's own order. The sorts are stable, so equal rows
        // do not change places from one page request to the next. With debts negative, ascending
        // amounts put the suppliers owed the most first.
        if (sort == u"alphabetical")
            std::stable_sort(matched.begin(), matched.end(), [](const DemoSupplier* a, const DemoSupplier* b) {
                return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
            });
        else if (sort == u"total_amount_desc")
            std::stable_sort(matched.begin(), matched.end(),
                             [&](const DemoSupplier* a, const DemoSupplier* b) { return amount(a) > amount(b); });
        else if (sort == u"total_amount_asc")
            std::stable_sort(matched.begin(), matched.end(),
                             [&](const DemoSupplier* a, const DemoSupplier* b) { return amount(a) < amount(b); });
        const DemoPage page = demoPage(r, 15, 100);
        const Json data = page.items(matched.size(), [&](qsizetype at) {
            return suppliersRowJson(w, shop, *matched.at(at), currencyId, withBalances);
        });
        return Reply::json(200, Json{{"data", data}, {"meta", page.meta(matched.size())}});
    });
    kit.inShop("POST", base + u"/suppliers"_s, [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
        const Json body = r.json();
        const QString name = demoField(body, "name").trimmed();
        if (name.isEmpty()) return demoInvalid(r, "name", "Укажите имя", "Ismni kiriting");
        const QString rawPhone = demoField(body, "phone_number").trimmed();
        const QString phone = demoPhone(rawPhone);
        // The raw text is kept to tell two cases apart: no phone at all is allowed, while a phone
        // that demoPhone turns into nothing is refused.
        if (!rawPhone.isEmpty() && phone.isEmpty())
            return demoInvalid(r, "phone_number", "Неверный номер", "Telefon raqami noto'g'ri");
        // Phones are compared in the form demoPhone gives and within this shop only. Suppliers
        // without a phone never clash with one another.
        for (const auto& [id, s] : book->suppliers)
            if (s.shopId == shop.id && !phone.isEmpty() && s.phone == phone)
                return demoInvalid(r, "phone_number", "Поставщик с этим номером уже есть",
                                   "Bu raqamli ta'minotchi allaqachon bor");
        // Added after every check has passed, so a refused request leaves no supplier behind and
        // uses up no id.
        DemoSupplier& s = book->add(shop.id, name, phone);
        s.address = demoField(body, "address").trimmed();
        s.creatorName = w.users.value(user).name;
        return Reply::json(201, Json{{"message", demoText(r, "Поставщик добавлен", "Ta'minotchi qo'shildi")},
                                     {"data", suppliersRowJson(w, shop, s, shop.mainCurrency, true)}});
    });
    kit.inShop(
        "POST", base + u"/suppliers/from-shop"_s, [book](DemoWorld& w, DemoShop& shop, const Request& r, qint64 user) {
            // The client sends just the shop's id; name and phone come from the table, so an id
            // outside it is refused, as is the shop's own.
            const std::optional<qint64> source = demoIdField(r.json(), "source_shop_id");
            const SuppliersNearby* found = nullptr;
            for (const SuppliersNearby& n : suppliersNearby)
                if (source && n.shopId == *source) found = &n;
            if (!found || found->shopId == shop.id)
                return demoInvalid(r, "source_shop_id", "Магазин не найден", "Do'kon topilmadi");
            // A duplicate is judged by the linked shop and not by the phone, so a supplier typed
            // in by hand does not stand in the way of adding the shop itself.
            for (const auto& [id, s] : book->suppliers)
                if (s.shopId == shop.id && s.linkedShopId == found->shopId)
                    return demoInvalid(r, "source_shop_id", "Этот магазин уже среди поставщиков",
                                       "Bu do'kon allaqachon ta'minotchilar ro'yxatida");
            DemoSupplier& s = book->add(shop.id, QString::fromUtf8(found->name), QString::fromLatin1(found->phone));
            s.linkedShopId = found->shopId;
            s.creatorName = w.users.value(user).name;
            return Reply::json(201, Json{{"message", demoText(r, "Поставщик добавлен", "Ta'minotchi qo'shildi")},
                                         {"data", suppliersDetailJson(w, shop, s)}});
        });
    kit.inShop("GET", one, [supplierOf, noSupplier](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        DemoSupplier* s = supplierOf(shop, r);
        return s ? Reply::json(200, Json{{"data", suppliersDetailJson(w, shop, *s)}}) : noSupplier(r);
    });
    kit.inShop("GET", base + u"/suppliers/discover"_s, [](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        bool okLat = false, okLon = false;
        const double lat = r.queryValue(u"latitude"_s).toDouble(&okLat);
        const double lon = r.queryValue(u"longitude"_s).toDouble(&okLon);
        // Both coordinates are needed, and a problem with either is reported under latitude. Zero
        // is a valid coordinate, which is why the flags are tested and not the values.
        if (!okLat || !okLon) return demoInvalid(r, "latitude", "Нет координат", "Joylashuv ko'rsatilmagan");
        Json data = Json::array();
        for (const SuppliersNearby& n : suppliersNearby) {
            const double km = suppliersKm(lat, lon, n.latitude, n.longitude);
            // The radius is compared with the unrounded distance. Shops that are already suppliers
            // stay in the answer.
            if (n.shopId == shop.id || km > suppliersNearbyKm) continue;
            data.push_back(Json{{"shop_id", n.shopId},
                                {"name", n.name},
                                {"distance_km", std::round(km * 100) / 100},
                                {"latitude", n.latitude},
                                {"longitude", n.longitude}});
        }
        std::sort(data.begin(), data.end(), [](const Json& a, const Json& b) {
            return a["distance_km"].get<double>() < b["distance_km"].get<double>();
        });
        return Reply::json(200, Json{{"data", data}});
    });
    kit.inShop("PUT", one, [supplierOf, noSupplier](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        DemoSupplier* s = supplierOf(shop, r);
        if (!s) return noSupplier(r);
        const Json body = r.json();
        const QString name = demoField(body, "name").trimmed();
        if (name.isEmpty()) return demoInvalid(r, "name", "Укажите имя", "Ismni kiriting");
        const QString rawPhone = demoField(body, "phone_number").trimmed();
        const QString phone = demoPhone(rawPhone);
        if (!rawPhone.isEmpty() && phone.isEmpty())
            return demoInvalid(r, "phone_number", "Неверный номер", "Telefon raqami noto'g'ri");
        // Written only after all checks, so a refused edit changes nothing. Name and phone are
        // replaced as a whole: a body without phone_number clears the phone, while the fields
        // below keep their value when their key is not sent.
        s->name = name;
        s->phone = phone;
        if (body.contains("address")) s->address = demoField(body, "address").trimmed();
        // The presence of the key decides, not its value: sent without a readable id, it resets
        // the preference to none.
        if (body.contains("preferred_currency_id")) s->preferredCurrency = demoIdField(body, "preferred_currency_id");
        if (const auto multi = suppliersFlag(body, "show_multi_balance")) s->showMultiBalance = *multi;
        return Reply::json(
            200, Json{{"message", demoText(r, "Сохранено", "Saqlandi")}, {"data", suppliersDetailJson(w, shop, *s)}});
    });
    kit.inShop("DELETE", one, [book, supplierOf, noSupplier](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
        DemoSupplier* s = supplierOf(shop, r);
        if (!s) return noSupplier(r);
        // Copied because s points into the entry that the next line erases, and the id is still
        // needed for the records.
        const qint64 id = s->id;
        book->suppliers.erase(id);
        // The records are erased without being cancelled: the balances they made up have just gone
        // with the supplier.
        for (auto it = book->records.begin(); it != book->records.end();)
            it = it->second.supplierId == id ? book->records.erase(it) : std::next(it);
        return Reply::json(200, Json{{"message", demoText(r, "Поставщик удалён", "Ta'minotchi o'chirildi")}});
    });
    kit.inShop("POST", one + u"/upload-image"_s,
               [supplierOf, noSupplier](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   DemoSupplier* s = supplierOf(shop, r);
                   if (!s) return noSupplier(r);
                   // The upload is recognised by its field name in the raw form body. The
                   // picture's bytes are not kept; only a new link is stored.
                   if (!r.body.contains("name=\"image\""))
                       return demoInvalid(r, "image", "Прикрепите фото", "Rasmni biriktiring");
                   // The world's upload counter makes each link new, so a client that caches
                   // pictures by address does not go on showing the previous one.
                   s->imageUrl = suppliersPicture(u"supplier-"_s + QString::number(s->id) + u"-"_s +
                                                  QString::number(++w.nextUploadId));
                   return Reply::json(200, Json{{"message", demoText(r, "Фото сохранено", "Rasm saqlandi")},
                                                {"data", suppliersDetailJson(w, shop, *s)}});
               });
    kit.inShop("PATCH", one + u"/auto-accept-settings"_s,
               [supplierOf, noSupplier](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   DemoSupplier* s = supplierOf(shop, r);
                   if (!s) return noSupplier(r);
                   const Json body = r.json();
                   // Each flag is changed only when sent, so a client can switch one without
                   // knowing the other.
                   if (const auto v = suppliersFlag(body, "auto_accept_debts")) s->autoAcceptDebts = *v;
                   if (const auto v = suppliersFlag(body, "auto_accept_repayments")) s->autoAcceptRepayments = *v;
                   return Reply::json(200, Json{{"data", suppliersDetailJson(w, shop, *s)}});
               });
    kit.inShop("PATCH", one + u"/notification-settings"_s,
               [supplierOf, noSupplier](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   DemoSupplier* s = supplierOf(shop, r);
                   if (!s) return noSupplier(r);
                   const Json body = r.json();
                   if (const auto v = suppliersFlag(body, "sms_setting")) s->sms = *v;
                   if (const auto v = suppliersFlag(body, "push_setting")) s->push = *v;
                   return Reply::json(200, Json{{"data", suppliersDetailJson(w, shop, *s)}});
               });
    kit.inShop("POST", one + u"/mark-transactions-seen"_s,
               [supplierOf, noSupplier](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   DemoSupplier* s = supplierOf(shop, r);
                   if (!s) return noSupplier(r);
                   s->unseen = 0;
                   return Reply::json(200, Json{{"message", "ok"}});
               });
    // Two routes with one handler; accept is captured by value, so each keeps its own answer after
    // the loop has ended.
    for (const bool accept : {true, false})
        kit.inShop("POST",
                   one + (accept ? u"/entry-requests/{requestId}/accept"_s : u"/entry-requests/{requestId}/reject"_s),
                   [supplierOf, noSupplier, accept](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                       DemoSupplier* s = supplierOf(shop, r);
                       if (!s) return noSupplier(r);
                       // The id must be that of the request now pending. Once answered, the
                       // request is gone, so a second accept or reject gets this 404 and cannot
                       // change the switches again.
                       if (!s->entryRequestId || demoId(r.params.value(u"requestId"_s)) != s->entryRequestId)
                           return demoMessage(r, 404, "Запрос не найден", "So'rov topilmadi");
                       if (accept) {
                           // Both switches take the requested values, so accepting can also turn
                           // one off. Rejecting leaves them as they were.
                           s->incomeEnabled = s->requestedIncome;
                           s->expenseEnabled = s->requestedExpense;
                       }
                       s->entryRequestId.reset();
                       return Reply::json(
                           200, Json{{"message", accept ? demoText(r, "Запрос принят", "So'rov qabul qilindi")
                                                        : demoText(r, "Запрос отклонён", "So'rov rad etildi")}});
                   });
    kit.inShop("GET", one + u"/catalog"_s,
               [book, supplierOf, noSupplier](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   DemoSupplier* s = supplierOf(shop, r);
                   if (!s) return noSupplier(r);
                   // The book holds a single catalog, that of the served shop. A supplier linked
                   // to some other shop gets the same 404 as one with no link.
                   if (s->linkedShopId != demoServedShopId)
                       return demoMessage(r, 404, "У поставщика нет каталога", "Ta'minotchining katalogi yo'q");
                   Json data = Json::array();
                   QMap<qint64, int> counts;
                   for (const DemoCatalogProduct& p : book->catalog) {
                       data.push_back(suppliersProductJson(p));
                       // A product in several folders counts once in each, and products marked
                       // unavailable count too. A folder with none is sent with 0.
                       for (qint64 f : p.folderIds) ++counts[f];
                   }
                   Json folders = Json::array();
                   for (const DemoCatalogFolder& f : book->folders)
                       folders.push_back(
                           Json{{"id", f.id}, {"name", suppliersU8(f.name)}, {"products_count", counts.value(f.id)}});
                   return Reply::json(200, Json{{"data", data}, {"meta", {{"folders", folders}}}});
               });
}

// Joins a book to one server and its world. The world keeps the book as its "suppliers" part, with
// one function to write it out and one to read it back into the same object the handlers share.
void installDemoSuppliers(DemoKit& kit, std::shared_ptr<DemoSupplierBook> book) {
    suppliersPictureBase() = kit.server().baseUrl();
    // Read back before the seeded orders are placed: a book from the world has placed them.
    kit.world().keepPart(
        u"suppliers"_s, [book] { return suppliersBookJson(*book); },
        [book](const Json& j) { suppliersReadBook(*book, j); });
    suppliersPlaceSeededOrders(kit.world(), *book);
    installSuppliersBook(kit, book);
    installSuppliersRecords(kit, book);
    installSuppliersOrders(kit, book);
    installSuppliersReports(kit, book);
}

}  // namespace devserver

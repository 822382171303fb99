/*
 * Plays the warehouse of the demo service: one DemoWarehouse holds the products and folders of all
 * the shops, is filled with repeatable pseudo-random goods, and answers the product, price, unit
 * and folder calls. installDemoSklad ties it together: it registers the store as a kept part of
 * the world, then the handlers, which share the store by pointer and edit it in place. A product's
 * price and cost are held twice, as plain numbers for the list and as rows by unit and currency,
 * and their changes are logged in the product's history. The free functions near the end let the
 * other demos read goods, create them and move stock.
 */
#include "devserver/demo/sklad.h"

#include "core/time/clock.h"
#include "devserver/demo/auth.h"
#include "devserver/demo/demo_images.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "shared/models/json_io.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace devserver {

// A unit the product is traded in. One of it holds numerator / denominator base units, so a box of
// twelve pieces is "12" over "1". The id is this row's own, while unitId points into the shop's
// list of units; calls use now one, now the other.
struct DemoProductUnit {
    qint64 id = 0;  // the product-unit id prices refer to
    qint64 unitId = 0;
    // Raised by each edit of the row; an edit that names another version is refused, so two
    // clients cannot overwrite each other unseen.
    qint64 version = 1;
    QString numerator = u"1"_s;
    QString denominator = u"1"_s;
};

// Keyed by unit row, currency and type: skladSetPrice replaces the amount of a matching row
// instead of adding a second one. The amount is text, so that it goes back to the client exactly
// as it was written.
struct DemoProductPrice {
    qint64 productUnitId = 0;
    qint64 currencyId = demoSumId;
    QString type;  // "sale" or "cost"
    QString amount;
};

// One change of a price, as the product's edits and goods receipts made it.
struct DemoPriceChange {
    // Counted over the whole warehouse, not per product.
    qint64 id = 0;
    QString type;                     // "sale", "cost" or "credit"
    std::optional<QString> oldPrice;  // none: the first price of its kind
    QString newPrice;
    qint64 currencyId = demoSumId;
    qint64 unitId = 0;  // the unit the price is for
    QString unitName;   // its name as it was
    QString changedBy;
    // In seconds since the epoch, as are the other times kept here.
    qint64 at = 0;
};

// One product of one shop. Its price and cost repeat the rows of its first unit in currencyId, so
// code that changes the number has to change the row as well, and the other way round.
struct DemoProduct {
    qint64 id = 0;
    qint64 shopId = 0;
    QString name;
    QString title;
    QString code;
    QString barcode;
    double price = 0;
    std::optional<double> wholesale;
    std::optional<double> cost;  // per base unit, in the product's currency
    // What the last goods receipt paid for one unit it was received in, and in which currency.
    std::optional<double> lastKirimPrice;
    // Set together with lastKirimPrice by demoReceiveCost, also when the receipt was in a currency
    // other than the product's.
    std::optional<qint64> lastKirimCurrencyId;
    // None means the stock is not counted: sales leave it alone, and the list's filters treat it
    // as zero.
    std::optional<double> quantity;
    // The stock counted when the product came into the warehouse: its stock is this and what
    // its movements (the other demos' records) brought and took since.
    double opening = 0;
    qint64 openingAt = 0;
    QList<DemoPriceChange> priceLog;  // oldest first
    qint64 unitId = demoPieceUnitId;
    qint64 currencyId = demoSumId;
    // A product may be in several folders at once, or in none.
    QList<qint64> folderIds;
    bool visible = false;
    // The first row is the base unit that skladAddUnits puts there. Code here takes units.first()
    // for the listed price and cost, so the order must be kept.
    QList<DemoProductUnit> units;
    QList<DemoProductPrice> prices;
    QString description;
    std::optional<double> credit;
    DemoProductPictures pictures;
};

struct DemoProductFolder {
    qint64 id = 0;
    qint64 shopId = 0;
    QString name;
};

// The store shared by all shops. Product and folder ids are counted across the shops, so an id
// alone finds a product, but a caller working for one shop must still compare shopId.
struct DemoWarehouse {
    QList<DemoProduct> products;
    QList<DemoProductFolder> folders;
    // The counters only go up: deleting a product does not free its id, so an old reference cannot
    // come to mean a new product.
    qint64 nextProductId = 1;
    qint64 nextFolderId = 1;
    qint64 nextUnitRowId = 1;
    qint64 nextPriceChange = 1;
    // Not kept: registered by the other demos at their start.
    std::vector<DemoStockSource> stockSources;

    // The result points into the list, so it must not be used after a product is added or removed.
    // Null for an unknown id.
    DemoProduct* product(qint64 id) {
        for (DemoProduct& p : products)
            if (p.id == id) return &p;
        return nullptr;
    }
};

namespace {

// The pattern for seeded goods. The folder index counts from zero and must stay within
// skladFolderNames.
struct SkladSeedKind {
    const char* name;
    qint64 unitId;
    double basePrice;  // in sums
    int folder;        // index into the seeded folders
};

// The seeding walks this table in order and starts over at its end, so adding or moving a row
// changes which goods the seeded ids stand for.
const SkladSeedKind skladKinds[] = {
    {"Coca-Cola 1.5 l", demoPieceUnitId, 12000, 0},
    {"Pepsi 1 l", demoPieceUnitId, 9000, 0},
    {"Fanta 0.5 l", demoPieceUnitId, 6000, 0},
    {"Hydrolife suv 1.5 l", demoPieceUnitId, 4000, 0},
    {"Nestle suv 0.5 l", demoPieceUnitId, 2500, 0},
    {"Lipton choy 25 paket", demoPieceUnitId, 18000, 0},
    {"Ahmad Tea qora choy", demoPieceUnitId, 32000, 0},
    {"Nescafe Gold 95 g", demoPieceUnitId, 65000, 0},
    {"Shakar", demoKilogramUnitId, 14000, 1},
    {"Un oliy nav", demoKilogramUnitId, 7000, 1},
    {"Guruch Lazer", demoKilogramUnitId, 22000, 1},
    {"Makaron Makfa", demoPieceUnitId, 11000, 1},
    {"Paxta yogʻi 1 l", demoLitreUnitId, 24000, 1},
    {"Tuz yodlangan", demoPieceUnitId, 3000, 1},
    {"Grechka", demoKilogramUnitId, 16000, 1},
    {"Snickers 50 g", demoPieceUnitId, 8000, 2},
    {"Alpen Gold shokolad", demoPieceUnitId, 15000, 2},
    {"Barni pechene", demoPieceUnitId, 9000, 2},
    {"Chupa Chups", demoPieceUnitId, 1500, 2},
    {"Orbit saqich", demoPieceUnitId, 4000, 2},
    {"Sut 1 l", demoLitreUnitId, 11000, 3},
    {"Qatiq 0.5 l", demoPieceUnitId, 7000, 3},
    {"Pishloq Gollandiya", demoKilogramUnitId, 85000, 3},
    {"Sariyogʻ 200 g", demoPieceUnitId, 26000, 3},
    {"Tvorog 9%", demoKilogramUnitId, 38000, 3},
    {"Ariel kir yuvish kukuni", demoKilogramUnitId, 45000, 4},
    {"Fairy 500 ml", demoPieceUnitId, 19000, 4},
    {"Domestos 1 l", demoPieceUnitId, 28000, 4},
    {"Tualet qogʻozi 4 dona", demoPieceUnitId, 14000, 4},
    {"Sovun Dove", demoPieceUnitId, 12000, 4},
    {"Non", demoPieceUnitId, 4000, 1},
    {"Tuxum 10 dona", demoPieceUnitId, 16000, 1},
    {"Sigaret Marlboro", demoBlockUnitId, 28000, 5},
    {"Kartoshka", demoKilogramUnitId, 5000, 1},
    {"Piyoz", demoKilogramUnitId, 4000, 1},
    {"Sement M400", demoSackUnitId, 60000, 5},
};

// The position in this list is what SkladSeedKind::folder refers to; a new name belongs at the end
// unless the table above is changed with it.
const char* const skladFolderNames[] = {"Ichimliklar",      "Oziq-ovqat",    "Shirinliklar",
                                        "Sut mahsulotlari", "Maishiy kimyo", "Boshqa"};

// An id outside the first three, zero included, reads as RUB, so the result is never empty.
QString skladCurrencyCode(qint64 id) {
    switch (id) {
    case 1: return u"UZS"_s;
    case 2: return u"USD"_s;
    case 3: return u"EUR"_s;
    default: return u"RUB"_s;
    }
}

// A 13-digit code with a valid check digit.
QString skladEan(qint64 n) {
    // The number is padded to nine digits behind the prefix, so n may have nine digits at most for
    // the code to come out thirteen long.
    QString digits = u"478"_s + QString::number(n).rightJustified(9, u'0');
    int sum = 0;
    // Digits at odd indexes count three times. For n = 1 the text is 478000000001 and the sum is 4
    // + 21 + 8 + 3 = 36.
    for (int i = 0; i < 12; ++i) sum += (digits[i].unicode() - u'0') * (i % 2 ? 3 : 1);
    // The check digit lifts the sum to a multiple of ten: 36 gives 4, so the code is
    // 4780000000014. The outer remainder turns 10 into 0 when the sum already is such a multiple.
    return digits + QChar(u'0' + (10 - sum % 10) % 10);
}

// Whole amounts get no decimals and others get two: 12000 becomes "12000" and 93.4 becomes
// "93.40". Price changes are found by comparing such texts, so the amounts computed here should
// all be written through this function.
QString skladAmountText(double v) {
    if (v == std::floor(v)) return QString::number(qint64(v));
    return QString::number(v, 'f', 2);
}

// Gives a new product its base unit and first price rows. The id, unit, currency, price and cost
// must be set before the call, as they are copied into the rows; a product without a cost gets no
// cost row.
void skladAddUnits(DemoWarehouse& w, DemoProduct& p) {
    DemoProductUnit base;
    base.id = w.nextUnitRowId++;
    base.unitId = p.unitId;
    p.units << base;
    p.prices << DemoProductPrice{base.id, p.currencyId, u"sale"_s, skladAmountText(p.price)};
    if (p.cost) p.prices << DemoProductPrice{base.id, p.currencyId, u"cost"_s, skladAmountText(*p.cost)};
    // Products of unit 1 whose id divides by three, such as 3, 6 and 9, can also be traded by the
    // box of twelve. The box has no price row until a call or a receipt sets one.
    if (p.unitId == 1 && p.id % 3 == 0) {
        DemoProductUnit box;
        box.id = w.nextUnitRowId++;
        box.unitId = 5;  // quti
        box.numerator = u"12"_s;
        p.units << box;
    }
}

// Writes one change into the product's price history.
QString skladUnitName(const DemoShop* shop, qint64 unitId, bool shortName);

// Does not check whether the price changed: that is up to the caller, which also has to read the
// old price before overwriting it. Without a shop, as at seeding, the unit's name stays empty and
// demoPriceHistory looks it up later.
void skladLogPrice(DemoWarehouse& w, DemoProduct& p, const QString& type, std::optional<QString> oldPrice,
                   const QString& newPrice, qint64 currencyId, qint64 unitId, const QString& by, qint64 at,
                   const DemoShop* shop = nullptr) {
    DemoPriceChange c;
    c.id = w.nextPriceChange++;
    c.type = type;
    c.oldPrice = std::move(oldPrice);
    c.newPrice = newPrice;
    c.currencyId = currencyId;
    c.unitId = unitId;
    // The name is copied, so a unit renamed later does not rewrite the history. The short name is
    // preferred, and the full one stands in when there is none.
    c.unitName = skladUnitName(shop, unitId, true);
    if (c.unitName.isEmpty()) c.unitName = skladUnitName(shop, unitId, false);
    c.changedBy = by;
    c.at = at;
    // Appending keeps the log oldest first, which demoPriceHistory relies on when it walks it
    // backwards.
    p.priceLog << c;
}

// Sets one price of a unit row and currency; what it was, none when it had none.
std::optional<QString> skladSetPrice(DemoProduct& p, qint64 unitRowId, qint64 currencyId, const QString& type,
                                     const QString& amount) {
    // The caller compares the returned text with the new one to decide whether the change belongs
    // in the history.
    for (DemoProductPrice& price : p.prices)
        if (price.productUnitId == unitRowId && price.currencyId == currencyId && price.type == type) {
            const QString was = price.amount;
            price.amount = amount;
            return was;
        }
    // The new row returns none, which differs from any amount, so a first price counts as a
    // change.
    p.prices << DemoProductPrice{unitRowId, currencyId, type, amount};
    return std::nullopt;
}

// Adds the folders and count products to a shop. The seed drives the choices, and each roll moves
// the dice on, so an extra or removed roll changes all the goods that come after it. Ids, and the
// codes and barcodes made from them, follow the warehouse's counters instead, and the dates follow
// the clock.
void skladSeedShop(DemoWarehouse& w, qint64 shopId, int count, qint64 mainCurrency, qint64 otherCurrency,
                   quint32 seed) {
    QList<qint64> folderIds;
    for (const char* name : skladFolderNames) {
        // The id is used here and raised on the next line, so the folder and the local list hold
        // the same number.
        w.folders << DemoProductFolder{w.nextFolderId, shopId, QString::fromUtf8(name)};
        folderIds << w.nextFolderId++;
    }
    quint32 dice = seed;
    const qint64 seededAt = Clock::system().nowMs() / 1000 - 60 * 86400;
    // A pseudo-random number from 0 to n - 1; n must be positive. The unsigned arithmetic wraps
    // round by definition, and the lowest eight bits are dropped because they repeat after short
    // cycles in this kind of generator.
    const auto roll = [&dice](int n) {
        dice = dice * 1664525u + 1013904223u;
        return int((dice >> 8) % quint32(n));
    };
    const int kinds = int(std::size(skladKinds));
    for (int i = 0; i < count; ++i) {
        const SkladSeedKind& kind = skladKinds[i % kinds];
        DemoProduct p;
        p.id = w.nextProductId++;
        p.shopId = shopId;
        // Counts the rounds through the table: in the first one goods keep their plain name, in
        // the second they get " #2", so "Coca-Cola 1.5 l" comes back as "Coca-Cola 1.5 l #2".
        const int series = i / kinds;
        p.name = QString::fromUtf8(kind.name) + (series ? u" #"_s + QString::number(series + 1) : QString());
        p.code = QString::number(1000 + p.id);
        // About two products in ten stay without a barcode, so the case of an empty one turns up
        // in the seeded data. They can still be looked up by their code.
        if (roll(10) < 8) p.barcode = skladEan(p.id);
        p.unitId = kind.unitId;
        // About one product in six is priced in the second currency.
        p.currencyId = roll(6) == 0 ? otherCurrency : mainCurrency;
        // Adds 0 to 39 percent to the table's price, so the same goods differ between rounds and
        // shops.
        const double factor = 1.0 + roll(40) / 100.0;
        // Sums are rounded to whole hundreds: 12000 at a factor of 1.07 is 12840 and becomes
        // 12800. For the other currency 12850 sums make one, rounded to hundredths: 12000 at a
        // factor of 1 becomes 0.93.
        if (p.currencyId == demoSumId)
            p.price = std::round(kind.basePrice * factor / 100) * 100;
        else
            p.price = std::round(kind.basePrice * factor / 128.5) / 100;
        // The cost is 80 percent of the price under the same rounding: 12800 gives 10240 and then
        // 10200, and 0.93 gives 0.74.
        p.cost = p.currencyId == demoSumId ? std::round(p.price * 0.8 / 100) * 100 : std::round(p.price * 80) / 100;
        // About one product in eight has no known cost. This has to come before skladAddUnits,
        // which would otherwise write a cost row for it.
        if (roll(8) == 0) p.cost.reset();
        // About a third get a wholesale price of 90 percent, so 12800 gives 11520 and then 11500.
        // The others have none, which is not the same as zero.
        if (roll(3) == 0)
            p.wholesale =
                p.currencyId == demoSumId ? std::round(p.price * 0.9 / 100) * 100 : std::round(p.price * 90) / 100;
        // Of twelve values, 0 means sold out and 1 means not counted. The rest give a stock:
        // tenths up to 399.9 for units 2 and 3, whole numbers from 1 to 240 for the others.
        const int stock = roll(12);
        if (stock == 0)
            p.quantity = 0;
        else if (stock == 1)
            p.quantity.reset();
        else
            p.quantity = kind.unitId == 2 || kind.unitId == 3 ? roll(4000) / 10.0 : double(roll(240) + 1);
        p.folderIds << folderIds[kind.folder];
        // About one in five is also in the next folder; the remainder takes the last folder back
        // to the first.
        if (roll(5) == 0) p.folderIds << folderIds[(kind.folder + 1) % folderIds.size()];
        p.visible = roll(4) == 0;
        // Called once the price, the currency and the cost are final, because the rows are copies
        // and do not follow later changes.
        skladAddUnits(w, p);
        // Counted two months ago, priced then by the owner.
        p.opening = p.quantity.value_or(0);
        p.openingAt = seededAt;
        // Each seeded row starts the history as a first price, without an old one. Only base unit
        // rows have prices at this point, so p.unitId is right for all of them.
        for (const DemoProductPrice& price : p.prices)
            skladLogPrice(w, p, price.type, std::nullopt, price.amount, price.currencyId, p.unitId,
                          QString::fromUtf8(DemoAuth::demoName), seededAt);
        w.products << p;
    }
}

Json skladIdsJson(const QList<qint64>& ids) {
    Json out = Json::array();
    for (qint64 id : ids) out.push_back(id);
    return out;
}

// Empty when there is no shop, when the shop lacks the unit, or when the unit has no such name.
// Callers that need something to show therefore try the short name first and then the full one.
QString skladUnitName(const DemoShop* shop, qint64 unitId, bool shortName) {
    if (shop)
        for (const DemoUnit& u : shop->units)
            if (u.id == unitId) return shortName ? u.shortName : u.name;
    return {};
}

// Joins the product's unit rows with the shop's units to get their names. A unit the shop does not
// have still appears, with an empty name, a null short name and is_system false.
Json skladUnitsJson(const DemoProduct& p, const DemoShop* shop) {
    Json units = Json::array();
    for (const DemoProductUnit& u : p.units) {
        bool system = false;
        if (shop)
            for (const DemoUnit& su : shop->units)
                if (su.id == u.unitId) system = su.system;
        const QString shortName = skladUnitName(shop, u.unitId, true);
        units.push_back(Json{{"id", u.id},
                             {"unit_id", u.unitId},
                             {"version", u.version},
                             {"base_units_numerator", u.numerator.toStdString()},
                             {"base_units_denominator", u.denominator.toStdString()},
                             {"is_active", true},
                             {"unit",
                              {{"id", u.unitId},
                               {"name", skladUnitName(shop, u.unitId, false).toStdString()},
                               {"short_name", shortName.isEmpty() ? Json() : Json(shortName.toStdString())},
                               {"is_system", system}}}});
    }
    return units;
}

// Amounts go out as the text they are stored in, so no digits change on the way.
Json skladPricesJson(const DemoProduct& p) {
    Json prices = Json::array();
    for (const DemoProductPrice& price : p.prices)
        prices.push_back(Json{{"product_unit_id", price.productUnitId},
                              {"currency_id", price.currencyId},
                              {"price_type", price.type.toStdString()},
                              {"amount", price.amount.toStdString()}});
    return prices;
}

// The service's own address, for the pictures' absolute addresses; set when the calls are installed.
QString skladPictureBase;

// Three products in four have a picture, drawn when asked for: a tile in a colour of the
// product with its initials.
Json skladSeededPicture(const DemoProduct& p) {
    // Ids that divide by four have no picture, and none has before the base address is set. The
    // picture route asks this same function, so the addresses given out and the pictures served
    // always agree.
    if (p.id % 4 == 0 || skladPictureBase.isEmpty()) return Json();
    // The path is joined on without a slash, so the base address has to end in one. Product 5 gets
    // demo-files/products/5.png and 5-thumb.png.
    const QString base = skladPictureBase + u"demo-files/products/"_s + QString::number(p.id);
    return Json{{"url", (base + u".png"_s).toStdString()}, {"thumbnail_url", (base + u"-thumb.png"_s).toStdString()}};
}

// Draws the tile anew for each request and stores nothing. It follows the product's current name,
// so a renamed product may get other initials.
QByteArray skladPicturePng(const DemoProduct& p, int size) {
    QImage image(size, size, QImage::Format_RGB32);
    // The hue comes from the id: product 5 gets 5 * 47 = 235. As 47 and 360 have no common factor,
    // 360 products in a row all get different hues.
    image.fill(QColor::fromHsv(int(p.id * 47 % 360), 110, 215));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // The letters scale with the tile: 128 pixels high at size 320 and 38 at size 96.
    font.setPixelSize(size * 2 / 5);
    font.setBold(true);
    painter.setFont(font);
    const QStringList words = p.name.split(u' ', Qt::SkipEmptyParts);
    QString initials;
    // The first character of the first two words, so "Coca-Cola 1.5 l" gives "C1" and "Shakar"
    // gives "S". An empty name leaves a plain tile.
    for (const QString& w : words.mid(0, 2)) initials += w.left(1).toUpper();
    painter.drawText(image.rect(), Qt::AlignCenter, initials);
    // The painter has to let go of the image before it is encoded.
    painter.end();
    return demoPng(image);
}

// No address becomes null rather than an object with an empty one, so the client can tell that
// there is no picture.
Json skladPictureJson(const QString& url) { return url.isEmpty() ? Json() : Json{{"url", url.toStdString()}}; }

// The one form in which a product is sent, shared by the list, the lookup, the edits and
// demoProductRecord. Empty texts and unset numbers go out as null, which keeps an unknown quantity
// apart from zero. The product's own raw picture comes before the drawn one.
Json skladProductJson(const DemoProduct& p, const DemoShop* shop) {
    const QString shortName = skladUnitName(shop, p.unitId, true);
    return Json{{"id", p.id},
                {"name", p.name.toStdString()},
                {"title", p.title.isEmpty() ? Json() : Json(p.title.toStdString())},
                {"code", p.code.isEmpty() ? Json() : Json(p.code.toStdString())},
                {"barcode", p.barcode.isEmpty() ? Json() : Json(p.barcode.toStdString())},
                {"price", p.price},
                {"wholesale_price", p.wholesale ? Json(*p.wholesale) : Json()},
                {"credit_price", p.credit ? Json(*p.credit) : Json()},
                {"description", p.description.isEmpty() ? Json() : Json(p.description.toStdString())},
                {"quantity", p.quantity ? Json(*p.quantity) : Json()},
                {"unit_id", p.unitId},
                {"unit",
                 {{"id", p.unitId},
                  {"name", skladUnitName(shop, p.unitId, false).toStdString()},
                  {"short_name", shortName.isEmpty() ? Json() : Json(shortName.toStdString())}}},
                {"currency_id", p.currencyId},
                {"currency", {{"id", p.currencyId}, {"code", skladCurrencyCode(p.currencyId).toStdString()}}},
                {"last_purchase_price", p.cost ? Json(*p.cost) : Json()},
                {"last_kirim_price", p.lastKirimPrice ? Json(*p.lastKirimPrice) : Json()},
                {"last_kirim_currency_id", p.lastKirimCurrencyId ? Json(*p.lastKirimCurrencyId) : Json()},
                {"folder_ids", skladIdsJson(p.folderIds)},
                {"is_visible_to_clients", p.visible},
                {"show_quantity_to_clients", false},
                {"show_wholesale_to_clients", false},
                {"product_units", skladUnitsJson(p, shop)},
                {"product_prices", skladPricesJson(p)},
                {"raw_image", p.pictures.raw.isEmpty() ? skladSeededPicture(p) : skladPictureJson(p.pictures.raw)},
                {"enhanced_image", skladPictureJson(p.pictures.enhanced)},
                {"last_enhanced_at", demoTime(p.pictures.lastEnhancedAt)}};
}

// The units, prices and currencies needed to edit a product's prices; it is the answer to the
// price and unit calls, so the client sees the new version numbers at once.
Json skladCatalogJson(const DemoProduct& p, const DemoShop* shop) {
    Json currencies = Json::array();
    // A shop with no currencies enabled is offered sums and dollars, as in the product list's
    // trade_catalog.
    const QList<qint64> ids = shop && !shop->enabled.isEmpty() ? shop->enabled : QList<qint64>{demoSumId, demoDollarId};
    for (qint64 id : ids) currencies.push_back(Json{{"id", id}, {"code", skladCurrencyCode(id).toStdString()}});
    return Json{{"capabilities", {{"product_units_currencies_v1", true}}},
                {"product_units", skladUnitsJson(p, shop)},
                {"product_prices", skladPricesJson(p)},
                {"currencies", currencies}};
}

Reply skladNotFound(const Request& r) { return demoMessage(r, 404, "Товар не найден", "Mahsulot topilmadi"); }

// The count is taken from the products each time, so there is no stored figure to keep in step. A
// product in two folders counts in both. Sorting by id gives the order of creation.
Json skladFolderJson(const DemoWarehouse& w, const DemoProductFolder& f) {
    qint64 count = 0;
    for (const DemoProduct& p : w.products)
        if (p.shopId == f.shopId && p.folderIds.contains(f.id)) ++count;
    return Json{{"id", f.id}, {"name", f.name.toStdString()}, {"products_count", count}, {"sort_order", f.id}};
}

}  // namespace

// Finds the shop for the calls whose path names only a product; installSkladProductEdits passes it
// to the kit. None when the id cannot be read or no product has it.
std::optional<qint64> demoProductShop(const DemoWarehouse& warehouse, const Request& r) {
    const std::optional<qint64> id = demoId(r.params.value(u"productId"_s));
    for (const DemoProduct& p : warehouse.products)
        if (id && p.id == *id) return p.shopId;
    return std::nullopt;
}

namespace {

// A product of a shop the user works in, by the path's product id.
DemoProduct* skladOwnProduct(DemoWorld& w, DemoWarehouse& store, const Request& r, qint64 userId, DemoShop** shop) {
    Q_UNUSED(userId);
    const std::optional<qint64> id = demoId(r.params.value(u"productId"_s));
    DemoProduct* p = id ? store.product(*id) : nullptr;
    if (!p) return nullptr;
    *shop = w.shop(p->shopId);
    // A product whose shop is not in the world counts as not found, so a result that is not null
    // comes with a shop that is not null. The handlers dereference both.
    return *shop ? p : nullptr;
}

// Takes a number or a text that holds one, so 12.5 and "12.5" are the same. A missing, null or
// unreadable value gives none; a caller that must tell a sent null from a missing key has to ask
// body.contains first.
std::optional<double> skladNumber(const Json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return std::nullopt;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        bool ok = false;
        const double v = QString::fromStdString(it->get<std::string>()).toDouble(&ok);
        if (ok) return v;
    }
    return std::nullopt;
}

// ---- the warehouse as the world keeps it ----

Json skladSavedNumber(const std::optional<double>& v) { return v ? Json(*v) : Json(); }
Json skladSavedId(const std::optional<qint64>& v) { return v ? Json(*v) : Json(); }
// Null stands for none in the kept state, so a zero stays a real value after a restart.
std::optional<double> skladSavedNumberFrom(const Json& v) {
    if (v.is_null()) return std::nullopt;
    return v.get<double>();
}
std::optional<qint64> skladSavedIdFrom(const Json& v) {
    if (v.is_null()) return std::nullopt;
    return v.get<qint64>();
}
std::string skladSavedText(const QString& v) { return v.toStdString(); }
// Throws when the key is missing, so it suits only fields that each kept state has. A field added
// later needs a default, as opening and price_log have.
QString skladSavedTextFrom(const Json& j, const char* key) {
    return QString::fromStdString(j.at(key).get<std::string>());
}

// Writes everything skladSavedProductFrom needs to build the product again. Units, prices and
// history entries are saved as plain arrays, where the position is the meaning: a new value may
// only go at the end, and the reader has to allow for its absence.
Json skladSavedProduct(const DemoProduct& p) {
    Json units = Json::array();
    for (const DemoProductUnit& u : p.units)
        units.push_back(
            Json::array({u.id, u.unitId, u.version, skladSavedText(u.numerator), skladSavedText(u.denominator)}));
    Json prices = Json::array();
    for (const DemoProductPrice& price : p.prices)
        prices.push_back(Json::array(
            {price.productUnitId, price.currencyId, skladSavedText(price.type), skladSavedText(price.amount)}));
    Json folders = Json::array();
    for (qint64 id : p.folderIds) folders.push_back(id);
    Json log = Json::array();
    for (const DemoPriceChange& c : p.priceLog)
        log.push_back(
            Json::array({c.id, skladSavedText(c.type), c.oldPrice ? Json(skladSavedText(*c.oldPrice)) : Json(),
                         skladSavedText(c.newPrice), c.currencyId, c.unitId, skladSavedText(c.unitName),
                         skladSavedText(c.changedBy), c.at}));
    return Json{{"id", p.id},
                {"shop", p.shopId},
                {"name", skladSavedText(p.name)},
                {"title", skladSavedText(p.title)},
                {"code", skladSavedText(p.code)},
                {"barcode", skladSavedText(p.barcode)},
                {"price", p.price},
                {"wholesale", skladSavedNumber(p.wholesale)},
                {"cost", skladSavedNumber(p.cost)},
                {"kirim_price", skladSavedNumber(p.lastKirimPrice)},
                {"kirim_currency", skladSavedId(p.lastKirimCurrencyId)},
                {"quantity", skladSavedNumber(p.quantity)},
                {"opening", p.opening},
                {"opening_at", p.openingAt},
                {"price_log", log},
                {"unit", p.unitId},
                {"currency", p.currencyId},
                {"folders", folders},
                {"visible", p.visible},
                {"units", units},
                {"prices", prices},
                {"description", skladSavedText(p.description)},
                {"credit", skladSavedNumber(p.credit)},
                {"picture_raw", skladSavedText(p.pictures.raw)},
                {"picture_enhanced", skladSavedText(p.pictures.enhanced)},
                {"enhanced_at", p.pictures.lastEnhancedAt}};
}

// The inverse of skladSavedProduct, reading the arrays by the same positions. The base is this
// run's address.
DemoProduct skladSavedProductFrom(const Json& j, const QString& base) {
    DemoProduct p;
    p.id = j.at("id").get<qint64>();
    p.shopId = j.at("shop").get<qint64>();
    p.name = skladSavedTextFrom(j, "name");
    p.title = skladSavedTextFrom(j, "title");
    p.code = skladSavedTextFrom(j, "code");
    p.barcode = skladSavedTextFrom(j, "barcode");
    p.price = j.at("price").get<double>();
    p.wholesale = skladSavedNumberFrom(j.at("wholesale"));
    p.cost = skladSavedNumberFrom(j.at("cost"));
    p.lastKirimPrice = skladSavedNumberFrom(j.at("kirim_price"));
    p.lastKirimCurrencyId = skladSavedIdFrom(j.at("kirim_currency"));
    p.quantity = skladSavedNumberFrom(j.at("quantity"));
    // A world kept before products had an opening count started from the stock it then had.
    p.opening = j.contains("opening") ? j.at("opening").get<double>() : p.quantity.value_or(0);
    // Zero when the kept state has no time for the opening count.
    p.openingAt = j.value("opening_at", qint64(0));
    // A state without a log gives an empty history, not an error. At position 2 a null means that
    // the change set a first price.
    if (j.contains("price_log"))
        for (const Json& c : j.at("price_log"))
            p.priceLog << DemoPriceChange{
                c.at(0).get<qint64>(),
                QString::fromStdString(c.at(1).get<std::string>()),
                c.at(2).is_null() ? std::nullopt : std::optional(QString::fromStdString(c.at(2).get<std::string>())),
                QString::fromStdString(c.at(3).get<std::string>()),
                c.at(4).get<qint64>(),
                c.at(5).get<qint64>(),
                QString::fromStdString(c.at(6).get<std::string>()),
                QString::fromStdString(c.at(7).get<std::string>()),
                c.at(8).get<qint64>()};
    p.unitId = j.at("unit").get<qint64>();
    p.currencyId = j.at("currency").get<qint64>();
    for (const Json& id : j.at("folders")) p.folderIds << id.get<qint64>();
    p.visible = j.at("visible").get<bool>();
    for (const Json& u : j.at("units"))
        p.units << DemoProductUnit{u.at(0).get<qint64>(), u.at(1).get<qint64>(), u.at(2).get<qint64>(),
                                   QString::fromStdString(u.at(3).get<std::string>()),
                                   QString::fromStdString(u.at(4).get<std::string>())};
    for (const Json& price : j.at("prices"))
        p.prices << DemoProductPrice{price.at(0).get<qint64>(), price.at(1).get<qint64>(),
                                     QString::fromStdString(price.at(2).get<std::string>()),
                                     QString::fromStdString(price.at(3).get<std::string>())};
    p.description = skladSavedTextFrom(j, "description");
    p.credit = skladSavedNumberFrom(j.at("credit"));
    // The kept addresses hold the server address of the run that saved them, so they are moved to
    // the current one.
    p.pictures.raw = demoRebased(skladSavedTextFrom(j, "picture_raw"), base);
    p.pictures.enhanced = demoRebased(skladSavedTextFrom(j, "picture_enhanced"), base);
    p.pictures.lastEnhancedAt = j.at("enhanced_at").get<qint64>();
    return p;
}

// The counters are saved beside the lists and not worked out from them: after the newest product
// is deleted, the highest id left would be too low and its id would be given out again.
Json skladWarehouseJson(const DemoWarehouse& w) {
    Json products = Json::array();
    for (const DemoProduct& p : w.products) products.push_back(skladSavedProduct(p));
    Json folders = Json::array();
    for (const DemoProductFolder& f : w.folders)
        folders.push_back(Json{{"id", f.id}, {"shop", f.shopId}, {"name", skladSavedText(f.name)}});
    return Json{{"products", products},
                {"folders", folders},
                {"next_product_id", w.nextProductId},
                {"next_folder_id", w.nextFolderId},
                {"next_unit_row_id", w.nextUnitRowId},
                {"next_price_change", w.nextPriceChange}};
}

// Its pictures at this run's address.
DemoWarehouse skladWarehouseFrom(const Json& j, const QString& base) {
    DemoWarehouse w;
    for (const Json& p : j.at("products")) w.products << skladSavedProductFrom(p, base);
    for (const Json& f : j.at("folders"))
        w.folders << DemoProductFolder{f.at("id").get<qint64>(), f.at("shop").get<qint64>(),
                                       skladSavedTextFrom(f, "name")};
    w.nextProductId = j.at("next_product_id").get<qint64>();
    w.nextFolderId = j.at("next_folder_id").get<qint64>();
    w.nextUnitRowId = j.at("next_unit_row_id").get<qint64>();
    // A state without this counter starts at 1, and the loop below lifts it past the ids in the
    // logs: with 7 and 9 in use, the next one is 10.
    w.nextPriceChange = j.value("next_price_change", qint64(1));
    for (const DemoProduct& p : w.products)
        for (const DemoPriceChange& c : p.priceLog) w.nextPriceChange = std::max(w.nextPriceChange, c.id + 1);
    return w;
}

}  // namespace

// Lets other code change the pictures in place. The pointer holds only until a product is added or
// removed, and is null for an unknown id.
DemoProductPictures* demoProductPictures(DemoWarehouse& warehouse, qint64 productId) {
    DemoProduct* p = warehouse.product(productId);
    return p ? &p->pictures : nullptr;
}

// The product as the calls send it, with unit names from its own shop; a JSON null when there is
// no such product.
Json demoProductRecord(DemoWorld& world, DemoWarehouse& warehouse, qint64 productId) {
    DemoProduct* p = warehouse.product(productId);
    return p ? skladProductJson(*p, world.shop(p->shopId)) : Json();
}

// The owned shop is filled first, so its products take the ids from 1 and the served shop's
// follow. The two main currencies are swapped: one shop prices mostly in sums, the other mostly in
// dollars.
std::shared_ptr<DemoWarehouse> makeDemoWarehouse() {
    auto w = std::make_shared<DemoWarehouse>();
    skladSeedShop(*w, demoOwnedShopId, demoOwnedProducts, demoSumId, demoDollarId, demoOwnedProductsSeed);
    skladSeedShop(*w, demoServedShopId, demoServedProducts, demoDollarId, demoSumId, demoServedProductsSeed);
    return w;
}

// Replaces the owned shop's goods with count new ones and leaves the other shop alone. The old
// folders go too, since seeding adds a full set. The counters run on, so the new products have new
// ids.
void seedDemoProducts(DemoWarehouse& warehouse, int count) {
    warehouse.products.erase(std::remove_if(warehouse.products.begin(), warehouse.products.end(),
                                            [](const DemoProduct& p) { return p.shopId == demoOwnedShopId; }),
                             warehouse.products.end());
    warehouse.folders.erase(std::remove_if(warehouse.folders.begin(), warehouse.folders.end(),
                                           [](const DemoProductFolder& f) { return f.shopId == demoOwnedShopId; }),
                            warehouse.folders.end());
    skladSeedShop(warehouse, demoOwnedShopId, count, demoSumId, demoDollarId, demoOwnedProductsSeed);
}

namespace {

// The shop's product list, the lookup by code and a new product.
void installSkladProductList(DemoKit& kit, const std::shared_ptr<DemoWarehouse>& store) {
    kit.inShop("GET", u"api/mobile/shops/{shopId}/inventory/products"_s,
               [store](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   if (auto denied = demoDenied(r, shop, "view-inventory")) return *denied;
                   // One product a page unless the query sizes it.
                   const DemoPage page = demoPage(r, 1, 200);
                   // Lowered once here and compared with the lowered name, so upper and lower case
                   // do not matter there; the match may be anywhere in the name, the code or the
                   // barcode.
                   const QString search = r.queryValue(u"search"_s).trimmed().toLower();
                   // Only the exact text "true" turns a stock filter on.
                   const bool inStock = r.queryValue(u"in_stock"_s) == u"true";
                   const bool outOfStock = r.queryValue(u"out_of_stock"_s) == u"true";
                   const std::optional<qint64> folder = demoId(r.queryValue(u"folder_id"_s));
                   // Entries that give no id are dropped, and an empty list means no filter by id.
                   QList<qint64> ids;
                   for (const QString& id : r.queryValue(u"ids"_s).split(u',', Qt::SkipEmptyParts))
                       if (const std::optional<qint64> n = demoId(id)) ids << *n;
                   QList<const DemoProduct*> matched;
                   for (const DemoProduct& p : store->products) {
                       if (p.shopId != shop.id) continue;
                       if (!ids.isEmpty() && !ids.contains(p.id)) continue;
                       if (!search.isEmpty() && !p.name.toLower().contains(search) && !p.code.contains(search) &&
                           !p.barcode.contains(search))
                           continue;
                       // A product whose stock is not counted has zero here, so it is left out of
                       // in_stock and kept in out_of_stock.
                       const double q = p.quantity.value_or(0);
                       if (inStock && q <= 0) continue;
                       if (outOfStock && q > 0) continue;
                       if (folder && !p.folderIds.contains(*folder)) continue;
                       matched << &p;
                   }
                   // The matches are only pointers, valid because the products do not change
                   // during the call. The page picks its rows out of them, while the meta below is
                   // given the number of all matches.
                   const Json data =
                       page.items(matched.size(), [&](qsizetype i) { return skladProductJson(*matched[i], &shop); });
                   Json meta = page.meta(matched.size());
                   if (r.queryValue(u"include"_s) == u"trade_catalog") {
                       Json currencies = Json::array();
                       for (qint64 id : shop.enabled.isEmpty() ? QList<qint64>{demoSumId, demoDollarId} : shop.enabled)
                           currencies.push_back(Json{{"id", id}, {"code", skladCurrencyCode(id).toStdString()}});
                       meta["trade_catalog"] =
                           Json{{"capabilities", {{"product_units_currencies_v1", true}}}, {"currencies", currencies}};
                   }
                   return Reply::json(200, Json{{"data", data}, {"meta", meta}});
               });
    kit.inShop("GET", u"api/mobile/shops/{shopId}/inventory/products/lookup"_s,
               [store](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   // An empty code must match nothing: compared as it is, it would find the first
                   // product without a barcode. Otherwise the code or barcode has to be equal in
                   // full, and the first such product in the shop is returned.
                   const QString code = r.queryValue(u"code"_s).trimmed();
                   for (const DemoProduct& p : store->products)
                       if (p.shopId == shop.id && !code.isEmpty() && (p.code == code || p.barcode == code))
                           return Reply::json(200, Json{{"data", skladProductJson(p, &shop)}});
                   return skladNotFound(r);
               });
    kit.inShop("POST", u"api/mobile/shops/{shopId}/products"_s,
               [store](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   if (auto denied = demoDenied(r, shop, "manage-products")) return *denied;
                   const Json body = r.json();
                   // The name is checked before an id is taken, so a refused call uses none up.
                   const QString name = demoField(body, "name").trimmed();
                   if (name.isEmpty())
                       return demoInvalid(r, "name", "Укажите название товара", "Mahsulot nomini kiriting");
                   DemoProduct p;
                   p.id = store->nextProductId++;
                   p.shopId = shop.id;
                   p.name = name;
                   p.code = demoField(body, "code").trimmed();
                   // The same rule as for seeded goods: product 37 gets the code 1037.
                   if (p.code.isEmpty()) p.code = QString::number(1000 + p.id);
                   p.price = skladNumber(body, "price").value_or(0);
                   p.currencyId = demoIdField(body, "currency_id").value_or(shop.mainCurrency);
                   p.unitId = demoIdField(body, "unit_id").value_or(1);
                   // Zero and not none: the new product's stock is counted from the start.
                   p.quantity = 0;
                   // The unit rows have to be added before the product goes into the list, as the
                   // list takes a copy.
                   skladAddUnits(*store, p);
                   store->products << p;
                   return Reply::json(201, Json{{"data", skladProductJson(p, &shop)}});
               });
}

// One product's edits: its fields, visibility, pictures, prices, units and stock.
void installSkladProductEdits(DemoKit& kit, const std::shared_ptr<DemoWarehouse>& store) {
    // Registers a call whose path names the product but not the shop. The wrapper finds the
    // product and its shop first, so a handler gets valid references and the 404 is dealt with in
    // one place.
    const auto product = [store, &kit](QByteArray method, const QString& tail, auto handler) {
        const auto shopOf = [store](const DemoWorld&, const Request& r) { return demoProductShop(*store, r); };
        kit.ofShop(method, u"api/mobile/shops/products/{productId}"_s + tail, shopOf,
                   [store, handler](DemoWorld& w, const Request& r, qint64 userId) {
                       DemoShop* shop = nullptr;
                       DemoProduct* p = skladOwnProduct(w, *store, r, userId, &shop);
                       if (!p) return skladNotFound(r);
                       // Decided at compile time from the handler's own parameters: one that takes
                       // a fifth argument is given the user's name, which the price history
                       // records as the author of the change.
                       if constexpr (std::is_invocable_v<decltype(handler), DemoWarehouse&, DemoProduct&, DemoShop&,
                                                         const Request&, const QString&>)
                           return handler(*store, *p, *shop, r, w.users.value(userId).name);
                       else
                           return handler(*store, *p, *shop, r);
                   });
    };
    // Changes only the fields the body has. The new price goes to the history, the plain number
    // and the base unit's row together.
    product("PATCH", QString(),
            [](DemoWarehouse& w, DemoProduct& p, DemoShop& shop, const Request& r, const QString& by) {
                const Json body = r.json();
                const qint64 now = Clock::system().nowMs() / 1000;
                if (body.contains("name")) p.name = demoField(body, "name");
                if (body.contains("title")) p.title = demoField(body, "title");
                if (body.contains("code")) p.code = demoField(body, "code");
                // A missing, null or unreadable price leaves the old one, and an equal one writes
                // no history. The log entry comes first because it reads the old price from
                // p.price.
                if (const std::optional<double> v = skladNumber(body, "price"); v && *v != p.price) {
                    skladLogPrice(w, p, u"sale"_s, skladAmountText(p.price), skladAmountText(*v), p.currencyId,
                                  p.unitId, by, now, &shop);
                    p.price = *v;
                    skladSetPrice(p, p.units.isEmpty() ? 0 : p.units.first().id, p.currencyId, u"sale"_s,
                                  skladAmountText(*v));
                }
                // Asking contains first lets a null clear the wholesale price, while a body
                // without the key leaves it.
                if (body.contains("wholesale_price")) p.wholesale = skladNumber(body, "wholesale_price");
                if (body.contains("description")) p.description = demoField(body, "description");
                // A null clears the credit price without a history entry. A first credit price is
                // logged with no old one, and setting the same value again logs nothing.
                if (body.contains("credit_price")) {
                    const std::optional<double> v = skladNumber(body, "credit_price");
                    if (v && v != p.credit)
                        skladLogPrice(w, p, u"credit"_s,
                                      p.credit ? std::optional(skladAmountText(*p.credit)) : std::nullopt,
                                      skladAmountText(*v), p.currencyId, p.unitId, by, now, &shop);
                    p.credit = v;
                }
                return Reply::json(200, Json{{"data", skladProductJson(p, &shop)}});
            });
    // The id is copied first, since p refers to an element of the list being shifted; p must not
    // be touched after the erase.
    product("DELETE", QString(), [](DemoWarehouse& w, DemoProduct& p, DemoShop&, const Request&) {
        const qint64 id = p.id;
        w.products.erase(
            std::remove_if(w.products.begin(), w.products.end(), [id](const DemoProduct& x) { return x.id == id; }),
            w.products.end());
        return Reply::json(200, Json{{"message", "ok"}});
    });
    // A value that is missing or not a boolean changes nothing, and the answer is still 200 with
    // the product as it stands.
    product("PATCH", u"/visibility"_s, [](DemoWarehouse&, DemoProduct& p, DemoShop& shop, const Request& r) {
        const Json body = r.json();
        if (body.contains("is_visible_to_clients") && body["is_visible_to_clients"].is_boolean())
            p.visible = body["is_visible_to_clients"].get<bool>();
        return Reply::json(200, Json{{"data", skladProductJson(p, &shop)}});
    });
    // Makes a handler that quotes a fixed price against a fixed balance; nothing is charged or
    // stored.
    const auto preCalc = [](qint64 price) {
        return [price](DemoWarehouse&, DemoProduct&, DemoShop&, const Request&) {
            return Reply::json(
                200, Json{{"data", {{"price_uzs", price}, {"has_balance", true}, {"wallet_balance", 50000}}}});
        };
    };
    product("POST", u"/generate-image/pre-calculate"_s, preCalc(1000));
    product("POST", u"/enhance-image/pre-calculate"_s, preCalc(2000));
    // Accepts a picture call without doing any picture work: the product goes back as it is.
    const auto sameProduct = [](DemoWarehouse&, DemoProduct& p, DemoShop& shop, const Request&) {
        return Reply::json(200, Json{{"data", skladProductJson(p, &shop)}});
    };
    product("POST", u"/generate-image"_s, sameProduct);
    product("POST", u"/enhance-image"_s, sameProduct);
    product("POST", u"/raw-image"_s, sameProduct);
    product("PATCH", u"/enhancements/{enhancementId}/select"_s, sameProduct);
    product("GET", u"/enhancements"_s, [](DemoWarehouse&, DemoProduct&, DemoShop&, const Request&) {
        return Reply::json(200, Json{{"data", Json::array()}, {"meta", {{"current_page", 1}, {"last_page", 1}}}});
    });

    // Like the helper above, for paths that name the shop as well. A product of another shop is
    // answered as not found, so a valid product id does not open it through the wrong shop.
    const auto shopProduct = [store, &kit](QByteArray method, const QString& tail, auto handler) {
        kit.inShop(method, u"api/mobile/shops/{shopId}/products/{productId}"_s + tail,
                   [store, handler](DemoWorld& w, DemoShop& shop, const Request& r, qint64 userId) {
                       const std::optional<qint64> id = demoId(r.params.value(u"productId"_s));
                       DemoProduct* p = id ? store->product(*id) : nullptr;
                       if (!p || p->shopId != shop.id) return skladNotFound(r);
                       if constexpr (std::is_invocable_v<decltype(handler), DemoWarehouse&, DemoProduct&, DemoShop&,
                                                         const Request&, const QString&>)
                           return handler(*store, *p, shop, r, w.users.value(userId).name);
                       else
                           return handler(*store, *p, shop, r);
                   });
    };
    shopProduct("GET", u"/unit-prices"_s, [](DemoWarehouse&, DemoProduct& p, DemoShop& shop, const Request&) {
        return Reply::json(200, Json{{"data", skladCatalogJson(p, &shop)}});
    });
    shopProduct("PUT", u"/prices"_s,
                [](DemoWarehouse& w, DemoProduct& p, DemoShop& shop, const Request& r, const QString& by) {
                    // The product_unit_id in the body is the id of the product's unit row, not of
                    // the shop's unit. The row is looked up for the history entry and to tell
                    // whether this is the base unit.
                    const Json body = r.json();
                    const std::optional<qint64> unit = demoIdField(body, "product_unit_id");
                    const std::optional<qint64> currency = demoIdField(body, "currency_id");
                    const QString type = demoField(body, "price_type");
                    const QString amount = demoField(body, "amount");
                    const DemoProductUnit* row = nullptr;
                    for (const DemoProductUnit& u : p.units)
                        if (unit && u.id == *unit) row = &u;
                    if (!unit || !currency || (type != u"sale" && type != u"cost") || amount.isEmpty())
                        return demoInvalid(r, "amount", "Неверная цена", "Narx noto'g'ri");
                    const std::optional<QString> was = skladSetPrice(p, *unit, *currency, type, amount);
                    // A first price has no old text and so counts as a change; sending the same
                    // text again adds nothing to the history.
                    if (was != amount)
                        skladLogPrice(w, p, type, was, amount, *currency, row ? row->unitId : p.unitId, by,
                                      Clock::system().nowMs() / 1000, &shop);
                    // The base unit's price in the product's own currency is the one the list shows.
                    if (row && row == &p.units.first() && *currency == p.currencyId) {
                        if (type == u"cost") p.cost = amount.toDouble();
                        if (type == u"sale") p.price = amount.toDouble();
                    }
                    return Reply::json(200, Json{{"data", skladCatalogJson(p, &shop)}});
                });
    shopProduct("PUT", u"/units/{unitId}"_s, [](DemoWarehouse& w, DemoProduct& p, DemoShop& shop, const Request& r) {
        const Json body = r.json();
        // Unlike the prices call, the path here gives the shop's unit id, so the row is found by
        // unitId and not by its own id.
        const std::optional<qint64> unitId = demoId(r.params.value(u"unitId"_s));
        if (!unitId) return skladNotFound(r);
        DemoProductUnit* row = nullptr;
        for (DemoProductUnit& u : p.units)
            if (u.unitId == *unitId) row = &u;
        // A client that read version 2 while the row is at 3 is refused with 409 and has to load
        // the units again. A body without a version skips the check.
        if (row && body.contains("version") && demoIdField(body, "version") != row->version)
            return demoMessage(r, 409, "Настройки единиц товара изменились.",
                               "Mahsulotning birlik sozlamalari o‘zgargan.");
        // A unit the product does not have yet is added with version 1, which leaves this call as
        // 2. The pointer is taken after the append, because growing the list may move its rows.
        if (!row) {
            p.units << DemoProductUnit{w.nextUnitRowId++, *unitId, 1, u"1"_s, u"1"_s};
            row = &p.units.last();
        }
        row->numerator = demoField(body, "base_units_numerator");
        row->denominator = demoField(body, "base_units_denominator");
        ++row->version;
        return Reply::json(200, Json{{"data", skladCatalogJson(p, &shop)}});
    });
    shopProduct("POST", u"/base-unit"_s, [](DemoWarehouse&, DemoProduct& p, DemoShop& shop, const Request& r) {
        const Json body = r.json();
        const std::optional<qint64> unitId = demoIdField(body, "unit_id");
        // A dry run gives the same description of the change but leaves the product as it was.
        const bool dryRun = body.value("dry_run", false);
        const DemoProductUnit* target = nullptr;
        for (const DemoProductUnit& u : p.units)
            if (unitId && u.unitId == *unitId) target = &u;
        // Only a unit the product already has can become its base unit; it has to be added through
        // the units call first.
        if (!target) return demoInvalid(r, "unit_id", "Нет такой единицы", "Bunday birlik yo'q");
        // Built before the switch below, so that from_unit still names the old unit.
        Json change{
            {"from_unit", {{"name", skladUnitName(&shop, p.unitId, false).toStdString()}}},
            {"to_unit", {{"name", skladUnitName(&shop, target->unitId, false).toStdString()}}},
            {"ratio",
             {{"numerator", target->numerator.toStdString()}, {"denominator", target->denominator.toStdString()}}},
            {"quantity_before", p.quantity ? Json(skladAmountText(*p.quantity).toStdString()) : Json()},
            {"prices", Json::array()}};
        if (!dryRun) p.unitId = target->unitId;
        return Reply::json(200, Json{{"data", {{"change", change}, {"unit_prices", skladCatalogJson(p, &shop)}}}});
    });
}

void installSkladFolders(DemoKit& kit, const std::shared_ptr<DemoWarehouse>& store) {
    kit.inShop("GET", u"api/mobile/shops/{shopId}/product-folders"_s,
               [store](DemoWorld&, DemoShop& shop, const Request&, qint64) {
                   Json data = Json::array();
                   for (const DemoProductFolder& f : store->folders)
                       if (f.shopId == shop.id) data.push_back(skladFolderJson(*store, f));
                   return Reply::json(200, Json{{"data", data}});
               });
    kit.inShop("POST", u"api/mobile/shops/{shopId}/product-folders"_s,
               [store](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   const QString name = demoField(r.json(), "name").trimmed();
                   if (name.isEmpty()) return demoInvalid(r, "name", "Укажите название", "Nomini kiriting");
                   store->folders << DemoProductFolder{store->nextFolderId++, shop.id, name};
                   return Reply::json(201, Json{{"data", skladFolderJson(*store, store->folders.last())}});
               });
    // Finds the folder by id and shop together, so a folder of another shop is not found. The
    // pointer holds until the list of folders changes.
    const auto folderOf = [store](DemoShop& shop, const Request& r) -> DemoProductFolder* {
        const std::optional<qint64> id = demoId(r.params.value(u"folderId"_s));
        for (DemoProductFolder& f : store->folders)
            if (id && f.id == *id && f.shopId == shop.id) return &f;
        return nullptr;
    };
    kit.inShop("PUT", u"api/mobile/shops/{shopId}/product-folders/{folderId}"_s,
               [store, folderOf](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   DemoProductFolder* f = folderOf(shop, r);
                   if (!f) return demoMessage(r, 404, "Категория не найдена", "Kategoriya topilmadi");
                   const QString name = demoField(r.json(), "name").trimmed();
                   if (name.isEmpty()) return demoInvalid(r, "name", "Укажите название", "Nomini kiriting");
                   f->name = name;
                   return Reply::json(200, Json{{"data", skladFolderJson(*store, *f)}});
               });
    kit.inShop("DELETE", u"api/mobile/shops/{shopId}/product-folders/{folderId}"_s,
               [store, folderOf](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   DemoProductFolder* f = folderOf(shop, r);
                   if (!f) return demoMessage(r, 404, "Категория не найдена", "Kategoriya topilmadi");
                   // Copied before the erase, since f points into the list being changed.
                   const qint64 id = f->id;
                   store->folders.erase(std::remove_if(store->folders.begin(), store->folders.end(),
                                                       [id](const DemoProductFolder& x) { return x.id == id; }),
                                        store->folders.end());
                   // Takes the folder out of the products too, so that none refers to a folder
                   // that is gone. The products themselves stay.
                   for (DemoProduct& p : store->products) p.folderIds.removeAll(id);
                   return Reply::json(200, Json{{"message", "ok"}});
               });
    kit.inShop("PUT", u"api/mobile/shops/{shopId}/product-folders/product/{productId}"_s,
               [store](DemoWorld&, DemoShop& shop, const Request& r, qint64) {
                   const std::optional<qint64> id = demoId(r.params.value(u"productId"_s));
                   DemoProduct* p = id ? store->product(*id) : nullptr;
                   if (!p || p->shopId != shop.id) return skladNotFound(r);
                   // The list sent replaces the old one. Ids that are not folders of this shop are
                   // dropped and repeats count once, so [3, 3, 99] becomes [3] when the shop has a
                   // folder 3 but no 99. Without a list, the product ends up in no folder.
                   QList<qint64> ids;
                   const Json body = r.json();
                   if (body.contains("folder_ids") && body["folder_ids"].is_array())
                       for (const Json& v : body["folder_ids"])
                           if (v.is_number_integer())
                               for (const DemoProductFolder& f : store->folders)
                                   if (f.shopId == shop.id && f.id == v.get<qint64>() && !ids.contains(f.id))
                                       ids << f.id;
                   p->folderIds = ids;
                   return Reply::json(200, Json{{"data", skladIdsJson(ids)}});
               });
}

}  // namespace

void installDemoSklad(DemoKit& kit, std::shared_ptr<DemoWarehouse> store) {
    // Needed by skladSeededPicture, which gives no address while this is empty. It is one value
    // for the whole process, so a later install replaces it.
    skladPictureBase = kit.server().baseUrl();
    // The products as seeded (or generated) at the first start, and as changed since.
    kit.world().keepPart(
        u"warehouse"_s, [store] { return skladWarehouseJson(*store); },
        [store, base = kit.server().baseUrl()](const Json& j) {
            // The contents are replaced but the store object stays, because the handlers hold a
            // pointer to it. The stock sources are carried over by hand, since they are functions
            // and not part of the kept state.
            DemoWarehouse read = skladWarehouseFrom(j, base);
            read.stockSources = std::move(store->stockSources);
            *store = std::move(read);
        });
    kit.open("GET", u"demo-files/products/{name}"_s, [store](DemoWorld&, const Request& r) {
        QString name = r.params.value(u"name"_s);
        if (!name.endsWith(u".png"_s)) return Reply::empty(404);
        name.chop(4);
        // The name "5-thumb.png" loses its ".png" and then its "-thumb", which leaves product 5
        // drawn at 96 pixels instead of 320.
        const bool thumb = name.endsWith(u"-thumb"_s);
        if (thumb) name.chop(6);
        // A name that is not a number, an unknown product and one that has no picture all end in a
        // 404.
        bool ok = false;
        const qint64 id = name.toLongLong(&ok);
        for (const DemoProduct& p : store->products)
            if (ok && p.id == id && !skladSeededPicture(p).is_null())
                return Reply::text(200, skladPicturePng(p, thumb ? 96 : 320), "image/png");
        return Reply::empty(404);
    });
    // The stock a product was counted with when it came in is its first movement.
    demoAddStockSource(*store, [w = store.get()](qint64 shopId, qint64 productId, const QString& language,
                                                 QList<DemoStockMovement>& out) {
        // The raw pointer is enough because this function is stored in the very warehouse it
        // points to; a shared pointer here would keep the warehouse alive for good.
        const DemoProduct* p = w->product(productId);
        if (!p || p->shopId != shopId || p->opening == 0) return;
        DemoStockMovement m;
        // The product's id will do, as a product has only one opening movement.
        m.id = p->id;
        m.tab = u"purchase"_s;
        m.sourceType = u"opening_stock"_s;
        m.quantity = p->opening;
        m.at = p->openingAt;
        m.note = QString::fromStdString(demoText(language, "Начальный остаток", "Boshlang'ich qoldiq"));
        out << m;
    });
    installSkladProductList(kit, store);
    installSkladProductEdits(kit, store);
    installSkladFolders(kit, store);
    installDemoSkladCard(kit, store);
}

}  // namespace devserver

namespace devserver {

// What another demo needs to sell a shop's goods: the base unit's row with its version, and the
// listed price as text. Products without units are left out, as there is no row a sale could name.
QList<DemoSaleProduct> demoSaleProducts(const DemoWarehouse& warehouse, qint64 shopId) {
    QList<DemoSaleProduct> out;
    for (const DemoProduct& p : warehouse.products) {
        if (p.shopId != shopId || p.units.isEmpty()) continue;
        out << DemoSaleProduct{p.id, p.units.first().id, p.units.first().version, p.currencyId,
                               skladAmountText(p.price)};
    }
    return out;
}

// Turns a product's unit row id into the shop's unit and its ratio to the base unit. None when the
// product is not in this shop or has no such row.
std::optional<DemoSaleUnit> demoSaleUnit(const DemoWarehouse& warehouse, qint64 shopId, qint64 productId,
                                         qint64 productUnitId) {
    for (const DemoProduct& p : warehouse.products) {
        if (p.id != productId || p.shopId != shopId) continue;
        for (const DemoProductUnit& u : p.units)
            if (u.id == productUnitId) return DemoSaleUnit{u.unitId, u.numerator, u.denominator};
    }
    return std::nullopt;
}

namespace {
// The unit is named by its short name, or by the full one when that is empty. Quantity and cost
// stay optional, so an uncounted stock does not turn into zero.
DemoStockItem skladStockItem(const DemoWorld& world, const DemoProduct& p) {
    const DemoShop* shop = world.shop(p.shopId);
    QString unit = skladUnitName(shop, p.unitId, true);
    if (unit.isEmpty()) unit = skladUnitName(shop, p.unitId, false);
    return DemoStockItem{p.id, p.name, unit, p.quantity, p.cost, p.currencyId};
}
}  // namespace

QList<DemoStockItem> demoStockItems(const DemoWorld& world, const DemoWarehouse& warehouse, qint64 shopId) {
    QList<DemoStockItem> out;
    for (const DemoProduct& p : warehouse.products)
        if (p.shopId == shopId) out << skladStockItem(world, p);
    return out;
}

std::optional<DemoStockItem> demoStockItem(const DemoWorld& world, const DemoWarehouse& warehouse, qint64 shopId,
                                           qint64 productId) {
    for (const DemoProduct& p : warehouse.products)
        if (p.id == productId && p.shopId == shopId) return skladStockItem(world, p);
    return std::nullopt;
}

// Adds a product for another demo and returns its id. It checks nothing, so the caller has to see
// to the name and the ids. The stock starts at zero and there is no cost until a receipt brings
// one; appending may make earlier product pointers invalid.
qint64 demoCreateProduct(DemoWarehouse& warehouse, qint64 shopId, const QString& name, const QString& barcode,
                         double price, qint64 unitId, qint64 currencyId) {
    DemoProduct p;
    p.id = warehouse.nextProductId++;
    p.shopId = shopId;
    p.name = name;
    p.code = QString::number(1000 + p.id);
    p.barcode = barcode;
    p.price = price;
    p.unitId = unitId;
    p.currencyId = currencyId;
    p.quantity = 0;
    skladAddUnits(warehouse, p);
    warehouse.products << p;
    return p.id;
}

QList<QPair<qint64, QString>> demoProductNames(const DemoWarehouse& warehouse, qint64 shopId) {
    QList<QPair<qint64, QString>> out;
    for (const DemoProduct& p : warehouse.products)
        if (p.shopId == shopId) out.push_back({p.id, p.name});
    return out;
}

// Records what a goods receipt paid for one unit, as cost rows, history and the last receipt's
// price. It does not touch the quantity. An unknown product, one of another shop or one without
// units is passed over.
void demoReceiveCost(DemoWarehouse& warehouse, qint64 shopId, qint64 productId, std::optional<qint64> productUnitId,
                     qint64 currencyId, double unitPrice, const QString& by, qint64 at) {
    DemoProduct* p = warehouse.product(productId);
    if (!p || p->shopId != shopId || p->units.isEmpty()) return;
    // The base unit is assumed when the receipt names no unit or one the product does not have.
    const DemoProductUnit* row = &p->units.first();
    for (const DemoProductUnit& u : p->units)
        if (productUnitId && u.id == *productUnitId) row = &u;
    // Writes the cost row and logs it only when its text changed, so receiving again at the same
    // price leaves no history entry.
    const auto setCost = [&warehouse, p, currencyId, &by, at](const DemoProductUnit& unit, double amount) {
        const QString text = skladAmountText(amount);
        const std::optional<QString> was = skladSetPrice(*p, unit.id, currencyId, u"cost"_s, text);
        if (was != text) skladLogPrice(warehouse, *p, u"cost"_s, was, text, currencyId, unit.unitId, by, at);
    };
    setCost(*row, unitPrice);
    p->lastKirimPrice = unitPrice;
    p->lastKirimCurrencyId = currencyId;
    // The cost the warehouse lists is one base unit's in the product's own currency.
    if (currencyId != p->currencyId) return;
    const double num = row->numerator.toDouble();
    const double den = row->denominator.toDouble();
    // Divides the price by the base units in one received unit: a box of 12/1 bought for 150000
    // costs 150000 * 1 / 12 = 12500 a piece. The result is rounded to hundredths. If either part
    // of the ratio is not a positive number, the price is used as it is.
    const double perBase = num > 0 && den > 0 ? std::round(unitPrice * den / num * 100) / 100 : unitPrice;
    p->cost = perBase;
    // Keeps the base unit's cost row equal to p->cost. When the receipt was in the base unit, the
    // first call has already written that row.
    if (row->id != p->units.first().id) setCost(p->units.first(), perBase);
}

// Takes a quantity in base units off the stock; the caller converts from other units first. A
// product whose stock is not counted stays so. The result may go below zero, and a negative
// quantity adds to the stock.
void demoTakeFromStock(DemoWarehouse& warehouse, qint64 shopId, qint64 productId, double baseQuantity) {
    DemoProduct* p = warehouse.product(productId);
    if (!p || p->shopId != shopId || !p->quantity) return;
    // Kept to the warehouse's three decimals, so that 0.1 sold three times leaves a round figure.
    *p->quantity = std::round((*p->quantity - baseQuantity) * 1000) / 1000;
}

// True when the world has no kept warehouse, which means that the stock is the seeded one.
bool demoSeededStock(const DemoWorld& world) { return !world.kept.contains(u"warehouse"_s); }

// A source adds its own movements to the list it is given; the sources are asked in the order they
// were added here.
void demoAddStockSource(DemoWarehouse& warehouse, DemoStockSource source) {
    warehouse.stockSources.push_back(std::move(source));
}

// Gathers the movements from all sources anew on each call. They come grouped by source and are
// not sorted by time, so a caller that needs an order has to sort them.
QList<DemoStockMovement> demoStockMovements(const DemoWarehouse& warehouse, qint64 shopId, qint64 productId,
                                            const QString& language) {
    QList<DemoStockMovement> out;
    for (const DemoStockSource& source : warehouse.stockSources) source(shopId, productId, language, out);
    return out;
}

// The product's price changes, newest first, narrowed by whichever filters are set: an empty type
// or a missing id lets everything through. The facets list the currencies and units of the whole
// log.
Json demoPriceHistory(const DemoWorld& world, const DemoWarehouse& warehouse, qint64 productId, const QString& type,
                      std::optional<qint64> currencyId, std::optional<qint64> unitId) {
    struct {
        Json items = Json::array();
        Json facets = Json::object();
    } out;
    const DemoProduct* p = nullptr;
    for (const DemoProduct& x : warehouse.products)
        if (x.id == productId) p = &x;
    // An unknown product gives an empty list and empty facets, so the result has both keys in
    // either case.
    if (!p) return Json{{"items", out.items}, {"facets", out.facets}};
    const DemoShop* shop = world.shop(p->shopId);
    QList<qint64> currencies, units;
    for (qsizetype i = p->priceLog.size() - 1; i >= 0; --i) {
        const DemoPriceChange& c = p->priceLog[i];
        // Collected before the filter below, so that choosing one currency does not make the
        // others vanish from the choices.
        if (!currencies.contains(c.currencyId)) currencies << c.currencyId;
        if (!units.contains(c.unitId)) units << c.unitId;
        if ((!type.isEmpty() && c.type != type) || (currencyId && c.currencyId != *currencyId) ||
            (unitId && c.unitId != *unitId))
            continue;
        // The name stored with the change comes first. Entries logged without one, like the seeded
        // ones, get the unit's present name.
        QString unitName = c.unitName;
        if (unitName.isEmpty()) unitName = skladUnitName(shop, c.unitId, true);
        if (unitName.isEmpty()) unitName = skladUnitName(shop, c.unitId, false);
        // Each price is sent twice, as a number for reckoning and as the exact text it was logged
        // with.
        const auto number = [](const QString& text) { return Json(text.toDouble()); };
        out.items.push_back(Json{{"id", c.id},
                                 {"price_type", c.type.toStdString()},
                                 {"old_price", c.oldPrice ? number(*c.oldPrice) : Json()},
                                 {"old_price_exact", c.oldPrice ? Json(c.oldPrice->toStdString()) : Json()},
                                 {"new_price", number(c.newPrice)},
                                 {"new_price_exact", c.newPrice.toStdString()},
                                 {"currency_code", skladCurrencyCode(c.currencyId).toStdString()},
                                 {"unit_id", c.unitId},
                                 {"unit_name_snapshot", unitName.isEmpty() ? Json() : Json(unitName.toStdString())},
                                 {"changed_by", c.changedBy.toStdString()},
                                 {"created_at", demoTime(c.at)}});
    }
    Json currencyFacet = Json::array();
    // Sorted by id, so the choices keep their order however the log runs.
    std::sort(currencies.begin(), currencies.end());
    for (qint64 id : currencies)
        currencyFacet.push_back(Json{{"id", id}, {"name", skladCurrencyCode(id).toStdString()}});
    Json unitFacet = Json::array();
    std::sort(units.begin(), units.end());
    for (qint64 id : units) {
        QString name = skladUnitName(shop, id, true);
        if (name.isEmpty()) name = skladUnitName(shop, id, false);
        unitFacet.push_back(Json{{"id", id}, {"name", name.toStdString()}});
    }
    out.facets = Json{{"currencies", currencyFacet}, {"units", unitFacet}};
    return Json{{"items", out.items}, {"facets", out.facets}};
}

}  // namespace devserver

/*
 * Turns service answers about a supplier's catalog, reports and nearby shops into plain structs.
 * Each reader looks fields up through catalogAt, which gives null for anything missing, and then
 * converts that null to an absent value or a default, so a bad field rarely costs the whole
 * answer. The exception is catalogDataList, used by the catalog and the report page, which throws
 * ParseError for a "data" of the wrong kind. The pricing methods work on the optionals that
 * CatalogProduct::fromJson filled.
 */
#include "features/suppliers/data/supplier_catalog_models.h"

#include "core/network/parse_date.h"
#include "core/network/parse_error.h"
#include "features/suppliers/data/supplier_models.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One static null shared by the lookups, so that they can return a reference even when there is
// nothing to point at.
const Json& catalogNull() {
    static const Json null;
    return null;
}

// The result refers into o or to the shared null, so o must outlive it. A container that is not an
// object counts as lacking the key.
const Json& catalogAt(const Json& o, const char* key) {
    if (!o.is_object()) return catalogNull();
    const auto it = o.find(key);
    return it == o.end() ? catalogNull() : *it;
}

std::optional<QString> catalogText(const Json& o, const char* key) { return jsonread::toText(catalogAt(o, key)); }

// A missing or null "data" is no rows; a "data" of another kind fails the read.
const Json& catalogDataList(const Json& body) {
    const Json& data = catalogAt(body, "data");
    if (!data.is_null() && !data.is_array()) throw ParseError("\"data\" is not a list");
    return data;
}

}  // namespace

// Stricter than the product reader: a folder id has to be a JSON number, so {"id":"1"} is dropped,
// while a product with id "4" is kept.
QList<CatalogFolder> CatalogFolder::listFromJson(const Json& value) {
    QList<CatalogFolder> out;
    if (!value.is_array()) return out;
    for (const Json& e : value) {
        if (!e.is_object()) continue;
        const Json& id = catalogAt(e, "id");
        const Json& name = catalogAt(e, "name");
        if (!id.is_number() || !name.is_string()) continue;
        const Json& count = catalogAt(e, "products_count");
        // The count decides nothing about the entry: "12" gives 12, while "x" or a missing count
        // gives 0 and the folder stays.
        std::optional<qint64> n;
        if (count.is_number())
            n = jsonread::numberToInt(count);
        else if (count.is_string())
            n = toIntOrNull(count);
        const std::optional<qint64> idValue = jsonread::numberToInt(id);
        // The conversion can fail even for a number; such a folder is skipped, not stored under id
        // 0.
        if (!idValue) continue;
        out.push_back({*idValue, QString::fromStdString(name.get<std::string>()), n.value_or(0)});
    }
    return out;
}

// Never rejects a product: an unreadable id becomes 0 and other unreadable fields stay absent. The
// nested maps are copied, with an empty object standing in when one is missing.
CatalogProduct CatalogProduct::fromJson(const Json& o) {
    CatalogProduct p;
    p.id = toIntOrNull(catalogAt(o, "id")).value_or(0);
    p.name = catalogText(o, "name");
    p.title = catalogText(o, "title");
    p.code = catalogText(o, "code");
    p.price = toDoubleOrNull(catalogAt(o, "price"));
    p.wholesalePrice = toDoubleOrNull(catalogAt(o, "wholesale_price"));
    p.clientWholesaleMinQuantity = toDoubleOrNull(catalogAt(o, "client_wholesale_min_quantity"));
    p.quantity = toDoubleOrNull(catalogAt(o, "quantity"));
    const Json unit = asMap(catalogAt(o, "unit"));
    p.unit = jsonread::readOptText(unit, {"short_name", "name"});
    p.currency = catalogText(asMap(catalogAt(o, "currency")), "code");
    const Json enhanced = asMap(catalogAt(o, "enhanced_image"));
    const Json raw = asMap(catalogAt(o, "raw_image"));
    // Tries the enhanced image before the raw one, and the thumbnail before the full url in each.
    // With the enhanced thumbnail null and only raw_image.url set to "r.jpg", the fourth pass
    // finds it. If none has text, imageUrl ends absent.
    for (const auto& [image, key] : {std::pair{&enhanced, "thumbnail_url"}, std::pair{&enhanced, "url"},
                                     std::pair{&raw, "thumbnail_url"}, std::pair{&raw, "url"}}) {
        p.imageUrl = catalogText(*image, key);
        if (p.imageUrl) break;
    }
    // Keeps numeric ids only and drops the others one by one: [1,"2",3.0] gives 1 and 3.
    if (const Json& ids = catalogAt(o, "folder_ids"); ids.is_array())
        for (const Json& id : ids)
            if (const std::optional<qint64> v = id.is_number() ? jsonread::numberToInt(id) : std::nullopt)
                p.folderIds.push_back(*v);
    // A missing flag, null or the number 0 all leave the product available.
    const Json& available = catalogAt(o, "is_available");
    p.isAvailable = !(available.is_boolean() && !available.get<bool>());
    return p;
}

// Trimming serves only the blank test; the text is returned with its own spaces, so " Fanta "
// stays as it is.
QString CatalogProduct::displayName() const {
    if (title && !title->trimmed().isEmpty()) return *title;
    if (name && !name->trimmed().isEmpty()) return *name;
    return u"—"_s;
}

// The minimum must be above 0, otherwise a quantity of 0 would already count as wholesale.
bool CatalogProduct::hasWholesaleTier() const {
    return wholesalePrice && clientWholesaleMinQuantity && *clientWholesaleMinQuantity > 0;
}

std::pair<bool, double> CatalogProduct::unitPriceFor(double qty) const {
    // hasWholesaleTier must be asked first, as it guarantees that both optionals are set before
    // they are dereferenced. With price 10, wholesale 8 and minimum 5, a quantity of 4 gives
    // (false, 10) and 5 gives (true, 8).
    if (hasWholesaleTier() && qty >= *clientWholesaleMinQuantity) return {true, *wholesalePrice};
    return {false, price.value_or(0)};
}

std::optional<double> CatalogProduct::stockCap() const {
    // An empty result means no limit is known, so callers must not read it as a limit of 0.
    if (quantity && *quantity > 0) return quantity;
    return std::nullopt;
}

// Products and folders fail differently: a wrong "data" throws, a wrong "meta" just gives no
// folders. A null "data" iterates zero times.
SupplierCatalog SupplierCatalog::fromJson(const Json& body) {
    SupplierCatalog c;
    for (const Json& e : catalogDataList(body))
        if (e.is_object()) c.products.push_back(CatalogProduct::fromJson(e));
    c.folders = CatalogFolder::listFromJson(catalogAt(asMap(catalogAt(body, "meta")), "folders"));
    return c;
}

SupplierReport SupplierReport::fromJson(const Json& o) {
    SupplierReport r;
    r.id = toIntOrNull(catalogAt(o, "id"));
    r.supplierName = catalogText(o, "supplier_name");
    r.creatorName = catalogText(o, "creator_name");
    r.fromDate = parseDate(catalogAt(o, "from_date"));
    r.toDate = parseDate(catalogAt(o, "to_date"));
    r.type = catalogText(o, "type");
    r.format = catalogText(o, "format");
    r.status = catalogText(o, "status");
    r.downloadUrl = catalogText(o, "download_url");
    r.errorMessage = catalogText(o, "error_message");
    r.createdAt = parseDate(catalogAt(o, "created_at"));
    return r;
}

// The first key that is not null settles the choice, even when it holds no object; the paginator
// then keeps its defaults and later keys are not tried.
Paged<SupplierReport> SupplierReport::pagedFromJson(const Json& body) {
    Paged<SupplierReport> page;
    for (const char* key : {"pagination", "paginator", "meta"}) {
        if (catalogAt(body, key).is_null()) continue;
        if (const Json& block = catalogAt(body, key); block.is_object()) page.paginator = Paginator::fromJson(block);
        break;
    }
    // Unlike in the catalog, a row that is no object is kept as an empty report, so the row count
    // matches the answer.
    for (const Json& e : catalogDataList(body)) page.data.push_back(fromJson(asMap(e)));
    return page;
}

// Does not throw: a "data" that is no list gives an empty result, unlike the readers above.
QList<DiscoveredSupplier> DiscoveredSupplier::listFromResponse(const Json& body) {
    QList<DiscoveredSupplier> out;
    const Json& data = catalogAt(body, "data");
    if (!data.is_array()) return out;
    for (const Json& e : data) {
        if (!e.is_object()) continue;
        out.push_back({toIntOrNull(catalogAt(e, "shop_id")).value_or(0), catalogText(e, "name").value_or(QString()),
                       toDouble(catalogAt(e, "distance_km")), toDouble(catalogAt(e, "latitude")),
                       toDouble(catalogAt(e, "longitude"))});
    }
    // Stable, so shops at equal distance keep the order of the answer. A missing distance reads as
    // 0 and sorts to the front.
    std::stable_sort(out.begin(), out.end(), [](const DiscoveredSupplier& a, const DiscoveredSupplier& b) {
        return a.distanceKm < b.distanceKm;
    });
    return out;
}

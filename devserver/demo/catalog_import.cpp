/*
 * Plays an import of products from a photo without recognising anything: a hash of the photo picks
 * items from a fixed shelf, and these become the lines of a draft. The owner scans, edits the
 * lines, may scan more into the same draft, and confirms, which creates or links products in the
 * warehouse and closes the draft. The routes share one CatalogBook; a handler loads it from the
 * world's kept state before its first use and writes it back whole after a change. A draft's
 * version ties an edit or a confirmation to the state the client last saw.
 */
#include "devserver/demo/catalog_import.h"

#include "core/time/clock.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/sheet_reader.h"
#include "devserver/demo/sklad.h"
#include "devserver/demo/world.h"

#include "shared/models/json_io.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QtEndian>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// The fields point at string literals, which live as long as the program, so items can be passed
// around without copying.
struct ShelfItem {
    const char* name;
    const char* seen;  // as printed on the packet
    const char* barcode;
    const char* price;  // the shelf label's price in so'm
};

// The order and the length of this table decide what a photo gives: a scan starts at a place taken
// from its hash and goes on in table order. Adding or moving an item changes the lines of photos
// that tests or demos rely on.
const ShelfItem shelfItems[] = {
    {"Coca-Cola 1.5 l", "COCA-COLA 1,5L", "5449000000996", "12000"},
    {"Pepsi 1 l", "PEPSI 1L", "4600494000010", "9000"},
    {"Fanta apelsin 0.5 l", "FANTA 0,5", "5449000011527", "6000"},
    {"Nestle Pure Life 0.5 l", "NESTLE PURE LIFE", "4607086560013", "2500"},
    {"Lipton Yellow Label 25 paket", "LIPTON YELLOW LABEL", "8722700055525", "18000"},
    {"Nescafe Gold 95 g", "NESCAFE GOLD", "7613035530720", "65000"},
    {"Snickers 50 g", "SNICKERS", "5000159461122", "7000"},
    {"Alpen Gold sutli shokolad 90 g", "ALPEN GOLD", "7622210449283", "11000"},
    {"Kurt Lays tuzli 80 g", "LAY'S", "4690388100183", "9500"},
    {"Makfa makaron 400 g", "MAKFA", "4601780002398", "11000"},
    {"Oltin Don guruch 1 kg", "OLTIN DON", "4780012340018", "22000"},
    {"Nutella 350 g", "NUTELLA 350G", "8000500310427", "48000"},
};
constexpr int shelfCount = int(std::size(shelfItems));

// The lines are held in the very form they are told in, so a new key in lineJson reaches the
// client and the kept book without further work.
struct CatalogDraft {
    qint64 id = 0;
    qint64 shopId = 0;
    QString status = u"draft"_s;
    QString language = u"uz"_s;
    // Goes up with every accepted rescan, edit and confirmation. An edit or a confirmation that
    // names another version is turned away.
    qint64 version = 1;
    QByteArray image;
    qint64 createdAt = 0;
    Json lines = Json::array();
    Json result = Json::object();
    // Counted per draft and never set back, so lines added by a rescan cannot take the id of an
    // earlier line that a patch may still name.
    qint64 nextLineId = 1;
};

// The drafts sit in a sorted map, so they are listed by id, which is the order they were made in.
struct CatalogBook {
    QMap<qint64, CatalogDraft> drafts;
    QHash<qint64, int> scansDone;     // by shop
    QHash<QString, qint64> requests;  // request id -> draft it made or updated
    qint64 nextDraftId = 101;
    bool read = false;  // taken from the world's kept state yet
};

// The drafts, counts and request ids are kept with the world, so a draft outlives a restart of
// the demo as it would the service's; the photos are not (a restored draft has none).
const QString keptBook = u"catalog_imports"_s;

// JSON keys are text, so shop ids are written as strings: three scans in shop 1 become {"1": 3}.
// The names used here are the ones readKeptBook asks for, and it requires each of them, so the two
// have to change together.
Json bookJson(const CatalogBook& b) {
    Json drafts = Json::array();
    for (const CatalogDraft& d : b.drafts)
        drafts.push_back(Json{{"id", d.id},
                              {"shop_id", d.shopId},
                              {"status", d.status.toStdString()},
                              {"language", d.language.toStdString()},
                              {"version", d.version},
                              {"created_at", d.createdAt},
                              {"lines", d.lines},
                              {"result", d.result},
                              {"next_line_id", d.nextLineId}});
    Json scans = Json::object();
    for (auto it = b.scansDone.begin(); it != b.scansDone.end(); ++it) scans[std::to_string(it.key())] = it.value();
    Json requests = Json::object();
    for (auto it = b.requests.begin(); it != b.requests.end(); ++it) requests[it.key().toStdString()] = it.value();
    return Json{{"drafts", drafts}, {"scans_done", scans}, {"requests", requests}, {"next_draft_id", b.nextDraftId}};
}

// The book as the world keeps it, read on the first request, whichever of the world's file and
// the routes came first. A kept book that does not read leaves the empty one.
void readKeptBook(CatalogBook& b, const DemoWorld& w) {
    if (b.read) return;
    // Set before anything is parsed, so a book that does not read is reported once and not on
    // every request.
    b.read = true;
    const auto text = w.kept.constFind(keptBook);
    if (text == w.kept.constEnd()) return;
    // Parsing is told not to throw. Broken text gives a discarded value instead, and the first
    // at() on it throws inside the try, so bad syntax and missing fields end in the same warning.
    const Json kept = Json::parse(text->constBegin(), text->constEnd(), nullptr, false);
    try {
        // Everything is read into a separate book first. An error halfway leaves the current one
        // untouched, not half filled.
        CatalogBook next;
        for (const Json& j : kept.at("drafts")) {
            CatalogDraft d;
            d.id = j.at("id").get<qint64>();
            d.shopId = j.at("shop_id").get<qint64>();
            d.status = QString::fromStdString(j.at("status").get<std::string>());
            d.language = QString::fromStdString(j.at("language").get<std::string>());
            d.version = j.at("version").get<qint64>();
            d.createdAt = j.at("created_at").get<qint64>();
            d.lines = j.at("lines");
            d.result = j.at("result");
            d.nextLineId = j.at("next_line_id").get<qint64>();
            next.drafts.insert(d.id, d);
        }
        // The keys come back as text, and stoll throws on one that is not a number, which also
        // ends in the catch below.
        for (const auto& [shop, n] : kept.at("scans_done").items())
            next.scansDone.insert(std::stoll(shop), n.get<int>());
        for (const auto& [id, draft] : kept.at("requests").items())
            next.requests.insert(QString::fromStdString(id), draft.get<qint64>());
        next.nextDraftId = kept.at("next_draft_id").get<qint64>();
        // The move overwrites the flag set at the top. Without this line the next request would
        // read the kept book again and lose the photos, which live only in memory.
        next.read = true;
        b = std::move(next);
    } catch (const std::exception& e) {
        qWarning("demo service: the kept catalog imports are not readable (%s); starting without them", e.what());
    }
}

// Writes the whole book under one key. A handler that changes the book has to call this before it
// answers, or the change is gone after a restart.
void keepBook(const CatalogBook& b, DemoWorld& w) {
    w.kept.insert(keptBook, QByteArray::fromStdString(bookJson(b).dump()));
}

// Paid scans are counted too, so the count can pass the free number: with 5 free and 7 done this
// gives 0, not -2. A shop that has not scanned yet counts as 0.
int freeLeft(const CatalogBook& b, qint64 shopId) {
    return std::max(0, demoCatalogFreeScans - b.scansDone.value(shopId));
}

Json billingJson(const CatalogBook& b, qint64 shopId) {
    return Json{
        {"rate", std::to_string(demoCatalogRate)}, {"free_remaining", freeLeft(b, shopId)}, {"currency_code", "UZS"}};
}

// The draft's id is told as text, while the line ids inside it stay numbers. A draft without a
// photo, restored or seeded, is told by has_image being false.
Json draftJson(const CatalogBook& b, const CatalogDraft& d) {
    return Json{
        {"id", std::to_string(d.id)}, {"status", d.status.toStdString()},    {"language", d.language.toStdString()},
        {"version", d.version},       {"has_image", !d.image.isEmpty()},     {"billing", billingJson(b, d.shopId)},
        {"result", d.result},         {"created_at", demoTime(d.createdAt)}, {"lines", d.lines}};
}

Reply draftReply(const CatalogBook& b, const CatalogDraft& d, int status = 200) {
    return Reply::json(status, Json{{"data", draftJson(b, d)}});
}

// The message is a fixed code, the same in every language, unlike the translated sentences of the
// other refusals.
Reply coded(int status, const char* code) { return Reply::json(status, Json{{"message", code}}); }

// Existing products whose first word is the item's first word.
Json suggestionsFor(const DemoWarehouse& w, qint64 shopId, const QString& name) {
    Json out = Json::array();
    // Only the first word counts, without regard to case: "Coca-Cola 1.5 l" gives "coca-cola",
    // which matches "COCA-COLA 2 l" but not "Coca Cola", whose first word is "coca".
    const QString first = name.section(u' ', 0, 0).toLower();
    for (const auto& [id, product] : demoProductNames(w, shopId)) {
        if (product.section(u' ', 0, 0).toLower() != first) continue;
        out.push_back(Json{{"id", id}, {"name", product.toStdString()}});
        // Three are enough; which ones depends on the order demoProductNames gives them in.
        if (out.size() == 3) break;
    }
    return out;
}

// item picks the shelf item and may run past the table's end, where it wraps. index is the line's
// place in the draft and spreads the special cases: places 2, 5 and 8 get an unclear price, places
// 1, 5 and 9 a dollar price. A line that resembles existing products starts as "pending", which
// confirming passes over until the user chooses; others start as "create".
Json lineJson(const DemoWarehouse& w, CatalogDraft& d, int item, int index) {
    const ShelfItem& s = shelfItems[item % shelfCount];
    const QString name = QString::fromUtf8(s.name);
    const Json suggestions = suggestionsFor(w, d.shopId, name);
    Json line{{"id", d.nextLineId++},
              {"name", s.name},
              {"original_name", s.seen},
              {"action", suggestions.empty() ? "create" : "pending"},
              {"product_id", nullptr},
              {"unit_id", demoPieceUnitId},
              {"currency_id", demoSumId},
              {"barcode", s.barcode},
              {"sale_prices", Json::array()},
              {"suggestions", suggestions},
              {"warnings", index % 3 == 2 ? Json::array({"price_unclear"}) : Json::array()},
              {"observed_price", s.price},
              {"observed_currency", "UZS"}};
    // Some packets carry a dollar price as well: stored, shown beside the one being edited.
    if (index % 4 == 1)
        line["sale_prices"].push_back(Json{{"unit_id", demoPieceUnitId},
                                           {"currency_id", demoDollarId},
                                           {"amount", "1.20"},
                                           {"base_units_numerator", "1"},
                                           {"base_units_denominator", "1"}});
    return line;
}

// The lines are neighbours on the shelf: a seed of 30 starts at 30 % 12 = 6, the Snickers. The
// number of lines already there is taken before the loop, so a rescan continues the pattern of
// warnings and dollar prices instead of starting it again.
void addLines(const DemoWarehouse& w, CatalogDraft& d, quint32 seed, int count) {
    const int start = int(seed % shelfCount);
    const int before = int(d.lines.size());
    for (int i = 0; i < count; ++i) d.lines.push_back(lineJson(w, d, start + i, before + i));
}

// Without a version in the body the result is empty, which equals no draft's version, so the
// request is refused as outdated.
std::optional<qint64> versionOf(const Json& body) { return demoIdField(body, "version"); }

// A part that carries a file name is not taken for a field. A missing field and an empty one look
// the same to the caller.
QString formField(const QList<DemoFormPart>& parts, const char* name) {
    for (const DemoFormPart& p : parts)
        if (p.name == QLatin1String(name) && p.fileName.isEmpty()) return QString::fromUtf8(p.data);
    return {};
}

// The pointer leads into the caller's list and is good only while that list lives.
const DemoFormPart* formFile(const QList<DemoFormPart>& parts, const char* name) {
    for (const DemoFormPart& p : parts)
        if (p.name == QLatin1String(name) && !p.fileName.isEmpty()) return &p;
    return nullptr;
}

// Only these six keys can be edited; the id, the barcode and what was seen on the packet stay as
// scanned. A value is taken as sent, null included, and sale_prices is replaced as a whole, not
// merged.
void applyPatch(Json& line, const Json& patch) {
    for (const char* key : {"action", "name", "product_id", "unit_id", "currency_id", "sale_prices"})
        if (patch.contains(key)) line[key] = patch.at(key);
}

struct LinePrice {
    double amount = 0;
    qint64 currencyId = demoSumId;
};

// Text that is not a number counts as 0, like a missing amount. The price must be an object, which
// the callers check first.
double amountIn(const Json& price) {
    const Json amount = price.value("amount", Json());
    if (amount.is_string()) return QString::fromStdString(amount.get<std::string>()).toDouble();
    if (amount.is_number()) return amount.get<double>();
    return 0;
}

// The price a created product takes: the one edited for the line's unit and currency; else,
// when none was typed, the first price the draft holds for its unit, in that price's currency
// (a packet that shows only a dollar price is sold in dollars).
LinePrice priceOf(const Json& line) {
    const Json unit = line.value("unit_id", Json());
    const Json currency = line.value("currency_id", Json());
    // A line whose currency was cleared falls back to so'm.
    const qint64 lineCurrency = currency.is_number_integer() ? currency.get<qint64>() : demoSumId;
    const Json prices = line.value("sale_prices", Json::array());
    // Ids are compared as JSON values, so a unit sent as the text "1" does not match the number 1.
    // A line in so'm that holds only the packet's "1.20" in dollars finds nothing here, and the
    // second loop gives 1.2 in dollars.
    for (const Json& p : prices)
        if (p.is_object() && p.value("unit_id", Json()) == unit && p.value("currency_id", Json()) == currency)
            return {amountIn(p), lineCurrency};
    for (const Json& p : prices)
        if (p.is_object() && p.value("unit_id", Json()) == unit && p.value("currency_id", Json()).is_number_integer())
            return {amountIn(p), p.at("currency_id").get<qint64>()};
    // With no price for the unit the product is made at zero. The observed price is only shown and
    // is not taken in its place.
    return {0, lineCurrency};
}

}  // namespace

void installDemoCatalogImport(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse) {
    // Each handler holds a share of the book, so it lives as long as the routes do. The clock is a
    // plain pointer and has to outlive them.
    auto book = std::make_shared<CatalogBook>();
    Clock* clock = &kit.server().clock();
    const QString base = u"api/mobile/shops/{shopId}/catalog-imports"_s;
    // An empty result means go on; otherwise it holds the refusal to send. Handlers ask it before
    // they look for a draft, so someone else learns nothing about which drafts exist.
    const auto owner = [](const Request& r, const DemoShop& shop) -> std::optional<Reply> {
        if (shop.role == u"OWNER") return std::nullopt;
        return demoMessage(r, 403, "Доступно только владельцу магазина.", "Bu amal faqat do‘kon egasi uchun.");
    };
    // A malformed id, an unknown one and a draft of another shop all give null, and so the same
    // 404. The contains check comes first because operator[] would add an empty draft for an
    // unknown id.
    const auto draftOf = [book](const DemoShop& shop, const Request& r) -> CatalogDraft* {
        const std::optional<qint64> id = demoId(r.params.value(u"draftId"_s));
        if (!id || !book->drafts.contains(*id)) return nullptr;
        CatalogDraft& d = book->drafts[*id];
        return d.shopId == shop.id ? &d : nullptr;
    };

    kit.inShop("GET", base, [book, owner](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        readKeptBook(*book, w);
        if (auto denied = owner(r, shop)) return *denied;
        Json list = Json::array();
        // Confirmed drafts drop out of this list but can still be opened by id. The rows carry no
        // version, so a client has to open a draft before it can edit it.
        for (const CatalogDraft& d : std::as_const(book->drafts))
            if (d.shopId == shop.id && d.status != u"confirmed")
                list.push_back(
                    Json{{"id", std::to_string(d.id)}, {"created_at", demoTime(d.createdAt)}, {"lines", d.lines}});
        return Reply::json(200, Json{{"data", list}});
    });

    kit.inShop("GET", base + u"/{draftId}"_s,
               [book, owner, draftOf](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   readKeptBook(*book, w);
                   if (auto denied = owner(r, shop)) return *denied;
                   CatalogDraft* d = draftOf(shop, r);
                   return d ? draftReply(*book, *d) : coded(404, "draft_not_found");
               });

    // After the draft route: its "{draftId}" would match "options" too, and the last route wins.
    kit.inShop("GET", base + u"/options"_s, [book, owner](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
        readKeptBook(*book, w);
        if (auto denied = owner(r, shop)) return *denied;
        return Reply::json(
            200, Json{{"data",
                       {{"units",
                         {{{"id", demoPieceUnitId}, {"name", "dona"}},
                          {{"id", demoKilogramUnitId}, {"name", "kg"}},
                          {{"id", demoLitreUnitId}, {"name", "litr"}}}},
                        {"currencies", {{{"id", demoSumId}, {"code", "UZS"}}, {{"id", demoDollarId}, {"code", "USD"}}}},
                        {"billing", billingJson(*book, shop.id)}}}});
    });

    kit.inShop("GET", base + u"/{draftId}/image"_s,
               [book, owner, draftOf](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   readKeptBook(*book, w);
                   if (auto denied = owner(r, shop)) return *denied;
                   CatalogDraft* d = draftOf(shop, r);
                   // A draft restored after a restart has no photo and answers just like one that
                   // does not exist.
                   if (!d || d->image.isEmpty()) return coded(404, "image_not_found");
                   return Reply::text(200, d->image, "image/jpeg");
               });

    // A scan, new or into a draft: charged once per request id.
    const auto scan = [book, warehouse, owner, draftOf, clock](DemoWorld& w, DemoShop& shop, const Request& r,
                                                               bool into) -> Reply {
        readKeptBook(*book, w);
        if (auto denied = owner(r, shop)) return *denied;
        // Stays null for a new scan, and from here on that is what tells the two cases apart.
        CatalogDraft* target = nullptr;
        if (into) {
            target = draftOf(shop, r);
            if (!target) return coded(404, "draft_not_found");
            if (target->status == u"confirmed") return coded(422, "draft_confirmed");
        }
        const QList<DemoFormPart> parts = demoFormParts(r.header("Content-Type"), r.body);
        const DemoFormPart* image = formFile(parts, "image");
        const QString requestId = formField(parts, "request_id");
        if (!image) return demoInvalid(r, "image", "Нет фото", "Rasm yo'q");
        if (requestId.isEmpty()) return demoInvalid(r, "request_id", "Нет идентификатора", "Identifikator yo'q");
        // A repeated request id gets the draft as it stands now, later edits included, and costs
        // nothing. This has to come before the price check, or a retry after the last free scan
        // would be asked to pay for work already done.
        if (const auto done = book->requests.find(requestId); done != book->requests.end())
            if (book->drafts.contains(*done)) return draftReply(*book, book->drafts[*done]).after(demoCatalogScanMs);
        // A photo that is too small is not counted and its request id is not remembered, so the
        // same id can be used again with a better one.
        if (image->data.size() < demoCatalogMinPhotoBytes)
            return coded(422, "no_products_found").after(demoCatalogScanMs);
        const bool free = freeLeft(*book, shop.id) > 0;
        const double accepted = formField(parts, "max_charge").toDouble();
        // max_charge is the price the client has agreed to. When it is missing it reads as 0, so
        // once the free scans are used up such a request is refused with 402.
        if (!free && accepted < double(demoCatalogRate))
            return Reply::json(402,
                               Json{{"message", demoText(r, "Стоимость скана изменилась", "Skan narxi o'zgardi")}});
        CatalogDraft fresh;
        // For a new scan this is the local draft, which enters the book only once it is filled.
        // For a rescan it is the stored draft, changed in place, so the refusals all have to come
        // before this point.
        CatalogDraft& d = target ? *target : fresh;
        if (!target) {
            d.id = book->nextDraftId++;
            d.shopId = shop.id;
            d.createdAt = clock->nowMs() / 1000;
        }
        d.language = formField(parts, "language");
        if (d.language.isEmpty()) d.language = u"uz"_s;
        // The draft keeps only the latest photo, while the lines from earlier ones stay.
        d.image = image->data;
        // The first four bytes of the hash are read in a fixed byte order, so a photo gives the
        // same seed on every machine.
        const quint32 seed =
            qFromLittleEndian<quint32>(QCryptographicHash::hash(image->data, QCryptographicHash::Sha256).constData());
        // Adds four to seven lines: a seed of 30 gives 4 + 30 % 4 = 6, which from item 6 on are
        // Snickers to Nutella.
        addLines(*warehouse, d, seed, 4 + int(seed % 4));
        // A new draft keeps version 1. A rescan raises it, so an editor still open on the older
        // lines gets a conflict and cannot save over them.
        if (target) ++d.version;
        book->scansDone[shop.id] += 1;
        book->requests.insert(requestId, d.id);
        if (!target) book->drafts.insert(d.id, d);
        keepBook(*book, w);
        return draftReply(*book, book->drafts[d.id], target ? 200 : 201).after(demoCatalogScanMs);
    };
    kit.inShop("POST", base + u"/scan"_s,
               [scan](DemoWorld& w, DemoShop& shop, const Request& r, qint64) { return scan(w, shop, r, false); });
    kit.inShop("POST", base + u"/{draftId}/rescan"_s,
               [scan](DemoWorld& w, DemoShop& shop, const Request& r, qint64) { return scan(w, shop, r, true); });

    kit.inShop("PATCH", base + u"/{draftId}"_s,
               [book, owner, draftOf](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   readKeptBook(*book, w);
                   if (auto denied = owner(r, shop)) return *denied;
                   CatalogDraft* d = draftOf(shop, r);
                   if (!d) return coded(404, "draft_not_found");
                   const Json body = r.json();
                   // Checked before the status: confirming raises the version too, so a client
                   // that missed the confirmation is told that its copy is outdated.
                   if (versionOf(body) != d->version) return coded(409, "draft_version_changed");
                   if (d->status == u"confirmed") return coded(422, "draft_confirmed");
                   // Line ids are stored as numbers and compared here as text. A patch for a line
                   // that is not in the draft is passed over in silence, and the version still
                   // goes up.
                   for (const Json& patch : body.value("lines", Json::array())) {
                       if (!patch.is_object()) continue;
                       const QString id = demoField(patch, "id");
                       for (Json& line : d->lines)
                           if (QString::number(line.value("id", qint64(0))) == id) applyPatch(line, patch);
                   }
                   ++d->version;
                   keepBook(*book, w);
                   return draftReply(*book, *d);
               });

    kit.inShop("POST", base + u"/{draftId}/confirm"_s,
               [book, warehouse, owner, draftOf](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                   readKeptBook(*book, w);
                   if (auto denied = owner(r, shop)) return *denied;
                   CatalogDraft* d = draftOf(shop, r);
                   if (!d) return coded(404, "draft_not_found");
                   // Confirming again gives the finished draft back whatever version is sent, so a
                   // client that lost the first answer can repeat the request without making the
                   // products twice.
                   if (d->status == u"confirmed") return draftReply(*book, *d);
                   // Has to stand before the loop, which writes to the warehouse at once: an
                   // outdated confirmation would otherwise create products from lines the user has
                   // not seen.
                   if (versionOf(r.json()) != d->version) return coded(409, "draft_version_changed");
                   Json created = Json::array();
                   Json linked = Json::array();
                   for (const Json& line : d->lines) {
                       const std::string action = line.value("action", std::string());
                       if (action == "create") {
                           const LinePrice price = priceOf(line);
                           created.push_back(demoCreateProduct(
                               *warehouse, shop.id, QString::fromStdString(line.value("name", std::string())),
                               QString::fromStdString(line.value("barcode", std::string())), price.amount,
                               line.value("unit_id", demoPieceUnitId), price.currencyId));
                       } else if (action == "link" && line.value("product_id", Json()).is_number())
                           linked.push_back(line.at("product_id"));
                   }
                   // With only pending lines nothing has been written, so the draft stays open
                   // under the same version and can be edited and confirmed again.
                   if (created.empty() && linked.empty()) return coded(422, "nothing_selected");
                   d->status = u"confirmed"_s;
                   ++d->version;
                   d->result = Json{{"created_product_ids", created}, {"linked_product_ids", linked}};
                   keepBook(*book, w);
                   return draftReply(*book, *d);
               });

    // Makes a long draft without a photo or a scan, so the shop's free scans are not touched. The
    // shop comes from the query, and without one the owned shop is used.
    kit.signedIn("POST", QString::fromLatin1(demoCatalogSeedPath),
                 [book, warehouse, clock](DemoWorld& w, const Request& r, qint64) {
                     readKeptBook(*book, w);
                     const qint64 shopId = demoId(r.queryValue(u"shop"_s)).value_or(demoOwnedShopId);
                     if (!w.shop(shopId)) return demoNoSuchShop(r);
                     // 200 lines when none are asked for, and between 1 and 500 otherwise: a
                     // request for 900 gives 500.
                     const int lines = std::clamp(int(demoId(r.queryValue(u"lines"_s)).value_or(200)), 1, 500);
                     CatalogDraft d;
                     d.id = book->nextDraftId++;
                     d.shopId = shopId;
                     d.createdAt = clock->nowMs() / 1000;
                     // Seed 0 starts at the first shelf item, so each seeded draft has the same
                     // order: 200 lines run through the 12 items sixteen times and then take the
                     // first eight.
                     addLines(*warehouse, d, 0, lines);
                     book->drafts.insert(d.id, d);
                     keepBook(*book, w);
                     return Reply::json(201, Json{{"data", {{"id", std::to_string(d.id)}}}});
                 });
}

}  // namespace devserver

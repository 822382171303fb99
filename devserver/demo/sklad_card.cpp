// The product card's calls on the demo warehouse: uploaded and generated pictures (served by
// the demo itself), a wallet that pays for AI pictures, the pictures' history, and the price
// history and stock movements, both read from the records and paged.
#include "devserver/demo/demo_images.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/sklad.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "shared/models/json_io.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace devserver {

namespace {

// One AI picture made for a product. The price is what was taken from the wallet for it, stored so
// that the history doesn't depend on the price constants. Code here builds it by position, so the
// order of the fields matters to cardStoreFrom and aiPicture.
struct DemoCardEnhancement {
    qint64 id = 0;
    QString url;
    QString status;
    qint64 price = 0;
    QString source;
};

// What the card's handlers share beside the warehouse. A product's enhancements are listed newest
// first. Both counters only go up and are saved with the rest, so a restored store doesn't hand
// out a picture name or an enhancement id a second time. A new field has to be added to both
// cardStoreJson and cardStoreFrom.
struct DemoCardStore {
    QHash<QString, QByteArray> pictures;  // name -> PNG or the uploaded bytes
    QHash<qint64, QList<DemoCardEnhancement>> enhancements;
    QHash<qint64, qint64> wallet;  // user -> UZS
    qint64 nextEnhancement = 1;
    qint64 nextPicture = 1;
};

// Prices and the starting balance are in UZS. A new user's 5000 pays, for example, for two
// enhancements and one generation: 2 * 2000 + 1000.
constexpr qint64 cardGeneratePrice = 1000;
constexpr qint64 cardEnhancePrice = 2000;
constexpr qint64 cardStartBalance = 5000;
constexpr qint64 cardGenerateDelayMs = 1500;
// The demo's pictures are dated from here, a minute apart (the demo keeps no wall clock).
constexpr qint64 cardPictureEpoch = 1772352000;  // 2026-03-01

QByteArray cardPng(const QString& label, QColor colour) {
    QImage image(480, 480, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour.lighter(140));
    p.drawEllipse(QPointF(240, 220), 150, 150);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(44);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(20, 340, 440, 120), Qt::AlignCenter | Qt::TextWordWrap, label);
    // The painter has to let go of the image before it is encoded.
    p.end();
    return demoPng(image);
}

// Builds the address from the request's own Host header, so the client gets one it can already
// reach, port included. The path has to stay the same as the "demo/pictures/{name}" route
// registered below, which looks the name up in the store.
QString cardPictureUrl(const Request& r, const QString& name) {
    QByteArray host = r.header("Host");
    if (host.isEmpty()) host = "127.0.0.1";
    return u"http://"_s + QString::fromLatin1(host) + u"/demo/pictures/"_s + name;
}

// The file part named "image" of a multipart body; empty when there is none.
QByteArray cardMultipartImage(const Request& r) {
    const QByteArray type = r.header("Content-Type");
    // The boundary is read to the end of the header, so it has to be the last parameter. Quotes
    // around it are stripped: boundary="abc" becomes --"abc" with the dashes in front, then --"abc
    // without the closing quote, and --abc at the end, which is what stands in the body.
    const int at = type.indexOf("boundary=");
    if (at < 0) return {};
    QByteArray boundary = "--" + type.mid(at + 9).trimmed();
    if (boundary.endsWith('"')) boundary.chop(1);
    boundary.replace("=\"", "=");
    if (boundary.startsWith("--\"")) boundary = "--" + boundary.mid(3);
    const QByteArray& body = r.body;
    int part = body.indexOf(boundary);
    // Walks from boundary to boundary. A part's headers end at the first blank line, and its data
    // runs up to the next boundary. After the closing boundary no blank line follows, so the
    // search ends there with an empty result.
    while (part >= 0) {
        const int head = part + boundary.size();
        const int headEnd = body.indexOf("\r\n\r\n", head);
        if (headEnd < 0) return {};
        const int next = body.indexOf(boundary, headEnd);
        // The 4 skips the blank line's two line ends, and the 2 drops the line end that belongs to
        // the next boundary. With headEnd at 100 and next at 150 the data starts at 104 and is 44
        // bytes long; bytes 148 and 149 are the line end.
        if (body.mid(head, headEnd - head).contains("name=\"image\"") && next > headEnd)
            return body.mid(headEnd + 4, next - headEnd - 4 - 2);
        part = next;
    }
    return {};
}

// The picture goes out as an object holding its address, or as null when the address is empty.
Json cardEnhancementJson(const DemoCardEnhancement& e) {
    return Json{{"id", e.id},
                {"enhanced_image", e.url.isEmpty() ? Json() : Json{{"url", e.url.toStdString()}}},
                {"status", e.status.toStdString()},
                {"price_uzs", e.price},
                {"source", e.source.toStdString()}};
}

// A movement as the movements page reads it.
Json cardMovementJson(const DemoStockMovement& m) {
    Json e{{"id", m.id},
           {"type", m.tab.toStdString()},
           {"source_type", m.sourceType.toStdString()},
           {"quantity", m.quantity},
           {"created_at", demoTime(m.at)}};
    // From here on a key is written when there is something to say, and left out otherwise instead
    // of being sent as null or false.
    if (m.unitPrice) e["unit_price"] = *m.unitPrice;
    if (m.profit) e["profit"] = *m.profit;
    if (m.cancelled) e["is_cancelled"] = true;
    if (!m.note.isEmpty()) e["note"] = m.note.toStdString();
    if (!m.clientName.isEmpty()) e["client_name"] = m.clientName.toStdString();
    if (!m.clientPhone.isEmpty()) e["client_phone"] = m.clientPhone.toStdString();
    if (!m.edits.isEmpty()) {
        Json edits = Json::array();
        for (const DemoStockEdit& x : m.edits)
            edits.push_back(Json{{"field", x.field.toStdString()},
                                 {"old_value", x.oldValue.toStdString()},
                                 {"new_value", x.newValue.toStdString()},
                                 {"edited_at", demoTime(x.at)}});
        e["edits"] = edits;
    }
    return e;
}

// Cuts the page the request asks for out of the whole list, while the meta is counted from the
// full length. The extra meta is laid over the page's own, so a key with the same name wins.
// Facets are added beside the data unless they are null.
Reply cardPage(const Json& all, const Request& r, Json extraMeta = Json::object(), Json facets = Json()) {
    const DemoPage page = demoPage(r, 1, 100);
    const Json data = page.items(qsizetype(all.size()), [&all](qsizetype i) { return all[size_t(i)]; });
    Json meta = page.meta(qsizetype(all.size()));
    for (auto it = extraMeta.begin(); it != extraMeta.end(); ++it) meta[it.key()] = it.value();
    Json body{{"data", data}, {"meta", meta}};
    if (!facets.is_null()) body["facets"] = facets;
    return Reply::json(200, body);
}

template <class K, class V>
QList<K> cardSortedKeys(const QHash<K, V>& hash) {
    QList<K> keys = hash.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The store as the world keeps it, in key order (a hash's own order changes from run to run).
Json cardStoreJson(const DemoCardStore& store) {
    Json enhancements = Json::object();
    for (const qint64 product : cardSortedKeys(store.enhancements)) {
        Json list = Json::array();
        for (const DemoCardEnhancement& e : store.enhancements.value(product))
            list.push_back(Json{{"id", e.id},
                                {"url", e.url.toStdString()},
                                {"status", e.status.toStdString()},
                                {"price", e.price},
                                {"source", e.source.toStdString()}});
        // JSON keys are text, so the product id is written in decimal here, and the wallet's user
        // ids likewise; cardStoreFrom turns them back into numbers.
        enhancements[std::to_string(product)] = list;
    }
    Json wallet = Json::object();
    for (const qint64 user : cardSortedKeys(store.wallet)) wallet[std::to_string(user)] = store.wallet.value(user);
    return Json{{"pictures", demoFilesJson(store.pictures)},
                {"enhancements", enhancements},
                {"wallet", wallet},
                {"next_enhancement", store.nextEnhancement},
                {"next_picture", store.nextPicture}};
}

// The reverse of cardStoreJson. It fills a fresh store, and a missing key throws, so the caller's
// store is replaced after everything has been read or not at all. The pictures' addresses hold the
// host they were made under, so they go through demoRebased with this server's base.
DemoCardStore cardStoreFrom(const Json& j, const QString& base) {
    const auto text = [](const Json& v) { return QString::fromStdString(v.get<std::string>()); };
    DemoCardStore store;
    store.pictures = demoFilesFrom(j.at("pictures"));
    for (const auto& [product, list] : j.at("enhancements").items()) {
        QList<DemoCardEnhancement>& into = store.enhancements[std::stoll(product)];
        for (const Json& e : list)
            into.push_back({e.at("id").get<qint64>(), demoRebased(text(e.at("url")), base), text(e.at("status")),
                            e.at("price").get<qint64>(), text(e.at("source"))});
    }
    for (const auto& [user, balance] : j.at("wallet").items())
        store.wallet.insert(std::stoll(user), balance.get<qint64>());
    store.nextEnhancement = j.at("next_enhancement").get<qint64>();
    store.nextPicture = j.at("next_picture").get<qint64>();
    return store;
}

}  // namespace

// The handlers hold the store and the warehouse by shared pointer, so both live on after this
// function returns. The kit is captured by reference, but just by the registering helpers, which
// run before the return.
void installDemoSkladCard(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse) {
    auto store = std::make_shared<DemoCardStore>();
    // A restore assigns into the same store object instead of making another, so the handlers
    // registered below see the restored contents through the pointer they already hold.
    kit.world().keepPart(
        u"product_cards"_s, [store] { return cardStoreJson(*store); },
        [store, base = kit.server().baseUrl()](const Json& j) { *store = cardStoreFrom(j, base); });
    // Gives the user's balance by reference, so that a charge changes the stored amount. The first
    // look at a user opens his wallet with the starting balance, even when it is just a price
    // enquiry. The reference holds until the wallet table changes, so don't keep it across another
    // balance call.
    const auto balance = [store](qint64 user) -> qint64& {
        if (!store->wallet.contains(user)) store->wallet.insert(user, cardStartBalance);
        return store->wallet[user];
    };

    kit.open("GET", u"demo/pictures/{name}"_s, [store](DemoWorld&, const Request& r) {
        const QByteArray bytes = store->pictures.value(r.params.value(u"name"_s));
        // An unknown name and a picture without bytes get the same 404.
        if (bytes.isEmpty()) return Reply::empty(404);
        return Reply::text(200, bytes, "image/png");
    });

    // One product of a shop the user works in; the handler gets its record as sent.
    const auto product = [warehouse, &kit](QByteArray method, const QString& tail, auto handler) {
        // The path's product decides the shop, since these routes carry no shop id of their own.
        const auto shopOf = [warehouse](const DemoWorld&, const Request& r) { return demoProductShop(*warehouse, r); };
        kit.ofShop(method, u"api/mobile/shops/products/{productId}"_s + tail, shopOf,
                   [warehouse, handler](DemoWorld& w, const Request& r, qint64 user) {
                       const std::optional<qint64> id = demoId(r.params.value(u"productId"_s));
                       // A malformed id and an unknown product both end as a null record and get
                       // the same 404. Past that check the handler can rely on a valid id and a
                       // record, which is why the id is dereferenced without another test.
                       const Json record = id ? demoProductRecord(w, *warehouse, *id) : Json();
                       if (record.is_null()) return demoMessage(r, 404, "Товар не найден", "Mahsulot topilmadi");
                       return handler(w, *id, record, r, user);
                   });
    };

    // Quotes a price without charging it. The test has to agree with the refusal in aiPicture: a
    // balance equal to the price is enough in both. A new user asking about an enhancement gets
    // price 2000, a balance of 5000 and has_balance true.
    const auto preCalc = [balance](qint64 price) {
        return [balance, price](DemoWorld&, qint64, const Json&, const Request&, qint64 user) {
            const qint64 wallet = balance(user);
            return Reply::json(
                200,
                Json{{"data", {{"price_uzs", price}, {"has_balance", wallet >= price}, {"wallet_balance", wallet}}}});
        };
    };
    product("POST", u"/generate-image/pre-calculate"_s, preCalc(cardGeneratePrice));
    product("POST", u"/enhance-image/pre-calculate"_s, preCalc(cardEnhancePrice));

    // An AI picture: paid from the wallet, drawn here, answered after a short while.
    const auto aiPicture = [warehouse, store, balance](bool generate) {
        return [warehouse, store, balance, generate](DemoWorld& w, qint64 id, const Json& record, const Request& r,
                                                     qint64 user) {
            const qint64 price = generate ? cardGeneratePrice : cardEnhancePrice;
            // Generating needs a description to work from. One that is null or just spaces counts
            // as missing. This check and the photo check below come before the wallet is touched,
            // so a refused request costs nothing.
            if (generate && QString::fromStdString(record.value("description", Json("")).is_string()
                                                       ? record["description"].get<std::string>()
                                                       : std::string())
                                .trimmed()
                                .isEmpty())
                return demoInvalid(r, "description", "Нужно описание", "Tavsif kerak");
            // The photo has to be present, but its content isn't used: the picture is drawn from
            // the product's name in either mode.
            if (!generate && cardMultipartImage(r).isEmpty()) return demoInvalid(r, "image", "Нет фото", "Rasm yo'q");
            // Taken by reference, as the subtraction below has to land in the store.
            qint64& wallet = balance(user);
            if (wallet < price) return demoMessage(r, 402, "Недостаточно средств", "Balans yetarli emas");
            wallet -= price;
            // The counter makes the name unique, as uploaded pictures take their numbers from it
            // too. It moves on here, so the colour and the time below use the next value: the
            // first picture for product 7 is gen-7-1.png, with colour index 2 % 4 = 2 and a time
            // of 120 seconds after the epoch.
            const QString name = (generate ? u"gen-"_s : u"enh-"_s) + QString::number(id) + u"-"_s +
                                 QString::number(store->nextPicture++) + u".png"_s;
            static const QColor colours[] = {QColor(0x6C4CF1), QColor(0x17B26A), QColor(0xFE813A), QColor(0x2E90FA)};
            const QString label = QString::fromStdString(record.value("name", Json("")).get<std::string>());
            store->pictures.insert(name, cardPng(label, colours[store->nextPicture % 4]));
            const QString url = cardPictureUrl(r, name);
            // Put in front to keep the list newest first, the order in which the history call
            // pages it.
            store->enhancements[id].prepend(
                {store->nextEnhancement++, url, u"completed"_s, price, generate ? u"generate"_s : u"enhance"_s});
            // The new picture becomes the product's current one at once, without a separate select
            // call.
            if (DemoProductPictures* pictures = demoProductPictures(*warehouse, id)) {
                pictures->enhanced = url;
                pictures->lastEnhancedAt = cardPictureEpoch + store->nextPicture * 60;
            }
            // The record is built anew because the one passed in dates from before the picture was
            // set. The charge and the picture are already stored by now; the delay concerns the
            // answer alone.
            return Reply::json(200, Json{{"data", demoProductRecord(w, *warehouse, id)}}).after(cardGenerateDelayMs);
        };
    };
    product("POST", u"/generate-image"_s, aiPicture(true));
    product("POST", u"/enhance-image"_s, aiPicture(false));

    // Stores the uploaded bytes as they came, free of charge, and points the product's raw picture
    // at them. The enhanced picture stays as it was, and bytes uploaded earlier keep their own
    // name and address.
    product("POST", u"/raw-image"_s,
            [warehouse, store](DemoWorld& w, qint64 id, const Json&, const Request& r, qint64) {
                const QByteArray image = cardMultipartImage(r);
                if (image.isEmpty()) return demoInvalid(r, "image", "Нет фото", "Rasm yo'q");
                const QString name = u"raw-"_s + QString::number(id) + u"-"_s + QString::number(store->nextPicture++);
                store->pictures.insert(name, image);
                if (DemoProductPictures* pictures = demoProductPictures(*warehouse, id))
                    pictures->raw = cardPictureUrl(r, name);
                return Reply::json(200, Json{{"data", demoProductRecord(w, *warehouse, id)}});
            });

    product("GET", u"/enhancements"_s, [store](DemoWorld&, qint64 id, const Json&, const Request& r, qint64) {
        Json all = Json::array();
        // A product without AI pictures gives an empty list here, and reading it this way adds no
        // entry to the store.
        for (const DemoCardEnhancement& e : store->enhancements.value(id)) all.push_back(cardEnhancementJson(e));
        return cardPage(all, r);
    });
    // Makes an earlier AI picture the product's current one again. Nothing is charged and
    // lastEnhancedAt stays, since no picture is made.
    product("PATCH", u"/enhancements/{enhancementId}/select"_s,
            [warehouse, store](DemoWorld& w, qint64 id, const Json&, const Request& r, qint64) {
                const std::optional<qint64> which = demoId(r.params.value(u"enhancementId"_s));
                // The search covers this product's own list, so the id of another product's
                // picture gets the 404 below, as does a malformed id.
                for (const DemoCardEnhancement& e : store->enhancements.value(id))
                    if (which && e.id == *which) {
                        if (e.status == u"failed")
                            return demoInvalid(r, "enhancement", "Изображение не готово", "Rasm tayyor emas");
                        if (DemoProductPictures* pictures = demoProductPictures(*warehouse, id))
                            pictures->enhanced = e.url;
                        return Reply::json(200, Json{{"data", demoProductRecord(w, *warehouse, id)}});
                    }
                return demoMessage(r, 404, "Не найдено", "Topilmadi");
            });

    product("GET", u"/price-history"_s, [warehouse](DemoWorld& w, qint64 id, const Json&, const Request& r, qint64) {
        // The narrowing is done before the paging, so the meta counts the changes that passed the
        // filters and not all of the product's.
        const Json history =
            demoPriceHistory(w, *warehouse, id, r.queryValue(u"type"_s), demoId(r.queryValue(u"currency_id"_s)),
                             demoId(r.queryValue(u"unit_id"_s)));
        return cardPage(history["items"], r, Json::object(), history["facets"]);
    });

    // The counterpart of the product helper for routes that name the shop in the path. Its handler
    // takes the shop's id first and gets neither the world nor the user.
    const auto shopProduct = [warehouse, &kit](QByteArray method, const QString& tail, auto handler) {
        kit.inShop(method, u"api/mobile/shops/{shopId}/products/{productId}"_s + tail,
                   [warehouse, handler](DemoWorld& w, DemoShop& shop, const Request& r, qint64) {
                       const std::optional<qint64> id = demoId(r.params.value(u"productId"_s));
                       const Json record = id ? demoProductRecord(w, *warehouse, *id) : Json();
                       if (record.is_null()) return demoMessage(r, 404, "Товар не найден", "Mahsulot topilmadi");
                       return handler(shop.id, *id, record, r);
                   });
    };
    // Newest first; the stock is what the records add up to.
    shopProduct("GET", u"/stock-movements"_s,
                [warehouse](qint64 shopId, qint64 id, const Json& record, const Request& r) {
                    const QString type = r.queryValue(u"type"_s);
                    QList<DemoStockMovement> movements = demoStockMovements(*warehouse, shopId, id, demoLanguage(r));
                    // Movements of the same second are put in order by id, larger first. Ids are
                    // unique among a product's movements, so the order is fully settled and a row
                    // doesn't slip from one page to another between requests.
                    std::stable_sort(movements.begin(), movements.end(),
                                     [](const DemoStockMovement& a, const DemoStockMovement& b) {
                                         return a.at != b.at ? a.at > b.at : a.id > b.id;
                                     });
                    Json all = Json::array();
                    // An empty type lets both tabs through; otherwise it has to equal the
                    // movement's tab, "purchase" or "sale".
                    for (const DemoStockMovement& m : movements)
                        if (type.isEmpty() || m.tab == type) all.push_back(cardMovementJson(m));
                    // The stock comes from the product's record, so the type filter doesn't change
                    // it. It is null when the record has no quantity.
                    return cardPage(all, r, Json{{"current_stock", record.value("quantity", Json())}});
                });
}

}  // namespace devserver

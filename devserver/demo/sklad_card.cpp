// The product card's calls on the demo warehouse: uploaded and generated pictures (served by
// the demo itself), a wallet that pays for AI pictures, the pictures' history, and a price
// history and stock movements made up once per product, both paged.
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

struct DemoCardEnhancement {
    qint64 id = 0;
    QString url;
    QString status;
    qint64 price = 0;
    QString source;
};

struct DemoCardStore {
    QHash<QString, QByteArray> pictures;  // name -> PNG or the uploaded bytes
    QHash<qint64, QList<DemoCardEnhancement>> enhancements;
    QHash<qint64, qint64> wallet;  // user -> UZS
    qint64 nextEnhancement = 1;
    qint64 nextPicture = 1;
};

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
    p.end();
    return demoPng(image);
}

QString cardPictureUrl(const Request& r, const QString& name) {
    QByteArray host = r.header("Host");
    if (host.isEmpty()) host = "127.0.0.1";
    return u"http://"_s + QString::fromLatin1(host) + u"/demo/pictures/"_s + name;
}

// The file part named "image" of a multipart body; empty when there is none.
QByteArray cardMultipartImage(const Request& r) {
    const QByteArray type = r.header("Content-Type");
    const int at = type.indexOf("boundary=");
    if (at < 0) return {};
    QByteArray boundary = "--" + type.mid(at + 9).trimmed();
    if (boundary.endsWith('"')) boundary.chop(1);
    boundary.replace("=\"", "=");
    if (boundary.startsWith("--\"")) boundary = "--" + boundary.mid(3);
    const QByteArray& body = r.body;
    int part = body.indexOf(boundary);
    while (part >= 0) {
        const int head = part + boundary.size();
        const int headEnd = body.indexOf("\r\n\r\n", head);
        if (headEnd < 0) return {};
        const int next = body.indexOf(boundary, headEnd);
        if (body.mid(head, headEnd - head).contains("name=\"image\"") && next > headEnd)
            return body.mid(headEnd + 4, next - headEnd - 4 - 2);
        part = next;
    }
    return {};
}

Json cardEnhancementJson(const DemoCardEnhancement& e) {
    return Json{{"id", e.id},
                {"enhanced_image", e.url.isEmpty() ? Json() : Json{{"url", e.url.toStdString()}}},
                {"status", e.status.toStdString()},
                {"price_uzs", e.price},
                {"source", e.source.toStdString()}};
}

// A made-up, stable price history of a product: sale and cost changes over some months.
Json cardPriceHistory(const Json& product, qint64 productId) {
    Json items = Json::array();
    const QString code = QString::fromStdString(product.value("currency", Json::object()).value("code", "UZS"));
    const double price = product.value("price", 0.0);
    double sale = std::round(price * 0.7 / 100) * 100;
    double cost = std::round(price * 0.55 / 100) * 100;
    const qint64 start = QDateTime(QDate(2025, 10, 1), QTime(10, 0), Qt::UTC).toSecsSinceEpoch();
    for (int i = 0; i < 42; ++i) {
        const bool isCost = i % 3 == 1;
        double& value = isCost ? cost : sale;
        const double before = value;
        value = std::round(value * (1.0 + ((productId + i) % 5) / 100.0) / 100) * 100;
        Json e{{"id", productId * 1000 + i},
               {"price_type", isCost ? "cost" : "sale"},
               {"old_price", i < 2 ? Json() : Json(before)},
               {"new_price", value},
               {"currency_code", code.toStdString()},
               {"unit_name_snapshot", i % 7 == 3 ? Json() : Json(i % 4 == 0 ? "quti" : "dona")},
               {"changed_by", i % 2 ? "Dilshod" : "Aziza"},
               {"created_at", demoTime(start + qint64(i) * 86400 * 3)}};
        if (i % 4 == 0) e["unit_id"] = 5;
        items.push_back(e);
    }
    std::reverse(items.begin(), items.end());
    return items;
}

// Made-up movements: goods receipts in, sales out with their profit, one sale cancelled.
Json cardMovements(const Json& product, qint64 productId, const QString& type) {
    Json items = Json::array();
    const double price = product.value("price", 0.0);
    const qint64 start = QDateTime(QDate(2026, 1, 5), QTime(9, 30), Qt::UTC).toSecsSinceEpoch();
    const bool sale = type == u"sale";
    static const char* const clients[] = {"Akmal Karimov", "Nodira Yusupova", "Bobur Aliyev", ""};
    for (int i = 0; i < 64; ++i) {
        const double qty = double((productId + i * 7) % 9 + 1);
        Json e{{"id", productId * 10000 + (sale ? 5000 : 0) + i},
               {"type", sale ? "sale" : "purchase"},
               {"quantity", sale ? -qty : qty},
               {"unit_price", sale ? price : std::round(price * 0.8 / 100) * 100},
               {"created_at", demoTime(start + qint64(64 - i) * 86400 / 2)}};
        if (sale) {
            const char* client = clients[i % 4];
            if (*client) {
                e["client_name"] = client;
                e["client_phone"] = "+99890123" + std::to_string(4500 + i);
            }
            e["profit"] = i % 9 == 4 ? -1500.0 * qty : std::round(price * 0.2 * qty);
            if (i == 6) e["is_cancelled"] = true;
        } else if (i % 10 == 2) {
            e["note"] = "Yetkazib beruvchi: Baraka savdo";
            e["edits"] = Json::array({{{"field", "cost"},
                                       {"old_value", "12000"},
                                       {"new_value", "12500"},
                                       {"edited_at", demoTime(start + 3600)}}});
        }
        items.push_back(e);
    }
    return items;
}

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

void installDemoSkladCard(DemoKit& kit, std::shared_ptr<DemoWarehouse> warehouse) {
    auto store = std::make_shared<DemoCardStore>();
    kit.world().keepPart(
        u"product_cards"_s, [store] { return cardStoreJson(*store); },
        [store, base = kit.server().baseUrl()](const Json& j) { *store = cardStoreFrom(j, base); });
    const auto balance = [store](qint64 user) -> qint64& {
        if (!store->wallet.contains(user)) store->wallet.insert(user, cardStartBalance);
        return store->wallet[user];
    };

    kit.open("GET", u"demo/pictures/{name}"_s, [store](DemoWorld&, const Request& r) {
        const QByteArray bytes = store->pictures.value(r.params.value(u"name"_s));
        if (bytes.isEmpty()) return Reply::empty(404);
        return Reply::text(200, bytes, "image/png");
    });

    // One product of a shop the user works in; the handler gets its record as sent.
    const auto product = [warehouse, &kit](QByteArray method, const QString& tail, auto handler) {
        kit.signedIn(method, u"api/mobile/shops/products/{productId}"_s + tail,
                     [warehouse, handler](DemoWorld& w, const Request& r, qint64 user) {
                         const std::optional<qint64> id = demoId(r.params.value(u"productId"_s));
                         const Json record = id ? demoProductRecord(w, *warehouse, *id) : Json();
                         if (record.is_null()) return demoMessage(r, 404, "Товар не найден", "Mahsulot topilmadi");
                         return handler(w, *id, record, r, user);
                     });
    };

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
            if (generate && QString::fromStdString(record.value("description", Json("")).is_string()
                                                       ? record["description"].get<std::string>()
                                                       : std::string())
                                .trimmed()
                                .isEmpty())
                return demoInvalid(r, "description", "Нужно описание", "Tavsif kerak");
            if (!generate && cardMultipartImage(r).isEmpty()) return demoInvalid(r, "image", "Нет фото", "Rasm yo'q");
            qint64& wallet = balance(user);
            if (wallet < price) return demoMessage(r, 402, "Недостаточно средств", "Balans yetarli emas");
            wallet -= price;
            const QString name = (generate ? u"gen-"_s : u"enh-"_s) + QString::number(id) + u"-"_s +
                                 QString::number(store->nextPicture++) + u".png"_s;
            static const QColor colours[] = {QColor(0x6C4CF1), QColor(0x17B26A), QColor(0xFE813A), QColor(0x2E90FA)};
            const QString label = QString::fromStdString(record.value("name", Json("")).get<std::string>());
            store->pictures.insert(name, cardPng(label, colours[store->nextPicture % 4]));
            const QString url = cardPictureUrl(r, name);
            store->enhancements[id].prepend(
                {store->nextEnhancement++, url, u"completed"_s, price, generate ? u"generate"_s : u"enhance"_s});
            if (DemoProductPictures* pictures = demoProductPictures(*warehouse, id)) {
                pictures->enhanced = url;
                pictures->lastEnhancedAt = cardPictureEpoch + store->nextPicture * 60;
            }
            return Reply::json(200, Json{{"data", demoProductRecord(w, *warehouse, id)}}).after(cardGenerateDelayMs);
        };
    };
    product("POST", u"/generate-image"_s, aiPicture(true));
    product("POST", u"/enhance-image"_s, aiPicture(false));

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
        for (const DemoCardEnhancement& e : store->enhancements.value(id)) all.push_back(cardEnhancementJson(e));
        return cardPage(all, r);
    });
    product("PATCH", u"/enhancements/{enhancementId}/select"_s,
            [warehouse, store](DemoWorld& w, qint64 id, const Json&, const Request& r, qint64) {
                const std::optional<qint64> which = demoId(r.params.value(u"enhancementId"_s));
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

    product("GET", u"/price-history"_s, [](DemoWorld&, qint64 id, const Json& record, const Request& r, qint64) {
        const Json all = cardPriceHistory(record, id);
        const QString type = r.queryValue(u"type"_s);
        const std::optional<qint64> unit = demoId(r.queryValue(u"unit_id"_s));
        const std::optional<qint64> currency = demoId(r.queryValue(u"currency_id"_s));
        const qint64 productCurrency = record.value("currency_id", Json(1)).get<qint64>();
        Json matched = Json::array();
        for (const Json& e : all) {
            if (!type.isEmpty() && QString::fromStdString(e["price_type"].get<std::string>()) != type) continue;
            const qint64 unitOf = e.contains("unit_id") ? e["unit_id"].get<qint64>() : 1;
            if (unit && unitOf != *unit) continue;
            if (currency && *currency != productCurrency) continue;
            matched.push_back(e);
        }
        const Json facets{
            {"currencies", Json::array({{{"id", productCurrency},
                                         {"name", record.value("currency", Json::object()).value("code", "UZS")}}})},
            {"units", Json::array({{{"id", 1}, {"name", "dona"}}, {{"id", 5}, {"name", "quti"}}})}};
        return cardPage(matched, r, Json::object(), facets);
    });

    const auto shopProduct = [warehouse, &kit](QByteArray method, const QString& tail, auto handler) {
        kit.inShop(method, u"api/mobile/shops/{shopId}/products/{productId}"_s + tail,
                   [warehouse, handler](DemoWorld& w, DemoShop&, const Request& r, qint64) {
                       const std::optional<qint64> id = demoId(r.params.value(u"productId"_s));
                       const Json record = id ? demoProductRecord(w, *warehouse, *id) : Json();
                       if (record.is_null()) return demoMessage(r, 404, "Товар не найден", "Mahsulot topilmadi");
                       return handler(*id, record, r);
                   });
    };
    shopProduct("GET", u"/stock-movements"_s, [](qint64 id, const Json& record, const Request& r) {
        const QString type = r.queryValue(u"type"_s);
        const Json stock = record.value("quantity", Json());
        return cardPage(cardMovements(record, id, type.isEmpty() ? u"purchase"_s : type), r,
                        Json{{"current_stock", stock.is_null() ? Json(0) : stock}});
    });
}

}  // namespace devserver

/*
 * Puts the demo's routes on the fake server and gives them their common rules and answers. A route
 * goes through one of two wrappers: open runs its handler for anyone, while signedIn first asks
 * for a known token and for shops the user may reach; inShop and ofShop are built on signedIn.
 * Handlers share one world, and the wrapper commits it once the handler has replied. The rest are
 * helpers for reading ids, pages, phones and money and for shaping replies in the caller's
 * language.
 */
#include "devserver/demo/kit.h"

#include "devserver/demo/sheet_reader.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include "shared/models/json_io.h"

#include <cmath>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace devserver {

DemoKit::DemoKit(FakeServer& server, std::shared_ptr<DemoWorld> world) : server_(server), world_(std::move(world)) {}

namespace {

// The shops a request names: the path's shop or, without one, the shop its query or body acts
// for (with a shop in the path, a body's shop is someone else's: a client's business); and the
// shop of a client or a ledger entry the path names by id. None that does not exist: its route
// answers that.
QList<qint64> namedShops(const DemoWorld& w, const Request& r) {
    QList<qint64> named;
    const auto add = [&](std::optional<qint64> id) {
        if (id && w.shop(*id)) named.push_back(*id);
    };
    if (r.params.contains(u"shopId"_s)) {
        add(demoId(r.params.value(u"shopId"_s)));
    } else {
        add(demoId(r.queryValue(u"shop_id"_s)));
        add(demoId(r.queryValue(u"shop"_s)));
        const Json body = r.json();
        add(demoIdField(body, "shop_id"));
        add(demoIdField(body, "client_shop_id"));
        if (r.header("Content-Type").startsWith("multipart/"))
            for (const DemoFormPart& part : demoFormParts(r.header("Content-Type"), r.body))
                if (part.name == u"shop_id"_s && part.fileName.isEmpty()) add(demoId(QString::fromUtf8(part.data)));
    }
    // Checked even when the path has a shop too: with both, the caller has to serve the path's
    // shop and the client's own.
    if (const std::optional<qint64> id = demoId(r.params.value(u"clientId"_s)))
        if (const DemoClient* c = w.ledger.client(*id)) add(c->shopId);
    if (const std::optional<qint64> id = demoId(r.params.value(u"entryId"_s)))
        if (const DemoEntry* e = w.ledger.entry(*id)) add(e->shopId);
    return named;
}

}  // namespace

// False for a shop that doesn't exist as well, so namedShops and ofShop look the shop up first and
// leave an unknown one to the route.
bool demoServes(const DemoWorld& world, qint64 userId, qint64 shopId) {
    const DemoShop* shop = world.shop(shopId);
    return shop && demoListsShopFor(world, *shop, userId);
}

Reply demoRefusedShop(const Request& r) {
    return demoMessage(r, 403, "Нет доступа к этому магазину", "Bu do'konga kirish huquqingiz yo'q");
}

std::optional<Reply> demoForeignShop(const DemoWorld& world, const Request& r, qint64 userId) {
    for (const qint64 shopId : namedShops(world, r))
        if (!demoServes(world, userId, shopId)) return demoRefusedShop(r);
    return std::nullopt;
}

void DemoKit::open(QByteArray method, const QString& pattern, OpenHandler handler) {
    // The route holds the world by shared pointer, so it keeps working after the kit itself is
    // gone. commit is told true for any method but GET, whatever status the handler answered.
    server_.handle(std::move(method), pattern, [world = world_, handler = std::move(handler)](const Request& r) {
        Reply reply = handler(*world, r);
        world->commit(r.method != "GET");
        return reply;
    });
}

void DemoKit::signedIn(QByteArray method, const QString& pattern, UserHandler handler) {
    server_.handle(std::move(method), pattern, [world = world_, handler = std::move(handler)](const Request& r) {
        // The token comes first, then the shops: 401 for an unknown caller, 403 for a known one
        // out of place. Both return before the handler and the commit.
        const std::optional<qint64> user = userOf(*world, r);
        if (!user) return demoUnauthenticated();
        // Every route that names a shop, or something of one, is that shop's owner's and sellers'.
        if (std::optional<Reply> foreign = demoForeignShop(*world, r, *user)) return *foreign;
        // What the service sends on its own later (realtime notices) speaks this language.
        world->languages.insert(*user, demoLanguage(r));
        // A seated seller sees the shop as theirs for this request; the world keeps its own.
        const DemoSeat* seat = demoSeatOf(*user);
        // The swap is made in the shared shop record because demoDenied reads the role and rights
        // there. kept holds the record's own values and also tells afterwards whether there was a
        // swap to undo.
        std::optional<std::pair<QString, QList<QPair<QString, bool>>>> kept;
        if (DemoShop* shop = seat ? world->shop(seat->shopId) : nullptr) {
            kept.emplace(shop->role, shop->permissions);
            shop->role = u"SELLER"_s;
            shop->permissions = seat->rights;
        }
        Reply reply = handler(*world, r, *user);
        // Looked up again, since the handler had the whole world in hand and the shop may be gone
        // by now. This has to come before the commit, or the world would be committed with the
        // seller's role and rights in it.
        if (DemoShop* shop = kept ? world->shop(seat->shopId) : nullptr) {
            shop->role = kept->first;
            shop->permissions = kept->second;
        }
        world->commit(r.method != "GET");
        return reply;
    });
}

// signedIn has already turned away a shop the user can't reach, so what is left here is an id that
// is missing, malformed or unknown: all three give the 404.
void DemoKit::inShop(QByteArray method, const QString& pattern, ShopHandler handler) {
    signedIn(std::move(method), pattern, [handler = std::move(handler)](DemoWorld& w, const Request& r, qint64 user) {
        const std::optional<qint64> id = demoId(r.params.value(u"shopId"_s));
        DemoShop* shop = id ? w.shop(*id) : nullptr;
        if (!shop) return demoNoSuchShop(r);
        return handler(w, *shop, r, user);
    });
}

// For routes whose path names a record that signedIn can't trace to a shop. shopOf finds the shop;
// when it gives none, or one that doesn't exist, the handler runs and answers for itself.
void DemoKit::ofShop(QByteArray method, const QString& pattern, RecordShop shopOf, UserHandler handler) {
    signedIn(std::move(method), pattern,
             [shopOf = std::move(shopOf), handler = std::move(handler)](DemoWorld& w, const Request& r, qint64 user) {
                 const std::optional<qint64> shop = shopOf(w, r);
                 if (shop && w.shop(*shop) && !demoServes(w, user, *shop)) return demoRefusedShop(r);
                 return handler(w, r, user);
             });
}

QString DemoKit::bearerToken(const Request& request) {
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer ")) return {};
    return QString::fromLatin1(header.mid(7).trimmed());
}

std::optional<qint64> DemoKit::userOf(const DemoWorld& world, const Request& request) {
    const QString token = bearerToken(request);
    if (token.isEmpty()) return std::nullopt;
    const auto it = world.tokens.constFind(token);
    if (it == world.tokens.constEnd()) return std::nullopt;
    return *it;
}

QString demoLanguage(const Request& request) {
    // "ru", "ru-RU" or a weighted list led by Russian.
    const QByteArray first = request.header("Accept-Language").split(',').first().split(';').first().trimmed();
    // "ru-RU;q=0.9, uz" has been cut to "ru-RU" and becomes "ru" here. Any other language, or no
    // header at all, falls to Uzbek.
    const QByteArray primary = first.split('-').first().toLower();
    return primary == "ru" ? u"ru"_s : u"uz"_s;
}

std::string demoText(const QString& language, const char* ru, const char* uz) {
    return language == u"ru"_s ? std::string(ru) : std::string(uz);
}

std::string demoText(const Request& request, const char* ru, const char* uz) {
    return demoText(demoLanguage(request), ru, uz);
}

Reply demoMessage(const Request& request, int status, const char* ru, const char* uz) {
    return Reply::json(status, Json{{"message", demoText(request, ru, uz)}});
}

Reply demoInvalid(const Request& request, const char* field, const char* ru, const char* uz) {
    const std::string message = demoText(request, ru, uz);
    return Reply::json(422, Json{{"message", message}, {"errors", {{field, Json::array({message})}}}});
}

Reply demoUnauthenticated() { return Reply::json(401, Json{{"message", "Unauthenticated."}}); }

// A missing key, a null, a value that isn't text and a body that isn't an object all read as an
// empty string, so a handler can't tell them apart here.
QString demoField(const Json& body, const char* key) {
    if (!body.is_object()) return {};
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace devserver

namespace devserver {

// An integer is returned as it is; only text goes through demoId, so "0" gives none while 0 gives
// 0.
std::optional<qint64> demoIdField(const Json& body, const char* key) {
    if (!body.is_object()) return std::nullopt;
    const auto it = body.find(key);
    if (it == body.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<qint64>();
    if (it->is_string()) return demoId(QString::fromStdString(it->get<std::string>()));
    return std::nullopt;
}

std::optional<qint64> demoId(const QString& text) {
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok || id <= 0) return std::nullopt;
    return id;
}

Json DemoPage::meta(qsizetype total) const {
    // Rounds up: 41 rows at 20 a page give (41 + 19) / 20 = 3 pages. An empty list gives 0, raised
    // to 1.
    const qsizetype last = std::max<qsizetype>(1, (total + perPage - 1) / perPage);
    return Json{{"current_page", page}, {"last_page", last}, {"per_page", perPage}, {"total", total}};
}

Json DemoPage::items(qsizetype total, const std::function<Json(qsizetype at)>& itemAt) const {
    Json out = Json::array();
    for (qsizetype at = first(); at < std::min(total, first() + perPage); ++at) out.push_back(itemAt(at));
    return out;
}

DemoPage demoPage(const Request& r, int fallback, int most) {
    DemoPage p = demoFixedPage(r, fallback);
    // A per_page that is missing or not a positive number leaves the fallback; one above most is
    // cut to it, so 500 with a limit of 100 gives 100.
    if (const std::optional<qint64> size = demoId(r.queryValue(u"per_page"_s)))
        p.perPage = static_cast<int>(std::min<qint64>(*size, most));
    return p;
}

DemoPage demoFixedPage(const Request& r, int perPage) {
    // Far past any list's end; kept small enough that a page's first place cannot overflow.
    const int page = static_cast<int>(std::min<qint64>(demoId(r.queryValue(u"page"_s)).value_or(1), 1'000'000));
    return DemoPage{page, perPage};
}

Reply demoNoSuchShop(const Request& r) { return demoMessage(r, 404, "Магазин не найден", "Do'kon topilmadi"); }

// No value means allowed. An owner needs no listed right; anyone else needs it listed and switched
// on. During a seated seller's request signedIn has put the seat's role and rights in the shop, so
// those are what is judged.
std::optional<Reply> demoDenied(const Request& r, const DemoShop& shop, const char* right) {
    if (shop.role.toUpper() == u"OWNER"_s) return std::nullopt;
    for (const auto& [key, on] : shop.permissions)
        if (on && key == QLatin1StringView(right)) return std::nullopt;
    return demoMessage(r, 403, "У вас нет права на это действие", "Sizda bu amal uchun ruxsat yo'q");
}

// Keeps the digits alone before counting: "90 111-22-33" has nine and becomes "+998901112233". Any
// other length, or twelve digits not led by 998, gives an empty string.
QString demoPhone(const QString& text) {
    QString digits;
    for (QChar ch : text)
        if (ch.isDigit()) digits += ch;
    if (digits.size() == 9) return u"+998"_s + digits;
    if (digits.size() == 12 && digits.startsWith(u"998"_s)) return u'+' + digits;
    return {};
}

// The sign is taken off first because whole and part are worked out apart: -5 has a whole of 0,
// which would lose the minus, but comes out as "-0.05".
std::string demoMoney(qint64 cents) {
    const qint64 whole = (cents < 0 ? -cents : cents) / 100;
    const qint64 part = (cents < 0 ? -cents : cents) % 100;
    std::string text = cents < 0 ? "-" : "";
    text += std::to_string(whole);
    text += '.';
    text += char('0' + part / 10);
    text += char('0' + part % 10);
    return text;
}

std::optional<qint64> demoCents(const Json& value) {
    if (value.is_number_integer()) return value.get<qint64>() * 100;
    if (value.is_number_float()) {
        // 0.29 x 100 comes out a hair under 29 and is taken as 29; 0.125 gives 12.5, half away
        // from 13, and is refused. The tolerance grows with the amount, as the error of a double
        // does.
        const double v = value.get<double>() * 100.0;
        const double rounded = std::round(v);
        // A binary double is never exactly a decimal: near enough to whole hundredths counts.
        if (!std::isfinite(v) || std::abs(v - rounded) > 1e-6 * std::max(1.0, std::abs(v))) return std::nullopt;
        return static_cast<qint64>(rounded);
    }
    if (!value.is_string()) return std::nullopt;
    const QString t = QString::fromStdString(value.get<std::string>()).trimmed();
    // At most 15 digits before the point, so the hundredfold stays well inside qint64.
    static const QRegularExpression form(u"^(-?)(\\d{1,15})(?:\\.(\\d{1,2}))?$"_s);
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const qint64 whole = m.captured(2).toLongLong();
    // One decimal is padded to two: "2.5" gives "5" + "00", cut to "50", so 250 in all.
    const qint64 part = (m.captured(3) + u"00"_s).left(2).toLongLong();
    const qint64 cents = whole * 100 + part;
    return m.captured(1).isEmpty() ? cents : -cents;
}

// Zero stands for a time not set and gives null. The times are whole seconds, so the fraction is
// fixed as zeros.
Json demoTime(qint64 secs) {
    if (secs == 0) return nullptr;
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(u"yyyy-MM-ddTHH:mm:ss.000000Z"_s).toStdString();
}

// base has to end in a slash, as mid(1) takes the path's own away. Only the path and query are
// carried over; an empty or relative address, with no host to replace, comes back unchanged.
QString demoRebased(const QString& url, const QString& base) {
    const QUrl address(url);
    if (url.isEmpty() || !address.isValid() || address.host().isEmpty()) return url;
    QString moved = base + address.path(QUrl::FullyEncoded).mid(1);
    if (address.hasQuery()) moved += u'?' + address.query(QUrl::FullyEncoded);
    return moved;
}

Json demoFilesJson(const QHash<QString, QByteArray>& files) {
    QStringList names = files.keys();
    names.sort();
    Json out = Json::object();
    for (const QString& name : names) out[name.toStdString()] = files.value(name).toBase64().toStdString();
    return out;
}

QHash<QString, QByteArray> demoFilesFrom(const Json& saved) {
    if (!saved.is_object()) throw std::runtime_error("not files by name");
    QHash<QString, QByteArray> files;
    for (const auto& [name, text] : saved.items()) {
        // Without the abort option the decoder would skip characters it doesn't know and return
        // damaged bytes as if they were good. Here one bad file throws, and none of the others are
        // returned either.
        const auto bytes = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text.get<std::string>()),
                                                          QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes) throw std::runtime_error("a file is not base64");
        files.insert(QString::fromStdString(name), *bytes);
    }
    return files;
}

}  // namespace devserver

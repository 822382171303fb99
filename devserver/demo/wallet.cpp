/*
 * Keeps a wallet per user and serves it: SMS packages, orders, the history with its summary per
 * period, and a payment page for top-ups. The route handlers share one WalletBook, and a wallet in
 * it is made and filled with sample movements when it is first asked for. An order is either
 * settled at once from a kept balance or stored as a TopUp whose page must be opened and posted.
 * Posting that page is the one step that adds money to a balance, and the paid flag makes it count
 * once.
 */
#include "devserver/demo/wallet.h"

#include "core/time/clock.h"
#include "devserver/demo/kept_json.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/world.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QTimeZone>

#include <algorithm>

#include <cmath>
#include <map>
#include <memory>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace devserver {
namespace {

// The sign of the amount carries the direction, and movementJson turns it into "spent" or "income"
// with a positive number. A charge stored without its minus sign would be shown as income and left
// out of the summary.
struct Movement {
    double amount = 0;  // below zero: spent
    QString feature;    // empty: none
    QString description;
    qint64 atMs = 0;
};
DEMO_KEPT_FIELDS(Movement, amount, feature, description, atMs)

struct Wallet {
    // A stored figure, not the sum of the movements: the seeded history leaves it alone, so code
    // that moves money must change the balance and add the movement together.
    double balance = demoWalletStart;
    double referral = 40000;
    QList<Movement> movements;  // newest first
    // Kept with the wallet, so a wallet read back after a restart is not given the sample history
    // a second time.
    bool seeded = false;
};
DEMO_KEPT_FIELDS(Wallet, balance, referral, movements, seeded)

struct TopUp {
    qint64 id = 0;
    // The payment page is open to a visitor who is not signed in, so the order itself must say
    // whose wallet is credited.
    qint64 user = 0;
    qint64 amount = 0;
    QString paysys;
    bool paid = false;
};
DEMO_KEPT_FIELDS(TopUp, id, user, amount, paysys, paid)

struct WalletBook {
    std::map<qint64, Wallet> wallets;
    std::map<qint64, TopUp> topUps;
    // Kept with the book, so an order opened before a restart keeps its page and later orders do
    // not reuse its number.
    qint64 nextOrder = 9001;
};
DEMO_KEPT_FIELDS(WalletBook, wallets, topUps, nextOrder)

struct Package {
    qint64 id;
    const char* name;
    qint64 count;
    qint64 price;
};
// Must stay in rising order of count: the price route takes the last package that fits. A package
// has a price of its own, so 500 SMS cost 65000 as a package but 500 * 150 = 75000 by count.
constexpr Package packages[] = {{1, "Mini", 100, 15000}, {2, "Standart", 500, 65000}, {3, "Biznes", 1000, 120000}};
constexpr qint64 pricePerSms = 150;

// seed picks from here with i % 7, so the list must have seven names. Remainder 3 is used for
// top-ups, so the name at index 3 gets no charge and the sample history shows six features.
const char* const features[] = {"sms_purchase",
                                "client_report_generation",
                                "installment_creation",
                                "rental_creation",
                                "voice_message_transaction",
                                "shopping_list_share",
                                "business_clients_report_export"};

// 45 movements over the last months: charges of several features and a few top-ups.
void seed(Wallet& w, qint64 nowMs) {
    if (w.seeded) return;
    w.seeded = true;
    for (int i = 0; i < 45; ++i) {
        Movement m;
        // Steps two days back each time, less or more by up to four hours, so the list comes out
        // newest first without sorting. Movement 6 lies 12 days and 1 hour back. The qint64
        // matters: 44 * 2 days in milliseconds is about 7.6 billion, too much for an int.
        m.atMs = nowMs - qint64(i) * 2 * 24 * 3600 * 1000 - qint64(i % 5) * 3600 * 1000;
        // Hits i = 3, 10, 17, 24, 31 and 38: six top-ups among 39 charges. Movement 10 gives 50000
        // + 1 * 25000 = 75000.
        if (i % 7 == 3) {
            m.amount = 50000 + (i % 3) * 25000;
            m.description = u"Hisob to'ldirildi - Click"_s;
        } else {
            m.feature = QString::fromLatin1(features[i % 7]);
            m.amount = -double(1000 + (i * 1700) % 9000);
            m.description = m.feature == u"sms_purchase" ? u"SMS paket - 100 ta SMS"_s : u"Xizmat uchun to'lov"_s;
        }
        w.movements.push_back(m);
    }
}

Json movementJson(const Movement& m, qsizetype at) {
    // The id is 5000 plus the place in the list, not a stored number. An amount of -2700 goes out
    // as "2700.00" with type "spent".
    Json j{{"id", 5000 + at},
           {"amount", QString::number(std::abs(m.amount), 'f', 2).toStdString()},
           {"type", m.amount < 0 ? "spent" : "income"},
           {"description", m.description.toStdString()},
           {"created_at", QDateTime::fromMSecsSinceEpoch(m.atMs, Qt::UTC).toString(Qt::ISODate).toStdString()}};
    j["feature_type"] = m.feature.isEmpty() ? Json(nullptr) : Json(m.feature.toStdString());
    return j;
}

// The start of a period, in milliseconds; 0 for all time.
std::pair<qint64, qint64> periodRange(const QString& period, qint64 nowMs) {
    // The ranges are half open, start included and end not, and days are counted in UTC. In March
    // the previous month runs from 1 February up to, but without, the first millisecond of 1
    // March.
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).date();
    const auto ms = [](QDate d) { return QDateTime(d, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(); };
    const QDate month(today.year(), today.month(), 1);
    if (period == u"previous_month") return {ms(month.addMonths(-1)), ms(month)};
    // The extra millisecond lets a movement stamped with the present moment count, as the newest
    // seeded one is when the wallet has just been made.
    if (period == u"this_year") return {ms(QDate(today.year(), 1, 1)), nowMs + 1};
    if (period == u"all_time") return {0, nowMs + 1};
    // An empty or unknown period is answered as the current month.
    return {ms(month), nowMs + 1};
}

// The provider's name came with the request and is escaped; the note is put in as markup, so
// callers must pass their own HTML there and no text from a request. The four values go in with
// one call, so a "%4" inside the provider's name is not filled in again.
QString payPage(const TopUp& t, const QString& note) {
    const QString amount = QString::number(t.amount);
    return u"<!doctype html><html><head><meta charset=\"utf-8\"><title>Demo to'lov</title></head>"
           "<body style=\"font-family:sans-serif;max-width:420px;margin:40px auto\">"
           "<h2>Demo to'lov sahifasi</h2><p>Buyurtma #%1 &middot; %2 UZS &middot; %3</p>%4"
           "</body></html>"_s.arg(QString::number(t.id), amount, t.paysys.toHtmlEscaped(), note);
}

}  // namespace

void installDemoWallet(DemoKit& kit) {
    FakeServer* server = &kit.server();
    const auto now = [server] { return server->clock().nowMs(); };
    auto book = std::make_shared<WalletBook>();
    demoKeepBook(kit.world(), u"wallets"_s, book);
    DemoWorld* world = &kit.world();
    // A wallet is seeded when first read, a GET among others: that is a change to keep.
    const auto walletOf = [book, now, world](qint64 user) -> Wallet& {
        // Creates the wallet of a user met for the first time. The reference stays good while
        // other wallets are added, since a std::map does not move its elements.
        Wallet& w = book->wallets[user];
        // Must look at the flag before seed sets it. Without this note a plain read would fill the
        // wallet and the next commit would not gather it.
        if (!w.seeded) world->partsChanged();
        seed(w, now());
        return w;
    };

    kit.signedIn("GET", u"api/mobile/sms/get-tariffs"_s, [](DemoWorld&, const Request&, qint64) {
        Json list = Json::array();
        // Sent largest first: the program orders them.
        for (int i = int(std::size(packages)) - 1; i >= 0; --i)
            list.push_back({{"id", packages[i].id},
                            {"name", packages[i].name},
                            {"sms_count", packages[i].count},
                            {"price", packages[i].price}});
        return Reply::json(200, Json{{"sms_tariffs", list}});
    });
    kit.signedIn("POST", u"api/mobile/sms/get-sms/by-count"_s, [](DemoWorld&, const Request& r, qint64) {
        const std::optional<qint64> count = demoIdField(r.json(), "selected_sms_count");
        if (!count) return demoInvalid(r, "selected_sms_count", "Укажите количество SMS", "SMS sonini kiriting");
        // A count below the smallest package still gets the first one. For 600 the loop stops at
        // the 500 package, and the price is 600 * 150 = 90000.
        const Package* tariff = &packages[0];
        for (const Package& p : packages)
            if (p.count <= *count) tariff = &p;
        return Reply::json(
            200, Json{{"tariff", {{"id", tariff->id}, {"name", tariff->name}}}, {"total_price", *count * pricePerSms}});
    });

    // Settles an order from a balance kept here, or opens a payment page for a provider.
    const auto order = [book, walletOf, server, now](const Request& r, qint64 user, qint64 amount, QString paysys,
                                                     QString feature, QString description) -> Reply {
        Wallet& w = walletOf(user);
        if (paysys == u"wallet" || paysys == u"referal_balance") {
            double& from = paysys == u"wallet" ? w.balance : w.referral;
            // Checked before anything is changed, so a refused order leaves no trace. An amount
            // equal to the balance is accepted and brings it to zero.
            if (from < double(amount)) return demoMessage(r, 422, "Недостаточно средств", "Mablag' yetarli emas");
            from -= double(amount);
            // The history belongs to the wallet's own balance: an order paid from the referral
            // balance lowers that balance and adds no movement.
            if (paysys == u"wallet") w.movements.prepend({-double(amount), feature, description, now()});
            return Reply::json(200, Json{{"link", nullptr}, {"message", nullptr}});
        }
        if (paysys.isEmpty()) return demoInvalid(r, "paysys", "Выберите способ оплаты", "To'lov turini tanlang");
        // Nothing is charged yet. The order waits as unpaid under its number, and the link leads
        // to the page that settles it.
        TopUp t{book->nextOrder++, user, amount, paysys, false};
        book->topUps[t.id] = t;
        return Reply::json(200,
                           Json{{"link", (server->baseUrl() + u"demo-pay/"_s + QString::number(t.id)).toStdString()},
                                {"message", nullptr}});
    };
    kit.signedIn("POST", u"api/mobile/sms/store-order"_s, [order](DemoWorld&, const Request& r, qint64 user) {
        const Json body = r.json();
        const std::optional<qint64> tariffId = demoIdField(body, "sms_tariff_id");
        const Package* tariff = nullptr;
        // Leaves the pointer null both when the id is absent and when no package has it, and one
        // check below answers both.
        for (const Package& p : packages)
            if (tariffId && p.id == *tariffId) tariff = &p;
        if (!tariff) return demoInvalid(r, "sms_tariff_id", "Пакет не найден", "Paket topilmadi");
        const std::optional<qint64> count = demoIdField(body, "selected_sms_count");
        // A given count is priced per SMS whatever the package; without one the package's own
        // price holds.
        const qint64 amount = count ? *count * pricePerSms : tariff->price;
        return order(r, user, amount, demoField(body, "paysys"), u"sms_purchase"_s,
                     u"SMS paket - %1 ta SMS"_s.arg(count ? *count : tariff->count));
    });
    kit.signedIn("POST", u"api/mobile/wallet-orders/store"_s, [order](DemoWorld&, const Request& r, qint64 user) {
        const Json body = r.json();
        const std::optional<qint64> amount = demoIdField(body, "amount");
        if (!amount || *amount <= 0) return demoInvalid(r, "amount", "Укажите сумму", "Miqdorni kiriting");
        const QString paysys = demoField(body, "paysys");
        if (paysys == u"wallet") return demoInvalid(r, "paysys", "Выберите способ оплаты", "To'lov turini tanlang");
        // The feature and description can be empty because only the wallet branch of the shared
        // order step uses them, and that way of paying was refused just above.
        return order(r, user, *amount, paysys, QString(), QString());
    });

    kit.signedIn(
        "GET", u"api/mobile/users/wallet-balance-history"_s, [walletOf](DemoWorld&, const Request& r, qint64 user) {
            const Wallet& w = walletOf(user);
            const DemoPage page = demoFixedPage(r, 15);
            Json history = page.meta(w.movements.size());
            history["data"] =
                page.items(w.movements.size(), [&](qsizetype at) { return movementJson(w.movements[at], at); });
            return Reply::json(200, Json{{"total_wallet_balance", QString::number(w.balance, 'f', 2).toStdString()},
                                         {"history", history}});
        });
    kit.signedIn("GET", u"api/mobile/users/wallet-balance-summary"_s,
                 [walletOf, now](DemoWorld&, const Request& r, qint64 user) {
                     const QString period = r.queryValue(u"period"_s);
                     const auto [from, to] = periodRange(period, now());
                     const Wallet& w = walletOf(user);
                     // A list, not a map, keeps the features in the order they are first met, from
                     // the newest movement back.
                     QList<std::pair<QString, double>> sums;
                     double total = 0;
                     for (const Movement& m : w.movements) {
                         // Income is skipped, and the end of the range is excluded to match
                         // periodRange.
                         if (m.amount >= 0 || m.atMs < from || m.atMs >= to) continue;
                         total += -m.amount;
                         auto it = std::find_if(sums.begin(), sums.end(),
                                                [&](const auto& s) { return s.first == m.feature; });
                         if (it == sums.end())
                             sums.push_back({m.feature, -m.amount});
                         else
                             it->second += -m.amount;
                     }
                     Json byFeature = Json::array();
                     for (const auto& [feature, sum] : sums) {
                         Json line{{"total", QString::number(sum, 'f', 2).toStdString()}};
                         line["feature_type"] = feature.isEmpty() ? Json(nullptr) : Json(feature.toStdString());
                         byFeature.push_back(line);
                     }
                     return Reply::json(200, Json{{"period", period.toStdString()},
                                                  {"total_spent", QString::number(total, 'f', 2).toStdString()},
                                                  {"by_feature", byFeature}});
                 });

    // The rows differ in form: flags come as true or as 1, one default flag is absent and one code
    // is null. The reading program has to accept these forms.
    kit.signedIn("GET", u"api/mobile/payment-providers"_s, [](DemoWorld&, const Request&, qint64) {
        return Reply::json(
            200, Json{{"data",
                       {{{"id", 1}, {"name", "Payme"}, {"code", "payme"}, {"is_enabled", true}, {"is_default", false}},
                        {{"id", 2}, {"name", "Click"}, {"code", "click"}, {"is_enabled", 1}, {"is_default", 1}},
                        {{"id", 3}, {"name", "Uzum"}, {"code", "uzum"}, {"is_enabled", false}},
                        {{"id", 4}, {"name", "Naqd"}, {"code", nullptr}, {"is_enabled", true}}}}});
    });

    // The payment page, on the demo's own address: paying credits the wallet.
    kit.open("GET", u"demo-pay/{order}"_s, [book](DemoWorld&, const Request& r) {
        // An order number that cannot be read becomes 0, and orders start at 9001, so it ends in
        // the same 404 as an unknown one.
        const auto it = book->topUps.find(demoId(r.params.value(u"order"_s)).value_or(0));
        if (it == book->topUps.end()) return Reply::text(404, "No such order");
        // The form names no address, so the browser posts to the page it is on, which is the route
        // below.
        const QString form = it->second.paid ? u"<p>To'langan.</p>"_s
                                             : u"<form method=\"post\"><button type=\"submit\" style=\"font-size:18px;"
                                               "padding:10px 24px\">To'lash</button></form>"_s;
        return Reply::text(200, payPage(it->second, form).toUtf8(), "text/html; charset=utf-8");
    });
    kit.open("POST", u"demo-pay/{order}"_s, [book, walletOf, now](DemoWorld&, const Request& r) {
        const auto it = book->topUps.find(demoId(r.params.value(u"order"_s)).value_or(0));
        if (it == book->topUps.end()) return Reply::text(404, "No such order");
        TopUp& t = it->second;
        // A page sent twice, by a reload for example, shows the thanks again but credits nothing
        // more.
        if (!t.paid) {
            t.paid = true;
            Wallet& w = walletOf(t.user);
            w.balance += double(t.amount);
            w.movements.prepend({double(t.amount), QString(), u"Hisob to'ldirildi - "_s + t.paysys, now()});
        }
        return Reply::text(200, payPage(t, u"<p>To'lov qabul qilindi. Ilovaga qayting.</p>"_s).toUtf8(),
                           "text/html; charset=utf-8");
    });
}

}  // namespace devserver

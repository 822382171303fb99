#pragma once
// What every demo endpoint uses: its routes on the shared world, the signed-in user from the
// bearer token (the only place a token is checked), validation errors and texts in the
// request's language.
#include "devserver/fake_server.h"
#include "shared/models/json.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

class DemoWorld;
struct DemoShop;

class DemoKit {
public:
    using OpenHandler = std::function<Reply(DemoWorld&, const Request&)>;
    using UserHandler = std::function<Reply(DemoWorld&, const Request&, qint64 userId)>;
    using ShopHandler = std::function<Reply(DemoWorld&, DemoShop&, const Request&, qint64 userId)>;

    DemoKit(FakeServer& server, std::shared_ptr<DemoWorld> world);

    FakeServer& server() const { return server_; }
    DemoWorld& world() const { return *world_; }
    std::shared_ptr<DemoWorld> shared() const { return world_; }

    // What other features add to the user settings the settings' route answers: a part fills
    // its keys into data, or answers the whole request itself (a feature switched off).
    using UserSettingsPart = std::function<std::optional<Reply>(const Request&, qint64 userId, Json& data)>;
    void addUserSettingsPart(UserSettingsPart part) { settingsParts_->push_back(std::move(part)); }
    std::shared_ptr<const std::vector<UserSettingsPart>> userSettingsParts() const { return settingsParts_; }

    // A route anyone may call.
    void open(QByteArray method, const QString& pattern, OpenHandler handler);
    // A route for a signed-in user: 401 unless the request carries a live bearer token.
    void signedIn(QByteArray method, const QString& pattern, UserHandler handler);
    // A signed-in route of one shop, named by the path's "{shopId}": 404 for no such shop.
    void inShop(QByteArray method, const QString& pattern, ShopHandler handler);
    // The shop of the record a route names by its bare id; none when there is no such record
    // (its handler answers that).
    using RecordShop = std::function<std::optional<qint64>(const DemoWorld&, const Request&)>;
    // A signed-in route over one record of a shop: 403 unless the user owns or serves that shop.
    void ofShop(QByteArray method, const QString& pattern, RecordShop shopOf, UserHandler handler);

    // The user whose bearer token the request carries; none for a missing or unknown token.
    static std::optional<qint64> userOf(const DemoWorld& world, const Request& request);
    static QString bearerToken(const Request& request);

private:
    FakeServer& server_;
    std::shared_ptr<DemoWorld> world_;
    std::shared_ptr<std::vector<UserSettingsPart>> settingsParts_ = std::make_shared<std::vector<UserSettingsPart>>();
};

// "ru" when the request asks for Russian; Uzbek otherwise, as the service does.
QString demoLanguage(const Request& request);
// The Russian or the Uzbek text, by the request's language (Russian first, as in the program).
std::string demoText(const Request& request, const char* ru, const char* uz);
std::string demoText(const QString& language, const char* ru, const char* uz);

Reply demoMessage(const Request& request, int status, const char* ru, const char* uz);
// 422 with the message under "errors.<field>", as the service's validation answers.
Reply demoInvalid(const Request& request, const char* field, const char* ru, const char* uz);
Reply demoUnauthenticated();

// A string field of a JSON body; empty when absent or not a string.
QString demoField(const Json& body, const char* key);
// An integer field of a JSON body (a whole JSON number, or a text of digits as forms send it).
std::optional<qint64> demoIdField(const Json& body, const char* key);
// An id from a path segment or a query value; none unless it is a positive integer.
std::optional<qint64> demoId(const QString& text);

// One page of a list, as the query's "page" and "per_page" ask for it.
struct DemoPage {
    int page = 1;
    int perPage = 20;

    qsizetype first() const { return qsizetype(page - 1) * perPage; }
    // Whether the item at this place of the whole list is on the page.
    bool holds(qsizetype at) const { return at >= first() && at < first() + perPage; }
    // current_page, last_page, per_page and total, as every paged answer of the service has them.
    Json meta(qsizetype total) const;
    // The page's items of a list of `total`, each as `itemAt` makes the one at that place.
    Json items(qsizetype total, const std::function<Json(qsizetype at)>& itemAt) const;
};
// The page the query asks for (the first unless a positive number); its size "per_page" up to
// `most`, or `fallback` when absent or not a positive number.
DemoPage demoPage(const Request& request, int fallback, int most);
// The page the query asks for, of a size the service fixes whatever the query says.
DemoPage demoFixedPage(const Request& request, int perPage);

Reply demoNoSuchShop(const Request& request);
// Whether the user owns or serves the shop: it is in the user's shop list.
bool demoServes(const DemoWorld& world, qint64 userId, qint64 shopId);
// 403 when the request names a shop, or a client or an entry of one, that the user neither owns
// nor serves; every signed-in route asks it before its handler runs.
std::optional<Reply> demoForeignShop(const DemoWorld& world, const Request& request, qint64 userId);
// The 403 of a shop the user neither owns nor serves.
Reply demoRefusedShop(const Request& request);
// 403 unless the user owns the shop or holds the seller's right ("add-debt").
std::optional<Reply> demoDenied(const Request& request, const DemoShop& shop, const char* right);
// A phone as the service keeps it ("+998901234567"), from the nine digits or the full number in
// any spacing; empty when it is neither.
QString demoPhone(const QString& text);

// Ledger money on the wire: hundredths as decimal text with two decimals ("-1500000.00"), the
// way the service sends its decimal columns.
std::string demoMoney(qint64 cents);
// An amount sent by the program (a JSON number or a decimal text) in hundredths; none when it is
// neither, or has more than two decimals.
std::optional<qint64> demoCents(const Json& value);
// Seconds since the epoch as the service's time stamps ("2026-03-01T09:30:00.000000Z"); null
// for 0.
Json demoTime(qint64 secs);

// An address of one of the demo's own files, kept from an earlier run, moved to this run's base
// address (a restart may listen on another port); empty stays empty.
QString demoRebased(const QString& url, const QString& base);

// Files served by name (uploaded pictures) as the world keeps them: name -> base64, names in
// order; and back, throwing on what does not read.
Json demoFilesJson(const QHash<QString, QByteArray>& files);
QHash<QString, QByteArray> demoFilesFrom(const Json& saved);

}  // namespace devserver

#pragma once
// What the client page's endpoints share: the routes that find the client, the readers of their
// bodies and the texts of amounts; one install function for each area of the page.
#include "devserver/demo/client_profile.h"
#include "devserver/demo/world.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <string>

namespace devserver::profile {

qint64 profileNow(const DemoWorld& w);
std::string profileText(const QString& v);
Json textOrNull(const QString& v);
Json dayOrNull(const std::optional<QDate>& d);

Reply noSuchClient(const Request& r);

using ClientHandler = std::function<Reply(DemoWorld&, DemoShop&, const DemoClient&, const Request&, qint64 user)>;
// A route whose path names the shop and its client: 404 unless the client is that shop's.
void forShopClient(DemoKit& kit, QByteArray method, const QString& pattern, ClientHandler handler);
// A route whose path names only the client: it is served in the client's own shop.
void forClient(DemoKit& kit, QByteArray method, const QString& pattern, ClientHandler handler);

// The shop and the client that a body names by "shop_id" and "client_id".
struct BodyClient {
    DemoShop* shop = nullptr;
    const DemoClient* client = nullptr;
    std::optional<Reply> error;
};
BodyClient bodyClient(DemoWorld& w, const Request& r, const Json& body);

bool dealsIn(const DemoShop& shop, qint64 currency);
// The currency a client's figures are given in when the request names none.
qint64 clientCurrency(const DemoShop& shop, const DemoClient& c);
// "1 500 000" or "12.50": an amount as the texts of the service write it.
QString groupedAmount(DemoCents cents);

std::optional<QDate> isoDay(const QString& text);
// A flag of a body; none when absent or not a JSON boolean.
std::optional<bool> flagField(const Json& body, const char* key);
std::optional<Reply> readCurrency(const Request& r, const DemoShop& shop, const Json& body, qint64& currency);
QString sellerName(const DemoWorld& w, qint64 user);

// The shops of the service user behind a client, who is a business there too.
QList<const DemoShop*> businessesOf(const DemoWorld& w, const DemoClient& c);
// The sale behind a debt, with what is still owed of that debt.
Json saleJson(const DemoSale& s, DemoCents owed);

struct SmsTemplateInfo {
    const char* type;
    const char* ru;
    const char* uz;
    bool needsDebt;
    bool needsDays;
};
const SmsTemplateInfo* smsTemplate(const QString& type);
// The text the service would send: Uzbek, as the shop's clients read it. pending: what an entry
// not recorded yet adds to the client's balance (a debt takes from it, a repayment adds).
QString smsText(const DemoWorld& w, const DemoShop& shop, const DemoClient& c, const QString& type, DemoCents amount,
                const DemoEntry* debt, int days, DemoCents pending = 0);
// An SMS sent now to the client, kept with its actions.
const DemoSmsAction& sendSms(DemoWorld& w, const DemoShop& shop, const DemoClient& c, const QString& type,
                             const QString& title, const QString& content, qint64 debtId);
// The SMS that goes out about a new or re-sent entry, when the client takes SMS at all.
void noteSms(DemoWorld& w, const DemoShop& shop, const DemoClient& c, const DemoEntry& e);

// What demoEntryDetails and demoStoreDebt of client_profile.h answer.
Json entryDetails(const DemoWorld& w, const FakeServer& server, const DemoEntry& e);
Reply storeDebt(DemoWorld& w, const FakeServer& server, DemoShop& shop, const Request& r, qint64 user);

// The page's areas, in the order their routes must be added.
void installCard(DemoKit& kit);
void installSettings(DemoKit& kit);
void installHistory(DemoKit& kit);
void installEntries(DemoKit& kit);
void installStore(DemoKit& kit);
void installSms(DemoKit& kit);
void installSmsActions(DemoKit& kit);
void installReminders(DemoKit& kit);
void installReports(DemoKit& kit);
void installLinked(DemoKit& kit);

}  // namespace devserver::profile

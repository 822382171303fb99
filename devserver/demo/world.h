#pragma once
// The demo service's one world: accounts and their sign-ins, links between accounts, the shops
// and everything the users entered. Every demo endpoint reads and changes this one object. The
// demo server can keep it in a file, so that its next run goes on where this one stopped; the
// tests' in-process service keeps it in memory only.
#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>

#include "shared/models/json.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace devserver {

// ---- What the seeded demo names by id: the service's tests and the program's refer to them.

inline constexpr qint64 demoUserId = 1;        // the demo account
inline constexpr qint64 demoOwnedShopId = 1;   // the demo account owns it
inline constexpr qint64 demoServedShopId = 2;  // the demo account is a seller there
// The second demo account's own shop: a supplier of the owned shop, which is its client.
inline constexpr qint64 demoPartnerShopId = 3;
// What the owned shop owes it at the start, in so'm, as both books say.
inline constexpr qint64 demoPartnerOpeningSum = 500000;
// And a debt it recorded since, waiting for the owned shop's confirmation.
inline constexpr qint64 demoPartnerWaitingSum = 120000;
// Two sellers of the owned shop, each holding one statistics right.
inline constexpr qint64 demoStatisticsSellerId = 11;  // "view-statistics" alone
inline constexpr qint64 demoChartsSellerId = 12;      // "view-charts" alone
// Two sellers of the owned shop, each holding one report right.
inline constexpr qint64 demoWriteOffSellerId = 13;        // "manage-write-offs" alone
inline constexpr qint64 demoSupplierReturnSellerId = 14;  // "manage-supplier-returns" alone
// Currencies of the service's catalogue that the seeded shops deal in.
inline constexpr qint64 demoSumId = 1;  // the owned shop's main currency; whole so'm
inline constexpr qint64 demoDollarId = 2;
inline constexpr qint64 demoEuroId = 3;
inline constexpr qint64 demoRubleId = 4;
// The seeded ledgers' fixed pseudo-random sequences, and the served shop's clients.
inline constexpr quint64 demoOwnedLedgerSeed = 0x5EED0001;
inline constexpr quint64 demoServedLedgerSeed = 0x5EED0002;
inline constexpr int demoServedClients = 12;
// Units: the service's own, then the two the owned shop added.
inline constexpr qint64 demoPieceUnitId = 1;
inline constexpr qint64 demoKilogramUnitId = 2;
inline constexpr qint64 demoLitreUnitId = 3;
inline constexpr qint64 demoMetreUnitId = 4;
inline constexpr qint64 demoBoxUnitId = 5;
inline constexpr qint64 demoSackUnitId = 50;
inline constexpr qint64 demoBlockUnitId = 51;
// The seeded warehouses: how many products each shop has, from which sequence.
inline constexpr int demoOwnedProducts = 320;
inline constexpr int demoServedProducts = 40;
inline constexpr quint64 demoOwnedProductsSeed = 0x5C1AD001u;
inline constexpr quint64 demoServedProductsSeed = 0x5C1AD002u;

struct DemoUser {
    qint64 id = 0;
    QString name;
    QString phone;
    QString email;
    QString password;
    bool acceptedTerms = false;
    // The profile as the settings change it.
    QString photoUrl;  // empty: none
    bool phoneVerified = true;
    QString pendingPhone;  // a new number waiting for its code
    bool telegramConnected = false;
    QString referralCode;  // the user's own, once created; empty: none
};

// A sign-up that waits for its one-time code.
struct DemoRegistration {
    QString name;
    QString phone;
    QString password;
};

struct DemoUnit {
    qint64 id = 0;
    QString name;
    QString shortName;  // empty: none
    bool system = false;
};

// A seeded seller's place in a shop: while that seller's request is answered, the shop reads as
// theirs (role "SELLER" and these rights). Seeded, never saved with the world.
struct DemoSeat {
    qint64 userId = 0;
    qint64 shopId = 0;
    const char* name = "";
    const char* phone = "";
    const char* password = "";
    QList<QPair<QString, bool>> rights;
};
const QList<DemoSeat>& demoSeats();
const DemoSeat* demoSeatOf(qint64 userId);

struct DemoShop {
    qint64 id = 0;
    QString name;
    QString address;
    QString phone;
    QString role;  // the demo user's role here
    qint64 mainCurrency = demoSumId;
    QList<qint64> enabled;
    std::optional<qint64> suggested;
    QMap<QString, QList<qint64>> partyCurrencies;  // "client:7" -> ids
    QList<DemoUnit> units;
    QList<QPair<QString, bool>> permissions;  // a seller's rights, in the order they were set
    // Goods receipt's server flags, under the shop's "capabilities"; all on unless a test turns
    // one off (not kept with the world).
    QList<QPair<QString, bool>> kirimCapabilities{{QStringLiteral("supplier_delivery_paid_per_currency"), true},
                                                  {QStringLiteral("product_units_currencies_v1"), true},
                                                  {QStringLiteral("supplier_delivery_payment_v1"), true},
                                                  {QStringLiteral("supplier_delivery_opening_stock_v1"), true},
                                                  {QStringLiteral("supplier_delivery_sale_currency_v1"), true}};
    // Since when client repayments and supplier payments enter the cash register by themselves
    // (seconds since the epoch); 0: they do not. Kept with the register, not with the world.
    qint64 kassaRepaymentsSince = 0;
    qint64 kassaSupplierPaymentsSince = 0;
    // The user who created the shop through the service; 0: a seeded shop, which the seeded
    // accounts share.
    qint64 createdBy = 0;
    // Where the shop is (the community's distances); none until the owner sets it.
    std::optional<double> latitude;
    std::optional<double> longitude;
};

// ---- The shops' ledgers: clients, their debts and repayments, folders and what hangs on them.

// Ledger money in hundredths: exact, and no currency of the demo has more than two decimals.
using DemoCents = qint64;

struct DemoClient {
    qint64 id = 0;
    qint64 shopId = 0;
    QString name;
    QString phone;  // "+998901234567"
    QString address;
    QString about;
    QString localeId = QStringLiteral("uz");
    std::optional<double> latitude;
    std::optional<double> longitude;
    QString imageUrl;
    bool sendingSms = true;
    bool sendingTelegram = false;
    QString telegramChatId;
    bool blocked = false;
    QMap<qint64, qint64> debtLimits;  // currency -> whole amount; none: no limit
    std::optional<qint64> preferredCurrencyId;
    bool showMultiBalance = false;
    bool sendMultipleBalancesInSms = false;
    qint64 createdAt = 0;  // seconds since the epoch
    qint64 updatedAt = 0;
    qint64 lastPurchaseAt = 0;  // 0: none
    // A client that is itself a user of the service, with the shops that user keeps.
    qint64 linkedUserId = 0;
    std::optional<qint64> targetShopId;
    std::optional<bool> acceptTransactions;  // none: as the shop
    std::optional<bool> incomeEnabled;
    std::optional<bool> expenseEnabled;
    std::optional<QPair<bool, bool>> pendingRequest;  // income, expense awaiting the client's yes
    QString lastRequestStatus;
};

// One debt or one repayment.
struct DemoEntry {
    qint64 id = 0;
    qint64 shopId = 0;
    qint64 clientId = 0;
    bool debt = true;
    qint64 currencyId = 1;
    DemoCents amount = 0;  // above 0
    QString note;
    qint64 at = 0;             // seconds since the epoch
    std::optional<QDate> due;  // debts only
    bool cancelled = false;
    qint64 cancelledAt = 0;
    qint64 paysDebt = 0;  // a repayment made against this debt
    QString paymentType;  // repayments: "cash", "card", "transfer"; empty: not told
    QString sellerName;
    QList<qint64> imageIds;
    qint64 voiceId = 0;
    qint64 saleId = 0;  // the sale whose debt this is, or which this repayment paid at the till
    QString smsStatus;  // "delivered", "sent", "failed"; empty: no SMS
    // The customer return this credits the client for: goods came back, no money came in.
    qint64 returnId = 0;
};

struct DemoSaleLine {
    QString label;
    double quantity = 1;
    QString unitName;
    DemoCents unitPrice = 0;
    double discountPercent = 0;
    // What the line's goods cost the shop when they were sold, the whole line (0: nothing
    // recorded, a line of no product).
    DemoCents cost = 0;
    DemoCents amount() const;
};

// A sale to a client: its lines, and what was paid at once (the rest is the sale's debt).
struct DemoSale {
    qint64 id = 0;
    qint64 shopId = 0;
    qint64 clientId = 0;
    qint64 currencyId = 1;
    QString name;
    QList<DemoSaleLine> lines;
    DemoCents paid = 0;
    QString paymentType;
    qint64 at = 0;
    // A sale from a sales sheet: the sheet copy it was recorded against (0: none), and on the
    // sale of its first currency the fields its receipt reads, frozen when sold (JSON text).
    qint64 sheetId = 0;
    QByteArray receipt;
    DemoCents total() const;
    // What its lines earned over what their goods cost.
    DemoCents profit() const;
};

// An order placed from the shop's catalogue: by one of its clients, by another shop or by a
// guest of the public catalogue.
struct DemoOrder {
    qint64 id = 0;
    qint64 shopId = 0;
    qint64 clientId = 0;                         // 0: a buyer not (yet) among the shop's clients
    QString status = QStringLiteral("pending");  // accepted, rejected, cancelled, fulfilled
    QString note;
    QString comment;
    QString paymentType;
    qint64 currencyId = 1;
    qint64 at = 0;
    QList<DemoSaleLine> items;
    qint64 saleId = 0;  // the sale its completion recorded
    // Who placed it when the client is not the buyer: "shop" (buyerShop, orderedBy: the user
    // of that shop) or "guest" (guestName); empty: the client.
    QString source;
    QString buyerShop;
    QString guestName;
    QString orderedBy;
    QString buyerPhone;     // twelve digits
    qint64 deliveryAt = 0;  // 0: none
};

struct DemoFolder {
    qint64 id = 0;
    qint64 shopId = 0;
    QString name;
    QString icon;   // empty: none
    QString color;  // "#rrggbb"; empty: none
    int sortOrder = 0;
    QSet<qint64> clients;
};

struct DemoSmsAction {
    qint64 id = 0;
    qint64 shopId = 0;
    qint64 clientId = 0;
    QString type;
    QString title;
    QString content;
    QString status;  // "scheduled", "sent", "delivered", "failed", "cancelled"
    QString errorMessage;
    qint64 debtId = 0;
    qint64 at = 0;
    qint64 sentAt = 0;
    qint64 deliveredAt = 0;
    qint64 cancelledAt = 0;
    qint64 failedAt = 0;
    qint64 scheduledAt = 0;
    int attempts = 1;
};

struct DemoReport {
    qint64 id = 0;
    qint64 shopId = 0;
    qint64 clientId = 0;
    qint64 currencyId = 1;
    QString type;    // "all", "debt", "repayment"
    QString format;  // "pdf", "xlsx"
    QDate from;
    QDate to;
    QString status = QStringLiteral("ready");
    qint64 at = 0;
};

// A shop's automatic reminders about due dates.
struct DemoSmsSettings {
    bool beforeDeadline = true;
    bool onDeadline = true;
    bool afterDeadline = false;
    int daysToDeadline = 2;
    int daysPassed = 2;
    QString smsTime = QStringLiteral("10:00:00");  // empty: none
};

struct DemoLedgerData {
    std::map<qint64, DemoClient> clients;
    std::map<qint64, DemoEntry> entries;
    std::map<qint64, DemoSale> sales;
    std::map<qint64, DemoOrder> orders;
    std::map<qint64, DemoFolder> folders;
    std::map<qint64, DemoSmsAction> smsActions;
    std::map<qint64, DemoReport> reports;
    QMap<qint64, DemoSmsSettings> smsSettings;  // by shop
    QMap<qint64, QList<qint64>> entriesOf;      // client -> its entries' ids, oldest first
    qint64 nextClientId = 1;
    qint64 nextEntryId = 1;
    qint64 nextSaleId = 1;
    qint64 nextOrderId = 1;
    qint64 nextFolderId = 1;
    qint64 nextSmsActionId = 1;
    qint64 nextReportId = 1;
};

// What a client's entries add up to in one currency.
struct DemoCurrencyTotals {
    DemoCents debts = 0;
    DemoCents repayments = 0;
    // Negative while the client owes.
    DemoCents balance() const { return repayments - debts; }
};

// Derived from a client's entries, for the day it was worked out on: repayments settle the
// debt they name first, then the oldest debts of their currency.
struct DemoClientTotals {
    QMap<qint64, DemoCurrencyTotals> byCurrency;  // currencies with a live entry
    QHash<qint64, DemoCents> unpaid;              // live debt id -> what is still owed of it
    qint64 lastActionAt = 0;                      // 0: no live entry
    bool lastActionDebt = false;
    bool overdue = false;
    int overdueDays = 0;
    std::optional<QDate> nearestDeadline;
};

// The ledgers, with what is derived from them kept in step. Read through data(); every change
// goes through change() or changeClient() (or the helpers below, which call them): the saved
// text and the clients' totals are rebuilt from the revision they bump.
class DemoLedger {
public:
    const DemoLedgerData& data() const { return d_; }
    // A change that moves no client's totals (folders, SMS, reports, settings).
    DemoLedgerData& change();
    // A change to this client's record or entries.
    DemoLedgerData& changeClient(qint64 clientId);
    quint64 revision() const { return revision_; }

    const DemoClient* client(qint64 id) const;
    // Only a client of that shop.
    const DemoClient* client(qint64 shopId, qint64 id) const;
    const DemoEntry* entry(qint64 id) const;
    QList<qint64> entriesOf(qint64 clientId) const { return d_.entriesOf.value(clientId); }
    // For today (local time); worked out again when the client changed or the day turned.
    const DemoClientTotals& totals(qint64 clientId) const;
    // The demo's one "now", in seconds since the epoch, that every record is stamped with: the
    // wall clock, held inside the pinned day when there is one, so that what is written is
    // always seen under "today".
    qint64 nowSecs() const;
    // The local day of nowSecs().
    QDate today() const;
    // Tests hold the calendar still, so that no run straddles a midnight.
    void pinToday(const QDate& day) {
        pinned_ = day;
        todayMinute_ = -1;
    }
    // The moment held inside the local day: its first second before it, its last one after it.
    static qint64 clampIntoDay(qint64 secs, const QDate& day);

    DemoClient& addClient(DemoClient client);  // takes the next id when it has none
    DemoEntry& addEntry(DemoEntry entry);      // the same
    // The client with its entries, folder places, SMS and reports.
    void removeClient(qint64 id);

    // The ledger as compact JSON text (kept until the next change), and back; restore throws
    // on a text it cannot read and then changes nothing.
    QByteArray savedText() const;
    void restore(const Json& saved);

    // Replaces the shop's clients with a generated set: a fixed pseudo-random sequence, so the
    // same arguments give the same shop, its history ending the day before `day`.
    void seedShop(qint64 shopId, qint64 mainCurrency, qint64 otherCurrency, int clients, quint64 seed,
                  const QString& seller, const QDate& day);

private:
    DemoLedgerData d_;
    quint64 revision_ = 1;
    mutable QHash<qint64, DemoClientTotals> totals_;
    mutable QSet<qint64> stale_;
    mutable QDate totalsDay_;
    mutable qint64 todayMinute_ = -1;
    std::optional<QDate> pinned_;
    mutable QDate today_;
    mutable quint64 savedRevision_ = 0;
    mutable QByteArray saved_;
    mutable QHash<qint64, QByteArray> books_;  // client -> its record and entries as saved text
    mutable QSet<qint64> unsaved_;             // clients changed since their book was written
    QByteArray bookText(const DemoClient& c) const;
};

// A Telegram message sent to one client by hand; shown first in the client's Telegram history.
struct DemoTelegramNote {
    qint64 id = 0;
    QString text;
    QString templateType;
    QString templateTitle;
    qint64 at = 0;  // seconds since the epoch
};

class DemoWorld {
public:
    // The seeded demo: two accounts and their two shops, the first with some dozens of clients.
    DemoWorld();

    static constexpr int seededClients = 48;

    QHash<qint64, DemoUser> users;
    qint64 nextUserId = 100;
    QHash<QString, qint64> tokens;                   // bearer token -> user
    QHash<QString, QString> codes;                   // phone or e-mail -> one-time code
    QHash<QString, DemoRegistration> registrations;  // registration token -> sign-up
    QHash<qint64, QString> languages;                // user -> the language they last asked in
    QHash<qint64, QByteArray> quizAnswers;           // user -> the answers last sent, as JSON
    QHash<QString, qint64> linkCodes;                // link code -> the primary account
    QHash<qint64, qint64> primaryOf;                 // linked account -> its primary account
    QSet<QPair<qint64, qint64>> leftShops;           // (user, shop) a seller left
    QList<DemoShop> shops;
    qint64 nextUnitId = 100;
    qint64 nextUploadId = 500;
    DemoLedger ledger;
    // What other parts of the demo keep with the world: part ("catalog_imports") -> its JSON.
    mutable QHash<QString, QByteArray> kept;

    // A feature's own records, kept with the world under its name from now on: `save` gives
    // them as JSON, `restore` reads such JSON back, replacing them whole (it throws on JSON it
    // cannot read and then changes nothing). Read at once when the world already holds the part
    // (a saved world read before the routes were installed), and again at every restore.
    void keepPart(const QString& name, std::function<Json()> save, std::function<void(const Json&)> restore);
    // Run after every request that may have written, before the world is saved: a feature that
    // follows others' records (the shops' shared chat) takes them in and tells who must know.
    void afterWrites(std::function<void(DemoWorld&)> seen) { afterWrites_.push_back(std::move(seen)); }
    // Run when the ledger's own call cancels an entry: a feature whose records hang on it
    // follows (the goods of a cancelled sale go back into the stock).
    void onCancelled(std::function<void(DemoWorld&, const DemoEntry&)> seen) {
        onCancelled_.push_back(std::move(seen));
    }
    void entryCancelled(const DemoEntry& e) {
        for (const auto& seen : onCancelled_) seen(*this, e);
    }
    // A GET that changes a part's records (marks a notice seen) says so: the next commit reads
    // the parts again, as it does after any other request.
    void partsChanged() { partsChanged_ = true; }
    // Client -> the messages sent to it by hand, newest first (kept with the Telegram mailings).
    QHash<qint64, QList<DemoTelegramNote>> telegramNotes;

    DemoUser* userByPhone(const QString& phone);
    DemoUser* userByEmail(const QString& email);
    std::optional<qint64> userWithPassword(const QString& phone, const QString& password) const;
    DemoUser& addUser(const QString& name, const QString& phone, const QString& password);
    // A new bearer token for the user.
    QString issueToken(qint64 userId);
    DemoShop* shop(qint64 id);
    const DemoShop* shop(qint64 id) const;

    // The owned shop's clients replaced by this many generated ones (the lists' benchmarks).
    void seedClients(int count);
    // The second account's shop with its client that is the owned shop; a world saved before it
    // had one gets it too. Nothing when its id is taken.
    void seedPartnerShop();

    // The whole world as JSON text, and back. Reading replaces everything or, when the text is
    // not a saved world, changes nothing and says why.
    QByteArray save() const;
    bool restore(const QByteArray& saved, QString* error);

    // From now on the world lives in this file: read from it when it exists, and every change
    // written back (atomically) by commit(). False, with the reason, when the file is there but
    // cannot be read: it is then left alone.
    bool keepIn(const QString& path, QString* error);
    // Writes the world when it changed since the last write; nothing without a file. After a
    // request that may have written (any but a GET) the features' parts are read again first.
    void commit(bool partsMayHaveChanged = true);

private:
    struct KeptPart {
        QString name;
        std::function<Json()> save;
        std::function<void(const Json&)> restore;
    };
    std::vector<KeptPart> parts_;
    std::vector<std::function<void(DemoWorld&)>> afterWrites_;
    std::vector<std::function<void(DemoWorld&, const DemoEntry&)>> onCancelled_;
    bool partsChanged_ = false;
    void gatherParts() const;                      // the parts' records into kept
    void restorePart(const KeptPart& part) const;  // from kept, when it holds the part

    QByteArray saveRest() const;  // all but the ledger
    QByteArray withLedger(QByteArray rest) const;

    QString file_;
    QByteArray written_;
    QByteArray writtenRest_;  // what was written, apart from the ledger at this revision
    quint64 writtenLedger_ = 0;
};

}  // namespace devserver

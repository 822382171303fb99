#pragma once
// The debtors home's data: one client row with its balances per currency, the list query and
// its wire form, the shop's total debt, the unpaged directory and the client folders.
// Balances keep the service's sign (negative: the client owes) and the text it was sent as.
#include "core/network/paginator.h"
#include "core/network/request_types.h"
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <string_view>

// The readers of these models. Texts, dates and currency ids use the shared readers
// (jsonread::toText, parseDate, currencyIdsFromJson); these two are the rules of this data.
namespace debtorjson {
// None for absent and null; an integer as it is, another number truncated, a text only when it
// is an integer literal ("12" gives 12, "12.5" none).
std::optional<qint64> intOf(const Json& o, const char* key);
// True only for true, 1, "1" and "true"; everything else, absence included, is false.
bool isSet(const Json& o, const char* key);
// The same rules for one value (null reads as absent), for the directory's streamed reader.
std::optional<qint64> intOf(const Json& v);
bool isSet(const Json& v);
}  // namespace debtorjson

struct DebtorBalance {
    std::optional<qint64> currencyId;
    std::optional<QString> currencyCode;
    std::optional<QString> balance;  // negative: owes
    std::optional<QString> installmentBalance;

    static DebtorBalance fromJson(const Json& object);
    bool operator==(const DebtorBalance&) const = default;
};

struct Debtor {
    qint64 id = 0;  // the client's id
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<QString> balance;  // in the row's currency; negative: owes
    std::optional<QString> currencyCode;
    std::optional<QDateTime> endActionDate;
    std::optional<QDateTime> date;  // used where endActionDate is absent
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> latestPurchaseDate;
    std::optional<QString> imageUrl;
    std::optional<QString> thumbnailUrl;  // preferred over imageUrl
    bool isClientBlocked = false;
    bool isDebtLimitOver = false;
    bool hasOverdueDebt = false;
    std::optional<qint64> overdueDays;
    std::optional<QDateTime> nearestDeadline;
    bool isBexloraUser = false;
    std::optional<qint64> preferredCurrencyId;
    std::optional<QList<qint64>> enabledCurrencyIds;
    std::optional<QList<DebtorBalance>> balances;  // only when the list asked for them
    std::optional<QString> installmentBalance;
    std::optional<QString> openOrderStatus;

    bool hasOpenOrder() const { return openOrderStatus && !openOrderStatus->isEmpty(); }

    // Never fails: a value of another kind reads as its field's fallback.
    static Debtor fromJson(const Json& object);
    bool operator==(const Debtor&) const = default;
};

// The service's order of the list; the view's own order is separate.
enum class DebtorSort { none, newDebtors, oldDebtors, bigDebtors, littleDebtors };

struct DebtorsQuery {
    int page = 1;
    QString search;  // trimmed
    DebtorSort sort = DebtorSort::none;
    bool dueDebts = false;
    bool overpayment = false;
    std::optional<qint64> fromAmount;  // debt bounds as positive amounts
    std::optional<qint64> toAmount;
    std::optional<qint64> folderId;  // none: all clients
    bool includeBalances = false;

    // The list request's parameters, in the service's order; the bounds are negated, as the
    // service keeps debts negative.
    Query toQueryParameters() const;
    bool operator==(const DebtorsQuery&) const = default;
};

struct ShopDebtTotal {
    std::optional<QString> totalAmount;  // as sent: a number's text or a decimal text
    std::optional<QString> currencyCode;

    // Fails when "currency_code" is there and not a text.
    static ShopDebtTotal fromJson(const Json& body);
    bool operator==(const ShopDebtTotal&) const = default;
};

// Every client of the shop (or of a folder) at once, alphabetically.
struct ClientDirectory {
    qint64 total = 0;
    std::optional<QString> currencyCode;  // of the rows' balances
    QList<Debtor> rows;

    // Never fails: a body or row that is not an object reads as empty or is skipped.
    static ClientDirectory fromJson(const Json& body);
    // The same directory read from the answer's text as the parser goes, without decoding the
    // whole answer first. Throws ParseError where the transport would refuse the text.
    static ClientDirectory fromJsonText(std::string_view text);
    bool operator==(const ClientDirectory&) const = default;
};

struct ClientFolder {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<qint64> sortOrder;  // absent counts as 0
    std::optional<QString> icon;      // one emoji
    std::optional<QString> color;     // "#rrggbb"
    std::optional<qint64> clientsCount;

    static ClientFolder fromJson(const Json& object);
    // "data" as a list of folders (other entries skipped) or a single folder; else none.
    static QList<ClientFolder> listFromJson(const Json& body);
    bool operator==(const ClientFolder&) const = default;
};

// The list answer: an object whose "data" is a list of objects (or null, or absent) and whose
// "paginator" holds integers. Anything else throws ParseError: the call fails as a whole.
Paged<Debtor> debtorPageFromJson(const Json& body);

// ---- Folder membership, client-list exports and saved folder filters ----

// One client's folders: the ids in "data" (as numbers or texts); entries that are not a whole
// positive id are skipped, and an answer of another shape gives none.
QList<qint64> clientFolderIdsFromJson(const Json& body);

struct ShopExport {
    qint64 id = 0;
    std::optional<QString> status;  // "completed", "failed", or still being built
    std::optional<QDateTime> createdAt;
    std::optional<QString> errorMessage;

    static ShopExport fromJson(const Json& object);
    // "data" as a list of objects; anything else reads as empty.
    static QList<ShopExport> listFromJson(const Json& body);
    bool operator==(const ShopExport&) const = default;
};

// One export as it is being built, from the answer's "data".
struct ExportStatus {
    std::optional<QString> status;
    std::optional<QString> downloadUrl;  // absolute, once the file is ready

    static ExportStatus fromJson(const Json& body);
    bool operator==(const ExportStatus&) const = default;
};

// The id of a new export: "export_id" at the top, else inside "data"; sent as a number or a text.
std::optional<qint64> createdExportIdFromJson(const Json& body);

// A filter saved on the service for one folder (or for the list without one), as read back.
// Values of the wrong kind read as absent, so the page keeps its own.
struct DebtorFolderFilter {
    std::optional<QString> sortValue;  // the sort's label in the language it was saved in
    std::optional<QString> sortKey;
    std::optional<bool> sortAsc;
    std::optional<qint64> fromAmount;
    std::optional<qint64> toAmount;
    std::optional<bool> contactsMode;

    // None when the answer's "data" is not an object: nothing is saved.
    static std::optional<DebtorFolderFilter> fromAnswer(const Json& body);
    bool operator==(const DebtorFolderFilter&) const = default;
};

// What a save writes: always every key, the amounts as the fields' raw texts.
struct DebtorFolderFilterSave {
    std::optional<qint64> folderId;  // none: null, the list without a folder
    QString sortValue;
    QString sortKey;
    bool sortAsc = false;
    QString fromAmount;
    QString toAmount;
    bool contactsMode = false;

    Json toJson() const;
};

// ---- QR codes ----

// Whom a scanned business or client code stands for.
struct QrResolved {
    std::optional<qint64> shopId;
    std::optional<QString> name;
    std::optional<QString> phoneNumber;
    std::optional<QString> address;  // shop codes only

    // Never fails: a body that is not an object reads as empty; its "data" object when it has
    // one. The shop id is the text of "id" (shop codes) or "shop_id" (client codes) read as an
    // integer, so 12.0 gives none.
    static QrResolved fromShopJson(const Json& body);
    static QrResolved fromClientJson(const Json& body);
    bool operator==(const QrResolved&) const = default;
};

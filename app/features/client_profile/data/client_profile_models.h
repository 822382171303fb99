#pragma once
// What the client page reads about one client: the card, totals per currency, the history of
// debts and repayments, one entry's details, and the side tabs' SMS, report, order and
// linked-client data. Every reader is tolerant: a missing key, a number sent as text or a flag
// sent as 1 falls back instead of failing the answer. The few strict points (an answer that must
// be an object, a page block's integers) throw ParseError, which fails the call.
//
// Amounts the ledger shows or compares keep the text the service sent (2500, 2500.0 and "2500.5"
// read as "2500", "2500.0" and "2500.5"); views turn them into numbers where they compute.
#include "core/network/paginator.h"
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <memory>
#include <optional>

// One business of a client that uses the service itself.
struct BexloraUserShop {
    std::optional<qint64> id;
    std::optional<QString> name;

    static BexloraUserShop fromJson(const Json& element);
    bool operator==(const BexloraUserShop&) const = default;
};

struct ClientInfo {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<QString> localeId;  // sent back unchanged when the card is saved
    std::optional<QString> address;
    std::optional<QString> about;
    std::optional<double> latitude;
    std::optional<double> longitude;
    bool sendingSms = false;
    bool sendingTelegramMessage = false;
    std::optional<QString> telegramChatId;
    std::optional<QString> imageUrl;
    std::optional<QString> thumbnailUrl;
    bool isClientBlocked = false;
    bool isDebtLimitOver = false;
    bool isBexloraUser = false;
    QList<BexloraUserShop> bexloraUserShops;
    std::optional<QList<BexloraUserShop>> allowedTransactionShops;  // none unless a list was sent
    std::optional<qint64> preferredTransactionShopId;
    std::optional<qint64> limitAmountUzs;            // currency 1's limit when no "debt_limits" list came
    std::optional<qint64> limitAmountUsd;            // currency 2's
    std::optional<QMap<qint64, qint64>> debtLimits;  // currency id -> whole limit
    std::optional<qint64> preferredCurrencyId;
    bool showMultiBalance = false;
    std::optional<QList<qint64>> enabledCurrencyIds;
    bool sendMultipleBalancesInSms = false;
    std::optional<QString> shareUrl;
    std::optional<QDateTime> latestPurchaseDate;
    std::optional<QString> shopName;
    std::optional<QString> shopSmsTime;

    // The answer of the client call; reads its "data" (absent: every fallback).
    static ClientInfo fromJson(const Json& answer);
    // The debt limit in a currency; none for no limit (callers treat 0 as none too).
    std::optional<qint64> limitFor(std::optional<qint64> currencyId) const;
    // A chat id is known and Telegram notices are on.
    bool isTelegramLinked() const;
    bool operator==(const ClientInfo&) const = default;
};

// One client's totals in one currency; amounts as sent.
struct ClientSummary {
    std::optional<QString> totalDebts;
    std::optional<QString> totalRepayments;
    std::optional<QString> leftBalance;  // below 0 the client owes, above 0 paid in advance
    std::optional<QString> installmentBalance;
    std::optional<QString> currencyCode;

    // Reads "data" when it is an object, else the answer itself.
    static ClientSummary fromJson(const Json& answer);
    bool operator==(const ClientSummary&) const = default;
};

struct HistorySaleItem {
    std::optional<QString> label;
    std::optional<double> quantity;
    double amount = 0;
    std::optional<double> unitPrice;
    double discountPercent = 0;

    static HistorySaleItem fromJson(const Json& element);
    bool operator==(const HistorySaleItem&) const = default;
};

// The sale behind a debt; its amounts are plain doubles.
struct HistorySale {
    qint64 id = 0;
    std::optional<QString> name;
    double totalAmount = 0;
    double paidAmount = 0;
    double remainingAmount = 0;
    QList<HistorySaleItem> items;

    static HistorySale fromJson(const Json& object);
    bool operator==(const HistorySale&) const = default;
};

// One debt or repayment of the history.
struct HistoryItem {
    std::optional<QString> amount;
    std::optional<QDateTime> date;
    std::optional<QString> type;  // "debt", "repayment" or a return kind
    std::optional<qint64> debtId;
    std::optional<qint64> repaymentId;
    std::optional<QString> currencyCode;
    std::optional<qint64> currencyId;
    std::optional<QString> sellerName;
    bool isCancelled = false;
    std::optional<bool> isPaid;  // none when the key is absent
    std::optional<QString> smsStatus;
    std::optional<QString> clientConfirmationStatus;
    std::optional<qint64> saleDebtId;  // a repayment taken at a sale: that sale's debt
    std::optional<HistorySale> sale;
    std::optional<qint64> returnDocumentId;
    std::optional<QString> paymentAmount;
    std::optional<QString> paymentCurrencyCode;
    std::optional<QString> exchangeRate;

    static HistoryItem fromJson(const Json& element);
    bool isDebt() const;
    // A debt the client still owes (is_paid sent and false), not cancelled, not from a sale.
    bool canCloseDebt() const;
    bool operator==(const HistoryItem&) const = default;
};

// A sale's debt with the repayment that pays it, as the history lists them.
struct HistorySalePair {
    HistoryItem debt;
    std::optional<HistoryItem> repayment;
    bool operator==(const HistorySalePair&) const = default;
};

struct HistoryPage {
    QList<HistoryItem> items;
    Paginator paginator;

    // Any value; what is not an object gives an empty page 1 of 1.
    static HistoryPage fromJson(const Json& answer);
    bool operator==(const HistoryPage&) const = default;
};

struct DebtImage {
    QString imageUrl;

    static DebtImage fromJson(const Json& element);
    bool operator==(const DebtImage&) const = default;
};

// One debt or repayment opened for details.
struct TransactionDetails {
    std::optional<QString> amount;
    std::optional<QDateTime> deadline;
    std::optional<QString> date;  // kept as sent
    std::optional<QString> description;
    std::optional<QString> clientName;
    std::optional<QString> clientPhone;
    std::optional<QString> currencyCode;
    std::optional<QString> createdByName;
    bool isCancelled = false;
    std::optional<QString> smsStatus;
    std::optional<QString> errorMessage;
    QList<DebtImage> images;
    std::optional<QString> image;
    std::optional<QString> voiceUrl;
    std::optional<QString> clientConfirmationStatus;
    std::optional<QString> clientConfirmationError;
    std::optional<qint64> salesCalcListId;
    // The whole answer, "data" envelope included: the receipt is printed from it.
    std::shared_ptr<const Json> raw;

    static TransactionDetails fromJson(const Json& answer);
    // The non-empty image addresses in order; only without any images, the single "image".
    QList<QString> imageUrls() const;
    // Every field is read from the answer, so equal answers are equal details.
    bool operator==(const TransactionDetails& other) const;
};

// The cost of the SMS the service would send about a new debt or repayment.
struct SmsPreCalc {
    bool smsDisabled = false;
    std::optional<QString> smsLimit;  // as sent
    bool moneyCharged = false;
    std::optional<QString> cashAmount;  // as sent
    std::optional<QString> previewText;
    std::optional<qint64> charCount;

    static SmsPreCalc fromJson(const Json& answer);
    bool operator==(const SmsPreCalc&) const = default;
};

// One SMS sent to the client.
struct SmsAction {
    std::optional<qint64> id;
    std::optional<QDateTime> createdAt;
    std::optional<QString> type;
    std::optional<QString> title;
    std::optional<QString> content;
    std::optional<QString> status;
    std::optional<QString> errorMessage;
    std::optional<QString> previewContent;

    static SmsAction fromJson(const Json& element);
    static Paged<SmsAction> pagedFromJson(const Json& answer);
    bool operator==(const SmsAction&) const = default;
};

// One delivery attempt of an SMS action.
struct SmsJob {
    std::optional<QDateTime> scheduledAt;
    std::optional<QDateTime> sentAt;
    std::optional<QDateTime> deliveredAt;
    std::optional<QDateTime> cancelledAt;
    std::optional<QDateTime> failedAt;
    std::optional<QDateTime> createdAt;

    static SmsJob fromJson(const Json& element);
    bool operator==(const SmsJob&) const = default;
};

struct ClientSmsDebt {
    std::optional<qint64> id;
    std::optional<QString> amount;
    std::optional<QDateTime> deadline;
    std::optional<QString> currencyCode;

    static ClientSmsDebt fromJson(const Json& element);
    static QList<ClientSmsDebt> listFromJson(const Json& answer);
    bool operator==(const ClientSmsDebt&) const = default;
};

struct ClientSmsInstallment {
    std::optional<qint64> id;
    std::optional<QString> amount;
    std::optional<QString> currencyCode;
    std::optional<QDateTime> dueDate;
    std::optional<QString> description;

    static ClientSmsInstallment fromJson(const Json& element);
    static QList<ClientSmsInstallment> listFromJson(const Json& answer);
    bool operator==(const ClientSmsInstallment&) const = default;
};

struct ClientSmsRental {
    std::optional<qint64> id;
    std::optional<QString> description;
    std::optional<QString> ratePerPeriod;
    std::optional<QString> currencyCode;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;

    static ClientSmsRental fromJson(const Json& element);
    static QList<ClientSmsRental> listFromJson(const Json& answer);
    bool operator==(const ClientSmsRental&) const = default;
};

// The shop's automatic reminders about debt deadlines.
struct ShopSmsSettings {
    bool sendSmsBeforeDeadline = false;
    bool sendSmsOnDeadline = false;
    bool sendSmsAfterDeadline = false;
    std::optional<qint64> daysToDeadline;
    std::optional<qint64> daysPassed;
    std::optional<QString> smsTime;

    static ShopSmsSettings fromJson(const Json& answer);
    bool operator==(const ShopSmsSettings&) const = default;
};

// What an SMS template refers to, so what the user picks before sending.
enum class SmsContextKind { none, debt, installment, rentalAgreement, repayment };

SmsContextKind smsContextKindFor(const std::optional<QString>& templateType, bool requiresDebtSelection = false);
// "SmsContextKind." and the value's name.
QString smsContextKindText(SmsContextKind kind);

struct SmsTemplate {
    std::optional<QString> type;
    std::optional<QString> title;
    bool requiresDebtSelection = false;
    bool requiresDaysInput = false;

    SmsContextKind contextKind() const { return smsContextKindFor(type, requiresDebtSelection); }
    static SmsTemplate fromJson(const Json& element);
    static QList<SmsTemplate> listFromJson(const Json& answer);
    bool operator==(const SmsTemplate&) const = default;
};

struct ClientReport {
    std::optional<qint64> id;
    std::optional<QString> clientName;
    std::optional<QDateTime> fromDate;
    std::optional<QDateTime> toDate;
    std::optional<QString> type;  // "all", "debt" or "repayment"
    std::optional<QString> translatedType;
    std::optional<QString> format;  // "pdf" or "xlsx"
    std::optional<QString> translatedFormat;
    std::optional<QString> status;
    std::optional<QString> downloadUrl;
    std::optional<QDateTime> createdAt;

    static ClientReport fromJson(const Json& element);
    static Paged<ClientReport> pagedFromJson(const Json& answer);
    bool operator==(const ClientReport&) const = default;
};

struct ClientOrderItem {
    std::optional<QString> name;
    double quantity = 0;
    std::optional<QString> unitName;

    static ClientOrderItem fromJson(const Json& element);
    bool operator==(const ClientOrderItem&) const = default;
};

struct ClientOrderTotal {
    double amount = 0;
    std::optional<QString> code;
    bool operator==(const ClientOrderTotal&) const = default;
};

// An order the client placed with the shop.
struct ClientOrder {
    std::optional<qint64> id;
    std::optional<QString> status;
    std::optional<QString> note;
    std::optional<double> total;
    std::optional<QString> currencyCode;
    std::optional<QDateTime> createdAt;
    QList<ClientOrderItem> items;
    QList<ClientOrderTotal> totals;

    static ClientOrder fromJson(const Json& element);
    static QList<ClientOrder> listFromJson(const Json& answer);
    bool operator==(const ClientOrder&) const = default;
};

// Whether a client that is itself a linked business may record income and expense here.
struct ClientTransactionSettings {
    bool isLinkedClient = false;  // only a JSON true counts
    std::optional<bool> acceptClientTransactions;
    std::optional<bool> clientIncomeEnabled;
    std::optional<bool> clientExpenseEnabled;
    // Both none unless a pending request was sent.
    std::optional<bool> pendingIncomeEnabled;
    std::optional<bool> pendingExpenseEnabled;
    std::optional<QString> lastEntryRequestStatus;

    bool hasPendingRequest() const { return pendingIncomeEnabled.has_value(); }
    static ClientTransactionSettings fromJson(const Json& answer);
    bool operator==(const ClientTransactionSettings&) const = default;
};

// One Telegram message the service sent to the client, read on demand from its object.
class TelegramHistoryItem {
public:
    explicit TelegramHistoryItem(const Json& object);

    QString templateType() const;  // "" when absent
    std::optional<QString> templateTitle() const;
    QString status() const;
    QString content() const;  // "content", else "message"; "" when neither
    std::optional<QDateTime> createdAt() const;
    std::optional<QDateTime> sentAt() const;
    std::optional<QDateTime> scheduledAt() const;
    std::optional<QString> failureReason() const;  // "failed_reason", else "error_message"
    std::optional<QString> messageId() const;
    const Json& json() const { return *object_; }

    static TelegramHistoryItem fromJson(const Json& object) { return TelegramHistoryItem(object); }
    // The object elements of the answer's "data" list, in order.
    static QList<TelegramHistoryItem> listFromJson(const Json& answer);
    bool operator==(const TelegramHistoryItem& other) const;

private:
    std::shared_ptr<const Json> object_;
};

// Another client of the shop with a phone, as the phone check answers.
struct ClientCheck {
    std::optional<qint64> id;
    std::optional<QString> name;

    static ClientCheck fromJson(const Json& answer);
    bool operator==(const ClientCheck&) const = default;
};

// A notification switch's answer: the flag under key in "client"; none when the key is absent.
std::optional<bool> toggleValueFromJson(const Json& answer, const char* key);
// "download_url" of the answer, else of its "data".
std::optional<QString> downloadUrlFromJson(const Json& answer);
// The service's confirmation text: "message", else "data"."message"; none unless a non-empty text.
std::optional<QString> messageFromJson(const Json& answer);

// The history filter of one client. typeFilter ("all", "income", "expense") is applied to the
// loaded page by the view and never sent.
struct HistoryQuery {
    int page = 1;
    bool cancelled = false;
    QString fromDate;  // year-month-day, empty for no bound
    QString toDate;
    std::optional<qint64> currencyId;
    QString typeFilter = QStringLiteral("all");

    bool hasFilters() const;
    bool showPeriodSummary() const;
    bool operator==(const HistoryQuery&) const = default;
};

size_t qHash(const HistoryQuery& query, size_t seed = 0);

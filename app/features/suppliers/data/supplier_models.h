#pragma once
// The suppliers' values and their tolerant readers. Texts, numbers and flags never fail a read;
// only a list key holding something other than a list does (ParseError, which ApiClient::call
// turns into its generic failure). Amounts are plain doubles in the currency named beside them.
#include "core/network/paginator.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// ---- The small readers other features use too ----

// The value when it is an object, else an empty object.
const Json& asMap(const Json& value);
// A number cut toward zero; a text that is a whole decimal integer (blanks around ignored);
// nothing for the rest (null, booleans, lists, objects, "12.5").
std::optional<qint64> toIntOrNull(const Json& value);
// Null: nothing; a number: its value; anything else: its text parsed as a decimal number.
std::optional<double> toDoubleOrNull(const Json& value);
// Null: 0; a number: its value; anything else: its text without blanks parsed, 0 when it is not
// a number.
double toDouble(const Json& value);

// ---- The list ----

struct SupplierCurrencyBalance {
    std::optional<QString> currencyCode;
    double balance = 0;

    static SupplierCurrencyBalance fromJson(const Json& o);
    bool operator==(const SupplierCurrencyBalance&) const = default;
};

struct SupplierListItem {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> phoneNumber;
    std::optional<QString> address;
    std::optional<QString> imageUrl;
    // In currencyCode.
    std::optional<double> totalAmount;
    std::optional<QString> currencyCode;
    std::optional<QString> creatorName;
    bool isBexloraUser = false;
    qint64 unseenTransactionsCount = 0;
    // Absent unless the answer held a list: not the same as an empty one.
    std::optional<QList<SupplierCurrencyBalance>> balances;
    std::optional<QList<qint64>> enabledCurrencyIds;

    static SupplierListItem fromJson(const Json& o);
    bool operator==(const SupplierListItem&) const = default;
};

// The list answer: rows under "data", the paginator under "meta" (the default one without it).
Paged<SupplierListItem> supplierPageFromJson(const Json& body);

enum class SupplierSort { none, alphabetical, amountDesc, amountAsc };

// The list's "sort" parameter; none for SupplierSort::none.
std::optional<QString> supplierSortWireText(SupplierSort sort);

struct SuppliersQuery {
    int page = 1;
    QString search;
    SupplierSort sort = SupplierSort::none;

    SuppliersQuery copyWith(int newPage, std::optional<QString> newSearch = std::nullopt,
                            std::optional<SupplierSort> newSort = std::nullopt) const;
    bool operator==(const SuppliersQuery&) const = default;
};

// ---- One supplier ----

struct SupplierPhone {
    std::optional<QString> name;
    std::optional<QString> phoneNumber;

    static SupplierPhone fromJson(const Json& o);
    bool operator==(const SupplierPhone&) const = default;
};

// What the supplier asks to change about this shop's records.
struct SupplierEntryRequest {
    qint64 id = 0;
    bool clientIncomeEnabled = true;
    bool clientExpenseEnabled = true;

    static SupplierEntryRequest fromJson(const Json& o);
    bool operator==(const SupplierEntryRequest&) const = default;
};

struct SupplierDetail {
    qint64 id = 0;
    std::optional<qint64> shopId;
    std::optional<QString> name;
    std::optional<QString> phoneNumber;
    std::optional<QString> address;
    std::optional<QString> imageUrl;
    QList<SupplierPhone> phones;
    // Absent when the answer does not say.
    std::optional<bool> isBexloraUser;
    std::optional<qint64> preferredCurrencyId;
    bool showMultiBalance = false;
    std::optional<QList<qint64>> enabledCurrencyIds;
    bool autoAcceptDebts = false;
    bool autoAcceptRepayments = false;
    bool smsSetting = false;
    bool pushSetting = true;
    bool shopSupplierSmsSetting = false;
    bool shopSupplierPushSetting = true;
    bool canManageNotifications = false;
    bool clientIncomeEnabled = true;
    bool clientExpenseEnabled = true;
    std::optional<SupplierEntryRequest> pendingEntryRequest;

    // The supplier object itself (the answer's "data").
    static SupplierDetail fromJson(const Json& o);
    bool operator==(const SupplierDetail&) const = default;
};

// ---- History ----

struct SupplierSaleItem {
    QString label;
    double amount = 0;
    std::optional<double> quantity;
    std::optional<double> unitPrice;

    static SupplierSaleItem fromJson(const Json& o);
    bool operator==(const SupplierSaleItem&) const = default;
};

struct SupplierSalePayment {
    double amount = 0;
    QString currencyCode;
    QString paymentType;
    // The supplier record the payment created.
    std::optional<qint64> ledgerTransactionId;

    static SupplierSalePayment fromJson(const Json& o);
    bool operator==(const SupplierSalePayment&) const = default;
};

struct SupplierSaleTotal {
    double amount = 0;
    QString currencyCode;

    bool operator==(const SupplierSaleTotal&) const = default;
};

// A whole sale that a supplier on the service made to this shop.
struct SupplierSaleSummary {
    QString reference;  // "#" and the debt id when the service gave none
    QString currencyCode;
    std::optional<QString> createdAt;
    std::optional<QString> confirmedAt;  // once this shop accepted it
    std::optional<QString> senderName;
    double goodsAmount = 0;
    double paidAmount = 0;
    double remainingAmount = 0;
    QList<SupplierSalePayment> payments;
    QList<SupplierSaleItem> items;
    QList<SupplierSaleTotal> saleTotals;

    static SupplierSaleSummary fromJson(const Json& o);
    bool operator==(const SupplierSaleSummary&) const = default;
};

struct SupplierTransaction {
    std::optional<SupplierSaleSummary> saleSummary;
    std::optional<qint64> transactionId;
    std::optional<QString> type;
    std::optional<double> amount;
    std::optional<QString> description;
    std::optional<QString> userName;
    std::optional<QString> createdAt;
    bool isCancelled = false;
    std::optional<qint64> supplierInvoiceId;

    // Exactly "kirim": the history writes it in lower case.
    bool isIncome() const { return type == u"kirim"; }

    static SupplierTransaction fromJson(const Json& o);
    bool operator==(const SupplierTransaction&) const = default;
};

struct SupplierReturnAdjustment {
    double amount = 0;
    std::optional<QString> currencyCode;
    std::optional<QString> date;
    std::optional<qint64> returnDocumentId;

    static SupplierReturnAdjustment fromJson(const Json& o);
    bool operator==(const SupplierReturnAdjustment&) const = default;
};

// A supplier's records in one currency; read from the whole answer body.
struct SupplierHistory {
    double totalExpense = 0;
    double totalIncome = 0;
    double balance = 0;
    std::optional<QString> currencyCode;
    QList<SupplierTransaction> transactions;
    QList<SupplierReturnAdjustment> returnAdjustments;

    static SupplierHistory fromJson(const Json& body);
    bool operator==(const SupplierHistory&) const = default;
};

// A supplier's totals in one currency: the answer's "data" unless the top level has "balance".
struct SupplierSummary {
    double totalIncome = 0;
    double totalExpense = 0;
    double balance = 0;
    std::optional<QString> currencyCode;

    static SupplierSummary fromJson(const Json& body);
    bool operator==(const SupplierSummary&) const = default;
};

// One supplier record in full; read from the answer's "data" when it is an object.
struct SupplierTransactionDetail {
    qint64 id = 0;
    std::optional<QString> type;
    double amount = 0;
    std::optional<QString> description;
    bool isCancelled = false;
    std::optional<QString> createdAt;
    std::optional<QString> currencyCode;
    std::optional<QString> imageUrl;
    std::optional<QString> voiceUrl;
    std::optional<QString> voiceText;
    std::optional<QString> userName;
    std::optional<QString> userPhone;
    std::optional<QString> supplierName;
    std::optional<QString> supplierPhone;
    std::optional<QString> deadline;
    std::optional<QString> syncedSourceCreatedAt;
    std::optional<QString> businessDate;
    std::optional<QString> paymentMethod;
    std::optional<qint64> supplierInvoiceId;
    std::optional<qint64> transactionConfirmationId;

    // Any case: a detail may write "KIRIM".
    bool isIncome() const { return type.value_or(QString()).toLower() == u"kirim"; }

    static SupplierTransactionDetail fromJson(const Json& body);
    bool operator==(const SupplierTransactionDetail&) const = default;
};

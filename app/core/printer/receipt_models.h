#pragma once
// The one model of a sale receipt that every printed and shown receipt draws from, read from the
// service's debt record, and every rule of what a receipt shows: totals per currency (summed
// exactly when the service gives none), discount texts, whether the lines are listed, the tables
// per currency and each line's cells and names. Immutable; derived values are worked out anew on
// each call.
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>

using OptText = std::optional<QString>;

struct ReceiptCells {
    QString price;
    OptText quantity;
    QString sum;
    bool operator==(const ReceiptCells&) const = default;
};

struct ReceiptItem {
    OptText label;
    OptText expression;
    double result = 0;
    std::optional<qint64> productId;
    std::optional<double> quantity;
    std::optional<qint64> currencyId;
    std::optional<qint64> productUnitId;
    OptText unitNameSnapshot;
    OptText enteredQuantity;  // exact decimal text
    OptText unitPrice;        // exact decimal text
    OptText resultText;       // exact decimal text
    OptText currencyCode;

    // Throws ParseError on a value of the wrong kind.
    static ReceiptItem fromJson(const Json& object);
    bool operator==(const ReceiptItem&) const = default;

    bool isStructured() const { return productUnitId && enteredQuantity && unitPrice; }
    QString displayName(int index, const OptText& fallbackCurrencyCode) const;
    QString tableName(int index, const OptText& fallbackCurrencyCode) const;
    ReceiptCells columns(const OptText& fallbackCurrencyCode) const;
    OptText breakdown(int index, const OptText& fallbackCurrencyCode) const;
    QString currencyLabel() const;
    QString formatResult(const QString& formatted, bool multiCurrency) const;

private:
    QString codeOr(const OptText& fallback) const;
    QString sumText() const;  // resultText, else result written out
};

struct ReceiptShop {
    qint64 id = 0;
    QString name;
    OptText phoneNumber;
    OptText image;
    static ReceiptShop fromJson(const Json& object);
    bool operator==(const ReceiptShop&) const = default;
};

struct ReceiptClient {
    qint64 id = 0;
    QString name;
    OptText phone;
    bool isHidden = false;  // a walk-in or cash client: its name, phone and balances never print
    static ReceiptClient fromJson(const Json& object);
    bool operator==(const ReceiptClient&) const = default;
};

struct ReceiptCreator {
    qint64 id = 0;
    QString name;
    static ReceiptCreator fromJson(const Json& object);
    bool operator==(const ReceiptCreator&) const = default;
};

struct ReceiptCurrencyTotal {
    qint64 currencyId = 0;
    OptText currencyCode;
    QString amount;  // exact decimal text
    static ReceiptCurrencyTotal fromJson(const Json& object);
    bool operator==(const ReceiptCurrencyTotal&) const = default;
    QString display() const;
};

struct ReceiptCurrencyBalance {
    OptText currencyCode;
    std::optional<double> before;
    std::optional<double> after;
    std::optional<double> paidAmount;
    OptText paymentType;
    static ReceiptCurrencyBalance fromJson(const Json& object);
    bool operator==(const ReceiptCurrencyBalance&) const = default;
};

enum class TelegramDeliveryStatus { queued, sent, failed, off, notSent };

struct TelegramDelivery {
    TelegramDeliveryStatus status = TelegramDeliveryStatus::off;
    OptText reason;
    std::optional<QDateTime> sentAt;  // local time
    bool canResend = false;
    // None unless the value is an object with one of the five wire statuses.
    static std::optional<TelegramDelivery> fromJson(const Json& value);
    bool operator==(const TelegramDelivery&) const = default;
};

struct ReceiptItemTable {
    std::optional<qint64> currencyId;
    QList<int> indexes;
    bool operator==(const ReceiptItemTable&) const = default;
};

struct ReceiptData {
    qint64 id = 0;
    double baseAmount = 0;
    OptText currencyCode;
    std::optional<qint64> currencyId;
    std::optional<QDateTime> date;
    OptText description;
    QList<ReceiptCurrencyTotal> discounts;
    std::optional<double> clientBalanceBefore;
    std::optional<double> clientBalanceAfter;
    std::optional<double> paidAmount;
    OptText paymentType;
    std::optional<ReceiptShop> shop;
    std::optional<ReceiptClient> client;
    std::optional<ReceiptCreator> createdBy;
    QList<ReceiptItem> items;
    std::optional<qint64> salesCalcListId;
    QList<ReceiptCurrencyTotal> totals;
    QList<ReceiptCurrencyBalance> clientBalances;
    OptText name;
    OptText qrUrl;
    std::optional<TelegramDelivery> telegramDelivery;

    // The record itself or wrapped in "data". Throws ParseError when a required id is missing or
    // a value has the wrong kind; amounts, dates and flags are read tolerantly.
    static ReceiptData fromDebtJson(const Json& json);
    bool operator==(const ReceiptData&) const = default;

    QList<ReceiptCurrencyTotal> currencyTotals() const;
    bool isMultiCurrency() const { return currencyTotals().size() >= 2; }
    bool hasUnitSnapshots() const;
    bool showsCurrencyTotals() const { return hasUnitSnapshots() || isMultiCurrency(); }
    bool hasBalancesPerCurrency() const { return clientBalances.size() >= 2; }
    bool hasStructuredItems() const;
    QList<ReceiptItemTable> itemTables() const;
    OptText discountDisplay() const;
    OptText discountFor(std::optional<qint64> currencyId) const;
    QStringList jamiFor(std::optional<qint64> currencyId, const QString& singleTotal) const;
    QString paidLabel(const QString& label, const QHash<QString, QString>& paymentLabels) const;
    bool showsClient() const { return client && !client->isHidden; }

private:
    double discountIn(std::optional<qint64> currencyId) const;
    int descriptionLineCount() const;
};

// The column layout of a receipt's waybill table: the scale chosen and the widths of the number,
// name, quantity, price and sum columns.
struct WaybillColumns {
    double scale = 1;
    double number = 0;
    double name = 0;
    double quantity = 0;
    double price = 0;
    double sum = 0;
};
using WaybillMeasure = std::function<double(const QString& text, double scale, bool header, bool bold)>;
// cells: the number, quantity, price and sum columns' texts; headers in the same order.
WaybillColumns nakladnoyColumnWidths(const std::array<QStringList, 4>& cells, const std::array<QString, 4>& headers,
                                     const WaybillMeasure& measure, double width, double padding, double minScale);

namespace receiptread {
// Tolerant readers of the receipt record, exposed for their tests.
double asDouble(const Json* v);
std::optional<double> asNullableDouble(const Json* v);
std::optional<QDateTime> parseDate(const Json* v);
bool flag(const Json* v);
}  // namespace receiptread

#pragma once
// What goods receipt reads from the service: posted receipts and their lines, products,
// suppliers, draft summaries and scanned or imported invoices; and the text functions that move
// numbers between the form's inputs and the wire. Readers are tolerant (a wrong or missing field
// takes its default), except that a list key holding neither a list nor null fails the answer.
#include "shared/format/amount_input.h"
#include "shared/models/json.h"
#include "shared/models/json_read.h"
#include "shared/models/uuid_v4.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// "3" for 3.0, "2.5" for 2.5; other fractions at six decimals, trimmed ("1" for 1.0000004).
QString numText(double value);
// Trailing zeros after a "." dropped, then a bare "."; a text without "." stays as it is.
QString trimDecimal(const QString& text);
// The text form of any JSON value, trimmed as above; "" for none.
QString trimDecimal(const Json* value);
// A typed number for the wire: every white space gone (no-break ones too), "," as ".".
QString decimalText(QStringView typed);
// The rules of a line's number fields as format::readTypedAmount reads them, "," being the
// point: a quantity takes the catalog's 6 decimals; a price in a currency of whole units (so'm,
// 0 decimals) takes none, in any other the catalog's 6.
inline constexpr format::AmountShape kirimQuantityShape = format::tradeAmount;
format::AmountShape kirimPriceShape(int decimals);
// Why a line's field is refused, in the user's language; "" for a number, an empty field and a
// lone point (format::typedAmountError).
QString kirimFieldRefusal(const QString& typed, format::AmountShape shape);

struct SupplierInvoiceLine {
    qint64 id = 0;
    qint64 productId = 0;
    QString productName;
    qint64 unitId = 0;
    double quantity = 0;
    double price = 0;
    std::optional<qint64> productUnitId;
    std::optional<qint64> unitVersion;
    std::optional<qint64> currencyId;
    std::optional<QString> unitName;
    std::optional<QString> enteredQuantity;
    std::optional<QString> quantityText;
    std::optional<QString> priceText;
    std::optional<QString> salePrice;
    std::optional<QString> discountPercent;
    std::optional<QString> soldQuantity;
    bool costLocked = false;

    static SupplierInvoiceLine fromJson(const Json& o);
    // The line's entry of an invoice edit, with the edited texts.
    Json toEditJson(const QString& priceText, const QString& quantityText) const;
    bool operator==(const SupplierInvoiceLine&) const = default;
};

struct SupplierInvoice {
    qint64 id = 0;
    qint64 currencyId = 0;
    double totalAmount = 0;
    double paidAmount = 0;
    double remainingAmount = 0;
    bool isCancelled = false;
    QString supplierName;
    QList<SupplierInvoiceLine> items;
    std::optional<qint64> deliveryGroupId;
    std::optional<QString> currencyCode;
    std::optional<QDateTime> kirimAt;

    // From the answer's "data" object, or from the answer itself.
    static SupplierInvoice fromJson(const Json& body);
    // One invoice per object of the answer's "data" list.
    static QList<SupplierInvoice> listFromJson(const Json& body);
    bool operator==(const SupplierInvoice&) const = default;
};

struct KirimProduct {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> title;
    std::optional<QString> code;
    std::optional<double> price;
    std::optional<qint64> unitId;
    std::optional<QString> unitLabel;
    std::optional<qint64> currencyId;
    std::optional<QString> currencyCode;
    std::optional<double> lastPurchasePrice;
    std::optional<double> quantity;
    std::optional<double> lastKirimPrice;
    std::optional<qint64> lastKirimCurrencyId;

    static KirimProduct fromJson(const Json& o);
    static QList<KirimProduct> listFromJson(const Json& body);
    // The title when it holds more than blanks, else the name, else "—".
    QString displayName() const;
    // The product as a draft line carries it.
    Json toDraftJson() const;
    bool operator==(const KirimProduct&) const = default;
};

struct SupplierBalance {
    double amount = 0;
    QString code;
    qint64 currencyId = 0;
    bool operator==(const SupplierBalance&) const = default;
};

struct MatchedSupplier {
    qint64 id = 0;
    QString name;
    std::optional<QString> phoneNumber;
    double balance = 0;
    std::optional<QString> currencyCode;
    QList<SupplierBalance> balances;

    static MatchedSupplier fromJson(const Json& o);
    bool operator==(const MatchedSupplier&) const = default;
};

struct KirimDraftSummary {
    qint64 id = 0;
    QString source = QStringLiteral("manual");
    std::optional<QString> supplierName;
    double totalAmount = 0;
    qint64 lineCount = 0;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> confirmedAt;
    std::optional<qint64> createdById;
    std::optional<QString> createdByName;

    bool isFromScan() const { return source == u"ai_scan"; }
    static KirimDraftSummary fromJson(const Json& o);
    static QList<KirimDraftSummary> listFromJson(const Json& body);
    bool operator==(const KirimDraftSummary&) const = default;
};

struct ScanPackaging {
    double piecesQuantity = 0;
    double piecesUnitPrice = 0;
    double packsQuantity = 0;
    double packsUnitPrice = 0;
    bool isAmbiguous = false;
    std::optional<QString> packLabel;

    static ScanPackaging fromJson(const Json& o);
    bool operator==(const ScanPackaging&) const = default;
};

struct ScanResultLine {
    QString name;
    double quantity = 1;
    double unitPrice = 0;
    std::optional<QString> productCode;
    std::optional<qint64> currencyId;
    std::optional<QString> currencyCode;
    std::optional<QString> unitNameSnapshot;
    std::optional<QString> quantityText;
    std::optional<QString> unitPriceText;
    QString discountPercent = QStringLiteral("0");
    std::optional<ScanPackaging> packaging;
    std::optional<QString> unitLabel;

    static ScanResultLine fromJson(const Json& o);
    bool operator==(const ScanResultLine&) const = default;
};

struct ScanResult {
    QString supplierName;
    QList<ScanResultLine> lines;
    std::optional<QString> supplierPhone;
    std::optional<QString> deliveryDate;
    std::optional<double> totalAmount;
    std::optional<QString> currency;
    std::optional<MatchedSupplier> matchedSupplier;
    bool supplierLocked = false;
    bool isServiceReceipt = false;
    std::optional<QString> nakladnoyToken;
    std::optional<QString> orderSettlement;

    // From the answer's "data" object.
    static ScanResult fromJson(const Json& body);
    ScanResult withNakladnoyToken(std::optional<QString> token) const;
    bool operator==(const ScanResult&) const = default;
};

// The readers every goods-receipt model uses. A key given as {"a", "b"} reads "b" only when
// "a" is absent or null: an empty text or a 0 under "a" is its value.
namespace kirimread {
// The value when it is an object, else an empty object.
const Json& mapOf(const Json* value);
// The value under the first of the keys present and not null; null for none.
const Json* at(const Json& o, jsonread::Keys keys);
// A number cut toward zero, or a text that is an integer; else none.
std::optional<qint64> integer(const Json* value);
// A number, or a text that parses as one; else none.
std::optional<double> numberOrNone(const Json* value);
// A number, or a text with its plain spaces removed that parses as one; else 0.
double amount(const Json* value);
// Any value but null as its text; a number as it was decoded ("12", "12.0", 2.50 -> "2.5").
std::optional<QString> text(const Json* value);
// Only the JSON literal true.
bool flag(const Json* value);
std::optional<QDateTime> date(const Json* value);
// The object elements of the list under key; none for absent or null; a value of another kind
// fails the whole answer.
QList<const Json*> list(const Json& o, const char* key);
}  // namespace kirimread

#pragma once
// The point of sale's cart: lines keyed by product (simple lines) or by product, unit and
// currency (structured lines), in insertion order, and the arithmetic on them. Amounts the
// cart computes are binary doubles rounded to cents, halves away from zero; the texts sent to
// the service are kept beside them.
#include "features/sales/data/pos_product.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>
#include <utility>
#include <variant>

namespace sales {

// x rounded to `decimals` places, halves away from zero, in binary floating point.
double roundTo(double x, int decimals);
inline double round2(double x) { return roundTo(x, 2); }
// Fixed notation with at most `decimals` places, trailing zeros cut; a whole number keeps one
// fractional zero ("12.0"). Never an exponent.
QString fixedPriceText(double value, int decimals);

// A simple line's key is its product id, a structured line's "product:unit:currency". The two
// kinds never compare equal, even for the same digits.
class PosLineKey {
public:
    PosLineKey() = default;
    PosLineKey(qint64 productId) : v_(productId) {}                // NOLINT: implicit on purpose
    PosLineKey(QString structured) : v_(std::move(structured)) {}  // NOLINT

    bool isProduct() const { return v_.index() == 0; }
    bool isStructured() const { return v_.index() == 1; }
    std::optional<qint64> productId() const;
    QString toString() const;

    bool operator==(const PosLineKey&) const = default;
    // The kind takes part, so 15 and "15" hash apart.
    friend size_t qHash(const PosLineKey& k, size_t seed = 0) { return qHashMulti(seed, k.v_.index(), k.toString()); }

private:
    std::variant<qint64, QString> v_;
};

struct PosCartLine {
    PosProduct product;
    double quantity = 0;
    std::optional<double> priceOverride;
    std::optional<ProductUnitOption> unitOption;  // present only on a structured line
    std::optional<qint64> currencyId;
    std::optional<QString> currencyCode;
    std::optional<QString> quantityText;
    std::optional<QString> unitPriceText;
    std::optional<QString> creditPriceText;
    bool wholesale = false;
    std::optional<QString> salePriceText;
    std::optional<QString> wholesalePriceText;

    bool isStructured() const { return unitOption.has_value(); }
    PosLineKey lineKey() const;
    // currencyId, else the product's.
    std::optional<qint64> effectiveCurrencyId() const;
    // The decimals a hand-set price keeps: 6 on a structured line, else 2.
    int priceDecimals() const { return isStructured() ? 6 : 2; }

    double unitPrice() const;
    double subtotal() const;
    QString unitName() const;
    double discountPercent() const;
    // The product's wholesale price on a wholesale line when it has one, else its price.
    std::optional<double> tierPrice() const;

    PosCartLine atTier(bool wholesaleTier) const;
    PosCartLine withQuantityDecimal(const QString& text) const;
    // A hand-set price: the override and its text, at priceDecimals().
    PosCartLine copyWith(double price) const;

    bool operator==(const PosCartLine&) const = default;
};

// Lines by key in insertion order. Carts hold tens of lines: lookups are linear.
class PosCartLines {
public:
    using Entry = std::pair<PosLineKey, PosCartLine>;

    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    bool contains(const PosLineKey& key) const { return indexOf(key) >= 0; }
    const PosCartLine* find(const PosLineKey& key) const;
    qsizetype indexOf(const PosLineKey& key) const;
    // Replaces in place under an existing key, else appends.
    void put(const PosLineKey& key, PosCartLine line);
    void remove(const PosLineKey& key);
    QList<PosLineKey> keys() const;

    const QList<Entry>& entries() const { return entries_; }
    const Entry& at(qsizetype i) const { return entries_.at(i); }
    QList<Entry>::const_iterator begin() const { return entries_.begin(); }
    QList<Entry>::const_iterator end() const { return entries_.end(); }

    bool operator==(const PosCartLines&) const = default;

private:
    QList<Entry> entries_;
};

// Totals per currency id, in the order of each currency's first line.
using CurrencyTotals = QList<std::pair<qint64, double>>;

struct PosCartState {
    PosCartLines lines;
    bool preparing = false;
    std::optional<QString> errorMessage;  // "unit_stale", "offline" or "prepare_failed"
    std::optional<qint64> activeListId;
    bool wholesale = false;

    qsizetype count() const { return lines.size(); }
    double qtyFor(qint64 productId) const;
    CurrencyTotals totalsByCurrency() const;
    double total() const;
    QMap<qint64, QString> currencyCodes() const;
    std::optional<QString> currencyCode() const;
    bool hasMixedCurrencies() const;
    bool hasStructuredLines() const;
    bool hasNegativeForecast() const;

    bool operator==(const PosCartState&) const = default;
};

// formatTradeMoney of the amount, a space and the code; no trailing space without a code.
QString cartMoney(double amount, const std::optional<QString>& currencyCode);
QString cartMoney(const QString& amount, const std::optional<QString>& currencyCode);

}  // namespace sales

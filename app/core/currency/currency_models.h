#pragma once
// The service's currency catalogue, a shop's currency settings, a party's visible currencies,
// and the rules that narrow the catalogue to what a shop or a counterparty uses. The readers
// are strict: a mistyped value fails the whole answer.
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

struct CurrencyInfo {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> code;
    std::optional<int> minorUnit;
    std::optional<QString> countryCode;

    static CurrencyInfo fromJson(const Json& object);
    // Flag, a space and the code; the name, or "#id", when there is no code.
    QString label() const;

    // Two entries are the same currency when their ids are.
    bool operator==(const CurrencyInfo& o) const { return id == o.id; }
};

// Two regional-indicator symbols for a two-letter country code; "" otherwise.
QString currencyFlagEmoji(const std::optional<QString>& countryCode);

struct ShopCurrencyOption {
    qint64 id = 0;
    QString code;
    QString name;
    bool enabled = false;
    bool isMain = false;
    std::optional<QString> countryCode;
    std::optional<int> minorUnit;

    static ShopCurrencyOption fromJson(const Json& object);
    bool operator==(const ShopCurrencyOption&) const = default;
};

struct ShopCurrencySettings {
    QList<ShopCurrencyOption> currencies;

    const ShopCurrencyOption* main() const;
    QList<qint64> enabledIds() const;
    // The answer of the shop's currencies: "data" must be an object.
    static ShopCurrencySettings fromJson(const Json& body);
    bool operator==(const ShopCurrencySettings&) const = default;
};

struct PartyCurrencies {
    QList<qint64> enabledCurrencyIds;

    static PartyCurrencies fromJson(const Json& body);
    bool operator==(const PartyCurrencies&) const = default;
};

// The catalogue answer: {"data": [...]} or a bare list.
QList<CurrencyInfo> currencyCatalogueFromJson(const Json& body);

// A list's numeric elements as integers (fractions cut off, others skipped); none when the
// value is not a list.
std::optional<QList<qint64>> currencyIdsFromJson(const Json& value);

namespace ShopCurrencies {
// The currencies among enabled or alwaysKept, in their order; all of them without enabled ids.
QList<CurrencyInfo> filter(const QList<CurrencyInfo>& currencies, const std::optional<QSet<qint64>>& enabled,
                           const QSet<qint64>& alwaysKept = {});
// A counterparty's currencies (plus the selected one) when it has any; else the shop's.
QList<CurrencyInfo> forParty(const QList<CurrencyInfo>& catalogue, const std::optional<QSet<qint64>>& shopEnabled,
                             const std::optional<QList<qint64>>& partyIds, std::optional<qint64> selectedId);
}  // namespace ShopCurrencies

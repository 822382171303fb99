#pragma once
// The changes of one product's prices (sale, cost, credit) with the old and new value, unit,
// currency, author and time, narrowed by type, currency and unit, loaded page by page.
#include "shared/models/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

struct PriceHistoryItem {
    QString priceType = QStringLiteral("sale");
    std::optional<double> oldPrice;
    std::optional<QString> oldPriceExact;
    std::optional<double> newPrice;
    std::optional<QString> newPriceExact;
    std::optional<QString> currencyCode;
    std::optional<QString> unitName;
    std::optional<QString> changedBy;
    std::optional<QDateTime> createdAt;

    bool isCost() const { return priceType == u"cost"; }
    // Throws ParseError when "id" is not a number.
    static PriceHistoryItem fromJson(const Json& o);
};

// "—" without a number; else the exact text as money of the currency and its code.
QString priceHistoryValue(const std::optional<double>& number, const std::optional<QString>& exact,
                          const std::optional<QString>& code);

// Done when the dialog closes.
QCoro::Task<> showPriceHistoryDialog(ProviderContainer& container, QWidget* context, qint64 productId, QString subtitle,
                                     bool creditEnabled);

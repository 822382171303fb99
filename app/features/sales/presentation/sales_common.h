#pragma once
// Helpers the point of sale, the checkout and the sales calculator share: the currency codes
// by id, the filter and reader of hand-typed amounts, and the client-choice dialog.
#include "core/state/provider.h"
#include "features/quick_transaction/quick_transaction_feature.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QValidator;
class QWidget;

namespace sales {

// Id -> code from the service's currency list, then the shop's (the shop's wins); currencies
// without a code are left out; a list still loading or failed counts as empty. Listen to it to
// follow the lists.
extern const Provider<QMap<qint64, QString>> salesCurrencyCodesProvider;
QMap<qint64, QString> currencyCodesOf(ProviderContainer& container);

// The one input filter of amount, price and quantity fields: digits, ".", "," and " " pass,
// every other typed or pasted character is dropped and the rest kept.
QValidator* decimalInputFormatter();

// Trimmed, spaces removed, every "," read as the decimal point; none when that is no number
// ("1.2.3", "1,234.5").
std::optional<double> parseDecimalInput(QStringView text);

// The client picker in a dialog over context: a client chosen from the recent ones or the
// search, or one made in its form; none when the dialog was closed.
QCoro::Task<std::optional<RecentClient>> showPickClientDialog(ProviderContainer& container, QWidget* context);

}  // namespace sales

#pragma once
// Helpers the point of sale, the checkout and the sales calculator share: the currency codes
// by id, the filter and reader of hand-typed amounts, and the client-choice dialog.
#include "core/state/provider.h"
#include "features/quick_transaction/quick_transaction_controller.h"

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

// The one input filter of amount, price and quantity fields: an edit with anything but digits,
// ".", "," and spaces is refused as a whole; parseDecimalInput refuses the rest.
QValidator* decimalInputFormatter();

// The typed number as format::readTypedAmount reads it (spaces group, "," or "." is the point):
// none when it is refused ("1.2.3", "1,234.5", "1e5", "-5", 16 whole digits).
std::optional<double> parseDecimalInput(QStringView text);
// Why parseDecimalInput refuses a text, for the line under its field, in the user's language;
// empty for a number, a blank text and a lone point (an amount still being typed).
QString decimalInputError(QStringView text);

// The client picker in a dialog over context: a client chosen from the recent ones or the
// search, or one made in its form; none when the dialog was closed.
QCoro::Task<std::optional<RecentClient>> showPickClientDialog(ProviderContainer& container, QWidget* context);

}  // namespace sales

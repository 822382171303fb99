#pragma once
// The quick debt/repayment dialog, opened from the sidebar's quick action and the debtors page:
// a client picked with the client picker, then the kind, the amount, the currency, a comment
// and an optional photo or voice note.
#include "core/state/provider.h"
#include "features/quick_transaction/quick_transaction_controller.h"
#include "features/quick_transaction/quick_transaction_feature.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ProviderContainer;
class QWidget;
struct RecentClient;

// The amount as typed, "," read as "." (format::readTypedAmount); none unless it is above 0.
std::optional<double> parseQuickAmount(const QString& text);

struct QuickTxChip {
    enum class Kind { full, half, lastDebt, average };
    Kind kind;
    double amount;
    bool operator==(const QuickTxChip&) const = default;
};
// The amounts offered for the client and kind, each amount once, first one kept.
QList<QuickTxChip> quickTxChips(const RecentClient& client, QuickTxType type);
// "To'liq: 150 000".
QString quickTxChipText(const QuickTxChip& chip);

// The file dialogs the form opens, so that a test can answer them.
struct QuickTxFilePickers {
    std::function<QCoro::Task<QStringList>(QWidget*)> image;
    std::function<QCoro::Task<std::optional<QString>>(QWidget*)> audio;
};
extern const Provider<QuickTxFilePickers> quickTxFilePickersProvider;

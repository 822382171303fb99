#include "features/quick_transaction/presentation/quick_transaction_dialog.h"

#include "router/placeholder_page.h"
#include "shared/l10n/l10n.h"

// The client picker and the amount form come with the client ledger; until then the dialog
// only says so, and nothing is saved.
QCoro::Task<bool> showQuickTransactionDialog(QWidget* context, ProviderContainer&) {
    co_await showPlaceholderDialog(context, l10n::tr(u"Быстрая операция", u"Tezkor amal"));
    co_return false;
}

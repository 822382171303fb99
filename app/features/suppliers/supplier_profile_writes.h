#pragma once
// The writes of a supplier's page, in the selected shop (0 without one): deleting the supplier,
// syncing its records, marking them seen, answering its entry request and setting or removing
// its preferred currency. Each reloads what it changed once the service took it; a refusal
// reloads nothing and carries the service's answer.
#include "core/network/api_result.h"
#include "core/shop/ledger_reloads.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;

struct SupplierProfileOutcome {
    enum class Status { done, skipped, refused };
    Status status = Status::done;
    std::optional<ApiFailure> failure;  // refused: the service's answer
    bool done() const { return status == Status::done; }
};

struct SupplierDeleteOutcome {
    SupplierProfileOutcome outcome;
    std::optional<QString> message;  // the service's own words on success, when it gave any
};

struct SupplierSyncOutcome {
    SupplierProfileOutcome outcome;
    std::optional<qint64> syncedCount;
};

// The list loads again.
QCoro::Task<SupplierDeleteOutcome> deleteSupplier(ProviderContainer& container, qint64 supplierId,
                                                  bool excludeFromStatistics);

// Everything the supplier's page shows loads again: reloadSupplierProfile.
QCoro::Task<SupplierSyncOutcome> syncSupplierTransactions(ProviderContainer& container, qint64 supplierId);

// Skipped without a shop or for supplier 0: nothing is sent. The answer is not read; the caller
// reloads the list when it still shows the supplier.
QCoro::Task<SupplierProfileOutcome> markSupplierTransactionsSeen(ProviderContainer& container, qint64 supplierId);

// The supplier's detail loads again (the request it carried is gone then).
QCoro::Task<SupplierProfileOutcome> answerSupplierEntryRequest(ProviderContainer& container, qint64 supplierId,
                                                               qint64 requestId, bool accept);

struct SupplierPreferredCurrencyChange {
    qint64 supplierId = 0;
    QString name;  // the card's, sent again: the service takes them with the currency
    QString phone;
    std::optional<QString> address;
    std::optional<qint64> currencyId;  // none: the preferred currency is removed
};
// The supplier's detail loads again; a page without a picked currency follows it.
QCoro::Task<SupplierProfileOutcome> setSupplierPreferredCurrency(ProviderContainer& container,
                                                                 SupplierPreferredCurrencyChange change);

// invalidateSupplierData, the supplier's reports and its orders.
void reloadSupplierProfile(const ReloadTarget& target, qint64 supplierId);

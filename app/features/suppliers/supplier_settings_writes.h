#pragma once
// The writes of a supplier's settings page, in the selected shop (0 without one). Each sends one
// setting alone; once the service took it, what shows the setting loads again, so the page shows
// the service's state rather than a copy. A refusal reloads nothing and carries the answer.
#include "features/suppliers/supplier_profile_writes.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

class ProviderContainer;

struct SupplierMultiBalanceChange {
    qint64 supplierId = 0;
    // The card's, sent again: the service takes them with the switch (empty when missing).
    QString name;
    QString phone;
    bool showMultiBalance = false;
};
// The supplier's detail and the list load again.
QCoro::Task<SupplierProfileOutcome> setSupplierMultiBalance(ProviderContainer& container,
                                                            SupplierMultiBalanceChange change);

enum class SupplierNotice { sms, push };
// The supplier's detail and the list load again.
QCoro::Task<SupplierProfileOutcome> setSupplierNotice(ProviderContainer& container, qint64 supplierId,
                                                      SupplierNotice notice, bool on);

enum class SupplierAutoAccept { debts, repayments };
// The supplier's detail and the list load again.
QCoro::Task<SupplierProfileOutcome> setSupplierAutoAccept(ProviderContainer& container, qint64 supplierId,
                                                          SupplierAutoAccept kind, bool on);

// The shop-wide switch by which every payment to a supplier becomes a cash register expense.
// The selected shop's information loads again.
QCoro::Task<SupplierProfileOutcome> setSupplierPaymentsToKassa(ProviderContainer& container, bool on);

/*
 * Turns the transactions of one employee into the texts and flags that the row delegate reads by
 * role. setHistory() replaces rows, currency and rights together, so a row's amount text and its
 * deletable flag always come from the same update.
 */
#include "features/employees/presentation/employee_transactions_model.h"

#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace employees {

void EmployeeTransactionsModel::setHistory(QString currencyCode, QList<EmployeeTransactionItem> items, bool canManage,
                                           bool canDeleteCash) {
    // Leaving before the reset spares the views: a reset would drop their selection even though
    // nothing changed.
    if (currencyCode == code_ && items == items_ && canManage == canManage_ && canDeleteCash == canDeleteCash_) return;
    beginResetModel();
    code_ = std::move(currencyCode);
    items_ = std::move(items);
    canManage_ = canManage;
    canDeleteCash_ = canDeleteCash;
    endResetModel();
}

bool EmployeeTransactionsModel::isDeletable(int row) const {
    if (row < 0 || row >= items_.size() || !canManage_) return false;
    // A row taken from the cash register needs both rights, any other row only canManage_.
    return !items_.at(row).deductFromCash || canDeleteCash_;
}

int EmployeeTransactionsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant EmployeeTransactionsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const EmployeeTransactionItem& t = items_.at(index.row());
    const bool income = t.type == EmployeeTransactionType::kirim;
    const auto orDash = [](const std::optional<QString>& s) {
        // A text of spaces counts as missing; any other is passed on untrimmed.
        return s && !s->trimmed().isEmpty() ? *s : format::missingValue();
    };
    switch (role) {
    case IncomeRole: return income;
    case Qt::DisplayRole:
    case TypeTextRole: return income ? l10n::tr(u"Приход", u"Kirim") : l10n::tr(u"Расход", u"Chiqim");
    // The sign comes from the type, not from the number: 50000 as kirim gives "+50 000 UZS".
    case AmountTextRole: return (income ? u"+"_s : u"-"_s) + format::formatMoney(t.amount, code_);
    case DescriptionRole: return orDash(t.description);
    case DeductedRole: return t.deductFromCash;
    case DateRole: return t.createdAt ? format::formatDateTime(*t.createdAt) : format::missingValue();
    case UserRole: return orDash(t.userName);
    case DeletableRole: return isDeletable(index.row());
    case TransactionIdRole: return t.transactionId;
    default: return {};
    }
}

}  // namespace employees

#include "features/suppliers/presentation/supplier_pick_list_model.h"

#include "features/client_profile/client_profile_texts.h"
#include "shared/format/money_format.h"

using namespace Qt::StringLiterals;

SupplierPickListModel::SupplierPickListModel(QObject* parent) : QAbstractListModel(parent) {}

void SupplierPickListModel::setRows(QList<SupplierListItem> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int SupplierPickListModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children; a valid parent has to give 0, or views would take the list for a
    // tree.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant SupplierPickListModel::data(const QModelIndex& index, int role) const {
    // An index out of range or of another model gives an empty value and does not reach rows_.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const SupplierListItem& s = rows_.at(index.row());
    const double balance = s.totalAmount.value_or(0);
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return s.name.value_or(u"—"_s);
    case PhoneRole: return formatClientPhone(s.phoneNumber);
    case BalanceRole: return balance;
    case BalanceTextRole: return format::formatMoney(balance, s.currencyCode.value_or(QString()));
    case Qt::AccessibleTextRole:
        return s.name.value_or(u"—"_s) + u", "_s + formatClientPhone(s.phoneNumber) + u", "_s +
               format::formatMoney(balance, s.currencyCode.value_or(QString()));
    default: return {};
    }
}

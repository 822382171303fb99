/*
 * Holds one list of entries and tells views the least that changed. setEntries() compares ids in
 * order to choose between an update in place and a swap of the rows; data() then answers from the
 * stored list, taking sign and text from the same isPositive().
 */
#include "features/cash_register/presentation/widgets/kassa_entries_list_model.h"

#include "shared/format/money_format.h"

#include <cmath>

using namespace Qt::StringLiterals;

KassaEntriesListModel::KassaEntriesListModel(bool incomes, QObject* parent)
    : QAbstractListModel(parent), incomes_(incomes) {}

void KassaEntriesListModel::setEntries(QList<KassaTransaction> entries) {
    const auto sameIds = [&] {
        if (entries.size() != entries_.size()) return false;
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries[i].id != entries_[i].id) return false;
        return true;
    };
    if (sameIds()) {
        // Equal entries send no signal, so the same page set again costs the views nothing.
        if (entries == entries_) return;
        entries_ = std::move(entries);
        if (!entries_.isEmpty()) emit dataChanged(index(0), index(int(entries_.size()) - 1));
        return;
    }
    // A swap is a removal and an insertion, not a reset. Each part is skipped when empty, since a
    // range from 0 to -1 is not valid.
    if (!entries_.isEmpty()) {
        beginRemoveRows({}, 0, int(entries_.size()) - 1);
        entries_.clear();
        endRemoveRows();
    }
    if (!entries.isEmpty()) {
        beginInsertRows({}, 0, int(entries.size()) - 1);
        entries_ = std::move(entries);
        endInsertRows();
    }
}

int KassaEntriesListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(entries_.size());
}

// The sign comes from the kind alone; abs() keeps a negative amount from adding a second minus.
QString KassaEntriesListModel::amountText(const KassaTransaction& entry) const {
    return (isPositive(entry) ? u"+"_s : u"-"_s) + format::formatMoney(std::abs(entry.amount), entry.currency);
}

QVariant KassaEntriesListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(entries_.size())) return {};
    const KassaTransaction& e = entries_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return e.category.isEmpty() ? u"—"_s : e.category;
    case IdRole: return e.id;
    case AmountTextRole: return amountText(e);
    case PositiveRole: return isPositive(e);
    default: return {};
    }
}

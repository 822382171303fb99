/*
 * Serves client rows to a list view, with roles for phone, highlight and formatted balances.
 * Replacing the rows resets the model, while moving the highlight signals just the rows it leaves
 * and enters.
 */
#include "features/quick_transaction/presentation/client_picker_list_model.h"

#include "shared/format/money_format.h"

#include <cmath>

int ClientPickerModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ClientPickerModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const RecentClient& c = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return c.name;
    case PhoneRole: return c.phoneNumber.value_or(QString());
    case HighlightedRole: return index.row() == highlighted_;
    case BalancesRole: {
        QStringList lines;
        for (const ClientTileAmount& a : clientTileAmounts(c)) lines << a.text;
        return lines;
    }
    default: return {};
    }
}

void ClientPickerModel::setRows(QList<RecentClient> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void ClientPickerModel::setHighlighted(int row) {
    if (row == highlighted_) return;
    const int old = highlighted_;
    highlighted_ = row;
    // The old row may lie past the end of a shorter list, so both are checked before signalling.
    for (int r : {old, row})
        if (r >= 0 && r < rows_.size()) emit dataChanged(index(r), index(r), {HighlightedRole});
}

QList<ClientTileAmount> clientTileAmounts(const RecentClient& client) {
    const QList<ClientBalance> all = client.allBalances();
    QList<ClientBalance> shown;
    // Amounts that round to 0.00 are left out: 0 UZS and -20 USD show just the USD line.
    for (const ClientBalance& b : all)
        if (std::fabs(b.amount) >= 0.005) shown.push_back(b);
    // When nothing is owed either way, the first balance still gives the tile a line, with sign 0.
    if (shown.isEmpty()) shown.push_back(all.first());
    QList<ClientTileAmount> out;
    for (const ClientBalance& b : shown) {
        const int sign = std::fabs(b.amount) < 0.005 ? 0 : (b.amount > 0 ? 1 : -1);
        out.push_back({format::formatMoney(b.amount, b.currencyCode, true), sign});
    }
    return out;
}

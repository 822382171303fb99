/*
 * Feeds the client list from two separate lists, the clients and the chosen ids, so a new
 * selection updates check marks without resetting the rows.
 */
#include "features/telegram_mailings/presentation/telegram_clients_model.h"

namespace mailings {

void TelegramClientsModel::setClients(QList<EligibleClient> clients) {
    // A reset makes views drop their current row and selection, so an equal list leaves the model
    // alone.
    if (clients == clients_) return;
    beginResetModel();
    clients_ = std::move(clients);
    endResetModel();
}

void TelegramClientsModel::setSelected(QList<qint64> selected) {
    selected_ = std::move(selected);
    // An empty list has no first or last row to report.
    if (!clients_.isEmpty()) emit dataChanged(index(0), index(int(clients_.size()) - 1), {Qt::CheckStateRole});
}

int TelegramClientsModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(clients_.size());
}

QVariant TelegramClientsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= clients_.size()) return {};
    const EligibleClient& c = clients_.at(index.row());
    if (role == Qt::DisplayRole) return c.name;
    if (role == Qt::ToolTipRole) return c.phoneNumber.value_or(QString());
    if (role == Qt::CheckStateRole) return selected_.contains(c.id) ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::AccessibleTextRole)
        return c.name + (c.phoneNumber ? QStringLiteral(", ") + *c.phoneNumber : QString());
    return {};
}

Qt::ItemFlags TelegramClientsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
}

}  // namespace mailings

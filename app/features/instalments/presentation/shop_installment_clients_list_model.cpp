/*
 * Keeps the rows of the current page and tells the views no more than they need to know about a
 * new one.
 */
#include "features/instalments/presentation/shop_installment_clients_list_model.h"

ShopInstallmentClientsListModel::ShopInstallmentClientsListModel(QObject* parent) : QAbstractListModel(parent) {}

void ShopInstallmentClientsListModel::setPage(QList<ShopInstallmentClient> rows, std::optional<QString> currencyCode) {
    const auto idsOf = [](const QList<ShopInstallmentClient>& list) {
        QList<qint64> ids;
        for (const ShopInstallmentClient& c : list) ids << c.clientId;
        return ids;
    };
    // Ids 3, 7 followed by 3, 7 with a new amount only repaint, so selection and scroll position
    // survive; 7, 3 counts as another list and resets the model.
    if (idsOf(rows) == idsOf(rows_)) {
        if (rows == rows_ && currencyCode == currencyCode_) return;
        rows_ = std::move(rows);
        currencyCode_ = std::move(currencyCode);
        // Two empty lists also have equal ids, and when only the currency differs there is no row
        // to report.
        if (!rows_.isEmpty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    currencyCode_ = std::move(currencyCode);
    endResetModel();
}

int ShopInstallmentClientsListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a row has no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ShopInstallmentClientsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const ShopInstallmentClient& c = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return c.name.value_or(QString());
    case ClientIdRole: return c.clientId;
    default: return {};
    }
}

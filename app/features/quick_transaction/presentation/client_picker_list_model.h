#pragma once
#include "features/quick_transaction/data/recent_client.h"

#include <QtCore/QAbstractListModel>

// The rows the picker shows, and which of them the keyboard points at.
class ClientPickerModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ClientRole = Qt::UserRole + 1, PhoneRole, BalancesRole, HighlightedRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QList<RecentClient>& rows() const { return rows_; }
    void setRows(QList<RecentClient> rows);
    // May lie past the rows: then no row looks highlighted.
    int highlighted() const { return highlighted_; }
    void setHighlighted(int row);

private:
    QList<RecentClient> rows_;
    int highlighted_ = 0;
};

// One balance as a row shows it.
struct ClientTileAmount {
    QString text;  // "-50 000 UZS"
    int sign = 0;  // -1 owes, 1 paid ahead, 0 nothing (muted)
};
// The balances worth showing (at least 0.005 either way), else the first one alone.
QList<ClientTileAmount> clientTileAmounts(const RecentClient& client);

#pragma once
// The clients connected to the bot as the compose dialog lists them, each with whether it is
// among the chosen ones (Qt::CheckStateRole).
#include "features/telegram_mailings/data/telegram_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

namespace mailings {

class TelegramClientsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setClients(QList<EligibleClient> clients);
    // Marks the rows whose id is chosen; the rows stay.
    void setSelected(QList<qint64> selected);
    const EligibleClient& at(int row) const { return clients_.at(row); }
    const QList<EligibleClient>& clients() const { return clients_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<EligibleClient> clients_;
    QList<qint64> selected_;
};

}  // namespace mailings

#pragma once
// One page of Telegram mailings for the page's table.
#include "features/telegram_mailings/data/telegram_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

namespace mailings {

class TelegramMailingsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // Another page replaces the rows.
    void setMailings(QList<TelegramMailing> mailings);
    const TelegramMailing& at(int row) const { return mailings_.at(row); }
    const QList<TelegramMailing>& mailings() const { return mailings_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<TelegramMailing> mailings_;
};

}  // namespace mailings

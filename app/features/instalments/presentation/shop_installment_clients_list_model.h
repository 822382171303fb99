#pragma once
// One page of the shop's clients with agreements, in the currency the page is in.
#include "features/instalments/data/instalment_models.h"

#include <QtCore/QAbstractListModel>

class ShopInstallmentClientsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ClientIdRole = Qt::UserRole + 1 };

    explicit ShopInstallmentClientsListModel(QObject* parent = nullptr);

    // The same clients (by id, in order) change in place; another list replaces the rows.
    void setPage(QList<ShopInstallmentClient> rows, std::optional<QString> currencyCode);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const ShopInstallmentClient& at(int row) const { return rows_.at(row); }
    const QList<ShopInstallmentClient>& rows() const { return rows_; }
    QString currencyCode() const { return currencyCode_.value_or(QString()); }

private:
    QList<ShopInstallmentClient> rows_;
    std::optional<QString> currencyCode_;
};

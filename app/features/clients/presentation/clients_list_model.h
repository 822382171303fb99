#pragma once
// The rows of one page of the clients directory, for the page's list view and its delegate.
#include "features/clients/data/client_models.h"

#include <QtCore/QAbstractListModel>

class ClientsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, PhoneRole, BalanceRole, AvatarRole };

    explicit ClientsListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // A page replaces the one shown (the pager moves page by page).
    void setRows(QList<ShopClient> rows);
    const QList<ShopClient>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The trimmed name, or "—".
    static QString shownName(const std::optional<QString>& name);
    // The first character (grapheme) of the trimmed name in upper case, or "?".
    static QString avatarLetter(const std::optional<QString>& name);

private:
    QList<ShopClient> rows_;
};

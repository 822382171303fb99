#pragma once
// The user's shops as the list gives them, with the selected one marked.
#include "core/shop/shop_models.h"

#include <QtCore/QAbstractListModel>

#include <optional>

class ShopListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, SelectedRole, AddressRole, CurrencyRole, UserTypeRole };

    explicit ShopListModel(QObject* parent = nullptr);

    // The same shops (by id, in order) change in place; another list replaces the rows.
    void setShops(QList<UserShop> shops);
    void setSelectedId(std::optional<qint64> id);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const UserShop& at(int row) const { return shops_.at(row); }
    const QList<UserShop>& shops() const { return shops_; }
    std::optional<qint64> selectedId() const { return selected_; }
    bool isSelected(const UserShop& shop) const { return selected_ == shop.id; }
    // The row of the shop with this id; -1 when it is not listed.
    int rowOf(qint64 id) const;

private:
    void changedAll();

    QList<UserShop> shops_;
    std::optional<qint64> selected_;
};

// "UZS · O'zbek so'mi", the code or the name alone, or empty without a currency.
QString shopCurrencyText(const std::optional<Currency>& currency);

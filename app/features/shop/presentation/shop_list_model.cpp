/*
 * Feeds a list view with shops and marks one of them by id. setShops compares the ids to choose
 * between an in-place change and a reset, and setSelectedId moves the mark without touching the
 * rows. The mark is kept as an id and not as a row, so it outlives a reset.
 */
#include "features/shop/presentation/shop_list_model.h"

#include "features/shop/shop_texts.h"

using namespace Qt::StringLiterals;

QString shopCurrencyText(const std::optional<Currency>& currency) {
    if (!currency) return QString();
    QStringList parts;
    if (currency->code && !currency->code->trimmed().isEmpty()) parts << currency->code->trimmed();
    if (currency->name && !currency->name->trimmed().isEmpty()) parts << currency->name->trimmed();
    return parts.join(u" · "_s);
}

ShopListModel::ShopListModel(QObject* parent) : QAbstractListModel(parent) {}

void ShopListModel::setShops(QList<UserShop> shops) {
    const auto idsOf = [](const QList<UserShop>& list) {
        QList<qint64> ids;
        for (const UserShop& s : list) ids << s.id;
        return ids;
    };
    // Ids 3, 4 followed by 3, 4 keep the rows, so a view keeps its current index; 4, 3 or a lone 4
    // goes on to the reset.
    if (idsOf(shops) == idsOf(shops_)) {
        if (shops == shops_) return;
        shops_ = std::move(shops);
        changedAll();
        return;
    }
    beginResetModel();
    shops_ = std::move(shops);
    endResetModel();
}

void ShopListModel::setSelectedId(std::optional<qint64> id) {
    if (id == selected_) return;
    selected_ = id;
    changedAll();
}

void ShopListModel::changedAll() {
    // An empty list has no valid first index to report, so nothing is emitted for it.
    if (!shops_.isEmpty()) emit dataChanged(index(0), index(int(shops_.size()) - 1));
}

int ShopListModel::rowOf(qint64 id) const {
    for (qsizetype i = 0; i < shops_.size(); ++i)
        if (shops_[i].id == id) return int(i);
    return -1;
}

// The list is flat: a valid parent is itself a row, and rows have no children.
int ShopListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shops_.size()); }

QVariant ShopListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shops_.size()) return {};
    const UserShop& s = shops_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return shop_texts::shopName(s.name, s.id);
    case IdRole: return s.id;
    case SelectedRole: return isSelected(s);
    case AddressRole: return s.address.value_or(QString());
    case CurrencyRole: return shopCurrencyText(s.currency);
    case UserTypeRole: return s.userType.value_or(QString());
    default: return {};
    }
}

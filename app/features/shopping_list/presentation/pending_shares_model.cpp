/*
 * Serves pending shares to a view as one flat row each. setShares() swaps in a whole new list
 * under a model reset, and data() then derives every role from the stored share on request, with
 * dates already formatted for drawing. canAnswer() holds the rule for whether a row can still be
 * answered, and CanAnswerRole passes it on.
 */
#include "features/shopping_list/presentation/pending_shares_model.h"

#include "shared/format/date_format.h"

#include <QtCore/QHash>

namespace shoppinglist {

void PendingSharesModel::setShares(QList<SupplierPendingShare> shares) {
    beginResetModel();
    shares_ = std::move(shares);
    endResetModel();
}

// A share with no quote status counts as empty text and can be answered. Lowering the case first
// makes "Accepted" and "ACCEPTED" both return false.
bool PendingSharesModel::canAnswer(const SupplierPendingShare& share) {
    return share.quoteStatus.value_or(QString()).toLower() != u"accepted";
}

int PendingSharesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shares_.size()); }

QVariant PendingSharesModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const SupplierPendingShare& s = shares_[index.row()];
    switch (role) {
    case Qt::DisplayRole: return s.name;
    case ShopNameRole: return s.shopName;
    case CreatedByRole: return s.createdBy;
    case ItemsCountRole: return s.itemsCount;
    case StatusRole: return s.status;
    // Needs the quote id as well as the status, while canAnswer() looks at the status alone.
    case QuoteStatusRole: return s.quoteId && s.quoteStatus ? *s.quoteStatus : QString();
    case DateRole: return format::formatDateTime(s.quoteUpdatedAt ? *s.quoteUpdatedAt : s.createdAt);
    case CanAnswerRole: return canAnswer(s);
    default: return {};
    }
}

QHash<int, QByteArray> PendingSharesModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    names.insert(ShopNameRole, "shopName");
    names.insert(CreatedByRole, "createdBy");
    names.insert(ItemsCountRole, "itemsCount");
    names.insert(StatusRole, "status");
    names.insert(QuoteStatusRole, "quoteStatus");
    names.insert(DateRole, "date");
    names.insert(CanAnswerRole, "canAnswer");
    return names;
}

}  // namespace shoppinglist

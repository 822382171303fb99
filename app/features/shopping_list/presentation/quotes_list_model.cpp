/*
 * Presents received quotes as flat rows for a table. setQuotes() replaces the whole list under a
 * model reset, and data() builds the text of each role from the stored quote when asked. Optional
 * fields fall back to empty text, which QuoteRowDelegate relies on to leave out the phone line.
 */
#include "features/shopping_list/presentation/quotes_list_model.h"

#include "shared/format/date_format.h"
#include "shared/format/money_format.h"

#include <QtCore/QHash>

namespace shoppinglist {

void QuotesListModel::setQuotes(QList<Quote> quotes) {
    beginResetModel();
    quotes_ = std::move(quotes);
    endResetModel();
}

int QuotesListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(quotes_.size()); }

QVariant QuotesListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Quote& q = quotes_[index.row()];
    switch (role) {
    case Qt::DisplayRole: return q.supplierName;
    case PhoneRole: return q.supplierPhone.value_or(QString());
    // Counted from the quote's own items and returned as text, not as a number.
    case ItemsCountRole: return QString::number(q.items.size());
    // A quote without a currency code passes an empty one to the formatter.
    case TotalRole: return format::formatMoney(q.totalAmount, q.currencyCode.value_or(QString()));
    case CreatedRole: return format::formatDateTime(q.createdAt);
    case StatusRole: return q.status;
    case IdRole: return q.id;
    default: return {};
    }
}

QHash<int, QByteArray> QuotesListModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    names.insert(PhoneRole, "phone");
    names.insert(ItemsCountRole, "itemsCount");
    names.insert(TotalRole, "total");
    names.insert(CreatedRole, "created");
    names.insert(StatusRole, "status");
    names.insert(IdRole, "quoteId");
    return names;
}

}  // namespace shoppinglist

/*
 * Serves category shares to a view as a flat, read-only list that is replaced only as a whole.
 */
#include "features/cash_register/presentation/widgets/kassa_category_list_model.h"

#include "shared/format/money_format.h"

KassaCategoryListModel::KassaCategoryListModel(QObject* parent) : QAbstractListModel(parent) {}

void KassaCategoryListModel::setRows(QList<KassaCategoryShare> rows, QString currency) {
    // Equal data causes no reset, so the view keeps its selection and scroll position.
    if (rows == rows_ && currency == currency_) return;
    beginResetModel();
    rows_ = std::move(rows);
    currency_ = std::move(currency);
    endResetModel();
}

int KassaCategoryListModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QString KassaCategoryListModel::amountText(const KassaCategoryShare& share) const {
    return format::formatMoney(share.amount, currency_);
}

QVariant KassaCategoryListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const KassaCategoryShare& s = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return s.name;
    // An invalid QVariant marks a share without a category.
    case IdRole: return s.categoryId ? QVariant(*s.categoryId) : QVariant();
    case AmountTextRole: return amountText(s);
    case PercentRole: return s.percent;
    default: return {};
    }
}

// 45 gives 0.45; 130 gives 1, so the bar stays in its track.
double kassaShareFill(int percent) { return std::clamp(percent, 0, 100) / 100.0; }

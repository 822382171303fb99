/*
 * Feeds the question list: the page filters the loaded entries with filtered(), then passes them
 * with the selected id to setItems(), which signals as little as it can.
 */
#include "features/faq/presentation/faq_list_model.h"

namespace faq {

// A flat list: rows have no children.
int FaqListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(items_.size()); }

QVariant FaqListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const FaqItem& item = items_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return item.question.value_or(QString());
    // Without the first check, an entry lacking an id would equal an absent selection and be drawn
    // as selected.
    case SelectedRole: return selected_.has_value() && item.id == selected_;
    case ViewsRole: return item.mobileViewCount.value_or(0);
    default: return {};
    }
}

void FaqListModel::setItems(QList<FaqItem> items, std::optional<qint64> selected) {
    // Same entries: only the selection is repainted. A reset would make the view lose its current
    // row.
    if (items == items_) {
        if (selected_ == selected) return;
        selected_ = selected;
        if (!items_.isEmpty()) emit dataChanged(index(0), index(int(items_.size()) - 1), {SelectedRole});
        return;
    }
    beginResetModel();
    items_ = std::move(items);
    selected_ = selected;
    endResetModel();
}

QList<FaqItem> FaqListModel::filtered(const QList<FaqItem>& all, const QString& query) {
    // Both sides are lower-cased, so " ОПЛАТА " finds "Оплата".
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return all;
    QList<FaqItem> out;
    for (const FaqItem& item : all)
        if (item.question.value_or(QString()).toLower().contains(q)) out.push_back(item);
    return out;
}

}  // namespace faq

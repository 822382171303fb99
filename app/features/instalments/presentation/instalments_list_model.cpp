/*
 * Holds one page of agreements and tells the view as little as possible about a new one: nothing,
 * changed rows, or a full reset.
 */
#include "features/instalments/presentation/instalments_list_model.h"

InstalmentsListModel::InstalmentsListModel(QObject* parent) : QAbstractListModel(parent) {}

void InstalmentsListModel::setRows(QList<Instalment> rows, QDate today) {
    const auto idsOf = [](const QList<Instalment>& list) {
        QList<qint64> ids;
        for (const Instalment& i : list) ids << i.id;
        return ids;
    };
    // Equal ids in equal order mean the same rows, so the view can keep its current row and scroll
    // position.
    if (idsOf(rows) == idsOf(rows_)) {
        // The day counts too, because a status can change with it while the agreements do not.
        if (rows == rows_ && today == today_) return;
        rows_ = std::move(rows);
        today_ = today;
        // An empty list has no last row to name: its index would be -1.
        if (!rows_.isEmpty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    today_ = today;
    endResetModel();
}

int InstalmentsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant InstalmentsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const Instalment& i = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return i.clientName.value_or(QString()).trimmed();
    case IdRole: return i.id;
    case StatusRole: return int(i.status(today_));
    default: return {};
    }
}

/*
 * Feeds product rows to a list view from one of two sources: a ready list, or a maker function
 * called for an index the first time that row is asked for. Each setRows overload drops the other
 * source inside a model reset, and whether make_ is set decides which one rowCount and rowAt use.
 * data and flags both go through rowAt, so asking a lazy row for its flags also makes it.
 */
#include "features/statistics/presentation/product_stat_rows_model.h"

#include "features/statistics/presentation/stats_format.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace stats {

std::optional<ProfitLine> profitLine(std::optional<double> profit, const std::optional<QString>& currencyCode) {
    if (!profit) return std::nullopt;
    const bool negative = *profit < 0;
    return ProfitLine{(negative ? u"\u2212"_s : u"+"_s) + statsMoney(currencyCode, std::abs(*profit)),
                      negative ? StatsTone::error : StatsTone::positive};
}

QString ProductStatRow::shownTitle() const { return title.isEmpty() ? u"—"_s : title; }

QString ProductStatRow::subline() const {
    QStringList parts;
    for (const std::optional<QString>& part : {code, detail})
        if (part && !part->isEmpty()) parts << *part;
    return parts.join(u" • "_s);
}

ProductStatRowsModel::ProductStatRowsModel(QObject* parent) : QAbstractListModel(parent) {}

void ProductStatRowsModel::setRows(QList<ProductStatRow> rows) {
    // An equal list causes no reset, so the view keeps its selection and scroll position. After
    // lazy rows rows_ is empty, so without the make_ test an empty new list would pass for equal
    // and leave the lazy rows in place.
    if (!make_ && rows == rows_) return;
    beginResetModel();
    make_ = nullptr;
    made_.clear();
    rows_ = std::move(rows);
    endResetModel();
}

void ProductStatRowsModel::setRows(int count, std::function<ProductStatRow(int)> make) {
    beginResetModel();
    rows_.clear();
    make_ = std::move(make);
    made_.assign(std::size_t(std::max(count, 0)), std::nullopt);
    endResetModel();
}

const ProductStatRow* ProductStatRowsModel::rowAt(int row) const {
    if (make_) {
        if (row < 0 || std::size_t(row) >= made_.size()) return nullptr;
        // made_ is mutable so that this const lookup can fill the slot. Its size is fixed until
        // the next setRows, which is how long a returned pointer stays valid.
        std::optional<ProductStatRow>& made = made_[std::size_t(row)];
        if (!made) made = make_(row);
        return &*made;
    }
    return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr;
}

int ProductStatRowsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return make_ ? int(made_.size()) : int(rows_.size());
}

QVariant ProductStatRowsModel::data(const QModelIndex& index, int role) const {
    const ProductStatRow* row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row) return {};
    switch (role) {
    case Qt::DisplayRole: return row->shownTitle();
    case RowRole: return QVariant::fromValue(*row);
    default: return {};
    }
}

Qt::ItemFlags ProductStatRowsModel::flags(const QModelIndex& index) const {
    const ProductStatRow* row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row) return Qt::NoItemFlags;
    return row->tappable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

}  // namespace stats

/*
 * Holds the chart's points in reverse order with a ready label for each. setPoints() replaces
 * everything inside one model reset, and data() then answers from the two lists, which share their
 * row numbers.
 */
#include "features/statistics/presentation/chart_points_model.h"

#include "features/statistics/presentation/chart_labels.h"
#include "shared/format/money_format.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace stats {

ChartPointsModel::ChartPointsModel(QObject* parent) : QAbstractListModel(parent) {}

void ChartPointsModel::setPoints(const QList<StatsChartPoint>& points, QDate today) {
    beginResetModel();
    points_ = points;
    // Reverses the model's own copy; the caller's list keeps its order.
    std::reverse(points_.begin(), points_.end());
    labels_.clear();
    labels_.reserve(points_.size());
    // Labels are built once per answer, after the reversal so that indexes match. They keep the
    // day passed in, so a new today needs another setPoints().
    for (const StatsChartPoint& p : points_) labels_ << chartDateLabel(p.date, today);
    endResetModel();
}

// A flat list: a valid parent is a row, and rows have no children.
int ChartPointsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(points_.size()); }

QVariant ChartPointsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= points_.size()) return {};
    const StatsChartPoint& p = points_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case DateLabelRole: return labels_[index.row()];
    case DebtRole: return p.debtAmount();
    case RepaymentRole: return p.repayments();
    case DebtTextRole: return format::formatMoney(p.debtAmount());
    case RepaymentTextRole: return format::formatMoney(p.repayments());
    default: return {};
    }
}

// The two text roles have no name here; C++ code asks for them by number.
QHash<int, QByteArray> ChartPointsModel::roleNames() const {
    return {{DateLabelRole, "dateLabel"}, {DebtRole, "debt"}, {RepaymentRole, "repayment"}};
}

}  // namespace stats

#pragma once
// The chart's points as a list, the last point first: each row's date label and its two amounts.
#include "features/statistics/data/statistics_models.h"

#include <QtCore/QAbstractListModel>

namespace stats {

class ChartPointsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { DateLabelRole = Qt::UserRole + 1, DebtRole, RepaymentRole, DebtTextRole, RepaymentTextRole };

    explicit ChartPointsModel(QObject* parent = nullptr);

    // A new answer replaces the rows.
    void setPoints(const QList<StatsChartPoint>& points, QDate today);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<StatsChartPoint> points_;  // reversed
    QStringList labels_;
};

}  // namespace stats

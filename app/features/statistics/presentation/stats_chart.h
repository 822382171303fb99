#pragma once
// The debt and repayment chart: one category per point in the service's order, debts and
// repayments side by side as columns with rounded tops, or as two smooth lines with round
// markers. Values read on a compact scale; clicking a point shows its label and figure.
#include "features/statistics/data/statistics_models.h"

#include <QtCharts/QChartView>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QPainterPath>

class QBarSeries;
class QCategoryAxis;
class QSplineSeries;
class QValueAxis;

namespace stats {

class StatsAxisLabelsItem;
class StatsBarsItem;
class StatsLinesItem;
class StatsChartTooltip;

// Round tick values from 0 to above high.
QList<double> statsChartTicks(double high);
// The natural cubic spline through the points, as Bezier segments.
QPainterPath statsSplinePath(const QList<QPointF>& knots);

class StatsChart : public QChartView {
    Q_OBJECT
public:
    explicit StatsChart(QWidget* parent = nullptr);

    void setData(const ChartStats& stats, bool lines, QDate today);
    bool lines() const { return lines_; }

    // The category labels' angle (0 or -45) and which of them show (every n-th).
    int labelsAngle() const { return angle_; }
    int labelStride() const { return stride_; }
    QCategoryAxis* valueAxis() const { return yAxis_; }
    QBarSeries* barSeries() const { return bars_; }
    QSplineSeries* debtLine() const { return debtLine_; }
    QSplineSeries* repaymentLine() const { return repaymentLine_; }
    StatsChartTooltip* tooltip() const { return tooltip_; }
    // The labels of the categories, in order.
    const QStringList& labels() const { return labels_; }
    // Where a point of a series (0 debts, 1 repayments) is drawn, in the view's coordinates: the
    // top of its column, or its marker.
    QPoint pointPosition(int index, int series) const;
    // The columns of one category, in the chart's coordinates (bars only).
    QRectF barRect(int index, int series) const;
    // Shows the tooltip of the point at a position of the view; false when none is there.
    bool showTooltipAt(QPoint at);
    // A point's drawn value: 0 debts, 1 repayments.
    double value(int index, int series) const { return valueOf(index, series); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class StatsAxisLabelsItem;
    friend class StatsBarsItem;
    friend class StatsLinesItem;
    void rebuild();
    void rebuildSeries();
    void applyColors();
    void fitLabels();
    int widestLabel() const;
    double valueOf(int index, int series) const;
    // A point of a line in the chart's coordinates.
    QPointF linePoint(int index, int series) const;

    ChartStats stats_;
    bool lines_ = false;
    QDate today_;
    QStringList labels_;
    QList<double> values_[2];  // debts, repayments
    int stride_ = 1;
    int angle_ = 0;
    QFont labelsFont_;
    QValueAxis* xAxis_ = nullptr;
    QCategoryAxis* yAxis_ = nullptr;
    QBarSeries* bars_ = nullptr;
    QSplineSeries* debtLine_ = nullptr;
    QSplineSeries* repaymentLine_ = nullptr;
    StatsBarsItem* barsItem_ = nullptr;
    StatsLinesItem* linesItem_ = nullptr;
    StatsAxisLabelsItem* labelsItem_ = nullptr;
    StatsChartTooltip* tooltip_ = nullptr;
};

// The chart's tooltip: white text on a dark plate with rounded corners.
class StatsChartTooltip : public QWidget {
    Q_OBJECT
public:
    explicit StatsChartTooltip(QWidget* parent = nullptr);
    void showLines(const QStringList& lines, QPoint at);
    const QStringList& lines() const { return lines_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList lines_;
};

}  // namespace stats

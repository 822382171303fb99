#pragma once
// The balance chart: each bucket's income as a column above the middle line and its expense
// below it, each scaled to the period's largest, and the running balance as a line read on a
// scale of its own at the right. Hovering or tapping a bucket shows its figures.
#include "features/cash_register/data/kassa_models.h"

#include <QtCharts/QChartView>

class KassaChartTooltip;
class QBarCategoryAxis;
class QCategoryAxis;
class QGraphicsLineItem;
class QValueAxis;

// "2024-03" -> "03.24", "2024-03-07" -> "07.03"; anything else as it is.
QString kassaShortDate(const QString& date);
// "2024-03" -> "03.2024", "2024-03-07" -> "07.03.2024"; a date that does not read as it is.
QString kassaTooltipDate(const QString& date);
// 950 -> "950", 1500 -> "1.5K", -2250000 -> "-2.25M".
QString kassaCompactNumber(double value);

// The largest income and expense of the buckets; one where the largest is not above 0.
struct KassaChartScale {
    double income = 1;
    double expense = 1;
    static KassaChartScale of(const QList<KassaTimelineBucket>& buckets);
};

// The bucket under the pointer: the first whose short date is label, else the one at position;
// -1 when that is outside the list.
int kassaBucketAt(const QList<KassaTimelineBucket>& buckets, const QString& label, int position);
// The date, then incomes, expenses (no sign), the net (signed) and the balance.
QStringList kassaBucketLines(const KassaTimelineBucket& bucket, const QString& currency);

// Tick values of a balance scale over [low, high]: round steps, the range widened to them.
QList<double> kassaBalanceTicks(double low, double high);

class KassaBalanceChart : public QChartView {
    Q_OBJECT
public:
    struct Shown {
        bool incomes = true;
        bool expenses = true;
        bool balance = true;
        bool operator==(const Shown&) const = default;
    };

    explicit KassaBalanceChart(QWidget* parent = nullptr);

    void setTimeline(const KassaTimeline& timeline, Shown shown);

    QBarCategoryAxis* categoryAxis() const { return xAxis_; }
    QValueAxis* valueAxis() const { return yAxis_; }
    QCategoryAxis* balanceAxis() const { return balanceAxis_; }
    // On the left: what the tallest income column and the deepest expense column stand for.
    QCategoryAxis* columnsAxis() const { return columnsAxis_; }
    KassaChartTooltip* tooltip() const { return tooltip_; }
    // The centre of a bucket's column in the view's coordinates.
    QPoint bucketCentre(int index) const;
    // The bucket the trackball is on; -1 when none.
    int trackedBucket() const { return tracked_; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void applyColors();
    void fitLabels();
    void track(QPoint at);
    void untrack();

    KassaTimeline timeline_;
    Shown shown_;
    QBarCategoryAxis* xAxis_ = nullptr;
    QValueAxis* yAxis_ = nullptr;
    QCategoryAxis* balanceAxis_ = nullptr;
    QCategoryAxis* columnsAxis_ = nullptr;
    QGraphicsLineItem* trackLine_ = nullptr;
    KassaChartTooltip* tooltip_ = nullptr;
    int tracked_ = -1;
};

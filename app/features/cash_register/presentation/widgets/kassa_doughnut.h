#pragma once
// The statistics' doughnut: one slice per category of the chart in the order received, sized by
// amount in the category's colour, with the number of transactions in the hole. A tap on a
// slice names it with its amount.
#include "features/cash_register/data/kassa_models.h"

#include <QtCharts/QChartView>

class KassaChartTooltip;
class QLabel;
class QPieSeries;
class QPieSlice;

class KassaDoughnut : public QChartView {
    Q_OBJECT
public:
    explicit KassaDoughnut(QWidget* parent = nullptr);

    // currency: the text after each amount in a slice's tooltip.
    void setChart(const KassaChart& chart, const QString& currency);

    QPieSeries* series() const { return series_; }
    QWidget* centre() const { return centre_; }
    QLabel* centreValue() const { return centreValue_; }
    KassaChartTooltip* tooltip() const { return tooltip_; }
    // A point inside a slice's ring, in the view's coordinates.
    QPoint slicePoint(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeCentre();
    void retranslate();
    void sliceTapped(QPieSlice* slice);

    QPieSeries* series_ = nullptr;
    QString currency_;
    QWidget* centre_ = nullptr;
    QLabel* centreCaption_ = nullptr;
    QLabel* centreValue_ = nullptr;
    KassaChartTooltip* tooltip_ = nullptr;
    QPoint lastPress_;
    bool sliceHit_ = false;
};

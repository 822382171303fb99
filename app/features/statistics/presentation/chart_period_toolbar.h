#pragma once
// The chart's period row: the format (year, month, week), the arrows moving whole periods, the
// period's label, the date-range picker and, while a range is set, its clear button.
#include "core/state/subscription.h"
#include "features/statistics/data/statistics_repository.h"
#include "features/statistics/presentation/chart_labels.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppButton;
class ProviderContainer;
class QLabel;
class QToolButton;

namespace stats {

class ChartPeriodToolbar : public QWidget {
    Q_OBJECT
public:
    explicit ChartPeriodToolbar(ProviderContainer& container, QWidget* parent = nullptr);

    static QString periodLabel(const ChartQuery& query) { return stats::periodLabel(query); }

    AppButton* formatButton(ChartFormat format) const { return formats_[int(format)]; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QLabel* label() const { return label_; }
    AppButton* rangeButton() const { return range_; }
    AppButton* clearButton() const { return clear_; }
    // The first and last day the picker offers.
    static QDate firstPickable() { return QDate(2020, 1, 1); }
    static QDate lastPickable(QDate today) { return QDate(today.year() + 1, 12, 31); }

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<void> pickRange(QPointer<ChartPeriodToolbar> self);
    void render();
    void retranslate();

    ProviderContainer& container_;
    AppButton* formats_[3] = {};
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QLabel* label_ = nullptr;
    AppButton* range_ = nullptr;
    AppButton* clear_ = nullptr;
    bool picking_ = false;
    Subscriptions subscriptions_;
};

}  // namespace stats

#pragma once
// The shop's debts and repayments of a period, page by page, under the period header with the
// period's totals.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

class AppButton;
class ProviderContainer;
class Spinner;

namespace stats {

class StatsListFrame;

// The period choice (today, week, month, all), then a spinner while the totals first load, or
// the debts given, the repayments, the net and, when the answer has one, the previous net.
class HisobHeader : public QWidget {
    Q_OBJECT
public:
    explicit HisobHeader(ProviderContainer& container, QWidget* parent = nullptr);

    AppButton* periodButton(int period) const { return periods_[period]; }
    Spinner* spinner() const { return spinner_; }
    QWidget* totals() const { return totals_; }
    QStringList totalsTexts() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& container_;
    AppButton* periods_[4] = {};
    Spinner* spinner_ = nullptr;
    QWidget* totals_ = nullptr;
    Subscriptions subscriptions_;
};

class StatsTransactionsTable : public QWidget {
    Q_OBJECT
public:
    explicit StatsTransactionsTable(ProviderContainer& container, QWidget* parent = nullptr);

    HisobHeader* header() const { return header_; }
    StatsListFrame* frame() const { return frame_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& container_;
    HisobHeader* header_ = nullptr;
    StatsListFrame* frame_ = nullptr;
    Subscriptions subscriptions_;
};

}  // namespace stats

#pragma once
// The summary line over a client list (debtors 0, creditors 1, instalments 3) and its items: a
// wrapping row of labelled amounts that takes no space while the client summary has no value.
#include "core/state/subscription.h"
#include "features/statistics/presentation/stats_list_parts.h"

#include <QtWidgets/QWidget>

class ProviderContainer;

namespace stats {

// One item: the label in its tone (muted without one) and, 8 after it, the value in that tone
// (the default text colour without one), 16 px bold when emphasised, else 14 px semi-bold.
class StatsSummaryItemView : public QWidget {
    Q_OBJECT
public:
    explicit StatsSummaryItemView(StatsSummaryItem item, bool small = false, QWidget* parent = nullptr);

    const StatsSummaryItem& item() const { return item_; }
    void setItem(StatsSummaryItem item);
    QColor labelColor() const;
    QColor valueColor() const;
    // The label, and the value after a blank when there is one.
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    QFont valueFont() const;

    StatsSummaryItem item_;
    bool small_;
};

// Lays items out in a wrapping row (spacing across, between lines), replacing what it held.
void setSummaryItems(QWidget* holder, const QList<StatsSummaryItem>& items, bool lastSmall = false);
QList<StatsSummaryItemView*> summaryItemViews(const QWidget* holder);

class StatsListSummary : public QWidget {
    Q_OBJECT
public:
    StatsListSummary(ProviderContainer& container, int kind, QWidget* parent = nullptr);

    int kind() const { return kind_; }
    QList<StatsSummaryItemView*> items() const { return summaryItemViews(this); }
    QStringList texts() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& container_;
    int kind_;
    QList<StatsSummaryItem> shown_;
    Subscriptions subscriptions_;
};

// The code the list summaries show: the balances' while they hold a value, else the debt and
// repayment sums', else none.
std::optional<QString> summaryCurrencyCode(ProviderContainer& container);

}  // namespace stats

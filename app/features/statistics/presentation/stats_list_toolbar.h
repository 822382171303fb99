#pragma once
// A client list's toolbar: the sort menu, the due-debt and overpayment chips, the amount-range
// chip with its dialog and, while anything is set, "Tozalash" with the count of what is.
#include "core/state/subscription.h"
#include "features/statistics/data/statistics_repository.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class AppButton;
class ProviderContainer;
class QComboBox;
class QLabel;

namespace stats {

class StatsListToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int sortWidth = 220;
    StatsListToolbar(ProviderContainer& container, StatsClientList list, QWidget* parent = nullptr);

    QComboBox* sortMenu() const { return sort_; }
    AppButton* dueChip() const { return due_; }
    AppButton* overpaymentChip() const { return overpayment_; }
    AppButton* rangeChip() const { return range_; }
    AppButton* clearButton() const { return clear_; }
    QLabel* clearBadge() const { return badge_; }
    QWidget* clearHolder() const { return clearHolder_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<void> pickRange(QPointer<StatsListToolbar> self);
    void update(const std::function<void(StatsDebtorsQuery&)>& change);
    void render();
    void rebuildSort(StatsDebtorSort sort);

    ProviderContainer& container_;
    StatsClientList list_;
    QComboBox* sort_ = nullptr;
    AppButton* due_ = nullptr;
    AppButton* overpayment_ = nullptr;
    AppButton* range_ = nullptr;
    QWidget* clearHolder_ = nullptr;
    AppButton* clear_ = nullptr;
    QLabel* badge_ = nullptr;
    bool picking_ = false;
    Subscriptions subscriptions_;
};

}  // namespace stats

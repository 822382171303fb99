#pragma once
// The balance history: every movement on the referral balance, a bonus in green with a plus and
// a charge in the error colour with a minus, and the balance itself among the header's actions.
#include "core/state/subscription.h"
#include "features/settings/data/profile_models.h"

#include <QtWidgets/QWidget>

class AsyncStack;
class ProviderContainer;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class TableHeaderRow;

namespace settings {

class CellRowsModel;
class EmptyHint;
class SectionScaffold;
struct CellRow;

CellRow balanceEntryRow(const BalanceEntry& entry);

class BalanceHistorySection : public QWidget {
    Q_OBJECT
public:
    explicit BalanceHistorySection(ProviderContainer& container, QWidget* parent = nullptr);
    ~BalanceHistorySection() override;

    SectionScaffold* scaffold() const { return scaffold_; }
    QToolButton* refreshButton() const { return refresh_; }
    // Hidden until the history is loaded.
    QLabel* totalLabel() const { return total_; }
    AsyncStack* body() const { return body_; }
    CellRowsModel* model() const { return model_; }
    EmptyHint* emptyHint() const { return empty_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showHistory();
    void retranslate();

    ProviderContainer& container_;
    SectionScaffold* scaffold_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QLabel* total_ = nullptr;
    TableHeaderRow* header_ = nullptr;
    AsyncStack* body_ = nullptr;
    QStackedWidget* content_ = nullptr;
    EmptyHint* empty_ = nullptr;
    QListView* list_ = nullptr;
    CellRowsModel* model_ = nullptr;
    Subscriptions subscriptions_;
};

}  // namespace settings

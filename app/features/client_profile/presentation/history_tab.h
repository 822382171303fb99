#pragma once
// The client's history of debts and repayments: the filter bar, the period summary, and one
// page of the service's history as a list (a sale and its payments in one row) or as a table
// with the running balance.
#include "core/state/notifier.h"
#include "core/state/subscription.h"
#include "features/client_profile/presentation/history_entries.h"
#include "features/client_profile/presentation/history_list_model.h"
#include "features/client_profile/presentation/history_row_delegate.h"
#include "features/client_profile/presentation/history_table_model.h"

#include <QtWidgets/QListView>
#include <QtWidgets/QWidget>

#include <optional>

class AppButton;
class DateField;
class ErrorView;
class PaginationBar;
class ProviderContainer;
class QComboBox;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;

// Whether the history shows as a table; one flag for every client, kept across runs.
class HistoryTableViewController : public Notifier<bool> {
public:
    static constexpr const char* storeKey = "client_profile.table_view";
    // Sets the flag, then stores it; a store that fails to write leaves the flag set for this run.
    void set(bool table);

protected:
    bool build(Ref ref) override;
};
extern const NotifierProvider<HistoryTableViewController> historyTableViewProvider;

// The summary of the shown period: income, expense and net per currency of the items.
class PeriodSummaryCard : public QWidget {
    Q_OBJECT
public:
    PeriodSummaryCard(const QList<HistoryItem>& items, const HistoryQuery& query, bool partial,
                      QWidget* parent = nullptr);
    // The lines as shown, top to bottom (for tests and the accessible text).
    QStringList lines() const { return lines_; }

private:
    QStringList lines_;
};

// The list view of the history: clicks go through the delegate's hit test.
class HistoryListView : public QListView {
    Q_OBJECT
public:
    explicit HistoryListView(QWidget* parent = nullptr);
    HistoryListModel* historyModel() const { return model_; }
    // What a click at a row's point does (the mouse handler and tests use it).
    void activateAt(int row, const QPoint& posInRow);
    QRect rowRect(int row) const { return visualRect(model_->index(row)); }

signals:
    void openItem(const HistoryItem& item);
    void closeDebt(const HistoryItem& item);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    HistoryListModel* model_;
    HistoryRowDelegate* delegate_;
};

class HistoryTab : public QWidget {
    Q_OBJECT
public:
    HistoryTab(ProviderContainer& container, qint64 clientId, QWidget* parent = nullptr);
    ~HistoryTab() override;

    HistoryListView* listView() const { return list_; }
    QTableView* tableView() const { return table_; }
    HistoryTableModel* tableModel() const { return tableModel_; }
    QStackedWidget* content() const { return stack_; }
    PeriodSummaryCard* periodSummary() const { return summary_; }
    PaginationBar* pager() const { return pager_; }
    QWidget* filterBar() const { return filters_; }
    QToolButton* tableToggle() const { return tableButton_; }
    QToolButton* listToggle() const { return listButton_; }
    QList<AppButton*> kindButtons() const { return kindButtons_; }
    AppButton* clearButton() const { return clear_; }
    QLabel* emptyLabel() const { return empty_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildFilters();
    void render();
    void renderFilters(const HistoryQuery& query);
    void retranslate();
    void apply(HistoryQuery query);
    void openDetails(const HistoryItem& item);
    void closeDebt(const HistoryItem& item);

    ProviderContainer& container_;
    qint64 clientId_;
    QWidget* filters_ = nullptr;
    DateField* from_ = nullptr;
    DateField* to_ = nullptr;
    QComboBox* currency_ = nullptr;
    QList<AppButton*> kindButtons_;
    AppButton* cancelled_ = nullptr;
    AppButton* clear_ = nullptr;
    QToolButton* listButton_ = nullptr;
    QToolButton* tableButton_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QVBoxLayout* summarySlot_ = nullptr;
    PeriodSummaryCard* summary_ = nullptr;
    QStackedWidget* headers_ = nullptr;
    QProgressBar* reloading_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* spinnerPage_ = nullptr;
    ErrorView* error_ = nullptr;
    QLabel* empty_ = nullptr;
    HistoryListView* list_ = nullptr;
    QTableView* table_ = nullptr;
    HistoryTableModel* tableModel_ = nullptr;
    QWidget* pagerLine_ = nullptr;
    PaginationBar* pager_ = nullptr;
    QList<QLabel*> listHeads_;
    QList<QLabel*> tableHeads_;
    bool renderingFilters_ = false;
    Subscriptions subscriptions_;
    Subscription summarySubscription_;
    std::optional<qint64> summaryCurrency_;
};

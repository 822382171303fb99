#pragma once
// The entries table of one kind over its loader's state: column titles, a progress strip while
// a held page reloads, the rows (model/view), "no data", a spinner or the error with retry, and
// the pager when there is more than one page. It keeps no state of its own beyond what it shows.
#include "core/state/async_value.h"
#include "features/cash_register/data/kassa_models.h"
#include "shared/widgets/card_frame.h"

class EmptyState;
class ErrorView;
class KassaEntriesListModel;
class KassaEntryRowDelegate;
class PaginationBar;
class ProgressLine;
class QListView;
class QStackedWidget;
class TableHeaderRow;

class KassaTransactionsTable : public CardFrame {
    Q_OBJECT
public:
    enum class Body { Loading, Error, Empty, Rows };

    explicit KassaTransactionsTable(bool incomes, QWidget* parent = nullptr);

    void setValue(const AsyncValue<KassaPage>& value);
    // With a bin on every row.
    void setDeletable(bool deletable);
    bool isDeletable() const;
    // Lower heads and rows, for a short window.
    void setCompact(bool compact);

    Body bodyState() const;
    QListView* list() const { return list_; }
    KassaEntriesListModel* model() const { return model_; }
    ErrorView* errorView() const { return errorView_; }
    PaginationBar* pager() const { return pager_; }
    ProgressLine* progress() const { return progress_; }
    TableHeaderRow* header() const { return header_; }

signals:
    void opened(const KassaTransaction& entry);
    void deleteRequested(const KassaTransaction& entry);
    void retryRequested();
    void pageRequested(int page);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void fitColumns();

    TableHeaderRow* header_ = nullptr;
    QWidget* headerSpacer_ = nullptr;
    ProgressLine* progress_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ErrorView* errorView_ = nullptr;
    EmptyState* empty_ = nullptr;
    QListView* list_ = nullptr;
    KassaEntriesListModel* model_ = nullptr;
    KassaEntryRowDelegate* delegate_ = nullptr;
    QWidget* pagerDivider_ = nullptr;
    PaginationBar* pager_ = nullptr;
};

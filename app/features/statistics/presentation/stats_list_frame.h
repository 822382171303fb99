#pragma once
// What the four client lists share under their own head: the column header, the 2 px slot that
// runs while a held page reloads, the body (the rows through a model and a delegate, the centred
// empty text, the full error view with a retry, or a spinner) and the pager, shown only when
// the last page is above 1. A row with a client opens the client's page.
#include "core/network/paginator.h"
#include "core/state/async_value.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/table_header_row.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class ProgressLine;
class ProviderContainer;
class QLabel;
class QListView;
class QStackedWidget;

namespace stats {

class StatsErrorView;
class StatsRowsModel;

// The pager of the statistics lists: first, previous, "current / last", next and last, at the
// right; a disabled button ignores taps.
class StatsPagination : public PaginationBar {
    Q_OBJECT
public:
    StatsPagination(Paginator paginator, std::function<void(int)> onPage, QWidget* parent = nullptr);
};

// Shares 4, 3, 3, 2, 3 and so on; the last column right-aligned.
struct StatsColumn {
    std::function<QString()> label;
    int share = 1;
};

class StatsListFrame : public QWidget {
    Q_OBJECT
public:
    StatsListFrame(ProviderContainer& container, QList<StatsColumn> columns, std::function<void()> retry,
                   std::function<void(int)> onPage, QWidget* parent = nullptr);

    // What a loader holds: rows (through the model, filled by the caller), the empty text, the
    // error or the spinner; the progress slot while a held value reloads.
    template <class T>
    void present(const AsyncValue<T>& value, bool hasRows, const QString& emptyText,
                 std::optional<Paginator> paginator) {
        const bool loaded = value.valueIf() != nullptr;
        showState(loaded, value.isLoading(), value.hasError() && !loaded ? std::optional(value.error()) : std::nullopt,
                  hasRows, emptyText, loaded ? paginator : std::nullopt);
    }

    StatsRowsModel* model() const { return model_; }
    TableHeaderRow* header() const { return header_; }
    ProgressLine* progress() const { return progress_; }
    QStackedWidget* body() const { return body_; }
    QListView* list() const { return list_; }
    QLabel* emptyLabel() const { return empty_; }
    StatsErrorView* errorView() const { return error_; }
    QWidget* spinnerHolder() const { return spinner_; }
    StatsPagination* pager() const { return pager_; }
    // Opens the row's client, when it has one.
    void openRow(int row);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showState(bool loaded, bool loading, std::optional<ApiFailure> failure, bool hasRows, const QString& emptyText,
                   std::optional<Paginator> paginator);
    void retranslate();

    ProviderContainer& container_;
    QList<StatsColumn> columns_;
    TableHeaderRow* header_ = nullptr;
    ProgressLine* progress_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* spinner_ = nullptr;
    StatsErrorView* error_ = nullptr;
    QLabel* empty_ = nullptr;
    QListView* list_ = nullptr;
    StatsRowsModel* model_ = nullptr;
    QWidget* pagerDivider_ = nullptr;
    StatsPagination* pager_ = nullptr;
};

}  // namespace stats

#pragma once
// The picker of a shop's client for an instalment agreement: a search over the shop's clients,
// loaded page by page as the list is scrolled to its end.
//
//   std::optional<ClientOption> chosen = co_await showClientPickerDialog(page, container);
#include "features/instalments/data/instalment_models.h"
#include "shared/widgets/debouncer.h"
#include "shared/widgets/dialog_plumbing.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppButton;
class ErrorView;
class InstalmentClientListModel;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

class InstalmentClientPicker : public DialogContent {
    Q_OBJECT
public:
    static constexpr qint64 searchDebounceMs = 400;
    // A further page is asked for once the list is scrolled this close to its end.
    static constexpr int loadMoreMargin = 120;
    static constexpr int contentWidth = 520;
    static constexpr int contentHeight = 560;

    explicit InstalmentClientPicker(ProviderContainer& container, QWidget* parent = nullptr);
    ~InstalmentClientPicker() override;

    // The choice once a row was clicked; none before (and after a cancel).
    std::shared_ptr<std::optional<ClientOption>> outcome() const { return outcome_; }

    int page() const { return page_; }
    int lastPage() const { return lastPage_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    bool isSearchPending() const { return debouncer_.isActive(); }

    QLabel* titleLabel() const { return title_; }
    QLineEdit* searchEdit() const { return search_; }
    QStackedWidget* resultArea() const { return area_; }
    ErrorView* errorView() const { return errorView_; }
    QWidget* spinnerPage() const { return spinner_; }
    QLabel* emptyLabel() const { return empty_; }
    QListView* listView() const { return list_; }
    InstalmentClientListModel* model() const { return model_; }
    AppButton* cancelButton() const { return cancel_; }

    // Loads page 1 afresh (reset) or the next page of the same search.
    void load(bool reset);
    // The next page, unless a load runs or the last page is shown.
    void loadMore();
    void choose(int row);

    QSize sizeHint() const override { return {contentWidth, contentHeight}; }
    QSize minimumSizeHint() const override { return {contentWidth, 240}; }
    // Always its own height, whatever the wrapped texts inside would ask for.
    bool hasHeightForWidth() const override { return false; }

protected:
    void retranslate() override;
    void showEvent(QShowEvent* event) override;
    void dialogClosed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> runLoad(int serial, int page, QString search, qint64 shopId);
    void render();
    void checkScroll();

    ProviderContainer& container_;
    Debouncer debouncer_;
    std::shared_ptr<std::optional<ClientOption>> outcome_ = std::make_shared<std::optional<ClientOption>>();
    int page_ = 1;
    int lastPage_ = 1;
    bool loading_ = false;
    std::optional<QString> error_;
    int serial_ = 0;
    bool started_ = false;
    bool closed_ = false;

    QLabel* title_ = nullptr;
    QLineEdit* search_ = nullptr;
    QStackedWidget* area_ = nullptr;
    ErrorView* errorView_ = nullptr;
    QWidget* spinner_ = nullptr;
    QLabel* empty_ = nullptr;
    QListView* list_ = nullptr;
    InstalmentClientListModel* model_ = nullptr;
    AppButton* cancel_ = nullptr;
};

// Opens the picker over context; null without an in-window layer.
InstalmentClientPicker* openClientPickerDialog(QWidget* context, ProviderContainer& container);
// The chosen client; none when the picker was closed without a choice (or there is no layer).
QCoro::Task<std::optional<ClientOption>> showClientPickerDialog(QWidget* context, ProviderContainer& container);

/*
 * Declares the widget with its accessors and the state that outlives a single call. The page holds
 * no copy of the query or the paginator: these stay in the container, and the fields are mostly
 * pointers to child widgets that the private methods update. Construction fills them, after which
 * showList and queryChanged keep them in step with the providers.
 */
#pragma once
// The page "/clients": the selected shop's clients page by page with a name search, the count,
// adding one client and importing many from a spreadsheet. A row opens the client's page.
#include "core/state/subscription.h"
#include "core/time/clock.h"

#include <qcoro/qcorotask.h>

#include <QtWidgets/QWidget>

class AppButton;
class ClientsListModel;
class ErrorView;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QListView;
class ProgressLine;
class QStackedWidget;
class QToolButton;
class Spinner;

class ClientsPage : public QWidget {
    Q_OBJECT
public:
    // Milliseconds without typing before the search is sent.
    static constexpr qint64 searchDebounceMs = 400;

    explicit ClientsPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~ClientsPage() override;

    // The accessors lend pointers to child widgets; the page's widget tree owns them, so callers
    // must not delete them.
    QLineEdit* searchField() const { return search_; }
    QListView* list() const { return list_; }
    ClientsListModel* model() const { return model_; }
    QLabel* countLabel() const { return count_; }
    QLabel* emptyLabel() const { return empty_; }
    ErrorView* errorView() const { return error_; }
    QWidget* pager() const { return pager_; }
    AppButton* addButton() const { return add_; }
    AppButton* importButton() const { return import_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showList();
    void searchChanged(const QString& text);
    void queryChanged();
    void openClient(qint64 id, const QVariant& name, const QVariant& phone);
    QCoro::Task<void> addClient();

    // Held by reference, so the container must outlive the page.
    ProviderContainer& container_;
    // Subscriptions and timer are members, so they are destroyed before the QWidget base deletes
    // the child widgets their callbacks use.
    Subscriptions subs_;
    Timer debounce_;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    AppButton* import_ = nullptr;
    AppButton* add_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* nameHeader_ = nullptr;
    QLabel* phoneHeader_ = nullptr;
    QLabel* balanceHeader_ = nullptr;
    ProgressLine* reloading_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QListView* list_ = nullptr;
    ClientsListModel* model_ = nullptr;
    QLabel* empty_ = nullptr;
    ErrorView* error_ = nullptr;
    Spinner* spinner_ = nullptr;
    QWidget* pagerLine_ = nullptr;
    QWidget* pager_ = nullptr;
    QToolButton* first_ = nullptr;
    QToolButton* previous_ = nullptr;
    QLabel* pageText_ = nullptr;
    QToolButton* next_ = nullptr;
    QToolButton* last_ = nullptr;
};

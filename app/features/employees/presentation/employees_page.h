#pragma once
// The selected shop's employees, page by page: the count, refresh and adding; a search and
// the salary-period chips; the table with each row's menu; the pager. A user who may not see
// employees gets a notice once his rights have loaded, and the list is not asked for.
#include "core/state/subscription.h"
#include "features/employees/data/employees_models.h"
#include "shared/widgets/debouncer.h"

#include <QtWidgets/QWidget>

#include <memory>

class AppButton;
class AsyncStack;
class EmptyState;
class PaginationBar;
class ProgressLine;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class TableHeaderRow;
class NoAccessView;

namespace employees {

class EmployeeRowDelegate;
class EmployeesListModel;

class EmployeesPage : public QWidget {
    Q_OBJECT
public:
    explicit EmployeesPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~EmployeesPage() override;

    static constexpr int searchDelayMs = 350;

    QListView* list() const { return list_; }
    EmployeesListModel* model() const { return model_; }
    // Opens the row's menu (edit, delete); nothing without the right to manage.
    void openRowMenu(int row);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildMain();
    void retranslate();
    void renderRights();
    void renderList();
    void renderQuery();
    void onSearchEdited(const QString& text);
    void clearSearch();
    void openRow(int row);
    void editRow(int row);
    void deleteRow(int row);

    ProviderContainer& container_;
    Subscriptions subscriptions_;
    Subscription listSubscription_;
    Debouncer search_;
    bool denied_ = false;
    bool canManage_ = false;
    QPoint lastRelease_;
    bool mouseActive_ = false;  // the last input on the list was the mouse

    QStackedWidget* stack_ = nullptr;
    QLabel* deniedTitle_ = nullptr;
    NoAccessView* noAccess_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    QToolButton* refresh_ = nullptr;
    AppButton* add_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QToolButton* clear_ = nullptr;
    QList<AppButton*> chips_;
    TableHeaderRow* header_ = nullptr;
    ProgressLine* progress_ = nullptr;
    AsyncStack* body_ = nullptr;
    QStackedWidget* content_ = nullptr;
    EmptyState* empty_ = nullptr;
    QListView* list_ = nullptr;
    EmployeesListModel* model_ = nullptr;
    EmployeeRowDelegate* delegate_ = nullptr;
    QWidget* pagerLine_ = nullptr;
    PaginationBar* pager_ = nullptr;
};

}  // namespace employees

#pragma once
// The selected shop's to-do list: the header with today's date, the share of done tasks and the
// refresh; the line to add a task; the card with the undone tasks, then the done ones. Without a
// selected shop only a spinner. The page keeps one state holder per shop ("todo-" + shop id): a
// change of shop closes it and loads the other shop's tasks.
#include "core/state/subscription.h"
#include "features/todo/bloc/todo_bloc.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class AppButton;
class EmptyState;
class ErrorView;
class ProviderContainer;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

namespace todo {

class TodoListModel;
class TodoProgressRing;
class TodoRowDelegate;

class TodoPage : public QWidget {
    Q_OBJECT
public:
    explicit TodoPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~TodoPage() override;

    // The holder in use and its key; none without a selected shop.
    TodoBloc* bloc() const { return bloc_.get(); }
    QString blocKey() const { return blocKey_; }
    QLineEdit* input() const { return input_; }
    QListView* list() const { return list_; }
    TodoListModel* model() const { return model_; }
    TodoProgressRing* ring() const { return ring_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildView();
    void retranslate();
    void onShop();
    void render();
    void add();
    QCoro::Task<void> edit(TodoItem task);
    QCoro::Task<void> remove(TodoItem task);
    void send(TodoEvent event);
    void toggleRow(int row);
    void editRow(int row);
    void deleteRow(int row);

    ProviderContainer& container_;
    Subscriptions subscriptions_;
    std::unique_ptr<TodoBloc> bloc_;
    QString blocKey_;
    std::optional<QString> shownError_;  // the previous state's error text

    QStackedWidget* stack_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* date_ = nullptr;
    QWidget* progress_ = nullptr;
    QLabel* doneLabel_ = nullptr;
    TodoProgressRing* ring_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QLineEdit* input_ = nullptr;
    AppButton* addButton_ = nullptr;
    QStackedWidget* card_ = nullptr;
    ErrorView* errorView_ = nullptr;
    EmptyState* empty_ = nullptr;
    QListView* list_ = nullptr;
    TodoListModel* model_ = nullptr;
    TodoRowDelegate* delegate_ = nullptr;
};

}  // namespace todo

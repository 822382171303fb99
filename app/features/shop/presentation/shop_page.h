#pragma once
// The shop page ("/shop"): the user's shops with the selected one marked, a tap selecting
// another, and the button that opens the create-shop form. The list's failure shows an error
// with a retry; an empty list invites the first shop.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

class AppButton;
class EmptyState;
class ErrorView;
class ProgressLine;
class ProviderContainer;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class ShopListModel;
class ShopRowDelegate;
class Spinner;

class ShopPage : public QWidget {
    Q_OBJECT
public:
    explicit ShopPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~ShopPage() override;

    // Makes the shop of that row the selected one.
    void selectRow(int row);
    void openCreateForm();

    QListView* list() const { return list_; }
    ShopListModel* model() const { return model_; }
    AppButton* addButton() const { return add_; }
    QToolButton* refreshButton() const { return refresh_; }
    ErrorView* errorView() const { return errorView_; }
    EmptyState* emptyState() const { return empty_; }
    ProgressLine* progress() const { return progress_; }
    QStackedWidget* body() const { return body_; }

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void render();

    ProviderContainer& container_;
    QLabel* title_ = nullptr;
    QLabel* hint_ = nullptr;
    AppButton* add_ = nullptr;
    QToolButton* refresh_ = nullptr;
    ProgressLine* progress_ = nullptr;
    QStackedWidget* body_ = nullptr;
    Spinner* loading_ = nullptr;
    ErrorView* errorView_ = nullptr;
    EmptyState* empty_ = nullptr;
    QListView* list_ = nullptr;
    ShopListModel* model_ = nullptr;
    ShopRowDelegate* delegate_ = nullptr;
    Subscriptions subscriptions_;
};

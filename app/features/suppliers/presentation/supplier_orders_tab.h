#pragma once
// The orders tab of a supplier's page: this shop's orders to the supplier shop, one page of the
// newest, with their status and, once the supplier fulfilled one, the way to receive it into the
// warehouse. A row opens the order's dialog.
#include "core/state/container.h"
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

#include <vector>

class AsyncStack;
class EmptyState;
class ProgressLine;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class SupplierOrdersListModel;
class TableHeaderRow;
struct UserOrder;
template <class T>
class AsyncValue;

class SupplierOrdersTab : public QWidget {
    Q_OBJECT
public:
    SupplierOrdersTab(ProviderContainer& container, qint64 supplierId, QWidget* parent = nullptr);
    ~SupplierOrdersTab() override;

    QLabel* title() const { return title_; }
    QToolButton* refreshButton() const { return refresh_; }
    AsyncStack* body() const { return body_; }
    EmptyState* emptyState() const { return empty_; }
    QListView* list() const { return list_; }
    SupplierOrdersListModel* model() const { return model_; }

    // The order's dialog; one that can be received gets the receive button.
    void openRow(int row);
    // Receives the order of the row, unless it is being received already.
    void receiveRow(int row);

protected:
    void changeEvent(QEvent* event) override;
    // The orders load while the tab is shown; hidden, nothing holds them.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void present(const AsyncValue<QList<UserOrder>>& value);
    void retranslate();
    void reload();
    void receive(const UserOrder& order);

    ProviderContainer& container_;
    qint64 supplierId_;
    QLabel* title_;
    QToolButton* refresh_;
    TableHeaderRow* header_;
    ProgressLine* progress_;
    AsyncStack* body_;
    QStackedWidget* content_;
    EmptyState* empty_;
    QListView* list_;
    SupplierOrdersListModel* model_;
    bool loadedOnce_ = false;
    std::vector<Subscription> subs_;
};

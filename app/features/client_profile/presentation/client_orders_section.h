#pragma once
// The client's open and recently closed catalogue orders, above the history, for owners and
// sellers who may handle orders: a card per order (the first page only) that accepts, rejects
// or completes it. Nothing at all is shown while there is nothing to show.
#include "core/state/subscription.h"
#include "features/client_profile/client_profile_controller.h"
#include "features/client_profile/client_profile_texts.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QScrollArea;
class QVBoxLayout;

StatusLabel orderStatusInfo(const std::optional<QString>& status);
// "name × quantity unit" per item, joined by ", ".
QString orderItemsText(const ClientOrder& order);
// The totals per currency joined by " + ", else the order's total.
QString orderTotalText(const ClientOrder& order);

// How a completed order was paid.
struct OrderFulfilment {
    QString paymentType;
    std::optional<QString> comment;  // trimmed; none when blank
};
// The payment dialog of the done action; none when cancelled or dismissed.
QCoro::Task<std::optional<OrderFulfilment>> showFulfilOrderDialog(QWidget* context);

class OrderCard : public QWidget {
    Q_OBJECT
public:
    OrderCard(ProviderContainer& container, qint64 clientId, ClientOrder order, QWidget* parent = nullptr);
    const ClientOrder& order() const { return order_; }
    bool isBusy() const { return busy_; }
    // The action buttons shown, by object name.
    QStringList actions() const;
    AppButton* button(const QString& name) const;
    QStringList texts() const;
    // "accepted", "rejected" or "fulfilled".
    void act(const QString& status);

private:
    static QCoro::Task<void> runAct(QPointer<OrderCard> self, QString status);
    void render();

    ProviderContainer& container_;
    qint64 clientId_;
    ClientOrder order_;
    bool busy_ = false;
    QWidget* spinner_ = nullptr;
    QHash<QString, AppButton*> buttons_;
};

class ClientOrdersSection : public QWidget {
    Q_OBJECT
public:
    ClientOrdersSection(ProviderContainer& container, qint64 clientId, QWidget* parent = nullptr);
    ~ClientOrdersSection() override;
    QList<OrderCard*> cards() const;
    QScrollArea* scroll() const { return scroll_; }

private:
    void render();

    ProviderContainer& container_;
    qint64 clientId_;
    QLabel* title_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* cardsHost_ = nullptr;
    QVBoxLayout* cardsColumn_ = nullptr;
    QList<ClientOrder> shownOrders_;
    Subscriptions subscriptions_;
    Subscription ordersSubscription_;
};

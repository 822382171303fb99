#pragma once
// The confirmations: what other businesses recorded about the user's shops and waits for a
// decision, with accepting all and clearing the selected shop's in one go, and the history of
// accepted, rejected or all of them page by page.
#include "core/state/subscription.h"
#include "features/transaction_confirmation/data/confirmation_models.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

struct ConfirmationInShop;
class AppButton;
class ConfirmationItemCard;
class EmptyState;
class ErrorView;
class PaginationBar;
class ProgressLine;
class ProviderContainer;
class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class Spinner;

// The cards in as many columns as the width allows, 12 px apart both ways. A card is kept while
// its confirmation stays the same; one whose status changed is built anew.
class ConfirmationGrid : public QWidget {
    Q_OBJECT
public:
    ConfirmationGrid(ProviderContainer& container, QWidget* parent = nullptr);

    static int columnsFor(int width);
    void setConfirmations(const QList<TransactionConfirmation>& items, bool showStatus);
    int columns() const { return columns_; }
    QList<ConfirmationItemCard*> cards() const { return cards_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    ProviderContainer& container_;
    QGridLayout* grid_;
    QList<ConfirmationItemCard*> cards_;
    bool showStatus_ = false;
    int columns_ = 1;
};

class ConfirmationsPage : public QWidget {
    Q_OBJECT
public:
    explicit ConfirmationsPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~ConfirmationsPage() override;

    QString tab() const { return tab_; }
    int historyPage() const { return page_; }
    bool isBusy() const { return busy_; }
    void selectTab(const QString& tab);
    void acceptAll();
    void clearAll();

    AppButton* acceptAllButton() const { return acceptAll_; }
    AppButton* clearAllButton() const { return clearAll_; }
    QToolButton* refreshButton() const { return refresh_; }
    AppButton* chip(const QString& tab) const { return chips_.value(tab); }
    ConfirmationGrid* grid() const { return grid_; }
    ErrorView* errorView() const { return error_; }
    EmptyState* emptyState() const { return empty_; }
    PaginationBar* pager() const { return pager_; }
    QStackedWidget* stack() const { return stack_; }
    QWidget* content() const { return content_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void watchHistory();
    void render();
    QCoro::Task<void> runAcceptAll(QList<ConfirmationInShop> items);
    QCoro::Task<void> runClearAll(qint64 shopId, int count);

    ProviderContainer& container_;
    QString tab_ = QStringLiteral("pending");
    int page_ = 1;
    bool busy_ = false;

    QLabel* title_ = nullptr;
    Spinner* busyMark_ = nullptr;
    AppButton* clearAll_ = nullptr;
    AppButton* acceptAll_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QHash<QString, AppButton*> chips_;
    ProgressLine* reloading_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* loading_ = nullptr;
    ErrorView* error_ = nullptr;
    EmptyState* empty_ = nullptr;
    QWidget* content_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    ConfirmationGrid* grid_ = nullptr;
    PaginationBar* pager_ = nullptr;
    Subscriptions subscriptions_;
    Subscription history_;
};

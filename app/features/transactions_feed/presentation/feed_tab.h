#pragma once
// One tab of the feed page: a spinner until the shop and the user's access to the source are
// known, the lock when the source is closed to the user, else the source's feed in the selected
// shop. Another shop builds another view with a feed of its own.
#include "core/state/subscription.h"
#include "features/transactions_feed/presentation/feed_tab_setup.h"

#include <QtWidgets/QWidget>

class NoAccessView;
class ProviderContainer;
class QStackedWidget;
class Spinner;

namespace feed {

class TransactionsFeedView;

// The lock and whom to ask for the source's right, at most 420 px wide.
class FeedNoAccess : public QWidget {
    Q_OBJECT
public:
    explicit FeedNoAccess(FeedSource source, QWidget* parent = nullptr);
    NoAccessView* notice() const { return notice_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    FeedSource source_;
    NoAccessView* notice_;
};

class FeedTab : public QWidget {
    Q_OBJECT
public:
    FeedTab(ProviderContainer& container, FeedSource source, FeedTabSetup setup, QWidget* parent = nullptr);
    ~FeedTab() override;

    FeedSource source() const { return source_; }
    const FeedTabSetup& setup() const { return setup_; }
    // The view shown, if any, and the key it was built under.
    TransactionsFeedView* view() const { return view_; }
    QString viewKey() const { return viewKey_; }
    FeedNoAccess* noAccess() const { return noAccess_; }
    Spinner* spinner() const { return spinner_; }
    QStackedWidget* stack() const { return stack_; }

private:
    void render();

    ProviderContainer& container_;
    FeedSource source_;
    FeedTabSetup setup_;
    QStackedWidget* stack_;
    Spinner* spinner_;
    FeedNoAccess* noAccess_;
    TransactionsFeedView* view_ = nullptr;
    QString viewKey_;
    Subscriptions subscriptions_;
};

}  // namespace feed

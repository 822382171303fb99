#pragma once
// "/transactions-feed": the feed of clients, suppliers and employees in three tabs. The page's
// direction reaches only its own source's tab; each tab is built when first shown and then kept.
#include "features/transactions_feed/transactions_feed_routes.h"

#include <QtWidgets/QWidget>

class PageTabBar;
class ProviderContainer;
class QLabel;
class QStackedWidget;

namespace feed {

class FeedTab;

class TransactionsFeedPage : public QWidget {
    Q_OBJECT
public:
    TransactionsFeedPage(ProviderContainer& container, FeedPageArgs args, QWidget* parent = nullptr);

    const FeedPageArgs& args() const { return args_; }
    PageTabBar* tabBar() const { return tabs_; }
    QLabel* title() const { return title_; }
    // The tab of a source, or null while it has not been shown yet.
    FeedTab* tab(FeedSource source) const { return built_[int(source)]; }
    FeedTab* currentTab() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showTab(int index);
    void retranslate();

    ProviderContainer& container_;
    FeedPageArgs args_;
    QLabel* title_;
    PageTabBar* tabs_;
    QStackedWidget* stack_;
    FeedTab* built_[3] = {};
};

}  // namespace feed

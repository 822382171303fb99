/*
 * Shows one of three pages for a feed source: a spinner, a notice about missing access, or the
 * feed itself. The selected shop and the access right are both watched, and each change runs
 * render(), which reads the two afresh and picks the page. The feed view is created only once a
 * shop is known and access is granted, and is kept for as long as its key stays the same.
 */
#include "features/transactions_feed/presentation/feed_tab.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "features/transactions_feed/presentation/transactions_feed_view.h"
#include "features/transactions_feed/transactions_feed_controller.h"
#include "features/transactions_feed/transactions_feed_texts.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/no_access_view.h"
#include "shared/widgets/spinner.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace feed {

namespace {
constexpr int feedNoAccessWidth = 420;
}

FeedNoAccess::FeedNoAccess(FeedSource source, QWidget* parent) : QWidget(parent), source_(source) {
    setObjectName(u"feedNoAccess"_s);
    auto* column = new QVBoxLayout(this);
    notice_ = new NoAccessView(this);
    notice_->setMaximumWidth(feedNoAccessWidth);
    column->addStretch(1);
    column->addLayout(centredRow(notice_, feedNoAccessWidth));
    column->addStretch(1);
    retranslate();
}

void FeedNoAccess::retranslate() { notice_->setTexts(FeedStrings::noAccess(), FeedStrings::askOwner(source_)); }

void FeedNoAccess::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

FeedTab::FeedTab(ProviderContainer& container, FeedSource source, FeedTabSetup setup, QWidget* parent)
    : QWidget(parent), container_(container), source_(source), setup_(std::move(setup)) {
    setObjectName(u"feedTab-"_s + feedSourceName(source));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    auto* loading = new QWidget(stack_);
    auto* loadingColumn = new QVBoxLayout(loading);
    spinner_ = new Spinner(36, 4, {}, loading);
    loadingColumn->addWidget(spinner_, 0, Qt::AlignCenter);
    // Has to be added first: render() reaches this page by index 0.
    stack_->addWidget(loading);
    noAccess_ = new FeedNoAccess(source_, stack_);
    stack_->addWidget(noAccess_);
    column->addWidget(stack_);

    subscriptions_ += container_.listen(selectedShopProvider, [this] { render(); });
    subscriptions_ += container_.listen(feedSourceAccessProvider(source_), [this] { render(); });
    // Picks the first page from the present values without waiting for a change.
    render();
}

// The listeners capture this, so they are dropped before any member is destroyed.
FeedTab::~FeedTab() { subscriptions_.clear(); }

void FeedTab::render() {
    const std::optional<UserShop> shop = container_.read(selectedShopProvider);
    const std::optional<bool> access = container_.read(feedSourceAccessProvider(source_));
    // An unset optional means not known yet, which is different from access being refused. An
    // existing view stays in the stack behind the spinner.
    if (!shop || !access) {
        stack_->setCurrentIndex(0);
        return;
    }
    if (!*access) {
        // The view is not deleted here either, so if access comes back for the same shop it
        // reappears as it was.
        stack_->setCurrentWidget(noAccess_);
        return;
    }
    const QString key = feedViewKey(source_, shop->id);
    // The key is made from the source and the shop's id, so another shop gets a new view while
    // other changes to the same shop, such as its currency, keep the present one.
    if (!view_ || key != viewKey_) {
        std::optional<int> shopCurrency;
        if (shop->currency) shopCurrency = int(shop->currency->id);
        auto* view =
            new TransactionsFeedView(container_, source_, shop->id, feedTabCurrency(setup_.currencyId, shopCurrency),
                                     setup_.direction, setup_.initialPeriod, stack_);
        view->setObjectName(key);
        stack_->addWidget(view);
        // The old view leaves the stack at once but is destroyed later from the event loop,
        // because render() may be running inside a listener call.
        if (view_) {
            stack_->removeWidget(view_);
            view_->deleteLater();
        }
        view_ = view;
        viewKey_ = key;
    }
    stack_->setCurrentWidget(view_);
}

}  // namespace feed

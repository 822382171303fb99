/*
 * Lays out a title, a tab bar and a stack with one place for each source. A place holds an empty
 * widget until its tab is first shown; showTab then puts a FeedTab there and keeps it, so later
 * switches only change the stack's index. The tab bar, the stack, built_ and the integer values of
 * FeedSource share one index, so their orders must agree.
 */
#include "features/transactions_feed/presentation/transactions_feed_page.h"

#include "features/transactions_feed/presentation/feed_tab.h"
#include "features/transactions_feed/transactions_feed_texts.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/page_fold.h"
#include "shared/widgets/page_tab_bar.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace feed {

TransactionsFeedPage::TransactionsFeedPage(ProviderContainer& container, FeedPageArgs args, QWidget* parent)
    : QWidget(parent), container_(container), args_(std::move(args)) {
    setObjectName(u"transactionsFeedPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    title_ = plainLabel(QString(), this);
    title_->setObjectName(u"feedTitle"_s);
    title_->setFont(theme::uiFont(24, QFont::DemiBold));
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(24);
    titleLine->addWidget(title_);
    titleLine->addStretch(1);
    column->addLayout(titleLine);
    tabs_ = new PageTabBar(u"feedTabs"_s, this);
    for (FeedSource source : allFeedSources) tabs_->addTab(FeedStrings::tab(source));
    column->addWidget(tabs_, 0, Qt::AlignLeft);
    stack_ = new QStackedWidget(this);
    for (int i = 0; i < 3; ++i) stack_->addWidget(new QWidget(stack_));
    column->addWidget(stack_, 1);

    tabs_->setCurrentIndex(int(args_.source));
    // Called directly because the signal is connected only below, and it would not come for a tab
    // that is already current.
    showTab(int(args_.source));
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { showTab(index); });
    // On a short window the tabs stand beside the title and the margins thin (the view folds
    // its own parts).
    new PageFold(this, [this, column, titleLine](bool folded) {
        column->setContentsMargins(folded ? 16 : 24, folded ? 8 : 20, folded ? 16 : 24, folded ? 8 : 20);
        column->setSpacing(folded ? 6 : 12);
        title_->setFont(theme::uiFont(folded ? 20 : 24, QFont::DemiBold));
        // The bar leaves one layout before it joins the other; index 1 is right after the title in
        // the line, and between title line and stack in the column.
        if (folded) {
            column->removeWidget(tabs_);
            titleLine->insertWidget(1, tabs_, 0, Qt::AlignBottom);
        } else {
            titleLine->removeWidget(tabs_);
            column->insertWidget(1, tabs_, 0, Qt::AlignLeft);
        }
    });
    retranslate();
}

// showTab moves the stack only once built_ holds the tab, so the current index leads to a built
// one.
FeedTab* TransactionsFeedPage::currentTab() const { return built_[stack_->currentIndex()]; }

void TransactionsFeedPage::showTab(int index) {
    // QTabBar signals -1 when no tab is current, and that must not index built_.
    if (index < 0 || index >= 3) return;
    if (!built_[index]) {
        const auto source = FeedSource(index);
        auto* tab = new FeedTab(container_, source,
                                feedTabSetup(source, args_.source, args_.direction, args_.currencyId), stack_);
        QWidget* standIn = stack_->widget(index);
        stack_->insertWidget(index, tab);
        stack_->removeWidget(standIn);
        standIn->deleteLater();
        built_[index] = tab;
    }
    stack_->setCurrentIndex(index);
}

void TransactionsFeedPage::retranslate() {
    title_->setText(FeedStrings::title());
    for (FeedSource source : allFeedSources) tabs_->setTabText(int(source), FeedStrings::tab(source));
}

void TransactionsFeedPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

}  // namespace feed

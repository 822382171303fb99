/*
 * Lays out one feed and keeps it in step with its controller's state. User input goes one way:
 * cards, currency box, period chips, refresh button and table call the controller, and none of
 * them changes the screen by itself. The way back is a listener on the feed's provider that calls
 * render(), which reads the whole state again and sets each part from it. The key made in the
 * constructor selects that provider and never changes. A second listener refills the currency box
 * when the list of currencies arrives.
 */
#include "features/transactions_feed/presentation/transactions_feed_view.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/transactions_feed/presentation/feed_item_tap.h"
#include "features/transactions_feed/presentation/feed_period_selector.h"
#include "features/transactions_feed/presentation/feed_row_delegate.h"
#include "features/transactions_feed/presentation/feed_summary_cards.h"
#include "features/transactions_feed/presentation/feed_table_list.h"
#include "features/transactions_feed/transactions_feed_texts.h"
#include "router/navigator.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/page_fold.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace feed {

namespace {
constexpr char16_t feedPaymentsGlyph = 0xef63;  // payments
constexpr int feedCurrencyWidth = 170;

// An empty code or name counts as missing. A currency 3 with neither is shown as "3", so an entry
// is never blank.
QString feedCurrencyLabel(const Currency& c) {
    if (c.code && !c.code->isEmpty()) return *c.code;
    if (c.name && !c.name->isEmpty()) return *c.name;
    return QString::number(c.id);
}
}  // namespace

// The widgets come first, then the two listeners, and retranslate() last, because it sets the
// texts and ends in the first render(), which touches nearly each widget made here.
TransactionsFeedView::TransactionsFeedView(ProviderContainer& container, FeedSource source, qint64 shopId,
                                           int currencyId, std::optional<QString> initialDirection,
                                           FeedPeriod initialPeriod, QWidget* parent)
    : QWidget(parent),
      container_(container),
      key_{currencyId, std::move(initialDirection), initialPeriod, shopId, source} {
    setObjectName(u"transactionsFeedView"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    // The card reports just the direction it stands for. Whether that sets or clears the filter is
    // up to the controller: kirim pressed while kirim is active goes back to both.
    cards_ = new FeedSummaryCards(
        [this](QString direction) { spawn(controller().toggleDirection(std::move(direction)), this); }, this);
    top->addWidget(cards_);
    top->addStretch(1);
    currencyBox_ = new QWidget(this);
    currencyBox_->setObjectName(u"feedCurrencyBox"_s);
    auto* currencyRow = new QHBoxLayout(currencyBox_);
    currencyRow->setContentsMargins(0, 0, 0, 0);
    currencyRow->setSpacing(6);
    currency_ = new QComboBox(currencyBox_);
    currency_->setObjectName(u"feedCurrency"_s);
    currency_->setFixedWidth(feedCurrencyWidth);
    currencyRow->addWidget(currency_);
    // activated is emitted for a user's choice and not for setCurrentIndex(), so refilling the box
    // in renderCurrencies() cannot start a load.
    connect(currency_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = currency_->itemData(index);
        // An index without an entry yields an invalid variant and is ignored.
        if (id.isValid()) spawn(controller().setCurrency(id.toInt()), this);
    });
    top->addWidget(currencyBox_, 0, Qt::AlignVCenter);
    column->addLayout(top);

    auto* periodRow = new QHBoxLayout;
    periodRow->setSpacing(12);
    periods_ = new FeedPeriodSelector(
        container_,
        [this](FeedPeriod period, std::optional<FeedDateRange> range) {
            spawn(controller().setPeriod(period, std::move(range)), this);
        },
        this);
    periodRow->addWidget(periods_, 1);
    refresh_ = iconButton(icons::refresh, u"feedRefresh"_s, this);
    connect(refresh_, &QToolButton::clicked, this, [this] { spawn(controller().load(), this); });
    periodRow->addWidget(refresh_, 0, Qt::AlignTop);
    column->addLayout(periodRow);

    auto* card = new CardFrame(this);
    card->setObjectName(u"feedTableCard"_s);
    card->setPadding(0);
    card->body()->setSpacing(0);
    // The heads start empty, as retranslate() fills them in. The extra margin on the right matches
    // the chevron's width, and label 4 is the amount, the one column aligned to the right.
    QList<TableHeaderRow::Column> heads;
    for (int flex : feedColumnFlex) heads << TableHeaderRow::Column{QString(), flex};
    header_ = new TableHeaderRow(heads, {feedSidePadding, 10, feedSidePadding + feedChevronWidth, 10}, card);
    header_->label(4)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    card->body()->addWidget(header_);
    card->body()->addWidget(dividerLine(card));
    // The strip keeps its room while hidden, so the rows do not jump when it shows.
    progress_ = new ProgressLine(2, card);
    progress_->setObjectName(u"feedProgress"_s);
    QSizePolicy keep = progress_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keep);
    progress_->setFixedHeight(2);
    progress_->hide();
    card->body()->addWidget(progress_);

    // The loading page has to be added first: render() picks it by index 0, while the other pages
    // are picked by pointer.
    body_ = new QStackedWidget(card);
    auto* loading = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loading);
    spinner_ = new Spinner(36, 4, {}, loading);
    loadingColumn->addWidget(spinner_, 0, Qt::AlignCenter);
    body_->addWidget(loading);
    error_ = new ErrorView(
        QString(), [this] { spawn(controller().load(), this); }, body_);
    body_->addWidget(error_);
    empty_ = plainLabel(u"hint"_s, body_, true);
    empty_->setObjectName(u"feedEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    body_->addWidget(empty_);
    // The table is given three callbacks: whether a row can be tapped, the tap itself, and the
    // request for the next page.
    table_ = new FeedTableList([this](const FeedItem& item, bool expense) { return rowTappable(item, expense); },
                               [this](const FeedItem& item, bool expense) { tapRow(item, expense); },
                               [this] { spawn(controller().loadMore(), this); }, body_);
    body_->addWidget(table_);
    card->body()->addWidget(body_, 1);
    column->addWidget(card, 1);

    // Folded with the page it lies in on a short window: closer parts, lower cards and rows, and
    // refresh beside the currency, so that the period chips keep to one line.
    PageFold::withPageOf(this, u"transactionsFeedPage", [this, column, top, periodRow](bool folded) {
        column->setSpacing(folded ? 6 : 14);
        if (folded) {
            // The button is taken out of one row before it joins the other, as a widget belongs to
            // one layout at a time.
            periodRow->removeWidget(refresh_);
            top->addWidget(refresh_, 0, Qt::AlignVCenter);
        } else {
            top->removeWidget(refresh_);
            periodRow->addWidget(refresh_, 0, Qt::AlignTop);
        }
        for (FeedSummaryCard* c : cards_->findChildren<FeedSummaryCard*>())
            c->setFixedHeight(folded ? 54 : c->sizeHint().height());
        header_->layout()->setContentsMargins(feedSidePadding, folded ? 5 : 10, feedSidePadding + feedChevronWidth,
                                              folded ? 5 : 10);
        // The list keeps the row heights it has measured, so after the delegate changes its height
        // the items have to be laid out again, or the old heights would stay.
        if (auto* rows = qobject_cast<FeedRowDelegate*>(table_->view()->itemDelegate())) rows->setCompact(folded);
        table_->view()->doItemsLayout();
    });

    // The key is the same one that state() and controller() use, so the listener, the reads and
    // the commands all meet at one provider.
    subscriptions_ += container_.listen(feedProvider(key_), [this] { render(); });
    subscriptions_ += container_.listen(currenciesProvider, [this] { renderCurrencies(); });
    retranslate();
}

// Both callbacks use this view, so they are cut off before its members and child widgets are
// destroyed.
TransactionsFeedView::~TransactionsFeedView() { subscriptions_.clear(); }

// Read afresh on each call. The view keeps no copy of the state that could fall behind.
FeedState TransactionsFeedView::state() const { return container_.read(feedProvider(key_)); }

FeedController& TransactionsFeedView::controller() const { return container_.notifier(feedProvider(key_)); }

// Asks the same function as tapRow(), so a row that looks tappable and a row that reacts are the
// same. For a client's feed an expense leads to its receipt and an income to nothing.
bool TransactionsFeedView::rowTappable(const FeedItem& item, bool expense) const {
    return feedItemTap(key_.source, item, expense).kind != FeedTapAction::Kind::none;
}

// A receipt is a move of the navigator and is over at once. A supplier's record is opened by a
// coroutine, because its outcome decides whether the feed reloads.
void TransactionsFeedView::tapRow(const FeedItem& item, bool expense) {
    const FeedTapAction action = feedItemTap(key_.source, item, expense);
    switch (action.kind) {
    case FeedTapAction::Kind::none: return;
    case FeedTapAction::Kind::receipt: container_.read(navigatorProvider).push(action.location); return;
    case FeedTapAction::Kind::supplierDetail:
        spawn(openSupplierRecord(this, action.supplierId, action.transactionId), this);
        return;
    }
}

// Static and holding a QPointer, because the view may be destroyed while the record is open, and a
// member coroutine would then resume on a dead object.
QCoro::Task<void> TransactionsFeedView::openSupplierRecord(QPointer<TransactionsFeedView> self, qint64 supplierId,
                                                           qint64 transactionId) {
    // The opener is copied into the coroutine's frame, so it lives through the wait. An empty one
    // ends the tap with no effect. Up to the co_await self needs no check, as the coroutine starts
    // running inside tapRow().
    const FeedSupplierDetailOpener open = self->container_.read(feedSupplierDetailProvider);
    if (!open) co_return;
    auto opening = open(self, self->container_, supplierId, transactionId);
    const bool changed = co_await std::move(opening);
    // A changed record changes the rows and the totals.
    if (changed && self) co_await self->controller().load();
}

// May be called at any time and any number of times, since it works from the current state and not
// from what changed.
void TransactionsFeedView::render() {
    const FeedState s = state();
    cards_->setSummary(s.summary, s.direction);
    periods_->setPeriod(s.period, s.range);
    refresh_->setEnabled(!s.isLoading);
    // The selected currency is part of the feed's state, so the box has to follow a change here as
    // well as a change of the list.
    renderCurrencies();

    // Rows win over the other states. During a reload they stay visible under the progress strip,
    // and if it fails with rows still held the error shows up as a toast alone. Spinner, error and
    // empty text are for a feed without rows.
    const bool rows = !s.items.isEmpty();
    progress_->setVisible(s.isLoading && rows);
    if (rows) {
        table_->setFeed(s.items, s.direction, s.hasMore, s.isLoadingMore);
        body_->setCurrentWidget(table_);
    } else {
        // The hidden table is emptied too, so that old rows do not flash up when it is shown
        // again.
        table_->setFeed({}, s.direction, false, false);
        if (s.isLoading) {
            body_->setCurrentIndex(0);
        } else if (s.errorMessage) {
            error_->setMessage(*s.errorMessage);
            body_->setCurrentWidget(error_);
        } else {
            empty_->setText(FeedStrings::empty(s.direction));
            body_->setCurrentWidget(empty_);
        }
    }

    // Each new message once; every load clears it first, so a repeated failure shows again.
    const std::optional<QString> message = s.errorMessage && !s.errorMessage->isEmpty() ? s.errorMessage : std::nullopt;
    // render() also runs for changes that have nothing to do with the error, so the last message
    // is remembered. Two renders with the same message give one toast; message, none, message
    // gives two.
    if (message && message != shownError_) showError(this, *message);
    shownError_ = message;
}

// While the list is loading or has failed it counts as empty, which hides the box. One currency
// hides it as well, as there is nothing to choose.
void TransactionsFeedView::renderCurrencies() {
    const QList<Currency> all = container_.read(currenciesProvider).valueOr({});
    currencyBox_->setVisible(all.size() > 1);
    const int current = state().currencyId;
    // Clearing and filling move the current index several times. The blocker keeps the box silent
    // until this function returns.
    const QSignalBlocker quiet(currency_);
    currency_->clear();
    int selected = -1;
    const QIcon icon = glyphIcon(feedPaymentsGlyph, AppTheme::colors().secondaryText, 18);
    for (const Currency& c : all) {
        if (c.id == current) selected = currency_->count();
        currency_->addItem(icon, feedCurrencyLabel(c), QVariant::fromValue(int(c.id)));
    }
    // Always set, even to -1: a combo box selects the first entry added to it, so a feed whose
    // currency is not in the list would otherwise appear to be in the first one. At -1 the
    // placeholder is shown.
    currency_->setCurrentIndex(selected);
}

// Ends in render() because the empty text depends on the language as well as on the state.
void TransactionsFeedView::retranslate() {
    header_->setLabels({FeedStrings::date(), FeedStrings::name(), FeedStrings::createdBy(), FeedStrings::comment(),
                        FeedStrings::amount()});
    refresh_->setToolTip(FeedStrings::refresh());
    currency_->setPlaceholderText(FeedStrings::currency());
    currency_->setToolTip(FeedStrings::currency());
    render();
}

void TransactionsFeedView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

}  // namespace feed

/*
 * Shows feed rows in a list view and asks for the next page through a callback. setFeed keeps the
 * paging flags and hands the rows to the model; scroll bar changes and a check queued after a
 * paint lead to maybeLoadMore, which reads those flags. An activated row goes through open, which
 * asks the tappable predicate before it reports a tap.
 */
#include "features/transactions_feed/presentation/feed_table_list.h"

#include "features/transactions_feed/presentation/feed_row_delegate.h"
#include "features/transactions_feed/presentation/feed_table_model.h"
#include "shared/widgets/row_list_view.h"

#include <QtCore/QEvent>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace feed {

FeedTableList::FeedTableList(Tappable tappable, OnTap onTap, std::function<void()> onLoadMore, QWidget* parent)
    : QWidget(parent), tappable_(std::move(tappable)), onTap_(std::move(onTap)), onLoadMore_(std::move(onLoadMore)) {
    setObjectName(u"feedTableList"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    view_ = rowListView(this, u"feedRows"_s, QAbstractItemView::SingleSelection);
    model_ = new FeedTableModel(view_);
    view_->setModel(model_);
    view_->setItemDelegate(new FeedRowDelegate(tappable_, view_));
    column->addWidget(view_);
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { maybeLoadMore(); });
    connect(view_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { maybeLoadMore(); });
    // The theme activates a row on a single click, and Enter activates the current one.
    connect(view_, &QListView::activated, this, [this](const QModelIndex& index) { open(index.row()); });
    // A new load starts at the top: a view left at the old end would page at once.
    connect(model_, &QAbstractItemModel::modelReset, view_, &QListView::scrollToTop);
    view_->viewport()->installEventFilter(this);
}

void FeedTableList::setFeed(const QList<FeedItem>& items, const std::optional<QString>& direction, bool hasMore,
                            bool isLoadingMore) {
    // The flags are set before the model changes: a reset scrolls to the top, which can run
    // maybeLoadMore inside this call.
    hasMore_ = hasMore;
    loadingMore_ = isLoadingMore;
    model_->setFeed(items, direction, isLoadingMore);
}

void FeedTableList::open(int row) {
    const FeedItem* item = model_->itemAt(row);
    // The spinner row has no item, so activating it does nothing.
    if (!item) return;
    const bool expense = model_->isExpense(row);
    if (tappable_ && tappable_(*item, expense) && onTap_) onTap_(*item, expense);
}

bool FeedTableList::eventFilter(QObject* watched, QEvent* event) {
    // Once a frame has been drawn, look again: the rows may not fill the view yet.
    if (watched == view_->viewport() && event->type() == QEvent::Paint && !checkQueued_) {
        // One check waits at a time, however many paints come before it runs.
        checkQueued_ = true;
        // Queued, so onLoadMore_ is called after the paint event and not inside it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                checkQueued_ = false;
                maybeLoadMore();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void FeedTableList::maybeLoadMore() {
    if (!hasMore_ || loadingMore_ || !onLoadMore_ || !isVisible()) return;
    const QScrollBar* bar = view_->verticalScrollBar();
    // With a maximum of 1000 this asks from 700 on; rows that fit the viewport give a maximum of
    // 0, and 0 >= -300 asks too.
    if (bar->value() >= bar->maximum() - loadAheadPx) onLoadMore_();
}

}  // namespace feed

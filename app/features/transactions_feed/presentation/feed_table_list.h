#pragma once
// The feed's rows as a list painted by FeedRowDelegate. It asks for the next page whenever the
// view is within 300 px of its end: on every scroll, and after each paint, so that a list
// shorter than its viewport keeps asking until the data ends.
#include "features/transactions_feed/data/transactions_feed_models.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QListView;

namespace feed {

class FeedRowDelegate;
class FeedTableModel;

class FeedTableList : public QWidget {
    Q_OBJECT
public:
    using Tappable = std::function<bool(const FeedItem&, bool expense)>;
    using OnTap = std::function<void(const FeedItem&, bool expense)>;
    FeedTableList(Tappable tappable, OnTap onTap, std::function<void()> onLoadMore, QWidget* parent = nullptr);

    void setFeed(const QList<FeedItem>& items, const std::optional<QString>& direction, bool hasMore,
                 bool isLoadingMore);

    QListView* view() const { return view_; }
    FeedTableModel* model() const { return model_; }

    static constexpr int loadAheadPx = 300;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void maybeLoadMore();
    void open(int row);

    Tappable tappable_;
    OnTap onTap_;
    std::function<void()> onLoadMore_;
    QListView* view_;
    FeedTableModel* model_;
    bool hasMore_ = false;
    bool loadingMore_ = false;
    bool checkQueued_ = false;
};

}  // namespace feed

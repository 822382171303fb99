#pragma once
// The feed's loaded rows, one list row each, and while a further page loads one more row at the
// end for its spinner. A page that extends the rows shown is appended, never a reset, so the
// scroll position stays.
#include "features/transactions_feed/data/transactions_feed_models.h"

#include <QtCore/QAbstractListModel>

#include <optional>

namespace feed {

// The row's own direction, else the list's; "chiqim" is an expense.
bool isExpenseRow(const FeedItem& item, const std::optional<QString>& listDirection);
// Minus the absolute amount for an expense, the absolute amount otherwise: the sent sign is not
// trusted.
double signedFeedAmount(const FeedItem& item, bool expense);

class FeedTableModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ExpenseRole = Qt::UserRole + 1, SpinnerRole, AmountRole };
    using QAbstractListModel::QAbstractListModel;

    void setFeed(const QList<FeedItem>& items, std::optional<QString> direction, bool loadingMore);

    const QList<FeedItem>& items() const { return items_; }
    // None for the spinner row.
    const FeedItem* itemAt(int row) const;
    bool isExpense(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<FeedItem> items_;
    std::optional<QString> direction_;
    bool loadingMore_ = false;
};

}  // namespace feed

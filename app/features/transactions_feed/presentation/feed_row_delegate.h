#pragma once
// Paints one feed row under the header's columns: date, name (with a badge for a deleted
// counterparty), who recorded it, the comment in up to two lines, the signed amount with the
// sale's profit under it, and a chevron on rows that open something. The spinner row at the end
// shows a small busy mark.
#include "features/transactions_feed/data/transactions_feed_models.h"

#include <QtWidgets/QStyledItemDelegate>

#include <functional>

namespace feed {

// The header's and the rows' column shares, and the blank column over the chevrons.
inline const QList<int> feedColumnFlex = {3, 4, 3, 4, 3};
inline constexpr int feedSidePadding = 16;
inline constexpr int feedChevronWidth = 24;

class FeedRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Tappable = std::function<bool(const FeedItem&, bool expense)>;
    FeedRowDelegate(Tappable tappable, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The whole comment over its cell.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    static constexpr int rowHeight = 60;
    static constexpr int spinnerRowHeight = 36;
    // Lower rows, for a page folded on a short window.
    static constexpr int compactRowHeight = 42;
    void setCompact(bool compact) { compact_ = compact; }
    bool isCompact() const { return compact_; }
    // The row's cells: five columns and the chevron's.
    static QList<QRect> cells(const QRect& row);
    // The texts the row shows, in column order; the amount's profit line last (empty without).
    static QStringList texts(const FeedItem& item, bool expense);

private:
    Tappable tappable_;
    bool compact_ = false;
};

}  // namespace feed

#pragma once
// Paints one entry as a table row: the payment-type badge and category, the comment (two lines at
// most), the creator, the time, the signed amount, and the bin of a deletable table. A click on
// the bin asks to delete; anywhere else on the row opens the entry.
#include <QtWidgets/QStyledItemDelegate>

class KassaEntriesListModel;

namespace kassatable {
// Category, comment, creator, date, amount: the date and the amount as wide as they need.
inline const QList<int> columnFlex{3, 4, 2, 0, 0};
inline constexpr int padding = 16;
inline constexpr int deleteWidth = 40;
inline constexpr int rowHeight = 60;
// A folded table's rows (a short window): the comment's two lines still fit.
inline constexpr int compactRowHeight = 40;
// The five cells of a row under the columns' minimums; the bin's cell, when deletable, is at the
// right end.
QList<QRect> cells(const QRect& row, bool deletable, const QList<int>& minimums);
QRect deleteRect(const QRect& row);
QRect badgeRect(const QRect& categoryCell);
}  // namespace kassatable

class KassaEntryRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    KassaEntryRowDelegate(KassaEntriesListModel* model, QObject* parent = nullptr);

    void setDeletable(bool deletable) { deletable_ = deletable; }
    bool deletable() const { return deletable_; }
    void setCompact(bool compact) { compact_ = compact; }
    // Measures the dates and amounts of the model's entries and the heads' texts (one width per
    // column): the minimums the rows and the heads are laid out with.
    QList<int> measure(const QList<int>& headWidths);
    const QList<int>& minimums() const { return minimums_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void opened(int row);
    void deleteRequested(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    KassaEntriesListModel* model_;
    bool deletable_ = false;
    bool compact_ = false;
    QList<int> minimums_;
};

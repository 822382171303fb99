#pragma once
// Paints one delivery of the history: supplier, date, goods, one amount per receipt (struck
// through when cancelled) and the status chip.
#include <QtWidgets/QStyledItemDelegate>

namespace kirim {

class KirimHistoryRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static inline const QList<int> flex{4, 3, 2, 3, 2};
    static constexpr int amountLineHeight = 20;
    // A folded list's rows (a short window): no taller than their amounts and status need.
    void setCompact(bool compact) { compact_ = compact; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool compact_ = false;
};

}  // namespace kirim

#pragma once
// One FAQ row: the question mark box, the question (three lines at most, two when compact) and
// the view count.
#include <QtWidgets/QStyledItemDelegate>

namespace faq {

class FaqRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Lower rows for a short window.
    void setCompact(bool compact) { compact_ = compact; }

private:
    int pad() const;
    int maxLines() const { return compact_ ? 2 : 3; }

    bool compact_ = false;
};

}  // namespace faq

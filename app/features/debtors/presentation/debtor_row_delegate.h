#pragma once
#include "core/time/clock.h"
#include "features/debtors/debtors_controller.h"

#include <QtCore/QSet>
#include <QtWidgets/QStyledItemDelegate>

#include <utility>

// Paints one row or letter header; the view asks it where the check box and badges are.
class DebtorRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 64;
    static constexpr int letterHeight = 32;
    // A short window's rows: two lines of balance still fit, a third makes its row taller.
    static constexpr int compactRowHeight = 38;
    static constexpr int compactLetterHeight = 24;
    static constexpr int fadeMs = 200;

    DebtorRowDelegate(Clock& clock, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The selection as now; ids that changed fade their background in or out.
    void setSelection(const QSet<qint64>& ids);
    bool isSelected(qint64 id) const { return selected_.contains(id); }
    bool isFading() const;
    // The tooltip at pos in a row painted in rect ("" where there is none).
    QString tooltipAt(const Debtor& row, const QRect& rect, const QPoint& pos) const;
    void setCompact(bool compact) { compact_ = compact; }
    bool isCompact() const { return compact_; }
    // Rows painted since the last call.
    int takePainted() { return std::exchange(painted_, 0); }

private:
    qreal tintOf(qint64 id) const;

    Clock& clock_;
    QSet<qint64> selected_;
    QHash<qint64, qint64> fadeStart_;  // id -> when its change began
    mutable int painted_ = 0;
    bool compact_ = false;
};

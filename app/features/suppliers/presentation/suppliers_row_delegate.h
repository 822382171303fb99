#pragma once
// Paints one supplier as a table row: avatar, name over phone, address, who added it, one
// balance per column of the model and a chevron. A click anywhere on the row is reported; the
// page opens the supplier.
#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtCore/QRect>
#include <QtWidgets/QStyledItemDelegate>

class Clock;
class QAbstractItemView;
class RemoteImages;
class SuppliersListModel;

namespace suppliersrow {

inline constexpr int padding = 16;
inline constexpr int chevronWidth = 28;
inline constexpr int height = 64;
inline constexpr int avatarRadius = 20;
// The rows of a folded list (a short window): a smaller avatar beside the name over the phone.
inline constexpr int compactHeight = 40;
inline constexpr int compactAvatarRadius = 14;
inline constexpr int supplierFlex = 4;
inline constexpr int addressFlex = 3;
inline constexpr int addedByFlex = 2;
inline constexpr int balanceFlex = 3;

// The cells of a row of that width: supplier, address, added by, then one per balance column,
// then the chevron. The table head uses the same shares, padded by headPadding().
QList<QRect> cellRects(const QRect& row, int balanceColumns);
QMargins headPadding();

}  // namespace suppliersrow

class SuppliersRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SuppliersRowDelegate(QAbstractItemView* view, SuppliersListModel* model, Clock& clock);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    RemoteImages* images() const { return images_; }
    void setCompact(bool compact) { compact_ = compact; }
    bool isCompact() const { return compact_; }

signals:
    void rowClicked(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    QAbstractItemView* view_;
    SuppliersListModel* model_;
    RemoteImages* images_;
    bool compact_ = false;
};

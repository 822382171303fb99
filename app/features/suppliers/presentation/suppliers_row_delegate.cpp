/*
 * Painting and hovering both take their geometry from cellRects() and suppliersRowAvatarCentre(),
 * so the tooltip answers exactly where the avatar is drawn. For each row, paint() reads the item
 * and its display texts from the model and asks the image loader for the avatar; an image that
 * arrives later triggers a repaint, which picks it up. The compact flag switches row height,
 * avatar size and text offsets together.
 */
#include "features/suppliers/presentation/suppliers_row_delegate.h"

#include "features/suppliers/presentation/supplier_balance_columns.h"
#include "features/suppliers/presentation/suppliers_list_model.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/balance_color.h"
#include "shared/widgets/remote_images.h"
#include "shared/widgets/supplier_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include "shared/widgets/table_header_row.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

using namespace Qt::StringLiterals;

namespace suppliersrow {

// Returns balanceColumns + 4 rectangles in a fixed order. With two balance columns the shares are
// 4, 3, 2, 3 and 3 out of 15, the balances sit at indexes 3 and 4, and the chevron comes last at
// 5. The right padding of 16 + 28 = 44 keeps the shared cells clear of the chevron.
QList<QRect> cellRects(const QRect& row, int balanceColumns) {
    QList<int> flex{supplierFlex, addressFlex, addedByFlex};
    for (int i = 0; i < balanceColumns; ++i) flex << balanceFlex;
    QList<QRect> out = tableRowCells(row, flex, padding, padding + chevronWidth);
    // QRect::right() is the last pixel inside the rectangle, so one more is the first free pixel.
    const int x = out.isEmpty() ? row.left() + padding : out.last().right() + 1;
    out << QRect(x, row.top(), chevronWidth, row.height());
    return out;
}

QMargins headPadding() { return {padding, 10, padding + chevronWidth, 10}; }

}  // namespace suppliersrow

namespace {
// Where the avatar of a row sits.
QPointF suppliersRowAvatarCentre(const QRect& cell, int radius) {
    // One radius in from the left, so the circle touches the cell's edge. In a row 64 high
    // starting at 0 the integer centre is 31, giving 31.5.
    return {cell.left() + qreal(radius), cell.center().y() + 0.5};
}
}  // namespace

SuppliersRowDelegate::SuppliersRowDelegate(QAbstractItemView* view, SuppliersListModel* model, Clock& clock)
    : QStyledItemDelegate(view), view_(view), model_(model), images_(new RemoteImages(clock, 80, this)) {
    // The view is the context object, so the connection ends with it and the lambda cannot run on
    // a deleted view.
    connect(images_, &RemoteImages::arrived, view, [view] { view->viewport()->update(); });
}

QSize SuppliersRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // As wide as the view: the cells share whatever width there is.
    return {1, compact_ ? suppliersrow::compactHeight : suppliersrow::height};
}

void SuppliersRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Keeps at() within the model's rows, and returns before save() so the painter's state stack
    // stays balanced.
    if (index.row() >= model_->rowCount()) return;
    const SupplierListItem& s = model_->at(index.row());
    const ThemeColors& theme = AppTheme::colors();
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.04));
    // The line belongs to the lower row's top edge, so the first row draws none under the table
    // head.
    if (index.row() > 0) {
        p->setPen(theme.outline);
        p->drawLine(r.left(), r.top(), r.right(), r.top());
    }
    if (option.state & QStyle::State_HasFocus && view_->hasFocus())
        p->fillRect(QRect(r.left(), r.top(), 3, r.height()), AppColors::primaryColor());

    const QStringList& columns = model_->columns();
    const QList<QRect> cells = suppliersrow::cellRects(r, int(columns.size()));
    QFont base = option.font;
    base.setPixelSize(14);
    QFont semi = base;
    semi.setWeight(QFont::DemiBold);
    QFont small = base;
    small.setPixelSize(12);

    // The box is 8 pixels narrower than its cell, which leaves a gap before the next column; max()
    // stops a very narrow cell from giving a negative width. The text is elided with the same font
    // and width it is drawn with.
    const auto text = [&](const QRect& cell, const QFont& f, const QColor& color, const QString& t, int top, int h) {
        p->setFont(f);
        p->setPen(color);
        const QRect box(cell.left(), top, std::max(0, cell.width() - 8), h);
        p->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(format::displayText(t), Qt::ElideRight, box.width()));
    };

    const QRect supplier = cells[0];
    const SupplierAvatarLook look{s.name, s.imageUrl, s.isBexloraUser, s.unseenTransactionsCount > 0};
    // The URL is dereferenced only when supplierAvatarFetches() agrees; otherwise the avatar is
    // painted with a null image.
    const QImage image = supplierAvatarFetches(s.imageUrl) ? images_->image(*s.imageUrl) : QImage();
    const int radius = compact_ ? suppliersrow::compactAvatarRadius : suppliersrow::avatarRadius;
    paintSupplierAvatar(p, suppliersRowAvatarCentre(supplier, radius), radius, look, image);
    // Names start 2 * 20 + 12 = 52 pixels into the cell, or 28 + 10 = 38 when compact.
    const QRect names = supplier.adjusted(2 * radius + (compact_ ? 10 : 12), 0, 0, 0);
    // In a 64 pixel row starting at 0 the centre is 31, so the name starts at 12 and the phone at
    // 33, ending by 50. In a compact row of 40 the centre is 19, and they start at 1 and 20.
    const int top = r.center().y() - (compact_ ? 18 : 19);
    text(names, semi, theme.onSurface, model_->data(index, Qt::DisplayRole).toString(), top, compact_ ? 19 : 20);
    text(names, small, theme.secondaryText, model_->data(index, SuppliersListModel::PhoneRole).toString(),
         top + (compact_ ? 19 : 21), 17);
    text(cells[1], base, theme.secondaryText, model_->data(index, SuppliersListModel::AddressRole).toString(), r.top(),
         r.height());
    text(cells[2], base, theme.secondaryText, model_->data(index, SuppliersListModel::CreatorRole).toString(), r.top(),
         r.height());
    const QStringList balances = model_->data(index, SuppliersListModel::BalancesRole).toStringList();
    // Texts and columns are matched by position, and value(i) gives an empty string if the texts
    // run short. A missing balance is painted in the plain grey style, while a balance of zero
    // counts as present and goes through balanceColor().
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const std::optional<double> v = supplierBalanceIn(s, columns[i]);
        const QString shown = balances.value(i);
        text(cells[3 + i], v ? semi : base, v ? balanceColor(*v) : theme.secondaryText, shown, r.top(), r.height());
    }
    p->setFont(theme::iconFont(22));
    p->setPen(theme.secondaryText);
    p->drawText(cells.last(), Qt::AlignCenter, QString(QChar(icons::chevronRight)));
    p->restore();
}

// Only a left button release is consumed; other events return false and keep the view's usual
// handling.
bool SuppliersRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&,
                                       const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    emit rowClicked(index.row());
    return true;
}

bool SuppliersRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && index.row() < model_->rowCount()) {
        const SupplierListItem& s = model_->at(index.row());
        const QRect supplier = suppliersrow::cellRects(option.rect, int(model_->columns().size())).first();
        const qreal reach = compact_ ? suppliersrow::compactAvatarRadius : suppliersrow::avatarRadius;
        const QPointF centre = suppliersRowAvatarCentre(supplier, int(reach));
        // Measured as a circle, edge included: at radius 20 a pointer 20 pixels from the centre
        // counts and one at 21 does not. A miss falls through to the base class.
        if (s.isBexloraUser && QLineF(centre, event->pos()).length() <= reach) {
            QToolTip::showText(event->globalPos(), l10n::tr(u"Пользователь Bexlora", u"Bexlora foydalanuvchisi"), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

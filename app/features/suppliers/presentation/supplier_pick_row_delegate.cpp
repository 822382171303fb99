#include "features/suppliers/presentation/supplier_pick_row_delegate.h"

#include "features/suppliers/presentation/supplier_pick_list_model.h"
#include "features/suppliers/presentation/supplier_widgets.h"
#include "shared/widgets/balance_color.h"
#include "shared/widgets/remote_images.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtGui/QPainter>
#include <QtWidgets/QListView>

void SupplierPickRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const SupplierPickListModel*>(index.model());
    if (!model) return;
    const SupplierListItem& s = model->rows().at(index.row());
    const ThemeColors& colors = AppTheme::colors();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF r(option.rect);
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, withAlpha(colors.onSurface, 0.04));
    if (index.row() + 1 < model->rowCount()) p->fillRect(QRectF(r.left(), r.bottom(), r.width(), 1), colors.outline);

    const SupplierAvatarLook look{s.name, s.imageUrl, s.isBexloraUser, false};
    QImage picture;
    if (model->images() && supplierAvatarFetches(s.imageUrl)) picture = model->images()->image(*s.imageUrl);
    const QPointF centre(r.left() + 12 + avatarRadius, r.center().y());
    paintSupplierAvatar(p, centre, avatarRadius, look, picture);

    QFont balanceFont = option.font;
    balanceFont.setPixelSize(14);
    balanceFont.setWeight(QFont::DemiBold);
    const QFontMetricsF bm(balanceFont);
    const QString balance = index.data(SupplierPickListModel::BalanceTextRole).toString();
    const qreal right = r.right() - 12;
    const qreal balanceWidth = std::min(bm.horizontalAdvance(balance), r.width() / 2);
    p->setFont(balanceFont);
    p->setPen(balanceColor(s.totalAmount.value_or(0)));
    p->drawText(QRectF(right - balanceWidth, r.top(), balanceWidth, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                bm.elidedText(balance, Qt::ElideLeft, balanceWidth));

    const qreal textLeft = centre.x() + avatarRadius + 12;
    const qreal textWidth = std::max<qreal>(0, right - balanceWidth - 12 - textLeft);
    QFont nameFont = option.font;
    nameFont.setPixelSize(14);
    nameFont.setWeight(QFont::Medium);
    const QFontMetricsF nm(nameFont);
    p->setFont(nameFont);
    p->setPen(colors.onSurface);
    p->drawText(QRectF(textLeft, r.center().y() - nm.height(), textWidth, nm.height()),
                Qt::AlignLeft | Qt::AlignVCenter,
                nm.elidedText(index.data(SupplierPickListModel::NameRole).toString(), Qt::ElideRight, textWidth));
    QFont phoneFont = option.font;
    phoneFont.setPixelSize(12);
    const QFontMetricsF pm(phoneFont);
    p->setFont(phoneFont);
    p->setPen(colors.secondaryText);
    p->drawText(QRectF(textLeft, r.center().y() + 1, textWidth, pm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                pm.elidedText(index.data(SupplierPickListModel::PhoneRole).toString(), Qt::ElideRight, textWidth));
    p->restore();
}

QSize SupplierPickRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

SupplierPickList makeSupplierPickList(Clock& clock, QWidget* parent, QObject* owner) {
    auto* view = new QListView(parent);
    view->setProperty("role", QStringLiteral("clearList"));
    view->setFrameShape(QFrame::NoFrame);
    view->setMouseTracking(true);
    view->setUniformItemSizes(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* model = new SupplierPickListModel(view);
    auto* images = new RemoteImages(clock, 2 * SupplierPickRowDelegate::avatarRadius * 2, owner);
    model->setImages(images);
    QObject::connect(images, &RemoteImages::arrived, view->viewport(), qOverload<>(&QWidget::update));
    view->setModel(model);
    view->setItemDelegate(new SupplierPickRowDelegate(view));
    return {view, model, images};
}

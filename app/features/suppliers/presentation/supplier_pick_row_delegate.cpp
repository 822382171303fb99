/*
 * Builds, paints and steers the list of a supplier picker. The factory joins a view with its
 * model, its picture loader and the delegate; the delegate draws each row from the model and asks
 * the loader for the avatar at every paint. A picture that arrives later repaints the viewport,
 * and that paint picks it up. The key filter sits on the search field, so rows can be walked and
 * chosen while the focus stays in the field.
 */
#include "features/suppliers/presentation/supplier_pick_row_delegate.h"

#include "features/suppliers/presentation/supplier_pick_list_model.h"
#include "shared/widgets/balance_color.h"
#include "shared/widgets/remote_images.h"
#include "shared/widgets/supplier_widgets.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

void SupplierPickRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The supplier is read from the model directly, not only through roles, so under a proxy model
    // the cast fails and nothing is painted.
    const auto* model = qobject_cast<const SupplierPickListModel*>(index.model());
    if (!model) return;
    const SupplierListItem& s = model->rows().at(index.row());
    const ThemeColors& colors = AppTheme::colors();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF r(option.rect);
    if (option.state & QStyle::State_Selected)
        p->fillRect(r, withAlpha(AppColors::primaryColor(), 0.08));
    else if (option.state & QStyle::State_MouseOver)
        p->fillRect(r, withAlpha(colors.onSurface, 0.04));
    if (index.row() + 1 < model->rowCount()) p->fillRect(QRectF(r.left(), r.bottom(), r.width(), 1), colors.outline);

    const SupplierAvatarLook look{s.name, s.imageUrl, s.isBexloraUser, false};
    QImage picture;
    // The loader may be null, and the address is read only once supplierAvatarFetches() has
    // accepted it; otherwise the picture stays null.
    if (model->images() && supplierAvatarFetches(s.imageUrl)) picture = model->images()->image(*s.imageUrl);
    const QPointF centre(r.left() + 12 + avatarRadius, r.center().y());
    paintSupplierAvatar(p, centre, avatarRadius, look, picture);

    QFont balanceFont = option.font;
    balanceFont.setPixelSize(14);
    balanceFont.setWeight(QFont::DemiBold);
    const QFontMetricsF bm(balanceFont);
    const QString balance = index.data(SupplierPickListModel::BalanceTextRole).toString();
    const qreal right = r.right() - 12;
    // A long balance gets at most half the row, so the name keeps some room: 150 px of a 300 px
    // row.
    const qreal balanceWidth = std::min(bm.horizontalAdvance(balance), r.width() / 2);
    p->setFont(balanceFont);
    p->setPen(balanceColor(s.totalAmount.value_or(0)));
    // Elided at the left, so the end of the text with the currency code stays readable.
    p->drawText(QRectF(right - balanceWidth, r.top(), balanceWidth, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                bm.elidedText(balance, Qt::ElideLeft, balanceWidth));

    const qreal textLeft = centre.x() + avatarRadius + 12;
    // In a 300 px row starting at 0 the text begins at 64 and the balance ends at 288; a balance
    // of 100 px leaves 288 - 100 - 12 - 64 = 112. A very narrow row gives 0, not a negative width.
    const qreal textWidth = std::max<qreal>(0, right - balanceWidth - 12 - textLeft);
    QFont nameFont = option.font;
    nameFont.setPixelSize(14);
    nameFont.setWeight(QFont::Medium);
    const QFontMetricsF nm(nameFont);
    p->setFont(nameFont);
    p->setPen(colors.onSurface);
    // The name's box ends at the row's middle and the phone's starts 1 px below it.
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
    // Asks for 80 px, twice the avatar's diameter of 40. The loader belongs to the owner, the
    // model to the view, and the model keeps a bare pointer, so the owner must not delete it while
    // the view still paints.
    auto* images = new RemoteImages(clock, 2 * SupplierPickRowDelegate::avatarRadius * 2, owner);
    model->setImages(images);
    QObject::connect(images, &RemoteImages::arrived, view->viewport(), qOverload<>(&QWidget::update));
    view->setModel(model);
    view->setItemDelegate(new SupplierPickRowDelegate(view));
    return {view, model, images};
}

void setSupplierPickRows(SupplierPickListModel* model, QList<SupplierListItem> rows) {
    model->setRows(std::move(rows));
}

namespace {
class SupplierPickKeys : public QObject {
public:
    SupplierPickKeys(QLineEdit* search, QListView* list, std::function<bool()> answersField,
                     std::function<void(int)> choose)
        : QObject(search), list_(list), answersField_(std::move(answersField)), choose_(std::move(choose)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The guarded list may be gone before the field. Returning false leaves the key to the
        // field.
        if (event->type() != QEvent::KeyPress || !list_ || !list_->isVisible() || !answersField_()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const int count = list_->model() ? list_->model()->rowCount() : 0;
        if (count == 0) return false;
        const int current = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up: {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            // Without a current row Down starts at the first and Up at the last; the clamp stops
            // at the ends without wrapping. With 5 rows, Down on row 4 gives 5, held to 4.
            const int row = std::clamp(current < 0 ? (step > 0 ? 0 : count - 1) : current + step, 0, count - 1);
            const QModelIndex index = list_->model()->index(row, 0);
            list_->setCurrentIndex(index);
            list_->scrollTo(index);
            return true;
        }
        case Qt::Key_Return:
        // With no row current, -1 becomes 0 and Enter chooses the first supplier.
        case Qt::Key_Enter: choose_(std::max(current, 0)); return true;
        default: (void)watched; return false;
        }
    }

private:
    QPointer<QListView> list_;
    std::function<bool()> answersField_;
    std::function<void(int)> choose_;
};
}  // namespace

void bindSupplierPickKeys(QLineEdit* search, QListView* list, std::function<bool()> answersField,
                          std::function<void(int row)> choose) {
    // The filter is a child of the field and is deleted with it, so nobody has to keep it.
    search->installEventFilter(new SupplierPickKeys(search, list, std::move(answersField), std::move(choose)));
}

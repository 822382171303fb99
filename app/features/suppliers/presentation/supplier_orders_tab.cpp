/*
 * Keeps a supplier's orders on screen through a provider subscription that exists only while the
 * tab is shown. Values come in through present(), which chooses between the loading and error
 * pages, the empty page and the rows. The refresh button and the retry only invalidate the
 * provider; the new value returns by the same subscription. A receipt starts from a row or from
 * the order's dialog, and both ways meet in receive(), which marks the order busy in the model and
 * spawns a coroutine that takes the mark off when the receipt ends.
 */
#include "features/suppliers/presentation/supplier_orders_tab.h"

#include "core/state/spawn.h"
#include "features/suppliers/presentation/supplier_orders_list_model.h"
#include "features/suppliers/presentation/supplier_orders_row_delegate.h"
#include "features/suppliers/presentation/user_order_widgets.h"
#include "features/suppliers/supplier_order_writes.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/table_header_row.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Follows the order of supplierorders::columnFlex(), from which the header's columns are built;
// the last head is blank.
QStringList supplierOrdersHeads() {
    namespace t = suppliers_texts;
    return {t::ordersColumnOrder(), t::ordersColumnDate(),   t::ordersColumnItems(),
            t::ordersColumnSum(),   t::ordersColumnStatus(), QString()};
}

// The row's receipt: busy from the press until goods receipt's form has closed.
QCoro::Task<void> supplierOrdersReceive(QPointer<SupplierOrdersTab> tab, ProviderContainer* container, UserOrder order,
                                        qint64 supplierId) {
    // The order and the guarded tab are parameters by value, so they live in the coroutine's frame
    // through the wait even if the caller's order is gone.
    auto receiving = receiveOrderIntoWarehouse(*container, tab.data(), order, supplierId);
    const OrderReceiveOutcome outcome = co_await std::move(receiving);
    // The tab may be deleted during the wait; the guard is null then, and there is no model to
    // update.
    if (!tab) co_return;
    // receive() turns away orders without an id, so the dereference holds. The mark goes before
    // the outcome is looked at, so the row is freed on every status, also on those without a
    // message.
    tab->model()->setBusy(*order.id, false);
    using Status = OrderReceiveOutcome::Status;
    if (outcome.status == Status::alreadyReceived) showError(tab, suppliers_texts::ordersAlreadyReceived());
    if (outcome.status == Status::failed) showError(tab, outcome.message.value_or(suppliers_texts::ordersFailed()));
}

}  // namespace

SupplierOrdersTab::SupplierOrdersTab(ProviderContainer& container, qint64 supplierId, QWidget* parent)
    : QWidget(parent), container_(container), supplierId_(supplierId) {
    setObjectName(u"supplierOrdersTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* bar = new QHBoxLayout();
    title_ = plainLabel(u"emphasis"_s, this);
    title_->setObjectName(u"ordersTitle"_s);
    bar->addWidget(title_, 1);
    refresh_ = iconButton(icons::refresh, u"ordersRefresh"_s, this);
    connect(refresh_, &QToolButton::clicked, this, [this] { reload(); });
    bar->addWidget(refresh_);
    column->addLayout(bar);

    auto* card = new CardFrame(this);
    card->setPadding(0);
    card->body()->setSpacing(0);
    // The labels start blank; retranslate() fills them at the end of the constructor and on each
    // language change.
    QList<TableHeaderRow::Column> heads;
    for (int flex : supplierorders::columnFlex()) heads << TableHeaderRow::Column{QString(), flex};
    header_ = new TableHeaderRow(heads, {supplierorders::sidePadding, 10, supplierorders::sidePadding, 10}, card);
    card->body()->addWidget(header_);
    card->body()->addWidget(dividerLine(card));
    progress_ = new ProgressLine(2, card);
    progress_->setObjectName(u"ordersProgress"_s);
    // The hidden line keeps its 2 px, so the rows do not jump when loading starts or ends.
    QSizePolicy keep = progress_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keep);
    progress_->setFixedHeight(2);
    progress_->hide();
    card->body()->addWidget(progress_);

    body_ = new AsyncStack([this] { reload(); }, 36, 4, card);
    content_ = new QStackedWidget(body_);
    auto* emptyBox = new QWidget(content_);
    auto* emptyColumn = new QVBoxLayout(emptyBox);
    empty_ = new EmptyState(icons::shoppingBag, QString(), QString(), emptyBox);
    // One part of stretch above and two below: of 300 px left over, 100 go above the empty state
    // and 200 under it.
    emptyColumn->addStretch(1);
    emptyColumn->addLayout(centredRow(empty_, 420));
    emptyColumn->addStretch(2);
    // The order of adding matters: present() picks the empty page as 0 and the list as 1.
    content_->addWidget(emptyBox);
    list_ = rowListView(content_, u"supplierOrdersList"_s, QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    model_ = new SupplierOrdersListModel(list_);
    list_->setModel(model_);
    auto* delegate = new SupplierOrdersRowDelegate(list_, model_);
    list_->setItemDelegate(delegate);
    addPaintedActionKeys(list_, delegate);
    content_->addWidget(list_);
    body_->setContent(content_);
    card->body()->addWidget(body_, 1);
    column->addWidget(card, 1);
    connect(delegate, &SupplierOrdersRowDelegate::rowTapped, this, [this](int row) { openRow(row); });
    connect(delegate, &SupplierOrdersRowDelegate::receivePressed, this, [this](int row) { receiveRow(row); });
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });

    retranslate();
}

void SupplierOrdersTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show event without a hide in between must not subscribe a second time.
    if (!subs_.empty()) return;
    // Firing at once hands present() the value the provider has now, without waiting for a change.
    subs_.push_back(container_.listen(supplierOrdersProvider(supplierId_),
                                      [this](const AsyncValue<QList<UserOrder>>& value) { present(value); },
                                      {.fireImmediately = true}));
}

void SupplierOrdersTab::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // An empty list is also what lets the next showEvent() subscribe again.
    subs_.clear();
}

// The callback holds this, so it is cut off before any part of the tab is torn down.
SupplierOrdersTab::~SupplierOrdersTab() { subs_.clear(); }

void SupplierOrdersTab::reload() { container_.invalidate(supplierOrdersProvider(supplierId_)); }

void SupplierOrdersTab::present(const AsyncValue<QList<UserOrder>>& value) {
    // Shown again, the orders load anew: the rows of before stay until they are in.
    if (loadedOnce_ && value.isLoading() && !value.valueIf()) {
        // Returning before showValue() leaves the stack's page and the model as they are; only the
        // line tells of the loading.
        progress_->show();
        return;
    }
    // On null there are no orders to show, and the model and loadedOnce_ stay untouched.
    const QList<UserOrder>* loaded = body_->showValue(value);
    // A load that still carries the earlier value shows its rows with the line above them.
    progress_->setVisible(loaded && value.isLoading());
    if (!loaded) return;
    loadedOnce_ = true;
    model_->setOrders(*loaded);
    content_->setCurrentIndex(model_->rowCount() == 0 ? 0 : 1);
}

void SupplierOrdersTab::openRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    // A copy, since present() may replace the model's rows while the dialog is open.
    const UserOrder order = model_->at(row);
    QPointer<SupplierOrdersTab> self(this);
    // Stays empty for an order that cannot be received, and the dialog then has no receive button.
    UserOrderActions actions;
    if (order.canReceive())
        actions = [self, order](QWidget* parent) -> QList<QWidget*> {
            auto* b = new AppButton(suppliers_texts::ordersReceiveIntoWarehouse(), AppButton::Variant::Filled, parent);
            b->setObjectName(u"orderReceive"_s);
            b->setIcon(glyphIcon(icons::inbox, Qt::white, 18));
            QObject::connect(b, &QPushButton::clicked, b, [self, b, order] {
                // The dialog closes first, so the form or the message does not meet it still open.
                // The tab is checked because the button may outlive it.
                closeDialogOf(b);
                if (self) self->receive(order);
            });
            return {b};
        };
    openUserOrderDialog(this, actions, order, suppliers_texts::ordersDialogTitle());
}

void SupplierOrdersTab::receiveRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    receive(model_->at(row));
}

void SupplierOrdersTab::receive(const UserOrder& order) {
    // Without an id there is nothing to receive.
    if (!order.id || model_->isBusy(order)) return;
    // Marked before the coroutine starts, so a second press already finds the order busy and
    // returns above.
    model_->setBusy(*order.id, true);
    spawn(supplierOrdersReceive(this, &container_, order, supplierId_), this);
}

void SupplierOrdersTab::retranslate() {
    title_->setText(suppliers_texts::ordersTitle());
    refresh_->setToolTip(suppliers_texts::ordersRefresh());
    header_->setLabels(supplierOrdersHeads());
    empty_->setTitle(suppliers_texts::ordersEmpty());
}

void SupplierOrdersTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

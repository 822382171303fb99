/*
 * Shows one client's orders as cards and sends the user's decision on an order to the server. The
 * section listens to the user's capabilities and, only while they allow it, to the client's
 * orders; every change runs its render(), which rebuilds the cards when the list differs. A card's
 * button calls act(), which spawns runAct(): a dialog where the decision needs one, then
 * decideClientOrder(), then a toast. A card never edits its own order, so a new status reaches the
 * screen as a new list and new cards.
 */
#include "features/client_profile/presentation/client_orders_section.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/suppliers/suppliers_feature.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

// A status outside the known ones is shown as the server wrote it, in the muted colour: "shipped"
// gives the label "shipped" and no action buttons. A missing status gives an empty label.
StatusLabel orderStatusInfo(const std::optional<QString>& status) {
    const QString s = status.value_or(QString());
    if (s == u"pending") return {l10n::tr(u"Новый заказ", u"Yangi buyurtma"), AppColors::attention(), 0};
    if (s == u"accepted") return {l10n::tr(u"Принят", u"Qabul qilingan"), AppColors::primaryColor(), 0};
    if (s == u"rejected" || s == u"cancelled")
        return {l10n::tr(u"Отменен", u"Bekor qilingan"), AppColors::errorColor(), 0};
    return {s, AppColors::muted(), 0};
}

// An item without a name gets the missing-value mark and one without a unit ends at the quantity:
// "Un", 2, "kg" followed by a nameless 1.5 gives "Un × 2 kg, — × 1.5". No items give an empty
// string.
QString orderItemsText(const ClientOrder& order) {
    QStringList parts;
    for (const ClientOrderItem& item : order.items) {
        QString text = (item.name && !item.name->isEmpty() ? *item.name : format::missingValue()) + u" × "_s +
                       format::formatMoney(item.quantity);
        if (item.unitName && !item.unitName->isEmpty()) text += u' ' + *item.unitName;
        parts << text;
    }
    return parts.join(u", "_s);
}

// Amounts in different currencies are listed, not added up: 30000 UZS and 12.5 USD give "30 000
// UZS + 12.5 USD". The single total counts only when the list is empty, and reads as 0 when
// absent.
QString orderTotalText(const ClientOrder& order) {
    if (order.totals.isEmpty())
        return format::formatMoney(order.total.value_or(0), order.currencyCode.value_or(QString()));
    QStringList parts;
    for (const ClientOrderTotal& t : order.totals) parts << format::formatMoney(t.amount, t.code.value_or(QString()));
    return parts.join(u" + "_s);
}

QCoro::Task<std::optional<OrderFulfilment>> showFulfilOrderDialog(QWidget* context) {
    const std::optional<OrderFulfilChoice> choice = co_await showOrderFulfilDialog(context);
    if (!choice) co_return std::nullopt;
    co_return OrderFulfilment{choice->paymentType, choice->comment};
}

// ---- card

OrderCard::OrderCard(ProviderContainer& container, qint64 clientId, ClientOrder order, QWidget* parent)
    : QWidget(parent), container_(container), clientId_(clientId), order_(std::move(order)) {
    // The texts are written once, here, because order_ does not change after construction;
    // render() later switches only the spinner and the buttons. A changed order therefore needs a
    // new card.
    setObjectName(u"orderCard"_s);
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setProperty("role", u"orderCard"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    QLabel* cart = plainLabel({}, this);
    cart->setFont(theme::iconFont(22));
    cart->setText(QString(QChar(0xe8cc)));
    setTone(cart, u"primary"_s);
    row->addWidget(cart, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* first = new QHBoxLayout;
    QLabel* number = plainLabel(u"emphasis"_s, this);
    number->setText(u"#"_s + (order_.id ? QString::number(*order_.id) : QString()));
    const StatusLabel status = orderStatusInfo(order_.status);
    QLabel* when = plainLabel(u"hint"_s, this);
    when->setText(format::formatDateTime(order_.createdAt));
    first->addWidget(number);
    first->addWidget(new StatusChip(status.label, status.color, std::nullopt, this));
    first->addStretch(1);
    first->addWidget(when);
    column->addLayout(first);
    QLabel* items = plainLabel({}, this, true);
    items->setText(orderItemsText(order_));
    // Limits the wrapped item list to two lines: with a line spacing of 18 px the limit is 38 px,
    // and further lines are cut off.
    items->setMaximumHeight(items->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(items);
    if (order_.note && !order_.note->isEmpty()) {
        QLabel* note = plainLabel(u"hint"_s, this, true);
        note->setText(*order_.note);
        column->addWidget(note);
    }
    QLabel* total = plainLabel(u"emphasis"_s, this);
    total->setText(orderTotalText(order_));
    column->addWidget(total);
    row->addLayout(column, 1);

    auto* side = new QVBoxLayout;
    side->setSpacing(6);
    spinner_ = new Spinner(20, 3, {}, this);
    side->addWidget(spinner_, 0, Qt::AlignCenter);
    // The click handler copies `act` because it outlives this constructor. Inside it the string
    // hides the method of the same name, hence `this->act`.
    const auto add = [&](const QString& name, const QString& text, AppButton::Variant variant, const QString& act) {
        auto* b = new AppButton(text, variant, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, act] { this->act(act); });
        side->addWidget(b);
        // render() and actions() look the buttons up by these exact names and use the result
        // without a null check, so a renamed button must be renamed there too.
        buttons_.insert(name, b);
        return b;
    };
    add(u"orderAccept"_s, l10n::tr(u"Принять", u"Qabul qilish"), AppButton::Variant::Filled, u"accepted"_s);
    AppButton* reject =
        add(u"orderReject"_s, l10n::tr(u"Отклонить", u"Rad etish"), AppButton::Variant::Outlined, u"rejected"_s);
    setTone(reject, u"dangerOutline"_s);
    AppButton* done =
        add(u"orderDone"_s, l10n::tr(u"Выполнено", u"Bajarildi"), AppButton::Variant::Filled, u"fulfilled"_s);
    setTone(done, u"positiveFill"_s);
    side->addStretch(1);
    row->addLayout(side);
    render();
}

void OrderCard::render() {
    spinner_->setVisible(busy_);
    const QString s = order_.status.value_or(QString());
    buttons_[u"orderAccept"_s]->setVisible(!busy_ && s == u"pending");
    buttons_[u"orderReject"_s]->setVisible(!busy_ && s == u"pending");
    buttons_[u"orderDone"_s]->setVisible(!busy_ && s == u"accepted");
}

QStringList OrderCard::actions() const {
    QStringList out;
    // isHidden() reports what render() set on the button itself, so the answer is right even while
    // the card or a parent is not on screen.
    for (const QString& name : {u"orderAccept"_s, u"orderReject"_s, u"orderDone"_s})
        if (!buttons_[name]->isHidden()) out << name;
    return out;
}

AppButton* OrderCard::button(const QString& name) const { return buttons_.value(name); }

QStringList OrderCard::texts() const {
    QStringList out;
    // Icon labels hold a glyph code instead of words, so they are left out by their font family.
    // The status chip's text is read separately and comes last.
    for (QLabel* l : findChildren<QLabel*>())
        if (!l->text().isEmpty() && l->font().family() != theme::iconFont(22).family()) out << l->text();
    for (StatusChip* c : findChildren<StatusChip*>()) out << c->label();
    return out;
}

void OrderCard::act(const QString& status) {
    // Guards a direct call too, not just a click: the buttons are hidden while a write runs, but
    // act() is public.
    if (busy_) return;
    spawn(runAct(QPointer<OrderCard>(this), status), this);
}

// Static, with a guarded pointer, because the card may be destroyed while a dialog or the request
// is pending. What is needed later is copied out before the first co_await, and `self` is tested
// after each one.
QCoro::Task<void> OrderCard::runAct(QPointer<OrderCard> self, QString status) {
    ProviderContainer& container = self->container_;
    const qint64 clientId = self->clientId_;
    OrderDecisionDraft draft;
    draft.clientId = clientId;
    draft.orderId = self->order_.id.value_or(0);
    // Expects one of the three strings act() documents. Any other would be taken for fulfil here,
    // yet skip the payment dialog below.
    draft.decision = status == u"accepted"   ? OrderDecision::accept
                     : status == u"rejected" ? OrderDecision::reject
                                             : OrderDecision::fulfil;
    if (status == u"rejected") {
        const bool sure = co_await confirm(self, l10n::tr(u"Отклонить заказ?", u"Buyurtmani rad etasizmi?"),
                                           l10n::tr(u"Заказ будет отменён. Это действие нельзя отменить.",
                                                    u"Buyurtma bekor qilinadi. Buni ortga qaytarib bo'lmaydi."),
                                           l10n::tr(u"Отклонить", u"Rad etish"), true);
        if (!sure || !self) co_return;
    }
    if (status == u"fulfilled") {
        const std::optional<OrderFulfilment> paid = co_await showFulfilOrderDialog(self);
        if (!paid || !self) co_return;
        draft.paymentType = paid->paymentType;
        draft.comment = paid->comment;
    }
    // Set only after the dialogs, so backing out of one leaves the card idle with its buttons in
    // place.
    self->busy_ = true;
    self->render();
    const ProfileWriteOutcome outcome = co_await decideClientOrder(container, std::move(draft));
    if (!self) co_return;
    self->busy_ = false;
    self->render();
    if (!outcome.done()) {
        showError(self, outcome.failure ? outcome.failure->message : QString());
        co_return;
    }
    // The toast hangs on the window, since the card may be replaced as soon as a reloaded list
    // arrives.
    QWidget* anchor = self->window();
    showSuccess(anchor, status == u"accepted"   ? l10n::tr(u"Заказ принят", u"Buyurtma qabul qilindi")
                        : status == u"rejected" ? l10n::tr(u"Заказ отклонён", u"Buyurtma rad etildi")
                                                : l10n::tr(u"Заказ выполнен", u"Buyurtma bajarildi"));
}

// ---- section

ClientOrdersSection::ClientOrdersSection(ProviderContainer& container, qint64 clientId, QWidget* parent)
    : QWidget(parent), container_(container), clientId_(clientId) {
    setObjectName(u"clientOrdersSection"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(8);
    title_ = plainLabel(u"boldTitle"_s, this);
    title_->setFont(theme::uiFont(15, QFont::Bold));
    column->addWidget(title_);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setMaximumHeight(220);
    cardsHost_ = new QWidget(scroll_);
    cardsColumn_ = new QVBoxLayout(cardsHost_);
    cardsColumn_->setContentsMargins(0, 0, 0, 0);
    cardsColumn_->setSpacing(8);
    scroll_->setWidget(cardsHost_);
    column->addWidget(scroll_);
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { render(); });
    render();
}

ClientOrdersSection::~ClientOrdersSection() = default;

// A card replaced by render() remains a child until its deferred deletion runs, so it can still be
// listed right after a change.
QList<OrderCard*> ClientOrdersSection::cards() const { return cardsHost_->findChildren<OrderCard*>(); }

void ClientOrdersSection::render() {
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    const bool allowed = caps.isOwner || caps.permissions.manageUserOrders;
    if (!allowed) {
        // Without the right nothing is asked for.
        ordersSubscription_ = Subscription();
        setVisible(false);
        return;
    }
    // render() also runs from this listener, so it subscribes only when no subscription is active;
    // otherwise each run would replace it.
    if (!ordersSubscription_.isActive())
        ordersSubscription_ = container_.listen(clientOrdersProvider(clientId_), [this] { render(); });
    title_->setText(l10n::tr(u"Заказы", u"Buyurtmalar"));
    const AsyncValue<QList<ClientOrder>> value = container_.read(clientOrdersProvider(clientId_));
    const QList<ClientOrder>* list = value.valueIf();
    // Loading without data, an empty list and an error all hide the section, even if an older list
    // is still held along with the error.
    const bool show = list && !list->isEmpty() && !value.hasError();
    setVisible(show);
    const QList<ClientOrder> orders = show ? *list : QList<ClientOrder>{};
    // An unchanged list keeps its cards. Without this a mere capability change would rebuild them
    // and lose the busy state of a card whose request is running.
    if (orders == shownOrders_) return;
    shownOrders_ = orders;
    // Deferred deletion, because the change may come from a card's own write while its code is
    // still on the stack.
    for (OrderCard* c : cards()) c->deleteLater();
    int height = 0;
    for (const ClientOrder& o : orders) {
        auto* card = new OrderCard(container_, clientId_, o, cardsHost_);
        cardsColumn_->addWidget(card);
        // The gap is added from the second card on: three cards of 60 px with 8 px gaps make 60 +
        // 68 + 68 = 196, while a fourth makes 264, which is cut to 220 below.
        height += card->sizeHint().height() + (height > 0 ? cardsColumn_->spacing() : 0);
    }
    // As high as the cards, at most 220 px; beyond that the box scrolls.
    scroll_->setFixedHeight(std::min(height, 220));
}

/*
 * Builds the page with its two tabs, each a list on the left and a detail pane on the right, and
 * keeps it in step with the providers. Data flows one way: a provider changes, a subscription
 * calls a render method, and that method redraws from what the container holds. User actions go
 * the other way, changing the selection or filter here and leaving the rest to providers and
 * navigator. Actions tied to a shop pass through enterShop first, so that the target opens in the
 * right shop. The widgets must exist before the subscriptions and the first retranslate.
 */
#include "features/notifications/presentation/notifications_page.h"

#include "core/desktop/url_opener.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_routes.h"
#include "features/notifications/data/news_items.h"
#include "features/notifications/notifications_controller.h"
#include "features/notifications/notifications_texts.h"
#include "features/notifications/presentation/feed_list_models.h"
#include "features/notifications/presentation/feed_row_delegate.h"
#include "features/suppliers/suppliers_routes.h"
#include "features/transaction_confirmation/transaction_confirmation_controller.h"
#include "features/transaction_confirmation/transaction_confirmation_feature.h"
#include "router/navigator.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/progress_line.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace notifications {

namespace {

// Shared by both tabs, so the border between list and detail stays put when the tab changes.
constexpr int listWidth = 420;

// An id that is missing, zero or negative counts as absent. The ids dereferenced for locations
// below have passed this test first.
bool present(const std::optional<qint64>& id) { return id && *id > 0; }

// Where a seller's action leads.
QString sellerActivityLocation(const AppNotification& n) {
    const QString target = n.sellerActivityTarget.value_or(QString());
    // A client or supplier target without a usable id falls through to the last line: "client"
    // with id 0 leads to /seller-activity, as does a target not named here.
    if (target == u"client" && present(n.clientId)) return clientProfileLocation(*n.clientId);
    if (target == u"supplier" && present(n.supplierId)) return SupplierRoutes::profile(*n.supplierId);
    if (target == u"cash" || target == u"kassa") return u"/kassa"_s;
    if (target == u"products") return u"/sklad"_s;
    return u"/seller-activity"_s;
}

QListView* feedList(const QString& name, QWidget* parent) {
    auto* list = new QListView(parent);
    list->setObjectName(name);
    list->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row and use its size for all, which holds because the delegate
    // returns a constant size.
    list->setUniformItemSizes(true);
    // Without tracking, the view would hear of mouse moves just while a button is pressed, and the
    // delegate's hover tint would not follow the pointer.
    list->setMouseTracking(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A view does not take ownership of its delegate, so the list is also made its parent.
    list->setItemDelegate(new FeedRowDelegate(list));
    return list;
}

QLabel* hintLabel(const QString& name, QWidget* parent) {
    QLabel* hint = plainLabel(u"secondary"_s, parent, true);
    hint->setObjectName(name);
    hint->setAlignment(Qt::AlignCenter);
    return hint;
}

QScrollArea* scrollPane(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    return scroll;
}

// A fresh pane in the scroll area; the old one goes once the event that replaced it is done
// (a button of it may be the sender).
QVBoxLayout* freshPane(QScrollArea* scroll, const QString& name) {
    // The old pane is taken out first because setWidget deletes at once the widget it replaces.
    // Taking it hands the ownership to this function, hence the deleteLater.
    if (QWidget* old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    auto* pane = new QWidget();
    pane->setObjectName(name);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(10);
    // The scroll area becomes the owner of the pane, which was made without a parent. The layout
    // is already installed, and callers fill it through the returned column.
    scroll->setWidget(pane);
    return column;
}

}  // namespace

// Gives the heading of the detail pane; the list rows show the plain title from the model. An
// empty type compares unequal to the text, so it needs no check of its own. A debt without a title
// shows the prefix and the colon alone.
QString notificationTitle(const AppNotification& n) {
    if (n.type == u"user_order_created") return notifications_texts::notificationNewOrderTitle();
    if (n.isDebt()) return l10n::tr(u"Должник", u"Qarzdor") + u": "_s + n.title.value_or(QString());
    return n.title.value_or(QString());
}

NotificationsPage::NotificationsPage(ProviderContainer& container, int initialTab, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"notificationsPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    outer->setSpacing(12);

    auto* head = new QHBoxLayout();
    head->setSpacing(8);
    title_ = plainLabel(u"largeTitle"_s, this);
    head->addWidget(title_);
    info_ = iconButton(icons::info, u"retentionInfo"_s, this, IconButtonTone::normal, 20);
    head->addWidget(info_);
    head->addStretch(1);
    settings_ = new AppButton(AppButton::Variant::Text, this);
    settings_->setObjectName(u"notificationSettings"_s);
    settings_->setIcon(glyphIcon(icons::tune, AppColors::primaryColor(), 18));
    connect(settings_, &QPushButton::clicked, this,
            [this] { container_.read(navigatorProvider).go(u"/settings/notifications"_s); });
    head->addWidget(settings_);
    refresh_ = iconButton(icons::refresh, u"notificationsRefresh"_s, this);
    connect(refresh_, &QToolButton::clicked, this, [this] {
        // Two providers are invalidated because the list and the count are fetched apart; renewing
        // one would leave the badge and the rows free to disagree.
        container_.invalidate(notificationsFeedProvider);
        container_.invalidate(notificationCountProvider);
    });
    head->addWidget(refresh_);
    outer->addLayout(head);

    tabBar_ = new PageTabBar(u"notificationsTabs"_s, this);
    // The tabs start without text, as do the title and the buttons: retranslate at the end of the
    // constructor fills them in.
    tabBar_->addTab(QString());
    tabBar_->addTab(QString());
    for (int i = 0; i < 2; ++i) {
        QLabel* badge = plainLabel(u"errorBadge"_s, tabBar_);
        badge->setObjectName(u"tabBadge"_s + QString::number(i));
        badge->hide();
        tabBar_->setTabButton(i, QTabBar::RightSide, badge);
        badges_ << badge;
    }
    outer->addWidget(tabBar_, 0, Qt::AlignLeft);
    tabStack_ = new QStackedWidget(this);
    // Both builders set members that the subscriptions and retranslate use without checks, so they
    // have to run before those.
    tabStack_->addWidget(buildNotificationsTab());
    tabStack_->addWidget(buildNewsTab());
    outer->addWidget(tabStack_, 1);
    connect(tabBar_, &QTabBar::currentChanged, tabStack_, &QStackedWidget::setCurrentIndex);
    // An index out of range is brought to the nearest tab: -1 gives 0 and 5 gives 1.
    tabBar_->setCurrentIndex(std::clamp(initialTab, 0, 1));
    // Setting the tab that is already current emits no currentChanged, so the stack is set by hand
    // as well.
    tabStack_->setCurrentIndex(tabBar_->currentIndex());

    // The detail is redrawn along with the list, since the open notification may have changed or
    // gone.
    subscriptions_ += container_.listen(notificationsProvider, [this] {
        renderFeed();
        renderDetail();
    });
    // The feed itself is listened to just for the retention time in the tooltip; the rows come
    // from notificationsProvider.
    subscriptions_ += container_.listen(notificationsFeedProvider, [this] { info_->setToolTip(retentionTip()); });
    subscriptions_ += container_.listen(unreadNotificationsCountProvider, [this](int) { renderBadges(); });
    subscriptions_ += container_.listen(unreadNewsCountProvider, [this](int) { renderBadges(); });
    subscriptions_ +=
        container_.listen(readNewsProvider, [this](const QStringList& read) { newsModel_->setRead(read); });
    // The listener above serves later changes; the keys already read at this moment are put in
    // here.
    newsModel_->setRead(container_.read(readNewsProvider));
    // This is also the first rendering: besides the texts it draws the badges, the feed and both
    // detail panes.
    retranslate();
}

// The callbacks hold this page's pointer and touch its widgets, so they are dropped first, while
// the members are still whole.
NotificationsPage::~NotificationsPage() { subscriptions_.clear(); }

// Nests two stacks on the left: body_ deals with loading and errors, and inside it content_
// switches between the empty hint and the list. The right side switches between a hint and the
// detail. The render methods choose pages by number, so the order of the addWidget calls is part
// of the contract.
QWidget* NotificationsPage::buildNotificationsTab() {
    auto* tab = new QWidget(this);
    auto* row = new QHBoxLayout(tab);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(16);

    auto* left = new CardFrame(tab);
    left->setFixedWidth(listWidth);
    left->setPadding(0);
    auto* chips = new QHBoxLayout();
    chips->setContentsMargins(12, 12, 12, 8);
    chips->setSpacing(8);
    allChip_ = new AppButton(AppButton::Variant::Chip, left);
    allChip_->setObjectName(u"allChip"_s);
    unreadChip_ = new AppButton(AppButton::Variant::Chip, left);
    unreadChip_->setObjectName(u"unreadChip"_s);
    for (AppButton* chip : {allChip_, unreadChip_}) {
        // A click on a checkable button flips it, even one that was already on. renderFeed then
        // sets both chips from unreadOnly_, so exactly one ends up checked.
        chip->setCheckable(true);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    connect(allChip_, &QPushButton::clicked, this, [this] { setUnreadOnly(false); });
    connect(unreadChip_, &QPushButton::clicked, this, [this] { setUnreadOnly(true); });
    left->body()->addLayout(chips);
    progress_ = new ProgressLine(2, left);
    progress_->setObjectName(u"notificationsProgress"_s);
    left->body()->addWidget(progress_);

    body_ = new AsyncStack([this] { container_.invalidate(notificationsFeedProvider); }, 36, 4, left);
    body_->setObjectName(u"notificationsBody"_s);
    content_ = new QStackedWidget(body_);
    empty_ = hintLabel(u"notificationsEmpty"_s, content_);
    // Becomes page 0 of content_ and the list page 1, the numbers renderFeed uses.
    content_->addWidget(empty_);
    list_ = feedList(u"notificationsList"_s, content_);
    model_ = new NotificationsListModel(list_);
    list_->setModel(model_);
    const auto open = [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < model_->items().size()) openNotification(model_->items().at(index.row()));
    };
    // clicked covers a single mouse click and activated the Return key. One gesture, such as a
    // double click, can raise both, so the handler may run more than once for an entry.
    connect(list_, &QListView::clicked, this, open);
    connect(list_, &QListView::activated, this, open);
    content_->addWidget(list_);
    body_->setContent(content_);
    left->body()->addWidget(body_, 1);
    row->addWidget(left);

    auto* right = new CardFrame(tab);
    detailStack_ = new QStackedWidget(right);
    detailHint_ = hintLabel(u"notificationHint"_s, detailStack_);
    detailStack_->addWidget(detailHint_);
    detailScroll_ = scrollPane(detailStack_);
    detailStack_->addWidget(detailScroll_);
    right->body()->addWidget(detailStack_, 1);
    row->addWidget(right, 1);
    return tab;
}

// Has the same shape as the other tab but no loading state, since the news are built in. Page 0 of
// newsStack_ is the hint and page 1 the entry.
QWidget* NotificationsPage::buildNewsTab() {
    auto* tab = new QWidget(this);
    auto* row = new QHBoxLayout(tab);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(16);
    auto* left = new CardFrame(tab);
    left->setFixedWidth(listWidth);
    left->setPadding(0);
    newsList_ = feedList(u"newsList"_s, left);
    newsModel_ = new NewsListModel(newsList_);
    newsList_->setModel(newsModel_);
    const auto open = [this](const QModelIndex& index) {
        // The key is taken from the model by role, so the page holds on to a key and not to a row
        // number.
        if (index.isValid()) openNews(index.data(KeyRole).toString());
    };
    connect(newsList_, &QListView::clicked, this, open);
    connect(newsList_, &QListView::activated, this, open);
    left->body()->addWidget(newsList_, 1);
    row->addWidget(left);

    auto* right = new CardFrame(tab);
    newsStack_ = new QStackedWidget(right);
    newsHint_ = hintLabel(u"newsHint"_s, newsStack_);
    newsStack_->addWidget(newsHint_);
    newsScroll_ = scrollPane(newsStack_);
    newsStack_->addWidget(newsScroll_);
    right->body()->addWidget(newsStack_, 1);
    row->addWidget(right, 1);
    return tab;
}

QString NotificationsPage::retentionTip() const {
    const AsyncValue<NotificationsFeed> feed = container_.read(notificationsFeedProvider);
    // The number of days is used just when the feed is loaded, has no error and states one. In the
    // other cases the fixed text with 10 days stands in, so the tooltip is not left empty.
    if (const NotificationsFeed* loaded = feed.hasError() ? nullptr : feed.valueIf(); loaded && loaded->retentionDays)
        return notifications_texts::notificationWarningDays(*loaded->retentionDays);
    return l10n::tr(u"Входящие уведомления удаляются через 10 дней.",
                    u"Kelgan bildirishnomalar 10 kundan keyin o'chiriladi");
}

int NotificationsPage::tabCount(int tab) const {
    return tab == 0 ? container_.read(unreadNotificationsCountProvider) : container_.read(unreadNewsCountProvider);
}

void NotificationsPage::renderBadges() {
    for (int i = 0; i < 2; ++i) {
        const int count = tabCount(i);
        badges_[i]->setText(QString::number(count));
        // The tab takes its button's size when the button is set: set again at the new width.
        badges_[i]->adjustSize();
        tabBar_->setTabButton(i, QTabBar::RightSide, badges_[i]);
        // Comes after setTabButton, which changes the visibility of the button itself; set
        // earlier, a badge with 0 could show or one with 3 stay hidden.
        badges_[i]->setVisible(count > 0);
    }
}

// Redraws the list alone: the open detail does not depend on the filter.
void NotificationsPage::setUnreadOnly(bool on) {
    unreadOnly_ = on;
    renderFeed();
}

// Brings chips, progress line and list in line with the filter and the provider's state. With no
// list to show it ends after the error, if there is one, and leaves the model's rows as they were.
void NotificationsPage::renderFeed() {
    allChip_->setChecked(!unreadOnly_);
    unreadChip_->setChecked(unreadOnly_);
    const AsyncValue<QList<AppNotification>> value = container_.read(notificationsProvider);
    const QList<AppNotification>* loaded = body_->showValue(value);
    // The thin line appears when a list is on screen and a newer one is being loaded. A first load
    // has no list yet, so it is left to body_.
    progress_->setVisible(loaded && value.isLoading());
    if (!loaded) {
        if (value.hasError()) body_->showError(localizedMessage(value.error()));
        return;
    }
    QList<AppNotification> shown;
    for (const AppNotification& n : *loaded)
        if (!unreadOnly_ || !n.isShow) shown << n;
    // In the unread view an entry leaves the list once it is marked seen, even while it is open.
    // Its detail stays, because renderDetail searches the unfiltered list.
    model_->setItems(shown);
    model_->setSelected(selectedId_);
    content_->setCurrentIndex(shown.isEmpty() ? 0 : 1);
}

// Shows the selection and the detail first and then starts marking as seen, so the reader does not
// wait for the service. The new state comes back through the subscription to
// notificationsProvider.
void NotificationsPage::openNotification(const AppNotification& n) {
    selectedId_ = n.id;
    model_->setSelected(selectedId_);
    renderDetail();
    spawn(markNotificationSeen(container_, n), this);
}

void NotificationsPage::openNews(const QString& key) {
    selectedNews_ = key;
    newsModel_->setSelected(key);
    renderNewsDetail();
    // Marking as read is started and not awaited. The changed keys reach the model through the
    // listener on readNewsProvider.
    spawn(container_.notifier(readNewsProvider).markRead(key), this);
}

// Looks the selected id up in the provider's full list and rebuilds the pane from it. The id is
// kept, not a row or pointer, so the selection survives a reload that moves the entry. If the id
// is gone or nothing is selected, the hint returns.
void NotificationsPage::renderDetail() {
    const AsyncValue<QList<AppNotification>> value = container_.read(notificationsProvider);
    const AppNotification* found = nullptr;
    if (const QList<AppNotification>* all = value.valueIf(); all && selectedId_)
        for (const AppNotification& n : *all)
            if (n.id == *selectedId_) found = &n;
    if (!found) {
        detailStack_->setCurrentIndex(0);
        return;
    }
    const AppNotification n = *found;
    // The pane is built anew at each call, so no label or button of the previous notification can
    // remain.
    QVBoxLayout* column = freshPane(detailScroll_, u"notificationDetail"_s);
    QWidget* pane = column->parentWidget();
    QLabel* title = plainLabel(u"largeTitle"_s, pane, true);
    title->setObjectName(u"notificationTitle"_s);
    title->setText(notificationTitle(n));
    column->addWidget(title);
    QLabel* date = plainLabel(u"secondary"_s, pane);
    date->setObjectName(u"notificationDate"_s);
    date->setText(l10n::tr(u"Добавленная дата", u"Qo'shilgan sana") + u": "_s + format::formatDateTime(n.createdAt));
    column->addWidget(date);
    column->addWidget(dividerLine(pane));
    QLabel* body = plainLabel(u"body"_s, pane, true);
    body->setObjectName(u"notificationBody"_s);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    body->setText(n.body.value_or(QString()));
    column->addWidget(body);
    auto* actions = new QWidget(pane);
    actions->setObjectName(u"notificationActions"_s);
    addActions(n, actions);
    column->addWidget(actions);
    column->addStretch(1);
    detailStack_->setCurrentIndex(1);
}

// Chooses the buttons from type and ids, so a notification may get none, one or two. A pending
// confirmation with a supplier gets two, the filled one for the confirmation and the outlined one
// for the supplier. The handlers copy the notification, since they run long after this call has
// returned.
void NotificationsPage::addActions(const AppNotification& n, QWidget* row) {
    auto* flow = new FlowLayout(row, 10, 10);
    flow->setContentsMargins(0, 8, 0, 0);
    const auto add = [&](const QString& name, char16_t glyph, const QString& text, bool filled,
                         std::function<void()> press) {
        auto* b = new AppButton(text, filled ? AppButton::Variant::Filled : AppButton::Variant::Outlined, row);
        b->setObjectName(name);
        b->setIcon(glyphIcon(glyph, filled ? QColor(Qt::white) : AppColors::primaryColor(), 18));
        connect(b, &QPushButton::clicked, this, std::move(press));
        flow->addWidget(b);
    };
    const bool pending = n.type == u"transaction_confirmation_pending";
    // Both ids are needed: the shop to switch to and the client to open there.
    if (n.isDebt() && present(n.shopId) && present(n.clientId))
        add(u"openClientAction"_s, icons::person, notifications_texts::notificationOpenClient(), true,
            [this, n] { go(n.shopId, clientProfileLocation(*n.clientId)); });
    if (n.type == u"seller_activity" && present(n.shopId) && n.sellerActivityTarget)
        add(u"openPageAction"_s, icons::openInNew, notifications_texts::sellerActivityOpenPage(), true,
            [this, n] { go(n.shopId, sellerActivityLocation(n)); });
    if (pending)
        add(u"openConfirmationAction"_s, icons::factCheck, l10n::tr(u"Открыть подтверждение", u"Tasdiqlashni ochish"),
            true, [this, n] {
                // A pending confirmation keeps its button even without an id of its own; it then
                // leads to the page of confirmations instead of a dialog.
                if (present(n.transactionConfirmationId))
                    openConfirmation(n, *n.transactionConfirmationId);
                else
                    go(n.clientShopId, QStringView(ConfirmationRoutes::page).toString());
            });
    if ((pending || n.type == u"transaction_confirmation_auto_accepted") && present(n.supplierId))
        add(u"openSupplierAction"_s, icons::localShipping, l10n::tr(u"Открыть поставщика", u"Ta'minotchini ochish"),
            false, [this, n] { go(n.clientShopId, SupplierRoutes::profile(*n.supplierId)); });
    // The shop is not required here: if shopId is absent, enterShop agrees at once and the orders
    // open in the current shop.
    if (n.type == u"user_order_created" && present(n.userOrderId))
        add(u"openOrdersAction"_s, icons::shoppingBag, l10n::tr(u"Открыть заказы", u"Buyurtmalarni ochish"), true,
            [this, n] { go(n.shopId, u"/orders"_s); });
}

// Answers whether the caller may go on. It is true at once when no shop is named or the named one
// is already selected, and true after a switch. It is false when the page has gone, the shop list
// failed or the shop is not in it; the last two show a message.
QCoro::Task<bool> NotificationsPage::enterShop(std::optional<qint64> shopId) {
    if (!present(shopId)) co_return true;
    const std::optional<UserShop> selected = container_.read(selectedShopProvider);
    if (selected && selected->id == *shopId) co_return true;
    QPointer<NotificationsPage> self(this);
    // Taken before the first wait, since the page and its container_ member may be gone
    // afterwards, while the container itself is still needed for the switch.
    ProviderContainer& container = container_;
    // A list still loading is waited for; one that failed says why, not "no access".
    const ApiResult<UserShops> shops = co_await container.future(userShopsProvider);
    // Has to precede the messages below, which use this page as their parent.
    if (!self) co_return false;
    if (shops.isFailure()) {
        showError(this, localizedMessage(shops.failure()));
        co_return false;
    }
    std::optional<UserShop> target;
    for (const UserShop& shop : shops.data().data)
        if (shop.id == *shopId) target = shop;
    if (!target) {
        showError(this, l10n::tr(u"Нет доступа к этому бизнесу", u"Bu biznesga kirish imkoni yo'q"));
        co_return false;
    }
    // Nothing of the page is touched after the switch: the caller checks that it is still shown.
    QCoro::Task<void> switching = container.notifier(selectedShopProvider).select(*target);
    co_await std::move(switching);
    co_return true;
}

// Enters the shop and then navigates; if the shop cannot be entered, the location is not opened
// and the user stays here.
void NotificationsPage::go(std::optional<qint64> shopId, QString location) {
    QPointer<NotificationsPage> self(this);
    ProviderContainer& container = container_;
    // The lambda captures nothing and gets all it needs as parameters. A coroutine keeps its
    // parameters in its own frame, while captures would live in the closure, which ends when go
    // returns, before the task is done.
    auto run = [](QPointer<NotificationsPage> self, ProviderContainer& container, std::optional<qint64> shopId,
                  QString location) -> QCoro::Task<void> {
        QCoro::Task<bool> entering = self->enterShop(shopId);
        const bool entered = co_await std::move(entering);
        // self is tested again because enterShop can return true after the switch although the
        // page was destroyed during it.
        if (!entered || !self) co_return;
        container.read(navigatorProvider).go(location);
    };
    QCoro::Task<void> task = run(self, container, shopId, location);
    spawn(std::move(task), this);
}

// Follows the pattern of go, with a dialog in place of navigation. The shop to enter is the
// client's one, as the confirmation is looked at from that side.
void NotificationsPage::openConfirmation(AppNotification n, qint64 confirmationId) {
    QPointer<NotificationsPage> self(this);
    auto run = [](QPointer<NotificationsPage> self, ProviderContainer& container, AppNotification n,
                  qint64 id) -> QCoro::Task<void> {
        QCoro::Task<bool> entering = self->enterShop(n.clientShopId);
        const bool entered = co_await std::move(entering);
        if (!entered || !self) co_return;
        // The notification knows just the ids, so the dialog is given a confirmation with these
        // fields set and the rest at their defaults.
        TransactionConfirmation partial;
        partial.direction = u"client_to_supplier"_s;
        partial.isWarehouseIntake = false;
        partial.id = id;
        partial.clientShopId = n.clientShopId;
        partial.supplierId = n.supplierId;
        QCoro::Task<bool> dialog = showConfirmationDetailDialog(self, container, partial);
        (void)co_await std::move(dialog);
    };
    QCoro::Task<void> task = run(self, container_, std::move(n), confirmationId);
    spawn(std::move(task), this);
}

// Draws the chosen news entry the way renderDetail draws a notification. A key that matches no
// entry brings the hint back.
void NotificationsPage::renderNewsDetail() {
    const NewsItem* item = selectedNews_ ? newsItemFor(*selectedNews_) : nullptr;
    if (!item) {
        newsStack_->setCurrentIndex(0);
        return;
    }
    QVBoxLayout* column = freshPane(newsScroll_, u"newsDetail"_s);
    QWidget* pane = column->parentWidget();
    QLabel* title = plainLabel(u"largeTitle"_s, pane, true);
    title->setObjectName(u"newsTitle"_s);
    title->setText(item->title());
    column->addWidget(title);
    QLabel* date = plainLabel(u"secondary"_s, pane);
    date->setText(item->date);
    column->addWidget(date);
    column->addWidget(dividerLine(pane));
    QLabel* summary = plainLabel(u"body"_s, pane, true);
    summary->setObjectName(u"newsSummary"_s);
    // The colon leads over to the bullets that follow.
    summary->setText(item->summary() + u':');
    column->addWidget(summary);
    for (const QString& bullet : item->bullets()) {
        auto* bulletRow = new QWidget(pane);
        auto* line = new QHBoxLayout(bulletRow);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        QLabel* mark = new QLabel(pane);
        mark->setPixmap(glyphIcon(icons::checkCircle, AppColors::primaryColor(), 18).pixmap(18, 18));
        line->addWidget(mark, 0, Qt::AlignTop);
        QLabel* text = plainLabel(u"body"_s, pane, true);
        text->setObjectName(u"newsBullet"_s);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setText(bullet);
        line->addWidget(text, 1);
        column->addWidget(bulletRow);
    }
    const QList<NewsLink> links = item->links();
    if (!links.isEmpty()) {
        auto* row = new QWidget(pane);
        auto* flow = new FlowLayout(row, 8, 8);
        flow->setContentsMargins(0, 4, 0, 4);
        for (int i = 0; i < links.size(); ++i) {
            auto* b = new AppButton(links[i].label(), AppButton::Variant::Outlined, row);
            b->setObjectName(u"newsLink"_s + QString::number(i));
            // The icon tells where the link goes: a chevron for a route within the app, the other
            // for an address outside it. openLink makes the same distinction.
            b->setIcon(
                glyphIcon(links[i].route ? icons::chevronRight : icons::openInNew, AppColors::primaryColor(), 18));
            // Captures the position, not the link. openLink looks it up again in the selected
            // entry, which is the displayed one because openNews rebuilds this pane whenever it
            // changes the selection.
            connect(b, &QPushButton::clicked, this, [this, i] { openLink(i); });
            flow->addWidget(b);
        }
        column->addWidget(row);
    }
    QLabel* signature = plainLabel(u"body"_s, pane, true);
    signature->setText(NewsItem::signature());
    column->addWidget(signature);
    QLabel* more = plainLabel(u"secondary"_s, pane);
    more->setText(l10n::tr(u"Узнать больше", u"Batafsil ma'lumot"));
    column->addWidget(more);
    column->addStretch(1);
    newsStack_->setCurrentIndex(1);
}

// The position is checked against the entry's links at the time of the click; without an entry or
// outside the range nothing happens.
void NotificationsPage::openLink(int index) {
    const NewsItem* item = selectedNews_ ? newsItemFor(*selectedNews_) : nullptr;
    if (!item || index < 0 || index >= item->links().size()) return;
    const NewsLink link = item->links().at(index);
    // A route wins over an address if a link has both.
    if (link.route) {
        container_.read(navigatorProvider).go(*link.route);
        return;
    }
    const QString address = link.url.value_or(QString());
    // Strict mode refuses a malformed address instead of mending it, and the click then has no
    // effect.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return;
    // If the opener reports failure, the message is the address itself, so the user can still read
    // where the link leads.
    if (!container_.read(urlOpenerProvider)(url)) showError(this, address);
}

// Sets the fixed texts and then redraws whatever was built from translated strings: an error
// message in the list, the headings and buttons of the details, the news rows. It relies on every
// widget being in place.
void NotificationsPage::retranslate() {
    title_->setText(l10n::tr(u"Уведомления и новости", u"Bildirishnoma va yangiliklar"));
    info_->setToolTip(retentionTip());
    settings_->setText(l10n::tr(u"Настройки", u"Sozlamalar"));
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    tabBar_->setTabText(0, l10n::tr(u"Уведомления", u"Bildirishnomalar"));
    tabBar_->setTabText(1, l10n::tr(u"Новости", u"Yangiliklar"));
    allChip_->setText(l10n::tr(u"Все", u"Hammasi"));
    unreadChip_->setText(l10n::tr(u"Непрочитанные", u"O'qilmagan"));
    empty_->setText(l10n::tr(u"Уведомлений нет", u"Bildirishnomalar yo'q"));
    detailHint_->setText(l10n::tr(u"Выберите уведомление", u"Ko'rish uchun bildirishnomani tanlang"));
    newsHint_->setText(l10n::tr(u"Выберите новость", u"Ko'rish uchun yangilikni tanlang"));
    // The width of a tab depends on its text, so the badges are set again after the new texts.
    renderBadges();
    renderFeed();
    renderDetail();
    newsModel_->refresh();
    renderNewsDetail();
}

void NotificationsPage::changeEvent(QEvent* event) {
    // The test on title_ holds the event back until the title exists, as retranslate uses the
    // widgets without checking them.
    if (event->type() == QEvent::LanguageChange && title_) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace notifications

/*
 * Shows the loaded invitations as a list, or an empty state when there are none, and runs the
 * coroutine that takes one row from its accept sheet to what follows. A change of
 * shopChatInvitationsProvider calls render, which hands the value to the AsyncStack and, once
 * something is loaded, fills the model. A tap on a row goes from the delegate to openRow, which
 * spawns openShopChatInvitation with that row and the eligible shops. Refresh and retry only
 * invalidate the provider, so new rows come back through the same listener.
 */
#include "features/shop_chat/presentation/shop_chat_invitations_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/shop_chat/presentation/shop_chat_invitation_delegate.h"
#include "features/shop_chat/presentation/shop_chat_invitations_model.h"
#include "features/shop_chat/presentation/shop_chat_page_texts.h"
#include "features/shop_chat/presentation/widgets/invitation_accept_sheet.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "features/shop_chat/shop_chat_routes.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "router/navigator.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/row_list_view.h"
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

QWidget* buildShopChatInvitationsPage(ProviderContainer& container, const RouteMatch&) {
    return new ShopChatInvitationsPage(container);
}

QCoro::Task<void> openShopChatInvitation(QWidget* context, ProviderContainer& container, ShopChatInvitation invitation,
                                         QList<ShopRef> eligible) {
    // The widget can be destroyed while the sheet is open or the lists load again. The pointer
    // turns null with it, so it is tested after each co_await, before anything is shown or
    // navigated.
    QPointer<QWidget> anchor = context;
    // Worked out here, as is openChats, because the call that shows the sheet moves invitation and
    // eligible away; neither may be read after it.
    const bool canAccept = canAcceptInvitation(invitation, eligible);
    // The chats the user's shops already have with the host: going to one of them is no start.
    const QList<qint64> openChats = invitation.blockedShops.values();
    auto showing = showInvitationAcceptSheet(context, container, std::move(invitation), std::move(eligible), canAccept);
    const std::optional<qint64> value = co_await std::move(showing);
    if (!anchor) co_return;
    // openChats lets this step tell an old chat from a new one. With shop 3 blocked by chat 30 the
    // list is {30}; a sheet that closes with 30 then leads to no "started" message.
    auto settling = afterShopChatInvitation(container, value, openChats);
    const ShopChatInvitationNext next = co_await std::move(settling);
    if (!anchor) co_return;
    switch (next.step) {
    case ShopChatInvitationNext::Step::openChat: container.read(navigatorProvider).go(next.route); break;
    case ShopChatInvitationNext::Step::sayStarted: showSuccess(anchor, ShopChatStrings::chatStarted()); break;
    case ShopChatInvitationNext::Step::stay: break;
    }
}

ShopChatInvitationsPage::ShopChatInvitationsPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"shopChatInvitationsPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    back_ = iconButton(icons::arrowBack, u"invitationsBack"_s, this);
    connect(back_, &QToolButton::clicked, this,
            [this] { container_.read(navigatorProvider).backOrReplace(ShopChatRoutes::list.toString()); });
    titleRow->addWidget(back_);
    title_ = plainLabel(u"largeTitle"_s, this);
    titleRow->addWidget(title_, 1);
    refresh_ = iconButton(icons::refresh, u"invitationsRefresh"_s, this);
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(shopChatInvitationsProvider); });
    titleRow->addWidget(refresh_);
    column->addLayout(titleRow);

    auto* card = new CardFrame(this);
    card->setPadding(4);
    stack_ = new AsyncStack([this] { container_.invalidate(shopChatInvitationsProvider); }, 36, 4, card);
    content_ = new QStackedWidget(stack_);
    auto* emptyBox = new QWidget(content_);
    auto* emptyColumn = new QVBoxLayout(emptyBox);
    empty_ = new EmptyState(icons::inbox, QString(), QString(), emptyBox);
    emptyColumn->addStretch(1);
    emptyColumn->addLayout(centredRow(empty_, 420));
    emptyColumn->addStretch(1);
    // Added first, so it has index 0; render reaches it as content_->widget(0).
    content_->addWidget(emptyBox);
    list_ = rowListView(content_, u"invitationsList"_s);
    model_ = new ShopChatInvitationsModel(list_);
    list_->setModel(model_);
    auto* delegate = new ShopChatInvitationDelegate(list_);
    list_->setItemDelegate(delegate);
    addPaintedActionKeys(list_, delegate);
    connect(delegate, &ShopChatInvitationDelegate::rowTapped, this, [this](int row) { openRow(row); });
    content_->addWidget(list_);
    stack_->setContent(content_);
    card->body()->addWidget(stack_, 1);
    column->addWidget(card, 1);

    // Listening starts only after the widgets exist, because render uses stack_, model_, content_
    // and list_.
    subscriptions_ += container_.listen(shopChatInvitationsProvider, [this] { render(); });
    // Sets the first texts and ends in render, so the provider's present state shows without
    // waiting for a change.
    retranslate();
}

ShopChatInvitationsPage::~ShopChatInvitationsPage() = default;

void ShopChatInvitationsPage::openRow(int row) {
    // The row comes from the model and the eligible shops from the provider, so nothing opens
    // unless a value is loaded and the row is within the model.
    const AsyncValue<ShopChatInvitations> value = container_.read(shopChatInvitationsProvider);
    const ShopChatInvitations* loaded = value.valueIf();
    if (!loaded || row < 0 || row >= model_->rowCount()) return;
    // The coroutine takes both arguments by value: a reload that replaces the rows while the sheet
    // is open does not touch them.
    spawn(openShopChatInvitation(this, container_, model_->at(row), loaded->eligibleShops), this);
}

void ShopChatInvitationsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void ShopChatInvitationsPage::retranslate() {
    title_->setText(shop_chat_page_texts::invitationsTitle());
    back_->setToolTip(shop_chat_page_texts::back());
    empty_->setTitle(shop_chat_page_texts::noInvitations());
    // Runs the rows through again as well, since the list's texts depend on the language too.
    render();
}

void ShopChatInvitationsPage::render() {
    const AsyncValue<ShopChatInvitations> value = container_.read(shopChatInvitationsProvider);
    const ShopChatInvitations* loaded = stack_->showValue(value);
    // Without a loaded value the stack alone changes; the model and the inner page keep what they
    // had.
    if (!loaded) return;
    model_->setInvitations(loaded->invitations);
    content_->setCurrentWidget(loaded->invitations.isEmpty() ? content_->widget(0) : list_);
    // Repaints the painted rows even when the invitations themselves are the same, as after a
    // change of language.
    list_->viewport()->update();
}

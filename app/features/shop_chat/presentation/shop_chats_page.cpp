/*
 * Lays out a two-pane chats page: the list of chats, and beside it either a prompt to pick one or
 * the open conversation. The constructor creates the widgets once and listens to the container's
 * providers; after that, changes come back through render methods that read the providers afresh
 * and push the result into the widgets. Which chat is open is fixed by the route arguments, so
 * picking another row replaces the route instead of swapping state in place. Messages are folded
 * into sale cards and handed to the message list, which calls back for a view of each. The inputs
 * of each built view are kept in built_, and comparing them with fresh ones decides which views
 * are rebuilt.
 */
#include "features/shop_chat/presentation/shop_chats_page.h"

#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/shop_chat/chat_counts.h"
#include "features/shop_chat/presentation/shop_chat_action_runner.h"
#include "features/shop_chat/presentation/shop_chat_list_model.h"
#include "features/shop_chat/presentation/shop_chat_page_texts.h"
#include "features/shop_chat/presentation/shop_chat_row_delegate.h"
#include "features/shop_chat/presentation/widgets/bubble_extras.h"
#include "features/shop_chat/presentation/widgets/chat_composer.h"
#include "features/shop_chat/presentation/widgets/chat_header.h"
#include "features/shop_chat/presentation/widgets/chat_message_list.h"
#include "features/shop_chat/presentation/widgets/chat_net_bar.h"
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"
#include "features/shop_chat/presentation/widgets/direction_cards.h"
#include "features/shop_chat/presentation/widgets/media_contents.h"
#include "features/shop_chat/presentation/widgets/mode_ledger_sheet.h"
#include "features/shop_chat/presentation/widgets/opening_balance_card.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "router/navigator.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/chat_input_field.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/row_list_view.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtGui/QShowEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// The page is created without a parent, so whoever receives it has to take ownership.
QWidget* buildShopChatsPage(ProviderContainer& container, const RouteMatch& match) {
    return new ShopChatsPage(container, shopChatRouteArgs(match));
}

// Turns summaries into rows in the same order. The mute mark is worked out for the given moment
// and stored as a plain flag, so a row does not notice a mute running out until the rows are made
// again.
QList<ShopChatListRow> shopChatListRows(const QList<ShopChatSummary>& chats, const QDateTime& now) {
    QList<ShopChatListRow> rows;
    rows.reserve(chats.size());
    for (const ShopChatSummary& chat : chats) {
        ShopChatListRow row;
        row.chatId = chat.id;
        row.name = chat.name;
        // Text wins over the kind's label, and blank text counts as none: "  ok " previews as
        // "ok", three spaces with a kind preview as that kind's label, and with neither text nor
        // kind the preview is empty.
        const QString text = chat.lastMessageText.value_or(QString()).trimmed();
        row.preview = !text.isEmpty()        ? text
                      : chat.lastMessageKind ? shop_chat_page_texts::kindLabel(*chat.lastMessageKind)
                                             : QString();
        row.lastAt = chat.lastMessageAt;
        row.unread = chat.unreadCount;
        row.muted = chat.mutedAt(now);
        row.counterpartyType = chat.counterpartyType.value_or(QString());
        row.counterpartyId = chat.counterpartyId;
        row.active = chat.isActive();
        rows << row;
    }
    return rows;
}

// A retryClientId takes precedence over the id: a message with id 57 and no retryClientId gets
// "msg-57", one with "a1" gets "msg-a1" whatever its id.
QString shopChatMessageKey(const ChatMessage& message) {
    return u"msg-"_s + (message.retryClientId ? *message.retryClientId : QString::number(message.id));
}

// buildMessageView and renderMessages both branch on this and on shopChatIsJoinCard. The two must
// agree, since the branch decides which inputs are recorded for a view and which are compared
// later.
bool shopChatIsPill(const QString& kind) { return kind == u"chat_started" || kind == u"chat_ended"; }

// The service's cards of a second direction and of the opening balance: views of their own.
bool shopChatIsJoinCard(const QString& kind) {
    return kind == u"direction_proposed" || kind == u"direction_declined" || kind == u"opening_balance";
}

// Collects the ids of all members, so an action running on one message of a folded card counts for
// the whole card. Without a state nothing is running.
QSet<QString> shopChatRunningKeysOf(const ShopChatThreadState* state, const ChatMessage& message) {
    if (!state) return {};
    QList<qint64> ids;
    for (const ChatMessage& m : message.allMembers()) ids << m.id;
    return state->runningKeysFor(ids);
}

// Works on a copy, so the folded list keeps its own actions. The copy with the added action is
// what gets recorded and compared, which keeps a recorded bubble equal to a freshly computed one.
ChatMessage shopChatBubbleMessage(const ChatMessage& message) {
    if (!shopChatOffersSharePhotos(message)) return message;
    ChatMessage out = message;
    out.actions = shopChatActionsWithShare(message);
    return out;
}

namespace {

// Only what the bubble draws from: a view built from the same is kept.
bool chatsSameBubble(const ChatBubbleArgs& a, const ChatBubbleArgs& b) {
    // Callbacks, the media object and the window width are left out: callbacks cannot be compared,
    // and width changes are handled by resizeEvent. A new field that changes how a bubble looks
    // has to be added here, or a change in it will not rebuild the bubble.
    return a.message == b.message && a.startsGroup == b.startsGroup && a.endsGroup == b.endsGroup &&
           a.runningKeys == b.runningKeys && a.uploadProgress == b.uploadProgress && a.highlighted == b.highlighted &&
           a.counterpartyIsClient == b.counterpartyIsClient && a.viewProductStatistics == b.viewProductStatistics &&
           a.twoWay == b.twoWay;
}

// Returns the wrapping box, not the widget given. Stacks hold the box, so they must be switched to
// the box: setCurrentWidget with the inner widget would not find a page.
QWidget* chatsCentred(QWidget* w, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addLayout(centredRow(w, 420));
    column->addStretch(1);
    return box;
}

}  // namespace

ShopChatsPage::ShopChatsPage(ProviderContainer& container, ShopChatRouteArgs args, QWidget* parent)
    : QWidget(parent), container_(container), args_(std::move(args)) {
    setObjectName(u"shopChatsPage"_s);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(24, 20, 24, 20);
    root->setSpacing(16);

    // The list.
    auto* listCard = new CardFrame(this);
    listCard->setObjectName(u"chatListCard"_s);
    listCard->setPadding(0);
    listCard->body()->setSpacing(0);
    listCard->setMinimumWidth(300);
    listCard->setMaximumWidth(400);
    listCard->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* head = new QWidget(listCard);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(16, 12, 8, 8);
    headRow->setSpacing(6);
    title_ = plainLabel(u"title"_s, head);
    headRow->addWidget(title_, 1);
    invitations_ = new AppButton(AppButton::Variant::Text, head);
    invitations_->setObjectName(u"chatInvitationsButton"_s);
    connect(invitations_, &QPushButton::clicked, this,
            [this] { container_.read(navigatorProvider).push(ShopChatRoutes::invitations.toString()); });
    headRow->addWidget(invitations_);
    refresh_ = iconButton(icons::refresh, u"chatsRefresh"_s, head);
    connect(refresh_, &QToolButton::clicked, this, [this] { reloadShopChats(container_); });
    headRow->addWidget(refresh_);
    listCard->body()->addWidget(head);
    // While the socket is down the views poll; a calm line says so, and goes when it is back.
    linkNote_ = plainLabel(u"hint"_s, listCard);
    linkNote_->setObjectName(u"chatLinkDown"_s);
    linkNote_->setContentsMargins(16, 0, 16, 8);
    linkNote_->hide();
    listCard->body()->addWidget(linkNote_);
    listCard->body()->addWidget(dividerLine(listCard));
    listStack_ = new AsyncStack([this] { container_.invalidate(shopChatListProvider); }, 32, 3, listCard);
    listContent_ = new QStackedWidget(listStack_);
    listEmpty_ = new EmptyState(icons::inbox, QString(), QString(), listContent_);
    // Has to be the first page added: renderList reaches this box as widget(0).
    listContent_->addWidget(chatsCentred(listEmpty_, listContent_));
    chatList_ = rowListView(listContent_, u"chatList"_s);
    chatModel_ = new ShopChatListModel(chatList_);
    chatList_->setModel(chatModel_);
    auto* rowDelegate = new ShopChatRowDelegate(chatList_, container_.clock());
    chatList_->setItemDelegate(rowDelegate);
    addPaintedActionKeys(chatList_, rowDelegate);
    connect(rowDelegate, &ShopChatRowDelegate::rowTapped, this, [this](int row) { openRow(row); });
    listContent_->addWidget(chatList_);
    listStack_->setContent(listContent_);
    listCard->body()->addWidget(listStack_, 1);
    // The stretch of 2 against the chat's 5 works within the 300 to 400 set above. A page 1000
    // wide leaves 936 after margins and spacing; two sevenths is about 267, so the minimum of 300
    // applies. At 1600 the share would be about 439 and is held at 400.
    root->addWidget(listCard, 2);

    // The open chat.
    auto* chatCard = new CardFrame(this);
    chatCard->setObjectName(u"chatCard"_s);
    chatCard->setPadding(0);
    chatCard->body()->setSpacing(0);
    side_ = new QStackedWidget(chatCard);
    pickChat_ = new EmptyState(icons::send, QString(), QString(), side_);
    pickBox_ = chatsCentred(pickChat_, side_);
    side_->addWidget(pickBox_);
    conversation_ = new QWidget(side_);
    conversation_->setObjectName(u"conversation"_s);
    auto* talk = new QVBoxLayout(conversation_);
    talk->setContentsMargins(0, 0, 0, 0);
    talk->setSpacing(0);
    header_ = new ChatHeader(container_.clock(), conversation_);
    talk->addWidget(header_);
    talk->addWidget(dividerLine(conversation_));
    netBar_ = new ChatNetBar(container_.clock(), conversation_);
    netBar_->hide();
    talk->addWidget(netBar_);
    strip_ = new ChatBalanceStrip(conversation_);
    strip_->hide();
    talk->addWidget(strip_);
    threadStack_ = new AsyncStack(
        [this] {
            if (args_.chatId) spawn(container_.notifier(shopChatThreadProvider(*args_.chatId)).refresh(), this);
        },
        32, 3, conversation_);
    threadContent_ = new QStackedWidget(threadStack_);
    noMessages_ = new EmptyState(icons::send, QString(), QString(), threadContent_);
    // Has to be the first page added: renderThread reaches this box as widget(0).
    threadContent_->addWidget(chatsCentred(noMessages_, threadContent_));
    media_ = new ChatMedia(container_, this);
    listController_ = new ChatListController(this);
    // The builder callback parents its views to list_, which is assigned only when this
    // constructor call returns, so it must not run before then.
    list_ = new ChatMessageList(
        container_.clock(),
        [this](const ChatMessage& m, bool startsGroup, bool endsGroup) {
            return buildMessageView(m, startsGroup, endsGroup);
        },
        listController_, threadContent_);
    list_->setObjectName(u"messageList"_s);
    // The list exists even when no chat is open, so its callbacks check for a chat id before
    // touching a thread.
    list_->setOnLoadMore([this] {
        if (args_.chatId) spawn(container_.notifier(shopChatThreadProvider(*args_.chatId)).loadMore(), this);
    });
    list_->setOnVisible([this](const QList<ChatMessage>& seen) {
        if (args_.chatId) container_.notifier(shopChatThreadProvider(*args_.chatId)).markVisible(seen);
    });
    threadContent_->addWidget(list_);
    threadStack_->setContent(threadContent_);
    talk->addWidget(threadStack_, 1);
    talk->addWidget(dividerLine(conversation_));
    // There is a composer only when the route names a chat. It stays null otherwise, so code that
    // uses composer_ checks it first.
    if (args_.chatId) {
        composer_ = new ChatComposer(
            *args_.chatId,
            chatComposerThreadArgs(this, container_, *args_.chatId, [this] { listController_->toBottom(); }),
            conversation_);
        talk->addWidget(composer_);
    }
    ended_ = plainLabel(u"hint"_s, conversation_);
    ended_->setObjectName(u"chatEnded"_s);
    ended_->setAlignment(Qt::AlignCenter);
    ended_->setWordWrap(true);
    ended_->setContentsMargins(16, 12, 16, 12);
    talk->addWidget(ended_);
    side_->addWidget(conversation_);
    chatCard->body()->addWidget(side_, 1);
    root->addWidget(chatCard, 5);

    // Listening starts only after the whole layout exists, because the render methods touch
    // widgets of both panes without null checks, the composer apart.
    subscriptions_ += container_.listen(shopChatListProvider, [this] { renderList(); });
    // The count is part of the button's text, so a new count goes through retranslate, which also
    // redraws the list and the thread.
    subscriptions_ += container_.listen(chatInvitationsCountProvider, [this] { retranslate(); });
    subscriptions_ += container_.listen(shopChatListLinkDownProvider, [this] { renderLink(); });
    if (args_.chatId) {
        subscriptions_ += container_.listen(shopChatThreadProvider(*args_.chatId), [this] { renderThread(); });
        // The right to see profit shows on the cards once the rights are in.
        subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { renderThread(); });
    }
    chatModel_->setOpenChat(args_.chatId);
    // Doubles as the first draw: besides the texts it fills the list and the thread from what the
    // providers hold now. It needs the widgets, the model and the open chat to be set by this
    // point.
    retranslate();
    renderLink();
}

// The note shows if either link is down, the list's or the open thread's. The thread's flag is
// part of its state, which is why renderThread calls this as well.
void ShopChatsPage::renderLink() {
    bool down = container_.read(shopChatListLinkDownProvider);
    if (args_.chatId) down = down || container_.read(shopChatThreadProvider(*args_.chatId)).linkDown;
    linkNote_->setVisible(down);
}

ShopChatsPage::~ShopChatsPage() = default;

void ShopChatsPage::openRow(int row) {
    // A row reported by the view may no longer exist in the model, so the range is checked before
    // at().
    if (row < 0 || row >= chatModel_->rowCount()) return;
    const ShopChatListRow& chat = chatModel_->at(row);
    // An empty optional equals no id, so with no chat open every row passes; clicking the chat
    // already open does nothing.
    if (args_.chatId == chat.chatId) return;
    // One chats page: another chat takes this one's place rather than stacking on it.
    container_.read(navigatorProvider)
        .replace(ShopChatRoutes::chat(
            chat.chatId, chat.counterpartyType.isEmpty() ? u"client"_s : chat.counterpartyType, chat.counterpartyId));
}

// A composer hidden by renderThread, or one on a page that is not showing, must not send, so
// visibility is checked as well as existence.
void ShopChatsPage::sendTyped() {
    if (!composer_ || !composer_->isVisible()) return;
    composer_->send();
}

QLabel* ShopChatsPage::chatName() const { return header_->nameLabel(); }

QTextEdit* ShopChatsPage::input() const { return composer_ ? composer_->field()->edit() : nullptr; }

QAbstractButton* ShopChatsPage::sendButton() const { return composer_ ? composer_->sendButton() : nullptr; }

// A spontaneous show comes from the window system, such as restoring a minimised window, and then
// focus is left where it was. isVisibleTo(this) asks only whether the composer is hidden within
// the page, regardless of the page's own ancestors.
void ShopChatsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // An open chat is for writing in: typing goes to its field at once.
    if (composer_ && composer_->isVisibleTo(this) && !event->spontaneous())
        composer_->field()->edit()->setFocus(Qt::OtherFocusReason);
}

void ShopChatsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bubbles' width follows the window's.
    const int width = chatBubbleMaxWidth(window() ? window()->width() : this->width());
    // Compares the resulting bubble width, not the window's, so a resize that leaves it unchanged
    // costs no rebuild. While bubbleWidth_ is still 0 the width is only recorded. The rebuild must
    // be forced here because chatsSameBubble ignores the window width.
    if (width != bubbleWidth_ && bubbleWidth_ != 0) rebuildAll();
    bubbleWidth_ = width;
}

void ShopChatsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// Sets every text the page itself owns, then redraws what depends on language. Three invitations
// add " (3)" to the button's text and give it the primary tone; none leaves the bare word and
// clears the tone.
void ShopChatsPage::retranslate() {
    title_->setText(shop_chat_page_texts::chatsTitle());
    linkNote_->setText(shop_chat_page_texts::reconnecting());
    const int invitations = container_.read(chatInvitationsCountProvider);
    invitations_->setText(invitations > 0
                              ? shop_chat_page_texts::invitations() + u" ("_s + QString::number(invitations) + u')'
                              : shop_chat_page_texts::invitations());
    setTone(invitations_, invitations > 0 ? u"primary"_s : QString());
    refresh_->setToolTip(shop_chat_page_texts::retry());
    listEmpty_->setTitle(shop_chat_page_texts::noChats());
    listEmpty_->setMessage(shop_chat_page_texts::noChatsHint());
    pickChat_->setTitle(shop_chat_page_texts::pickChat());
    noMessages_->setTitle(shop_chat_page_texts::noMessages());
    ended_->setText(shop_chat_page_texts::chatEnded());
    // Runs before renderThread, which may take the partner's name from the list's rows.
    renderList();
    // The bubbles' texts are set when built: build them all again.
    rebuildAll();
    renderThread();
}

void ShopChatsPage::rebuildAll() {
    // Cleared before the rebuild, not after: rebuilt views record themselves in built_ through
    // buildMessageView, and losing those records would make renderMessages pass the views over.
    built_.clear();
    list_->rebuildItems();
}

void ShopChatsPage::renderList() {
    const AsyncValue<ShopChatList> value = container_.read(shopChatListProvider);
    // A null result means there is no list to draw. The rows already in the model are then left as
    // they are.
    const ShopChatList* list = listStack_->showValue(value);
    if (!list) return;
    chatModel_->setRows(shopChatListRows(list->chats, container_.clock().now()));
    listContent_->setCurrentWidget(list->chats.isEmpty() ? listContent_->widget(0) : chatList_);
    chatList_->viewport()->update();
    // The open chat's name until its own summary is in.
    if (args_.chatId && header_->args().partnerName.isEmpty()) renderThread();
}

// Starts from the route's type and id, with "client" and 0 where they are missing. Once the
// summary is in, the choice is made from it and the current mode, with the route's values as
// fallback. An id of 0 or less gives no counterparty, and openCurrentRecord then does nothing.
std::optional<ChatCounterparty> ShopChatsPage::currentCounterparty() const {
    ChatCounterparty fallback;
    fallback.type = args_.type.value_or(u"client"_s);
    fallback.id = args_.counterpartyId.value_or(0);
    const std::optional<ShopChatThreadState> state = threadState();
    const ChatCounterparty out =
        state && state->summary ? chatCounterpartyFor(*state->summary, chatModeOf(*state), fallback) : fallback;
    if (out.id <= 0) return std::nullopt;
    return out;
}

void ShopChatsPage::openCurrentRecord() {
    if (const auto counterparty = currentCounterparty())
        ShopChatNavigator::openRecord(container_.read(navigatorProvider), *counterparty);
}

void ShopChatsPage::onHeaderMenu(int item) {
    // A state exists only when a chat is open, so the chat id can be dereferenced below. Until the
    // summary is in, the people are an empty list and the chat counts as not muted.
    const std::optional<ShopChatThreadState> state = threadState();
    if (!state) return;
    switch (ChatHeaderMenu(item)) {
    case ChatHeaderMenu::normalMode: openCurrentRecord(); break;
    case ChatHeaderMenu::people:
        spawn(showChatPeopleSheet(this, state->summary ? state->summary->people : QList<ChatPerson>{}), this);
        break;
    case ChatHeaderMenu::mute: {
        const bool muted = state->summary && state->summary->mutedAt(container_.clock().now());
        spawn(changeChatMute(this, container_, *args_.chatId, muted), this);
        break;
    }
    }
}

// Requires an open chat; renderThread calls it only after that check. The arguments are built
// whole each time and replace the former ones, so anything left unset here goes back to its
// default.
void ShopChatsPage::renderHeader(const ShopChatThreadState& state, const QString& name) {
    ChatHeaderArgs h;
    h.partnerName = name;
    // The partner's shop id is used when positive, else the chat's id: in chat 12 with a
    // partnerShopId of 0 the seed is 12. The info sheet reads the seed back from the header, so
    // both use the same one.
    h.avatarSeed = state.summary && state.summary->partnerShopId > 0 ? state.summary->partnerShopId : *args_.chatId;
    if (state.summary) {
        h.people = state.summary->people;
        h.isMuted = state.summary->mutedAt(container_.clock().now());
        h.isActive = state.summary->isActive();
    }
    // Anything but "supplier" counts as a client, a missing type included. The summary's type wins
    // over the route's.
    h.isClient = (state.summary && state.summary->counterpartyType ? *state.summary->counterpartyType
                                                                   : args_.type.value_or(u"client"_s)) != u"supplier";
    const qint64 chatId = *args_.chatId;
    // A mode and its callback are set only for a two-way chat; a one-way header gets neither.
    if (state.summary && state.summary->isTwoWay()) {
        h.mode = chatModeOf(state);
        h.onModeChanged = [this, chatId](const QString& mode) {
            spawn(container_.notifier(shopChatThreadProvider(chatId)).setMode(mode), this);
        };
    }
    h.onMenu = [this](ChatHeaderMenu item) { onHeaderMenu(int(item)); };
    h.onBack = [this] { container_.read(navigatorProvider).replace(ShopChatRoutes::list.toString()); };
    // The people are read at the click, so the sheet has the latest ones, while the name and seed
    // are those the header is showing.
    h.onInfo = [this] {
        const std::optional<ShopChatThreadState> now = threadState();
        if (!now) return;
        const ChatHeaderArgs& shown = header_->args();
        spawn(showChatInfoSheet(this, shown.partnerName, shown.avatarSeed,
                                now->summary ? now->summary->people : QList<ChatPerson>{}),
              this);
    };
    header_->setArgs(std::move(h));
}

// At most one of the two balance views is visible, and any other result of chatBalanceViewFor
// hides both. Only the visible one gets new arguments; a hidden one keeps its old ones until it is
// shown again. Without a summary the figures come from an empty one.
void ShopChatsPage::renderBalances(const ShopChatThreadState& state, const QString& name) {
    const ChatBalanceView view = chatBalanceViewFor(state);
    netBar_->setVisible(view == ChatBalanceView::netBar);
    strip_->setVisible(view == ChatBalanceView::strip);
    const ShopChatSummary summary = state.summary.value_or(ShopChatSummary{});
    if (view == ChatBalanceView::netBar) {
        ChatNetBarArgs a;
        a.directions = summary.directions;
        a.netBalances = chatnet::owedOf(summary.balances);
        a.netPending = chatnet::owedOf(summary.pendingBalances);
        a.mode = chatModeOf(state);
        a.partnerName = name;
        a.onTap = [this] { openCurrentRecord(); };
        netBar_->setArgs(std::move(a));
    } else if (view == ChatBalanceView::strip) {
        ChatBalanceStripArgs a;
        a.balances = summary.balances;
        a.pending = summary.pendingBalances;
        a.bookBalances = summary.bookBalances;
        a.isClient = summary.counterpartyType.value_or(args_.type.value_or(u"client"_s)) != u"supplier";
        a.onTap = [this] { openCurrentRecord(); };
        strip_->setArgs(std::move(a));
    }
}

// Redraws the whole conversation pane. Header, balances and composer come before the loading and
// error checks, so they are up to date even when the method returns early with no messages to
// show.
void ShopChatsPage::renderThread() {
    renderLink();
    if (!args_.chatId) {
        side_->setCurrentWidget(pickBox_);
        return;
    }
    side_->setCurrentWidget(conversation_);
    const ShopChatThreadState& state = container_.read(shopChatThreadProvider(*args_.chatId));
    QString name = state.summary ? state.summary->name : QString();
    // The thread's own name comes first, then that of the chat's row in the list. If both are
    // blank the header gets a dash, while the balances and the author names get the empty string.
    if (name.trimmed().isEmpty()) {
        const int row = chatModel_->rowOf(*args_.chatId);
        if (row >= 0) name = chatModel_->at(row).name;
    }
    name = name.trimmed();
    // The conversation's two shop names, for the authors of its messages.
    const std::optional<UserShop> shop = container_.read(selectedShopProvider);
    const QString myName = shop ? shop->name.value_or(QString()) : QString();
    // Must come before the rebuild below, since the bubbles take their author names while being
    // built.
    ChatShopNames::install(conversation_, myName, name);
    renderHeader(state, name.isEmpty() ? u"—"_s : name);
    renderBalances(state, name);
    // The bubbles name their authors when built: new names build them again.
    if (namesShown_ != myName + u'\n' + name) {
        // The line break keeps the two names apart: "Ann" with "Bo" and "An" with "nBo" would
        // otherwise join to the same text. Even two empty names give a lone line break, which
        // differs from the empty string.
        namesShown_ = myName + u'\n' + name;
        rebuildAll();
    }
    // A chat without a summary counts as active, so the notice that it has ended does not show
    // before the summary is in.
    const bool active = !state.summary || state.summary->isActive();
    ended_->setVisible(!active);
    if (composer_) {
        // The thread must be writable, and a summary, once there, must allow writing too. Until
        // then the thread's state alone decides.
        composer_->setVisible(shopChatWritable(state) && (!state.summary || state.summary->canWrite));
        composer_->setReplyTo(state.replyTo);
        // The ledger button only where this user may record something for the partner.
        const Capabilities caps = container_.read(currentCapabilitiesProvider);
        ChatCounterparty fallback;
        fallback.type = args_.type.value_or(u"client"_s);
        fallback.id = args_.counterpartyId.value_or(0);
        const ShopChatSummary summary = state.summary.value_or(ShopChatSummary{});
        bool anyChoice = false;
        // A two-way chat offers the ledger if either side has a choice for this user. A one-way
        // chat is tested for its single counterparty, which must have a positive id.
        if (summary.isTwoWay()) {
            for (const QString mode : {u"client"_s, u"supplier"_s})
                anyChoice =
                    anyChoice ||
                    !ShopChatNavigator::ledgerChoices(caps, chatCounterpartyFor(summary, mode, fallback)).isEmpty();
        } else {
            const ChatCounterparty counterparty =
                chatCounterpartyFor(summary, summary.counterpartyType.value_or(fallback.type), fallback);
            anyChoice = counterparty.id > 0 && !ShopChatNavigator::ledgerChoices(caps, counterparty).isEmpty();
        }
        const qint64 chatId = *args_.chatId;
        // Without a choice an empty function is passed instead of skipping the call, so that a
        // callback from an earlier render is not left in place.
        composer_->setOnLedger(anyChoice ? std::function<void()>([this, chatId, fallback] {
            spawn(runChatLedger(this, container_, chatId, fallback), this);
        })
                                         : std::function<void()>());
    }

    // Loading and error take over the pane only while there are no messages. Once some are in, a
    // reload or a failed one leaves them on screen.
    if (state.loading && state.messages.isEmpty()) {
        threadStack_->showLoading();
        return;
    }
    if (state.loadError && state.messages.isEmpty()) {
        threadStack_->showError(localizedMessage(*state.loadError));
        return;
    }
    threadStack_->showContent();
    // The empty notice needs both no messages and no further page. An empty page with a cursor
    // still shows the list, which is what asks for more.
    threadContent_->setCurrentWidget(state.messages.isEmpty() && !state.nextCursor ? threadContent_->widget(0) : list_);
    renderMessages(state);
}

// Returns a copy, so a caller can hold it while the provider moves on. A value also proves that a
// chat is open, which callers rely on when they dereference the chat id.
std::optional<ShopChatThreadState> ShopChatsPage::threadState() const {
    if (!args_.chatId) return std::nullopt;
    return container_.read(shopChatThreadProvider(*args_.chatId));
}

namespace {

// The built message items, newest first, each with the message it was built for.
template <typename Fn>
void chatsForEachBuilt(const ChatMessageList* list, Fn&& fn) {
    for (const ChatListEntry& e : list->entries()) {
        if (e.kind != ChatListEntry::Kind::message) continue;
        const ChatMessage& m = list->messages().at(e.message);
        if (QWidget* w = list->builtItem(m.id)) fn(m, w);
    }
}

}  // namespace

QList<QWidget*> ShopChatsPage::messageViews() const {
    QList<QWidget*> out;
    // The walk goes from newest to oldest; prepending turns the result into oldest first.
    chatsForEachBuilt(list_, [&](const ChatMessage&, QWidget* w) { out.prepend(w); });
    return out;
}

QWidget* ShopChatsPage::messageView(const QString& key) const {
    QWidget* found = nullptr;
    chatsForEachBuilt(list_, [&](const ChatMessage& m, QWidget* w) {
        // The walk cannot be stopped, so the first match is kept and later ones are passed over. A
        // folded card answers only to its own key, not to those of its other members.
        if (!found && shopChatMessageKey(m) == key) found = w;
    });
    return found;
}

// Used both to build a bubble and, for each built bubble on every renderMessages, to compare with
// its record, so it must have no side effects. Without a state the running keys, progress,
// highlight and two-way flag keep their defaults.
ChatBubbleArgs ShopChatsPage::bubbleArgs(const ShopChatThreadState* state, const ChatMessage& shown, bool startsGroup,
                                         bool endsGroup) {
    ChatBubbleArgs a;
    a.message = shopChatBubbleMessage(shown);
    a.startsGroup = startsGroup;
    a.endsGroup = endsGroup;
    QList<qint64> ids;
    for (const ChatMessage& m : shown.allMembers()) ids << m.id;
    if (state) {
        a.runningKeys = state->runningKeysFor(ids);
        // Progress is looked up by retryClientId; a message without one, or without an entry in
        // the map, gets none.
        if (shown.retryClientId) {
            const auto progress = state->uploadProgress.constFind(*shown.retryClientId);
            if (progress != state->uploadProgress.constEnd()) a.uploadProgress = *progress;
        }
        a.highlighted = state->highlightedId && *state->highlightedId == shown.id;
        if (state->summary) a.twoWay = state->summary->isTwoWay();
    }
    // The message's own direction decides first, since a two-way chat can hold messages of both
    // sides. The route's type is the fallback, and a missing one means client.
    a.counterpartyIsClient =
        shown.direction ? shown.direction->isClient() : args_.type.value_or(u"client"_s) == u"client";
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    a.viewProductStatistics = caps.isOwner || caps.permissions.viewProductStatistics;
    a.windowWidth = window() ? window()->width() : width();
    a.media = media_;
    // The callbacks hand on the message as it was drawn.
    const ChatMessage message = a.message;
    // The callbacks capture their own copy of the message, because the reference passed in need
    // not live as long as the bubble.
    a.onInlineAction = [this, message](const ChatAction& action) { runInlineAction(message, action); };
    a.onMenu = [this, message] { openMenu(message); };
    a.onReply = [this, message] {
        const std::optional<ShopChatThreadState> now = threadState();
        const bool writable = now && shopChatWritable(*now);
        // Checked again at the click: the chat may have stopped being writable since the bubble
        // was drawn. Messages with an id of 0 or less cannot be replied to.
        if (!writable || message.id <= 0) return;
        container_.notifier(shopChatThreadProvider(*args_.chatId)).setReply(message);
    };
    a.onOpenPhoto = [this, message](int index) { openPhoto(message, index); };
    a.onRetry = [this, message] {
        if (args_.chatId) spawn(container_.notifier(shopChatThreadProvider(*args_.chatId)).retry(message), this);
    };
    a.onJumpTo = [this](qint64 id) { jumpTo(id); };
    a.onVoicePlayed = [this](const ChatAttachment& note) {
        if (args_.chatId) spawn(container_.notifier(shopChatThreadProvider(*args_.chatId)).markListened(note), this);
    };
    return a;
}

// What a join card or pill is drawn from beyond the message: an opening card's running actions.
static ChatBubbleArgs chatsCardInputs(const ShopChatThreadState* state, const ChatMessage& m) {
    // Fills only the message and, for an opening balance, the running keys. renderMessages
    // compares just these two fields for pills and cards, so a further input has to be added in
    // both places.
    ChatBubbleArgs built;
    built.message = m;
    if (m.kind == u"opening_balance") built.runningKeys = shopChatRunningKeysOf(state, m);
    return built;
}

// Called by the message list whenever it needs a view. Each branch records its inputs in built_
// first; a view without a record would be skipped by renderMessages and not rebuilt when its state
// changes. The state pointer refers to a local copy and must not be kept by a view.
QWidget* ShopChatsPage::buildMessageView(const ChatMessage& message, bool startsGroup, bool endsGroup) {
    const std::optional<ShopChatThreadState> state = threadState();
    const ShopChatThreadState* st = state ? &*state : nullptr;
    if (shopChatIsPill(message.kind)) {
        built_.insert(message.id, chatsCardInputs(st, message));
        return new ServicePill(message, list_);
    }
    if (shopChatIsJoinCard(message.kind)) {
        built_.insert(message.id, chatsCardInputs(st, message));
        return buildJoinCard(st, message);
    }
    ChatBubbleArgs args = bubbleArgs(st, message, startsGroup, endsGroup);
    built_.insert(message.id, args);
    return new ChatBubble(std::move(args), list_);
}

QWidget* ShopChatsPage::buildJoinCard(const ShopChatThreadState* state, const ChatMessage& message) {
    const qint64 chatId = args_.chatId.value_or(0);
    if (message.kind != u"opening_balance") {
        const std::optional<UserShop> shop = container_.read(selectedShopProvider);
        // With no shop selected the key's shop id is 0.
        const LinkChatKey key{.chatId = chatId, .shopId = shop ? shop->id : 0};
        // The reload callback holds the container and the chat id, not the page, so it does not
        // depend on the page's members.
        ProviderContainer* container = &container_;
        return new DirectionCard(
            container_, message, key,
            [container, chatId] { return container->notifier(shopChatThreadProvider(chatId)).reloadDirections(); },
            list_);
    }
    // Who the partner is comes with the message, else from the conversation.
    const bool client =
        message.direction ? message.direction->isClient() : args_.type.value_or(u"client"_s) == u"client";
    // The card gets the running keys as they are now; when they change, renderMessages finds the
    // difference and has the card built anew.
    return new OpeningBalanceCard(
        message, client, shopChatRunningKeysOf(state, message),
        [this, message](const ChatAction& action) { runInlineAction(message, action); }, list_);
}

void ShopChatsPage::renderMessages(const ShopChatThreadState& state) {
    // Sales recorded together show as one card; folded again only for a new list.
    if (!state.messages.isSharedWith(foldedFrom_)) {
        // Keeping this copy makes the sharing test reliable: while two lists share storage,
        // changing one detaches it, so a changed list no longer counts as shared. A state change
        // that leaves the messages alone, such as upload progress, skips the folding.
        foldedFrom_ = state.messages;
        folded_ = foldSaleGroups(state.messages);
    }
    // Comes before the comparison, so that the walk below sees the entries of the new list.
    list_->setMessages(folded_, state.firstUnreadId, state.nextCursor.has_value(), state.loadingMore);
    // A built message whose running actions, upload, highlight or rights changed is built again;
    // what is no longer built is forgotten.
    QList<qint64> stale;
    // Ids are collected first and rebuilt after the walk, so the list is not changed while it is
    // being walked.
    QHash<qint64, ChatBubbleArgs> kept;
    chatsForEachBuilt(list_, [&](const ChatMessage& m, QWidget*) {
        const auto at = built_.constFind(m.id);
        if (at == built_.constEnd()) return;
        kept.insert(m.id, *at);
        if (shopChatIsPill(m.kind) || shopChatIsJoinCard(m.kind)) {
            const ChatBubbleArgs wanted = chatsCardInputs(&state, m);
            if (!(at->message == wanted.message) || at->runningKeys != wanted.runningKeys) stale << m.id;
        } else if (!chatsSameBubble(*at, bubbleArgs(&state, m, at->startsGroup, at->endsGroup))) {
            // The grouping flags were taken from the record itself, so they compare equal here;
            // what led here is a change in one of the other inputs.
            stale << m.id;
        }
    });
    // Must precede the rebuild: rebuilt views write fresh records into built_, and assigning the
    // kept ones afterwards would bring the outdated inputs back.
    built_ = std::move(kept);
    if (!stale.isEmpty()) list_->rebuildItems(stale);
}

// The index counts images only. With attachments voice, photo A, photo B, index 1 is photo B. An
// index out of range or an image without a url opens nothing.
void ShopChatsPage::openPhoto(const ChatMessage& message, int index) {
    QList<ChatAttachment> images;
    for (const ChatAttachment& a : message.attachments)
        if (a.isImage()) images << a;
    if (index < 0 || index >= images.size() || !images[index].url) return;
    spawn(showChatPhotoViewer(this, media_, *images[index].url), this);
}

// A counterparty is set only when the route carries its id; the summary is not consulted here,
// unlike in currentCounterparty. The scope holds plain pointers to the page and the container.
ShopChatActionScope ShopChatsPage::actionScope() {
    ShopChatActionScope scope;
    scope.page = this;
    scope.container = &container_;
    scope.chatId = args_.chatId.value_or(0);
    if (args_.counterpartyId) {
        ChatCounterparty counterparty;
        counterparty.type = args_.type.value_or(u"client"_s);
        counterparty.id = *args_.counterpartyId;
        scope.counterparty = counterparty;
    }
    return scope;
}

void ShopChatsPage::runInlineAction(const ChatMessage& message, const ChatAction& action) {
    if (!args_.chatId) return;
    spawn(shopChatRunInlineAction(actionScope(), message, action), this);
}

void ShopChatsPage::openMenu(const ChatMessage& message) {
    if (!args_.chatId) return;
    spawn(shopChatOpenMessageMenu(actionScope(), message), this);
}

// Searches only the messages already loaded; an id not among them does nothing. If sales 11, 12
// and 13 are folded into a card with id 11, a jump to 12 goes to 11.
void ShopChatsPage::jumpTo(qint64 messageId) {
    const std::optional<ShopChatThreadState> state = threadState();
    if (!state) return;
    // A member of a sale card is found on its card.
    std::optional<qint64> target;
    for (const ChatMessage& m : folded_) {
        const QList<ChatMessage> members = m.allMembers();
        if (std::any_of(members.begin(), members.end(),
                        [messageId](const ChatMessage& x) { return x.id == messageId; })) {
            target = m.id;
            break;
        }
    }
    if (!target) return;
    const qint64 chatId = *args_.chatId;
    QPointer<ShopChatsPage> self(this);
    ProviderContainer* container = &container_;
    // The lambda captures nothing and takes everything as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would vanish with the local closure when jumpTo
    // returns.
    auto jump = [](QPointer<ShopChatsPage> self, ProviderContainer* container, qint64 chatId,
                   qint64 id) -> QCoro::Task<void> {
        // The page is used unchecked here because the coroutine runs at once up to its first wait.
        // After the wait the page may be gone, so the guarded pointer is tested before anything
        // else is touched.
        auto going = self->listController_->jumpTo(id);
        const bool found = co_await std::move(going);
        // Lit only when found and still on screen; the thread clears it after its pause.
        if (!found || !self || !self->isVisible()) co_return;
        container->notifier(shopChatThreadProvider(chatId)).highlight(id);
    };
    spawn(jump(self, container, chatId, *target), this);
}

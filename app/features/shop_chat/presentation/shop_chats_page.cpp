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
#include "features/shop_chat/presentation/widgets/chat_shop_names.h"
#include "features/shop_chat/presentation/widgets/direction_cards.h"
#include "features/shop_chat/presentation/widgets/media_contents.h"
#include "features/shop_chat/presentation/widgets/opening_balance_card.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "router/navigator.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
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
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QShowEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

QWidget* buildShopChatsPage(ProviderContainer& container, const RouteMatch& match) {
    return new ShopChatsPage(container, shopChatRouteArgs(match));
}

QString shopChatMessageText(const ChatMessage& message) {
    if (message.isDeleted()) return shop_chat_page_texts::deletedMessage();
    const QString body = message.body.value_or(QString()).trimmed();
    if (message.isLedger()) {
        QString line = shop_chat_page_texts::kindLabel(message.kind);
        if (message.amount)
            line +=
                u": "_s + format::formatMoney(QStringView(*message.amount), message.currencyCode.value_or(QString()));
        if (!body.isEmpty()) line += u"\n"_s + body;
        return line;
    }
    if (!body.isEmpty()) return body;
    if (message.kind == u"chat_started") return ShopChatStrings::chatStarted();
    return shop_chat_page_texts::kindLabel(message.kind);
}

QList<ShopChatListRow> shopChatListRows(const QList<ShopChatSummary>& chats, const QDateTime& now) {
    QList<ShopChatListRow> rows;
    rows.reserve(chats.size());
    for (const ShopChatSummary& chat : chats) {
        ShopChatListRow row;
        row.chatId = chat.id;
        row.name = chat.name;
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

QString shopChatMessageKey(const ChatMessage& message) {
    return u"msg-"_s + (message.retryClientId ? *message.retryClientId : QString::number(message.id));
}

bool shopChatIsPill(const QString& kind) { return kind == u"chat_started" || kind == u"chat_ended"; }

// The service's cards of a second direction and of the opening balance: views of their own.
bool shopChatIsJoinCard(const QString& kind) {
    return kind == u"direction_proposed" || kind == u"direction_declined" || kind == u"opening_balance";
}

QSet<QString> shopChatRunningKeysOf(const ShopChatThreadState* state, const ChatMessage& message) {
    if (!state) return {};
    QList<qint64> ids;
    for (const ChatMessage& m : message.allMembers()) ids << m.id;
    return state->runningKeysFor(ids);
}

ChatMessage shopChatBubbleMessage(const ChatMessage& message) {
    if (!shopChatOffersSharePhotos(message)) return message;
    ChatMessage out = message;
    out.actions = shopChatActionsWithShare(message);
    return out;
}

namespace {

// Only what the bubble draws from: a view built from the same is kept.
bool chatsSameBubble(const ChatBubbleArgs& a, const ChatBubbleArgs& b) {
    return a.message == b.message && a.startsGroup == b.startsGroup && a.endsGroup == b.endsGroup &&
           a.runningKeys == b.runningKeys && a.uploadProgress == b.uploadProgress && a.highlighted == b.highlighted &&
           a.counterpartyIsClient == b.counterpartyIsClient && a.viewProductStatistics == b.viewProductStatistics &&
           a.twoWay == b.twoWay && chatBubbleMaxWidth(a.windowWidth) == chatBubbleMaxWidth(b.windowWidth);
}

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
    listCard->body()->addWidget(dividerLine(listCard));
    listStack_ = new AsyncStack([this] { container_.invalidate(shopChatListProvider); }, 32, 3, listCard);
    listContent_ = new QStackedWidget(listStack_);
    listEmpty_ = new EmptyState(icons::inbox, QString(), QString(), listContent_);
    listContent_->addWidget(chatsCentred(listEmpty_, listContent_));
    chatList_ = rowListView(listContent_, u"chatList"_s);
    chatModel_ = new ShopChatListModel(chatList_);
    chatList_->setModel(chatModel_);
    auto* rowDelegate = new ShopChatRowDelegate(chatList_, container_.clock());
    chatList_->setItemDelegate(rowDelegate);
    connect(rowDelegate, &ShopChatRowDelegate::rowTapped, this, [this](int row) { openRow(row); });
    listContent_->addWidget(chatList_);
    listStack_->setContent(listContent_);
    listCard->body()->addWidget(listStack_, 1);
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
    auto* chatHead = new QWidget(conversation_);
    auto* chatHeadRow = new QHBoxLayout(chatHead);
    chatHeadRow->setContentsMargins(16, 12, 8, 8);
    chatHeadRow->setSpacing(8);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    chatName_ = elidedLabel(u"title"_s, chatHead);
    chatName_->setObjectName(u"chatName"_s);
    names->addWidget(chatName_);
    ended_ = plainLabel(u"hint"_s, chatHead);
    ended_->setObjectName(u"chatEnded"_s);
    names->addWidget(ended_);
    chatHeadRow->addLayout(names, 1);
    record_ = iconButton(icons::person, u"chatRecord"_s, chatHead);
    connect(record_, &QToolButton::clicked, this, [this] {
        if (!args_.counterpartyId) return;
        ChatCounterparty counterparty;
        counterparty.type = args_.type.value_or(u"client"_s);
        counterparty.id = *args_.counterpartyId;
        ShopChatNavigator::openRecord(container_.read(navigatorProvider), counterparty);
    });
    chatHeadRow->addWidget(record_);
    talk->addWidget(chatHead);
    talk->addWidget(dividerLine(conversation_));
    threadStack_ = new AsyncStack(
        [this] {
            if (args_.chatId) spawn(container_.notifier(shopChatThreadProvider(*args_.chatId)).refresh(), this);
        },
        32, 3, conversation_);
    threadContent_ = new QStackedWidget(threadStack_);
    noMessages_ = new EmptyState(icons::send, QString(), QString(), threadContent_);
    threadContent_->addWidget(chatsCentred(noMessages_, threadContent_));
    media_ = new ChatMedia(container_, this);
    messageScroll_ = new QScrollArea(threadContent_);
    messageScroll_->setObjectName(u"messageScroll"_s);
    messageScroll_->setWidgetResizable(true);
    messageScroll_->setFrameShape(QFrame::NoFrame);
    messageScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageColumn_ = new QWidget(messageScroll_);
    messageColumn_->setObjectName(u"messageColumn"_s);
    messageLayout_ = new QVBoxLayout(messageColumn_);
    messageLayout_->setContentsMargins(0, 8, 0, 8);
    messageLayout_->setSpacing(0);
    messageLayout_->addStretch(1);
    messageScroll_->setWidget(messageColumn_);
    connect(messageScroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        const QScrollBar* bar = messageScroll_->verticalScrollBar();
        stickToBottom_ = bar->value() >= bar->maximum() - 4;
        maybeLoadMore();
        reportVisible();
    });
    // A taller column (new messages, a new width) keeps the newest in view while it was.
    connect(messageScroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (stickToBottom_) messageScroll_->verticalScrollBar()->setValue(max);
    });
    messageScroll_->viewport()->installEventFilter(this);
    threadContent_->addWidget(messageScroll_);
    threadStack_->setContent(threadContent_);
    talk->addWidget(threadStack_, 1);
    composer_ = new QWidget(conversation_);
    composer_->setObjectName(u"chatComposer"_s);
    auto* composeRow = new QHBoxLayout(composer_);
    composeRow->setContentsMargins(12, 8, 12, 12);
    composeRow->setSpacing(8);
    input_ = new QLineEdit(composer_);
    input_->setObjectName(u"chatInput"_s);
    input_->setMaxLength(4000);
    input_->setProperty("role", u"compact"_s);
    connect(input_, &QLineEdit::returnPressed, this, [this] { sendTyped(); });
    connect(input_, &QLineEdit::textChanged, this,
            [this](const QString& text) { send_->setEnabled(!text.trimmed().isEmpty()); });
    composeRow->addWidget(input_, 1);
    send_ = iconButton(icons::send, u"chatSend"_s, composer_);
    send_->setEnabled(false);
    connect(send_, &QToolButton::clicked, this, [this] { sendTyped(); });
    composeRow->addWidget(send_);
    talk->addWidget(dividerLine(conversation_));
    talk->addWidget(composer_);
    side_->addWidget(conversation_);
    chatCard->body()->addWidget(side_, 1);
    root->addWidget(chatCard, 5);

    subscriptions_ += container_.listen(shopChatListProvider, [this] { renderList(); });
    subscriptions_ += container_.listen(chatInvitationsCountProvider, [this] { retranslate(); });
    if (args_.chatId) {
        subscriptions_ += container_.listen(shopChatThreadProvider(*args_.chatId), [this] { renderThread(); });
        // The right to see profit shows on the cards once the rights are in.
        subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { renderThread(); });
    }
    chatModel_->setOpenChat(args_.chatId);
    retranslate();
}

ShopChatsPage::~ShopChatsPage() = default;

void ShopChatsPage::openRow(int row) {
    if (row < 0 || row >= chatModel_->rowCount()) return;
    const ShopChatListRow& chat = chatModel_->at(row);
    if (args_.chatId == chat.chatId) return;
    // One chats page: another chat takes this one's place rather than stacking on it.
    container_.read(navigatorProvider)
        .replace(ShopChatRoutes::chat(
            chat.chatId, chat.counterpartyType.isEmpty() ? u"client"_s : chat.counterpartyType, chat.counterpartyId));
}

void ShopChatsPage::sendTyped() {
    if (!args_.chatId || !composer_->isVisible()) return;
    const QString text = input_->text().trimmed();
    if (text.isEmpty()) return;
    input_->clear();
    stickToBottom_ = true;
    spawn(container_.notifier(shopChatThreadProvider(*args_.chatId)).sendText(text), this);
}

void ShopChatsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // An open chat is for writing in: typing goes to its field at once.
    if (args_.chatId && input_->isVisibleTo(this) && !event->spontaneous()) input_->setFocus(Qt::OtherFocusReason);
}

void ShopChatsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

bool ShopChatsPage::eventFilter(QObject* watched, QEvent* event) {
    // A new width gives the bubbles a new limit.
    if (watched == messageScroll_->viewport() && event->type() == QEvent::Resize) {
        if (const auto state = threadState()) renderMessages(*state);
    }
    return QWidget::eventFilter(watched, event);
}

void ShopChatsPage::retranslate() {
    title_->setText(shop_chat_page_texts::chatsTitle());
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
    input_->setPlaceholderText(shop_chat_page_texts::messagePlaceholder());
    send_->setToolTip(shop_chat_page_texts::send());
    record_->setToolTip(shop_chat_page_texts::openRecord());
    ended_->setText(shop_chat_page_texts::chatEnded());
    renderList();
    // The bubbles' texts are set when built: build them all again.
    dropMessageViews();
    renderThread();
}

void ShopChatsPage::renderList() {
    const AsyncValue<ShopChatList> value = container_.read(shopChatListProvider);
    const ShopChatList* list = listStack_->showValue(value);
    if (!list) return;
    chatModel_->setRows(shopChatListRows(list->chats, container_.clock().now()));
    listContent_->setCurrentWidget(list->chats.isEmpty() ? listContent_->widget(0) : chatList_);
    chatList_->viewport()->update();
    // The open chat's name until its own summary is in.
    if (args_.chatId && chatName_->text().isEmpty()) renderThread();
}

void ShopChatsPage::renderThread() {
    if (!args_.chatId) {
        side_->setCurrentWidget(pickBox_);
        return;
    }
    side_->setCurrentWidget(conversation_);
    const ShopChatThreadState& state = container_.read(shopChatThreadProvider(*args_.chatId));
    QString name = state.summary ? state.summary->name : QString();
    if (name.trimmed().isEmpty()) {
        const int row = chatModel_->rowOf(*args_.chatId);
        if (row >= 0) name = chatModel_->at(row).name;
    }
    chatName_->setText(name.trimmed().isEmpty() ? u"—"_s : name);
    // The conversation's two shop names, for the authors of its messages.
    const std::optional<UserShop> shop = container_.read(selectedShopProvider);
    const QString myName = shop ? shop->name.value_or(QString()) : QString();
    const QString partnerName = name.trimmed().isEmpty() ? QString() : name;
    ChatShopNames::install(conversation_, myName, partnerName);
    // The bubbles name their authors when built: new names build them again.
    if (namesShown_ != myName + u'\n' + partnerName) {
        namesShown_ = myName + u'\n' + partnerName;
        dropMessageViews();
    }
    const bool active = !state.summary || state.summary->isActive();
    ended_->setVisible(!active);
    record_->setVisible(args_.counterpartyId.has_value());
    composer_->setVisible(active && (!state.summary || state.summary->canWrite));

    if (state.loading && state.messages.isEmpty()) {
        threadStack_->showLoading();
        return;
    }
    if (state.loadError && state.messages.isEmpty()) {
        threadStack_->showError(localizedMessage(*state.loadError));
        return;
    }
    threadStack_->showContent();
    threadContent_->setCurrentWidget(state.messages.isEmpty() ? threadContent_->widget(0) : messageScroll_);
    renderMessages(state);
    reportVisible();
}

void ShopChatsPage::dropMessageViews() {
    for (const ShownView& shown : std::as_const(views_)) delete shown.view;
    views_.clear();
    order_.clear();
}

std::optional<ShopChatThreadState> ShopChatsPage::threadState() const {
    if (!args_.chatId) return std::nullopt;
    return container_.read(shopChatThreadProvider(*args_.chatId));
}

QList<QWidget*> ShopChatsPage::messageViews() const {
    QList<QWidget*> out;
    for (const QString& key : order_) out << views_.value(key).view;
    return out;
}

QWidget* ShopChatsPage::messageView(const QString& key) const { return views_.value(key).view; }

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
        if (shown.retryClientId) {
            const auto progress = state->uploadProgress.constFind(*shown.retryClientId);
            if (progress != state->uploadProgress.constEnd()) a.uploadProgress = *progress;
        }
        a.highlighted = state->highlightedId && *state->highlightedId == shown.id;
        if (state->summary) a.twoWay = state->summary->isTwoWay();
    }
    a.counterpartyIsClient =
        shown.direction ? shown.direction->isClient() : args_.type.value_or(u"client"_s) == u"client";
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    a.viewProductStatistics = caps.isOwner || caps.permissions.viewProductStatistics;
    a.windowWidth = window() ? window()->width() : width();
    a.media = media_;
    // The callbacks hand on the message as it was drawn.
    const ChatMessage message = a.message;
    a.onInlineAction = [this, message](const ChatAction& action) { runInlineAction(message, action); };
    a.onMenu = [this, message] { openMenu(message); };
    a.onReply = [this, message] {
        const std::optional<ShopChatThreadState> now = threadState();
        const bool writable = now && shopChatWritable(*now);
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

QWidget* ShopChatsPage::buildMessageView(const ChatMessage& message, bool startsGroup, bool endsGroup) {
    if (shopChatIsPill(message.kind)) return new ServicePill(message, messageColumn_);
    const std::optional<ShopChatThreadState> state = threadState();
    if (shopChatIsJoinCard(message.kind)) return buildJoinCard(state ? &*state : nullptr, message);
    return new ChatBubble(bubbleArgs(state ? &*state : nullptr, message, startsGroup, endsGroup), messageColumn_);
}

QWidget* ShopChatsPage::buildJoinCard(const ShopChatThreadState* state, const ChatMessage& message) {
    const qint64 chatId = args_.chatId.value_or(0);
    if (message.kind != u"opening_balance") {
        const std::optional<UserShop> shop = container_.read(selectedShopProvider);
        const LinkChatKey key{.chatId = chatId, .shopId = shop ? shop->id : 0};
        ProviderContainer* container = &container_;
        return new DirectionCard(
            container_, message, key,
            [container, chatId] { return container->notifier(shopChatThreadProvider(chatId)).reloadDirections(); },
            messageColumn_);
    }
    // Who the partner is comes with the message, else from the conversation.
    const bool client =
        message.direction ? message.direction->isClient() : args_.type.value_or(u"client"_s) == u"client";
    return new OpeningBalanceCard(
        message, client, shopChatRunningKeysOf(state, message),
        [this, message](const ChatAction& action) { runInlineAction(message, action); }, messageColumn_);
}

void ShopChatsPage::renderMessages(const ShopChatThreadState& state) {
    // Oldest first; a view built from the same inputs stays as it is (hover, a played note).
    // Sales recorded together show as one card.
    const QList<ChatMessage> messages = foldSaleGroups(state.messages);
    QStringList keys;
    QHash<QString, ShownView> next;
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        const ChatMessage& m = *it;
        const QString key = shopChatMessageKey(m);
        if (next.contains(key)) continue;
        keys << key;
        ShownView shown = views_.take(key);
        if (shopChatIsPill(m.kind) || shopChatIsJoinCard(m.kind)) {
            // Built again only for a changed message (or, for an opening card, its running actions).
            ChatBubbleArgs built;
            built.message = m;
            if (m.kind == u"opening_balance") built.runningKeys = shopChatRunningKeysOf(&state, m);
            if (!shown.view || !(shown.built.message == m) || shown.built.runningKeys != built.runningKeys) {
                delete shown.view;
                shown = ShownView{buildMessageView(m, true, true), built};
            }
        } else {
            ChatBubbleArgs wanted = bubbleArgs(&state, m, true, true);
            if (!shown.view || !chatsSameBubble(shown.built, wanted)) {
                delete shown.view;
                shown.view = new ChatBubble(wanted, messageColumn_);
                shown.built = std::move(wanted);
            }
        }
        next.insert(key, shown);
    }
    for (const ShownView& gone : std::as_const(views_)) delete gone.view;
    views_ = std::move(next);
    order_ = keys;
    // The stretch stays first, the views follow in order.
    for (int i = 0; i < order_.size(); ++i) {
        QWidget* view = views_.value(order_[i]).view;
        const int at = messageLayout_->indexOf(view);
        if (at != i + 1) {
            if (at >= 0) messageLayout_->removeWidget(view);
            view->setParent(messageColumn_);
            messageLayout_->insertWidget(i + 1, view);
        }
        view->show();
    }
    if (stickToBottom_) {
        messageColumn_->adjustSize();
        messageScroll_->verticalScrollBar()->setValue(messageScroll_->verticalScrollBar()->maximum());
    }
}

void ShopChatsPage::openPhoto(const ChatMessage& message, int index) {
    QList<ChatAttachment> images;
    for (const ChatAttachment& a : message.attachments)
        if (a.isImage()) images << a;
    if (index < 0 || index >= images.size() || !images[index].url) return;
    spawn(showChatPhotoViewer(this, media_, *images[index].url), this);
}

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

void ShopChatsPage::jumpTo(qint64 messageId) {
    const std::optional<ShopChatThreadState> state = threadState();
    if (!state) return;
    // A member of a sale card is found on its card.
    for (const ChatMessage& m : foldSaleGroups(state->messages)) {
        const QList<ChatMessage> members = m.allMembers();
        if (std::none_of(members.begin(), members.end(),
                         [messageId](const ChatMessage& x) { return x.id == messageId; }))
            continue;
        QWidget* view = messageView(shopChatMessageKey(m));
        if (!view) return;
        messageScroll_->ensureWidgetVisible(view, 0, messageScroll_->viewport()->height() * 2 / 5);
        container_.notifier(shopChatThreadProvider(*args_.chatId)).highlight(m.id);
        return;
    }
}

void ShopChatsPage::reportVisible() {
    if (!args_.chatId || !messageScroll_->isVisible() || order_.isEmpty()) return;
    const QRect view = messageScroll_->viewport()->rect();
    QSet<QString> shown;
    for (const QString& key : std::as_const(order_)) {
        QWidget* w = views_.value(key).view;
        const QRect r(w->mapTo(messageScroll_->viewport(), QPoint(0, 0)), w->size());
        if (r.intersects(view)) shown.insert(key);
    }
    if (shown.isEmpty()) return;
    const ShopChatThreadState& state = container_.read(shopChatThreadProvider(*args_.chatId));
    QList<ChatMessage> visible;
    // A card on screen shows all its members.
    for (const ChatMessage& m : foldSaleGroups(state.messages))
        if (shown.contains(shopChatMessageKey(m)))
            for (const ChatMessage& member : m.allMembers())
                if (member.id > 0 && !member.author.isMe && !member.mine) visible << member;
    if (!visible.isEmpty()) container_.notifier(shopChatThreadProvider(*args_.chatId)).markVisible(visible);
}

void ShopChatsPage::maybeLoadMore() {
    if (!args_.chatId) return;
    const QScrollBar* bar = messageScroll_->verticalScrollBar();
    if (bar->maximum() == 0 || bar->value() > bar->minimum()) return;
    const ShopChatThreadState& state = container_.read(shopChatThreadProvider(*args_.chatId));
    if (state.loadingMore || !state.nextCursor) return;
    spawn(container_.notifier(shopChatThreadProvider(*args_.chatId)).loadMore(), this);
}

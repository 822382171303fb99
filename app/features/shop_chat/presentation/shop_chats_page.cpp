#include "features/shop_chat/presentation/shop_chats_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/shop_chat/chat_counts.h"
#include "features/shop_chat/presentation/shop_chat_list_model.h"
#include "features/shop_chat/presentation/shop_chat_message_delegate.h"
#include "features/shop_chat/presentation/shop_chat_messages_model.h"
#include "features/shop_chat/presentation/shop_chat_page_texts.h"
#include "features/shop_chat/presentation/shop_chat_row_delegate.h"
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
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QShowEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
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

QList<ShopChatMessageRow> shopChatMessageRows(const QList<ChatMessage>& newestFirst) {
    QList<ShopChatMessageRow> rows;
    rows.reserve(newestFirst.size());
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it) {
        const ChatMessage& m = *it;
        ShopChatMessageRow row;
        row.id = m.id;
        row.key = m.retryClientId ? u"c:"_s + *m.retryClientId : QString::number(m.id);
        row.mine = m.mine;
        row.service = m.isService || m.kind == u"chat_started" || m.kind == u"chat_ended" ||
                      m.kind == u"direction_proposed" || m.kind == u"direction_declined";
        row.author = m.author.name;
        row.text = shopChatMessageText(m);
        row.at = m.createdAt;
        row.state = m.sendState == ChatSendState::failed    ? ShopChatMessageRow::State::Failed
                    : m.sendState == ChatSendState::sending ? ShopChatMessageRow::State::Sending
                                                            : ShopChatMessageRow::State::Sent;
        rows << row;
    }
    return rows;
}

namespace {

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
    messageList_ = rowListView(threadContent_, u"messageList"_s);
    messageList_->setUniformItemSizes(false);
    messageList_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    messageModel_ = new ShopChatMessagesModel(messageList_);
    messageList_->setModel(messageModel_);
    auto* messageDelegate = new ShopChatMessageDelegate(messageList_);
    messageList_->setItemDelegate(messageDelegate);
    connect(messageDelegate, &ShopChatMessageDelegate::failedTapped, this, [this](int row) { retryRow(row); });
    connect(messageList_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        const QScrollBar* bar = messageList_->verticalScrollBar();
        stickToBottom_ = bar->value() >= bar->maximum() - 4;
        maybeLoadMore();
        reportVisible();
    });
    messageList_->viewport()->installEventFilter(this);
    threadContent_->addWidget(messageList_);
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
    if (args_.chatId)
        subscriptions_ += container_.listen(shopChatThreadProvider(*args_.chatId), [this] { renderThread(); });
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

void ShopChatsPage::retryRow(int row) {
    if (!args_.chatId || row < 0 || row >= messageModel_->rowCount()) return;
    const QString key = messageModel_->at(row).key;
    const ShopChatThreadState& state = container_.read(shopChatThreadProvider(*args_.chatId));
    for (const ChatMessage& m : state.messages)
        if (m.retryClientId && u"c:"_s + *m.retryClientId == key) {
            spawn(container_.notifier(shopChatThreadProvider(*args_.chatId)).retry(m), this);
            return;
        }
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
    // A new width wraps the messages anew.
    if (watched == messageList_->viewport() && event->type() == QEvent::Resize) messageList_->doItemsLayout();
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
    renderThread();
    messageList_->viewport()->update();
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
    const bool stick = stickToBottom_;
    messageModel_->setRows(shopChatMessageRows(state.messages));
    threadContent_->setCurrentWidget(state.messages.isEmpty() ? threadContent_->widget(0) : messageList_);
    messageList_->viewport()->update();
    if (stick) messageList_->scrollToBottom();
    reportVisible();
}

void ShopChatsPage::reportVisible() {
    if (!args_.chatId || !messageList_->isVisible() || messageModel_->rowCount() == 0) return;
    const QRect view = messageList_->viewport()->rect();
    QSet<qint64> shown;
    for (int row = 0; row < messageModel_->rowCount(); ++row)
        if (messageList_->visualRect(messageModel_->index(row)).intersects(view))
            shown.insert(messageModel_->at(row).id);
    if (shown.isEmpty()) return;
    const ShopChatThreadState& state = container_.read(shopChatThreadProvider(*args_.chatId));
    QList<ChatMessage> visible;
    for (const ChatMessage& m : state.messages)
        if (m.id > 0 && !m.author.isMe && !m.mine && shown.contains(m.id)) visible << m;
    if (!visible.isEmpty()) container_.notifier(shopChatThreadProvider(*args_.chatId)).markVisible(visible);
}

void ShopChatsPage::maybeLoadMore() {
    if (!args_.chatId) return;
    const QScrollBar* bar = messageList_->verticalScrollBar();
    if (bar->maximum() == 0 || bar->value() > bar->minimum()) return;
    const ShopChatThreadState& state = container_.read(shopChatThreadProvider(*args_.chatId));
    if (state.loadingMore || !state.nextCursor) return;
    spawn(container_.notifier(shopChatThreadProvider(*args_.chatId)).loadMore(), this);
}

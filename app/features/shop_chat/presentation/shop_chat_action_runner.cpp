/*
 * Carries out what a user picks on a chat message, either an action button on a card or an entry
 * of the message menu. Inline actions are dispatched by their type string to navigation, a local
 * step or a confirmed decision, and menu entries by enum value. Server work goes through the
 * thread notifier looked up by the scope's chat id. The coroutines take their arguments by value,
 * so these outlive each suspension, and they test the page again after a wait before showing
 * something on it.
 */
#include "features/shop_chat/presentation/shop_chat_action_runner.h"

#include "core/desktop/url_opener.h"
#include "core/state/container.h"
#include "features/shop_chat/presentation/widgets/confirm_action_sheet.h"
#include "features/shop_chat/shop_chat_controller.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/feedback.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

namespace {

// Takes a result with whatever payload, so failures of different calls reach the user through the
// same localized mapping.
template <class T>
QString actionRunnerFailureText(const ShopChatResult<T>& result) {
    return localizedMessage(shopChatFailure(result));
}

// Dereferences the container without a test; the public coroutines below check it before they get
// here.
ShopChatThreadNotifier& actionRunnerThread(const ShopChatActionScope& scope) {
    return scope.container->notifier(shopChatThreadProvider(scope.chatId));
}

bool actionRunnerRecordScreen(const QString& screen) {
    return screen == u"client" || screen == u"supplier" || screen == u"record" || screen == u"counterparty";
}

// Tries three targets in order: a counterparty record, an in-app route, then the fallback URL. For
// example, "client" with a counterparty id of 12 opens the record, but without a counterparty it
// isn't a route either and ends at the fallback. If none applies, nothing happens.
void actionRunnerNavigate(const ShopChatActionScope& scope, const ChatAction& action) {
    const QString screen = action.targetScreen.value_or(QString()).trimmed();
    if (actionRunnerRecordScreen(screen) && scope.counterparty && scope.counterparty->id > 0) {
        ShopChatNavigator::openRecord(scope.container->read(navigatorProvider), *scope.counterparty);
        return;
    }
    if (screen.startsWith(u'/')) {
        scope.container->read(navigatorProvider).push(screen);
        return;
    }
    if (action.fallbackUrl && !action.fallbackUrl->trimmed().isEmpty()) {
        if (!openServiceFile(*scope.container, *action.fallbackUrl)) showError(scope.page, fileOpenFailedText());
    }
}

QCoro::Task<void> actionRunnerSharePhotos(ShopChatActionScope scope, ChatMessage message) {
    auto sending = actionRunnerThread(scope).sharePhotos(message.id);
    const ShopChatResult<bool> answer = co_await std::move(sending);
    if (scope.page && !answer.isSuccess()) showError(scope.page, actionRunnerFailureText(answer));
}

// Asks for confirmation first and sends the decision with the reason from the sheet. Leaving the
// sheet without a result sends nothing and yields cancelled.
QCoro::Task<ShopChatMutateOutcome> actionRunnerMutate(ShopChatActionScope scope, ChatMessage card, ChatAction action) {
    // Without a confirm block there is nothing to ask the user, so the decision is never sent.
    const std::optional<ConfirmBlock> block = shopChatDecisionConfirm(card, action);
    if (!block) co_return ShopChatMutateOutcome::cancelled;
    auto asking = showConfirmActionSheet(scope.page, *block);
    const std::optional<ConfirmResult> confirmed = co_await std::move(asking);
    if (!scope.page || !confirmed) co_return ShopChatMutateOutcome::cancelled;
    auto deciding = actionRunnerThread(scope).decide(card, action.key, confirmed->reason);
    const ShopChatDecision decision = co_await std::move(deciding);
    // Here decide() has already finished, so cancelled only tells the caller that no page is left
    // to update, not that the decision was withheld.
    if (!scope.page) co_return ShopChatMutateOutcome::cancelled;
    // Only these two outcomes show a message here; the others are passed back silently for the
    // caller to handle.
    if (decision.outcome == ShopChatMutateOutcome::failed || decision.outcome == ShopChatMutateOutcome::changed)
        showError(scope.page, decision.message);
    co_return decision.outcome;
}

// Sets neither hint nor length limit, because the caller only looks at whether an answer came back
// and ignores its text.
ChatPromptOptions actionRunnerDeletePrompt() {
    ChatPromptOptions o;
    o.title = l10n::tr(u"Удалить сообщение?", u"Xabar o'chirilsinmi?");
    o.body = l10n::tr(u"Сообщение удалится у обеих сторон.", u"Xabar ikkala tomonda ham o'chadi.");
    o.confirmLabel = l10n::tr(u"Удалить", u"O'chirish");
    o.danger = true;
    return o;
}

// Unlike the delete prompt, this one collects text: the answer is sent as the reason for the
// report, with chatReportMaxLength as its limit.
ChatPromptOptions actionRunnerReportPrompt() {
    ChatPromptOptions o;
    o.title = l10n::tr(u"Пожаловаться на сообщение", u"Xabar ustidan shikoyat");
    o.body = l10n::tr(u"Жалобу рассмотрит служба поддержки.", u"Shikoyatni qo'llab-quvvatlash xizmati ko'rib chiqadi.");
    o.confirmLabel = l10n::tr(u"Пожаловаться", u"Shikoyat qilish");
    o.danger = true;
    o.hint = l10n::tr(u"Причина", u"Sabab");
    o.maxLength = chatReportMaxLength;
    return o;
}

}  // namespace

// A thread whose summary is absent counts as writable. Once there is a summary, it must be both
// active and open for writing.
bool shopChatWritable(const ShopChatThreadState& state) {
    return !state.summary || (state.summary->isActive() && state.summary->canWrite);
}

// Offered on the user's own messages with a positive id, and a single image visible only to
// "own_shop" is enough. A message with one such image and two shared ones still qualifies.
bool shopChatOffersSharePhotos(const ChatMessage& message) {
    if (!message.mine || message.id <= 0) return false;
    for (const ChatAttachment& a : message.attachments)
        if (a.isImage() && a.visibility == u"own_shop") return true;
    return false;
}

// The type and key have to match the strings tested in shopChatRunInlineAction(), or pressing the
// button would do nothing.
ChatAction shopChatSharePhotosAction() {
    ChatAction a;
    a.key = QStringLiteral("share_photos");
    a.type = QStringLiteral("client");
    a.label = l10n::tr(u"Поделиться фото", u"Rasmlarni ulashish");
    a.row = 0;
    return a;
}

// Works on a copy of the message's actions and appends the share action last. If the list already
// holds that key it is returned as it is, which avoids a second button.
QList<ChatAction> shopChatActionsWithShare(const ChatMessage& message) {
    QList<ChatAction> out = message.actions;
    if (!shopChatOffersSharePhotos(message)) return out;
    for (const ChatAction& a : out)
        if (a.key == u"share_photos") return out;
    out.push_back(shopChatSharePhotosAction());
    return out;
}

// Returns done for navigate and client actions, the decision's own outcome for mutate, and
// cancelled for an unknown type or a scope lacking page or container.
QCoro::Task<ShopChatMutateOutcome> shopChatRunInlineAction(ShopChatActionScope scope, ChatMessage card,
                                                           ChatAction action) {
    if (!scope.page || !scope.container) co_return ShopChatMutateOutcome::cancelled;
    if (action.type == u"navigate") {
        actionRunnerNavigate(scope, action);
        co_return ShopChatMutateOutcome::done;
    }
    if (action.type == u"client") {
        if (action.key == u"reply") {
            actionRunnerThread(scope).setReply(card);
        } else if (action.key == u"share_photos") {
            // Waits for sharing to end before reporting done. A failure is shown by the helper and
            // doesn't change the outcome.
            auto sharing = actionRunnerSharePhotos(scope, card);
            co_await std::move(sharing);
        }
        co_return ShopChatMutateOutcome::done;
    }
    if (action.type == u"mutate") {
        auto mutating = actionRunnerMutate(scope, card, action);
        const ShopChatMutateOutcome outcome = co_await std::move(mutating);
        co_return outcome;
    }
    co_return ShopChatMutateOutcome::cancelled;
}

QCoro::Task<void> shopChatOpenMessageMenu(ShopChatActionScope scope, ChatMessage message) {
    if (!scope.page || !scope.container) co_return;
    // Read once as the menu opens, so a change of the thread while the menu is showing doesn't
    // alter its entries.
    const bool writable = shopChatWritable(scope.container->read(shopChatThreadProvider(scope.chatId)));
    auto asking = showMessageMenu(scope.page, message, writable);
    const std::optional<MessageMenuAction> chosen = co_await std::move(asking);
    if (!scope.page || !chosen) co_return;
    auto running = shopChatRunMenuAction(scope, message, *chosen);
    co_await std::move(running);
}

// Can be called without the menu, hence its own scope check. Each case ends in co_return, so none
// falls through to the next.
QCoro::Task<void> shopChatRunMenuAction(ShopChatActionScope scope, ChatMessage message, MessageMenuAction action) {
    if (!scope.page || !scope.container) co_return;
    switch (action) {
    case MessageMenuAction::retry: {
        auto sending = actionRunnerThread(scope).retry(message);
        co_await std::move(sending);
        co_return;
    }
    case MessageMenuAction::discard: actionRunnerThread(scope).discard(message); co_return;
    case MessageMenuAction::reply: actionRunnerThread(scope).setReply(message); co_return;
    case MessageMenuAction::copy:
        QGuiApplication::clipboard()->setText(MessageMenuSheet::copyText(message));
        showSuccess(scope.page, l10n::tr(u"Скопировано", u"Nusxalandi"));
        co_return;
    case MessageMenuAction::info: {
        auto fetching = actionRunnerThread(scope).messageInfo(message.id);
        const ShopChatResult<ChatMessageInfo> answer = co_await std::move(fetching);
        if (!scope.page) co_return;
        // A successful answer without data takes the error path too, which keeps the dereference
        // below valid.
        if (!answer.isSuccess() || !answer.data) {
            showError(scope.page, actionRunnerFailureText(answer));
            co_return;
        }
        auto showing = showMessageInfo(scope.page, *answer.data);
        co_await std::move(showing);
        co_return;
    }
    case MessageMenuAction::changes: {
        auto fetching = actionRunnerThread(scope).messageChanges(message.id);
        const ShopChatResult<QList<ChatChange>> answer = co_await std::move(fetching);
        if (!scope.page) co_return;
        // Same rule as for info: the list is dereferenced only when the call succeeded and data is
        // present.
        if (!answer.isSuccess() || !answer.data) {
            showError(scope.page, actionRunnerFailureText(answer));
            co_return;
        }
        auto showing = showMessageChanges(scope.page, *answer.data);
        co_await std::move(showing);
        co_return;
    }
    case MessageMenuAction::deleteMessage: {
        auto asking = showChatPrompt(scope.page, actionRunnerDeletePrompt());
        const std::optional<QString> yes = co_await std::move(asking);
        // Consent is the presence of a value, not its content, so an empty string still confirms;
        // only a missing value stops the deletion.
        if (!scope.page || !yes) co_return;
        auto deleting = actionRunnerThread(scope).deleteMessage(message.id);
        const ShopChatResult<bool> answer = co_await std::move(deleting);
        if (!scope.page) co_return;
        // Success shows no notice here, in contrast to reporting, where the user gets a
        // confirmation.
        if (!answer.isSuccess()) showError(scope.page, actionRunnerFailureText(answer));
        co_return;
    }
    case MessageMenuAction::report: {
        auto asking = showChatPrompt(scope.page, actionRunnerReportPrompt());
        const std::optional<QString> reason = co_await std::move(asking);
        if (!scope.page || !reason) co_return;
        auto sending = actionRunnerThread(scope).report(message.id, *reason);
        const ShopChatResult<bool> answer = co_await std::move(sending);
        if (!scope.page) co_return;
        if (answer.isSuccess())
            showSuccess(scope.page, l10n::tr(u"Жалоба отправлена", u"Shikoyat yuborildi"));
        else
            showError(scope.page, actionRunnerFailureText(answer));
        co_return;
    }
    }
}

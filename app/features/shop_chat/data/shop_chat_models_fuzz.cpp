// Feeds JSON of any shape to the chat's message reader and to what is derived from a message:
// the sale folding, the agreement of a card and the merged confirmation. Beyond "no crash" it
// checks their promises: folding keeps every message once, and a card's agreement is no better
// than any of its members'.
#include "features/shop_chat/data/shop_chat_models.h"
#include "shared/models/json_parse.h"
#include "shared/models/json_read.h"

#include "shared/models/json_io.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void expectChat(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<Json> parsed = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    const QDateTime readAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    QList<ChatMessage> messages;
    if (parsed->is_array()) {
        for (const Json& e : *parsed)
            if (e.is_object()) messages.append(ChatMessage::fromJson(e, readAt));
    } else if (parsed->is_object()) {
        messages.append(ChatMessage::fromJson(*parsed, readAt));
        const ChatMessagesPage page = ChatMessagesPage::fromJson(*parsed, readAt);
        messages += page.messages;
    }
    QList<ConfirmBlock> blocks;
    for (const ChatMessage& m : messages) {
        expectChat(m.createdAt.isValid());
        for (const ChatAction& a : m.actions) {
            expectChat(!a.key.isEmpty());
            if (a.confirm) blocks.append(*a.confirm);
        }
        (void)m.amountValue();
        (void)m.isBackdated();
        (void)m.items();
        (void)m.itemsCount();
        (void)m.myProfitValue();
        if (m.preview) (void)openingBalanceRowsFromJson(jsonread::readList(*m.preview, "currencies"));
    }
    const QList<ChatMessage> folded = foldSaleGroups(messages);
    qsizetype members = 0;
    for (const ChatMessage& card : folded) {
        const QList<ChatMessage> all = card.allMembers();
        members += all.size();
        const CardAgreement worst = cardAgreement(all);
        for (const ChatMessage& m : all) expectChat(worst <= agreementOf(m));
    }
    expectChat(members == messages.size());
    const ConfirmBlock merged = mergedConfirm(blocks);
    if (blocks.size() > 1) {
        for (const ConfirmBlock& b : blocks)
            for (const QString& line : b.onConfirm) expectChat(merged.onConfirm.contains(line));
    }
    return 0;
}

/*
 * Recomputes the "agreement" mark on a chat's direction proposals from the messages themselves,
 * editing the list in place, so messages must be in chat order, oldest first.
 */
#include "devserver/demo/shop_chat_cards.h"

#include <string>

#include "shared/models/json_io.h"

namespace devserver {
namespace {

// A card with no direction object or no partner_role counts as "client", so proposals and refusals
// lacking it still match each other.
std::string demoCardRole(const Json& message) {
    const auto direction = message.find("direction");
    if (direction == message.end() || !direction->is_object()) return "client";
    return direction->value("partner_role", std::string("client"));
}

std::optional<qint64> demoCardLink(const Json& message) {
    const auto preview = message.find("preview");
    if (preview == message.end() || !preview->is_object()) return std::nullopt;
    const auto link = preview->find("link_id");
    if (link == preview->end() || !link->is_number_integer()) return std::nullopt;
    return link->get<qint64>();
}

}  // namespace

void settleDemoDirectionCards(QList<Json>& messages, std::optional<qint64> waitingLink) {
    for (qsizetype i = 0; i < messages.size(); ++i) {
        Json& proposal = messages[i];
        if (proposal.value("kind", std::string()) != "direction_proposed") continue;
        const std::optional<qint64> link = demoCardLink(proposal);
        // Testing waitingLink first keeps a card without a link from equalling an empty
        // waitingLink and being marked as waiting.
        if (waitingLink && link == waitingLink) {
            proposal["agreement"] = "one_sided";
            continue;
        }
        const std::string role = demoCardRole(proposal);
        bool refused = false;
        // Only later refusals count: for proposal, refusal, proposal in one role with none
        // waiting, the marks are "disputed" and "agreed".
        for (qsizetype j = i + 1; j < messages.size() && !refused; ++j)
            refused =
                messages[j].value("kind", std::string()) == "direction_declined" && demoCardRole(messages[j]) == role;
        proposal["agreement"] = refused ? "disputed" : "agreed";
    }
}

}  // namespace devserver

#pragma once
// The demo's further incoming chat invitations, beside the seeded one: one whose books differ in
// sums and agree in dollars, and one from the partner the owned shop already chats with. My
// figures are my book's, read when asked; the host's book is mine moved by a fixed amount. Each
// preview carries an opening token; the differing one moves its figures once, so its first accept
// is answered "opening_changed" and the user decides again on the new preview.
#include "devserver/fake_server.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace devserver {

inline constexpr qint64 demoDifferingInvitationId = 2;
inline constexpr qint64 demoOpenChatInvitationId = 3;

// Who a new chat is with once an invitation is accepted.
struct DemoJoiningHost {
    qint64 shopId = 0;
    QString name;
    QString person;
    bool telegram = false;
    int clientSlot = 0;  // which client of the owned shop the host stands for
};

// What an accepted invitation leaves: its host, the opening balance card's "currencies", and
// what my book must add (currency id, hundredths the buyer owes more) to take the host's figures.
struct DemoJoined {
    DemoJoiningHost host;
    std::shared_ptr<const Json> currencies;
    QList<QPair<qint64, qint64>> alignments;
};

// What my book says the client of that slot owes me in a currency, in hundredths.
using DemoJoiningBook = std::function<qint64(int clientSlot, qint64 currencyId)>;

class DemoChatJoining {
public:
    // openChatId: the chat the owned shop already has with the second invitation's host.
    DemoChatJoining(qint64 ownedShopId, qint64 openChatId, DemoJoiningHost openChatHost, DemoJoiningBook mine);

    bool holds(qint64 invitationId) const;
    Json invitationsJson() const;
    Reply preview(const Request& request, qint64 invitationId) const;
    // The refusal to send, or the chat to start (the invitation is gone then).
    std::variant<Reply, DemoJoined> accept(const Request& request, qint64 invitationId);
    Reply decline(const Request& request, qint64 invitationId);

    // The invitations still open, as kept with the world, and back (throws on bad JSON).
    Json saved() const;
    void restore(const Json& saved);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace devserver

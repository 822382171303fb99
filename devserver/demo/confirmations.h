#pragma once
// The demo service's transaction confirmations: what another business on the service recorded
// about one of the demo shops, waiting there until the shop accepts it (then it enters the shop's
// books: the supplier's balance, or the ledger of the client that sent it) or rejects it (then no
// balance moves and the sender sees the reason). The sender of the owned shop's confirmations is
// the supplier shop (the second demo account); the served shop's come from a wholesaler of its
// own. The confirmations are kept with the world (part "confirmations"). Beside them stand the
// records one demo shop sent the other in their chat: the same records the chat shows, answered
// here or there alike.
#include "devserver/demo/shop_chat.h"
#include "devserver/demo/suppliers.h"

#include <QtCore/QString>

#include <map>
#include <memory>
#include <optional>

namespace devserver {

class DemoKit;
class DemoWorld;

// The seeded confirmations, as the tests name them.
inline constexpr qint64 demoConfirmationAcceptedSale = 1;  // the supplier shop's first sale, accepted
inline constexpr qint64 demoConfirmationIntake = 2;        // its second sale: a warehouse intake, pending
inline constexpr qint64 demoConfirmationDebt = 3;          // a debt of 450 000 so'm with a voice note and a photo
inline constexpr qint64 demoConfirmationRepayment = 4;     // a repayment of 200 000 so'm
inline constexpr qint64 demoConfirmationFromClient = 5;    // "supplier_to_client": the sender as the shop's client
inline constexpr qint64 demoConfirmationServedDebt = 10;   // the served shop's first pending one
inline constexpr qint64 demoConfirmationRejected = 15;     // rejected with a reason
inline constexpr int demoConfirmationsOwnedPending = 8;
inline constexpr int demoConfirmationsServedPending = 3;
// The served shop's own supplier, which sends it confirmations.
inline constexpr const char* demoConfirmationWholesaler = "Chorsu Ulgurji";
// How many one reject-all call rejects, and a history page's size.
inline constexpr int demoConfirmationsBatch = 5;
inline constexpr int demoConfirmationsPerPage = 10;

struct DemoConfirmation {
    qint64 id = 0;
    qint64 clientShopId = 0;                                   // the demo shop it is addressed to
    QString direction = QStringLiteral("client_to_supplier");  // or "supplier_to_client"
    QString type;                                              // "debt" or "repayment"
    double amount = 0;
    qint64 currencyId = 1;
    QString description;
    // Who recorded it.
    qint64 senderShopId = 0;
    QString senderShopName;
    QString senderShopAddress;
    qint64 senderUserId = 0;  // a user of the world; 0: one the demo does not keep
    QString senderUserName;
    QString senderUserPhone;
    // The book it enters: the receiving shop's supplier, or (from a client) that shop's client
    // linked to the sender user.
    qint64 supplierId = 0;
    qint64 clientId = 0;  // from a chat: the receiving shop's client that sent it
    bool warehouseIntake = false;
    qint64 saleId = 0;  // the supplier shop's sale it stands for; its goods are in the book already
    bool withVoice = false;
    bool withPhoto = false;
    QString status = QStringLiteral("pending");  // "accepted", "auto_accepted", "rejected", "cancelled"
    QString rejectionReason;
    qint64 at = 0;
    qint64 decidedAt = 0;
    // What an accept wrote.
    qint64 supplierRecordId = 0;
    qint64 ledgerEntryId = 0;
};

struct DemoConfirmationBook {
    std::map<qint64, DemoConfirmation> items;
    qint64 next = 1;
};

// Seeds the confirmations over the world and the supplier book (adding the served shop's
// wholesaler to the book) and registers the seven endpoints and the attachments' files. The
// returned book is what the handlers share. The chats' records come in once `chats` is filled.
std::shared_ptr<DemoConfirmationBook> installDemoConfirmations(DemoKit& kit, std::shared_ptr<DemoSupplierBook> book,
                                                               std::shared_ptr<const DemoChatRecords> chats = {});
// Their ids among the confirmations: this and the chat record's id.
inline constexpr qint64 demoConfirmationChatIds = 1'000'000;

}  // namespace devserver

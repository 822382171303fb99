#pragma once
// The owner's side of sharing: creating a share, the quotes received with their acceptance or
// rejection, the recipients on offer, and a list opened by its public link with the answer to
// it. Every event shows loading, then its own outcome; the status is that of the last one.
#include "core/state/event_holder.h"
#include "features/shopping_list/data/shopping_list_repository.h"

#include <optional>
#include <variant>

namespace shoppinglist {

enum class ShareStatus { initial, loading, success, error, shareCreated, offerSubmitted, quoteAccepted, quoteRejected };

struct ShareState {
    ShareStatus status = ShareStatus::initial;
    QList<Quote> quotes;
    QList<Supplier> suppliers;
    QList<LookupShop> userShops;
    std::optional<Share> createdShare;
    std::optional<Quote> selectedQuote;
    std::optional<ShoppingList> sharedList;
    QString message;                     // the last failure's text, kept until the next one
    std::optional<int> errorStatusCode;  // of the failure state only

    struct Changes {
        std::optional<QList<Quote>> quotes;
        std::optional<QList<Supplier>> suppliers;
        std::optional<QList<LookupShop>> userShops;
        std::optional<Share> createdShare;
        std::optional<Quote> selectedQuote;
        std::optional<ShoppingList> sharedList;
        std::optional<QString> message;
        std::optional<int> errorStatusCode;
    };
    // A new status always; keeps the rest unless given, but never the status code.
    ShareState copyWith(ShareStatus next, Changes c = {}) const;
    bool operator==(const ShareState&) const = default;
};

struct CreateShareLinkEvent {
    qint64 listId = 0;
    QList<qint64> itemIds;
    std::optional<qint64> supplierId;
    ShareType type = ShareType::link;
    qint64 targetShopId = 0;
};
struct LoadQuotes {
    qint64 listId = 0;
};
struct LoadQuoteDetail {
    qint64 listId = 0;
    qint64 quoteId = 0;
    std::optional<qint64> shareId;  // given: read through the recipient's path
};
struct AcceptQuoteEvent {
    qint64 listId = 0;
    qint64 quoteId = 0;
};
struct RejectQuoteEvent {
    qint64 listId = 0;
    qint64 quoteId = 0;
};
struct LoadSuppliers {};
struct SearchUserShops {
    QString phone;
};
struct SubmitOfferEvent {
    QString uuid;
    QList<std::pair<qint64, double>> prices;  // item id to price, in order
    QString note;
};
struct LoadSharedList {
    QString uuid;
};
using ShareEvent = std::variant<CreateShareLinkEvent, LoadQuotes, LoadQuoteDetail, AcceptQuoteEvent, RejectQuoteEvent,
                                LoadSuppliers, SearchUserShops, SubmitOfferEvent, LoadSharedList>;

class ShoppingListShareBloc : public EventHolder<ShareState, ShareEvent> {
public:
    ShoppingListShareBloc(ShoppingListRepository& repository, qint64 shopId, QObject* parent = nullptr);

private:
    QCoro::Task<void> onCreateShare(CreateShareLinkEvent event, Emitter out);
    QCoro::Task<void> onLoadQuotes(LoadQuotes event, Emitter out);
    QCoro::Task<void> onLoadQuoteDetail(LoadQuoteDetail event, Emitter out);
    QCoro::Task<void> onAccept(AcceptQuoteEvent event, Emitter out);
    QCoro::Task<void> onReject(RejectQuoteEvent event, Emitter out);
    QCoro::Task<void> onLoadSuppliers(Emitter out);
    QCoro::Task<void> onSearchUserShops(SearchUserShops event, Emitter out);
    QCoro::Task<void> onSubmitOffer(SubmitOfferEvent event, Emitter out);
    QCoro::Task<void> onLoadSharedList(LoadSharedList event, Emitter out);

    ShoppingListRepository& repository_;
    qint64 shopId_;
};

}  // namespace shoppinglist

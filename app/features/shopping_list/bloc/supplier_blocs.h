/*
 * Declares the states, events and holders for answering shared lists. Events enter through each
 * holder's variant, and the handlers publish states made with copyWith, whose Changes marks a
 * field as given by filling its optional. The two holders share no state: rejecting a share in the
 * inbox does not touch a form already loaded.
 */
#pragma once
// The recipient's side: the inbox of lists other shops shared to this one with the badge count,
// and the price form of one shared list. Both take the shop from each event that calls the
// service.
#include "core/state/event_holder.h"
#include "features/shopping_list/data/shopping_list_repository.h"

#include <optional>
#include <utility>
#include <variant>

namespace shoppinglist {

enum class SupplierPendingSharesStatus { initial, loading, success, error };

struct SupplierPendingSharesState {
    SupplierPendingSharesStatus status = SupplierPendingSharesStatus::initial;
    QList<SupplierPendingShare> shares;
    // Set from the service by a load or a refresh, and from the size of shares after a reject.
    qint64 count = 0;  // the badge
    std::optional<QString> message;

    struct Changes {
        std::optional<SupplierPendingSharesStatus> status;
        std::optional<QList<SupplierPendingShare>> shares;
        std::optional<qint64> count;
        std::optional<QString> message;
    };
    SupplierPendingSharesState copyWith(Changes c) const;
    bool operator==(const SupplierPendingSharesState&) const = default;
};

struct LoadSupplierPendingShares {
    qint64 shopId = 0;
};
struct LoadSupplierPendingSharesCount {
    qint64 shopId = 0;
};
struct RejectSupplierPendingShareEvent {
    qint64 shopId = 0;
    qint64 shareId = 0;
    // Without a value the request carries a JSON null as the reason.
    std::optional<QString> reason;
};
using SupplierPendingSharesEvent =
    std::variant<LoadSupplierPendingShares, LoadSupplierPendingSharesCount, RejectSupplierPendingShareEvent>;

class SupplierPendingSharesBloc : public EventHolder<SupplierPendingSharesState, SupplierPendingSharesEvent> {
public:
    explicit SupplierPendingSharesBloc(ShoppingListRepository& repository, QObject* parent = nullptr);

private:
    QCoro::Task<void> onLoad(LoadSupplierPendingShares event, Emitter out);
    QCoro::Task<void> onLoadCount(LoadSupplierPendingSharesCount event, Emitter out);
    QCoro::Task<void> onReject(RejectSupplierPendingShareEvent event, Emitter out);

    ShoppingListRepository& repository_;
};

// A submission goes from submitting to submitted, or to error and at once back to success, where
// the form can be sent again.
enum class SupplierQuoteStatus { initial, loading, success, submitting, submitted, error };

// Shared-item id to price, in the order the ids were first given.
using ItemPrices = QList<std::pair<qint64, double>>;

struct SupplierQuoteState {
    SupplierQuoteStatus status = SupplierQuoteStatus::initial;
    // Empty until a load succeeds; SubmitQuote does nothing while it is.
    std::optional<SupplierPendingShare> share;
    ItemPrices itemPrices;
    // Keeps the last error text through later states, so read it together with status.
    QString message;

    struct Changes {
        std::optional<SupplierQuoteStatus> status;
        std::optional<SupplierPendingShare> share;
        std::optional<ItemPrices> itemPrices;
        std::optional<QString> message;
    };
    SupplierQuoteState copyWith(Changes c) const;
    bool operator==(const SupplierQuoteState&) const = default;
};

struct LoadShareDetails {
    qint64 shopId = 0;
    qint64 shareId = 0;
};
// Names no shop because a price change stays inside the form.
struct UpdateItemPrice {
    qint64 itemId = 0;
    double price = 0;
};
// Carries the shop and the texts; list, share and prices come from the state at the time of
// submission.
struct SubmitQuote {
    qint64 shopId = 0;
    QString note;
    QString supplierName;
    QString supplierPhone;
};
using SupplierQuoteEvent = std::variant<LoadShareDetails, UpdateItemPrice, SubmitQuote>;

class SupplierQuoteBloc : public EventHolder<SupplierQuoteState, SupplierQuoteEvent> {
public:
    explicit SupplierQuoteBloc(ShoppingListRepository& repository, QObject* parent = nullptr);

private:
    QCoro::Task<void> onLoad(LoadShareDetails event, Emitter out);
    QCoro::Task<void> onUpdatePrice(UpdateItemPrice event, Emitter out);
    QCoro::Task<void> onSubmit(SubmitQuote event, Emitter out);

    // Not owned: the repository has to outlive the holder, and a load still waiting on the service
    // may use it once more.
    ShoppingListRepository& repository_;
};

}  // namespace shoppinglist

#pragma once
// Goods receipt's shared loaders: the posted receipts, one receipt, one delivery group and the
// drafts of the selected shop, each watching only the shop's id; and the one helper that reloads
// them all after a receipt was posted, edited or cancelled. The repository and its provider come
// with data/kirim_repository.h.
#include "core/state/provider.h"
#include "features/kirim/data/kirim_models.h"
#include "features/kirim/data/kirim_repository.h"

class ProviderContainer;
class Ref;

// The selected shop's id, 0 without one.
extern const Provider<qint64> kirimShopIdProvider;
// Empty without a shop, and nothing is asked.
extern const FutureProvider<QList<SupplierInvoice>> kirimInvoicesProvider;
// By invoice id; asked with shop 0 when none is selected.
extern const FutureProviderFamily<SupplierInvoice, qint64> kirimInvoiceProvider;
// By group id: the group's data object.
extern const FutureProviderFamily<Json, qint64> deliveryGroupProvider;
// Empty without a shop, and nothing is asked.
extern const FutureProvider<QList<KirimDraftSummary>> kirimDraftsProvider;

// The lists, then every receipt and every group.
void invalidateKirim(ProviderContainer& container);
void invalidateKirim(const Ref& ref);

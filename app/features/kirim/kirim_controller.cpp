#include "features/kirim/kirim_controller.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"

#include "shared/models/json_io.h"

const Provider<qint64> kirimShopIdProvider([](Ref ref) -> qint64 {
    return ref.watch(selectedShopProvider.select([](const std::optional<UserShop>& s) { return s ? s->id : 0; }));
});

const FutureProvider<QList<SupplierInvoice>> kirimInvoicesProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<QList<SupplierInvoice>>> {
        const qint64 shopId = ref.watch(kirimShopIdProvider);
        if (shopId == 0) co_return QList<SupplierInvoice>{};
        KirimRepository& repository = ref.read(kirimRepositoryProvider);
        co_return co_await repository.invoices(shopId);
    });

const FutureProviderFamily<SupplierInvoice, qint64> kirimInvoiceProvider(
    AutoDispose, [](Ref ref, qint64 invoiceId) -> QCoro::Task<ApiResult<SupplierInvoice>> {
        const qint64 shopId = ref.watch(kirimShopIdProvider);
        KirimRepository& repository = ref.read(kirimRepositoryProvider);
        co_return co_await repository.getInvoice(shopId, invoiceId);
    });

const FutureProviderFamily<Json, qint64> deliveryGroupProvider(
    AutoDispose, [](Ref ref, qint64 groupId) -> QCoro::Task<ApiResult<Json>> {
        const qint64 shopId = ref.watch(kirimShopIdProvider);
        KirimRepository& repository = ref.read(kirimRepositoryProvider);
        co_return co_await repository.deliveryGroup(shopId, groupId);
    });

const FutureProvider<QList<KirimDraftSummary>> kirimDraftsProvider(
    AutoDispose, [](Ref ref) -> QCoro::Task<ApiResult<QList<KirimDraftSummary>>> {
        const qint64 shopId = ref.watch(kirimShopIdProvider);
        if (shopId == 0) co_return QList<KirimDraftSummary>{};
        KirimRepository& repository = ref.read(kirimRepositoryProvider);
        co_return co_await repository.drafts(shopId);
    });

void invalidateKirim(ProviderContainer& container) {
    container.invalidate(kirimInvoicesProvider);
    container.invalidate(kirimDraftsProvider);
    container.invalidate(kirimInvoiceProvider);
    container.invalidate(deliveryGroupProvider);
}

void invalidateKirim(const Ref& ref) {
    ref.invalidate(kirimInvoicesProvider);
    ref.invalidate(kirimDraftsProvider);
    ref.invalidate(kirimInvoiceProvider);
    ref.invalidate(deliveryGroupProvider);
}

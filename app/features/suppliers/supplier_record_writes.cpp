#include "features/suppliers/supplier_record_writes.h"

#include "core/session/session.h"
#include "core/state/container.h"
#include "features/suppliers/suppliers_controller.h"

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

QCoro::Task<SupplierRecordResult> saveSupplierRecord(ProviderContainer& container, SupplierRecordInput input) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    if (shopId == 0) co_return SupplierRecordResult{SupplierRecordOutcome::noShop, std::nullopt};
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    SupplierRecordPosting posting{.supplierId = input.supplierId,
                                  .currencyId = input.currencyId,
                                  .amount = input.amount,
                                  .description = input.description,
                                  .imageId = input.imageId,
                                  .voiceId = input.voiceId,
                                  .paymentMethod = input.income ? QString() : input.paymentMethod};
    auto sending = input.income ? repository.addIncome(shopId, std::move(posting))
                                : repository.addExpense(shopId, std::move(posting));
    const ApiResult<Json> result = co_await std::move(sending);
    if (result.isFailure()) co_return SupplierRecordResult{SupplierRecordOutcome::failed, result.failure()};
    container.notifier(supplierSelectedCurrencyProvider(input.supplierId)).set(input.currencyId);
    invalidateSupplierData(container, input.supplierId);
    co_return SupplierRecordResult{SupplierRecordOutcome::saved, std::nullopt};
}

QCoro::Task<ApiResult<qint64>> uploadSupplierRecordImage(ProviderContainer& container, qint64 supplierId, bool income,
                                                         QString filePath) {
    const qint64 shopId = container.read(supplierShopIdProvider);
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    QString model = income ? u"repayment"_s : u"debt"_s;
    auto uploading = repository.uploadTransactionImage(shopId, supplierId, std::move(filePath), std::move(model));
    ApiResult<qint64> result = co_await std::move(uploading);
    co_return result;
}

QCoro::Task<ApiResult<VoiceUpload>> uploadSupplierRecordVoice(ProviderContainer& container, qint64 supplierId,
                                                              QString filePath) {
    const qint64 userId = container.read(sessionProvider).id;
    SuppliersRepository& repository = container.read(suppliersRepositoryProvider);
    auto uploading = repository.uploadVoice(supplierId, userId, std::move(filePath));
    ApiResult<VoiceUpload> result = co_await std::move(uploading);
    co_return result;
}

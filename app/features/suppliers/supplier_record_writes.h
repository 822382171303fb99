#pragma once
// The writes of the full income and expense form: its two uploads, each made as soon as a file
// is picked, and the record itself with what it reloads. All in the selected shop.
#include "core/network/api_result.h"
#include "core/uploads/upload_repository.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;

struct SupplierRecordInput {
    qint64 supplierId = 0;
    bool income = false;
    qint64 currencyId = 0;
    double amount = 0;
    QString paymentMethod;  // expenses only
    QString description;    // trimmed
    std::optional<qint64> imageId;
    std::optional<qint64> voiceId;
};

enum class SupplierRecordOutcome { saved, noShop, failed };

struct SupplierRecordResult {
    SupplierRecordOutcome outcome = SupplierRecordOutcome::failed;
    std::optional<ApiFailure> failure;  // with failed
};

// Sends nothing without a selected shop. Once saved, the supplier's pages switch to the record's
// currency and everything the record changed loads again.
QCoro::Task<SupplierRecordResult> saveSupplierRecord(ProviderContainer& container, SupplierRecordInput input);

// The photo of a record: the service files an income's photo under "repayment", an expense's
// under "debt". The image's id.
QCoro::Task<ApiResult<qint64>> uploadSupplierRecordImage(ProviderContainer& container, qint64 supplierId, bool income,
                                                         QString filePath);
// A voice note, sent with the signed-in user's id; its id and transcription.
QCoro::Task<ApiResult<VoiceUpload>> uploadSupplierRecordVoice(ProviderContainer& container, qint64 supplierId,
                                                              QString filePath);

#pragma once
// The writes of a supplier's income and expense records (the full form with its two uploads,
// each made as soon as a file is picked, and the quick one without media) and what they reload.
// All in the selected shop. A record whose answer was lost is settled by reading the supplier's
// history back, never by sending it again; one that cannot be settled is kept for the band of
// the supplier's history.
#include "core/network/api_result.h"
#include "core/network/settled_write.h"
#include "core/uploads/upload_repository.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ProviderContainer;
struct SupplierTransaction;
struct UnsettledWrite;

// The kept records' family (core/storage/unsettled_writes.h).
inline const QString supplierRecordFamily = QStringLiteral("supplier_payment");

struct SupplierRecordInput {
    qint64 supplierId = 0;
    bool income = false;
    qint64 currencyId = 0;
    double amount = 0;
    QString paymentMethod;  // expenses only
    QString description;    // trimmed
    std::optional<qint64> imageId;
    std::optional<qint64> voiceId;
    // What the history's band names the record by while it is unsettled.
    QString supplierName;
    QString currencyCode;
};

enum class SupplierRecordOutcome { saved, noShop, failed };

struct SupplierRecordResult {
    SupplierRecordOutcome outcome = SupplierRecordOutcome::failed;
    std::optional<ApiFailure> failure;  // with failed
    // saved: done or found; failed: refused, notMade or unsettled (then kept for the band).
    WriteState state = WriteState::refused;
};

// What the check needs to find a sent record in the supplier's history: the same kind, amount,
// currency and note, made since it was sent.
struct SupplierRecordSent {
    qint64 shopId = 0;
    qint64 supplierId = 0;
    bool income = false;
    qint64 currencyId = 0;
    double amount = 0;
    QString description;
    qint64 sentAtMs = 0;  // the program's clock just before sending

    // The service's clock may run a little behind the program's.
    static constexpr qint64 clockSlackMs = 2 * 60 * 1000;

    bool matches(const SupplierTransaction& record) const;
    QByteArray toJson() const;
    static std::optional<SupplierRecordSent> fromJson(const QByteArray& json);
};

// Called when the answer was lost and the history is being read: the form says so.
using SupplierRecordSettling = std::function<void()>;

// Sends nothing without a selected shop. Once saved (or found after a lost answer), the
// supplier's pages switch to the record's currency and everything the record changed loads again.
QCoro::Task<SupplierRecordResult> saveSupplierRecord(ProviderContainer& container, SupplierRecordInput input,
                                                     SupplierRecordSettling settling = {});

struct QuickSupplierTransaction {
    qint64 supplierId = 0;
    bool income = false;
    double amount = 0;
    std::optional<qint64> currencyId;  // none: the shop currency of supplier pages
    QString description;               // trimmed
    QString supplierName;              // for the band, as above
    QString currencyCode;
};
// One income or expense without media, settled the same way; then invalidateSupplierData.
QCoro::Task<SupplierRecordResult> saveQuickSupplierTransaction(ProviderContainer& container,
                                                               QuickSupplierTransaction transaction,
                                                               SupplierRecordSettling settling = {});

// The band's check of a kept record: reads the history again. found reloads as a save does.
QCoro::Task<WriteState> checkUnsettledSupplierRecord(ProviderContainer& container, UnsettledWrite write);

// The photo of a record: the service files an income's photo under "repayment", an expense's
// under "debt". The image's id.
QCoro::Task<ApiResult<qint64>> uploadSupplierRecordImage(ProviderContainer& container, qint64 supplierId, bool income,
                                                         QString filePath);
// A voice note, sent with the signed-in user's id; its id and transcription.
QCoro::Task<ApiResult<VoiceUpload>> uploadSupplierRecordVoice(ProviderContainer& container, qint64 supplierId,
                                                              QString filePath);

#pragma once
// The short roads into the goods-receipt form with something already filled in: another shop's
// waybill by its QR token, a scanned paper invoice, and a draft kept on the service.
#include "features/kirim/data/kirim_models.h"

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;

namespace kirim {

// The waybill token of a receipt's QR link ("…/n/AbC123?…") or of a bare code of at least six
// ASCII letters and digits; none for anything else.
std::optional<QString> parseNakladnoyToken(QStringView text);

// Asks for the code (a USB scanner types it); none when cancelled.
QCoro::Task<std::optional<QString>> showNakladnoyCodeDialog(QWidget* context);
// The code dialog, then the import.
QCoro::Task<void> startNakladnoyImport(ProviderContainer& container, QWidget* context);
// Imports the waybill and opens the form with it; true once the form posted the receipt.
QCoro::Task<bool> openNakladnoyKirim(ProviderContainer& container, QWidget* context, QString token);
// A photo or PDF of a supplier's invoice, recognised by the service, into the form.
QCoro::Task<void> startAiInvoiceScan(ProviderContainer& container, QWidget* context);
// A row of the drafts list into the form.
QCoro::Task<void> resumeKirimDraft(ProviderContainer& container, QWidget* context, KirimDraftSummary row);
// A draft by its id (links and notifications) into the form.
QCoro::Task<void> openKirimDraftById(ProviderContainer& container, QWidget* context, qint64 draftId);

}  // namespace kirim

#include "features/kirim/presentation/kirim_actions.h"

namespace kirim {

std::optional<QString> parseNakladnoyToken(QStringView) { return std::nullopt; }
QCoro::Task<std::optional<QString>> showNakladnoyCodeDialog(QWidget*) { co_return std::nullopt; }
QCoro::Task<void> startNakladnoyImport(ProviderContainer&, QWidget*) { co_return; }
QCoro::Task<bool> openNakladnoyKirim(ProviderContainer&, QWidget*, QString) { co_return false; }
QCoro::Task<void> startAiInvoiceScan(ProviderContainer&, QWidget*) { co_return; }
QCoro::Task<void> resumeKirimDraft(ProviderContainer&, QWidget*, KirimDraftSummary) { co_return; }
QCoro::Task<void> openKirimDraftById(ProviderContainer&, QWidget*, qint64) { co_return; }

}  // namespace kirim

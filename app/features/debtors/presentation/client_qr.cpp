#include "features/debtors/presentation/client_qr.h"

// Being written; until then no code is recognised.
std::optional<QString> clientQrToken(const QString&) { return std::nullopt; }
QCoro::Task<void> handleScannedQr(QWidget*, ProviderContainer&, QString) { co_return; }
QCoro::Task<void> showEnterQrDialog(QWidget*, ProviderContainer&) { co_return; }

#include "features/kirim/presentation/kirim_detail_dialogs.h"

namespace kirim {

QCoro::Task<bool> showKirimInvoiceDialog(ProviderContainer&, QWidget*, qint64) { co_return false; }
QCoro::Task<bool> showDeliveryGroupDialog(ProviderContainer&, QWidget*, qint64) { co_return false; }
QCoro::Task<bool> openKirimDetail(ProviderContainer&, QWidget*, std::optional<qint64>, std::optional<qint64>) {
    co_return false;
}

}  // namespace kirim

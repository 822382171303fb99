/*
 * Assembles the record that plugs goods receipt into the app: its routes, its set-up step and the
 * draft watcher to keep alive. The set-up step fills the registries shared with the warehouse and
 * ledger, and gives the suppliers feature its two receipt dialogs.
 */
#include "features/kirim/kirim_feature.h"

#include "core/shop/ledger_reloads.h"
#include "features/kirim/kirim_controller.h"
#include "features/kirim/kirim_draft_watcher.h"
#include "features/kirim/kirim_routes.h"
#include "features/kirim/kirim_sklad_hooks.h"
#include "features/kirim/presentation/kirim_actions.h"
#include "features/kirim/presentation/kirim_detail_dialogs.h"
#include "features/sklad/sklad_hooks.h"
#include "features/suppliers/supplier_record_edits.h"

using namespace Qt::StringLiterals;

Feature kirimFeature() {
    Feature f{.name = u"kirim"_s};
    f.shellRoutes << kirimRoutes();
    // Only stored here: the registrations happen when the caller runs setUp with a FeatureSetup,
    // not while kirimFeature() builds the record.
    f.setUp = [](FeatureSetup& s) {
        registerKirimSkladHooks(s.shared<SkladHooks>());
        addKirimLedgerReloads(s.shared<LedgerReloads>());
        // A supplier record linked to a receipt opens the receipt or its delivery.
        s.add(supplierReceiptDialogsProvider.overrideWithValue(SupplierReceiptDialogs{
            [](QWidget* w, ProviderContainer& c, qint64 id) { return kirim::showKirimInvoiceDialog(c, w, id); },
            [](QWidget* w, ProviderContainer& c, qint64 id) { return kirim::showDeliveryGroupDialog(c, w, id); }}));
    };
    f.keepAlive << keepAlive(kirimDraftWatcherProvider);
    return f;
}

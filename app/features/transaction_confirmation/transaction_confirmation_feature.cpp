/*
 * Registers the confirmations page as a shell route and, during setup, adds this feature's loaders
 * to the shared reload table, so that a decision made elsewhere also refreshes them.
 */
#include "features/transaction_confirmation/transaction_confirmation_feature.h"

#include "features/transaction_confirmation/presentation/confirmations_page.h"
#include "features/transaction_confirmation/transaction_confirmation_controller.h"

using namespace Qt::StringLiterals;

Feature transactionConfirmationFeature() {
    Feature f{.name = u"transaction_confirmation"_s};
    f.setUp = [](FeatureSetup& s) { addTransactionConfirmationLedgerReloads(s.shared<LedgerReloads>()); };
    f.shellRoutes << RouteDef{
        QStringView(ConfirmationRoutes::page).toString(),
        [](ProviderContainer& container, const RouteMatch&) -> QWidget* { return new ConfirmationsPage(container); }};
    return f;
}

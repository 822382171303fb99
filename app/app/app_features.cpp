/*
 * Holds the ordered list of features and turns it into start-up bindings. Each feature's setUp
 * runs in list order against a single FeatureSetup, so several features can fill the same shared
 * part, and the ledger's reload table is taken from it once they have all run. The order also
 * decides route matching, since the route table is built from the same list. The two override
 * functions each run the setups on a FeatureSetup of their own, so nothing carries over from one
 * to the other.
 */
#include "app/app_features.h"

#include "core/shop/ledger_reloads.h"
#include "features/ai_import/ai_import_feature.h"
#include "features/ai_support/ai_support_feature.h"
#include "features/app_lock/app_lock_feature.h"
#include "features/auth/auth_feature.h"
#include "features/calculator/calculator_feature.h"
#include "features/cash_register/cash_register_feature.h"
#include "features/client_profile/client_profile_feature.h"
#include "features/clients/clients_feature.h"
#include "features/community/community_feature.h"
#include "features/debtors/debtors_feature.h"
#include "features/employees/employees_feature.h"
#include "features/engagement/engagement_feature.h"
#include "features/faq/faq_feature.h"
#include "features/guidance/guidance_feature.h"
#include "features/instalments/instalments_feature.h"
#include "features/kirim/kirim_feature.h"
#include "features/linked_accounts/linked_accounts_feature.h"
#include "features/notifications/notifications_feature.h"
#include "features/onboarding/onboarding_feature.h"
#include "features/operation_reports/operation_reports_feature.h"
#include "features/orders_inbox/orders_inbox_feature.h"
#include "features/quick_transaction/quick_transaction_feature.h"
#include "features/rentals/rentals_feature.h"
#include "features/returns/returns_feature.h"
#include "features/sales/sales_feature.h"
#include "features/seller_activity/seller_activity_feature.h"
#include "features/settings/settings_feature.h"
#include "features/shell/shell_feature.h"
#include "features/shop/shop_feature.h"
#include "features/shop_chat/shop_chat_feature.h"
#include "features/shopping_list/shopping_list_feature.h"
#include "features/sklad/sklad_feature.h"
#include "features/sms_mailings/sms_mailings_feature.h"
#include "features/statistics/statistics_feature.h"
#include "features/subscriptions/subscriptions_feature.h"
#include "features/suppliers/suppliers_feature.h"
#include "features/telegram_mailings/telegram_mailings_feature.h"
#include "features/todo/todo_feature.h"
#include "features/transaction_confirmation/transaction_confirmation_feature.h"
#include "features/transactions_feed/transactions_feed_feature.h"
#include "features/voice_mailings/voice_mailings_feature.h"

// An earlier feature is set up earlier and has its routes tried earlier within their group. Moving
// an entry can therefore change which page a location opens when two patterns both match it.
QList<Feature> appFeatures() {
    return {
        // Outside the shell.
        authFeature(),
        onboardingFeature(),
        // Inside the shell, in matching order.
        skladFeature(),
        salesFeature(),
        returnsFeature(),
        suppliersFeature(),
        kirimFeature(),
        ordersInboxFeature(),
        transactionConfirmationFeature(),
        shopChatFeature(),
        aiImportFeature(),
        aiSupportFeature(),
        communityFeature(),
        settingsSectionsFeature(),
        notificationsFeature(),
        cashRegisterFeature(),
        employeesFeature(),
        operationReportsFeature(),
        transactionsFeedFeature(),
        smsMailingsFeature(),
        voiceMailingsFeature(),
        telegramMailingsFeature(),
        sellerActivityFeature(),
        shoppingListFeature(),
        todoFeature(),
        rentalsFeature(),
        faqFeature(),
        guidanceFeature(),
        engagementFeature(),
        // The navigation items, in the navigation order; each after every shell route.
        debtorsFeature(),
        clientsFeature(),
        clientProfileFeature(),
        instalmentsFeature(),
        statisticsFeature(),
        shopFeature(),
        notificationsPageFeature(),
        settingsFeature(),
        // No pages of their own.
        shellFeature(),
        linkedAccountsFeature(),
        appLockFeature(),
        calculatorFeature(),
        quickTransactionFeature(),
        subscriptionsFeature(),
    };
}

namespace {
// One FeatureSetup goes through the whole list, so shared parts gather entries from feature after
// feature. A feature with an empty setUp is skipped and adds nothing.
FeatureSetup setUpAll(const QList<Feature>& features) {
    FeatureSetup setup;
    for (const Feature& f : features)
        if (f.setUp) f.setUp(setup);
    return setup;
}
}  // namespace

std::vector<Override> featureOverrides(const QList<Feature>& features) {
    FeatureSetup setup = setUpAll(features);
    // The ledger's features reload their lists after each other's writes.
    setup.add(ledgerReloadsProvider.overrideWithValue(setup.shared<LedgerReloads>()));
    // Taken last, because it hands over what has been added so far, the ledger binding above
    // included.
    return setup.take();
}

// Runs the setups again on a fresh FeatureSetup and keeps one binding from it. The others added on
// the way are dropped with setup, so a container can take the reload table without the rest of the
// program's bindings.
Override ledgerReloadsOverride(const QList<Feature>& features) {
    FeatureSetup setup = setUpAll(features);
    return ledgerReloadsProvider.overrideWithValue(setup.shared<LedgerReloads>());
}

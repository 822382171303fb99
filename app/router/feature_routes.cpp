/*
 * Builds the lists of path patterns and page builders that the router searches. Small functions in
 * the unnamed namespace give the routes of one area, many of them placeholders made by page(), and
 * the three public functions join these with the lists the features supply. Order carries meaning:
 * Router::find takes the first pattern that fits, so a literal path has to come before a sibling
 * with a parameter in the same place. Nothing is kept between calls; a call builds a new list that
 * the caller owns.
 */
#include "router/feature_routes.h"

#include "features/ai_support/ai_support_routes.h"
#include "features/auth/auth_routes.h"
#include "features/client_profile/client_profile_routes.h"
#include "features/clients/clients_routes.h"
#include "features/debtors/debtors_routes.h"
#include "features/guidance/guidance_routes.h"
#include "features/onboarding/onboarding_routes.h"
#include "features/sales/sales_routes.h"
#include "features/sklad/sklad_routes.h"
#include "router/placeholder_page.h"
#include "router/settings_placeholder.h"

using namespace Qt::StringLiterals;

namespace {
// The name is captured by value because the builder runs after this call has returned. With
// redirect left empty, only the router's own redirect can lead away from such a route. The name
// ends up in the widget's object name, while the visible title is worked out from the location.
RouteDef page(QString pattern, QString name) {
    return {std::move(pattern),
            [name](ProviderContainer&, const RouteMatch& m) { return makePlaceholderPage(name, m); }};
}

// The three-segment patterns differ in their literal middle segment, so they can't shadow each
// other and their order is free.
QList<RouteDef> returnsRoutes() {
    return {page(u"/returns"_s, u"ReturnsPage"_s), page(u"/returns/new/:kind"_s, u"ReturnFormPage"_s),
            page(u"/returns/doc/:id"_s, u"ReturnDetailPage"_s), page(u"/returns/linked/:id"_s, u"LinkedReturnPage"_s)};
}

QList<RouteDef> supplierRoutes() {
    // "discover" has to stay ahead of ":id". An id must be an integer, and Router::find gives up
    // on the location at the first bad one, so in the other order "/suppliers/discover" would
    // match nothing and lead home.
    return {page(u"/suppliers"_s, u"SuppliersPage"_s), page(u"/suppliers/discover"_s, u"SupplierDiscoveryPage"_s),
            page(u"/suppliers/:id"_s, u"SupplierProfilePage"_s),
            page(u"/suppliers/:id/settings"_s, u"SupplierSettingsPage"_s),
            page(u"/suppliers/:id/catalog"_s, u"SupplierCatalogPage"_s)};
}

QList<RouteDef> goodsReceiptRoutes() {
    // "/kirim/new" has two segments and "/kirim/drafts/:id" three; patterns of different length
    // never compete.
    return {page(u"/kirim"_s, u"KirimPage"_s), page(u"/kirim/drafts/:id"_s, u"KirimDraftOpenPage"_s),
            page(u"/kirim/new"_s, u"KirimFormPage"_s)};
}

QList<RouteDef> incomingOrderRoutes() { return {page(u"/orders"_s, u"OrdersInboxPage"_s)}; }

QList<RouteDef> confirmationRoutes() { return {page(u"/confirmations"_s, u"ConfirmationsPage"_s)}; }

QList<RouteDef> shopChatRoutes() {
    // chatId is not checked as an integer, so it takes any non-empty text. If ":chatId" came
    // first, "/chats/invitations" would open as a chat whose id is "invitations".
    return {page(u"/chats"_s, u"ShopChatsPage"_s), page(u"/chats/invitations"_s, u"ShopChatInvitationsPage"_s),
            page(u"/chats/:chatId"_s, u"ShopChatsPage"_s)};
}

QList<RouteDef> aiImportRoutes() { return {page(u"/ai-support/imports/:draftId"_s, u"AiImportReviewPage"_s)}; }

// Member ids sit one segment deeper, under "members", so a new two-segment page such as
// "/community/blocked" can't collide with them.
QList<RouteDef> communityRoutes() {
    return {page(u"/community"_s, u"CommunityPage"_s), page(u"/community/profile"_s, u"CommunityProfilePage"_s),
            page(u"/community/blocked"_s, u"CommunityBlockedPage"_s),
            page(u"/community/members/:userId"_s, u"CommunityMemberPage"_s)};
}

// The section is free text: an unknown one also matches and reaches makeSettingsPlaceholderPage.
QList<RouteDef> settingsSectionRoutes() { return {{u"/settings/:section"_s, makeSettingsPlaceholderPage}}; }

QList<RouteDef> shopExtraRoutes() {
    return {page(u"/shop/tracking"_s, u"SellerTrackingPage"_s),
            page(u"/shop/tracking/:userId"_s, u"SellerRoutePage"_s)};
}

QList<RouteDef> notificationExtraRoutes() { return {page(u"/notifications/news"_s, u"NotificationsPage"_s)}; }

QList<RouteDef> cashRegisterRoutes() {
    // kind is free text but id must be an integer: "/kassa/category/in/12" matches,
    // "/kassa/category/in/x" does not.
    return {page(u"/kassa"_s, u"CashRegisterPage"_s), page(u"/kassa/balance-chart"_s, u"KassaBalanceChartPage"_s),
            page(u"/kassa/statistics/:kind"_s, u"KassaStatisticsPage"_s),
            page(u"/kassa/category/:kind/:id"_s, u"KassaCategoryPage"_s)};
}

QList<RouteDef> employeeRoutes() {
    return {page(u"/employees"_s, u"EmployeesPage"_s), page(u"/employees/:id"_s, u"EmployeeDetailPage"_s)};
}

// Two paths share one page name; the pattern and location in the match still tell them apart.
QList<RouteDef> operationReportRoutes() {
    return {page(u"/sales-history"_s, u"OperationReportPage"_s),
            page(u"/operation-reports"_s, u"OperationReportPage"_s)};
}

QList<RouteDef> transactionsFeedRoutes() { return {page(u"/transactions-feed"_s, u"TransactionsFeedPage"_s)}; }

QList<RouteDef> smsMailingRoutes() {
    return {page(u"/sms-mailings"_s, u"SmsMailingsPage"_s), page(u"/sms-mailings/:id"_s, u"SmsMailingDetailPage"_s)};
}

QList<RouteDef> voiceMailingRoutes() {
    // "settings" goes before ":id" for the same reason as "discover" among the suppliers.
    return {page(u"/voice-mailings"_s, u"VoiceMailingsPage"_s),
            page(u"/voice-mailings/settings"_s, u"VoiceSpeechSettingsPage"_s),
            page(u"/voice-mailings/:id"_s, u"VoiceMailingDetailPage"_s)};
}

QList<RouteDef> telegramMailingRoutes() { return {page(u"/telegram-mailings"_s, u"TelegramMailingsPage"_s)}; }

QList<RouteDef> sellerActivityRoutes() { return {page(u"/seller-activity"_s, u"SellerActivityPage"_s)}; }

QList<RouteDef> shoppingListRoutes() {
    return {page(u"/shopping-list"_s, u"ShoppingListPage"_s),
            page(u"/shopping-list/pending-shares"_s, u"SupplierPendingSharesPage"_s),
            page(u"/shopping-list/pending-shares/:shareId/quote"_s, u"SupplierQuoteCreatePage"_s),
            page(u"/shopping-list/lists/:listId/quotes"_s, u"ShoppingListQuotesPage"_s),
            page(u"/shopping-list/lists/:listId/quotes/:quoteId"_s, u"ShoppingListQuoteDetailPage"_s),
            page(u"/shopping-list/shared/:uuid"_s, u"SharedShoppingListPage"_s)};
}

QList<RouteDef> todoRoutes() { return {page(u"/todo"_s, u"TodoPage"_s)}; }

QList<RouteDef> rentalRoutes() {
    // "new" must come first, since rentalId has to be an integer and would reject it. The paths
    // are written in full because these routes are not added as children of the clients item.
    return {page(u"/clients/:clientId/rentals/new"_s, u"AddRentalPage"_s),
            page(u"/clients/:clientId/rentals/:rentalId"_s, u"RentalDetailsPage"_s)};
}

QList<RouteDef> faqRoutes() { return {page(u"/faq"_s, u"FaqPage"_s)}; }

QList<RouteDef> engagementRoutes() {
    // "/social-tasks" and "/ugc" show the page of "/rewards", and placeholderAliases gives them
    // its title as well. "submissions" has to precede the integer ":id".
    return {page(u"/rewards"_s, u"RewardsPage"_s), page(u"/social-tasks"_s, u"RewardsPage"_s),
            page(u"/social-tasks/submissions"_s, u"SocialTaskSubmissionsPage"_s),
            page(u"/social-tasks/:id"_s, u"SocialTaskDetailPage"_s), page(u"/ugc"_s, u"RewardsPage"_s)};
}

// A navigation item and the pages under it.
void addItem(QList<RouteDef>& out, RouteDef item, QList<RouteDef> children = {}) {
    // Copied before the item is moved out on the next line; the children still need it.
    const QString parent = item.pattern;
    out << std::move(item);
    for (RouteDef& child : children) {
        // The child's pattern is relative and has no leading slash: "/clients" and ":clientId"
        // give "/clients/:clientId". A slash of its own would add an empty segment.
        child.pattern = parent + u'/' + child.pattern;
        out << std::move(child);
    }
}
}  // namespace

QList<RouteDef> topLevelRoutes() {
    QList<RouteDef> all;
    all << authRoutes() << onboardingPublicRoutes() << onboardingSignedInRoutes();
    return all;
}

QList<RouteDef> featureRoutes() {
    QList<RouteDef> all;
    // Where patterns from two lists fit the same location, the list joined earlier wins, so moving
    // one can change which page opens.
    all << skladRoutes() << salesRoutes() << returnsRoutes() << supplierRoutes() << goodsReceiptRoutes()
        << incomingOrderRoutes() << confirmationRoutes() << shopChatRoutes() << aiImportRoutes() << aiSupportRoutes()
        << communityRoutes() << settingsSectionRoutes() << shopExtraRoutes() << notificationExtraRoutes()
        << cashRegisterRoutes() << employeeRoutes() << operationReportRoutes() << transactionsFeedRoutes()
        << smsMailingRoutes() << voiceMailingRoutes() << telegramMailingRoutes() << sellerActivityRoutes()
        << shoppingListRoutes() << todoRoutes() << rentalRoutes() << faqRoutes() << guidanceRoutes()
        << engagementRoutes();
    return all;
}

QList<RouteDef> navigationItemRoutes() {
    QList<RouteDef> all;
    addItem(all, homeRoute());
    // addItem puts the item ahead of its children, and the list ends up in the order of these
    // calls.
    addItem(all, clientsRoute(), {{u":clientId"_s, clientProfilePageBuilder()}});
    addItem(all, page(u"/instalments"_s, u"InstalmentsPage"_s), {page(u":id"_s, u"InstalmentDetailsPage"_s)});
    addItem(all, page(u"/statistics"_s, u"StatisticsPage"_s), {page(u"transactions"_s, u"TransactionChartPage"_s)});
    addItem(all, page(u"/shop"_s, u"ShopPage"_s), {page(u"sellers/:sellerId"_s, u"SellerProfilePage"_s)});
    addItem(all, page(u"/notifications"_s, u"NotificationsPage"_s));
    // The same builder also serves "/settings/:section"; on this route the match has no section
    // parameter.
    addItem(all, {u"/settings"_s, makeSettingsPlaceholderPage});
    return all;
}

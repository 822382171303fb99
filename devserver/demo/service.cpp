/*
 * Puts the demo together by installing its features one after another on one server and one shared
 * world. The warehouse, the supplier book and the chat records are made once in the constructor
 * and passed to the features that need them, so a change made through one is seen by the others.
 * Some installers return an object that later ones take, and some routes must stand before or
 * replace others, so the order in install() matters. The seeding calls fill the same shared
 * objects, and the realtime checks decide from the same world and chat records.
 */
#include "devserver/demo/service.h"

#include "devserver/demo/accounts.h"
#include "devserver/demo/ai_import.h"
#include "devserver/demo/ai_support.h"
#include "devserver/demo/auth.h"
#include "devserver/demo/banners.h"
#include "devserver/demo/cash_register.h"
#include "devserver/demo/catalog_import.h"
#include "devserver/demo/client_import.h"
#include "devserver/demo/client_profile.h"
#include "devserver/demo/community.h"
#include "devserver/demo/community_directory.h"
#include "devserver/demo/confirmations.h"
#include "devserver/demo/debtor_folders.h"
#include "devserver/demo/debtors.h"
#include "devserver/demo/documents.h"
#include "devserver/demo/employees.h"
#include "devserver/demo/faq.h"
#include "devserver/demo/guidance.h"
#include "devserver/demo/instalments.h"
#include "devserver/demo/kirim.h"
#include "devserver/demo/kit.h"
#include "devserver/demo/mailings.h"
#include "devserver/demo/map_tiles.h"
#include "devserver/demo/notifications.h"
#include "devserver/demo/onboarding.h"
#include "devserver/demo/operation_reports.h"
#include "devserver/demo/orders_inbox.h"
#include "devserver/demo/printers.h"
#include "devserver/demo/profile.h"
#include "devserver/demo/quick_transaction.h"
#include "devserver/demo/rentals.h"
#include "devserver/demo/returns.h"
#include "devserver/demo/sales.h"
#include "devserver/demo/seller_activity.h"
#include "devserver/demo/settings.h"
#include "devserver/demo/shop_chat.h"
#include "devserver/demo/shopping_list.h"
#include "devserver/demo/shops.h"
#include "devserver/demo/sklad.h"
#include "devserver/demo/social_tasks.h"
#include "devserver/demo/statistics.h"
#include "devserver/demo/suppliers.h"
#include "devserver/demo/telegram_mailings.h"
#include "devserver/demo/todo.h"
#include "devserver/demo/transactions_feed.h"
#include "devserver/demo/ugc.h"
#include "devserver/demo/update.h"
#include "devserver/demo/uploads.h"
#include "devserver/demo/voice_mailings.h"
#include "devserver/demo/wallet.h"
#include "devserver/demo/world.h"
#include "devserver/realtime_server.h"

#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace devserver {

// The shared objects exist from here on, so the seeding calls have something to fill whether or
// not install() has run.
DemoService::DemoService()
    : world_(std::make_shared<DemoWorld>()),
      warehouse_(makeDemoWarehouse()),
      suppliers_(makeDemoSupplierBook()),
      chats_(std::make_shared<DemoChatRecords>()) {}

DemoService::~DemoService() = default;

void DemoService::install(FakeServer& server) {
    // The kit lives only for this call; the world it is given belongs to the service as well and
    // outlives it.
    DemoKit kit(server, world_);
    installDemoDocuments(kit);
    // Before every named "users/…" route: its "users/{id}" must not stand in front of theirs.
    installDemoProfile(kit);
    installDemoAuth(kit);
    installDemoOnboarding(kit);
    installDemoAccounts(kit);  // after auth: its sign-in also takes a link code
    installDemoUpdate(kit);
    installDemoGuidance(kit);
    installDemoUploads(kit);
    installDemoShops(kit);
    installDemoNotifications(kit);
    installDemoDebtors(kit);
    installDemoClientProfile(kit);
    installDemoOrdersInbox(kit);
    installDemoDebtorFolders(kit);
    // The stock features from here on get this one warehouse, the same object that seedProducts()
    // fills.
    installDemoSklad(kit, warehouse_);
    installDemoCatalogImport(kit, warehouse_);
    installDemoSales(kit, warehouse_, true);
    // The receipts returned here go to the returns and to the product statistics, so this must
    // come before both.
    const DemoKirimReceipts receipts = installDemoKirim(kit, warehouse_, suppliers_);
    installDemoSuppliers(kit, suppliers_);
    // Kept for the operation reports further down, which read the returns through it.
    const DemoReturnsReads returns = installDemoReturns(kit, warehouse_, suppliers_, receipts);
    // The register is handed on to the employees' installer, so it has to be made before that one.
    const std::shared_ptr<DemoCashRegister> kassa =
        installDemoCashRegister(kit, suppliers_);  // after the suppliers: its switch answer replaces theirs
    // The chats' records stand among the confirmations once the chats are in.
    const std::shared_ptr<DemoChatRecords> chatRecords = chats_;
    // The confirmations get the pointer while its record is still empty. Installing the shop chat
    // later assigns into that same object, so they see the filled record; pointing to a new object
    // instead would leave them with the empty one.
    installDemoConfirmations(kit, suppliers_, chatRecords);
    // The statistics take this book in the next step.
    const std::shared_ptr<DemoInstalmentBook> instalments = installDemoInstalments(kit);
    installDemoStatistics(kit, suppliers_, instalments);  // after the instalments: its switch stands in front of theirs
    installDemoTransactionsFeed(kit, suppliers_);
    installDemoProductStatistics(kit, warehouse_, suppliers_, receipts);
    installDemoRentals(kit);
    installDemoClientImport(kit);
    installDemoQuickTransaction(kit);
    installDemoPrinters(kit);
    installDemoMapTiles(kit);
    *chatRecords = installDemoShopChat(kit, suppliers_);
    installDemoMailings(kit);
    installDemoTelegramMailings(kit);
    installDemoVoiceMailings(kit);
    installDemoShoppingList(kit);
    installDemoTodo(kit);
    installDemoSocialTasks(kit);
    installDemoUgc(kit);
    installDemoSettings(kit);
    installDemoSellerActivity(kit);
    installDemoOperationReports(kit, returns);  // after the returns: its list stands in front of theirs
    installDemoEmployees(kit, kassa);
    installDemoWallet(kit);
    installDemoAiSupport(kit);
    installDemoAiImport(kit, warehouse_);
    installDemoCommunity(kit);
    installDemoCommunityDirectory(kit);
    installDemoFaq(kit);
    installDemoBanners(kit);
}

// The world is committed once after the whole batch, not per client.
void DemoService::seedClients(int count) {
    world_->seedClients(count);
    world_->commit();
}

// The day is read once and the same value goes to the ledger and to the caller, so both hold one
// date even if midnight passes between two calls.
QDate DemoService::pinToday() {
    const QDate day = world_->ledger.today();
    world_->ledger.pinToday(day);
    return day;
}

void DemoService::seedProducts(int count) { seedDemoProducts(*warehouse_, count); }

// Fills the supplier book that install() hands to the supplier, register and statistics features.
void DemoService::seedSupplierRecords(int count) { seedDemoSupplierRecords(*suppliers_, count); }

void DemoService::seedSupplierProducts(int count) { seedDemoSupplierProducts(*suppliers_, count); }

bool DemoService::keepStateIn(const QString& path, QString* error) { return world_->keepIn(path, error); }

QByteArray DemoService::savedText() const { return world_->save(); }

// The token is committed before it is returned, so the caller does not get one the world has yet
// to commit.
QString DemoService::tokenFor(qint64 userId) {
    const QString token = world_->issueToken(userId);
    world_->commit();
    return token;
}

// The shops are given the pointer even when it is null; the checks below need a server to be set
// on, so a null one ends the call there.
void DemoService::attachRealtime(FakeServer& server, RealtimeServer* realtime) {
    if (DemoShops* shops = DemoShops::of(server)) shops->attachRealtime(realtime);
    if (!realtime) return;
    // The callbacks hold the world weakly, so a realtime server that outlives the service does not
    // keep it alive. Once the world is gone, both checks refuse.
    std::weak_ptr<DemoWorld> world = world_;
    realtime->setBearerCheck([world](const Request& r) {
        const auto w = world.lock();
        return w && DemoKit::userOf(*w, r).has_value();
    });
    // A user's own channels name that user; a chat's channel names one of the chat's shops.
    realtime->setChannelCheck([world, chats = chats_](const Request& r, const QString& channel) {
        // The locked pointer keeps the world alive until this check has returned.
        const auto w = world.lock();
        const std::optional<qint64> user = w ? DemoKit::userOf(*w, r) : std::nullopt;
        // A request without a known user gets no channel, whatever its name.
        if (!user) return false;
        // The patterns are static, so they are built once, and anchored at both ends, so a longer
        // name that merely contains a valid one does not match.
        static const QRegularExpression own(
            u"^private-(?:user-notifications\\.|ai-support\\.user\\.|shop-chat-user\\.)(\\d+)$"_s);
        static const QRegularExpression chat(u"^private-shop-chat\\.(\\d+)\\.shop\\.(\\d+)$"_s);
        // User 7 may join "private-user-notifications.7" but not "private-user-notifications.8". A
        // number that demoId() cannot turn into an id equals no user, so it is refused too.
        if (const QRegularExpressionMatch m = own.match(channel); m.hasMatch()) return demoId(m.captured(1)) == *user;
        if (const QRegularExpressionMatch m = chat.match(channel); m.hasMatch()) {
            const std::optional<qint64> chatId = demoId(m.captured(1));
            const std::optional<qint64> shopId = demoId(m.captured(2));
            // For "private-shop-chat.12.shop.3" the user must serve shop 3, and chat 12 must be on
            // that shop. The test of onShop itself comes before its call because the record is
            // empty until the shop chat is installed; until then chat channels are refused.
            return chatId && shopId && demoServes(*w, *user, *shopId) && chats->onShop &&
                   chats->onShop(*chatId, *shopId);
        }
        // A channel name that fits neither pattern is refused.
        return false;
    });
}

}  // namespace devserver

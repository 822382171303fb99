/*
 * Builds the navigation table and answers questions about it: which entry a path names, whether an
 * entry is drawn and whether it is selected. buildGroups() assembles the entries through page(),
 * adding a rights rule, an action or a hiding condition where one is needed; groups() keeps the
 * result and all() flattens it for find(). What changes at run time stays outside the table:
 * isShown() receives the rights and the hidden paths on each call, and navBadgesProvider supplies
 * the counts under the same path strings.
 */
#include "features/shell/nav_items.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/ai_support/ai_support_panel.h"
#include "features/calculator/calculator_feature.h"
#include "features/notifications/notifications_controller.h"
#include "features/orders_inbox/incoming_orders_count.h"
#include "features/quick_transaction/quick_transaction_feature.h"
#include "features/shell/nav_icons.h"
#include "features/shop_chat/chat_counts.h"
#include "features/transaction_confirmation/transaction_confirmation_controller.h"
#include "router/router.h"
#include "shared/l10n/l10n.h"
#include "theme/icons.h"

using namespace Qt::StringLiterals;

namespace {

using Rule = std::function<bool(const Capabilities&)>;

// Makes a rule that passes for the owner, or for anyone holding at least one of the listed
// permissions. With an empty list it would pass for the owner alone.
Rule ownerOr(std::initializer_list<bool SellerPermissions::*> anyOf) {
    // Copied because the rule outlives this call, while an initializer_list only refers to a
    // temporary array that is gone once the calling expression ends.
    QList<bool SellerPermissions::*> keys(anyOf);
    return [keys](const Capabilities& c) {
        if (c.isOwner) return true;
        for (auto key : keys)
            if (c.permissions.*key) return true;
        return false;
    };
}

bool ownerOnly(const Capabilities& c) { return c.isOwner; }

// An omitted visibleFor stays an empty function, which isShown() treats as no restriction. The
// Uzbek text comes before the Russian one here, the reverse of the field order in NavItem.
NavItem page(QString path, char16_t icon, QString uz, QString ru, Rule visibleFor = {}) {
    NavItem item;
    item.path = std::move(path);
    item.icon = icon;
    item.uz = std::move(uz);
    item.ru = std::move(ru);
    item.visibleFor = std::move(visibleFor);
    return item;
}

QList<NavGroup> buildGroups() {
    QList<NavGroup> groups;

    NavItem quick = page(u"#quick-transaction"_s, navicons::bolt, u"Tezkor amal"_s, u"Быстрая операция"_s,
                         ownerOr({&SellerPermissions::addDebt, &SellerPermissions::addRepayment}));
    quick.action = [](ProviderContainer& container, QWidget* context) {
        spawn(showQuickTransactionDialog(context, container), context);
    };
    NavItem clients = page(u"/clients"_s, navicons::people, u"Mijozlar"_s, u"Клиенты"_s);
    // Set before the append, which copies the entry into its group; a later change to this local
    // would not reach the table.
    clients.inSidebar = false;
    groups.append({{},
                   {},
                   {page(u"/home"_s, navicons::dashboard, u"Asosiy"_s, u"Главная"_s), quick, clients,
                    page(u"/suppliers"_s, navicons::truck, u"Ta'minotchilar"_s, u"Поставщики"_s),
                    page(u"/confirmations"_s, navicons::factCheck, u"Tasdiqlashlar"_s, u"Подтверждения"_s),
                    page(u"/instalments"_s, icons::event, u"Bo'lib to'lash"_s, u"Рассрочка"_s)}});

    // NavGroup is filled in field order, so its Russian title comes first, unlike in page(). All
    // of these are QString, so swapped texts would still compile.
    groups.append({u"Торговля"_s,
                   u"Savdo"_s,
                   {page(u"/sales"_s, icons::pointOfSale, u"Sotuv"_s, u"Продажа"_s,
                         ownerOr({&SellerPermissions::sellFromStock, &SellerPermissions::useSalesCalc})),
                    page(u"/sales-history"_s, navicons::receiptLong, u"Sotuv tarixi"_s, u"История продаж"_s),
                    page(u"/sklad"_s, icons::inventory, u"Mahsulotlar"_s, u"Товары"_s,
                         ownerOr({&SellerPermissions::viewInventory})),
                    page(u"/orders"_s, icons::shoppingBag, u"Buyurtmalar"_s, u"Заказы"_s,
                         ownerOr({&SellerPermissions::manageUserOrders})),
                    page(u"/returns"_s, icons::assignmentReturn, u"Qaytarishlar"_s, u"Возвраты"_s,
                         ownerOr({&SellerPermissions::manageCustomerReturns, &SellerPermissions::manageSupplierReturns,
                                  &SellerPermissions::manageWriteOffs})),
                    page(u"/kassa"_s, navicons::wallet, u"Kassa"_s, u"Касса"_s,
                         ownerOr({&SellerPermissions::viewCashStatistics}))}});

    groups.append(
        {u"Отчёты"_s,
         u"Hisobotlar"_s,
         {page(u"/statistics"_s, navicons::barChart, u"Statistika"_s, u"Статистика"_s),
          page(u"/operation-reports"_s, navicons::assessment, u"Operatsiya hisobotlari"_s, u"Отчёты по операциям"_s)}});

    NavItem chats = page(u"/chats"_s, navicons::forum, u"Chatlar"_s, u"Чаты"_s);
    // A callable and not a flag, because the table is built once while this condition has to be
    // evaluated at each isShown() call.
    chats.hiddenWhen = [](ProviderContainer& c) { return !c.read(chatsEnabledProvider); };
    NavItem ai = page(u"/ai-support"_s, icons::robot, u"AI yordamchi"_s, u"AI помощник"_s);
    // This path begins with "/" although a tap runs the action; navBadgesProvider files the
    // assistant's unread count under the same path.
    ai.action = [](ProviderContainer& c, QWidget*) { c.notifier(aiSupportPanelProvider).toggle(); };
    groups.append({u"Общение"_s,
                   u"Muloqot"_s,
                   {chats, ai, page(u"/community"_s, navicons::groups, u"Hamjamiyat"_s, u"Сообщество"_s)}});

    groups.append({u"Маркетинг"_s,
                   u"Marketing"_s,
                   {page(u"/sms-mailings"_s, icons::sms, u"SMS jo'natma"_s, u"SMS рассылка"_s),
                    page(u"/voice-mailings"_s, navicons::voice, u"Qo'ng'iroq"_s, u"Звонки"_s),
                    page(u"/telegram-mailings"_s, icons::send, u"Telegram jo'natma"_s, u"Telegram-рассылка"_s),
                    page(u"/seller-activity"_s, icons::history, u"Sotuvchilar amallari"_s, u"Действия продавцов"_s,
                         &ownerOnly)}});

    NavItem calculator = page(u"#calculator"_s, navicons::calculate, u"Kalkulyator"_s, u"Калькулятор"_s);
    calculator.action = [](ProviderContainer&, QWidget* context) { showCalculatorDialog(context); };
    groups.append({u"Инструменты"_s,
                   u"Vositalar"_s,
                   {page(u"/shopping-list"_s, icons::basket, u"Bozorlik"_s, u"Покупки"_s),
                    page(u"/todo"_s, navicons::checklist, u"Vazifalar"_s, u"Задачи"_s), calculator}});

    groups.append({u"Бизнес"_s,
                   u"Biznes"_s,
                   {page(u"/shop"_s, icons::storefront, u"Mening bizneslarim"_s, u"Мои бизнесы"_s),
                    page(u"/employees"_s, navicons::badge, u"Sotuvchilar"_s, u"Продавцы"_s,
                         ownerOr({&SellerPermissions::viewEmployees})),
                    page(u"/notifications"_s, icons::bell, u"Bildirishnomalar"_s, u"Уведомления"_s),
                    page(u"/settings"_s, icons::settings, u"Sozlamalar"_s, u"Настройки"_s),
                    page(u"/rewards"_s, navicons::trophy, u"Vazifalar va mukofotlar"_s, u"Задания и награды"_s),
                    page(u"/faq"_s, navicons::quiz, u"Ko'p so'ralgan savollar"_s, u"Частые вопросы"_s),
                    page(u"/guidance"_s, navicons::video, u"Video qo'llanmalar"_s, u"Видеоинструкции"_s)}});
    return groups;
}

}  // namespace

// The entry keeps both texts and asks l10n::tr on every call, so no chosen label is cached in the
// static table.
QString NavItem::label() const { return l10n::tr(ru, uz); }

// Only the Uzbek title is tested, so a group needs both titles or neither.
QString NavGroup::title() const { return titleUz.isEmpty() ? QString() : l10n::tr(titleRu, titleUz); }

const QList<NavGroup>& NavItems::groups() {
    static const QList<NavGroup> built = buildGroups();
    return built;
}

// The flat list holds its own copies of the entries. A pointer from find() therefore points in
// here and never equals the address of the matching entry in groups(). It stays valid while the
// program runs, since the list is not changed after it is built.
const QList<NavItem>& NavItems::all() {
    static const QList<NavItem> flat = [] {
        QList<NavItem> items;
        for (const NavGroup& g : groups()) items += g.items;
        return items;
    }();
    return flat;
}

// Compares the whole path exactly: "/sales" is found, "/sales/7" and "/sales?x=1" are not. Entries
// kept out of the sidebar, such as "/clients", are found too.
const NavItem* NavItems::find(QStringView path) {
    for (const NavItem& item : all())
        if (item.path == path) return &item;
    return nullptr;
}

bool isAlwaysShownPath(QStringView path) { return path == u"/home" || path == u"/settings"; }

bool isShown(const NavItem& item, const NavVisibility& v, ProviderContainer& container) {
    if (!item.inSidebar) return false;
    // Calling an empty std::function throws, so each rule is tested for presence first, and an
    // entry without one passes.
    if (item.visibleFor && !item.visibleFor(v.capabilities)) return false;
    if (item.hiddenWhen && item.hiddenWhen(container)) return false;
    // The set is taken as it is, with no exception for isAlwaysShownPath(); HiddenNavItems keeps
    // those paths out of it.
    return !v.hidden.contains(item.path);
}

// Drops the query, then accepts the path itself or anything below it. For "/sales", the location
// "/sales/7?tab=1" becomes "/sales/7", whose character at index 6 is "/", so it matches; in
// "/sales-history" that character is "-", so it does not.
bool isSelectedAt(QStringView path, QStringView location) {
    const qsizetype end = location.indexOf(u'?');
    const QStringView bare = end < 0 ? location : location.left(end);
    return bare == path || (bare.startsWith(path) && bare.size() > path.size() && bare[path.size()] == u'/');
}

// The keys repeat the path strings of buildGroups(); a path renamed there must be renamed here
// too, or its badge loses its count.
const Provider<QHash<QString, int>> navBadgesProvider([](Ref ref) {
    QHash<QString, int> counts;
    counts.insert(u"/notifications"_s, ref.watch(unreadNotificationsCountProvider));
    counts.insert(u"/chats"_s, ref.watch(unreadChatsCountProvider) + ref.watch(chatInvitationsCountProvider));
    counts.insert(u"/ai-support"_s, ref.watch(aiSupportUnreadProvider));
    // This source and the next may have no value yet, hence the fallback; the ones above give
    // plain numbers.
    counts.insert(u"/confirmations"_s, ref.watch(pendingConfirmationsCountProvider).valueOr(0));
    counts.insert(u"/orders"_s, ref.watch(incomingOrdersCountProvider).valueOr(0));
    return counts;
});

// Keeps the badge to three characters at most: 7 gives "7", 99 gives "99" and 250 gives "99+".
QString badgeText(int count) {
    if (count <= 0) return {};
    return count >= 100 ? u"99+"_s : QString::number(count);
}

/*
 * Builds and reads the chat's locations, and opens the ledger forms and record pages a chat leads
 * to. chat() writes the query keys "type" and "cp" that shopChatRouteArgs() reads back, so the two
 * change together. ledgerChoices() weighs the user's rights; openForm() takes no capabilities and
 * checks only that the choice fits the counterparty.
 */
#include "features/shop_chat/shop_chat_routes.h"

#include "core/permissions/capabilities.h"
#include "features/client_profile/client_profile_routes.h"
#include "features/sales/sales_routes.h"
#include "features/shop_chat/data/shop_chat_models.h"
#include "features/shop_chat/shop_chat_texts.h"
#include "features/suppliers/suppliers_controller.h"
#include "features/suppliers/suppliers_feature.h"
#include "features/suppliers/suppliers_routes.h"
#include "router/navigator.h"
#include "router/route.h"
#include "shared/widgets/feedback.h"

#include <QtCore/QPointer>
#include <QtCore/QUrlQuery>
#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

QString ShopChatRoutes::chat(qint64 chatId, std::optional<QString> type, std::optional<qint64> counterpartyId) {
    QString location = list.toString() + u'/' + QString::number(chatId);
    QUrlQuery query;
    if (type) query.addQueryItem(u"type"_s, *type);
    if (counterpartyId) query.addQueryItem(u"cp"_s, QString::number(*counterpartyId));
    // The question mark goes in only when a parameter follows, so a bare chat 5 stays "/chats/5".
    if (!query.isEmpty()) location += u'?' + query.toString(QUrl::FullyEncoded);
    return location;
}

namespace {
// toLongLong() accepts a leading plus, so "+5" is turned away by hand. "abc", "5.5" and a number
// too large for 64 bits clear ok. A minus passes: "-5" gives -5.
std::optional<qint64> shopChatWholeNumber(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && !text.isEmpty() && !text.startsWith(u'+') ? std::optional<qint64>(value) : std::nullopt;
}
}  // namespace

ShopChatRouteArgs shopChatRouteArgs(const RouteMatch& match) {
    ShopChatRouteArgs args;
    if (match.params.contains(u"chatId"_s)) args.chatId = shopChatWholeNumber(match.param(u"chatId"_s));
    // Without a chat the rest means nothing.
    if (!args.chatId) return args;
    if (match.query.hasQueryItem(u"type"_s)) {
        const QString type = match.queryValue(u"type"_s);
        // An empty "type=" counts as no type at all.
        if (!type.isEmpty()) args.type = type;
    }
    // A bad "cp" loses only itself; the chat still opens.
    if (match.query.hasQueryItem(u"cp"_s)) args.counterpartyId = shopChatWholeNumber(match.queryValue(u"cp"_s));
    return args;
}

// An owner passes every check whatever the single flags say. The flags of one side do not count on
// the other: a seller with addDebt alone gets {debt} for a client and an empty list for a
// supplier.
QList<AttachChoice> ShopChatNavigator::ledgerChoices(const Capabilities& capabilities,
                                                     const ChatCounterparty& counterparty) {
    const bool owner = capabilities.isOwner;
    const SellerPermissions& p = capabilities.permissions;
    QList<AttachChoice> choices;
    if (counterparty.isClient()) {
        if (owner || p.useSalesCalc) choices << AttachChoice::sale;
        if (owner || p.addDebt) choices << AttachChoice::debt;
        if (owner || p.addRepayment) choices << AttachChoice::repayment;
    } else {
        if (owner || p.addSupplierIncome) choices << AttachChoice::income;
        if (owner || p.addSupplierExpense) choices << AttachChoice::expense;
    }
    return choices;
}

QCoro::Task<void> ShopChatNavigator::openForm(QWidget* context, ProviderContainer& container, AttachChoice choice,
                                              ChatCounterparty counterparty) {
    // Zero is the default id of ChatCounterparty, so one that was never filled in stops here.
    if (counterparty.id <= 0) co_return;
    // Every choice but these three counts as a supplier's. Debt for a supplier gives true against
    // false and ends here, before any dialog or request.
    const bool forClient =
        choice == AttachChoice::sale || choice == AttachChoice::debt || choice == AttachChoice::repayment;
    if (forClient != counterparty.isClient()) co_return;
    switch (choice) {
    case AttachChoice::sale:
        container.read(navigatorProvider)
            .push(SalesRoutes::client(counterparty.id, counterparty.name, counterparty.phone));
        co_return;
    case AttachChoice::debt: {
        auto showing = showClientAddDebtDialog(context, container, counterparty.id, std::nullopt, std::nullopt);
        co_await std::move(showing);
        co_return;
    }
    case AttachChoice::repayment: {
        auto showing =
            showClientRepaymentDialog(context, container, counterparty.id, std::nullopt, std::nullopt, std::nullopt);
        co_await std::move(showing);
        co_return;
    }
    case AttachChoice::income:
    case AttachChoice::expense: {
        // The page may be closed while the settings load. The QPointer turns null when the widget
        // is destroyed, so after the wait it is tested before each use.
        QPointer<QWidget> alive(context);
        auto reading = container.future(supplierDetailProvider(counterparty.id));
        const ApiResult<SupplierDetail> detail = co_await std::move(reading);
        // Settings that cannot be read count as accepting.
        const bool refused =
            detail.isSuccess() &&
            (choice == AttachChoice::income ? !detail.data().clientIncomeEnabled : !detail.data().clientExpenseEnabled);
        if (refused) {
            if (alive) showError(alive, ShopChatStrings::supplierRefusesEntries());
            co_return;
        }
        // With the page gone there is no parent for the dialog, so the task ends quietly.
        if (!alive) co_return;
        auto showing = choice == AttachChoice::income ? showSupplierIncomeDialog(alive, container, counterparty.id)
                                                      : showSupplierExpenseDialog(alive, container, counterparty.id);
        co_await std::move(showing);
        co_return;
    }
    }
}

// The known name travels along as the route's extra, for a client with the phone as well.
void ShopChatNavigator::openRecord(Navigator& navigator, const ChatCounterparty& counterparty) {
    if (counterparty.id <= 0) return;
    if (counterparty.isClient())
        navigator.push(clientProfileLocation(counterparty.id),
                       clientProfileExtra(counterparty.name, counterparty.phone));
    else
        navigator.push(SupplierRoutes::profile(counterparty.id), supplierRouteExtra(counterparty.name));
}

// The type is always written: chat 5 without type or counterparty id opens "/chats/5?type=client".
// This agrees with ChatCounterparty, which takes anything but "supplier" for a client.
void ShopChatNavigator::openChat(Navigator& navigator, const ShopChatSummary& chat) {
    navigator.push(ShopChatRoutes::chat(chat.id, chat.counterpartyType.value_or(u"client"_s), chat.counterpartyId));
}

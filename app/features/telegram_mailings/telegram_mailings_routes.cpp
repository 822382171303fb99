/*
 * Joins the route and the dialog functions of the mailings to the widgets behind them. Callers
 * include only the light header, while the page and dialog headers stay in this file.
 */
#include "features/telegram_mailings/telegram_mailings_routes.h"

#include "features/telegram_mailings/presentation/send_telegram_to_client_dialog.h"
#include "features/telegram_mailings/presentation/telegram_invite_dialogs.h"
#include "features/telegram_mailings/presentation/telegram_mailings_page.h"
#include "router/route.h"

using namespace Qt::StringLiterals;

namespace mailings {

QList<RouteDef> telegramMailingsRoutes() {
    // A new page is made each time the builder runs. The match goes unused because the path has no
    // parameters.
    return {{QStringView(telegramMailingsPath).toString(),
             [](ProviderContainer& c, const RouteMatch&) -> QWidget* { return new TelegramMailingsPage(c); }}};
}

QCoro::Task<bool> sendTelegramToClientDialog(QWidget* context, ProviderContainer& container,
                                             TelegramClientMessage message) {
    // Copied field by field, so a field added to the message needs its own line here or the dialog
    // shows its default.
    SendTelegramToClientArgs args;
    args.clientBalance = message.clientBalance;
    args.clientId = message.clientId;
    args.clientName = message.clientName;
    args.phone = message.phone;
    args.currency = message.currency;
    args.debtAmount = message.debtAmount;
    args.shopId = message.shopId;
    args.businessName = message.businessName;
    auto showing = showSendTelegramToClientDialog(context, container, std::move(args));
    // The coroutine ends with the dialog's task and hands its answer on to the caller.
    co_return co_await std::move(showing);
}

QCoro::Task<void> clientBotInviteDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                        qint64 shopId) {
    auto showing = showClientBotInviteIntroDialog(context, container, clientId, shopId);
    co_await std::move(showing);
}

}  // namespace mailings

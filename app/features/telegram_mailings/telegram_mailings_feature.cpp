/*
 * Ties the Telegram mailings into the program: the feature brings the route of the page, and the
 * override gives the client page its two dialogs. The override translates the client page's
 * request into the message type of the mailings.
 */
#include "features/telegram_mailings/telegram_mailings_feature.h"

#include "features/client_profile/client_profile_feature.h"
#include "features/telegram_mailings/telegram_mailings_routes.h"

using namespace Qt::StringLiterals;

Feature telegramMailingsFeature() {
    Feature f{.name = u"telegram_mailings"_s};
    f.shellRoutes << mailings::telegramMailingsRoutes();
    return f;
}

Override telegramDialogsOverride() {
    return telegramDialogsProvider.overrideWith([](Ref ref) {
        // The two functions below run long after this builder has returned, so they hold a pointer
        // to the container, which has to outlive them.
        ProviderContainer* container = &ref.container();
        TelegramDialogs dialogs;
        // The tab gives an empty text for what it does not know.
        dialogs.send = [container](QWidget* context, TelegramSendRequest r) -> QCoro::Task<bool> {
            mailings::TelegramClientMessage m;
            m.clientBalance = r.clientBalance;
            m.clientId = r.clientId;
            // An empty text leaves the optional unset, so the dialog sees a missing value and not
            // a blank one. Currency, balance and debt are passed as they came.
            if (!r.clientName.isEmpty()) m.clientName = r.clientName;
            if (!r.phone.isEmpty()) m.phone = r.phone;
            m.currency = r.currency;
            m.debtAmount = r.debtAmount;
            m.shopId = r.shopId;
            if (!r.businessName.isEmpty()) m.businessName = r.businessName;
            return mailings::sendTelegramToClientDialog(context, *container, std::move(m));
        };
        dialogs.invite = [container](QWidget* context, qint64 clientId, qint64 shopId) {
            return mailings::clientBotInviteDialog(context, *container, clientId, shopId);
        };
        return dialogs;
    });
}

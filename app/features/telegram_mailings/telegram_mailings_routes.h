#pragma once
// Where the Telegram mailings page is, its route, and the two dialogs a client's page opens.
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ProviderContainer;
class QWidget;
struct RouteDef;

namespace mailings {

inline constexpr auto telegramMailingsPath = u"/telegram-mailings";

QList<RouteDef> telegramMailingsRoutes();

// What the send dialog is given for one client connected to the bot.
struct TelegramClientMessage {
    std::optional<QString> clientBalance;
    qint64 clientId = 0;
    std::optional<QString> clientName;
    std::optional<QString> phone;
    QString currency;
    std::optional<QString> debtAmount;
    qint64 shopId = 0;
    std::optional<QString> businessName;
};
// True when the message was queued.
QCoro::Task<bool> sendTelegramToClientDialog(QWidget* context, ProviderContainer& container,
                                             TelegramClientMessage message);
// Done when the dialog has closed.
QCoro::Task<void> clientBotInviteDialog(QWidget* context, ProviderContainer& container, qint64 clientId, qint64 shopId);

}  // namespace mailings

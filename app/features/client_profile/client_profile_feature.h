#pragma once
// A client's page, under the clients item, and the hooks the program binds for its Telegram tab.
#include "core/state/provider.h"
#include "router/feature.h"

#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

// What the send dialog of the mailings is given for a linked client.
struct TelegramSendRequest {
    std::optional<QString> clientBalance;
    qint64 clientId = 0;
    QString clientName;
    QString phone;
    QString currency;
    std::optional<QString> debtAmount;
    qint64 shopId = 0;
    QString businessName;
};
// The two dialogs of the mailings this tab opens; a program without them leaves the button
// doing nothing. send answers true when the message was queued.
struct TelegramDialogs {
    std::function<QCoro::Task<bool>(QWidget*, TelegramSendRequest)> send;
    std::function<QCoro::Task<void>(QWidget*, qint64 clientId, qint64 shopId)> invite;
};
extern const Provider<TelegramDialogs> telegramDialogsProvider;
// The handle of the service's client bot shown on the invite button (a deployment value).
extern const Provider<QString> clientBotHandleProvider;

Feature clientProfileFeature();

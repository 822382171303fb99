#pragma once
// The shop chat's pages: the chats ("/chats", "/chats/:chatId") and the incoming invitations
// ("/chats/invitations"). The sidebar's badge (chat_counts.h) keeps the chat list and its sync
// alive while it shows.
#include "router/feature.h"

#include <QtCore/QString>

class ProviderContainer;
class QWidget;

Feature shopChatFeature();

// The chat chip of a client (kind "client") or supplier ("supplier") page: the state of the chat
// with that record's shop in the selected shop, and the way into it.
QWidget* makeShopChatChip(ProviderContainer& container, QString kind, qint64 id, QString name, QString phone,
                          QWidget* parent);
// The record's name and phone once its page has loaded them.
void setShopChatChipIdentity(QWidget* chip, QString name, QString phone);
// While suppressed the chip shows nothing, whatever the state (a page without its record).
void setShopChatChipSuppressed(QWidget* chip, bool suppressed);

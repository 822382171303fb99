#pragma once
// The texts of the chat pages and the chat chip, Russian / Uzbek.
#include <QtCore/QString>

namespace shop_chat_page_texts {

QString chatsTitle();
QString invitations();
QString noChats();
QString noChatsHint();
QString pickChat();
QString messagePlaceholder();
QString send();
QString sending();
QString notSent();
QString retry();
QString chatEnded();
QString noMessages();
// While the realtime socket is down.
QString reconnecting();
QString invitationsTitle();
QString noInvitations();
QString accept();
QString decline();
QString back();
QString mutedTip();
QString openRecord();
// A plain row's stand-in for a message without text, by its kind ("sale", "photo", …).
QString kindLabel(const QString& kind);
QString deletedMessage();

QString inviteTitle();
QString inviteMessage(const QString& name);
QString inviteConfirm();
QString inviteSent();

}  // namespace shop_chat_page_texts

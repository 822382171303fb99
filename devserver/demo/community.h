#pragma once
// The demo service's business community: one shared room of 60 messages over a week (Markdown,
// a reply to a hidden message, a spam message), the unread count with the room's realtime
// channel, blocks, reports (a "spam" report hides the message for everyone), members, the
// directory and the shops' community profiles.
#include <QtCore/QString>

namespace devserver {

class DemoKit;

inline const QString demoCommunityChannel = QStringLiteral("community-chat");
inline const QString demoCommunityEvent = QStringLiteral("community.message.created");

void installDemoCommunity(DemoKit& kit);

}  // namespace devserver

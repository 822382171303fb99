#pragma once
// The demo service's business community: one shared room of 60 messages over a week (Markdown,
// a reply to a hidden message, spam) where a member writes every 30 s for an hour, the unread
// count with the room's realtime channel, blocks, reports (a "spam" report hides the message for
// everyone), members, the directory and the shops' community profiles.
#include <QtCore/QString>

namespace devserver {

class DemoKit;

inline const QString demoCommunityChannel = QStringLiteral("community-chat");
inline const QString demoCommunityEvent = QStringLiteral("community.message.created");
// How often a member of the room writes a message.
inline constexpr qint64 demoCommunityWriterMs = 30'000;

void installDemoCommunity(DemoKit& kit);

}  // namespace devserver

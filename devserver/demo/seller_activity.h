#pragma once
// The demo service's seller activity on the shared world: per shop the Telegram group for
// sellers' actions, and per user the push setting about them. A group links itself to "Do'kon
// sotuvchilari" at the first status read after a link code was asked for, so the road works
// whatever the desktop's opener did with the link; unlinking leaves it "unlinked". The served
// shop's group has lost the bot. Only the shop's owner may see or change its group.
#include <QtCore/QString>

namespace devserver {

class DemoKit;

// {"group_missing": bool, "push_missing": bool, "bot_left": bool}, each optional: the group's
// or the push setting's endpoints answer 405 as a service without them does; bot_left takes
// the bot out of the owned shop's linked group. Answers the switches as they stand.
inline const QString demoSellerActivitySwitchRoute = QStringLiteral("api/mobile/demo/seller-activity-switches");
inline const QString demoSellerActivityGroupTitle = QStringLiteral("Do'kon sotuvchilari");

void installDemoSellerActivity(DemoKit& kit);

}  // namespace devserver

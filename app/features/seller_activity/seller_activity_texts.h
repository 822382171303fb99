#pragma once
// The seller-activity texts in Uzbek and Russian, chosen by the language at each call.
#include <QtCore/QString>

namespace seller_activity::texts {

QString pageTitle();
QString ownerOnly();
QString comingSoon();
QString loadFailed();
QString retry();
QString groupTitle();
QString refresh();
// The card's description with the bot written in (its username, shown with an at sign).
QString description(const QString& botUsername);
QString linkedGroup();
QString groupUnlinked();
QString groupNotLinked();
QString botRemovedNote();
QString connectGroup();
QString connectOtherGroup();
QString unlinkGroup();
QString unlinkQuestion();
QString hint();
QString telegramNotOpened();
QString somethingWentWrong();
QString pushSubtitle();

}  // namespace seller_activity::texts

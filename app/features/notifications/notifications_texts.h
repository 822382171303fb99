#pragma once
// The feature's own texts, in the interface's language at each call.
#include <QtCore/QString>

namespace notifications_texts {

QString notificationWarningDays(qint64 days);
QString notificationNewOrderTitle();
QString notificationOpenClient();
QString sellerActivityOpenPage();

// The texts of the news numbered 6 to 12 (bullets from 8 on), one bullet a line; empty for
// another number.
QString newsTitle(int number);
QString newsContent(int number);
QString newsBullets(int number);

}  // namespace notifications_texts

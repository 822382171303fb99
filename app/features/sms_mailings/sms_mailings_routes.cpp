#include "features/sms_mailings/sms_mailings_routes.h"

using namespace Qt::StringLiterals;

namespace mailings {

QString SmsMailingsPaths::detail(qint64 mailingId) { return u"/sms-mailings/"_s + QString::number(mailingId); }

}  // namespace mailings

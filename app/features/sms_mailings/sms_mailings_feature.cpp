#include "features/sms_mailings/sms_mailings_feature.h"

using namespace Qt::StringLiterals;

Feature smsMailingsFeature() { return Feature{.name = u"sms_mailings"_s}; }

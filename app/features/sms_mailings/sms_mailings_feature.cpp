/*
 * Assembles the SMS mailings feature from its name and the routes of its pages.
 */
#include "features/sms_mailings/sms_mailings_feature.h"

#include "features/sms_mailings/sms_mailings_routes.h"

using namespace Qt::StringLiterals;

Feature smsMailingsFeature() {
    Feature f{.name = u"sms_mailings"_s};
    f.shellRoutes << mailings::smsMailingsRoutes();
    return f;
}

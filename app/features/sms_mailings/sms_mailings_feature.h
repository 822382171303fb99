#pragma once
// SMS mailings: the mailings page with its tabs and one mailing's page; and the mailings' shared
// screen kit (widgets, recipient picker) the voice and Telegram mailings draw with too.
#include "features/sms_mailings/presentation/mailing_widgets.h"
#include "features/sms_mailings/presentation/recipient_picker.h"
#include "router/feature.h"

Feature smsMailingsFeature();

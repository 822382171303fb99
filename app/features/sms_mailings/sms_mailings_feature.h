#pragma once
// SMS mailings: the mailings page with its tabs and one mailing's page.
#include "router/feature.h"

Feature smsMailingsFeature();

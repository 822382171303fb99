#pragma once
// SMS mailings. The pages are still the planned ones of app/app; this hands out what is built.
#include "router/feature.h"

Feature smsMailingsFeature();

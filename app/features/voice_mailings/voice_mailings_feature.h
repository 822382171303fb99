#pragma once
// Voice mailings: the mailings page with its tabs, one mailing's page and the speech settings.
#include "router/feature.h"

Feature voiceMailingsFeature();

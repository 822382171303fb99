#pragma once
// The frequently asked questions ("/faq").
#include "router/feature.h"

Feature faqFeature();

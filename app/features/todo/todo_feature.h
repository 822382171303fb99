#pragma once
// The shop's to-do list: its page.
#include "router/feature.h"

Feature todoFeature();

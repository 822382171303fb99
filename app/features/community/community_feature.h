#pragma once
// The community: the page with the room and the businesses, the own profile, members and blocks.
#include "router/feature.h"

Feature communityFeature();

#pragma once
// Onboarding as the program reaches it: its pages outside the shell, and the due-flags and the redirect the route rules ask.
#include "features/onboarding/onboarding_gate.h"
#include "router/feature.h"

Feature onboardingFeature();

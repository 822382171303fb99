#pragma once
// The settings page: its navigation item "/settings" and the section paths under it.
#include "router/feature.h"

Feature settingsFeature();
// Only the shell's routes ("/settings/:section"), which stand among the other features'.
Feature settingsSectionsFeature();

#pragma once
// The settings route until the settings pages exist: the placeholder's note, then the sections
// that are built already (app lock, on-screen keyboard, updates), so they can be reached.
class ProviderContainer;
class QWidget;
struct RouteMatch;

QWidget* makeSettingsPlaceholderPage(ProviderContainer& container, const RouteMatch& match);

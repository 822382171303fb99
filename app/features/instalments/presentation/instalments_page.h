#pragma once
// The shop's instalment agreements: by client, or the agreements of one client.
class ProviderContainer;
class QWidget;
struct RouteMatch;

QWidget* buildInstalmentsPage(ProviderContainer& container, const RouteMatch& match);

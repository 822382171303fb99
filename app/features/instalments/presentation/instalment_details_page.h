#pragma once
// One agreement with its schedule and payments; the route's "id" names it.
class ProviderContainer;
class QWidget;
struct RouteMatch;

QWidget* buildInstalmentDetailsPage(ProviderContainer& container, const RouteMatch& match);

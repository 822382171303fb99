#pragma once
// One rental agreement of a client, its payments and the writes on it.
class ProviderContainer;
class QWidget;
struct RouteMatch;

// clientId and rentalId from the route.
QWidget* buildRentalDetailsPage(ProviderContainer& container, const RouteMatch& match);

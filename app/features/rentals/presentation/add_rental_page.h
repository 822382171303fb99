#pragma once
// The page that creates a client's rental agreement.
class ProviderContainer;
class QWidget;
struct RouteMatch;

// clientId from the route; the client's name from the extra (RentalsRoutes::clientNameOf).
QWidget* buildAddRentalPage(ProviderContainer& container, const RouteMatch& match);

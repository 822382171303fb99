#pragma once
// The client page's route: "/clients/:clientId", with the name and phone the opening page knew
// as the navigation's extra data ({"name": …, "phone": …}).
#include "router/route.h"

#include <QtCore/QString>

#include <optional>

// Builds the page of a matched "/clients/:clientId".
PageBuilder clientProfilePageBuilder();
// The location of a client's page.
QString clientProfileLocation(qint64 clientId);
// The extra data the page reads: a map with "name" and "phone" when known.
QVariant clientProfileExtra(std::optional<QString> name, std::optional<QString> phone);

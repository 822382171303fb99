#pragma once
#include "router/route.h"

#include <QtCore/QList>

// "/sign-in", "/sign-up", "/otp" and "/forgot-password", in this order.
QList<RouteDef> authRoutes();

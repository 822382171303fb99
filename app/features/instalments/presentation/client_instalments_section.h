#pragma once
// The client page's instalment section; its builder, makeClientInstalmentsSection, is declared
// in the routes header, which is how the client page reaches it.
#include "features/instalments/instalments_routes.h"

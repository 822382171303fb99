#pragma once
// The clients list: its navigation item, and the repository the debtors page reaches.
#include "features/clients/data/clients_repository.h"
#include "router/feature.h"

Feature clientsFeature();

#pragma once
// The quick transaction: its dialog, and the client picker and recent clients the point of sale uses.
#include "features/quick_transaction/data/quick_transaction_repository.h"
#include "features/quick_transaction/data/recent_client.h"
#include "features/quick_transaction/presentation/client_picker.h"
#include "features/quick_transaction/presentation/quick_transaction_dialog.h"
#include "router/feature.h"

Feature quickTransactionFeature();

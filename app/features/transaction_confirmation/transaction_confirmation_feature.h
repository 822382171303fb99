#pragma once
// Transaction confirmations: the page, and the card, banner and detail dialog other screens
// show (the debtors and suppliers pages, a supplier's profile, the notifications).
#include "features/transaction_confirmation/presentation/confirmation_detail_dialog.h"
#include "features/transaction_confirmation/presentation/confirmation_item_card.h"
#include "features/transaction_confirmation/presentation/pending_confirmations_banner.h"
#include "features/transaction_confirmation/transaction_confirmation_routes.h"
#include "router/feature.h"

Feature transactionConfirmationFeature();

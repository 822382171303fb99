#pragma once
// Confirmations of transactions; the page is planned (app/app).
#include "router/feature.h"

Feature transactionConfirmationFeature();

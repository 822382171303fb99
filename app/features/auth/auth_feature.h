#pragma once
// Sign-in as the program reaches it: the sign-in pages outside the shell, and the legal documents the shell shows.
#include "features/auth/presentation/legal_docs.h"
#include "router/feature.h"

Feature authFeature();

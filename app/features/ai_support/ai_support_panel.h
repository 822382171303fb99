#pragma once
// The panel's and the unread counter's providers, for the shell.
#include "features/ai_support/ai_support_controller.h"

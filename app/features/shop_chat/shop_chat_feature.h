#pragma once
// Shop chats; the chat pages are planned (app/app).
#include "router/feature.h"

Feature shopChatFeature();

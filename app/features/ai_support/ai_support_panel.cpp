#include "features/ai_support/ai_support_panel.h"

const NotifierProvider<AiSupportPanelNotifier> aiSupportPanelProvider;
const NotifierProvider<AiSupportUnreadNotifier> aiSupportUnreadProvider;

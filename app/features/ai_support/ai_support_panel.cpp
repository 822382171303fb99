#include "features/ai_support/ai_support_panel.h"

#include "core/realtime/realtime_provider.h"
#include "core/state/container.h"

// realtimeUserProvider is the program's binding of the signed-in user (nothing when signed
// out), so a sign-out or an account switch closes the panel.
bool AiSupportPanelNotifier::build(Ref ref) {
    (void)ref.watch(realtimeUserProvider);
    return false;
}

const NotifierProvider<AiSupportPanelNotifier> aiSupportPanelProvider;
const NotifierProvider<AiSupportUnreadNotifier> aiSupportUnreadProvider;

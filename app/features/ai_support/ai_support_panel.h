#pragma once
// Whether the assistant's panel is open over the shell, and its unread answers. The panel
// is AiSupportOverlay's; the sidebar opens and closes it too.
#include "core/state/notifier.h"

class AiSupportPanelNotifier : public Notifier<bool> {
public:
    void open() { setState(true); }
    void close() { setState(false); }
    void toggle() { setState(!state()); }

protected:
    // Closed at start and again whenever the signed-in user changes.
    bool build(Ref ref) override;
};

extern const NotifierProvider<AiSupportPanelNotifier> aiSupportPanelProvider;

class AiSupportUnreadNotifier : public Notifier<int> {
public:
    void set(int count) { setState(count < 0 ? 0 : count); }

protected:
    int build(Ref) override { return 0; }
};

extern const NotifierProvider<AiSupportUnreadNotifier> aiSupportUnreadProvider;

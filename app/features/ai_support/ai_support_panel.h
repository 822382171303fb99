#pragma once
// Whether the assistant's panel is open over the shell, and its unread answers. The panel
// itself comes with the assistant; the sidebar already opens and closes it.
#include "core/state/notifier.h"

class AiSupportPanelNotifier : public Notifier<bool> {
public:
    void open() { setState(true); }
    void close() { setState(false); }
    void toggle() { setState(!state()); }

protected:
    bool build(Ref) override { return false; }
};

extern const NotifierProvider<AiSupportPanelNotifier> aiSupportPanelProvider;

class AiSupportUnreadNotifier : public Notifier<int> {
public:
    void set(int count) { setState(count < 0 ? 0 : count); }

protected:
    int build(Ref) override { return 0; }
};

extern const NotifierProvider<AiSupportUnreadNotifier> aiSupportUnreadProvider;

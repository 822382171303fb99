#pragma once
// The main window as services outside the window see it: whether it is on screen and holds the
// focus, and the widget under which in-window toasts show. The program binds its window at
// start-up; a test binds a widget of its own, or overrides the provider with a state it sets.
#include "core/state/provider.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class MainWindowState {
public:
    virtual ~MainWindowState() = default;

    // Shown and not minimised; false before a window is bound.
    virtual bool isVisible() const;
    // The active window of the application, the one that gets the keys.
    virtual bool isFocused() const;
    // A widget under the window's in-window layer (toasts find their host from it); null when
    // none is bound or it is gone.
    virtual QWidget* toastContext() const;

    void bind(QWidget* window, QWidget* toastContext);

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> toastContext_;
};

// Unbound by default: hidden, unfocused, no toasts.
extern const ServiceProvider<MainWindowState> mainWindowStateProvider;

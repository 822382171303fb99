/*
 * Reads the window through QPointers, which turn null when a widget is destroyed, so a window that
 * is gone reports hidden and unfocused, just like one never bound.
 */
#include "core/desktop/main_window_state.h"

bool MainWindowState::isVisible() const { return window_ && window_->isVisible() && !window_->isMinimized(); }

bool MainWindowState::isFocused() const { return window_ && window_->isActiveWindow(); }

QWidget* MainWindowState::toastContext() const { return toastContext_; }

void MainWindowState::bind(QWidget* window, QWidget* toastContext) {
    window_ = window;
    toastContext_ = toastContext;
}

const ServiceProvider<MainWindowState> mainWindowStateProvider([](Ref) { return std::make_unique<MainWindowState>(); });

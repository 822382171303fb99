/*
 * Applies the system theme to the window's title bar at construction, and again when a native
 * message reports a colour or settings change.
 */
#include "title_bar_win.h"

#include "win32_runner.h"

#include <QtCore/QCoreApplication>

#include <windows.h>

TitleBarTheme::TitleBarTheme(QWidget* window) : window_(window) {
    win32::applySystemTheme(reinterpret_cast<void*>(window->winId()));
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TitleBarTheme::~TitleBarTheme() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TitleBarTheme::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    // The guarded pointer turns null once the widget is destroyed; later messages are then
    // ignored.
    if (eventType != "windows_generic_MSG" || !window_) return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED || msg->message == WM_SETTINGCHANGE)
        win32::applySystemTheme(reinterpret_cast<void*>(window_->winId()));
    // False lets Qt go on handling the message.
    return false;
}

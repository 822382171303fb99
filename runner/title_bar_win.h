#pragma once
// Keeps the window's title bar dark exactly while Windows apps use the dark theme, also when
// the user switches the theme while the program runs.
#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class TitleBarTheme final : public QAbstractNativeEventFilter {
public:
    explicit TitleBarTheme(QWidget* window);
    ~TitleBarTheme() override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> window_;
};

#pragma once
// The program becoming the active application again (the user came back from another program,
// as after choosing a group in Telegram). A container-owned source: screens that refresh on
// return connect to activated(), and tests fire it with notifyActivated().
#include "core/state/provider.h"

#include <QtCore/QObject>

class AppActivation : public QObject {
    Q_OBJECT
public:
    // Follows the application's state when one exists; without it only notifyActivated() fires.
    AppActivation();

    void notifyActivated() { emit activated(); }

signals:
    void activated();
};

extern const ServiceProvider<AppActivation> appActivationProvider;

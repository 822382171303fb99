#pragma once
// What both platforms' single-instance code shares: the key, the OS-specific hold on "first
// copy", and the local server that carries a later copy's request.
#include "single_instance.h"

#include <QtNetwork/QLocalServer>

#include <memory>

struct SingleInstance::Impl {
    QString key;
    std::unique_ptr<QLocalServer> server;
    std::shared_ptr<void> hold;  // the lock (Linux) or the mutex (Windows), kept until the end

    // Takes the OS-level hold; false when a first copy already has it.
    bool acquire();
    // Where the local socket lives (a path on Linux, a pipe name on Windows).
    QString socketName() const;
    // Lets the first copy take the foreground, where the platform restricts it.
    void allowForeground();
    // When the first copy did not answer: raise its window by other means (Windows).
    void raiseByOtherMeans();
};

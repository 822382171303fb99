/*
 * Turns Qt's application state changes into activated(), dropping every state but active.
 */
#include "core/desktop/app_activation.h"

#include <QtGui/QGuiApplication>

#include <memory>

AppActivation::AppActivation() {
    // The cast gives null without a GUI application, and then nothing is connected.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) emit activated();
        });
}

const ServiceProvider<AppActivation> appActivationProvider([](Ref) { return std::make_unique<AppActivation>(); });

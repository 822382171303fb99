#pragma once
// The printer models the service knows to work with this program. Never fails: a failure is a
// debug line and the empty result.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class RequestClient;

struct PrinterCompatibilityModel {
    QString brand;
    QString model;
    QStringList paperSizes;
    QStringList connectionTypes;
    QString status = QStringLiteral("untested");
    std::optional<QString> note;
    std::optional<QString> verifiedOn;
    bool operator==(const PrinterCompatibilityModel&) const = default;
};

struct PrinterPlatformCapability {
    bool thermalBluetooth = false;
    bool systemPrint = false;
    bool operator==(const PrinterPlatformCapability&) const = default;
};

struct PrinterCompatibilityResult {
    QList<PrinterCompatibilityModel> models;
    std::optional<PrinterPlatformCapability> capability;  // of Windows
    bool operator==(const PrinterCompatibilityResult&) const = default;
};

namespace PrinterCompatibilityApi {

QCoro::Task<PrinterCompatibilityResult> fetch(RequestClient& client);

}  // namespace PrinterCompatibilityApi

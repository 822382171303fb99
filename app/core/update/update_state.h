#pragma once
// What the self-update service is doing, as one immutable value replaced on every change.
#include "core/update/update_manifest.h"

#include <QtCore/QDateTime>

#include <functional>
#include <optional>

// available: a newer version that this system installs by other means; nothing is downloaded.
enum class UpdatePhase { idle, checking, upToDate, downloading, ready, installing, error, available };

struct UpdateState {
    UpdatePhase phase = UpdatePhase::idle;
    std::optional<UpdateManifest> manifest;
    double progress = 0.0;
    std::optional<QString> installerPath;
    std::optional<QString> error;
    std::optional<QDateTime> lastChecked;

    using OptText = std::optional<QString>;
    struct Changes {
        std::optional<UpdatePhase> phase;
        std::optional<UpdateManifest> manifest;
        std::optional<double> progress;
        std::function<OptText()> installerPath;  // set: the new value (which may be none)
        std::function<OptText()> error;
        std::optional<QDateTime> lastChecked;
    };
    UpdateState copyWith(const Changes& c) const;

    // The manifest's minimum version is above the running one.
    bool isMandatory() const;
    // The manifest's minimum version is above the version it offers, so no download can help.
    bool minimumUnavailable() const;

    bool operator==(const UpdateState&) const = default;
};

#pragma once
// The realtime service of the signed-in user, as a provider. realtimeUserProvider names that
// user (nothing when signed out); the app binds it to the session, so a sign-out or a change of
// user disposes the old service (its timers and connection go) and builds a fresh one.
#include "core/realtime/realtime_service.h"
#include "core/state/provider.h"

#include <memory>
#include <optional>

// Signed-out by default; the app overrides it from the session.
extern const Provider<std::optional<qint64>> realtimeUserProvider;
// Null while nobody is signed in.
extern const Provider<std::shared_ptr<RealtimeService>> realtimeServiceProvider;

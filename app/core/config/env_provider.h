#pragma once
// The process's Env as a service of the container; tests override it with their own URLs.
#include "core/config/env.h"
#include "core/state/provider.h"

extern const ServiceProvider<Env> envProvider;

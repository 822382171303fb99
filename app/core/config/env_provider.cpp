/*
 * Creates Env with its default argument, hence from EnvUrls::fromBuild().
 */
#include "core/config/env_provider.h"

const ServiceProvider<Env> envProvider([](Ref) { return std::make_unique<Env>(); });

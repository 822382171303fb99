// The test programs' precompiled header when the fake service is built: the lean one, the JSON
// library and the test kit's headers that most test files include, parsed and instantiated once
// instead of in every test program.
#pragma once
#include "test_pch.h"
#include "core/network/network_test_support.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "shared/models/json_io.h"
#include "shared/widgets/widget_test_support.h"
#include "testkit/pump.h"
#include "testkit/test_container.h"

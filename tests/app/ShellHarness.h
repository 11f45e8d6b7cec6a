#pragma once

// The shell harness lives in tests/support, beside the journeys built on it.
#include "support/ShellHarness.h"

// The headers nearly every benchmark includes, on top of those every test
// executable shares, compiled once for all the benchmarks that link
// widgets: each benchmark is a file or two, so nothing else shares their
// parsing.
#pragma once

#include "cmake/pch/TallowinPch.h"

#include "common/BenchHarness.h"
#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"

#pragma once

#include "device/HIDManager.h"
#include "support/HubTestOn.h"

// Tests of the hub itself see all of it.
using HubTest = HubTestOn<HIDManager>;

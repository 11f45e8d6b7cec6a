#pragma once

#include "support/HubTestOn.h"

// Tests of what runs over the hub see it as pages and managers do; the
// calls only the hub's own header declares go through `testHub`.
using HubTest = HubTestOn<DeviceHub>;

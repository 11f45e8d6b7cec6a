#pragma once

#include "support/Journey.h"

#include <utility>

// While one lives, the user crosses the pages without waiting for the
// answers still out: each step runs the clock only a little.
struct HurriedSteps {
    explicit HurriedSteps(Journey &j)
        : j(j), limit(std::exchange(j.idleLimitMs, 200)), turn(std::exchange(j.turnSettleMs, 50))
    {
    }
    ~HurriedSteps()
    {
        j.idleLimitMs = limit;
        j.turnSettleMs = turn;
    }
    HurriedSteps(const HurriedSteps &) = delete;
    HurriedSteps &operator=(const HurriedSteps &) = delete;
    Journey &j;
    qint64 limit;
    qint64 turn;
};

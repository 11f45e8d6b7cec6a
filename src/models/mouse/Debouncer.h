#pragma once

#include "platform/Scheduler.h"

#include <functional>
#include <optional>

// Turns a burst of calls into one: each call within `delay` of the previous
// one drops the action still waiting, and the latest action runs `delay`
// after the latest call. A call that comes `delay` or more after the
// previous one leaves the earlier action to run. On the program's
// scheduler (GUI thread). An action already due still runs after its owner
// has gone: the pages hand in actions that hold them weakly.
class Debouncer
{
public:
    static constexpr int delayMs = 500;

    Debouncer() = default;
    Debouncer(const Debouncer &) = delete;
    Debouncer &operator=(const Debouncer &) = delete;

    void debounce(std::function<void()> action);

private:
    Scheduler::TaskId m_task = 0;
    Scheduler *m_scheduler = nullptr;
    std::optional<qint64> m_lastCall;
};

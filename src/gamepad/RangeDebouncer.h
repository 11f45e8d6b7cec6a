#pragma once

#include "platform/Scheduler.h"

#include <functional>
#include <optional>
#include <utility>

// Turns the drag of a page's range sliders into one write: every change to
// a range other than the last one seen (one pair for all the page's
// sliders) restarts a one-shot wait, and `onSettled` runs when the wait
// ends. A wait that ends no later than `warmUpMs` after the debouncer's
// creation is dropped (the page was still setting its sliders up; a knob
// set while building settles exactly then), as is one cancelled (the
// page shows another profile). A page that goes, or leaves the screen,
// flushes: the waiting write runs at once. GUI thread only.
class RangeDebouncer
{
public:
    explicit RangeDebouncer(int delayMs = 1000, int warmUpMs = 0, Scheduler *scheduler = nullptr);

    std::function<void()> onSettled;

    // A slider now shows start...end.
    void changed(double start, double end);
    // Drops a waiting write and forgets the last range seen: the page
    // shows its sliders anew (the profile, or what the controller holds
    // after a refused write), so the next change writes even when it
    // repeats a range seen before.
    void cancel();
    // Runs a waiting write now (none waits: nothing happens). One that
    // would have settled within the warm-up is dropped, as it would have
    // been then.
    void flush();
    bool isPending() const { return m_timer.isActive(); }

private:
    Scheduler *scheduler() const { return m_scheduler ? m_scheduler : Scheduler::instance(); }

    Scheduler *m_scheduler;
    SchedulerTimer m_timer;
    int m_delayMs;
    int m_warmUpMs;
    qint64 m_createdAt;
    qint64 m_changedAt = 0;
    std::optional<std::pair<double, double>> m_last;
};

/*
 * Restarts one timer at each new range; the timer's end and flush() both apply the warm-up test
 * before they call onSettled.
 */
#include "gamepad/RangeDebouncer.h"

RangeDebouncer::RangeDebouncer(int delayMs, int warmUpMs, Scheduler *scheduler)
    : m_scheduler(scheduler), m_timer(scheduler), m_delayMs(delayMs), m_warmUpMs(warmUpMs),
      m_createdAt(this->scheduler()->now())
{
    m_timer.setSingleShot(true);
    m_timer.setCallback([this] {
        if (m_warmUpMs > 0 && this->scheduler()->now() - m_createdAt <= m_warmUpMs)
            return;
        if (onSettled)
            onSettled();
    });
}

void RangeDebouncer::changed(double start, double end)
{
    if (m_last == std::pair{start, end})
        return;
    m_last = std::pair{start, end};
    m_changedAt = scheduler()->now();
    m_timer.start(m_delayMs);
}

void RangeDebouncer::flush()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    // Tests when the wait would have ended, not the present time: with both times 1000, a change
    // at creation is dropped (1000 <= 1000), one a millisecond later runs.
    if (m_warmUpMs > 0 && m_changedAt + m_delayMs - m_createdAt <= m_warmUpMs)
        return;
    if (onSettled)
        onSettled();
}

void RangeDebouncer::cancel()
{
    m_timer.stop();
    m_last.reset();
}

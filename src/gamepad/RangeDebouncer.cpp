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
    if (start == m_lastStart && end == m_lastEnd)
        return;
    m_lastStart = start;
    m_lastEnd = end;
    m_timer.start(m_delayMs);
}

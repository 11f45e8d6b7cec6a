/*
 * Remembers the scheduler beside the task id, so an id is cancelled only on the scheduler that
 * issued it.
 */
#include "models/mouse/Debouncer.h"

void Debouncer::debounce(std::function<void()> action)
{
    Scheduler *s = Scheduler::instance();
    const qint64 now = s->now();
    if (m_lastCall && now - *m_lastCall < delayMs && m_task && m_scheduler == s)
        s->cancel(m_task);
    m_lastCall = now;
    m_scheduler = s;
    m_task = s->schedule(delayMs, std::move(action));
}

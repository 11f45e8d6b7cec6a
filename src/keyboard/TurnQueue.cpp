/*
 * Runs queued operations one at a time: next() moves the front entry into m_current and starts it,
 * and finish() closes it and calls next() again. The ticket in each End ties it to its own
 * operation. Callbacks may queue more work or delete the queue, so two flags hold back nested
 * starts and a QPointer is checked before members are used again.
 */
#include "keyboard/TurnQueue.h"

TurnQueue::TurnQueue(const QString &lostText, QObject *parent) : QObject(parent), m_lostText(lostText) {}

TurnQueue::~TurnQueue()
{
    // The owner ends: no operation is left unheard.
    QList<Entry> left = std::move(m_waiting);
    m_waiting.clear();
    if (m_current)
        left.prepend(std::move(*m_current));
    // Emptied before anyone is told, so an End called from one of these callbacks finds no current
    // entry and does nothing.
    m_current.reset();
    for (Entry &e : left)
        if (e.context && e.operation.done)
            e.operation.done(false, m_lostText);
}

quint64 TurnQueue::run(Operation operation)
{
    const quint64 ticket = ++m_tickets;
    // Tracks the caller from the moment of asking; the raw pointer could not show that it was
    // deleted during the wait.
    QPointer<QObject> context = operation.context;
    m_waiting.append(Entry{.ticket = ticket, .operation = std::move(operation), .context = context});
    next();
    return ticket;
}

bool TurnQueue::withdraw(quint64 ticket)
{
    return m_waiting.removeIf([ticket](const Entry &e) { return e.ticket == ticket; }) > 0;
}

std::optional<quint64> TurnQueue::running() const
{
    return m_current ? std::optional<quint64>(m_current->ticket) : std::nullopt;
}

void TurnQueue::next()
{
    // An operation that ends inside its own start gets here again; returning leaves the loop below
    // to continue, so a run of instant operations does not deepen the stack.
    if (m_advancing)
        return;
    m_advancing = true;
    QPointer<TurnQueue> self(this);
    while (!m_current && !m_ending && !m_waiting.isEmpty()) {
        m_current = m_waiting.takeFirst();
        const quint64 ticket = m_current->ticket;
        // A copy: the operation may end at once, and the entry goes then.
        const Start start = m_current->operation.start;
        const End end = [self, ticket](bool ok, const QString &error) {
            if (self)
                self->finish(ticket, ok, error);
        };
        if (start)
            start(end);
        else
            end(true, {});
        if (!self)
            return;
    }
    m_advancing = false;
}

void TurnQueue::finish(quint64 ticket, bool ok, const QString &error)
{
    if (!m_current || m_current->ticket != ticket || m_ending)
        return; // a second end, or the end of one already ended
    // Taken out first, so a second End with this ticket is refused while the callbacks run.
    Entry e = std::move(*m_current);
    m_current.reset();
    QPointer<TurnQueue> self(this);
    // Operations asked for while this end is told wait behind those queued.
    m_ending = true;
    if (e.operation.settle)
        e.operation.settle(ok, error);
    if (e.context) {
        if (e.operation.done)
            e.operation.done(ok, error);
    } else if (!ok && e.operation.unheardFailure) {
        e.operation.unheardFailure(error);
    }
    if (!self)
        return;
    m_ending = false;
    // If 2 waits while the end of 1 is told and that callback queues 3, this starts 2. By the time
    // ended() is emitted, running() may already name it.
    next();
    if (self)
        emit ended();
}

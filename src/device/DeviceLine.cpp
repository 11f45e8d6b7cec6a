#include "device/DeviceLine.h"

DeviceLine::Turn DeviceLine::ask(DataManagerFamily family, Start start)
{
    const Turn turn = ++m_turns;
    m_waiting.append(Asked{.turn = turn, .family = family, .start = std::move(start)});
    next();
    return turn;
}

void DeviceLine::end(Turn turn)
{
    if (m_out && m_out->turn == turn) {
        m_out.reset();
        next();
        return;
    }
    m_waiting.removeIf([turn](const Asked &a) { return a.turn == turn; });
}

std::optional<DataManagerFamily> DeviceLine::holder() const
{
    return m_out ? std::optional<DataManagerFamily>(m_out->family) : std::nullopt;
}

void DeviceLine::next()
{
    if (m_advancing)
        return;
    m_advancing = true;
    while (!m_out && !m_waiting.isEmpty()) {
        m_out = m_waiting.takeFirst();
        const Turn turn = m_out->turn;
        // A copy: the turn may end within its start, and the entry goes then.
        const Start start = m_out->start;
        if (start)
            start(turn);
        else
            end(turn);
    }
    m_advancing = false;
}

void DeviceLine::owe(std::function<bool(const QByteArray &)> matches, qint64 untilMs)
{
    if (matches)
        m_owed.append(Owed{.matches = std::move(matches), .untilMs = untilMs});
}

bool DeviceLine::takeOwed(const QByteArray &report, qint64 nowMs)
{
    m_owed.removeIf([nowMs](const Owed &o) { return o.untilMs < nowMs; });
    for (qsizetype i = 0; i < m_owed.size(); ++i) {
        if (m_owed.at(i).matches(report)) {
            m_owed.removeAt(i);
            return true;
        }
    }
    return false;
}

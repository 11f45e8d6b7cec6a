#include "keyboard/PavlinAnswerTurn.h"

#include "device/DeviceHub.h"

namespace {
const QString answerTurnName = QStringLiteral("pavlinAnswerTurn");
}

PavlinAnswerTurn::PavlinAnswerTurn(DeviceHub *hub) : QObject(hub) { setObjectName(answerTurnName); }

PavlinAnswerTurn *PavlinAnswerTurn::of(DeviceHub *hub)
{
    if (!hub)
        return nullptr;
    if (auto *t = hub->findChild<PavlinAnswerTurn *>(answerTurnName, Qt::FindDirectChildrenOnly))
        return t;
    return new PavlinAnswerTurn(hub);
}

quint64 PavlinAnswerTurn::take(QObject *context, std::function<void()> start)
{
    const quint64 ticket = ++m_tickets;
    m_waiting.append({ticket, context, std::move(start)});
    if (!m_holder)
        next();
    return ticket;
}

void PavlinAnswerTurn::giveBack(quint64 ticket)
{
    if (m_holder == ticket) {
        m_holder.reset();
        next();
        return;
    }
    m_waiting.removeIf([ticket](const Waiting &w) { return w.ticket == ticket; });
}

void PavlinAnswerTurn::next()
{
    while (!m_holder && !m_waiting.isEmpty()) {
        Waiting w = m_waiting.takeFirst();
        if (!w.context)
            continue; // its owner went: nothing to start
        m_holder = w.ticket;
        if (w.start)
            w.start();
    }
}

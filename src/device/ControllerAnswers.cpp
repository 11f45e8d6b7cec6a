/*
 * Matches controller answers to waiting requests through one list per device, oldest wait first.
 * await() and ask() fill a list, find() picks an entry, and answer() and error() take it out
 * before calling back; takes() and isForeign() put the same question to a raw report and change
 * nothing. What is owed lives on the hub's DeviceLine, so with no hub set ask() writes at once. A
 * device has a key in m_waits only while its list is not empty, which is what awaits() relies on.
 */
#include "device/ControllerAnswers.h"

#include "device/DeviceHub.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"

#include <algorithm>

void ControllerAnswers::await(qint32 deviceId, Wait wait)
{
    // Only a wait for an acknowledgement settles what is owed under its name; one for another
    // status leaves the line's record alone. This reads `wait`, so it must come before the move
    // below.
    if (wait.status == okStatus)
        asked(deviceId, wait.command, wait.offset);
    m_waits[deviceId].append(std::move(wait));
}

bool ControllerAnswers::ask(qint32 deviceId, Wait wait, std::function<void()> write)
{
    const std::shared_ptr<DeviceLine> line = m_hub ? m_hub->heldLine(deviceId) : nullptr;
    // Taken before `wait` is moved from, since afterOwed() needs the name later.
    const quint64 name = requestName(wait.command, wait.offset);
    if (!line || wait.status != okStatus || !line->owesLike(name, m_hub->scheduler()->now())) {
        // The wait goes in before the write, so an answer arriving during the write already finds
        // it.
        await(deviceId, std::move(wait));
        if (write)
            write();
        return false;
    }
    // Each held request gets its own number, so an owner with several can lose them all in drop()
    // and each callback still checks only its own. The callback tests m_alive first because m_held
    // belongs to this object and may be gone by then.
    const quint64 number = ++m_asks;
    m_held.insert(number, wait.owner);
    line->afterOwed(name, m_hub->scheduler(),
                    [this, alive = std::weak_ptr<bool>(m_alive), number, deviceId, wait = std::move(wait),
                     write = std::move(write)]() mutable {
                        // Dropped by its owner meanwhile: never written.
                        if (alive.expired() || !m_held.remove(number))
                            return;
                        // Until this point the request is not in m_waits, so awaits() and takes()
                        // do not count it, and waits put in the meantime stand ahead of it.
                        await(deviceId, std::move(wait));
                        if (write)
                            write();
                    });
    // Kept while it waits, whoever else holds the line.
    m_hub->keepWhileOwing(line);
    return true;
}

void ControllerAnswers::asked(qint32 deviceId, quint16 command, std::optional<quint32> offset)
{
    // A request like one given up: the first of their answers is its own.
    if (const std::shared_ptr<DeviceLine> line = m_hub ? m_hub->heldLine(deviceId) : nullptr)
        line->asked(requestName(command, offset));
}

void ControllerAnswers::answeredInOrder(qint32 deviceId)
{
    if (const std::shared_ptr<DeviceLine> line = m_hub ? m_hub->heldLine(deviceId) : nullptr)
        line->answeredInOrder();
}

quint64 ControllerAnswers::requestName(quint16 command, std::optional<quint32> offset)
{
    // The command sits from bit 33 up, bit 32 says an offset was named, and the low 32 bits hold
    // it. Command 5 without an offset gives 0xA00000000, at offset 0 it gives 0xB00000000, so "no
    // offset" and "offset 0" stay distinct.
    return quint64(command) << 33 | (offset ? quint64(1) << 32 | *offset : 0);
}

bool ControllerAnswers::answers(const QByteArray &report, quint16 command, std::optional<quint32> offset)
{
    if (report.size() < 2 + GamepadHeader::size)
        return false;
    const auto h = GamepadHeader::fromBytes(GlobalTool::clampedSubdata(report, 2, GamepadHeader::size));
    if (!h || h->cmdParams != command)
        return false;
    // An error answer names the command, not always the offset.
    return h->cmd == errorStatus || (h->cmd == okStatus && (!offset || *offset == h->offset));
}

void ControllerAnswers::owe(qint32 deviceId, quint16 command, std::optional<quint32> offset, int answers,
                            qint64 untilMs)
{
    // Command 0 is what an answer naming no command carries, so nothing could be matched by it.
    if (!m_hub || command == 0 || answers <= 0)
        return;
    m_hub->owe(deviceId, {.matches = [command, offset](const QByteArray &report) {
                              return ControllerAnswers::answers(report, command, offset);
                          },
                          .untilMs = untilMs,
                          .answers = answers,
                          .request = requestName(command, offset),
                          .inOrder = true,
                          // An error answer names the command alone: a
                          // request of the same command, at any offset, is
                          // refused alike (requestName(): the command
                          // above bit 33).
                          .alike = [command](quint64 request) { return request >> 33 == command; }});
}

bool ControllerAnswers::isOwed(qint32 deviceId, const QByteArray &report) const
{
    return m_hub && m_hub->isOwedAnswer(deviceId, report);
}

void ControllerAnswers::drop(const void *owner)
{
    // With its number gone, the callback left on the line finds nothing to remove and returns
    // without writing.
    m_held.removeIf([owner](const auto &it) { return it.value() == owner; });
    for (auto it = m_waits.begin(); it != m_waits.end();) {
        it->removeIf([owner](const Wait &w) { return w.owner == owner; });
        // Erasing the emptied key keeps awaits() truthful; erase() already returns the next
        // position.
        it = it->isEmpty() ? m_waits.erase(it) : std::next(it);
    }
}

void ControllerAnswers::dropDevice(qint32 deviceId)
{
    // Requests held by ask() stay, as m_held records owners and not devices.
    m_waits.remove(deviceId);
}

qsizetype ControllerAnswers::find(qint32 deviceId, quint16 status, quint16 command, quint32 offset) const
{
    const bool error = status == errorStatus;
    const auto it = m_waits.constFind(deviceId);
    if (it == m_waits.cend())
        return -1;
    const QList<Wait> &waits = *it;
    // With no command to go by, only a single wait is unambiguous; with two out, neither is
    // failed.
    if (error && command == 0)
        return waits.size() == 1 ? 0 : -1;
    // The first match is the oldest. With waits for command 7 at offsets 0 and 45, an
    // acknowledgement of 7 at 45 gives index 1, while an error for 7 gives index 0. An error also
    // matches a wait whatever status that wait expects.
    for (qsizetype i = 0; i < waits.size(); ++i) {
        const Wait &w = waits.at(i);
        if (w.command != command || (!error && w.status != status))
            continue;
        // An error answer names the command, not always the offset.
        if (!error && w.offset && *w.offset != offset)
            continue;
        return i;
    }
    return -1;
}

ControllerAnswers::Heard ControllerAnswers::answer(qint32 deviceId, quint16 command, quint32 offset,
                                                   const QByteArray &payload, quint16 status)
{
    if (!awaits(deviceId))
        return Heard::NotAwaited;
    // find() treats errorStatus as a refusal and skips the offset test, so it is looked up as an
    // acknowledgement here; refusals go through error().
    const qsizetype i = find(deviceId, status == errorStatus ? okStatus : status, command, offset);
    if (i < 0)
        return Heard::Foreign;
    QList<Wait> &waits = m_waits[deviceId];
    // Copied out and removed first, so the callback may put or drop waits freely; `waits` must not
    // be used after the removal.
    const Wait w = waits.takeAt(i);
    if (waits.isEmpty())
        m_waits.remove(deviceId);
    // Runs before the callback, so that a follow-up request sent from it through ask() is not held
    // back by answers no longer owed.
    answeredInOrder(deviceId);
    if (w.answered)
        w.answered(payload);
    return Heard::Taken;
}

ControllerAnswers::Heard ControllerAnswers::error(qint32 deviceId, quint16 command)
{
    if (!awaits(deviceId))
        return Heard::NotAwaited;
    // The offset 0 is a placeholder: find() does not compare offsets for an error.
    const qsizetype i = find(deviceId, errorStatus, command, 0);
    if (i < 0)
        return Heard::Foreign;
    QList<Wait> &waits = m_waits[deviceId];
    const Wait w = waits.takeAt(i);
    if (waits.isEmpty())
        m_waits.remove(deviceId);
    answeredInOrder(deviceId);
    if (w.refused)
        w.refused();
    return Heard::Taken;
}

bool ControllerAnswers::takes(qint32 deviceId, const QByteArray &report) const
{
    if (!awaits(deviceId) || report.size() < 2 + GamepadHeader::size)
        return false;
    const auto h = GamepadHeader::fromBytes(GlobalTool::clampedSubdata(report, 2, GamepadHeader::size));
    if (!h || (h->cmd != okStatus && h->cmd != errorStatus))
        return false;
    // Must precede find(), because an owed answer can name the same command and offset as a
    // current wait.
    if (isOwed(deviceId, report))
        return false;
    return find(deviceId, h->cmd, h->cmdParams, h->offset) >= 0;
}

bool ControllerAnswers::isForeign(qint32 deviceId, const QByteArray &report) const
{
    if (report.size() < 2 + GamepadHeader::size)
        return false;
    const auto h = GamepadHeader::fromBytes(GlobalTool::clampedSubdata(report, 2, GamepadHeader::size));
    if (!h || (h->cmd != okStatus && h->cmd != errorStatus))
        return false;
    // Owed to a request given up: it ends nothing.
    if (isOwed(deviceId, report))
        return true;
    // Tested after isOwed(), unlike in takes(): an owed answer is foreign even when the device has
    // no waits.
    if (!awaits(deviceId))
        return false;
    // An acknowledgement of a device whose waits are all for answers of
    // another kind (a boot answer, the dock's version) is no other
    // request's: it ends the device's pending request as it would with no
    // wait out.
    if (h->cmd == okStatus
        && std::ranges::none_of(m_waits.value(deviceId), [](const Wait &w) { return w.status == okStatus; }))
        return false;
    return find(deviceId, h->cmd, h->cmdParams, h->offset) < 0;
}

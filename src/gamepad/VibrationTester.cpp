#include "gamepad/VibrationTester.h"

VibrationTester::VibrationTester(std::function<void(int, int)> send, Scheduler *scheduler)
    : m_send(std::move(send)), m_scheduler(scheduler ? scheduler : Scheduler::instance()),
      m_lastUpdate(m_scheduler->now())
{
}

void VibrationTester::triggersMoved(int l2, int r2)
{
    if (!observing)
        return;
    const qint64 now = m_scheduler->now();
    if (now - m_lastUpdate < intervalMs)
        return;
    const double l = l2 / 255.0;
    const double r = r2 / 255.0;
    if (l != 0 || r != 0) {
        m_zeroSent = false;
        if (l == m_lastLeft && r == m_lastRight && l != 1.0 && r != 1.0)
            return;
        m_lastLeft = l;
        m_lastRight = r;
        m_lastUpdate = now;
        preview(l, r);
        return;
    }
    if (m_zeroSent)
        return;
    m_lastUpdate = now;
    m_zeroSent = true;
    preview(0, 0);
}

void VibrationTester::buttonChanged(const QString &name, bool pressed)
{
    if (name != QLatin1String("L2") && name != QLatin1String("R2"))
        return;
    if (pressed)
        m_held.insert(name);
    else
        m_held.remove(name);
    if (observing)
        preview(m_held.contains(QStringLiteral("L2")) ? 1.0 : 0.0, m_held.contains(QStringLiteral("R2")) ? 1.0 : 0.0);
}

void VibrationTester::preview(double left, double right)
{
    const auto [leftLevel, rightLevel] = levels ? levels() : std::pair{0, 0};
    const bool leftOn = leftLevel > 0 && left > 0;
    const bool rightOn = rightLevel > 0 && right > 0;
    if (onMotors)
        onMotors(leftOn, rightOn);
    if (!leftOn && !rightOn && (left != 0 || right != 0))
        return; // a trigger is held but its motor is off
    if (m_send)
        m_send(left > 0 ? leftLevel : 0, right > 0 ? rightLevel : 0);
}

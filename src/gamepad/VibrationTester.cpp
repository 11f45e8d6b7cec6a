/*
 * Turns trigger values and button events into motor test calls. Both triggersMoved() and
 * buttonChanged() end in preview(), which reads the levels, reports the highlights and then sends.
 * They share the last values and the zero flag, which decide whether a new value is worth a test.
 */
#include "gamepad/VibrationTester.h"

#include <utility>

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
    double l = l2 / 255.0;
    double r = r2 / 255.0;
    if (analogLock) {
        if (leftLocked() && rightLocked())
            return;
        if (leftLocked())
            l = m_lastLeft;
        if (rightLocked())
            r = m_lastRight;
    }
    if (l != 0 || r != 0) {
        m_zeroSent = false;
        // Exact comparison works because equal raw values divide to equal doubles: a steady 128
        // stops here, while 255 gives exactly 1.0 and goes on.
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
    if (name != QLatin1String("L2") && name != QLatin1String("R2")) {
        // Any other button lets the analog triggers drive both sides again.
        if (analogLock && pressed)
            m_held.clear();
        return;
    }
    // Held buttons are recorded before the observing check, so a lock can be set or released while
    // nothing is observed.
    if (pressed)
        m_held.insert(name);
    else
        m_held.remove(name);
    if (!observing)
        return;
    const double l = leftLocked() ? 1.0 : 0.0;
    const double r = rightLocked() ? 1.0 : 0.0;
    if (analogLock) {
        // The values passed on are what a locked side keeps.
        m_lastLeft = l;
        m_lastRight = r;
        // Both let go: one zero test, as for the triggers.
        if (l == 0 && r == 0 && std::exchange(m_zeroSent, true))
            return;
        m_zeroSent = l == 0 && r == 0;
    }
    preview(l, r);
}

void VibrationTester::preview(double left, double right)
{
    const auto [leftLevel, rightLevel] = levels ? levels() : std::pair{0, 0};
    const bool leftOn = leftLevel > 0 && left > 0;
    const bool rightOn = rightLevel > 0 && right > 0;
    // Highlights are reported before the early return, so they stop even when nothing is sent.
    if (onMotors)
        onMotors(leftOn, rightOn);
    if (!leftOn && !rightOn && (left != 0 || right != 0))
        return; // a trigger is held but its motor is off
    // Levels 40 and 0 with both triggers held send (40, 0).
    if (m_send)
        m_send(left > 0 ? leftLevel : 0, right > 0 ? rightLevel : 0);
}

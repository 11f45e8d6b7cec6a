#pragma once

#include "platform/Scheduler.h"

#include <QSet>
#include <QString>

#include <functional>
#include <utility>

// The vibration page's motor test, apart from its views: while the page
// observes the controller, holding L2 or R2 (as an analog value or as a
// button) plays the matching motor at its slider's level, and letting go
// of both stops the test with one zero test.
//
// Analog trigger values (0-255) are taken at most every intervalMs (0.2 s
// unless set; also in the first interval after creation none is); a value
// held steady below full travel starts one test, one at full travel
// repeats it every interval.
// Button presses are taken at once. A motor plays when its level is above
// 0 and its trigger is held; a held trigger whose motor is at level 0
// sends nothing.
//
// With analogLock, L2 or R2 held as a button locks its side: the analog
// values then keep that side at the value last passed on (both sides
// locked: analog values are ignored), and any other button clears both
// locks. GUI thread only.
class VibrationTester
{
public:
    // `send(leftLevel, rightLevel)` plays the test (0: that motor stops).
    explicit VibrationTester(std::function<void(int leftLevel, int rightLevel)> send, Scheduler *scheduler = nullptr);

    // The sliders' levels (left, right), read at each test.
    std::function<std::pair<int, int>()> levels;
    // Which motors' highlights run after a trigger change: both false
    // stops them all.
    std::function<void(bool left, bool right)> onMotors;
    // Triggers are taken only while set (the page is shown and drawn).
    bool observing = false;
    // The least time between two analog values taken.
    qint64 intervalMs = 200;
    bool analogLock = false;

    // The controller's analog trigger values.
    void triggersMoved(int l2, int r2);
    // A button event; only "L2" and "R2" count.
    void buttonChanged(const QString &name, bool pressed);
    // Whether L2 / R2 is locked (held as a button).
    bool leftLocked() const { return m_held.contains(QStringLiteral("L2")); }
    bool rightLocked() const { return m_held.contains(QStringLiteral("R2")); }

private:
    void preview(double left, double right);

    std::function<void(int, int)> m_send;
    Scheduler *m_scheduler;
    qint64 m_lastUpdate;
    double m_lastLeft = 0;
    double m_lastRight = 0;
    bool m_zeroSent = false;
    QSet<QString> m_held;
};

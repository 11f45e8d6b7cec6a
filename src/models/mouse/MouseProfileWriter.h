#pragma once

// Writes a stored mouse profile to the connected mouse, one answered
// request after another: the factory settings back, a second later the
// profile's name, each button's function, the hand, the report rate, the
// wheel speed, the lift-off distance and the wheel direction, then half a
// second later both sensor axes. The run ends at its last answer or at the
// first request left unanswered (or refused), and its caller hears which.
// The profile page and the benchmark drive it.

#include "models/mouse/MouseRecords.h"

#include <functional>
#include <memory>

class MouseManager;

class MouseProfileWriter
{
public:
    static constexpr int nameDelayMs = 1000;
    static constexpr int axisDelayMs = 500;

    explicit MouseProfileWriter(MouseManager *mouse) : m_mouse(mouse) {}
    ~MouseProfileWriter() { stop(); }
    MouseProfileWriter(const MouseProfileWriter &) = delete;
    MouseProfileWriter &operator=(const MouseProfileWriter &) = delete;

    // Starts writing `profile` (its two axis entries are expected: see
    // MouseConfigVC::profileProblem). `done(true)` once every write was
    // answered, `done(false)` at the first that was not. A run still going
    // is dropped first; its `done` never runs, nor after the writer has gone.
    void write(const MouseSlotConfig &profile, std::function<void(bool answered)> done);
    // Drops the run going, if any.
    void stop() { ++*m_run; }

    // The answered requests a write of `profile` takes.
    static int requestsFor(const MouseSlotConfig &profile);

private:
    MouseManager *m_mouse;
    std::shared_ptr<quint64> m_run = std::make_shared<quint64>(0);
};

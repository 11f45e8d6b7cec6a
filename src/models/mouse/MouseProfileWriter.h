#pragma once

// Writes a stored mouse profile to the connected mouse, one answered
// request after another: the settings reset for a new profile (01 01 33),
// a second later the profile's name, each button's function (a button that
// runs a macro gets the macro written for it), the hand, the report rate, the
// wheel speed, the lift-off distance and the wheel direction, then half a
// second later both sensor axes. The run ends at its last answer or at the
// first request left unanswered (or refused), and its caller hears which.
// The profile page and the benchmark drive it.

#include "models/mouse/MouseRecords.h"

#include "macro/MacroDataModel.h"

#include <QMap>

#include <functional>
#include <optional>
#include <memory>

class MouseManager;

class MouseProfileWriter
{
public:
    static constexpr int nameDelayMs = 1000;
    static constexpr int axisDelayMs = 500;

    explicit MouseProfileWriter(MouseManager *mouse) : m_mouse(mouse) {}
    // The writer of `mouse`'s profiles, made on first use and kept while
    // the mouse's manager lives: an apply belongs to the mouse, not to the
    // page that started it, and runs to its end when the page goes.
    static MouseProfileWriter &of(MouseManager *mouse);
    ~MouseProfileWriter() { stop(); }
    MouseProfileWriter(const MouseProfileWriter &) = delete;
    MouseProfileWriter &operator=(const MouseProfileWriter &) = delete;

    // Starts writing `profile` (its two axis entries are expected: see
    // MouseConfigVC::profileProblem). `done(true)` once every write was
    // answered, `done(false)` at the first that was not. A run still going
    // is dropped first; its `done` never runs, nor after the writer has gone.
    // `macros`: for each button of the profile that runs a macro, by its
    // hardware index, the macro written for it (see macrosFor()).
    void write(const MouseSlotConfig &profile, const QMap<quint8, MacroDataModel> &macros,
               std::function<void(bool answered)> done);
    void write(const MouseSlotConfig &profile, std::function<void(bool answered)> done)
    {
        write(profile, {}, std::move(done));
    }
    // The same; `done` also hears how many of the run's requests were
    // answered before it ended (past the first, the reset, the mouse no
    // longer holds its own profile).
    void writeCounting(const MouseSlotConfig &profile, const QMap<quint8, MacroDataModel> &macros,
                       std::function<void(bool answered, int taken)> done);

    // The stored mouse macro each macro button of `profile` runs (the macro
    // its entry names; for an entry that names none, the macro whose
    // buttons name its position), by hardware index; nothing when a macro
    // button has none, as the profile could then not be written whole.
    static std::optional<QMap<quint8, MacroDataModel>> macrosFor(const MouseSlotConfig &profile,
                                                                 const QList<MacroDataModel> &stored);
    // Drops the run going, if any.
    void stop() { ++*m_run; }

    // The answered requests a write of `profile` takes.
    static int requestsFor(const MouseSlotConfig &profile);

private:
    MouseManager *m_mouse;
    std::shared_ptr<quint64> m_run = std::make_shared<quint64>(0);
};

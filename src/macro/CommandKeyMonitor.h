#pragma once

#include "macro/KeyConfig.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

class QKeyEvent;

// Reports the presses and releases of this computer's keys while a macro
// editor records: one report per real change (auto-repeats and duplicate
// releases are dropped), with the press duration and the interval since
// the previous press in whole milliseconds, from the events' own time
// stamps.
//
// Keys are captured while the application has the keyboard focus (an event
// filter on the application); keys typed into other applications are not
// seen. Keys are never logged.
class CommandKeyMonitor : public QObject
{
    Q_OBJECT
public:
    struct KeyState
    {
        bool isPressed = false;
        std::optional<quint64> pressStartTime; // ms
        qint64 lastPressedDuration = 0;
        std::optional<quint64> lastPressTime; // ms
    };

    // Starts watching at once; stops when destroyed.
    explicit CommandKeyMonitor(QObject *parent = nullptr);
    ~CommandKeyMonitor() override;

    // (key or none, pressed, duration ms, interval ms, native key code).
    // A press reports (key, true, 0, interval, code), a release
    // (key, false, duration, 0, code). Runs after the event was handled.
    std::function<void(std::optional<KeyConfig>, bool, qint64, qint64, quint32)> onKeyStateChanged;

    // Whole milliseconds since the last press (0 when there was none).
    qint64 millisecondsSinceLastPress(quint64 timestampMs) const;

    // Handles one key event as the filter does (also for tests).
    void processEvent(const QKeyEvent &event);

signals:
    void keyStateChanged(std::optional<KeyConfig> key, bool pressed, qint64 durationMs, qint64 intervalMs, quint32 code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handleKeyEvent(quint32 code, quint64 t, bool pressed, std::optional<KeyConfig> key);

    QHash<quint32, KeyState> m_keyStates;
    std::optional<std::pair<quint32, quint64>> m_lastPressedKey;
};

#pragma once

#include "models/quessa_mouse/QuessaMouseMacroModel.h"

#include "macro/KeyConfig.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>

class CommandKeyMonitor;
class QEvent;

// The recorder behind the macro editor's record button. While it runs it
// turns the keys typed while the application has the focus (the macro
// core's key capture) and the mouse buttons and vertical wheel steps made
// in the application's windows into macro actions, each handed over with
// the whole milliseconds before it: a press carries the time since the
// previous recorded event (or the start), a release how long its key or
// button was held. A wheel tick is a press and, 0.12 s later, a release;
// ticks under 0.05 s after the last taken one are dropped. Button number
// 3 (the first extra button) records forward and 4 back. It only watches:
// every event still reaches the application. Times come from the
// scheduler's clock; everything runs on the GUI thread.
class QuessaMouseMacroInputMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr int wheelReleaseMs = 120;
    static constexpr int wheelGapMs = 50;

    explicit QuessaMouseMacroInputMonitor(QObject *parent = nullptr);
    ~QuessaMouseMacroInputMonitor() override;

    std::function<void(const QuessaMouseMacroAction &action, int delayMs)> onEvent;
    // A mouse event for which this answers true is not recorded.
    std::function<bool(const QEvent *event)> ignoreEvent;

    bool isRunning() const { return m_running; }
    void start();
    // Safe at any time and more than once.
    void stop();

    // The key capture's report (also for tests).
    void handleKey(std::optional<KeyConfig> key, bool pressed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handleMouseEvent(const QEvent *event);
    void handleScroll(int verticalDelta);
    void emitMouseButton(MouseButtonID button, bool isUp);
    void emitAction(const QuessaMouseMacroAction &action, const QString &identifier, bool isDown);
    qint64 now() const;

    bool m_running = false;
    std::unique_ptr<CommandKeyMonitor> m_keys;
    bool m_mouseWatched = false;
    qint64 m_lastEventTime = 0;
    QHash<QString, qint64> m_pressedTimes;
    QSet<quint8> m_heldModifiers;
    qint64 m_lastScrollTime = -1000000;
    quint64 m_run = 0; // deliveries of an earlier run are dropped
};

#pragma once

#include "platform/Scheduler.h"

#include <QObject>

#include <functional>
#include <memory>

class GamepadDevice;
class QLabel;
class QWidget;

// The live-input poll of a controller's function page: every 50 ms (or
// the page's interval) it asks the page's controller for its key, stick
// and trigger state (header command 3, parameter 1), unless
// GamepadManager::controlNeedStop is set (a tab page is writing) or the
// page's own `paused` says so. No controller of its page (none, or it has
// gone): the tick sends nothing, and never to the controller whose card is
// shown instead. The poll belongs to its
// page (a child object): it stops when the page closes and never keeps it
// alive. Runs on the Scheduler, GUI thread.
class ControllerInputPoll : public QObject
{
    Q_OBJECT
public:
    static constexpr int intervalMs = 50;

    // Ticks every `interval` ms.
    explicit ControllerInputPoll(QObject *page, int interval = intervalMs);

    // Asked at each tick; true skips it.
    std::function<bool()> paused;
    // The controller polled, asked at each tick (unset or null: none, the
    // tick sends nothing).
    std::function<std::shared_ptr<GamepadDevice>()> controller;

    // Starts ticking after `delayMs` (the first tick at once when 0);
    // replaces a running or waiting poll.
    void start(int delayMs = 0);
    void stop();
    // Ticking, or waiting to start.
    bool isActive() const { return m_timer.isActive() || m_delay.isActive(); }
    bool isTicking() const { return m_timer.isActive(); }

private:
    void tick();

    SchedulerTimer m_timer;
    SchedulerTimer m_delay;
    int m_interval;
};

// The function pages' header label: left-aligned, 20 points, white on a
// clear background, not editable.
QLabel *makeFunctionTitleLabel(const QString &text, QWidget *parent);

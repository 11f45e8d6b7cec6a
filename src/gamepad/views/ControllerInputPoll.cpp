/*
 * Drives a page's repeated state request with two timers: start() arms a one-shot delay, whose end
 * does the first tick and hands over to the repeating timer.
 */
#include "gamepad/views/ControllerInputPoll.h"

#include "device/GamepadCustomCommand.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"

#include <QLabel>

ControllerInputPoll::ControllerInputPoll(QObject *page, int interval) : QObject(page), m_interval(interval)
{
    m_timer.setSingleShot(false);
    m_timer.setPeriodicPoll(true);
    m_timer.setInterval(m_interval);
    m_timer.setCallback([this] { tick(); });
    m_delay.setSingleShot(true);
    // Ticks itself because the repeating timer first waits a full interval: start(1000) at 50 ms
    // ticks at about 1000, 1050 and 1100.
    m_delay.setCallback([this] {
        tick();
        m_timer.start(m_interval);
    });
}

void ControllerInputPoll::start(int delayMs)
{
    stop();
    m_delay.start(delayMs);
}

void ControllerInputPoll::stop()
{
    m_delay.stop();
    m_timer.stop();
}

void ControllerInputPoll::tick()
{
    // A skipped tick leaves the timer running, so requests resume by themselves once the pause or
    // hold clears.
    if (paused && paused())
        return;
    if (!controller || GamepadManager::shared().controlNeedStop)
        return;
    if (const std::shared_ptr<GamepadDevice> device = controller(); device && !device->isRemoved())
        device->sendThrottledModeReport(GamepadCustomCommand::customReadKeysAndJoyCmd);
}

QLabel *makeFunctionTitleLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont font = label->font();
    font.setPixelSize(20);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    return label;
}

#include "keyboard/views/KeyboardMacroRun.h"

#include "device/DeviceHub.h"
#include "device/PavlinKBDevice.h"
#include "device/ChunkedTransfer.h"
#include "keyboard/KeyboardConfigLink.h"
#include "keyboard/PavlinAnswerTurn.h"
#include "keyboard/views/KeyPanelRules.h"
#include "kit/Hud.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

KeyboardMacroRun::KeyboardMacroRun(DeviceHub *hub)
    : QObject(hub), m_hub(hub), m_queue(ChunkedTransfer::noDeviceText())
{
    connect(&m_queue, &TurnQueue::ended, this, &KeyboardMacroRun::ended);
}

KeyboardMacroRun *KeyboardMacroRun::of(DeviceHub *hub)
{
    return TurnQueue::childOf<KeyboardMacroRun>(hub, QStringLiteral("keyboardMacroRun"),
                                                [hub] { return new KeyboardMacroRun(hub); });
}

bool KeyboardMacroRun::run(const KeyboardTarget &keyboard, Operation operation, bool reportsOff, int delayMs,
                           int timeoutMs, QObject *context, Completion done)
{
    if (!m_hub)
        return false;
    QPointer<KeyboardMacroRun> self(this);
    // The keyboard's answer slots are shared with the profile writes and
    // the colour write: the operation goes out once it has its turn, and
    // its time-out counts from then.
    const TurnQueue::Start start = [self, keyboard, operation = std::move(operation), reportsOff, delayMs,
                                    timeoutMs](const TurnQueue::End &end) {
        if (!self)
            return end(false, ChunkedTransfer::noDeviceText());
        // Its keyboard gone while it waited: nothing goes anywhere else.
        if (!keyboard.device())
            return end(false, KeyboardConfigLink::deviceLostText());
        self->startInTurn(keyboard, operation, reportsOff, delayMs, timeoutMs, end);
    };
    TurnQueue::Operation queued{
        .start = PavlinAnswerTurn::inTurn(m_hub, keyboard, this, start),
        .settle = [self, keyboard, reportsOff](bool, const QString &) {
            if (self)
                self->settle(keyboard, reportsOff);
        },
        .context = context,
        .done = std::move(done),
    };
    if (context)
        queued.unheardFailure = [](const QString &error) {
            Hud::shared()->showToast(
                L(KeyPanelRules::PanelMessages::macroTransferFailedText()) + QStringLiteral(": ") + L(error), nullptr);
        };
    m_queue.run(std::move(queued));
    return true;
}

void KeyboardMacroRun::startInTurn(const KeyboardTarget &keyboard, const Operation &operation, bool reportsOff,
                                   int delayMs, int timeoutMs, const TurnQueue::End &end)
{
    if (!m_hub)
        return end(false, ChunkedTransfer::noDeviceText());
    Scheduler *scheduler = m_hub->scheduler();
    QPointer<KeyboardMacroRun> self(this);
    // A late end of an operation already ended changes nothing (the queue
    // takes the first end only).
    m_watch = scheduler->schedule(timeoutMs, [self, end] {
        if (self)
            self->m_watch.reset();
        end(false, ChunkedTransfer::noAnswerText());
    }, this);
    const auto go = [self, operation, end] {
        if (!self)
            return;
        self->m_start.reset();
        operation([end](bool ok, const QString &error) { end(ok, error); });
    };
    if (!reportsOff)
        return go();
    // Key reports stay off from here until the operation has ended.
    sendKeyReports(keyboard, false);
    m_start = scheduler->schedule(delayMs, go, this);
}

void KeyboardMacroRun::settle(const KeyboardTarget &keyboard, bool reportsOff)
{
    if (m_hub) {
        for (std::optional<quint64> *task : {&m_watch, &m_start})
            if (*task)
                m_hub->scheduler()->cancel(**task);
    }
    m_watch.reset();
    m_start.reset();
    if (reportsOff)
        sendKeyReports(keyboard, true);
}

void KeyboardMacroRun::sendKeyReports(const KeyboardTarget &keyboard, bool on)
{
    // 2 switches this keyboard's key reports back on.
    if (PavlinKBDevice *device = keyboard.device())
        device->sendCommand(PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD, QByteArray(1, on ? '\2' : '\0'));
}

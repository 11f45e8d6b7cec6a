#include "keyboard/views/KeyboardMacroRun.h"

#include "device/DeviceHub.h"
#include "device/PavlinKBDevice.h"
#include "device/ChunkedTransfer.h"
#include "keyboard/views/KeyPanelRules.h"
#include "kit/Hud.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

namespace {
const QString keyboardMacroRunName = QStringLiteral("keyboardMacroRun");
}

KeyboardMacroRun::KeyboardMacroRun(DeviceHub *hub) : QObject(hub), m_hub(hub)
{
    setObjectName(keyboardMacroRunName);
}

KeyboardMacroRun *KeyboardMacroRun::of(DeviceHub *hub)
{
    if (!hub)
        return nullptr;
    if (auto *r = hub->findChild<KeyboardMacroRun *>(keyboardMacroRunName, Qt::FindDirectChildrenOnly))
        return r;
    return new KeyboardMacroRun(hub);
}

KeyboardMacroRun::~KeyboardMacroRun()
{
    // The hub ends: a running operation is not left unheard.
    if (!m_running)
        return;
    m_running = false;
    ++m_serial;
    Completion done = std::move(m_done);
    if (m_context && done)
        done(false, ChunkedTransfer::noDeviceText());
}

bool KeyboardMacroRun::run(Operation operation, bool reportsOff, int delayMs, int timeoutMs, QObject *context,
                           Completion done)
{
    if (m_running || !m_hub)
        return false;
    m_running = true;
    m_reportsOff = reportsOff;
    m_context = context;
    m_hasContext = context != nullptr;
    m_done = std::move(done);
    const quint64 serial = ++m_serial;
    Scheduler *scheduler = m_hub->scheduler();
    QPointer<KeyboardMacroRun> self(this);
    m_watch = scheduler->schedule(timeoutMs, [self, serial] {
        if (!self)
            return;
        self->m_watch.reset();
        self->finish(serial, false, ChunkedTransfer::noAnswerText());
    }, this);
    const auto start = [self, serial, operation] {
        if (!self || self->m_serial != serial || !self->m_running)
            return;
        self->m_start.reset();
        operation([self, serial](bool ok, const QString &error) {
            if (self)
                self->finish(serial, ok, error);
        });
    };
    if (!reportsOff) {
        start();
        return true;
    }
    // Key reports stay off from here until the operation has ended.
    sendKeyReports(false);
    m_start = scheduler->schedule(delayMs, start, this);
    return true;
}

void KeyboardMacroRun::finish(quint64 serial, bool ok, const QString &error)
{
    if (!m_running || serial != m_serial)
        return; // a late end of an operation already ended
    m_running = false;
    if (m_hub) {
        for (std::optional<quint64> *task : {&m_watch, &m_start})
            if (*task)
                m_hub->scheduler()->cancel(**task);
    }
    m_watch.reset();
    m_start.reset();
    if (std::exchange(m_reportsOff, false))
        sendKeyReports(true);
    Completion done = std::move(m_done);
    m_done = {};
    if (m_context) {
        if (done)
            done(ok, error);
    } else if (!ok && m_hasContext) {
        Hud::shared()->showToast(L(KeyPanelRules::PanelMessages::macroTransferFailedText()) + QStringLiteral(": ") + L(error),
                                 nullptr);
    }
    emit ended();
}

void KeyboardMacroRun::sendKeyReports(bool on)
{
    // 2 switches this keyboard's key reports back on.
    PavlinKBDevice *device = m_hub ? m_hub->connectedPavlinKBDevice.get() : nullptr;
    if (device && !device->isRemoved())
        device->sendCommand(PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD, QByteArray(1, on ? '\2' : '\0'));
}

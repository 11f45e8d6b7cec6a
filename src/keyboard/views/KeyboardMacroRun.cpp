#include "keyboard/views/KeyboardMacroRun.h"

#include "device/DeviceHub.h"
#include "device/PavlinKBDevice.h"
#include "device/ChunkedTransfer.h"
#include "keyboard/PavlinAnswerTurn.h"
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
    // The hub ends: no operation is left unheard.
    QList<Item> left = std::move(m_waiting);
    m_waiting.clear();
    if (m_running)
        left.prepend(std::move(m_current));
    m_running = false;
    ++m_serial;
    for (Item &item : left)
        if (item.context && item.done)
            item.done(false, ChunkedTransfer::noDeviceText());
}

bool KeyboardMacroRun::run(Operation operation, bool reportsOff, int delayMs, int timeoutMs, QObject *context,
                           Completion done)
{
    if (!m_hub)
        return false;
    Item item{.operation = std::move(operation), .reportsOff = reportsOff, .delayMs = delayMs, .timeoutMs = timeoutMs,
              .context = context, .hasContext = context != nullptr, .done = std::move(done)};
    if (m_running)
        m_waiting.append(std::move(item));
    else
        begin(std::move(item));
    return true;
}

void KeyboardMacroRun::begin(Item item)
{
    m_running = true;
    m_current = std::move(item);
    const quint64 serial = ++m_serial;
    QPointer<KeyboardMacroRun> self(this);
    // The keyboard's answer slots are shared with the profile writes and
    // the colour write: the operation goes out once it has its turn.
    m_turn = PavlinAnswerTurn::of(m_hub)->take(this, [self, serial] {
        if (self && self->m_serial == serial && self->m_running)
            self->startCurrent(serial);
    });
}

void KeyboardMacroRun::startCurrent(quint64 serial)
{
    Scheduler *scheduler = m_hub->scheduler();
    QPointer<KeyboardMacroRun> self(this);
    m_watch = scheduler->schedule(m_current.timeoutMs, [self, serial] {
        if (!self)
            return;
        self->m_watch.reset();
        self->finish(serial, false, ChunkedTransfer::noAnswerText());
    }, this);
    const Operation operation = m_current.operation;
    const auto start = [self, serial, operation] {
        if (!self || self->m_serial != serial || !self->m_running)
            return;
        self->m_start.reset();
        operation([self, serial](bool ok, const QString &error) {
            if (self)
                self->finish(serial, ok, error);
        });
    };
    if (!m_current.reportsOff) {
        start();
        return;
    }
    // Key reports stay off from here until the operation has ended.
    sendKeyReports(false);
    m_start = scheduler->schedule(m_current.delayMs, start, this);
}

void KeyboardMacroRun::finish(quint64 serial, bool ok, const QString &error)
{
    if (!m_running || serial != m_serial)
        return; // a late end of an operation already ended
    m_running = false;
    const std::optional<quint64> turn = std::exchange(m_turn, std::nullopt);
    if (m_hub) {
        for (std::optional<quint64> *task : {&m_watch, &m_start})
            if (*task)
                m_hub->scheduler()->cancel(**task);
    }
    m_watch.reset();
    m_start.reset();
    Item item = std::move(m_current);
    m_current = {};
    if (item.reportsOff)
        sendKeyReports(true);
    if (item.context) {
        if (item.done)
            item.done(ok, error);
    } else if (!ok && item.hasContext) {
        Hud::shared()->showToast(L(KeyPanelRules::PanelMessages::macroTransferFailedText()) + QStringLiteral(": ") + L(error),
                                 nullptr);
    }
    // The next one starts once this one's page has heard of its end; the
    // turn goes to whoever asked for it first.
    if (m_hub && turn)
        PavlinAnswerTurn::of(m_hub)->giveBack(*turn);
    if (!m_running && !m_waiting.isEmpty() && m_hub)
        begin(m_waiting.takeFirst());
    emit ended();
}

void KeyboardMacroRun::sendKeyReports(bool on)
{
    // 2 switches this keyboard's key reports back on.
    PavlinKBDevice *device = m_hub ? m_hub->connectedPavlinKBDevice.get() : nullptr;
    if (device && !device->isRemoved())
        device->sendCommand(PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD, QByteArray(1, on ? '\2' : '\0'));
}

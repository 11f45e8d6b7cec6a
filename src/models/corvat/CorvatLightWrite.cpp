#include "models/corvat/CorvatLightWrite.h"

#include "device/ChunkedTransfer.h"
#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "gamepad/ControllerFieldWriter.h"
#include "gamepad/GamepadConfigManager.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/GamepadTransferLink.h"
#include "gamepad/SlotFieldWriter.h"
#include "models/corvat/CorvatConfigManager.h"
#include "platform/Scheduler.h"

#include <QPointer>

#include <algorithm>

namespace {

constexpr int kLightThemePauseMs = 150;
constexpr int kLightSaveAfterModeMs = 200;
constexpr int kLightSlotReadAfterModeMs = 500;

} // namespace

// --- LightRequests -------------------------------------------------------------

LightRequests::LightRequests(QObject *parent)
    : QObject(parent), m_link(new GamepadTransferLink(nullptr, this)), m_writer(new ControllerFieldWriter(m_link, this)),
      m_slotRead(new ChunkedTransfer(this))
{
    m_slotRead->setLink(m_link);
}

LightRequests::~LightRequests()
{
    ++m_request; // completions still to come find their request gone
    disconnect(m_answered);
    disconnect(m_failed);
    if (m_writer->isBusy())
        m_writer->transfer().cancel();
    if (m_slotRead->isBusy())
        m_slotRead->cancel();
    m_link->release();
}

void LightRequests::send(ConfigTransferLink::Request kind, const QByteArray &packet,
                         std::function<void(const Reply &)> done)
{
    disconnect(m_answered);
    disconnect(m_failed);
    Scheduler::instance()->cancel(m_requestWatchdog);
    const quint64 request = ++m_request;
    auto finish = [this, done, request](const Reply &r) {
        if (request != m_request)
            return;
        ++m_request;
        disconnect(m_answered);
        disconnect(m_failed);
        Scheduler::instance()->cancel(m_requestWatchdog);
        m_link->release();
        done(r);
    };
    m_answered = connect(m_link, &ConfigTransferLink::answered, this,
                         [finish](const QByteArray &payload) { finish(payload); });
    m_failed = connect(m_link, &ConfigTransferLink::failed, this,
                       [finish](const QString &reason) { finish(std::unexpected(reason)); });
    if (!m_link->send(kind, packet)) {
        Scheduler::instance()->schedule(0, [finish] { finish(std::unexpected(ChunkedTransfer::noDeviceText())); }, this);
        return;
    }
    // The device object's resends stop at any report of the controller (the
    // live-input poll's too), so a limit of its own is kept here.
    m_requestWatchdog = Scheduler::instance()->schedule(requestTimeoutMs, [finish] {
        finish(std::unexpected(ChunkedTransfer::noAnswerText()));
    }, this);
}

// --- CorvatLightWrite ------------------------------------------------------------

void CorvatLightWrite::start(Plan plan, std::function<void(const Outcome &)> ended)
{
    ControllerWriteSession &session = ControllerWriteSession::shared();
    auto *write = new CorvatLightWrite(std::move(plan), std::move(ended), &session);
    // Made on the controller shown as the user asks; it goes there.
    DeviceHub *hub = DeviceHub::shared();
    const std::shared_ptr<GamepadDevice> device = hub ? hub->connectedGamepadDevice : nullptr;
    write->m_device = device;
    write->m_addressed = device != nullptr;
    write->m_requests->address(device);
    write->m_line = session.lineOf(device);
    QPointer<CorvatLightWrite> self(write);
    write->m_line->hold(write, [self] {
        if (self)
            self->begin();
    }, [self] {
        if (self)
            self->finish({std::unexpected(ChunkedTransfer::cancelledText()), std::nullopt});
    });
}

CorvatLightWrite::~CorvatLightWrite()
{
    // The program ends with the write still out: it ends here, told.
    m_closing = true;
    finish({std::unexpected(ChunkedTransfer::cancelledText()), std::nullopt});
    m_line->leave(this);
}

CorvatLightWrite::CorvatLightWrite(Plan plan, std::function<void(const Outcome &)> ended, QObject *parent)
    : QObject(parent), m_plan(std::move(plan)), m_ended(std::move(ended)), m_requests(new LightRequests(this))
{
}

void CorvatLightWrite::begin()
{
    if (const auto device = m_device.lock(); m_addressed && (!device || device->isRemoved())) {
        finish({std::unexpected(GamepadTransferLink::deviceLostText()), std::nullopt});
        return;
    }
    Scheduler::instance()->schedule(kLightThemePauseMs, [this] { writeTheme(); }, this);
}

void CorvatLightWrite::writeTheme()
{
    if (m_plan.theme.isEmpty()) {
        sendMode();
        return;
    }
    m_requests->fieldWriter().write(m_plan.theme, m_plan.themeOffset, m_plan.totalLen,
                                    [this](const ChunkedTransfer::WriteResult &r) {
                                        if (m_plan.themeEnded)
                                            m_plan.themeEnded();
                                        if (!r) {
                                            finish({std::unexpected(r.error()), std::nullopt});
                                            return;
                                        }
                                        sendMode();
                                    });
}

void CorvatLightWrite::sendMode()
{
    const qint64 sentAt = Scheduler::instance()->now();
    m_requests->send(ConfigTransferLink::Request::LightMode, m_plan.modePacket, [this, sentAt](const auto &r) {
        if (!r) {
            finish({std::unexpected(r.error()), std::nullopt});
            return;
        }
        if (m_plan.modeSentTwice && !m_modeRepeated) {
            m_modeRepeated = true;
            sendMode();
            return;
        }
        Scheduler::instance()->schedule(kLightSaveAfterModeMs, [this, sentAt] { sendSave(sentAt); }, this);
    });
}

void CorvatLightWrite::sendSave(qint64 modeSentAt)
{
    m_requests->send(ConfigTransferLink::Request::Save, GamepadHeader::commandBytes(0x0006),
                     [this, modeSentAt](const auto &r) {
                         if (!r) {
                             finish({std::unexpected(r.error()), std::nullopt});
                             return;
                         }
                         if (!m_plan.checksActiveSlot) {
                             finish({{}, std::nullopt});
                             return;
                         }
                         const int wait = int(std::max<qint64>(0, modeSentAt + kLightSlotReadAfterModeMs - Scheduler::instance()->now()));
                         Scheduler::instance()->schedule(wait, [this] {
                             // From the controller the light was written to.
                             readControllerCurrentSlot(
                                 m_requests->slotRead(), CorvatConfigManager::curSlotOffset,
                                 [self = QPointer(this)](const ControllerSlotResult &slot) {
                                     if (!self)
                                         return;
                                     // The controller holds the light; the read only
                                     // decides the hint.
                                     self->finish({{}, slot ? std::optional<int>(int(*slot)) : std::nullopt});
                                 });
                         }, this);
                     });
}

void CorvatLightWrite::finish(Outcome outcome)
{
    if (m_done)
        return;
    m_done = true;
    m_line->letGo(this);
    if (m_ended)
        m_ended(outcome);
    if (!m_closing)
        deleteLater();
}

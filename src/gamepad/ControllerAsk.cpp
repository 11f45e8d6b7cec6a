/*
 * Carries one controller request from its place in the device's line to a single result. ask()
 * creates a turn that goes through queue(), start() and write(); the answer, refusal, time-out,
 * device signal and failed write all meet in finish(), which releases what the turn holds and
 * tells the caller. The turn is a child of the hub and deletes itself once finished. The builders
 * at the end only prepare a Request, whose write function runs later, when the turn is reached.
 */
#include "gamepad/ControllerAsk.h"

#include "device/DeviceHub.h"
#include "device/GamepadCustomCommand.h"
#include "device/GamepadDevice.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/GamepadTransferLink.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QPointer>

namespace ControllerAsk {

namespace {

// One request's turn: the owner of its place in the line and of its wait.
class AskTurn : public QObject
{
public:
    AskTurn(DeviceHub *hub, std::shared_ptr<GamepadDevice> device, Request request, QObject *context,
            std::function<void(const Result &)> done)
        : QObject(hub), m_hub(hub), m_device(std::move(device)), m_request(std::move(request)), m_context(context),
          m_hasContext(context != nullptr), m_done(std::move(done))
    {
    }

    void queue()
    {
        // The line is kept in m_line because finish() has to let go of the same one. The callbacks
        // go through a QPointer, since the turn may be deleted before either of them runs.
        m_line = ControllerWriteSession::shared().lineOf(m_device.lock());
        QPointer<AskTurn> self(this);
        m_line->hold(this, [self] {
            if (self)
                self->start();
        }, [self] {
            if (self)
                self->finish(std::unexpected(Failure::DeviceLost));
        });
    }

private:
    void start()
    {
        // Time may have passed in the line, so the device and the hub that ask() found are checked
        // again here.
        const std::shared_ptr<GamepadDevice> device = m_device.lock();
        if (!device || device->isRemoved() || !m_hub) {
            finish(std::unexpected(Failure::DeviceLost));
            return;
        }
        QPointer<AskTurn> self(this);
        // Run before finish() for an answer and a refusal alike: finish() gives up the line, and
        // the next request must not go ahead before the answers still owed are recorded. Requests
        // that wait for a status other than okStatus skip this.
        const auto answered = [self] {
            // Answered after a resend: its other sendings' answers are owed.
            if (self && self->m_request.status == ControllerAnswers::okStatus)
                self->m_watch.oweOtherSendings(self->m_hub);
        };
        m_watch.awaiting(device->deviceId(), m_request.command, m_request.offset);
        // Held back while an answer the controller owes could be taken for
        // this one's; then written.
        m_hub->controllerAnswers().ask(device->deviceId(),
                                       {.command = m_request.command,
                                        .offset = m_request.offset,
                                        .answered = [self, answered](const QByteArray &payload) {
                                            if (!self)
                                                return;
                                            answered();
                                            self->finish(Answer{payload, self->m_hub->currentReport()});
                                        },
                                        .refused = [self, answered] {
                                            if (!self)
                                                return;
                                            answered();
                                            self->finish(std::unexpected(Failure::Refused));
                                        },
                                        .owner = this,
                                        .status = m_request.status},
                                       [self] {
                                           if (self)
                                               self->write();
                                       });
    }

    void write()
    {
        // finish() may have run while the request was held back. deleteLater() leaves the object
        // alive until the event loop gets to it, so the QPointer alone does not show that the turn
        // is over, and an ended request would still be sent.
        if (m_ended)
            return;
        const std::shared_ptr<GamepadDevice> device = m_device.lock();
        if (!device || device->isRemoved() || !m_hub) {
            finish(std::unexpected(Failure::DeviceLost));
            return;
        }
        // A late failure of the write, or the device leaving, ends it; its
        // own time-out is counted from its sending, not by the device's
        // resends.
        connect(device.get(), &GamepadDevice::requestFailed, this, [this](GamepadDevice::Failure f) {
            // Connected before the request is written, so a failure signalled during the write is
            // caught too. Other kinds of failure are ignored here and leave the turn waiting for
            // its answer or its deadline.
            if (f == GamepadDevice::Failure::WriteFailed)
                finish(std::unexpected(Failure::WriteFailed));
            else if (f == GamepadDevice::Failure::DeviceRemoved)
                finish(std::unexpected(Failure::DeviceLost));
        });
        QPointer<AskTurn> self(this);
        // The deadline starts here and not in start(), so time spent in the line or held back does
        // not count against timeoutMs.
        m_deadline = Scheduler::instance()->schedule(m_request.timeoutMs, [self] {
            if (!self)
                return;
            const auto d = self->m_device.lock();
            self->finish(std::unexpected(!d || d->isRemoved() ? Failure::DeviceLost : Failure::TimedOut));
        }, this);
        m_watch.sending(device);
        // If a signal already ended the turn during the write, this second finish() returns at
        // m_ended and the first failure stands. An empty write function counts as a failed write.
        if (!m_request.write || !m_request.write(*device))
            finish(std::unexpected(device->isRemoved() ? Failure::DeviceLost : Failure::WriteFailed));
    }

    // The single exit of a turn; the first call wins and later ones do nothing. It withdraws the
    // expected answer, the deadline and the device signals before it lets go of the line, and
    // calls the caller last.
    void finish(const Result &result)
    {
        if (m_ended)
            return;
        // Set before anything is released, so a callback that leads back here stops at the check
        // above.
        m_ended = true;
        if (m_hub)
            m_hub->controllerAnswers().drop(this);
        if (m_deadline)
            Scheduler::instance()->cancel(std::exchange(m_deadline, 0));
        if (const auto d = m_device.lock())
            disconnect(d.get(), nullptr, this, nullptr);
        if (m_line)
            m_line->letGo(this);
        if (!result)
            debugLog() << "controller request" << Qt::hex << m_request.command << "ended without its answer:"
                       << int(result.error());
        // Moved out together with the decision to tell, so the call below no longer needs the
        // turn's members. No context given means told, a living context means told, and a context
        // destroyed meanwhile means silence. deleteLater() is used because finish() can run inside
        // the turn's own callbacks.
        const auto done = std::move(m_done);
        const bool told = !m_hasContext || m_context;
        deleteLater();
        if (done && told)
            done(result);
    }

    QPointer<DeviceHub> m_hub;
    // Weak, so a waiting turn does not keep a removed device alive.
    std::weak_ptr<GamepadDevice> m_device;
    Request m_request;
    QPointer<QObject> m_context;
    // Tells a context that was never given from one that has been destroyed, as m_context is null
    // in both cases.
    bool m_hasContext = false;
    std::function<void(const Result &)> m_done;
    std::shared_ptr<ControllerWriteLine> m_line;
    ControllerRequestWatch m_watch;
    // 0 means that no deadline is scheduled.
    Scheduler::TaskId m_deadline = 0;
    bool m_ended = false;
};

} // namespace

void ask(const std::shared_ptr<GamepadDevice> &device, Request request, QObject *context,
         std::function<void(const Result &)> done)
{
    DeviceHub *hub = DeviceHub::shared();
    if (!hub || !device || device->isRemoved()) {
        // Reported before ask() returns and whatever the state of `context`, so callers must be
        // ready for `done` to run inside their own call.
        if (done)
            done(std::unexpected(Failure::NoDevice));
        return;
    }
    (new AskTurn(hub, device, std::move(request), context, std::move(done)))->queue();
}

Request headerRequest(quint16 cmd, quint16 len, quint32 totalLen, std::optional<quint32> offset, quint16 status,
                      bool answerNamesOffset)
{
    GamepadHeader h;
    h.cmd = cmd;
    h.len = len;
    h.totalLen = totalLen;
    h.offset = offset.value_or(0);
    // The header carries the offset either way. With offset 4096 and answerNamesOffset false, 4096
    // is sent but the request's own offset stays empty, so the answer is not matched by it. With
    // no offset given, 0 is sent.
    return {.command = cmd,
            .offset = answerNamesOffset ? offset : std::nullopt,
            .status = status,
            .write = [h](GamepadDevice &device) {
                device.sendCustomRequest(h, {});
                // The device waiting for a response is taken as the sign that the request went
                // out; false makes the turn end as WriteFailed, or as DeviceLost when the device
                // is removed.
                return device.isWaitingForResponse();
            }};
}

Request commandRequest(quint16 command)
{
    return {.command = command, .write = [command](GamepadDevice &device) {
                // The number is checked only when the turn writes, so an unknown command still
                // waits in the line and then ends as a failed write.
                const auto cmd = gamepadCustomCommandFromRaw(command);
                if (!cmd)
                    return false;
                device.armAndWriteCommand(*cmd);
                return device.isWaitingForResponse();
            }};
}

Request platformRequest(GamepadMode platform)
{
    const auto command = rawValue(GamepadCustomCommand::customSetConfigPlatformCmd);
    const QByteArray header = setPlatformHeader(platform);
    return {.command = command, .write = [header](GamepadDevice &device) {
                device.armAndWriteCommand(GamepadCustomCommand::customSetConfigPlatformCmd, header);
                return device.isWaitingForResponse();
            }};
}

} // namespace ControllerAsk

QByteArray setPlatformHeader(GamepadMode platform)
{
    return GamepadHeader::commandBytes(rawValue(GamepadCustomCommand::customSetConfigPlatformCmd),
                                       quint16(rawValue(platform)));
}

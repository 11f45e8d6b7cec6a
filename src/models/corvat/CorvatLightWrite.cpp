/*
 * Carries one light change to the controller as a chain of callbacks: pause, theme, mode command,
 * save, then optionally a read of the current slot. CorvatLightWrite holds the steps and its place
 * in the controller's line; LightRequests sends single commands, one at a time, and gives each one
 * outcome. Every step starts the next only from its own success, and errors go through failed(),
 * which on silence reads back what the controller holds before deciding. All ways out lead to
 * finish(), which gives up the turn and reports once.
 */
#include "models/corvat/CorvatLightWrite.h"

#include "device/ChunkedTransfer.h"
#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "gamepad/ControllerFieldWriter.h"
#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/GamepadConfigManager.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/GamepadTransferLink.h"
#include "gamepad/SlotFieldWriter.h"
#include "device/GamepadManager.h"
#include "models/corvat/CorvatConfigManager.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QPointer>

#include <algorithm>

namespace {

// Runs from the start of the write's turn; a write without a theme waits it out too.
constexpr int kLightThemePauseMs = 150;
// Runs from the answer to the mode command, not from its sending.
constexpr int kLightSaveAfterModeMs = 200;
// Runs from the sending of the mode command, so the time the answer and the save take is already
// part of it.
constexpr int kLightSlotReadAfterModeMs = 500;

} // namespace

// --- LightRequests -------------------------------------------------------------

LightRequests::LightRequests(QObject *parent)
    : QObject(parent), m_link(new GamepadTransferLink(nullptr, this)), m_writer(new ControllerFieldWriter(m_link, this)),
      m_slotRead(new ChunkedTransfer(this))
{
    // The field writer and this transfer share one link, so the steps have to follow one another
    // and never overlap.
    m_slotRead->setLink(m_link);
}

// Whoever waits for an outcome is not told from here: the owner has to report the end itself.
// Running transfers are cancelled before the link they use is released.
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

// Sends one command and calls `done` once, with the answer, the link's failure or a timeout,
// whichever comes first. A new send replaces one still out, whose `done` is then never called.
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
        // Moving the number on makes a second outcome of the same request, such as a timeout right
        // after the answer, fail the test above. The link is released before `done` runs because
        // `done` usually sends the next command.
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
        // Reported on a later turn of the scheduler, so `done` does not run before send() has
        // returned, even when nothing could be sent.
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
    // Tells "no controller when asked" from "the controller has gone since": begin() ends the
    // write only in the second case.
    write->m_addressed = device != nullptr;
    // The slot and platform the theme goes to are those of the page the
    // user asked on, whatever is shown when its turn comes.
    write->m_target = ControllerMacroLayout::currentTarget();
    // Without a current slot this is -1, which the plan's themeOffset is then asked with during a
    // read-back.
    write->m_slot = write->m_target.slot().value_or(-1);
    write->m_platform = int(write->m_target.platform);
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
    // The device is held weakly, so a wait in line does not keep it alive; it is checked again
    // when the turn comes.
    if (const auto device = m_device.lock(); m_addressed && (!device || device->isRemoved())) {
        finish({std::unexpected(GamepadTransferLink::deviceLostText()), std::nullopt});
        return;
    }
    Scheduler::instance()->schedule(kLightThemePauseMs, [this] { writeTheme(); }, this);
}

QString CorvatLightWrite::notTakenText() { return SlotFieldWriter::notTakenText(); }

void CorvatLightWrite::writeTheme()
{
    if (m_plan.theme.isEmpty()) {
        sendMode();
        return;
    }
    m_requests->fieldWriter().write(m_plan.theme, m_plan.themeOffset, m_plan.totalLen,
                                    [this](const ChunkedTransfer::WriteResult &r) {
                                        // Called on success and on failure alike, before the
                                        // outcome is acted on.
                                        if (m_plan.themeEnded)
                                            m_plan.themeEnded();
                                        if (!r) {
                                            failed(r.error());
                                            return;
                                        }
                                        sendMode();
                                    },
                                    m_target);
}

// Goes out twice when the plan asks for it. The flag is set before the second sending, so the
// count stops at two, and the save and the slot read are then timed from the second.
void CorvatLightWrite::sendMode()
{
    const qint64 sentAt = Scheduler::instance()->now();
    m_modeSentAt = sentAt;
    m_requests->send(ConfigTransferLink::Request::LightMode, m_plan.modePacket, [this, sentAt](const auto &r) {
        if (!r) {
            failed(r.error());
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
                             failed(r.error());
                             return;
                         }
                         m_saved = true;
                         if (!m_plan.checksActiveSlot) {
                             finish({{}, std::nullopt});
                             return;
                         }
                         // For example, a mode sent at 1000 ms with the save answered at 1300 ms
                         // leaves 1000 + 500 - 1300 = 200 ms to wait. A save answered after 1500
                         // ms gives a negative rest, which becomes 0.
                         const int wait = int(std::max<qint64>(0, modeSentAt + kLightSlotReadAfterModeMs - Scheduler::instance()->now()));
                         Scheduler::instance()->schedule(wait, [this] {
                             // From the controller the light was written to.
                             readControllerCurrentSlot(
                                 m_requests->slotRead(), CorvatConfigManager::curSlotOffset, GamepadMode(m_platform),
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

void CorvatLightWrite::failed(const QString &error)
{
    // An error answer (or the controller gone) means it kept its light; no
    // answer means it may have taken it: what it holds is read, in the
    // same turn.
    if (error != ChunkedTransfer::noAnswerText() || m_readingBack) {
        // A read-back is made once per write. If the save repeated after it also goes unanswered,
        // the last field marks the controller's light as unknown; any other error leaves it false.
        finish({std::unexpected(error), std::nullopt, m_readingBack && error == ChunkedTransfer::noAnswerText()});
        return;
    }
    debugLog() << "light write unanswered: reading back what the controller holds";
    m_readingBack = true;
    readBack();
}

void CorvatLightWrite::readBack()
{
    const QByteArray query = GamepadHeader::commandBytes(0x0041, 0, 1);
    m_requests->send(ConfigTransferLink::Request::LightQuery, query, [this](const LightRequests::Reply &r) {
        // An empty answer counts as no answer, as the mode is taken from its first byte.
        if (!r || r->isEmpty()) {
            finish({std::unexpected(ChunkedTransfer::noAnswerText()), std::nullopt, true});
            return;
        }
        readBackTheme(quint8(r->at(0)));
    });
}

// Decides whether the unanswered step took effect. The mode is compared first; the theme is read
// only if the mode matches and the plan has a theme with a known place. A theme write that timed
// out also arrives here, before any mode command went out, so its mode matches only if the
// controller already ran it.
void CorvatLightWrite::readBackTheme(quint8 mode)
{
    // Taken from the packet as sent, so a mode number special to a variant is compared in that
    // same form.
    const auto modeAsked = GamepadHeader::fromBytes(m_plan.modePacket);
    const bool modeHeld = modeAsked && modeAsked->cmdParams == mode;
    const auto settle = [this](bool held) {
        if (!held) {
            debugLog() << "light write unanswered: the controller holds another light";
            finish({std::unexpected(notTakenText()), std::nullopt});
            return;
        }
        if (m_saved) {
            finish({{}, std::nullopt});
            return;
        }
        // Taken but maybe not kept: the save goes again.
        sendSave(m_modeSentAt);
    };
    const std::optional<quint32> at = m_plan.themeOffset ? m_plan.themeOffset(m_slot) : std::nullopt;
    if (!modeHeld || m_plan.theme.isEmpty() || !at) {
        settle(modeHeld);
        return;
    }
    ChunkedTransfer &read = m_requests->slotRead();
    ChunkedTransferFraming f = controllerConfigFraming(GamepadMode(m_platform));
    f.exactAnswers = true;
    // The original function is copied into the lambda before being replaced, so the call inside
    // reaches it and not itself. The transfer counts from 0 within the theme: with the theme at
    // 1260, a piece from 0 is requested at 1260.
    f.readRequest = [blockRequest = f.readRequest, offset = *at](quint32 from, quint16 length, quint32 total) {
        return blockRequest(offset + from, length, total);
    };
    read.setFraming(f);
    read.read(quint32(m_plan.theme.size()), [self = QPointer(this), settle](const ChunkedTransfer::ReadResult &r) {
        if (!self)
            return;
        if (!r) {
            self->finish({std::unexpected(ChunkedTransfer::noAnswerText()), std::nullopt, true});
            return;
        }
        // Only bytes of the full theme length are handed back as the held theme. An answer of
        // another length goes to settle() as a mismatch, reported without bytes.
        if (*r != self->m_plan.theme && r->size() == self->m_plan.theme.size()) {
            // What the controller holds there is what its slot shows.
            self->finish({std::unexpected(notTakenText()), std::nullopt, false, *r});
            return;
        }
        settle(*r == self->m_plan.theme);
    });
}

// The first outcome counts and later calls do nothing, including the destructor's after a normal
// end. The turn is given up before the callback runs, so that callback may ask for the next write.
// Deletion is deferred because this is reached from callbacks of the write's own child objects;
// during destruction it is left out.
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

/*
 * Bridges the shell to the HID hub: it copies device records into HomeEntry values, puts a shown
 * entry's objects into the hub's slots, and carries controller requests from asking to their end.
 * A controller request enters through track(), which lists it in m_waiting and queues it on the
 * controller's write line; at its turn writeTracked() moves it to m_pending, starts its time-out
 * and writes. From there inputReport(), deviceRemoved(), the deadline or the write's own result
 * lead to finish(), which takes the entry off and runs the completion. addDeviceObservers() has to
 * run first, because without a hub such requests end at once as NoDevice.
 */
#include "app/HidHubPort.h"

#include "app/ModelRegistry.h"

#include "device/BootManager.h"
#include "device/DevVersion.h"
#include "device/GlobalTool.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/HidDeviceObject.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/MouseDevice.h"
#include "device/PavlinKBDevice.h"
#include "device/ReceiverManager.h"
#include "device/KeyReportingSwitch.h"
#include "gamepad/ControllerAsk.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/GamepadKeyReporting.h"
#include "gamepad/KSaveGamepadData.h"
#include "platform/HidBackend.h"
#include "platform/Logging.h"

#include <utility>

HidHubPort::HidHubPort(QObject *parent) : DeviceHubPort(parent) {}

HidHubPort::~HidHubPort()
{
    // Requests still waiting end here; their completions may not touch the
    // port any more.
    const QList<Pending> left = std::exchange(m_pending, {});
    for (const Pending &p : left)
        Scheduler::instance()->cancel(p.deadline);
    // Done while m_hub still lives, since members are destroyed after this body. The test leaves
    // the shared pointer alone when it names another hub.
    if (HIDManager::shared() == m_hub.get())
        HIDManager::setShared(nullptr);
}

DeviceHub *HidHubPort::deviceHub() const { return m_hub.get(); }

void HidHubPort::addDeviceObservers(HidBackend *backend)
{
    // A second call changes nothing, even with another backend; otherwise the backend's signals
    // would be connected twice and a new hub would replace the one in use.
    if (m_hub)
        return;
    // The families' managers are made when the first device arrives (or a
    // page is first asked for), not here: with nothing plugged in, no
    // family's code runs at start. Connected before the hub is made, so
    // they exist before the hub identifies that device.
    if (backend)
        connect(backend, &HidBackend::deviceArrived, this, &HidHubPort::attachFamilies);
    m_hub = std::make_unique<HIDManager>(backend);
    HIDManager::setShared(m_hub.get());
    connect(m_hub.get(), &HIDManager::USBConnect, this, &DeviceHubPort::USBConnect);
    connect(m_hub.get(), &HIDManager::USBDisConnect, this, &DeviceHubPort::USBDisConnect);
    connect(m_hub.get(), &HIDManager::usbDisconnected, this, &DeviceHubPort::usbDisconnected);
    connect(m_hub.get(), &HIDManager::closeProgressOverlays, this, &DeviceHubPort::closeProgressOverlays);
    connect(&m_hub->receiverManager(), &ReceiverManager::toastRequested, this, &DeviceHubPort::toastRequested);
    // After the hub's own connections: a report is dispatched before the
    // request it answers ends.
    if (backend) {
        connect(backend, &HidBackend::inputReport, this, &HidHubPort::inputReport);
        connect(backend, &HidBackend::deviceRemoved, this, &HidHubPort::deviceRemoved);
    }
}

void HidHubPort::attachFamilies()
{
    // With no hub yet the flag stays false, so a later call can still attach.
    if (!m_hub || m_familiesAttached)
        return;
    // Set before attachToHub(), so that a call made from within it returns at the guard.
    m_familiesAttached = true;
    if (HidBackend *backend = m_hub->backend())
        disconnect(backend, &HidBackend::deviceArrived, this, &HidHubPort::attachFamilies);
    ModelRegistry::attachToHub(*m_hub);
}

HomeEntry HidHubPort::toHomeEntry(const AllDeviceModel &m)
{
    HomeEntry e;
    e.device = m.device;
    e.platform = int(m.platform);
    e.connectionType = m.connectionType;
    e.version = m.version;
    e.beta = m.beta;
    e.pid = m.pid;
    e.isSwitchJump = m.isSwitchJump;
    // This product id is read from the device itself, while e.pid above is the one stored in the
    // record. applyListVersion() compares the reported pid with this one.
    if (const auto *g = qobject_cast<const GamepadDevice *>(m.connectedLundenDevice.data())) {
        e.hasController = true;
        e.controllerPid = g->deviceInfo().productId;
    }
    // The id comes from the first object present, in the order controller, keyboard, mouse. With
    // none of them deviceId keeps its initial value.
    for (QObject *o : {m.connectedLundenDevice.data(), m.connectedPavlinDevice.data(), m.connectedMouseDevice.data()}) {
        if (auto *d = qobject_cast<HidDeviceObject *>(o)) {
            e.deviceId = d->deviceId();
            break;
        }
    }
    return e;
}

QList<HomeEntry> HidHubPort::devices() const
{
    QList<HomeEntry> out;
    for (const AllDeviceModel &m : KDeviceManager::shared().devices)
        out << toHomeEntry(m);
    return out;
}

void HidHubPort::sortDevices()
{
    KDeviceManager::shared().sortDevices();
}

DeviceType HidHubPort::connectedDevice() const
{
    return KDeviceManager::shared().connectedDevice;
}

void HidHubPort::setConnectedDevice(DeviceType type)
{
    KDeviceManager::shared().setConnectedDevice(type);
}

void HidHubPort::applyEntry(const HomeEntry &entry)
{
    applyEntryObjects(entry, false);
}

void HidHubPort::applyEntryWhereFree(const HomeEntry &entry)
{
    applyEntryObjects(entry, true);
}

void HidHubPort::applyEntryObjects(const HomeEntry &entry, bool onlyFree)
{
    // The hub's controller, keyboard and mouse slots take the shown entry's
    // objects; a slot the entry has no object for keeps what it holds.
    if (!m_hub || entry.deviceId == 0)
        return;
    // A null object never clears a slot. With onlyFree a slot is taken when it is empty or its
    // device has been removed, so a live device stays the addressed one. Each slot is judged by
    // itself.
    const auto take = [onlyFree](auto &slot, auto object) {
        if (object && (!onlyFree || !slot || slot->isRemoved()))
            slot = std::move(object);
    };
    if (const AllDeviceModel *m = recordOf(entry)) {
        take(m_hub->connectedGamepadDevice, m_hub->entryObjectAs<GamepadDevice>(m->connectedLundenDevice.data()));
        take(m_hub->connectedPavlinKBDevice, m_hub->entryObjectAs<PavlinKBDevice>(m->connectedPavlinDevice.data()));
        take(m_hub->connectedMouseDevice, m_hub->entryObjectAs<MouseDevice>(m->connectedMouseDevice.data()));
    }
}

// Kind and id must both match, and id 0 stands for an entry without a device. The pointer leads
// into KDeviceManager's shared list, so use it before that list can change and do not store it.
const AllDeviceModel *HidHubPort::recordOf(const HomeEntry &entry)
{
    if (entry.deviceId == 0)
        return nullptr;
    for (const AllDeviceModel &m : std::as_const(KDeviceManager::shared().devices))
        if (m.device == entry.device && HIDManager::entryDeviceId(m) == entry.deviceId)
            return &m;
    return nullptr;
}

void HidHubPort::applyListVersion(int version, int beta, int pid, qint32 deviceId)
{
    for (AllDeviceModel &m : KDeviceManager::shared().devices) {
        const HomeEntry e = toHomeEntry(m);
        // An entry with a controller is updated when its controller's product id equals the
        // reported pid, one without when pid is 0. With pid 7, an entry whose controller has
        // product id 7 takes the version, and one with product id 8 is left as it is.
        if (e.deviceId == deviceId && (e.hasController ? e.controllerPid == pid : pid == 0)) {
            m.version = version;
            m.beta = beta;
            m.pid = pid;
        }
    }
}

bool HidHubPort::isUpdateStatus() const { return KSaveKeyData::shared().isUpdateStatus; }
void HidHubPort::setUpdateStatus(bool on) { KSaveKeyData::shared().isUpdateStatus = on; }
int HidHubPort::currentPlatform() const { return int(GamepadManager::shared().currentPlatform); }
void HidHubPort::setCurrentPlatform(int platform) { GamepadManager::shared().currentPlatform = GamepadMode(platform); }
void HidHubPort::setLundenRealPlatform(int platform)
{
    GamepadManager::shared().lundenRealPlatform = GamepadMode(platform);
}
void HidHubPort::setControllerConnection(ConnectionType connection)
{
    KSaveGamepadData::shared().connectType = connection;
}


// --- Requests ------------------------------------------------------------------

namespace {

std::optional<GamepadHeader> replyHeader(const QByteArray &r)
{
    // A reply is two leading bytes and a 16-byte header, hence at least 18 bytes, and its first
    // byte is 0x00 or 0x02. Other reports yield no header, so they cannot satisfy headerAnswer()
    // or count as an error answer.
    if (r.size() < 18 || (quint8(r.at(0)) != 0x00 && quint8(r.at(0)) != 0x02))
        return std::nullopt;
    const auto h = GamepadHeader::fromBytes(QByteArrayView(r).sliced(2, 16));
    return h ? std::optional<GamepadHeader>(*h) : std::nullopt;
}

} // namespace

QByteArray DeviceHubPort::answerPayload(const QByteArray &report)
{
    const auto h = replyHeader(report);
    // The payload starts at byte 18, right behind the leading bytes and the header, and its length
    // is the one the header states.
    return h ? GlobalTool::clampedSubdata(report, 18, h->len) : QByteArray();
}

DeviceHubPort::AnswerMatch HidHubPort::headerAnswer(quint16 cmd)
{
    // The command is captured by value because the test outlives this call. For 0x100, a header
    // with cmd 4 and cmdParams 0x100 matches; one with cmd 5 does not and is left to the error
    // branch of inputReport().
    return [cmd](const QByteArray &r) {
        const auto h = replyHeader(r);
        return h && (h->cmd == 4 || h->cmd == 0) && h->cmdParams == cmd;
    };
}

void HidHubPort::track(const std::shared_ptr<GamepadDevice> &device, quint16 command, AnswerMatch match,
                       Completion done, std::function<bool()> write)
{
    // The completion runs here before track() returns, so a caller must be ready to hear NoDevice
    // inside its own call.
    if (!device || device->isRemoved() || !m_hub) {
        if (done)
            done(Outcome::NoDevice, {});
        return;
    }
    // Written in its turn: behind the controller's writes out and the
    // requests asked before it. It lets the line go once written; its
    // answer is awaited on its device.
    const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::of(*m_hub).lineOf(device);
    // The closures below share ownership of the line and may run after the port has gone, so they
    // reach the port through a QPointer.
    QPointer<HidHubPort> self(this);
    // Waits and written requests are numbered by separate counters, so a serial from m_waiting
    // must not be looked up in m_pending.
    const quint64 waiting = ++m_waitSerial;
    // Both this entry and the turn's closure hold the completion. Whichever path takes the entry
    // off m_waiting runs it or hands it to writeTracked(), which keeps it from being called twice.
    m_waiting.append({waiting, device->deviceId(), done});
    // A port that goes before the turn drops the request as its end does.
    line->hold(this, [self, line, device, command, match, done, write, waiting] {
        if (!self)
            return;
        // False means the request ended while it waited, so nothing is written. The line is let go
        // either way, or the requests behind this one would stay blocked.
        if (self->takeWaiting(waiting))
            self->writeTracked(device, command, match, done, write);
        line->letGo(self.data());
    }, [self, waiting] {
        if (self)
            self->endWaiting(waiting, Outcome::NoDevice);
    });
}

bool HidHubPort::takeWaiting(quint64 serial)
{
    const auto it = std::ranges::find(m_waiting, serial, &Waiting::serial);
    if (it == m_waiting.end())
        return false;
    m_waiting.erase(it);
    return true;
}

void HidHubPort::endWaiting(quint64 serial, Outcome outcome)
{
    const auto it = std::ranges::find(m_waiting, serial, &Waiting::serial);
    if (it == m_waiting.end())
        return;
    // Copied out and erased before the call, since the completion may ask a new request, which
    // appends to m_waiting and can invalidate the iterator.
    const Completion done = it->done;
    m_waiting.erase(it);
    debugLog() << "request ended before its turn:" << outcome;
    if (done)
        done(outcome, {});
}

void HidHubPort::writeTracked(const std::shared_ptr<GamepadDevice> &device, quint16 command, AnswerMatch match,
                              Completion done, const std::function<bool()> &write)
{
    if (device->isRemoved()) {
        if (done)
            done(Outcome::DeviceRemoved, {});
        return;
    }
    const quint64 serial = ++m_serial;
    Pending p;
    p.serial = serial;
    p.deviceId = device->deviceId();
    p.command = command;
    p.match = std::move(match);
    p.done = std::move(done);
    // The clock starts at the turn, so time spent in the line does not count against the answer.
    // The lambda holds the serial and not an index, because indexes shift as other requests end.
    p.deadline = Scheduler::instance()->schedule(answerTimeoutMs, [this, serial] {
        finish(serial, Outcome::TimedOut);
    }, this);
    // Listed before the write, so that a report or removal handled while write() runs already
    // finds the request.
    m_pending.append(p);
    // For requests that expect an answer, write() returns the device's waiting state after
    // sending. A request without a match awaits nothing, so a good write ends it at once as
    // Written. finish() ignores a serial that is no longer listed, so a request that ended inside
    // write() is not ended again.
    if (!write())
        finish(serial, device->isRemoved() ? Outcome::DeviceRemoved : Outcome::WriteFailed);
    else if (!m_pending.isEmpty() && !m_pending.constLast().match && m_pending.constLast().serial == serial)
        finish(serial, Outcome::Written);
}

void HidHubPort::finish(quint64 serial, Outcome outcome, const QByteArray &answer)
{
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i).serial != serial)
            continue;
        // Taken off by value before the completion runs: the completion may send again and so
        // change m_pending, and the same serial can no longer be found a second time.
        const Pending p = m_pending.takeAt(i);
        Scheduler::instance()->cancel(p.deadline);
        if (outcome != Outcome::Answered && outcome != Outcome::Written)
            debugLog() << "request ended without its answer:" << outcome;
        // A version answer fills the entries of the controller that gave it.
        if (outcome == Outcome::Answered && p.command == versionCommand)
            if (const auto rec = readDevVersion(answerPayload(answer)))
                applyListVersion(rec->mainVersion, rec->betaVersion, rec->reversion, p.deviceId);
        // Runs last, so the completion of a version query already sees the updated entries.
        if (p.done)
            p.done(outcome, answer);
        return;
    }
}

void HidHubPort::inputReport(qint32 id, const QByteArray &report)
{
    // An error answer ends the oldest request of its device naming the
    // command it refuses (a request whose command is unknown takes any);
    // naming none, the one request out on the device. It ends nothing
    // else.
    if (const auto h = replyHeader(report); h && h->cmd == 5) {
        // Say 0x105 and 0x100 are out on one device, in that order. An error naming 0x100 passes
        // over the first and picks the second. An error naming 0 ends neither, since onDevice is
        // then 2 and the refused request cannot be told.
        qsizetype one = -1;
        int onDevice = 0;
        for (qsizetype i = 0; i < m_pending.size(); ++i) {
            const Pending &p = m_pending.at(i);
            if (p.deviceId != id)
                continue;
            ++onDevice;
            if (one < 0 && h->cmdParams != 0 && (p.command == 0 || p.command == h->cmdParams))
                one = i;
            else if (h->cmdParams == 0 && one < 0)
                one = i;
        }
        if (one >= 0 && (h->cmdParams != 0 || onDevice == 1))
            finish(m_pending.at(one).serial, Outcome::ErrorAnswer, report);
        return;
    }
    // Otherwise the report answers the oldest request it matches.
    for (const Pending &p : std::as_const(m_pending)) {
        // finish() changes m_pending, so the loop has to return right after it. A request without
        // a match is passed over.
        if (p.deviceId == id && p.match && p.match(report)) {
            finish(p.serial, Outcome::Answered, report);
            return;
        }
    }
}

void HidHubPort::deviceRemoved(qint32 id)
{
    // The serials are collected first, because finish() and the completions it runs alter the list
    // being walked. A request that ended meanwhile is simply not found.
    QList<quint64> gone;
    for (const Pending &p : std::as_const(m_pending))
        if (p.deviceId == id)
            gone << p.serial;
    for (quint64 serial : gone)
        finish(serial, Outcome::DeviceRemoved);
    // A request still waiting for its turn ends now, unwritten; its turn,
    // when it comes, passes on.
    QList<quint64> waiting;
    for (const Waiting &w : std::as_const(m_waiting))
        if (w.deviceId == id)
            waiting << w.serial;
    for (quint64 serial : waiting)
        endWaiting(serial, Outcome::DeviceRemoved);
}

bool HidHubPort::hasController() const
{
    // The slot can still hold a device that has been removed, so a filled slot alone does not
    // count as a controller.
    return m_hub && m_hub->connectedGamepadDevice && !m_hub->connectedGamepadDevice->isRemoved();
}

void HidHubPort::sendControllerCommand(quint16 command, quint16 param, const QByteArray &data, Completion done)
{
    const auto cmd = gamepadCustomCommandFromRaw(command);
    // A raw number that maps to no command leaves the device null. track() then ends the request
    // as NoDevice, and the write below, which dereferences cmd, is not reached.
    const auto device = m_hub && cmd ? m_hub->connectedGamepadDevice : nullptr;
    // The set-platform names the platform shown as it is asked, whichever
    // card is shown when its turn comes.
    const QByteArray payload = cmd == GamepadCustomCommand::customSetConfigPlatformCmd && data.isEmpty()
                                   ? setPlatformHeader(GamepadManager::shared().currentPlatform)
                                   : data;
    // The device is captured now, so the write goes to the controller addressed at the time of
    // asking even if the hub's slot changes before the turn.
    track(device, command, headerAnswer(command), std::move(done), [device, cmd, payload, param] {
        device->armAndWriteCommand(*cmd, payload, param);
        return device->isWaitingForResponse();
    });
}

void HidHubPort::sendControllerHeader(const Header &header, Completion done)
{
    // The header goes out with empty data, whatever len and totalLen say, and the answer has to
    // name header.cmd.
    const auto device = m_hub ? m_hub->connectedGamepadDevice : nullptr;
    GamepadHeader h;
    h.cmd = header.cmd;
    h.cmdParams = header.params;
    h.len = header.len;
    h.totalLen = header.totalLen;
    h.offset = header.offset;
    track(device, header.cmd, headerAnswer(header.cmd), std::move(done), [device, h] {
        device->sendCustomRequest(h, {});
        return device->isWaitingForResponse();
    });
}

void HidHubPort::sendControllerPacket(const QByteArray &bytes, bool needReportID, bool needPacket, AnswerMatch match,
                                      Completion done)
{
    const auto device = m_hub ? m_hub->connectedGamepadDevice : nullptr;
    quint16 command = 0;
    // Without a match of its own the packet is read as starting with a 16-byte header and waits
    // for the answer to that command. A shorter packet is padded with zeros for this reading, a
    // 4-byte one by 12, while the bytes sent stay as given. With the caller's match the command
    // stays 0, so an error answer naming any command can end the request.
    if (!match) {
        const auto h = GamepadHeader::fromBytes(bytes.leftJustified(16, '\0'));
        command = h ? h->cmd : 0;
        match = headerAnswer(command);
    }
    track(device, command, std::move(match), std::move(done), [device, bytes, needReportID, needPacket] {
        device->send(bytes, needReportID, needPacket);
        return device->isWaitingForResponse();
    });
}

void HidHubPort::sendControllerShortReport(const QByteArray &bytes, Completion done)
{
    const auto device = m_hub ? m_hub->connectedGamepadDevice : nullptr;
    // The empty match lets a good write end the request as Written. The write's own result is
    // returned here, not the waiting state, because no answer is awaited.
    track(device, 0, {}, std::move(done), [device, bytes] {
        device->cancelPendingRequest();
        return device->sendShortReport(bytes, false, false);
    });
}

void HidHubPort::sendKeyReportingSwitch(const HomeEntry &entry, bool stop, Completion done)
{
    using T = DeviceType;
    const DeviceType kind = entry.device;
    const AllDeviceModel *record = m_hub ? recordOf(entry) : nullptr;
    // These kinds are written through track(); other kinds are treated as keyboards below and end
    // as NoDevice when their record holds no keyboard object.
    const bool controllerKind = kind == T::Lunden || kind == T::LundenBoot || kind == T::Corvat || kind == T::S_Gassin
                                || kind == T::S_Plinket;
    if (controllerKind) {
        // Framed and addressed when asked, for the entry's controller:
        // written to it in its turn, whichever the hub addresses by then.
        const auto device = record ? m_hub->entryObjectAs<GamepadDevice>(record->connectedLundenDevice.data()) : nullptr;
        const auto command = quint16(GamepadCustomCommand::customHidReportDataSwitchCmd);
        const KeyReportingFrame frame = controllerKeyReportingFrame(stop, kind, entry.connectionType);
        // The device is null when the entry's record has gone, and track() then reports NoDevice.
        // The frame's data travels as a one-byte payload, and its param goes beside it.
        track(device, command, headerAnswer(command), std::move(done), [device, frame] {
            device->armAndWriteCommand(GamepadCustomCommand::customHidReportDataSwitchCmd,
                                       QByteArray(1, char(frame.data)), frame.param);
            return device->isWaitingForResponse();
        });
        return;
    }
    // A keyboard's switch is its family's, on that keyboard's line.
    const auto keyboard = record ? m_hub->entryObjectAs<PavlinKBDevice>(record->connectedPavlinDevice.data()) : nullptr;
    if (!m_hub || !keyboard) {
        if (done)
            done(Outcome::NoDevice, {});
        return;
    }
    // The completion is handed over here. This port lists nothing for the request, so its own
    // time-out and removal handling do not cover it.
    ModelRegistry::switchKeyboardKeyReporting(*m_hub, keyboard, kind, stop, std::move(done));
}

void HidHubPort::queryBootVersion(std::function<void(std::optional<int>)> done)
{
    if (!m_hub || !hasController()) {
        if (done)
            done(std::nullopt);
        return;
    }
    // Held weakly, as the hub may be gone when the answer comes. The caller gets nullopt without a
    // controller, a device type or a hub, and otherwise the version the boot manager holds at that
    // moment.
    QPointer<HIDManager> hub(m_hub.get());
    m_hub->bootManager().queryBootDevice([hub, done](std::optional<DeviceType> type) {
        if (!done)
            return;
        if (!type || !hub)
            done(std::nullopt);
        else
            done(int(hub->bootManager().Version));
    });
}

void HidHubPort::firmwareSettingChanged()
{
    if (m_hub && m_hub->handlerFirmSetting)
        m_hub->handlerFirmSetting();
}

void HidHubPort::setAnswerHandler(Answer answer, AnswerHandler handler)
{
    if (!m_hub)
        return;
    HIDManager &h = *m_hub;
    // An empty handler is passed on as nullptr and not wrapped, because a lambda around an empty
    // std::function would look set and throw when called. Boot handlers go to the devices present
    // now; one that arrives later gets none from this call.
    switch (answer) {
    case Answer::BootCallback:
        // Each present device's own: a page that took one device's answers
        // leaves the others' with the home page.
        for (const qint32 id : h.presentDeviceIds())
            h.setBootAnswerHandler(id, handler ? DeviceHub::BootAnswerHandler(
                                                     [handler](int command, quint16 value, const QByteArray &data) {
                                                         handler(quint16(command), value, data);
                                                     })
                                               : nullptr);
        break;
    case Answer::WorkMode:
        // The mode is delivered in the shape of a boot answer: command 0x105, the value, and one
        // payload byte with its low eight bits. Mode 300 gives value 300 and byte 0x2C.
        h.handlerVexleycustomGETWORKMODE = handler ? std::function<void(int)>([handler](int mode) {
            handler(0x105, quint16(mode), QByteArray(1, char(mode & 0xFF)));
        }) : nullptr;
        break;
    }
}
